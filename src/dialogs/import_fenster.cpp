/*
 * Shows a file's rows before they are imported and lets the person settle how they are read, which
 * field each column fills and what happens to duplicates. source_ holds the rows as read, choice_
 * the settings, and duplicates_ one finding per table row. A change enters the chain at the step
 * it affects: reread, rematch, showColumns, showChoice, and from there the duplicates, the preview
 * and the notes, each step calling the next. The dialog itself adds nothing to a list; accepting
 * just closes it.
 */
#include "dialogs/import_fenster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/widget_text.h"

namespace {

// Rows the preview shows; the notes speak of all of them.
constexpr std::size_t kPreviewRows = 100;

// Skip leaves the switch for the last return. There is no default case, so a compiler can report a
// field that is added later and not named here.
QString FieldName(ImportField field) {
    switch (field) {
        case ImportField::Name:
            return QStringLiteral("Titel/Name");
        case ImportField::CDAnzahl:
            return QStringLiteral("CD-Anzahl");
        case ImportField::CDFormat:
            return QStringLiteral("CD-Format");
        case ImportField::Genre:
            return QStringLiteral("Genre");
        case ImportField::Kommentar:
            return QStringLiteral("Kommentar");
        case ImportField::AppendToComment:
            return QStringLiteral("an Kommentar anhängen");
        case ImportField::Lending:
            return QStringLiteral("Verleih");
        case ImportField::Skip:
            break;
    }
    return QStringLiteral("nicht übernehmen");
}

// Whatever is not one of the three named characters is shown as the vertical bar, so another
// separator in kSeparators needs a case of its own.
QString SeparatorName(char separator) {
    switch (separator) {
        case ';':
            return QStringLiteral("; (Semikolon)");
        case ',':
            return QStringLiteral(", (Komma)");
        case '\t':
            return QStringLiteral("Tabulator");
        default:
            return QStringLiteral("| (senkrechter Strich)");
    }
}

// The order is that of the items in the character set box, and reread() turns an item's index back
// into an entry here. Automatic has to stay first, because rematch() rewrites the text of item 0.
const Charset kCharsets[] = {Charset::Automatic, Charset::Utf8, Charset::Windows1252, Charset::Utf16};

QString CharsetName(Charset charset) {
    switch (charset) {
        case Charset::Utf8:
            return QStringLiteral("UTF-8");
        case Charset::Windows1252:
            return QStringLiteral("Windows-1252");
        case Charset::Utf16:
            return QStringLiteral("UTF-16");
        case Charset::Automatic:
            break;
    }
    return QStringLiteral("automatisch");
}

// Groups digits the German way: 1234 becomes "1.234".
QString Number(std::size_t n) {
    return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(n));
}

// "Spalte 2 („Preis“)", or "Spalte 2" without a title row.
QString ColumnName(const CellTable& table, bool titleRow, std::size_t column) {
    // Columns are counted from 0 in the code and from 1 for the person. A column whose title cell
    // is empty gets the number alone.
    QString name = QStringLiteral("Spalte %1").arg(column + 1);
    if (titleRow && !table.cell(0, column).empty())
        name += QStringLiteral(" („%1“)").arg(QString::fromUtf8(table.cell(0, column)));
    return name;
}

}  // namespace

