#include "platform/qt_platform.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTranslator>
#include <map>
#include <optional>

#include "data/cp1252.h"
#include "data/text_fitting.h"
#include "platform/fitted_text.h"
#include "support/shown_dialog.h"
#include "support/test_files.h"

namespace {

// The standard buttons in German, as the program shows them.
class QtPlatformQuestion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(german_.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QApplication::installTranslator(&german_);
    }
    void TearDown() override { QApplication::removeTranslator(&german_); }

    static MsgResult Ask(MsgButtons buttons, const std::function<void(QMessageBox&)>& act) {
        QtPlatform platform;
        WhenShown<QMessageBox>(act);
        return platform.messageBox(QStringLiteral("Wollen Sie die Änderungen speichern ?"),
                                   QStringLiteral("Datei wurde geändert"), buttons, MsgIcon::None);
    }

    QTranslator german_;
};

void PressAccessKey(QMessageBox& box, QMessageBox::StandardButton which) {
    const QKeyCombination key = QKeySequence::mnemonic(box.button(which)->text())[0];
    QTest::keyClick(KeyTarget(box), key.key(), key.keyboardModifiers());
}

TEST_F(QtPlatformQuestion, EscapeAndTheCloseButtonLeaveAYesNoQuestionOpen) {
    const MsgResult answer = Ask(MsgButtons::YesNo, [](QMessageBox& box) {
        QTest::keyClick(KeyTarget(box), Qt::Key_Escape);
        EXPECT_TRUE(box.isVisible());
        EXPECT_FALSE(box.close());  // what the close button of the frame asks for
        EXPECT_TRUE(box.isVisible());
        EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QTest::keyClick(KeyTarget(box), Qt::Key_Escape);
        EXPECT_TRUE(box.isVisible());
        PressAccessKey(box, QMessageBox::No);
    });
    EXPECT_EQ(answer, MsgResult::No);
}

TEST_F(QtPlatformQuestion, JaNeinTheirAccessKeysAndEnterAnswer) {
    struct Case {
        const char* how;
        MsgButtons buttons;
        std::function<void(QMessageBox&)> answer;
        MsgResult expected;
    };
    const auto enter = [](QMessageBox& box) { QTest::keyClick(KeyTarget(box), Qt::Key_Return); };
    const Case cases[] = {
        {"Enter", MsgButtons::YesNo, enter, MsgResult::Yes},
        {"Enter where Nein is the default", MsgButtons::YesNoDefaultNo, enter, MsgResult::No},
        {"access key of Ja", MsgButtons::YesNoDefaultNo,
         [](QMessageBox& box) { PressAccessKey(box, QMessageBox::Yes); }, MsgResult::Yes},
        {"access key of Nein", MsgButtons::YesNo, [](QMessageBox& box) { PressAccessKey(box, QMessageBox::No); },
         MsgResult::No},
        {"click on Nein", MsgButtons::YesNo,
         [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); }, MsgResult::No},
    };
    for (const Case& c : cases) {
        const MsgResult answer = Ask(c.buttons, [&c](QMessageBox& box) {
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
            EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
            c.answer(box);
        });
        EXPECT_EQ(answer, c.expected) << c.how;
    }
}

TEST_F(QtPlatformQuestion, EscapeStillClosesAnOkMessage) {
    EXPECT_EQ(Ask(MsgButtons::Ok, [](QMessageBox& box) { QTest::keyClick(KeyTarget(box), Qt::Key_Escape); }),
              MsgResult::Ok);
}

