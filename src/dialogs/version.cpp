/*
 * Fills the version window once, in the constructor, with the history lines joined into one text,
 * and centres it over the anchor widget at each showing.
 */
#include "dialogs/version.h"

#include <QStringList>

#include "export/aux_texts.h"
#include "ui_version.h"
#include "widgets/look.h"

TFVersion::TFVersion(QWidget* anchor, QWidget* parent)
    : QDialog(parent), anchor_(anchor), ui(std::make_unique<Ui::TFVersion>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 450, 266, false);
    QPalette palette = ui->Memo1->palette();
    palette.setColor(QPalette::Base, QColor(62, 106, 151));
    palette.setColor(QPalette::Text, Qt::white);
    ui->Memo1->setPalette(palette);
    QStringList lines;
    for (const auto& line : VersionHistoryLines(TessarinCredits())) lines << QString::fromStdString(line);
    ui->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TFVersion::SpeedButton1Click);
}

TFVersion::~TFVersion() = default;

void TFVersion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at each showing because the anchor may have moved since the last one; it must still
    // exist. A rect() of 450 by 266 has its centre at (224, 132), which is subtracted to get the
    // top left corner.
    move(anchor_->geometry().center() - rect().center());
}
