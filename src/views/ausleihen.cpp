/*
 * Shows the loans in a table and lets the user change, print and export them, with a small dialog
 * for the return-by day. fillTable builds rows_ from the document and then the table from rows_,
 * so table row r is always rows_[r]; the selection, the history list and the commands rely on
 * that. Commands that change a loan go to the document and not to the table, which is made anew
 * through showChange, at once when visible or at the next showing. Both exports share exportTo,
 * while printing hands the shown rows to the preview.
 */
#include "views/ausleihen.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>

#include "export/csv.h"
#include "export/loan_calendar.h"
#include "views/catalogue_print.h"
#include "views/druckvorschau.h"
#include "widgets/look.h"
#include "widgets/widget_text.h"

namespace {

// The Julian day number of 1 January 1970, the day from which LoanDay counts. A LoanDay with count
// 1 becomes 2440589, which is 2 January 1970.
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr int kDefaultLoanDays = 14;  // the return-by day first proposed
// How the printed columns share the paper: the line most, an overdue day its marker.
constexpr std::array<double, kLoanColumns> kPrintShares = {40, 12, 22, 8, 12};

QDate ToQDate(LoanDay day) { return QDate::fromJulianDay(day.time_since_epoch().count() + kUnixEpochJulianDay); }

// The inverse of ToQDate: the same offset is taken off again, so a day survives the way through a
// date field unchanged.
LoanDay ToLoanDay(const QDate& date) { return LoanDay(std::chrono::days(date.toJulianDay() - kUnixEpochJulianDay)); }

QString Title(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The button has no parent yet; it gets one when its layout becomes part of a window's layout, and
// the window then deletes it.
QPushButton* AddButton(QBoxLayout& layout, const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);  // Return in the table does not take a loan back
    layout.addWidget(button);
    return button;
}

// How an earlier loan of an entry reads: who had it, from when to when.
QString EarlierLoanText(const Loan& loan) {
    // A loan may lack either day; a question mark then stands in its place, so the line still
    // reads as a span.
    const auto day = [](const std::optional<LoanDay>& d) {
        return d ? QString::fromStdString(GermanDate(*d)) : QStringLiteral("?");
    };
    return ToWidgetText(loan.line) + QStringLiteral(": ") + day(loan.lentOn) + QStringLiteral(" bis ") +
           day(loan.returnedOn);
}

const QString kExported = QStringLiteral(
    "Die Ausleihen wurden erfolgreich in die Datei geschrieben!\r"
    "Wollen Sie die Datei nun mit der Standardanwendung öffnen?");

}  // namespace

// Opens with the loan's own return-by day, or with a proposal 14 days after today when it has
// none: on 1 March it proposes 15 March.
TFRueckgabeBis::TFRueckgabeBis(std::optional<LoanDay> due, LoanDay today, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FRueckgabeBis"));
    setWindowTitle(QStringLiteral("Rückgabe bis"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Zurück bis:"));
    date_ = new QDateEdit(ToQDate(due.value_or(today + std::chrono::days(kDefaultLoanDays))));
    date_->setObjectName(QStringLiteral("RueckgabeDatum"));
    date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date_->setCalendarPopup(true);
    label->setBuddy(date_);
    none_ = new QCheckBox(QStringLiteral("&ohne Rückgabetag"));
    none_->setObjectName(QStringLiteral("OhneRueckgabetag"));
    // The tick only disables the date field and leaves its day alone, so taking the tick away
    // brings the same day back.
    connect(none_, &QCheckBox::toggled, date_, &QWidget::setDisabled);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(date_);
    layout->addWidget(none_);
    layout->addWidget(buttons);
    ApplyWindowLook(*this);
    date_->setFocus();
}

// Nothing here means "no return-by day" and not "cancelled"; the caller has to look at the
// dialog's result first.
std::optional<LoanDay> TFRueckgabeBis::chosenDay() const {
    if (none_->isChecked()) return std::nullopt;
    return ToLoanDay(date_->date());
}

TFAusleihen::TFAusleihen(Platform& platform, CollectionDocument& document, std::function<QString()> shownFile,
                         QWidget& mainWindow)
    : TCornerDialog(mainWindow, &mainWindow),
      platform_(platform),
      document_(document),
      shownFile_(std::move(shownFile)),
      csvDialog_(MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("Ausleihen als CSV-Datei exportieren"),
                                NameFilters(QStringLiteral("CSV-Dateien (*.csv)|*.csv")), QStringLiteral("csv"))),
      calendarDialog_(MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("Rückgabetage als Kalender exportieren"),
                                     NameFilters(QStringLiteral("Kalenderdateien (*.ics)|*.ics")),
                                     QStringLiteral("ics"))) {
    // The order of the calls matters: fillTable reads the table, the check box, the history list
    // and the buttons that buildWindow makes. The two file dialogs are members, so each is used
    // again for later exports.
    setObjectName(QStringLiteral("FAusleihen"));
    setWindowTitle(QStringLiteral("Tessarin - Ausleihen"));
    buildWindow();
    addSortKeys();
    PrepareGrowingWindow(*this, 760, 480);
    fillTable();
}

