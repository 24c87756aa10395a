// The loans window as a person reaches it: the menu's keys and Ctrl+Shift+L, a
// return-by day typed into its dialog, "Zurückgegeben", sorting by keys, printing,
// the CSV and calendar files; and the hint about overdue loans when a collection opens.
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <cstdlib>

#include "data/collection_document.h"
#include "support/main_window_fixture.h"
#include "support/pdf_text.h"
#include "views/ausleihen.h"
#include "views/druckvorschau.h"

namespace {

using namespace std::chrono;

// Every day in these tests falls in 2026 and is given as month then day, so Day(1, 10) is 10
// January. Fixed days keep the expected texts and day counts independent of the real date.
constexpr LoanDay Day(int month, int day) { return LoanDay(year(2026) / month / day); }

const QString kOpenTitle = QStringLiteral("Tessarin - Liste öffnen");
const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");
// The CSV and the calendar export ask the same question, so both expectations share this text. The
// two sentences are separated by a bare carriage return, which has to match as well.
const QString kExported = QStringLiteral(
    "Die Ausleihen wurden erfolgreich in die Datei geschrieben!\r"
    "Wollen Sie die Datei nun mit der Standardanwendung öffnen?");

// Fixture for driving the main window and the loans window together. Its helpers send keys to
// whichever window they make active, and a test moves the date simply by assigning to today.
class LoansWindow : public MainWindowTest {
protected:
    // The main window reads this through the hook installed in SetUp, so a new value counts from
    // the next time the day is asked for. Nothing refreshes by the assignment alone.
    LoanDay today = Day(1, 10);

    void SetUp() override {
        MainWindowTest::SetUp();
        // The lambda captures the fixture and not the value, which is why later assignments to
        // today are seen. The hook belongs to this one main window: a test that calls start()
        // again has to set it again.
        haupt->setToday([this] { return today; });
    }

    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }

    // Lends the selected film with Ctrl+L in the film list.
    void lendFilm(const QString& note) {
        // The answer is queued before the key is sent, since the question comes up while the key
        // is being handled. With the note "Anna" the new line reads "Anna - Brazil  ( 1 * DVD )";
        // with an empty note the name and the dash are left out.
        platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), note);
        ui->LBFilme->setFocus();
        QTest::keyClick(ui->LBFilme, Qt::Key_L, Qt::ControlModifier);
    }

    // The loans window once shown; fails the test when it does not come within five seconds.
    TFAusleihen* shownWindow() {
        TFAusleihen* window = nullptr;
        const auto find = [&] {
            window = haupt->findChild<TFAusleihen*>(QStringLiteral("FAusleihen"));
            return window != nullptr && window->isVisible();
        };
        // QTRY_VERIFY_WITH_TIMEOUT leaves its function with a plain return, which would not
        // compile in a function that returns a pointer. The void lambda takes that return, so a
        // timeout ends just the lambda and the result is checked again below, where GoogleTest
        // gets to hear of the failure.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(find(), 5000); }();
        if (window == nullptr || !window->isVisible()) {
            ADD_FAILURE() << "the loans window did not open";
            return nullptr;
        }
        // Shortcuts and focus follow the active window, so the keys a test sends next need this
        // one to be active.
        QApplication::setActiveWindow(window);
        return window;
    }

    static QTableWidget* table(TFAusleihen& window) { return Named<QTableWidget>(window, "TabelleAusleihen"); }

    // Cells come in the order the table shows them, so the result reflects the current sorting and
    // whether returned loans are listed. Each cell read must hold an item, as its text is taken
    // without a null check.
    static QStringList column(TFAusleihen& window, LoanColumn c) {
        QStringList cells;
        QTableWidget* t = table(window);
        for (int r = 0; r < t->rowCount(); ++r) cells << t->item(r, static_cast<int>(c))->text();
        return cells;
    }

    // A button's access letter with Alt; the button answers as a click does, after its
    // short press shows.
    static void press(TFAusleihen& window, const char* button, Qt::Key letter) {
        // The button goes down at once and is released by a timer, and its command runs on that
        // release. The check right after the key proves that the letter reached this button; the
        // wait then runs the event loop until the command has been carried out. A dialog the
        // command opens is handled inside that wait, so its expectation must be queued before this
        // call.
        auto* pressed = Named<QPushButton>(window, button);
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, letter, Qt::AltModifier);
        EXPECT_TRUE(pressed->isDown()) << button << " did not take its key";
        QTRY_VERIFY_WITH_TIMEOUT(!pressed->isDown(), 5000);
    }

    // "Rückgabe bis…" by its key, the day typed into the dialog's date field (its sections
    // move on by themselves once full: "15012026"), then Return.
    void setDueByKeys(TFAusleihen& window, const QString& typed) {
        // This only registers what to do with the dialog; the code inside runs later, during the
        // press at the end. The typed text is eight digits, day, month and year without dots, as
        // in "15012026" for 15.01.2026.
        platform.expectModal(QStringLiteral("FRueckgabeBis"), [typed](QDialog& dialog) {
            QApplication::setActiveWindow(&dialog);
            auto* date = Named<QDateEdit>(dialog, "RueckgabeDatum");
            // No field is clicked or focused first: the dialog has to open with the date field
            // ready for typing.
            EXPECT_EQ(dialog.focusWidget(), date);
            EXPECT_EQ(date->displayFormat(), QStringLiteral("dd.MM.yyyy"));
            QTest::keyClicks(date, typed);
            QTest::keyClick(date, Qt::Key_Return);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        });
        press(window, "RueckgabeBis", Qt::Key_B);
    }
};