// Acts in the save dialog once it is shown: picks the filter with the arrow keys
// (steps down from the one shown), types the name and presses Enter.
void TypeInSaveDialog(int filterSteps, const QString& typed) {
    WhenShown<QFileDialog>([=](QFileDialog& dialog) {
        auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!filters || !name) {
            dialog.reject();
            FAIL() << "the dialog has no filter list or name field";
        }
        for (int i = 0; i < filterSteps; ++i) QTest::keyClick(filters, Qt::Key_Down);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

TEST(QtFileDialog, TheChosenFilterGivesTheExtensionAndIsKept) {
    TempDir dir;
    QtPlatform platform;
    FileDialog dialog =
        MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("als Exceldatei exportieren"),
                       NameFilters(QStringLiteral("Excel-Dateien (*.xls)|*.xls|Excel-Arbeitsmappen (*.xlsx)|*.xlsx")),
                       QStringLiteral("xls"));
    dialog.initialDir = QString::fromStdString(dir.path());
    const auto choose = [&](int filterSteps, const QString& typed) {
        TypeInSaveDialog(filterSteps, typed);
        return platform.execFileDialog(dialog).value_or(QString()).toStdString();
    };

    EXPECT_EQ(choose(0, QStringLiteral("Erste")), dir.file("Erste.xls"));

    EXPECT_EQ(choose(1, QStringLiteral("Liste")), dir.file("Liste.xlsx"));
    EXPECT_EQ(dialog.selectedFilter, dialog.filters[1]);

    EXPECT_EQ(choose(0, QStringLiteral("Zweite")), dir.file("Zweite.xlsx"));  // the filter is kept

    EXPECT_EQ(choose(0, QStringLiteral("Dritte.xls")), dir.file("Dritte.xls"));  // a typed extension wins
}

}  // namespace

namespace {

// Long work shows its progress window after a moment, and its "Abbrechen" stops the
// work; a window for work that may not stop has no such button; short work shows none.
TEST(QtProgressWindow, AppearsForLongWorkAndAbbrechenStopsIt) {
    QtPlatform platform;
    const struct { bool cancellable; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancellable);
        const auto progress = platform.startProgress(QStringLiteral("Export läuft …"), c.cancellable);
        bool seen = false;
        WhenShown<QProgressDialog>([&](QProgressDialog& window) {
            seen = true;
            EXPECT_EQ(window.objectName(), QStringLiteral("ProgressWindow"));
            EXPECT_EQ(window.labelText(), QStringLiteral("Export läuft …"));
            QPushButton* cancel = nullptr;
            for (auto* button : window.findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Abbrechen") && button->isVisible()) cancel = button;
            }
            EXPECT_EQ(cancel != nullptr, c.cancellable);
            if (cancel != nullptr) QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        bool going = true;
        // The work: steps until cancelled, or until the window was seen when it has no
        // "Abbrechen"; at most three seconds.
        while (going && !(seen && !c.cancellable) && clock.elapsed() < 3000) {
            going = progress->step(clock.elapsed(), 10000);
            QThread::msleep(5);
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(going, !c.cancellable);
    }

    const auto quick = platform.startProgress(QStringLiteral("Export läuft …"), true);
    EXPECT_TRUE(quick->step(0, 1));
    EXPECT_TRUE(quick->step(1, 1));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(widget->objectName() == QStringLiteral("ProgressWindow") && widget->isVisible());
    }
}

// What Windows-1252 holds stays; a letter with a mark it lacks becomes its base letter;
// everything else is left out and named, once.
TEST(FitToCp1252, BaseLettersForMarkedLettersNothingForTheRest) {
    struct Case {
        QString typed;
        QString fitted;
        QString refused;
    };
    const Case cases[] = {
        {QStringLiteral("Wiedźmin 3"), QStringLiteral("Wiedzmin 3"), {}},
        {QStringLiteral("Łódź"), QStringLiteral("Lódz"), {}},
        {QStringLiteral("Ōkami łąka Đakovo ıi"), QStringLiteral("Okami laka Dakovo ii"), {}},
        {QStringLiteral("Größe € „Zitat“ œ Š ÿ"), QStringLiteral("Größe € „Zitat“ œ Š ÿ"), {}},
        {QStringLiteral("a→b→c"), QStringLiteral("abc"), QStringLiteral("→")},
        {QStringLiteral("Ω 😀 ✓"), QStringLiteral("  "), QStringLiteral("Ω😀✓")},
        {QStringLiteral("ǅ"), QString(), QStringLiteral("ǅ")},  // no single base letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const FittedText fitted = FitToCp1252(c.typed);
        EXPECT_EQ(fitted.text, c.fitted);
        EXPECT_EQ(fitted.refused, c.refused);
    }
}

// The core's table of base letters against Unicode's canonical decompositions as Qt
// knows them: a character Windows-1252 lacks whose decomposition, marks taken off, is one
// letter Windows-1252 holds gets that letter, and no other gets one, apart from the
// letters whose stroke or missing dot is part of the letter.
TEST(FitToCp1252, BaseLettersAreUnicodesDecompositions) {
    const std::map<char32_t, char32_t> strokes = {{U'ł', U'l'}, {U'Ł', U'L'}, {U'đ', U'd'}, {U'Đ', U'D'}, {U'ħ', U'h'},
                                                  {U'Ħ', U'H'}, {U'ı', U'i'}, {U'ŧ', U't'}, {U'Ŧ', U'T'}};
    const auto holds = [](char32_t c) { return Cp1252Byte(c).has_value(); };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || holds(c)) continue;
        std::optional<char32_t> expected;
        if (const auto stroke = strokes.find(c); stroke != strokes.end()) {
            expected = stroke->second;
        } else {
            QString base;
            for (const QChar part : QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D)) {
                if (!part.isMark()) base += part;
            }
            const auto letters = base.toUcs4();
            const char32_t letter = letters.size() == 1 ? static_cast<char32_t>(letters[0]) : 0;
            if (letter != 0 && letter != c && QChar::isLetter(letter) && holds(letter)) expected = letter;
        }
        ASSERT_EQ(FittedCodePoint(c), expected) << "U+" << QString::number(c, 16).toStdString();
    }
}