TFAusleihen::~TFAusleihen() = default;

// The widgets are kept as plain pointers because the window owns them through its layout; nothing
// here deletes them.
void TFAusleihen::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, kLoanColumns);
    table_->setObjectName(QStringLiteral("TabelleAusleihen"));
    table_->setAccessibleName(QStringLiteral("Ausleihen"));
    QStringList titles;
    for (const std::string_view title : kLoanColumnTitles) titles << Title(title);
    table_->setHorizontalHeaderLabels(titles);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(static_cast<int>(LoanColumn::Line), QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionsClickable(true);
    // The table's own sorting stays off. It would move the items without moving rows_, and a
    // command would then act on a different loan than the one chosen.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFAusleihen::sortByColumn);
    // The history and the buttons depend on the chosen row. fillTable blocks this signal while it
    // works and makes the same two calls itself at its end.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        showHistory();
        enableCommands();
    });
    layout->addWidget(table_, 3);

    showReturned_ = new QCheckBox(QStringLiteral("&frühere Ausleihen zeigen"));
    showReturned_->setObjectName(QStringLiteral("FruehereZeigen"));
    // The rows themselves change with the tick, not just their visibility, so the table is filled
    // anew.
    connect(showReturned_, &QCheckBox::toggled, this, [this] { RunGuarded(platform_, [this] { fillTable(); }); });
    layout->addWidget(showReturned_);

    historyLabel_ = new QLabel(QStringLiteral("&Vorher ausgeliehen:"));
    history_ = new QListWidget;
    history_->setObjectName(QStringLiteral("VorherAusgeliehen"));
    history_->setAccessibleName(QStringLiteral("Vorher ausgeliehen"));
    historyLabel_->setBuddy(history_);
    layout->addWidget(historyLabel_);
    layout->addWidget(history_, 1);

    auto* buttons = new QHBoxLayout;
    const auto command = [this](QPushButton* button, void (TFAusleihen::*handler)()) {
        connect(button, &QPushButton::clicked, this, Guarded(platform_, this, handler));
    };
    // This button and the next are kept as members because enableCommands switches them. The print
    // and export buttons stay enabled, and their handlers check for themselves whether there is
    // anything to write.
    dueButton_ = AddButton(*buttons, QStringLiteral("Rückgabe &bis…"), QStringLiteral("RueckgabeBis"));
    command(dueButton_, &TFAusleihen::RueckgabeBisClick);
    returnedButton_ = AddButton(*buttons, QStringLiteral("&Zurückgegeben"), QStringLiteral("Zurueckgegeben"));
    command(returnedButton_, &TFAusleihen::ZurueckgegebenClick);
    buttons->addStretch();
    command(AddButton(*buttons, QStringLiteral("&Drucken…"), QStringLiteral("Drucken")), &TFAusleihen::DruckenClick);
    command(AddButton(*buttons, QStringLiteral("&CSV-Datei…"), QStringLiteral("CsvExport")),
            &TFAusleihen::CsvExportClick);
    command(AddButton(*buttons, QStringLiteral("&Kalender (.ics)…"), QStringLiteral("KalenderExport")),
            &TFAusleihen::KalenderExportClick);
    auto* close = AddButton(*buttons, QStringLiteral("Schließen"), QStringLiteral("Schliessen"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Added last; with this the buttons collected in the row become children of the window.
    layout->addLayout(buttons);
}

// Ctrl+1 for the first column title and so on: the keyboard's click on it.
void TFAusleihen::addSortKeys() {
    // The digit keys follow one another, so column 0 gets Ctrl+1 and column 1 gets Ctrl+2. This
    // holds for up to nine columns. addAction makes the shortcut work in the window although no
    // menu shows the action.
    for (int column = 0; column < kLoanColumns; ++column) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("SortiereSpalte%1").arg(column + 1));
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + column)));
        addAction(action);
        connect(action, &QAction::triggered, this, [this, column] { sortByColumn(column); });
    }
}

