#include "views/detailansicht.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "ui_detailansicht.h"
#include "widgets/look.h"
#include "widgets/widget_text.h"

TFDetailansicht::TFDetailansicht(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFDetailansicht>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 867, 189, true);
    QPalette palette = this->palette();
    const QColor background(177, 216, 248);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    // The CD format line of a game is disabled; black would hide that.
    const QColor greyed(128, 128, 128);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    palette.setColor(QPalette::Disabled, QPalette::Text, greyed);
    setPalette(palette);
    ui->GB->setPalette(palette);  // black caption, not the white of the blue windows
    QFont bold = ui->GB->font();
    bold.setBold(true);
    ui->GB->setFont(bold);
    QFont lines = font();
    lines.setPixelSize(13);
    lines.setBold(false);
    for (QWidget* w : ui->GB->findChildren<QWidget*>()) w->setFont(lines);
    // A label keeps its place but grows to the right where the font on this system
    // needs more room than the layout gives, so no caption is cut off.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
    QPalette hint = ui->Label6->palette();
    hint.setColor(QPalette::WindowText, QColor(62, 106, 151));
    ui->Label6->setPalette(hint);
    ui->Label6->installEventFilter(this);
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {ui->Label1, ui->EName},  {ui->Label2, ui->ECDanzahl},  {ui->Label3, ui->ECDFormat},
        {ui->Label4, ui->EGenre}, {ui->Label5, ui->EKommentar},
    };
    for (const auto& [label, field] : buddies) label->setBuddy(field);
}

TFDetailansicht::~TFDetailansicht() = default;

void TFDetailansicht::showRecord(int row, CollectionList list, const std::vector<std::string>& cells) {
    const bool film = list == CollectionList::Filme;
    const QString kind = film ? QStringLiteral(" Film # ") : QStringLiteral(" Spiel # ");
    ui->GB->setTitle(kind + QString::number(row) + QStringLiteral(" : "));
    const auto cell = [&](std::size_t i) { return i < cells.size() ? ToWidgetText(cells[i]) : QString(); };
    ui->EName->setText(cell(0));
    ui->ECDanzahl->setText(cell(1));
    if (film) {
        ui->ECDFormat->setText(cell(2));
        ui->EGenre->setText(cell(3));
        ui->EKommentar->setText(cell(4));
    } else {
        ui->ECDFormat->setText(QStringLiteral(" "));
        ui->EGenre->setText(cell(2));
        ui->EKommentar->setText(cell(3));
    }
    ui->Label3->setEnabled(film);
    ui->ECDFormat->setEnabled(film);
    // Read from the top on every opening; Tab walks the lines, each named by its label.
    ui->EName->setFocus();
}

bool TFDetailansicht::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Label6 && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