// Types "Łódź ✓" into the next input query, one character at a time, then Enter.
void TypeIntoInputQuery() {
    WhenShown<QInputDialog>([](QInputDialog& dialog) {
        QWidget* edit = KeyTarget(dialog);
        for (const char32_t c : QStringLiteral("Łódź ✓").toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, one, Qt::NoModifier);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// The real input query fits what is typed for the collection file and tells whoever
// listens; a search keeps what was typed.
TEST(QtInputQuery, TypedTextIsFittedAndRefusalsAreTold) {
    QtPlatform platform;
    QString told;
    platform.onRefusedCharacters = [&](const QString& message) { told = message; };
    TypeIntoInputQuery();
    const auto answer = platform.inputQuery(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"),
                                            InputUse::CollectionFile, QString());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral("Lódz "));
    EXPECT_TRUE(told.contains(QStringLiteral("„✓“"))) << told.toStdString();

    told.clear();
    TypeIntoInputQuery();
    EXPECT_EQ(platform.inputQuery(QStringLiteral("Film"), QStringLiteral("Suche:"), InputUse::Search, QString()),
              QStringLiteral("Łódź ✓"));
    EXPECT_TRUE(told.isEmpty());

    // A proposed text stands selected: typing replaces it, Enter alone keeps it.
    TypeIntoInputQuery();
    EXPECT_EQ(platform.inputQuery(QStringLiteral("Filter"), QStringLiteral("Name:"), InputUse::Search,
                                  QStringLiteral("amelie")),
              QStringLiteral("Łódź ✓"));
    WhenShown<QInputDialog>([](QInputDialog& dialog) { QTest::keyClick(KeyTarget(dialog), Qt::Key_Return); });
    EXPECT_EQ(platform.inputQuery(QStringLiteral("Filter"), QStringLiteral("Name:"), InputUse::Search,
                                  QStringLiteral("amelie")),
              QStringLiteral("amelie"));
}

}  // namespace