void TFAusleihen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Catches up on the changes that showChange only noted while the window was hidden.
    if (stale_) fillTable();
    table_->setFocus();
}

// However many changes come while the window is hidden, they cost a single refill when it is shown
// again.
void TFAusleihen::showChange() {
    if (isVisible()) {
        fillTable();
    } else {
        stale_ = true;
    }
}

void TFAusleihen::sortByColumn(int column) {
    if (column < 0 || column >= kLoanColumns) return;
    // Compares with the previous column, so it has to run before sortedBy_ is set. Choosing column
    // 2, column 2 and column 0 sorts ascending, descending and ascending.
    ascending_ = column == sortedBy_ ? !ascending_ : true;
    sortedBy_ = column;
    fillTable();
    // The arrow is set here explicitly because the shortcuts come this way without a click on the
    // header. It is shown from the first sort on; before that the rows stand in the lending list's
    // order.
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->horizontalHeader()->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The chosen loan stays chosen where it is still there; otherwise the row at its place.
void TFAusleihen::fillTable() {
    stale_ = false;
    const int chosenRow = table_->currentRow();
    // Taken before rows_ is replaced. The address is only compared with the new rows further down
    // and never read through, since the document may have changed in the meantime.
    const Loan* chosen = chosenRow >= 0 && chosenRow < static_cast<int>(rows_.size()) ? rows_[chosenRow].loan : nullptr;
    const bool withReturned = showReturned_->isChecked();
    rows_ = LoanRows(document_.loans(), document_.today(), withReturned);
    if (sortedBy_ >= 0) SortLoanRows(rows_, static_cast<LoanColumn>(sortedBy_), ascending_);
    // The column for the day of return is of use only with returned loans. DruckenClick leaves out
    // hidden columns, so the printout follows this setting.
    table_->setColumnHidden(static_cast<int>(LoanColumn::ReturnedOn), !withReturned);
    // Without this the selection handler would run while rows_ and the table do not match yet.
    const QSignalBlocker quiet(table_);
    table_->setRowCount(static_cast<int>(rows_.size()));
    // The fallback for a chosen loan that is gone: its old row number, at most the last row. With
    // row 4 chosen and four rows left this gives 3; with no row chosen it stays -1.
    int select = std::min(chosenRow, static_cast<int>(rows_.size()) - 1);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const LoanRow& row = rows_[static_cast<std::size_t>(r)];
        if (row.loan == chosen) select = r;
        for (int c = 0; c < kLoanColumns; ++c) {
            // The table takes ownership of the item and deletes the one that stood in the cell
            // before.
            auto* item = new QTableWidgetItem(ToWidgetText(ShownLoanCell(row, static_cast<LoanColumn>(c))));
            QFont font = item->font();
            font.setBold(row.overdue);
            font.setItalic(row.lineIndex < 0);  // returned
            item->setFont(font);
            table_->setItem(r, c, item);
        }
    }
    // Nothing was chosen before, as on the first fill: the first row is taken. An empty table
    // keeps -1, which the next line turns into no current cell.
    if (select < 0 && !rows_.empty()) select = 0;
    table_->setCurrentCell(select, select >= 0 ? 0 : -1);
    if (select >= 0) table_->selectRow(select);
    // The table's signals are still blocked, so the selection made above has not updated these
    // two.
    showHistory();
    enableCommands();
}

// The result points into rows_ and holds only until the next fillTable. A returned loan gives
// null, because it has no lending line left that a command could change.
const LoanRow* TFAusleihen::chosenLoan() const {
    const int r = table_->currentRow();
    // A row can be current without being selected, for example after Ctrl and a click on it, so
    // the selection is checked as well.
    if (r < 0 || r >= static_cast<int>(rows_.size()) || !table_->item(r, 0)->isSelected()) return nullptr;
    const LoanRow& row = rows_[static_cast<std::size_t>(r)];
    return row.lineIndex >= 0 ? &row : nullptr;
}

// Goes by the current row and not by chosenLoan, so a returned loan shows its history too.
void TFAusleihen::showHistory() {
    history_->clear();
    const int r = table_->currentRow();
    if (r < 0 || r >= static_cast<int>(rows_.size())) return;
    for (const Loan* loan : EarlierLoans(document_.loans(), rows_[static_cast<std::size_t>(r)].loan->line)) {
        // A returned loan in the table can be among the earlier loans of its own line; it is not
        // listed as its own predecessor.
        if (loan != rows_[static_cast<std::size_t>(r)].loan) history_->addItem(EarlierLoanText(*loan));
    }
}