TFImport::TFImport(const QString& fileName, ImportSource source, KnownTitles films, KnownTitles games, Reader reader,
                   QWidget* parent)
    : QDialog(parent),
      source_(std::move(source)),
      films_(std::move(films)),
      games_(std::move(games)),
      reader_(std::move(reader)) {
    // Comes first, as the lines below use the widgets it makes; it reads source_ in turn, which
    // the initializers have filled.
    buildWindow(fileName);
    // What the source says about games wins. Otherwise the columns and the file's name, without
    // its folder, decide.
    const bool proposeGames =
        source_.games.value_or(ProposesGames(source_.table, source_.namedColumns || HasTitleRow(source_.table),
                                             QFileInfo(fileName).fileName().toStdString()));
    // Set before the signal is connected, so the first matching runs once, through the call below.
    target_->setCurrentIndex(proposeGames ? 1 : 0);
    rematch();
    connect(target_, &QComboBox::currentIndexChanged, this, &TFImport::rematch);
    // Does not go through rematch(), which would work out the title row again and undo the
    // person's switch. The fields are matched afresh, so choices made by hand in the column boxes
    // are dropped.
    connect(titleRow_, &QCheckBox::toggled, this, [this](bool on) {
        choice_.titleRow = on;
        choice_.fields = MatchColumns(source_.table, on, offered());
        showColumns();
    });
    // activated comes only from the person's choice. The texts and indexes that the code sets in
    // these boxes therefore do not start another read.
    for (QComboBox* box : {sheet_, separator_, charset_}) connect(box, &QComboBox::activated, this, &TFImport::reread);
    const std::pair<QRadioButton*, DuplicateRows> duplicateChoices[] = {{skipDuplicates_, DuplicateRows::Skip},
                                                                        {fillDuplicates_, DuplicateRows::Fill},
                                                                        {takeDuplicates_, DuplicateRows::Take}};
    for (const auto& [button, rows] : duplicateChoices) {
        // Changing the choice toggles two buttons, one off and one on; only the one going on
        // counts. The findings in duplicates_ stay as they are, since just the shading of the
        // preview depends on this choice.
        connect(button, &QRadioButton::toggled, this, [this, rows = rows](bool on) {
            if (!on) return;
            choice_.duplicates = rows;
            showPreview();
        });
    }
}

TFImport::~TFImport() = default;

// The order of the calls is the order from top to bottom. No signal of the boxes and switches is
// connected yet, so filling them sets nothing off.
void TFImport::buildWindow(const QString& fileName) {
    setObjectName(QStringLiteral("FImport"));
    setWindowTitle(QStringLiteral("Importieren – %1").arg(fileName));
    setSizeGripEnabled(true);
    resize(780, 720);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildSourceRows(fileName));
    buildPreviewAndColumns(*layout);
    buildDuplicateChoice(*layout);
    buildButtons(*layout);
}

