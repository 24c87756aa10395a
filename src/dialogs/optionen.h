#pragma once

#include <QDialog>
#include <memory>

#include "platform/platform.h"

namespace Ui {
class TFOptionen;
}
class IniFile;
class QAbstractButton;

// The options window: the remembered folders of the collection dialogs and the two
// start-up switches. Every change goes to the settings file at once.
class TFOptionen : public QDialog {
    Q_OBJECT
public:
    // Writes to settings; lets the person choose folders through the collection's open
    // and save dialogs; opens centred on mainWindow.
    TFOptionen(Platform& platform, IniFile& settings, FileDialog& openDialog, FileDialog& saveDialog,
               const QWidget& mainWindow, QWidget* parent = nullptr);
    ~TFOptionen() override;

    void SpeedButton2Click();
    void SpeedButton3Click();
    void CBmerkenClick();
    void CBloadClick();
    void SpeedButton4Click();

    // Set at start-up from the settings; a change of state writes the key, and a
    // write that fails throws FileError to the caller instead of reporting it.
    void setRememberFolders(bool checked);
    void setLoadLastFile(bool checked);
    bool loadLastFile() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseFolder(FileDialog& dialog, const char* key);
    void setSwitch(QAbstractButton& box, bool checked, void (TFOptionen::*onChange)());

    Platform& platform_;
    IniFile& settings_;
    FileDialog& openDialog_;
    FileDialog& saveDialog_;
    const QWidget& mainWindow_;
    std::unique_ptr<Ui::TFOptionen> ui;
};