void TFAusleihen::enableCommands() {
    const bool out = chosenLoan() != nullptr;
    dueButton_->setEnabled(out);
    returnedButton_->setEnabled(out);
}

void TFAusleihen::RueckgabeBisClick() {
    const LoanRow* row = chosenLoan();
    if (row == nullptr) return;
    TFRueckgabeBis ask(row->loan->dueBy, document_.today(), this);
    platform_.showModal(ask);
    // After Cancel the loan must stay as it is. Going on would store the day shown, or clear the
    // day if the box is ticked.
    if (ask.result() != QDialog::Accepted) return;
    // The line keeps its place in the lending list, so the same number stands on both sides.
    document_.setDueDate(row->lineIndex, ask.chosenDay(), {row->lineIndex, row->lineIndex});
}

// The lending line goes as its delete button takes it: the line above is chosen after.
void TFAusleihen::ZurueckgegebenClick() {
    const LoanRow* row = chosenLoan();
    if (row == nullptr) return;
    // Copied because row points into rows_, which a refill after the change replaces.
    const int k = row->lineIndex;
    const bool only = document_.lines().verleih.size() == 1;
    document_.removeLine(CollectionList::Verleih, k, {k, only ? -1 : std::max(k - 1, 0)});
}

// Prints what the table shows: its rows in their present order and its visible columns. Returned
// loans are therefore printed only while they are shown, and without any row a message appears
// instead.
void TFAusleihen::DruckenClick() {
    if (rows_.empty()) {
        platform_.messageBox(QStringLiteral("Keine Ausleihen vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                             MsgIcon::Warning);
        return;
    }
    // The title for the entry number, which the print adds itself as column 0. It has no share and
    // no cell, so titles is one longer than shares and than each row.
    PrintedTable printed{QStringLiteral("Ausleihen"), {QStringLiteral("Nummer")}, {}, {}};
    std::vector<int> columns;
    for (int c = 0; c < kLoanColumns; ++c) {
        if (table_->isColumnHidden(c)) continue;
        columns.push_back(c);
        printed.titles << Title(kLoanColumnTitles[static_cast<std::size_t>(c)]);
        printed.shares.push_back(kPrintShares[static_cast<std::size_t>(c)]);
    }
    for (const LoanRow& row : rows_) {
        std::vector<std::string> cells;
        // Fetched in the order of columns, so that cells, titles and shares of a column stand at
        // matching places.
        for (const int c : columns) cells.push_back(ShownLoanCell(row, static_cast<LoanColumn>(c)));
        printed.rows.push_back(std::move(cells));
    }
    // The print layout reads the cells from this content by reference. It is declared before the
    // preview and so outlives it.
    const CatalogueContent content{document_.store(),          document_.lines(), QFileInfo(shownFile_()).fileName(),
                                   ToQDate(document_.today()), document_.file(),  nullptr,
                                   std::move(printed)};
    TFDruckvorschau preview(content, platform_, this);
    platform_.showModal(preview);
}

// The target is checked before ExportFile is made for it. If write throws, neither the commit nor
// the success message is reached; a cancelled file dialog ends the export without a message.
void TFAusleihen::exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& write) {
    const auto path = platform_.execFileDialog(dialog);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    document_.refuseAsExportTarget(file);
    ExportFile out(file);
    write(out);
    out.commit();
    const MsgResult answer =
        platform_.messageBox(kExported, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None);
    if (answer == MsgResult::Yes) platform_.openExternally(*path);
}

void TFAusleihen::CsvExportClick() {
    const LoanBook& book = document_.loans();
    // Unlike the printout, the CSV export does not depend on the check box: loans still out and
    // returned ones both count.
    if (book.current().empty() && book.returned().empty()) {
        platform_.messageBox(QStringLiteral("Keine Ausleihen vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                             MsgIcon::Warning);
        return;
    }
    exportTo(csvDialog_, [&](ExportText& out) { WriteLoansCsv(out, book, document_.today()); });
}

void TFAusleihen::KalenderExportClick() {
    const LoanBook& book = document_.loans();
    // Only loans still out are looked at. The test also holds for an empty list, so the message
    // covers that case too.
    if (std::none_of(book.current().begin(), book.current().end(), [](const Loan& loan) { return loan.dueBy; })) {
        platform_.messageBox(QStringLiteral("Keine Ausleihe hat einen Rückgabetag."), QStringLiteral("Fehler:"),
                             MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // Cut down to whole seconds, so 12:00:05.9 counts as 12:00:05. The time is that of the click,
    // before the file is chosen.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    exportTo(calendarDialog_, [&](ExportText& out) { WriteLoanCalendar(out, book, now); });
}
