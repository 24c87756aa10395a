/*
 * Builds a modal list of a collection's backups and reports which one was picked. The constructor
 * fills one table row per entry of backups_, in the same order and without sorting, so a row
 * number is also an index into backups_. Button, Enter and double click all end in accept();
 * chosen() then reads the dialog's result and the table's current row.
 */
#include "dialogs/fruehere_versionen.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString SizeText(std::uint64_t bytes) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // Rounds up to whole KB, so that a file of 1 byte shows 1 KB and not 0; 1025 bytes show 2 KB.
    // From 1048576 bytes on, the size is given in MB with one decimal.
    if (bytes < 1024 * 1024) return german.toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return german.toString(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

}  // namespace

TFFruehereVersionen::TFFruehereVersionen(const QString& collectionName, std::vector<KeptBackup> backups,
                                         QWidget* parent)
    : QDialog(parent), backups_(std::move(backups)) {
    setObjectName(QStringLiteral("FFruehereVersionen"));
    setWindowTitle(QStringLiteral("Frühere Versionen"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("LVersionen"));
    // The name matters here: an empty one stands for a collection that was never saved, which gets
    // a sentence of its own.
    if (backups_.empty()) {
        caption->setText(collectionName.isEmpty()
                             ? QStringLiteral("Eine neue, noch nie gespeicherte Sammlung hat keine früheren Versionen.")
                             : QStringLiteral("Von „%1“ sind keine früheren Versionen vorhanden.").arg(collectionName));
    } else {
        caption->setText(QStringLiteral("Frühere Versionen von „%1“, die neueste zuerst. "
                                        "Eine geöffnete Version ist eine neue, ungespeicherte Sammlung; "
                                        "die Datei selbst bleibt, wie sie ist.")
                             .arg(collectionName));
    }
    caption->setWordWrap(true);
    layout->addWidget(caption);

    list_ = new QTableWidget(static_cast<int>(backups_.size()), 4, this);
    list_->setObjectName(QStringLiteral("LVVersionen"));
    list_->setAccessibleName(QStringLiteral("Frühere Versionen"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("Gespeichert am"), QStringLiteral("Größe"), QStringLiteral("Filme"), QStringLiteral("Spiele")});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of walking from cell to cell.
    list_->setTabKeyNavigation(false);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (int row = 0; row < list_->rowCount(); ++row) {
        const KeptBackup& v = backups_[static_cast<std::size_t>(row)];
        // The seconds since the epoch are shown in local time.
        const QString when = QDateTime::fromSecsSinceEpoch(v.written).toString(QStringLiteral("dd.MM.yyyy, HH:mm:ss"));
        list_->setItem(row, 0, Cell(when));
        list_->setItem(row, 1, Cell(SizeText(v.size), Qt::AlignRight));
        list_->setItem(row, 2, Cell(german.toString(v.films), Qt::AlignRight));
        list_->setItem(row, 3, Cell(german.toString(v.spiele), Qt::AlignRight));
    }
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->resizeColumnsToContents();
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(QStringLiteral("&Öffnen"), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("SBVersionOeffnen"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("SBVersionAbbrechen"));
    open_->setDefault(true);
    // With an empty table there is no cell to double click either, so the dialog can then only be
    // cancelled.
    open_->setEnabled(!backups_.empty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // Makes the newest backup the current row, so Enter works at once and chosen() finds a row
    // without a click.
    if (!backups_.empty()) list_->selectRow(0);
    list_->setFocus();
    resize(560, 320);
}

// The pointer leads into backups_ and is valid only as long as the dialog exists. Before the
// dialog is accepted, or after Cancel, the result is not Accepted and nothing is returned, even
// though a row is selected.
const KeptBackup* TFFruehereVersionen::chosen() const {
    if (result() != QDialog::Accepted) return nullptr;
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(backups_.size())) return nullptr;
    return &backups_[static_cast<std::size_t>(row)];
}
