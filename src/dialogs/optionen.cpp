#include "dialogs/optionen.h"

#include <QFileInfo>

#include "main/hauptformular.h"
#include "main/look.h"
#include "ui_optionen.h"

TFOptionen::TFOptionen(Platform& platform, TFHaupt& main, QWidget* parent)
    : QDialog(parent), platform_(platform), main_(main), ui(std::make_unique<Ui::TFOptionen>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 345, 316, false);
    LetButtonsTakeTabFocus(*this);
    // The folder buttons show only a picture.
    ui->SpeedButton2->setAccessibleName(QStringLiteral("Standard-Verzeichnis für Datei laden wählen"));
    ui->SpeedButton3->setAccessibleName(QStringLiteral("Standard-Verzeichnis für Datei speichern wählen"));
    connect(ui->SpeedButton2, &QAbstractButton::clicked, this, Guarded(platform_, this, &TFOptionen::SpeedButton2Click));
    connect(ui->SpeedButton3, &QAbstractButton::clicked, this, Guarded(platform_, this, &TFOptionen::SpeedButton3Click));
    connect(ui->SpeedButton4, &QAbstractButton::clicked, this, Guarded(platform_, this, &TFOptionen::SpeedButton4Click));
    connect(ui->CBmerken, &QCheckBox::toggled, this, Guarded(platform_, this, &TFOptionen::CBmerkenClick));
    connect(ui->CBload, &QCheckBox::toggled, this, Guarded(platform_, this, &TFOptionen::CBloadClick));
}

TFOptionen::~TFOptionen() = default;

void TFOptionen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    move(main_.geometry().center() - rect().center());
}

void TFOptionen::chooseFolder(FileDialog& dialog, const char* key) {
    const auto path = platform_.execFileDialog(dialog);
    if (!path) return;
    main_.IniDatei().WriteString("Optionen", key, (QFileInfo(*path).path() + QLatin1Char('/')).toStdString());
}

void TFOptionen::SpeedButton2Click() { chooseFolder(main_.OpenDialog(), "openfilepath"); }
void TFOptionen::SpeedButton3Click() { chooseFolder(main_.SaveDialog(), "savefilepath"); }

void TFOptionen::CBmerkenClick() {
    main_.IniDatei().WriteBool("Optionen", "filepathmerken", ui->CBmerken->isChecked());
}

void TFOptionen::CBloadClick() {
    main_.IniDatei().WriteBool("Datei", "letztedateiladen", ui->CBload->isChecked());
}

void TFOptionen::SpeedButton4Click() { close(); }

void TFOptionen::setRememberFolders(bool checked) { ui->CBmerken->setChecked(checked); }
void TFOptionen::setLoadLastFile(bool checked) { ui->CBload->setChecked(checked); }
bool TFOptionen::loadLastFile() const { return ui->CBload->isChecked(); }
