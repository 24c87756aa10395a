/*
 * Lets the person pick default folders and two switches, writing each change straight to the
 * settings, so closing the window has nothing left to save. Clicks reach the handlers through
 * Guarded, while setSwitch calls them directly so that a failed write reaches its caller.
 */
#include "dialogs/optionen.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include "data/settings_file.h"
#include "ui_optionen.h"
#include "widgets/look.h"

TFOptionen::TFOptionen(Platform& platform, IniFile& settings, FileDialog& openDialog, FileDialog& saveDialog,
                       const QWidget& mainWindow, QWidget* parent)
    : QDialog(parent),
      platform_(platform),
      settings_(settings),
      openDialog_(openDialog),
      saveDialog_(saveDialog),
      mainWindow_(mainWindow),
      ui(std::make_unique<Ui::TFOptionen>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 345, 316, false);
    LetButtonsTakeTabFocus(*this);
    for (QCheckBox* box : {ui->CBmerken, ui->CBload}) KeepCaptionWhole(*box);
    // The folder buttons show only a picture.
    ui->SpeedButton2->setAccessibleName(QStringLiteral("Standard-Verzeichnis für Datei laden wählen"));
    ui->SpeedButton3->setAccessibleName(QStringLiteral("Standard-Verzeichnis für Datei speichern wählen"));
    connect(ui->SpeedButton2, &QAbstractButton::clicked, this,
            Guarded(platform_, this, &TFOptionen::SpeedButton2Click));
    connect(ui->SpeedButton3, &QAbstractButton::clicked, this,
            Guarded(platform_, this, &TFOptionen::SpeedButton3Click));
    connect(ui->SpeedButton4, &QAbstractButton::clicked, this,
            Guarded(platform_, this, &TFOptionen::SpeedButton4Click));
    // toggled also fires when code changes the box, not just on a click, which is why setSwitch
    // has to block signals.
    connect(ui->CBmerken, &QCheckBox::toggled, this, Guarded(platform_, this, &TFOptionen::CBmerkenClick));
    connect(ui->CBload, &QCheckBox::toggled, this, Guarded(platform_, this, &TFOptionen::CBloadClick));
}

TFOptionen::~TFOptionen() = default;

void TFOptionen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    move(mainWindow_.geometry().center() - rect().center());
}

// Keeps only the folder of the chosen file: "/home/a/films.dat" is stored as "/home/a/" under the
// key. A cancelled dialog returns no path and leaves the old entry alone.
void TFOptionen::chooseFolder(FileDialog& dialog, const char* key) {
    const auto path = platform_.execFileDialog(dialog);
    if (!path) return;
    settings_.WriteString("Optionen", key, (QFileInfo(*path).path() + QLatin1Char('/')).toStdString());
}

void TFOptionen::SpeedButton2Click() { chooseFolder(openDialog_, "openfilepath"); }
void TFOptionen::SpeedButton3Click() { chooseFolder(saveDialog_, "savefilepath"); }

// Reads the state from the box, so the box must be changed before this runs. The two switches are
// stored in different sections, "Optionen" here and "Datei" for CBloadClick.
void TFOptionen::CBmerkenClick() { settings_.WriteBool("Optionen", "filepathmerken", ui->CBmerken->isChecked()); }

void TFOptionen::CBloadClick() { settings_.WriteBool("Datei", "letztedateiladen", ui->CBload->isChecked()); }

void TFOptionen::SpeedButton4Click() { close(); }

// A box already in the wanted state causes no write. Otherwise the box changes first, since
// onChange reads it; if the write throws, the box keeps the new state.
void TFOptionen::setSwitch(QAbstractButton& box, bool checked, void (TFOptionen::*onChange)()) {
    if (box.isChecked() == checked) return;
    {
        // Without the blocker the connected slot would write the key as well, and would catch the
        // error before the caller saw it.
        const QSignalBlocker direct(box);  // the handler runs here, not behind the error report
        box.setChecked(checked);
    }
    (this->*onChange)();
}

void TFOptionen::setRememberFolders(bool checked) { setSwitch(*ui->CBmerken, checked, &TFOptionen::CBmerkenClick); }
void TFOptionen::setLoadLastFile(bool checked) { setSwitch(*ui->CBload, checked, &TFOptionen::CBloadClick); }
bool TFOptionen::loadLastFile() const { return ui->CBload->isChecked(); }
