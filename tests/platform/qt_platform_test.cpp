#include "platform/qt_platform.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/test_files.h"

namespace {

// Acts in the save dialog once it is shown: picks the filter with the arrow keys
// (steps down from the one shown), types the name and presses Enter.
void WhenShown(int filterSteps, const QString& typed) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!filters || !name) {
            dialog->reject();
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
    FileDialog dialog = MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("als Exceldatei exportieren"),
                                       {QStringLiteral("Excel-Dateien (*.xls)"),
                                        QStringLiteral("Excel-Arbeitsmappen (*.xlsx)")},
                                       QStringLiteral("xls"));
    dialog.initialDir = QString::fromStdString(dir.path());
    const auto choose = [&](int filterSteps, const QString& typed) {
        WhenShown(filterSteps, typed);
        return platform.execFileDialog(dialog).value_or(QString()).toStdString();
    };

    EXPECT_EQ(choose(0, QStringLiteral("Erste")), dir.file("Erste.xls"));

    EXPECT_EQ(choose(1, QStringLiteral("Liste")), dir.file("Liste.xlsx"));
    EXPECT_EQ(dialog.selectedFilter, QStringLiteral("Excel-Arbeitsmappen (*.xlsx)"));

    EXPECT_EQ(choose(0, QStringLiteral("Zweite")), dir.file("Zweite.xlsx"));  // the filter is kept

    EXPECT_EQ(choose(0, QStringLiteral("Dritte.xls")), dir.file("Dritte.xls"));  // a typed extension wins
}

}  // namespace