// Where the rows come from: the file, its sheet, the target list, and for a text file
// its separator and character set.
QFormLayout* TFImport::buildSourceRows(const QString& fileName) {
    auto* form = new QFormLayout;
    auto* file = new QLabel(fileName, this);
    file->setObjectName(QStringLiteral("LImportDatei"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Datei:"), file);
    QStringList sheets;
    for (const std::string& name : source_.sheets) sheets << QString::fromStdString(name);
    sheet_ = addCombo(form, QStringLiteral("CBImportTabelle"), QStringLiteral("&Tabelle:"), sheets);
    // With a single sheet, or none, there is nothing to choose. The hidden box still exists, so
    // reread() can ask it for its index.
    form->setRowVisible(sheet_, source_.sheets.size() > 1);
    target_ = addCombo(form, QStringLiteral("CBImportZiel"), QStringLiteral("&Ziel:"),
                       {QStringLiteral("Filme"), QStringLiteral("Spiele")});
    // The list the rows go to is to be seen before Enter takes them there.
    QFont large = target_->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    target_->setFont(large);
    form->labelForField(target_)->setFont(large);
    // Item 0 stands for automatic detection and stays blank until rematch() writes the detected
    // separator into it. The entries of kSeparators therefore begin at item 1.
    QStringList separators{QString()};
    for (const char c : kSeparators) separators << SeparatorName(c);
    separator_ = addCombo(form, QStringLiteral("CBImportTrennzeichen"), QStringLiteral("T&rennzeichen:"), separators);
    QStringList charsets;
    for (const Charset c : kCharsets) charsets << CharsetName(c);
    charset_ = addCombo(form, QStringLiteral("CBImportZeichensatz"), QStringLiteral("Zeichen&satz:"), charsets);
    // Separator and character set apply to text files only; for other kinds the rows are hidden,
    // but the boxes are still filled and read.
    const bool text = source_.kind == SourceKind::Text;
    form->setRowVisible(separator_, text);
    form->setRowVisible(charset_, text);
    return form;
}

// The title row switch, the preview, the column fields and the notes.
void TFImport::buildPreviewAndColumns(QVBoxLayout& layout) {
    titleRow_ = new QCheckBox(QStringLiteral("&Erste Zeile enthält Spaltentitel"), this);
    titleRow_->setObjectName(QStringLiteral("CXImportSpaltentitel"));
    layout.addWidget(titleRow_);

    auto* previewLabel = new QLabel(QStringLiteral("&Vorschau:"), this);
    layout.addWidget(previewLabel);
    preview_ = new QTableWidget(this);
    preview_->setObjectName(QStringLiteral("TVImportVorschau"));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setTabKeyNavigation(false);
    preview_->setWordWrap(false);
    preview_->setMinimumHeight(200);
    // A table's name is not taken from the label that leads to it.
    preview_->setAccessibleName(QStringLiteral("Vorschau"));
    previewLabel->setBuddy(preview_);
    layout.addWidget(preview_, 1);

    auto* columnsBox = new QGroupBox(QStringLiteral("Spalten"), this);
    auto* columnsLayout = new QVBoxLayout(columnsBox);
    auto* scroll = new QScrollArea(columnsBox);
    scroll->setObjectName(QStringLiteral("SAImportSpalten"));
    // showColumns() fills the form later and again after each change. The area has to fit the
    // inner widget to its layout, or the widget would keep the size it had when it was set.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // its column fields take the focus, not the area
    auto* columnsWidget = new QWidget(scroll);
    columns_ = new QFormLayout(columnsWidget);
    scroll->setWidget(columnsWidget);
    // Many columns scroll within this height instead of taking the room from the preview.
    scroll->setMaximumHeight(120);
    columnsLayout->addWidget(scroll);
    layout.addWidget(columnsBox);

    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("LImportHinweise"));
    notes_->setWordWrap(true);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow setTextInteractionFlags, which sets a focus policy of its own. With this one,
    // the notes are reached by Tab and can be read and copied from the keyboard.
    notes_->setFocusPolicy(Qt::TabFocus);
    layout.addWidget(notes_);
}

// The three buttons share the group box as parent, which makes them exclusive: switching one on
// switches the others off.
void TFImport::buildDuplicateChoice(QVBoxLayout& layout) {
    auto* duplicates = new QGroupBox(QStringLiteral("Einträge, die schon in der Liste stehen"), this);
    auto* duplicatesLayout = new QVBoxLayout(duplicates);
    skipDuplicates_ = new QRadioButton(QStringLiteral("Doppelte &überspringen"), duplicates);
    skipDuplicates_->setObjectName(QStringLiteral("RBImportDoppelteUeberspringen"));
    fillDuplicates_ = new QRadioButton(QStringLiteral("Doppelte er&gänzen"), duplicates);
    fillDuplicates_->setObjectName(QStringLiteral("RBImportDoppelteErgaenzen"));
    fillDuplicates_->setToolTip(QStringLiteral(
        "Leere Felder des Eintrags in der Liste werden aus der Zeile gefüllt; sonst ändert sich nichts."));
    takeDuplicates_ = new QRadioButton(QStringLiteral("trotzdem über&nehmen"), duplicates);
    takeDuplicates_->setObjectName(QStringLiteral("RBImportTrotzdemUebernehmen"));
    // The toggled signals are connected later, so this does not reach choice_. Its initial value
    // has to be Skip as well, or the window would show one choice and hold another.
    skipDuplicates_->setChecked(true);
    for (QRadioButton* button : {skipDuplicates_, fillDuplicates_, takeDuplicates_})
        duplicatesLayout->addWidget(button);
    layout.addWidget(duplicates);
}

void TFImport::buildButtons(QVBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox(this);
    import_ = buttons->addButton(QStringLiteral("&Importieren"), QDialogButtonBox::AcceptRole);
    import_->setObjectName(QStringLiteral("SBImportieren"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("SBImportAbbrechen"));
    // Enter imports from most places in the window, but only while showNotes() leaves the button
    // enabled.
    import_->setDefault(true);
    layout.addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// addRow makes the label and ties it to the box, so the letter after "&" in label moves the focus
// there. The same tie lets buildSourceRows() find the label of target_ again.
QComboBox* TFImport::addCombo(QFormLayout* form, const QString& name, const QString& label, const QStringList& items) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->addItems(items);
    form->addRow(label, box);
    return box;
}

// Relies on the order of the items in buildSourceRows(): 0 is films, 1 is games. The constructor's
// proposal uses the same numbers.
bool TFImport::games() const { return target_->currentIndex() == 1; }

// The fields depend on the target list, which is why a change of target_ runs rematch() and not
// just the preview.
std::vector<ImportField> TFImport::offered() const {
    return games() ? RecordImportFields<TSpiel>() : RecordImportFields<TFilm>();
}

// Another sheet, separator or character set: the file is read again and all proposals
// start afresh. When it cannot be read, the choices stay as they were.
void TFImport::reread() {
    SourceChoice wanted;
    // An empty box has index -1, which would become a huge number as size_t; it is read as the
    // first sheet instead.
    wanted.sheet = static_cast<std::size_t>(std::max(0, sheet_->currentIndex()));
    const int separator = separator_->currentIndex();
    // Item 0 is automatic, so the others are shifted by one: item 2 means kSeparators[1].
    wanted.text.separator = separator <= 0 ? kAutomaticSeparator : kSeparators[static_cast<std::size_t>(separator - 1)];
    wanted.text.charset = kCharsets[static_cast<std::size_t>(std::max(0, charset_->currentIndex()))];
    std::optional<ImportSource> again = reader_(wanted);
    // The boxes already show the new wish, while source_ still holds the old rows. They are set
    // back from read_, the choice that the rows on show came from.
    if (!again) {
        const QSignalBlocker blockSheet(sheet_);
        const QSignalBlocker blockSeparator(separator_);
        const QSignalBlocker blockCharset(charset_);
        sheet_->setCurrentIndex(static_cast<int>(read_.sheet));
        const auto oldSeparator = kSeparators.find(read_.text.separator);
        // A separator that is not found in kSeparators belongs to item 0, automatic. A found one
        // moves up by one: position 1 gives item 2.
        separator_->setCurrentIndex(oldSeparator == std::string_view::npos ? 0 : static_cast<int>(oldSeparator) + 1);
        charset_->setCurrentIndex(static_cast<int>(
            std::find(std::begin(kCharsets), std::end(kCharsets), read_.text.charset) - std::begin(kCharsets)));
        return;
    }
    // Changes only after a successful read, together with source_, so that the next failure can
    // return to a choice that fits the rows.
    read_ = wanted;
    source_ = std::move(*again);
    rematch();
}

// Columns with names of their own have their title row, and the person has no say.
void TFImport::rematch() {
    choice_.titleRow = source_.namedColumns || HasTitleRow(source_.table);
    choice_.fields = MatchColumns(source_.table, choice_.titleRow, offered());
    {
        // Without the blocker, a changed tick would run the toggled handler, which matches the
        // columns and builds their boxes once more before showColumns() below does the same.
        const QSignalBlocker block(titleRow_);
        titleRow_->setChecked(choice_.titleRow);
        titleRow_->setEnabled(!source_.namedColumns);
    }
    // Only the text of item 0 changes, not the selection; it names what the latest read reported.
    separator_->setItemText(0, QStringLiteral("automatisch – erkannt: %1").arg(SeparatorName(source_.separator)));
    charset_->setItemText(0, QStringLiteral("automatisch – erkannt: %1").arg(CharsetName(source_.charset)));
    showColumns();
}

// One choice of field per column, named by its number and title.
void TFImport::showColumns() {
    while (columns_->rowCount() > 0) columns_->removeRow(0);
    // removeRow has deleted the boxes, so the pointers kept here lead nowhere and have to go
    // before new ones are added.
    fieldBoxes_.clear();
    const std::vector<ImportField> fields = offered();
    for (std::size_t column = 0; column < choice_.fields.size(); ++column) {
        auto* box = new QComboBox(columns_->parentWidget());
        box->setObjectName(QStringLiteral("CBImportSpalte%1").arg(column + 1));
        // The wheel scrolls the list of columns; it changes a field only in the box
        // the person has chosen, and does not choose one by itself.
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
        // Each item carries its field as data, so fieldChosen() and the findData calls do not
        // depend on the order of the items, which differs between films and games.
        for (const ImportField field : fields) box->addItem(FieldName(field), static_cast<int>(field));
        for (const ImportField field : kFieldsBesideRecords) box->addItem(FieldName(field), static_cast<int>(field));
        box->addItem(FieldName(ImportField::Skip), static_cast<int>(ImportField::Skip));
        box->setCurrentIndex(box->findData(static_cast<int>(choice_.fields[column])));
        // Only a choice by the person sends activated; setting the index in code does not. The
        // column is captured by value, as the loop variable is gone when the signal comes.
        connect(box, &QComboBox::activated, this, [this, column](int index) { fieldChosen(column, index); });
        columns_->addRow(ColumnName(source_.table, choice_.titleRow, column) + QLatin1Char(':'), box);
        fieldBoxes_.push_back(box);
    }
    // Made after the buttons, the fields would come last with Tab: they go where they stand.
    QWidget* previous = preview_;
    for (QComboBox* box : fieldBoxes_) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
    QWidget::setTabOrder(previous, notes_);
    showChoice();
}

// The rows as the fields chosen now take them.
void TFImport::showChoice() {
    // Has to run first: the preview looks up duplicates_ by row and the notes count its entries,
    // so both need it at the size of the present table.
    findDuplicates();
    showPreview();
    showNotes();
}

// A column's box that has no focus passes the wheel on to the list around it.
bool TFImport::eventFilter(QObject* watched, QEvent* event) {
    // The cast relies on this filter being installed on the column boxes alone. Returning true
    // keeps the event from the box, and ignore() leaves it unaccepted, so Qt offers it to the
    // parent and in the end to the scroll area.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A field goes to one column at most: the column that had it gives it up. Any number
// of columns may be appended to the comment.
void TFImport::fieldChosen(std::size_t column, int index) {
    const auto field = static_cast<ImportField>(fieldBoxes_[column]->itemData(index).toInt());
    const bool shared = field == ImportField::Skip || field == ImportField::AppendToComment;
    for (std::size_t other = 0; other < choice_.fields.size(); ++other) {
        // If column 1 holds Genre and the person picks Genre for column 2, column 1 changes to
        // Skip here, in choice_ and in its box. Skip and AppendToComment are shared and take
        // nothing away from other columns.
        if (other == column || shared || choice_.fields[other] != field) continue;
        choice_.fields[other] = ImportField::Skip;
        // Sends no activated signal, so this method is not entered again for the other column.
        fieldBoxes_[other]->setCurrentIndex(fieldBoxes_[other]->findData(static_cast<int>(ImportField::Skip)));
    }
    choice_.fields[column] = field;
    // Must not become showColumns(): that deletes the boxes, among them the one whose signal is
    // being handled right now.
    showChoice();
}

void TFImport::findDuplicates() {
    const CellTable& table = source_.table;
    DuplicateTitles titles(known());
    // One entry per table row, the title row included, so that table row numbers serve as indexes.
    // The title row's entry stays empty and is never counted as a duplicate.
    duplicates_.assign(table.rows(), std::nullopt);
    // Rows are checked from top to bottom, since the notes speak of a repeated row as one that
    // already stands further up in the file.
    for (std::size_t row = choice_.titleRow ? 1 : 0; row < table.rows(); ++row) {
        duplicates_[row] = titles.check(ImportedTitle(table, row, choice_));
    }
}

// The first rows as their fields will hold them; rows the list already has or an
// earlier row brings are marked.
void TFImport::showPreview() {
    const CellTable& table = source_.table;
    const std::size_t first = choice_.titleRow ? 1 : 0;
    // The inner min keeps the unsigned subtraction from wrapping: an empty table with first = 1
    // gives 0 - 0 = 0 rows. With a title row and 151 table rows, 150 remain and 100 are shown.
    const std::size_t rows = std::min(kPreviewRows, table.rows() - std::min(first, table.rows()));
    preview_->clear();
    preview_->setRowCount(static_cast<int>(rows));
    preview_->setColumnCount(static_cast<int>(choice_.fields.size()));
    QStringList headers;
    for (std::size_t column = 0; column < choice_.fields.size(); ++column) {
        headers << FieldName(choice_.fields[column]);
    }
    preview_->setHorizontalHeaderLabels(headers);
    QStringList lines;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t row = first + r;
        const bool duplicate = duplicates_[row].has_value();
        // The row header carries the number that the table gives for the line, not the position in
        // the preview, so a row can be found again in the file: "12 doppelt".
        lines << (duplicate ? QStringLiteral("%1 doppelt") : QStringLiteral("%1")).arg(table.line(row));
        for (std::size_t column = 0; column < choice_.fields.size(); ++column) {
            const bool taken = choice_.fields[column] != ImportField::Skip;
            const std::string_view cell = table.cell(row, column);
            // A cell in use appears as StoredCellText makes it, so changes to the text show before
            // the import. A cell of a skipped column appears as it was read.
            auto* item = new QTableWidgetItem(taken ? ToWidgetText(StoredCellText(cell)) : QString::fromUtf8(cell));
            // Grey marks what does not become part of a new entry: skipped columns, and with Skip
            // or Fill the whole duplicate row. With Take, duplicates look like other rows, and
            // only the row header still marks them.
            if (!taken || (duplicate && choice_.duplicates != DuplicateRows::Take))
                item->setForeground(palette().brush(QPalette::PlaceholderText));
            preview_->setItem(static_cast<int>(r), static_cast<int>(column), item);
        }
    }
    preview_->setVerticalHeaderLabels(lines);
    // Needs the finished cells and headers to measure. The loop below then caps each column at 260
    // pixels, so that one long comment does not push the others out of view.
    preview_->resizeColumnsToContents();
    for (int column = 0; column < preview_->columnCount(); ++column) {
        preview_->setColumnWidth(column, std::min(preview_->columnWidth(column), 260));
    }
}

// What the person should know before taking the file: columns that go nowhere, lines
// read as Windows-1252, bytes that could not be read, rows the list already holds or
// the file repeats.
void TFImport::showNotes() {
    const CellTable& table = source_.table;
    const std::size_t first = choice_.titleRow ? 1 : 0;
    const std::size_t rows = table.rows() - std::min(first, table.rows());
    QStringList notes;
    if (rows == 0) {
        notes << QStringLiteral("Die Datei enthält keine Zeilen zum Übernehmen.");
    } else {
        notes << (rows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(Number(rows)));
    }
    // A row needs a title to be imported, so this decides both the warning below and the state of
    // the import button at the end.
    const bool named =
        std::find(choice_.fields.begin(), choice_.fields.end(), ImportField::Name) != choice_.fields.end();
    if (!named && rows > 0)
        notes << QStringLiteral("Keine Spalte geht nach Titel/Name: so wird keine Zeile übernommen.");
    QStringList unused;
    for (std::size_t column = 0; column < choice_.fields.size(); ++column) {
        if (choice_.fields[column] == ImportField::Skip) unused << ColumnName(table, choice_.titleRow, column);
    }
    if (!unused.isEmpty()) notes << QStringLiteral("Nicht übernommen: %1.").arg(unused.join(QStringLiteral(", ")));
    if (source_.windows1252LineCount > 0) {
        QStringList lines;
        for (const std::size_t line : source_.windows1252Lines) lines << QString::number(line);
        QString text =
            QStringLiteral("Kein UTF-8, als Windows-1252 gelesen: Zeile %1").arg(lines.join(QStringLiteral(", ")));
        // The list of lines can be shorter than the count. With 25 such lines and 3 of them
        // listed, the note reads "Zeile 4, 9, 17 … (25 Zeilen)."
        if (source_.windows1252LineCount > source_.windows1252Lines.size()) {
            text += QStringLiteral(" … (%1 Zeilen)").arg(Number(source_.windows1252LineCount));
        }
        notes << text + QLatin1Char('.');
    }
    if (source_.oddLastByte) {
        notes << QStringLiteral(
            "Lesefehler: Das letzte Byte der Datei ist nur ein halbes UTF-16-Zeichen; "
            "es wird nicht übernommen.");
    }
    // An empty entry equals no kind, so rows that are new, and the title row, are left out of the
    // count.
    const auto count = [this](ImportNoteKind kind) {
        return static_cast<std::size_t>(std::count(duplicates_.begin(), duplicates_.end(), kind));
    };
    if (const std::size_t inList = count(ImportNoteKind::Duplicate); inList > 0) {
        notes << (inList == 1 ? QStringLiteral("1 Zeile steht schon in der Liste.")
                              : QStringLiteral("%1 Zeilen stehen schon in der Liste.").arg(Number(inList)));
    }
    if (const std::size_t repeated = count(ImportNoteKind::Repeated); repeated > 0) {
        notes << (repeated == 1
                      ? QStringLiteral("1 Zeile steht schon weiter oben in der Datei.")
                      : QStringLiteral("%1 Zeilen stehen schon weiter oben in der Datei.").arg(Number(repeated)));
    }
    notes_->setText(notes.join(QLatin1Char('\n')));
    // Duplicates do not matter here: the button stays enabled even if the list already holds all
    // rows. It goes off when there are no rows or no column gives the title, and comes back with
    // the next change that mends this, as showChoice() ends here each time.
    import_->setEnabled(named && rows > 0);
}
