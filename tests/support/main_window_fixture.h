#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <memory>

#include "data/cp1252.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "support/main_window_widgets.h"
#include "support/scripted_platform.h"
#include "support/test_files.h"
#include "widgets/list_box.h"

// Asked after the text, HTML, CSV and PDF exports have written their file.
inline const QString kReportWrittenQuestion = QStringLiteral(
    "Die Daten der CD-Sammlungen wurden erfolgreich in den Report geschrieben!\r"
    "Wollen Sie die Datei nun mit der Standardanwendung öffnen?");

// Texts written as UTF-8 literals, for comparing with what a list shows.
inline QStringList Texts(std::initializer_list<const char*> utf8) {
    QStringList texts;
    for (const char* text : utf8) texts << QString::fromUtf8(text);
    return texts;
}

// A fresh program on a fresh settings folder, driven through the scripted platform.
class MainWindowTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPlatform platform;
    std::unique_ptr<TessarinWindows> app;
    TFHaupt* haupt = nullptr;
    std::unique_ptr<MainWindowWidgets> widgets_;
    MainWindowWidgets* ui = nullptr;  // the main window's controls, found by name

    std::unique_ptr<TempDir> state;
    bool reuseState = false;  // a restart finds the state folder as the last run left it

    std::string settingsPath() const { return dir.file("setup.ini"); }
    // The title as the desktop shows it; windowTitle() also holds the placeholder
    // where the desktop may mark unsaved changes.
    QString shownTitle() const { return haupt->windowHandle()->title(); }

    void SetUp() override { start(); }
    void TearDown() override {
        EXPECT_TRUE(platform.done());
        app.reset();
    }

    // through: another platform than the scripted one, for tests that answer Qt's own dialogs.
    void start(const QStringList& arguments = {}, Platform* through = nullptr) {
        QByteArrayList bytes;
        for (const QString& argument : arguments) bytes << QFile::encodeName(argument);
        startWithBytes(bytes, through);
    }

    // Starts with the command line as the system passes it.
    void startWithBytes(const QByteArrayList& arguments, Platform* through = nullptr) {
        app.reset();
        // Recovery journals and kept versions: a fresh folder for each start, unless
        // the test restarts on what the last run left there.
        if (!reuseState || !state) state = std::make_unique<TempDir>();
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state->path()));
        app = std::make_unique<TessarinWindows>(through != nullptr ? *through : platform,
                                                QString::fromStdString(settingsPath()), arguments);
        haupt = &app->main();
        widgets_ = std::make_unique<MainWindowWidgets>(*haupt);
        ui = widgets_.get();
        haupt->show();
        QApplication::setActiveWindow(haupt);  // focus checks need the active window
        QApplication::processEvents();
    }

    void addFilm(const QString& name, const QString& count = QStringLiteral("1"),
                 const QString& format = QStringLiteral("DVD"), const QString& genre = QStringLiteral("Drama"),
                 const QString& comment = QString()) {
        ui->EFFilm->setText(name);
        ui->EFCDAnzahl->setText(count);
        ui->EFCDFormat->setCurrentText(format);
        ui->EFGenre->setCurrentText(genre);
        ui->EFKommentar->setText(comment);
        ui->SBFilmadd->click();
    }

    void addSpiel(const QString& name, const QString& count = QStringLiteral("1"),
                  const QString& genre = QStringLiteral("Sport"), const QString& comment = QString()) {
        ui->ESSpiel->setText(name);
        ui->ESCDAnzahl->setText(count);
        ui->ESGenre->setCurrentText(genre);
        ui->ESKommentar->setText(comment);
        ui->SBSpieladd->click();
    }

    // Adds a line to a lending or wish list through its add button.
    void addLine(QAbstractButton* addButton, const QString& caption, const QString& text) {
        platform.expectInput(caption, QStringLiteral("Neue Notiz:"), text);
        addButton->click();
    }

    static QStringList Lines(const TListBox* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << QString::fromStdString(Cp1252ToUtf8(list->line(i)));
        return lines;
    }

    // Opens the popup menu of a list with a right click on its first row, which the
    // click selects.
    QMenu* rightClickFirstRow(TListBox* list, const char* menuName) {
        QWidget* viewport = list->viewport();
        const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &rightClick);
        auto* popup = Named<QMenu>(*haupt, menuName);
        EXPECT_TRUE(popup->isVisible());
        return popup;
    }

    std::vector<std::string> filmNames() const {
        std::vector<std::string> names;
        for (const auto& f : haupt->DatBas().films().all()) names.push_back(Cp1252ToUtf8(f.Name.view()));
        return names;
    }
};