// One long session in which each step builds on the list, sorting and selection left by the one
// before, so steps cannot be reordered or removed on their own. The film added last is the
// selected one, which is why Brazil is lent first.
TEST_F(LoansWindow, MenuKeysOpenItAndItFollowsEveryLendDueDateUndoAndReturn) {
    addFilm(QStringLiteral("Alien"));
    addFilm(QStringLiteral("Brazil"));
    lendFilm(QStringLiteral("Anna"));
    EXPECT_EQ(haupt->findChild<QAction*>(QStringLiteral("Ausleihen1"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    // Alt+A opens the menu, and the letter L then goes to the open popup, since that is what takes
    // the keys while it is shown.
    QTest::keyClick(haupt, Qt::Key_A, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_L);
    TFAusleihen* window = shownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarin - Ausleihen"));
    EXPECT_EQ(column(*window, LoanColumn::Line), Texts({"Anna - Brazil  ( 1 * DVD )"}));
    EXPECT_EQ(column(*window, LoanColumn::LentOn), Texts({"10.01.2026"}));
    EXPECT_EQ(column(*window, LoanColumn::Since), Texts({"0"}));

    // A lend in the main window appears at once.
    today = Day(1, 12);
    QApplication::setActiveWindow(haupt);
    QTest::keyClick(ui->LBFilme, Qt::Key_Up);
    lendFilm(QString());
    EXPECT_EQ(column(*window, LoanColumn::Line), Texts({"Anna - Brazil  ( 1 * DVD )", "Alien  ( 1 * DVD )"}));
    // The days are counted anew with the new date: from 10 to 12 January makes 2 for Anna, while
    // the film lent today has 0.
    EXPECT_EQ(column(*window, LoanColumn::Since), Texts({"2", "0"}));

    // Ctrl+2 sorts by the day lent, a second time the other way; Ctrl+1 by the line.
    QApplication::setActiveWindow(window);
    // The first press sorts ascending, which would put 10 January on top; the second reverses it.
    QTest::keyClick(table(*window), Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(table(*window), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(column(*window, LoanColumn::LentOn), Texts({"12.01.2026", "10.01.2026"}));
    EXPECT_EQ(table(*window)->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::keyClick(table(*window), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(column(*window, LoanColumn::Line), Texts({"Alien  ( 1 * DVD )", "Anna - Brazil  ( 1 * DVD )"}));

    // The return-by day typed into the dialog; today is past it, so the loan is overdue,
    // in words and in bold.
    today = Day(1, 20);
    // After the sort by line Anna's loan is in row 1, and the checks below rely on the selection
    // being there.
    QTest::keyClick(table(*window), Qt::Key_Down);
    setDueByKeys(*window, QStringLiteral("15012026"));
    ASSERT_TRUE(platform.done());
    // 15 January lies before the 20th, so the day is followed by the overdue remark. The other
    // loan has no return-by day and its cell stays empty.
    EXPECT_EQ(column(*window, LoanColumn::DueBy), Texts({"", "15.01.2026 – überfällig"}));
    EXPECT_TRUE(table(*window)->item(1, 0)->font().bold());
    EXPECT_FALSE(table(*window)->item(0, 0)->font().bold());
    EXPECT_EQ(Lines(ui->LBVerleih), Texts({"Anna - Brazil  ( 1 * DVD )", "Alien  ( 1 * DVD )"}));

    // Undo in the main window takes the day back; redo brings it again.
    QApplication::setActiveWindow(haupt);
    // Setting the day is one undo step of its own: the loan itself stays in the table.
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(column(*window, LoanColumn::DueBy), Texts({"", ""}));
    QTest::keyClick(ui->LBFilme, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(column(*window, LoanColumn::DueBy), Texts({"", "15.01.2026 – überfällig"}));

    // "Zurückgegeben" deletes the lending line; the loan stays in the history, and the
    // next loan of the same film shows who had it before.
    QApplication::setActiveWindow(window);
    // The selection has to survive the refreshes caused by undo and redo, because the return below
    // acts on the current row.
    EXPECT_EQ(table(*window)->currentRow(), 1);
    press(*window, "Zurueckgegeben", Qt::Key_Z);
    EXPECT_EQ(Lines(ui->LBVerleih), Texts({"Alien  ( 1 * DVD )"}));
    EXPECT_EQ(column(*window, LoanColumn::Line), Texts({"Alien  ( 1 * DVD )"}));
    // The check box also answers after a short press, so its state is waited for before the table
    // is read.
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(Named<QCheckBox>(*window, "FruehereZeigen")->isChecked(), 5000);
    EXPECT_EQ(column(*window, LoanColumn::Line), Texts({"Alien  ( 1 * DVD )", "Anna - Brazil  ( 1 * DVD )"}));
    EXPECT_EQ(column(*window, LoanColumn::ReturnedOn), Texts({"", "20.01.2026"}));
    // Row 1 now holds a loan that has already been returned, so the button may not be enabled
    // while that row is current.
    EXPECT_FALSE(Named<QPushButton>(*window, "Zurueckgegeben")->isEnabled() && table(*window)->currentRow() == 1);

    QApplication::setActiveWindow(haupt);
    ui->LBFilme->setFocus();
    // The film list still stands on Alien from the earlier lending; one step down selects Brazil
    // again.
    QTest::keyClick(ui->LBFilme, Qt::Key_Down);
    lendFilm(QStringLiteral("Bert"));
    QApplication::setActiveWindow(window);
    table(*window)->setFocus();
    QTest::keyClick(table(*window), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table(*window)->item(table(*window)->currentRow(), 0)->text(),
              QStringLiteral("Bert - Brazil  ( 1 * DVD )"));
    auto* history = Named<QListWidget>(*window, "VorherAusgeliehen");
    ASSERT_EQ(history->count(), 1);
    // Anna's loan is found for Bert's although the two lines differ in the name: what links them
    // is the film.
    EXPECT_EQ(history->item(0)->text(), QStringLiteral("Anna - Brazil  ( 1 * DVD ): 10.01.2026 bis 20.01.2026"));

    // Saved and opened again in a new run: the dates came through the file.
    platform.expectFileDialog(kSaveTitle, path("verleih.tsl"));
    QApplication::setActiveWindow(haupt);
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(platform.done());
    // This replaces the main window, so the earlier loans window is no longer used and the pointer
    // is fetched anew below.
    start({path("verleih.tsl")});
    haupt->setToday([this] { return today; });
    QTest::keyClick(haupt, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    window = shownWindow();
    ASSERT_NE(window, nullptr);
    // Anna's returned loan is missing here because the new window starts without showing earlier
    // loans.
    EXPECT_EQ(column(*window, LoanColumn::Line), Texts({"Alien  ( 1 * DVD )", "Bert - Brazil  ( 1 * DVD )"}));
    EXPECT_EQ(column(*window, LoanColumn::LentOn), Texts({"12.01.2026", "20.01.2026"}));
}

TEST_F(LoansWindow, ADueDayIsClearedByItsCheckBoxAndCancelChangesNothing) {
    addFilm(QStringLiteral("Alien"));
    lendFilm(QStringLiteral("Anna"));
    QTest::keyClick(haupt, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    TFAusleihen* window = shownWindow();
    ASSERT_NE(window, nullptr);
    // 1 February is still ahead of 10 January, so the cell shows the bare date with no overdue
    // remark.
    setDueByKeys(*window, QStringLiteral("01022026"));
    EXPECT_EQ(column(*window, LoanColumn::DueBy), Texts({"01.02.2026"}));

    // The dialog must open with the day stored before, not with today's; Escape then leaves that
    // day in place.
    platform.expectModal(QStringLiteral("FRueckgabeBis"), [](QDialog& dialog) {
        QApplication::setActiveWindow(&dialog);
        EXPECT_EQ(Named<QDateEdit>(dialog, "RueckgabeDatum")->date(), QDate(2026, 2, 1));
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    });
    press(*window, "RueckgabeBis", Qt::Key_B);
    EXPECT_EQ(column(*window, LoanColumn::DueBy), Texts({"01.02.2026"}));

    // The box has to be seen checked before Return is sent, since its access key takes effect with
    // a delay. Accepting with the box checked removes the day, whatever the date field holds.
    platform.expectModal(QStringLiteral("FRueckgabeBis"), [](QDialog& dialog) {
        QApplication::setActiveWindow(&dialog);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Named<QCheckBox>(dialog, "OhneRueckgabetag")->isChecked(), 5000);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    });
    press(*window, "RueckgabeBis", Qt::Key_B);
    EXPECT_EQ(column(*window, LoanColumn::DueBy), Texts({""}));
    EXPECT_TRUE(haupt->DateiGeaendert());
}

// A collection saved with loans, overdue by the day the test sets.
class OverdueAtOpening : public LoansWindow {
protected:
    // Builds the file through the document class, without a window, so the tests can open it as an
    // existing collection. Three lines are lent on 2 January and given different return-by days;
    // the save also writes the loan file beside the collection.
    std::string collection() {
        TempDir journals;
        CollectionDocument document(journals.path());
        LoanDay day = Day(1, 2);
        document.setToday([&day] { return day; });
        int n = 0;
        for (const char* line : {"Anna - Alien", "Bob - Brazil", "Carla - Casablanca"}) {
            document.addLine(CollectionList::Verleih, line, {n - 1, n});
            ++n;
        }
        // The first argument is the position of the lending line, in the order added above: Anna
        // is due on the 10th, Bob on the 12th and Carla on the 30th. The expected counts of
        // overdue loans rest on these days.
        document.setDueDate(0, Day(1, 10), {0, 0});
        document.setDueDate(1, Day(1, 12), {1, 1});
        document.setDueDate(2, Day(1, 30), {2, 2});
        const std::string file = dir.file("sammlung.tsl");
        document.save(file);
        return file;
    }

    // The date must be set before this call, as the hint is worked out when the collection opens.
    // The file dialog is the one exchange expected, so a question about overdue loans would not go
    // unnoticed.
    void open(const std::string& file) {
        platform.expectFileDialog(kOpenTitle, QString::fromStdString(file));
        QTest::keyClick(ui->LBFilme, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(platform.done());
    }
};

TEST_F(OverdueAtOpening, TheStatusBarSaysHowManyWithoutAQuestion) {
    const std::string file = collection();
    struct Case {
        LoanDay today;
        QString hint;
    };
    // A loan is not yet overdue on its return-by day. On the 10th there is no hint, on the 11th
    // Anna's loan counts, and on the 13th Bob's does too, which also switches the wording to the
    // plural. Carla's, due on the 30th, stays out of all three.
    const Case cases[] = {
        {Day(1, 10), QString()},
        {Day(1, 11), QStringLiteral("1 Ausleihe ist überfällig (Ansicht > Ausleihen…, Strg+Umschalt+L).")},
        {Day(1, 13), QStringLiteral("2 Ausleihen sind überfällig (Ansicht > Ausleihen…, Strg+Umschalt+L).")},
    };
    for (const Case& c : cases) {
        today = c.today;
        open(file);
        EXPECT_EQ(haupt->statusText(), c.hint);
    }
    // Ctrl+Shift+L shows them, in bold.
    QTest::keyClick(haupt, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    TFAusleihen* window = shownWindow();
    ASSERT_NE(window, nullptr);
    // The date is still the 13th from the last case, so the first two loans carry the remark and
    // the third does not.
    EXPECT_EQ(column(*window, LoanColumn::DueBy),
              Texts({"10.01.2026 – überfällig", "12.01.2026 – überfällig", "30.01.2026"}));
    EXPECT_TRUE(table(*window)->item(1, 3)->font().bold());
    // The next hint replaces it.
    QTest::mouseMove(ui->SBFilmadd);
    EXPECT_EQ(haupt->statusText(), QStringLiteral("Fügt einen Film hinzu"));
}

// Another program deleted a lending line from the collection file and left the loan
// file as it was: that loan's days go, and the status bar says so beside the overdue.
TEST_F(OverdueAtOpening, DaysOfALineAnotherProgramRemovedAreDroppedWithANote) {
    const std::string file = collection();
    const std::string loans = LoanFilePath(file);
    // The loan file is kept as it is now because the save below rewrites it; putting these bytes
    // back afterwards leaves three loans beside a collection of two lines.
    const std::string before = ReadBytes(loans);
    {
        TempDir journals;
        CollectionDocument other(journals.path());
        other.open(file);
        other.removeLine(CollectionList::Verleih, 0, {0, 0});
        other.save(file);
    }
    WriteBytes(loans, before);
    today = Day(1, 13);
    open(file);
    // On the 13th both Anna's and Bob's loans would be overdue, but Anna's days went with her
    // line, so one is counted. Both messages have to fit into the one status text, the overdue
    // loans first.
    EXPECT_EQ(haupt->statusText(),
              QStringLiteral("1 Ausleihe ist überfällig (Ansicht > Ausleihen…, Strg+Umschalt+L). Die Tage einer "
                             "Ausleihe wurden verworfen: ihr Verleih-Eintrag fehlt in der Datei."));
}

// True when the shell command ends with exit code 0; its output is thrown away. It lets a test
// leave out a check whose tool is not on the machine.
bool Installed(const char* check) { return std::system((std::string(check) + " > /dev/null 2>&1").c_str()) == 0; }

TEST_F(OverdueAtOpening, TheWindowPrintsAndWritesCsvAndACalendar) {
    // On the 11th just Anna's loan is overdue, and all three have been out for 9 days, counted
    // from 2 January.
    today = Day(1, 11);
    open(collection());
    QTest::keyClick(haupt, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    TFAusleihen* window = shownWindow();
    ASSERT_NE(window, nullptr);

    platform.expectFileDialog(QStringLiteral("Ausleihen als CSV-Datei exportieren"), path("ausleihen.csv"));
    // Answering No means the file is written but not opened, so no external opening is expected
    // here.
    platform.expectMessage(kExported, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None,
                           MsgResult::No);
    press(*window, "CsvExport", Qt::Key_C);
    // The bytes are compared exactly: a UTF-8 byte order mark, semicolons between fields and CR LF
    // after each line. The empty fifth field is the day of return, which none of these loans has.
    EXPECT_EQ(ReadBytes(dir.file("ausleihen.csv")),
              "\xEF\xBB\xBF"
              "Ausleihe;verliehen am;zurück bis;seit;zurück am;überfällig\r\n"
              "Anna - Alien;02.01.2026;10.01.2026;9;;ja\r\n"
              "Bob - Brazil;02.01.2026;12.01.2026;9;;\r\n"
              "Carla - Casablanca;02.01.2026;30.01.2026;9;;\r\n");

    const QString calendar = path("rueckgabe.ics");
    platform.expectFileDialog(QStringLiteral("Rückgabetage als Kalender exportieren"), calendar);
    platform.expectMessage(kExported, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None,
                           MsgResult::Yes);
    // This time the question is answered with Yes, so the calendar file itself must be handed over
    // for opening.
    platform.expectOpenExternally(calendar);
    press(*window, "KalenderExport", Qt::Key_K);
    ASSERT_TRUE(platform.done());
    // The calendar is read back with an independent parser, but only where that Python module is
    // available; elsewhere the rest of the test still runs.
    if (Installed("/usr/bin/python3 -c 'import icalendar'")) {
        const std::string events = dir.file("events.txt");
        const std::string command = "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/export/read_calendar.py' '" +
                                    calendar.toStdString() + "' | cut -f2-4 > '" + events + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Each loan is an all-day event on its return-by day. The end is the day after, because
        // iCalendar does not count the end date as part of the event: 10 January runs to 11
        // January.
        EXPECT_EQ(ReadBytes(events),
                  "2026-01-10\t2026-01-11\tRückgabe: Anna - Alien\n"
                  "2026-01-12\t2026-01-13\tRückgabe: Bob - Brazil\n"
                  "2026-01-30\t2026-01-31\tRückgabe: Carla - Casablanca\n");
    }

    // A file that cannot be made is named with the reason; nothing is left behind.
    const QString missing = path("fehlt/ausleihen.csv");
    // The folder "fehlt" does not exist, so creating the file fails and the error report takes the
    // place of the success question.
    platform.expectFileDialog(QStringLiteral("Ausleihen als CSV-Datei exportieren"), missing);
    platform.expectErrorReport(QStringLiteral("Datei ") + missing +
                               QStringLiteral(" kann nicht erstellt werden.\nDatei oder Ordner nicht gefunden."));
    press(*window, "CsvExport", Qt::Key_C);
    ASSERT_TRUE(platform.done());

    const QString printed = path("ausleihen.pdf");
    // The preview is modal and opens the print dialog from within itself, so the second
    // expectation is queued while the first is being handled. The output file is set before
    // printing starts, which sends the pages to a PDF that can be read afterwards.
    platform.expectModal(QStringLiteral("PrintPreview"), [&](QDialog& shown) {
        auto& preview = static_cast<TFDruckvorschau&>(shown);
        EXPECT_EQ(preview.pageCount(), 1);
        preview.printer().setOutputFileName(printed);
        platform.expectModal(QStringLiteral("PrintDialog"), [](QDialog& dialog) { dialog.accept(); });
        QAction* print = preview.findChild<QAction*>(QStringLiteral("PrintAction"));
        QTest::mouseClick(preview.findChild<QToolBar*>()->widgetForAction(print), Qt::LeftButton);
    });
    press(*window, "Drucken", Qt::Key_D);
    ASSERT_TRUE(platform.done());
    const auto text = PdfToText(printed);
    // Skipping ends the test here, so this check stands last, after everything that does not need
    // the tool.
    if (!text) GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    for (const char* shown : {"Ausleihen", "Anna - Alien", "10.01.2026", "überfällig", "zurück bis", "Seite 1 von 1"}) {
        EXPECT_TRUE(text->contains(QString::fromUtf8(shown))) << shown << " in:\n" << text->toStdString();
    }
}

}  // namespace
