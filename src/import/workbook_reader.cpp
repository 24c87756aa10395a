/*
 * Turns one sheet of a LibreOffice or Excel workbook, or a Tellico catalogue, into a CellTable,
 * and lists the sheets of a workbook. KindOf tells the kind by leading bytes and archive members,
 * and the public functions branch on it. For the XML formats a handler object gets start, text and
 * end events, gathers one cell at a time and writes it when its element closes; .xls goes through
 * freexl's cell calls. Order matters in two formats: .xlsx needs its shared strings before the
 * sheet, and Tellico needs its entries before the loans that refer to them. Failures leave as
 * ImportError.
 */
#include "import/workbook_reader.h"

#include <freexl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "data/cp1252.h"
#include "data/records.h"
#include "import/import_memory.h"
#include "import/zip_xml.h"

namespace {

// Used for a file that can be read but is of another kind; kDamaged is for a workbook whose own
// parts contradict each other or cannot be followed.
const char* const kNoWorkbook = "Sie ist keine Arbeitsmappe von LibreOffice oder Excel";
const char* const kDamaged = "Sie ist beschädigt";

// The spreadsheet programs' own limits; a file claiming more is damaged or made to
// exhaust memory, and what lies beyond is not read.
constexpr std::size_t kMaxColumns = 16384;
constexpr std::size_t kMaxRows = 1048576;

// Sheets are counted from 0 in the code and from 1 in the message: index 2 is reported as "Die
// Tabelle 3".
[[noreturn]] void NoSuchSheet(std::size_t sheet) {
    throw ImportError("Die Tabelle " + std::to_string(sheet + 1) + " gibt es nicht");
}

// The shortest text that reads back as the same number, without an exponent for the
// numbers people type.
std::string FormatNumber(double value) {
    // Infinity and NaN have no text a cell could use, so they become an empty cell.
    if (!std::isfinite(value)) return {};
    if (value == 0) return "0";  // also -0
    const double size = std::fabs(value);
    // Fixed notation covers sizes from 1e-6 up to but not including 1e16: 1982.0 gives "1982" and
    // 0.5 gives "0.5". Outside that range the general form may use an exponent, as in "1e+20",
    // which also keeps the text well within the 64 characters of the buffer.
    const auto format = size >= 1e-6 && size < 1e16 ? std::chars_format::fixed : std::chars_format::general;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

// A number stored as text, in the plain form; other text as it is.
std::string NumberText(std::string_view stored) {
    // The whole text must be a number to be rewritten: "1.50" becomes "1.5" and "1E3" becomes
    // "1000", while "12 Stück" stops at the blank and is returned unchanged. A number too large
    // for a double is also returned as it stands.
    double value = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (error != std::errc() || end != stored.data() + stored.size()) return std::string(stored);
    return FormatNumber(value);
}

// A count from an attribute, 1 where it is missing or no count.
std::size_t Count(const char* text, std::size_t limit) {
    if (!text) return 1;
    // "3" gives 3, while "0", "-2" and "2x" give 1, so a repeat count cannot make a cell or row
    // vanish. A count above the limit is lowered to it, but one too long for size_t is a parse
    // error and gives 1. Reading *end relies on the text ending in a zero byte.
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), count);
    if (error != std::errc() || *end != '\0' || count == 0) return 1;
    return std::min(count, limit);
}

// The magic may be at most 8 bytes long, the size of head. A file that cannot be opened gives
// false just like one with other bytes, so a caller that must tell the two apart has to open the
// file itself, as KindOf does.
bool StartsWith(const std::string& path, std::string_view magic) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    char head[8];
    return std::fread(head, 1, magic.size(), file.get()) == magic.size() &&
           std::string_view(head, magic.size()) == magic;
}

// --- LibreOffice (.ods) --------------------------------------------------------------

constexpr std::string_view kOdsTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
// The .ods handler compares namespace and name together, so the prefixes a file chooses for its
// elements make no difference. The Excel and Tellico handlers below go by the name alone.
constexpr std::string_view kOdsText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kOdsOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

// Reads the sheet names of content.xml and, when one is wanted, its cells. Repeats are
// counted, not spread out: only rows and cells with text are written as often as they
// repeat, so the empty rest of a sheet that the file declares costs nothing, and what
// they will take is weighed before they are written.
class OdsHandler : public XmlHandler {
public:
    // Without a wanted sheet no cells are read and finished stays false, so the parse runs through
    // the whole document and gathers the names of all sheets. With one, it ends at that sheet, and
    // names holds the sheets up to it.
    explicit OdsHandler(std::optional<std::size_t> wanted) : wanted_(wanted) {}

    bool spreadsheet = false;
    std::vector<std::string> names;
    CellTable table;

    void start(std::string_view ns, std::string_view name, const char** attributes) override {
        if (ns == kOdsOffice && name == "spreadsheet") spreadsheet = true;
        if (!spreadsheet) return;
        if (ns == kOdsTable && name == "table") {
            // Tables can be nested inside cells. Counting the depth lets just the outermost ones
            // count as sheets; at depth 2 and more the content is passed over by the check below.
            if (tableDepth_++ == 0) {
                const char* sheetName = XmlAttribute(attributes, "name", kOdsTable);
                // This must come before the name is added: names.size() is at this point the index
                // of the sheet that starts here.
                reading_ = wanted_ && *wanted_ == names.size();
                names.emplace_back(sheetName ? sheetName : "");
            }
            return;
        }
        if (!reading_ || tableDepth_ != 1) return;
        // Inside an annotation every element that opens adds one and every one that closes takes
        // one away, starting from 1 for the annotation itself. The count is back at 0 exactly when
        // the annotation closes, whatever is nested in it.
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return;
        }
        if (ns == kOdsTable && name == "table-row") {
            // The repeat count is on the opening tag, but the cells are known only at the closing
            // one, so it is kept until endRow.
            rowRepeat_ = Count(XmlAttribute(attributes, "number-rows-repeated", kOdsTable), kMaxRows);
            rowText_.clear();
            rowEnds_.clear();
            pendingEmpty_ = 0;
        } else if (ns == kOdsTable && (name == "table-cell" || name == "covered-table-cell")) {
            inCell_ = true;
            cellRepeat_ = Count(XmlAttribute(attributes, "number-columns-repeated", kOdsTable), kMaxColumns);
            cellText_.clear();
            paragraphs_ = 0;
            fixed_ = false;
            const char* type = XmlAttribute(attributes, "value-type", kOdsOffice);
            // For these three types the stored number is taken rather than the displayed
            // paragraph: a cell shown as "1.234,50 €" with the value 1234.5 reads "1234.5", and 25
            // % reads "0.25". Dates and truth values are not among them and keep the text the
            // sheet displays.
            const char* value = XmlAttribute(attributes, "value", kOdsOffice);
            if (type && value &&
                (!std::strcmp(type, "float") || !std::strcmp(type, "percentage") || !std::strcmp(type, "currency"))) {
                cellText_.append(NumberText(value));
                fixed_ = true;
            }
        } else if (!inCell_ || fixed_) {
            return;
        } else if (ns == kOdsOffice && name == "annotation") {
            skipDepth_ = 1;  // a comment on the cell is not its text
        } else if (ns == kOdsText && (name == "p" || name == "h")) {
            // A second paragraph in a cell is set off by one blank, so "Teil" and "eins" become
            // "Teil eins". The paragraph count rises just for outermost paragraphs, because the
            // right side of the && is not evaluated for nested ones.
            if (paragraphDepth_++ == 0 && paragraphs_++ > 0) cellText_.append(1, ' ');
        } else if (paragraphDepth_ > 0 && ns == kOdsText && name == "s") {
            // The format writes a run of blanks as one element with a count; where the count is
            // missing it means one blank, which is what Count returns.
            cellText_.append(Count(XmlAttribute(attributes, "c", kOdsText), kMaxColumns), ' ');
        } else if (paragraphDepth_ > 0 && ns == kOdsText && name == "tab") {
            cellText_.append(1, '\t');
        } else if (paragraphDepth_ > 0 && ns == kOdsText && name == "line-break") {
            cellText_.append(1, ' ');
        }
    }

    void end(std::string_view ns, std::string_view name) override {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        if (ns == kOdsTable && name == "table") {
            if (--tableDepth_ == 0 && reading_) finished = true;  // the rest of the file is other sheets
            return;
        }
        if (!reading_ || tableDepth_ != 1) return;
        if (ns == kOdsText && (name == "p" || name == "h")) {
            // The check is needed because start does not count paragraphs in a cell whose text is
            // its number, while their closing tags still arrive here. Without it the depth would
            // fall below 0 and later paragraphs would be taken for text outside any.
            if (paragraphDepth_ > 0) --paragraphDepth_;
        } else if (ns == kOdsTable && (name == "table-cell" || name == "covered-table-cell")) {
            endCell();
        } else if (ns == kOdsTable && name == "table-row") {
            endRow();
        }
    }

    void text(std::string_view utf8) override {
        if (inCell_ && !fixed_ && paragraphDepth_ > 0 && skipDepth_ == 0) cellText_.append(utf8);
    }

private:
    // Copies of a cell, up to the last column a sheet has.
    void addRowCells(std::string_view text, std::size_t copies) {
        // rowEnds_ has one entry per cell and is held to kMaxColumns here, so the subtraction
        // cannot wrap around. With 16380 cells in the row, ten copies are lowered to four.
        copies = std::min(copies, kMaxColumns - rowEnds_.size());
        // Room for all copies is asked for before the first is written, so a short file with a
        // large repeat count is stopped before it fills the memory.
        ReserveRoom(rowText_, copies * text.size());
        ReserveRoom(rowEnds_, copies);
        for (std::size_t i = 0; i < copies; ++i) {
            rowText_.append(text);
            // The end offset is what separates the cells in rowText_: "ab", an empty cell and "c"
            // are kept as "abc" with the ends 2, 2 and 3.
            rowEnds_.push_back(rowText_.size());
        }
    }

    void endCell() {
        inCell_ = false;
        paragraphDepth_ = 0;
        if (cellText_.empty()) {
            // Empty cells are merely counted until a cell with text follows. "A", an empty cell
            // repeated three times and "B" give five cells, while the thousands of empty cells
            // that fill a row to its end are dropped with the next row's start.
            pendingEmpty_ += cellRepeat_;
            return;
        }
        addRowCells({}, pendingEmpty_);
        pendingEmpty_ = 0;
        addRowCells(cellText_.str(), cellRepeat_);
    }

    void endRow() {
        if (!rowEnds_.empty() && line_ <= kMaxRows) {
            const std::size_t copies = std::min(rowRepeat_, kMaxRows - line_ + 1);
            table.reserve(copies, copies * rowEnds_.size(), copies * rowText_.size());
            for (std::size_t copy = 0; copy < copies; ++copy) {
                std::size_t start = 0;
                for (const std::size_t cellEnd : rowEnds_) {
                    table.addCell(std::string_view(rowText_).substr(start, cellEnd - start));
                    start = cellEnd;
                }
                table.endRow(line_ + copy);
            }
        }
        // Rows without text move the line number on too, so the lines given to the table remain
        // those the person sees in the spreadsheet program.
        line_ += rowRepeat_;
    }

    std::optional<std::size_t> wanted_;
    bool reading_ = false;
    int tableDepth_ = 0;
    int skipDepth_ = 0;
    std::size_t line_ = 1;
    std::size_t rowRepeat_ = 1;
    std::string rowText_;
    std::vector<std::size_t> rowEnds_;
    std::size_t pendingEmpty_ = 0;
    bool inCell_ = false;
    bool fixed_ = false;  // the cell's text is its number
    std::size_t cellRepeat_ = 1;
    CellText cellText_;
    int paragraphDepth_ = 0;
    std::size_t paragraphs_ = 0;
};

OdsHandler ReadOds(ZipArchive& zip, std::optional<std::size_t> sheet, const ImportProgress& progress) {
    OdsHandler handler(sheet);
    zip.parse("content.xml", handler, progress);
    // Other documents kept as a ZIP archive with a content.xml, such as a text document, get this
    // far and are told by the missing spreadsheet element.
    if (!handler.spreadsheet) throw ImportError(kNoWorkbook);
    // This holds although the parse may stop early: a wanted sheet that was found has its own name
    // in names, so the list is shorter only when the sheet does not exist.
    if (sheet && *sheet >= handler.names.size()) NoSuchSheet(*sheet);
    return handler;
}

// --- Excel (.xlsx) -------------------------------------------------------------------

// The sheets in workbook.xml, each with the relation that names its member.
struct XlsxSheet {
    std::string name;
    std::string relation;
};

class XlsxWorkbookHandler : public XmlHandler {
public:
    std::vector<XlsxSheet> sheets;
    void start(std::string_view, std::string_view name, const char** attributes) override {
        if (name != "sheet") return;
        const char* sheetName = XmlAttribute(attributes, "name");
        const char* relation = XmlAttribute(attributes, "id");
        // The position in this list is the sheet index used by callers, so a sheet lacking a name
        // or relation is still added, with empty text. ReadXlsx looks the relation up among the
        // Relationship elements.
        sheets.push_back({sheetName ? sheetName : "", relation ? relation : ""});
    }
    void end(std::string_view, std::string_view) override {}
    void text(std::string_view) override {}
};

class XlsxRelationsHandler : public XmlHandler {
public:
    explicit XlsxRelationsHandler(std::string wanted) : wanted_(std::move(wanted)) {}
    std::string target;
    void start(std::string_view, std::string_view name, const char** attributes) override {
        if (name != "Relationship") return;
        const char* id = XmlAttribute(attributes, "Id");
        const char* to = XmlAttribute(attributes, "Target");
        if (id && to && wanted_ == id) {
            target = to;
            finished = true;
        }
    }
    void end(std::string_view, std::string_view) override {}
    void text(std::string_view) override {}

private:
    std::string wanted_;
};

// A relation's target is relative to xl/ unless it starts at the archive's root.
std::string MemberOf(std::string_view target) {
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet1.xml"
    // gives the same member. The result has no slash in front.
    std::string base = "xl";
    if (!target.empty() && target.front() == '/') {
        base.clear();
        target.remove_prefix(1);
    }
    while (!target.empty()) {
        const std::size_t slash = target.find('/');
        const std::string_view part = target.substr(0, slash);
        if (part == "..") {
            // ".." takes away the last part of base; with no slash left, the whole of it. So
            // "../custom/a.xml" turns "xl" into nothing and ends as "custom/a.xml", and a further
            // ".." at the root changes nothing.
            const std::size_t up = base.rfind('/');
            base.erase(up == std::string::npos ? 0 : up);
        } else if (!part.empty() && part != ".") {
            if (!base.empty()) base += '/';
            base.append(part);
        }
        target.remove_prefix(slash == std::string_view::npos ? target.size() : slash + 1);
    }
    return base;
}

// All shared strings in one text; the rich text runs of one string are joined, the
// phonetic hints of East Asian text are left out.
class SharedStringsHandler : public XmlHandler {
public:
    std::string joined;
    // Where each string ends in joined. "Film", an empty string and "Spiel" give the ends 4, 4 and
    // 9, so at(2) starts at 4 and takes 5 bytes.
    std::vector<std::size_t> ends;

    std::string_view at(std::size_t index) const {
        // The index comes from the sheet's cells, so one beyond the list is a contradiction within
        // the file. The returned view points into joined and holds as long as nothing more is
        // added to it.
        if (index >= ends.size()) throw ImportError(kDamaged);
        const std::size_t start = index == 0 ? 0 : ends[index - 1];
        return std::string_view(joined).substr(start, ends[index] - start);
    }

    void start(std::string_view, std::string_view name, const char**) override {
        if (name == "rPh") ++phonetic_;
        if (name == "t" && phonetic_ == 0) inText_ = true;
    }
    void end(std::string_view, std::string_view name) override {
        if (name == "rPh") --phonetic_;
        if (name == "t") inText_ = false;
        if (name == "si") {
            // An entry is added for each string element, even an empty one; cells refer to strings
            // by position, and a gap would shift all that follow.
            ReserveRoom(joined, string_.str().size());
            ReserveRoom(ends, 1);
            joined.append(string_.str());
            ends.push_back(joined.size());
            string_.clear();
        }
    }
    void text(std::string_view utf8) override {
        if (inText_) string_.append(utf8);
    }

private:
    int phonetic_ = 0;
    bool inText_ = false;
    CellText string_;  // the one being read
};

// Where a reference such as "BC12" lies: its column from 0, and its row, 0 where the
// reference holds none.
struct CellPlace {
    std::size_t column = 0;
    std::size_t row = 0;
};

CellPlace ParseReference(std::string_view reference) {
    CellPlace place;
    std::size_t letters = 0;
    for (; letters < reference.size(); ++letters) {
        const char c = reference[letters];
        if (c < 'A' || c > 'Z') break;
        // Letters are digits to base 26 that run from 1 to 26: "BC" is 2 * 26 + 3 = 55, and less
        // one, column 54 counted from 0. Checking the limit within the loop keeps a long run of
        // letters from overflowing: "XFD" is 16384 and passes, "XFE" is refused.
        place.column = place.column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        if (place.column > kMaxColumns) throw ImportError(kDamaged);
    }
    if (letters == 0) throw ImportError(kDamaged);
    --place.column;
    std::from_chars(reference.data() + letters, reference.data() + reference.size(), place.row);
    return place;
}

// A sheet's cells. Cells the file leaves out are empty; rows keep their number.
class XlsxSheetHandler : public XmlHandler {
public:
    // The strings are held by reference: they must be read in full before the sheet is parsed and
    // must outlive this handler.
    explicit XlsxSheetHandler(const SharedStringsHandler& strings) : strings_(strings) {}
    CellTable table;

    void start(std::string_view, std::string_view name, const char** attributes) override {
        if (name == "sheetData") inData_ = true;
        if (!inData_) return;
        if (name == "row") {
            inRow_ = true;
            const char* number = XmlAttribute(attributes, "r");
            // Row numbers can only rise. After row 2 a row marked 5 becomes 5; after row 5 one
            // marked 3, or one without a usable number, becomes 6.
            row_ = number ? std::max<std::size_t>(Count(number, kMaxRows), row_ + 1) : row_ + 1;
            nextColumn_ = 0;
        } else if (name == "c" && inRow_) {
            inCell_ = true;
            const char* reference = XmlAttribute(attributes, "r");
            // A cell cannot land on a column already written: one whose reference points back is
            // placed in the next free column instead.
            column_ = reference ? std::max(ParseReference(reference).column, nextColumn_) : nextColumn_;
            const char* type = XmlAttribute(attributes, "t");
            // A cell without a type is a number by the format's rule.
            type_ = type ? type : "n";
            value_.clear();
        } else if (inCell_ && name == "rPh") {
            ++phonetic_;
        } else if (inCell_ && (name == "v" || (name == "t" && phonetic_ == 0))) {
            inValue_ = true;
        }
    }

    void end(std::string_view, std::string_view name) override {
        if (name == "sheetData") {
            inData_ = false;
            // The cells end here; what a sheet stores after them, such as merged ranges, is not
            // needed.
            finished = true;
        } else if (name == "v" || name == "t") {
            inValue_ = false;
        } else if (name == "rPh") {
            --phonetic_;
        } else if (name == "c" && inCell_) {
            inCell_ = false;
            addCell();
        } else if (name == "row" && inRow_) {
            inRow_ = false;
            table.endRow(row_);
        }
    }

    void text(std::string_view utf8) override {
        if (inValue_) value_.append(utf8);
    }

private:
    void addCell() {
        std::string shown;
        if (type_ == "s") {
            // The value is the position of a shared string, from 0: "7" means the eighth. Anything
            // but a whole number, an empty value included, counts as damage rather than as text.
            std::size_t index = 0;
            const std::string& value = value_.str();
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
            if (error != std::errc() || end != value.data() + value.size()) throw ImportError(kDamaged);
            shown = strings_.at(index);
        } else if (type_ == "b") {
            // The two words are those a German Excel displays; any value other than "0" counts as
            // true.
            if (!value_.empty()) shown = value_.str() == "0" ? "FALSCH" : "WAHR";
        } else if (type_ == "n") {
            // Dates are numbers in these files too (days since 1900); their format is
            // not followed, so a date reads as its day number.
            shown = NumberText(value_.str());
        } else {
            shown = value_.str();  // inlineStr, str (a formula's text), e (an error such as #DIV/0!), d
        }
        // A cell without text writes nothing at this point, so formatted but empty cells at the
        // end of a row take no room.
        if (shown.empty()) return;
        // The empty cells before it, weighed first: a cell far to the right brings many.
        table.reserve(0, column_ - nextColumn_ + 1, shown.size());
        // With nextColumn_ at 1 and the cell in column 4, three empty cells are added for columns
        // 1 to 3, then the cell, and nextColumn_ becomes 5.
        for (; nextColumn_ < column_; ++nextColumn_) table.addCell({});
        table.addCell(shown);
        nextColumn_ = column_ + 1;
    }

    const SharedStringsHandler& strings_;
    bool inData_ = false;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    int phonetic_ = 0;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::size_t nextColumn_ = 0;
    std::string type_;
    CellText value_;
};

std::vector<XlsxSheet> XlsxSheets(ZipArchive& zip) {
    XlsxWorkbookHandler handler;
    zip.parse("xl/workbook.xml", handler);
    return std::move(handler.sheets);
}

// Follows the file's own chain: the sheet's position gives a relation, the relation a target, and
// the target the archive member that holds the cells.
CellTable ReadXlsx(ZipArchive& zip, std::size_t sheet, const ImportProgress& progress) {
    const std::vector<XlsxSheet> sheets = XlsxSheets(zip);
    if (sheet >= sheets.size()) NoSuchSheet(sheet);
    XlsxRelationsHandler relations(sheets[sheet].relation);
    zip.parse("xl/_rels/workbook.xml.rels", relations);
    if (relations.target.empty()) throw ImportError(kDamaged);
    const std::string member = MemberOf(relations.target);
    const std::string stringsMember = "xl/sharedStrings.xml";
    // A workbook of numbers or inline strings alone may have no such member. The list then stays
    // empty, and a cell that refers to it is reported as damage by at().
    const bool hasStrings = zip.has(stringsMember);
    const std::size_t stringsSize = hasStrings ? zip.size(stringsMember) : 0;
    // Both members share one progress scale: with 2 MB of strings and 6 MB of cells, the sheet's
    // part starts at 2 of 8.
    const std::size_t total = stringsSize + zip.size(member);
    SharedStringsHandler strings;
    if (hasStrings) zip.parse(stringsMember, strings, progress, 0, total);
    XlsxSheetHandler cells(strings);
    zip.parse(member, cells, progress, stringsSize, total);
    return std::move(cells.table);
}

// --- Excel 97 to 2003 (.xls) ---------------------------------------------------------

class XlsFile {
public:
    explicit XlsFile(const std::string& path) {
        if (const int result = freexl_open(path.c_str(), &handle_); result != FREEXL_OK) {
            // A constructor that throws does not run the destructor, so the handle has to be
            // closed here; the same goes for the password case below.
            close();
            // An OLE file without a workbook is a Word document or the like.
            throw ImportError(result == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? kNoWorkbook : kDamaged);
        }
        unsigned int password = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED) {
            close();
            throw ImportError("Sie ist mit einem Kennwort geschützt");
        }
    }
    ~XlsFile() { close(); }
    // Two copies would both close the same handle.
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    const void* handle() const { return handle_; }

    std::size_t sheets() const {
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) throw ImportError(kDamaged);
        return count;
    }

private:
    void close() {
        if (handle_) freexl_close(handle_);
        // Setting the handle to null makes a second call do nothing.
        handle_ = nullptr;
    }
    const void* handle_ = nullptr;
};

std::vector<std::string> XlsSheets(const std::string& path) {
    const XlsFile file(path);
    std::vector<std::string> names;
    for (std::size_t i = 0, count = file.sheets(); i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(file.handle(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
            throw ImportError(kDamaged);
        // The name is copied into a string because the text freexl points to belongs to its
        // handle, which closes when this function returns.
        names.emplace_back(name ? name : "");
    }
    return names;
}

CellTable ReadXls(const std::string& path, std::size_t sheet, const ImportProgress& progress) {
    const XlsFile file(path);
    if (sheet >= file.sheets()) NoSuchSheet(sheet);
    // freexl's calls for the dimensions and the cells carry no sheet number and refer to the
    // active one, so the sheet must be selected before them.
    if (freexl_select_active_worksheet(file.handle(), static_cast<unsigned short>(sheet)) != FREEXL_OK)
        throw ImportError(kDamaged);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(file.handle(), &rows, &columns) != FREEXL_OK) throw ImportError(kDamaged);
    CellTable table;
    for (unsigned int row = 0; row < rows; ++row) {
        if (row % 1024 == 0) ReportProgress(progress, row, rows);
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(file.handle(), row, column, &value) != FREEXL_OK) throw ImportError(kDamaged);
            switch (value.type) {
                case FREEXL_CELL_INT:
                    table.addCell(std::to_string(value.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    table.addCell(FormatNumber(value.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // freexl delivers dates and times as text, so they keep a readable form here,
                // unlike in .xlsx, where a date comes out as its day number.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // freexl has turned the file's code page into UTF-8 already.
                    table.addCell(value.value.text_value ? value.value.text_value : "");
                    break;
                default:
                    // A cell without a value still has to be added, or the cells to its right
                    // would move one column to the left.
                    table.addCell({});
            }
        }
        table.endRow(row + 1);
    }
    return table;
}

// --- Which kind of workbook ----------------------------------------------------------

enum class Kind { Ods, Xlsx, Xls };

// Leaves an open archive in zip for Ods and Xlsx, so the caller need not open the file again; for
// Xls zip stays null.
Kind KindOf(const std::string& path, std::unique_ptr<ZipArchive>& zip) {
    if (LooksLikeOle(path)) return Kind::Xls;
    if (!LooksLikeZip(path)) {
        // LooksLikeOle and LooksLikeZip are false for a missing file too. Opening it once more
        // separates a file of another kind from one that cannot be read.
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            std::fclose(file);
            throw ImportError(kNoWorkbook);
        }
        throw ImportError("Sie kann nicht gelesen werden");
    }
    zip = std::make_unique<ZipArchive>(path);
    if (zip->has("xl/workbook.xml")) return Kind::Xlsx;
    if (zip->has("content.xml")) return Kind::Ods;
    throw ImportError(kNoWorkbook);
}

// --- Tellico (.tc) -------------------------------------------------------------------

// Tellico keeps comments as HTML: the text without its tags, the entities decoded,
// blocks and line breaks as blanks, runs of white space as one blank.
std::string HtmlText(std::string_view html) {
    std::string plain;
    // The loop has no step of its own: each branch moves i on, past a whole tag or entity or by
    // one character.
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            // A "<" that no ">" follows ends the text; what comes after it is left out.
            if (close == std::string_view::npos) break;
            std::string_view tag = html.substr(i + 1, close - i - 1);
            // Closing tags are treated like opening ones, so both "<p>" and "</p>" bring a blank.
            // Tags outside the list bring none: "<b>Al</b>ien" stays "Alien".
            if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
            // Cuts attributes and the slash of an empty element off the name: "br/" gives "br",
            // and "p class=..." gives "p".
            const std::size_t nameEnd = tag.find_first_of(" \t\r\n/");
            std::string name(tag.substr(0, nameEnd));
            for (char& letter : name) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            if (name == "br" || name == "p" || name == "div" || name == "li" || name == "tr" || name == "td")
                plain += ' ';
            i = close + 1;
        } else if (c == '&') {
            // The semicolon may belong to text much further on, as in "Tom & Jerry; Teil 2". The
            // piece between then matches no entity, and the "&" is kept as a plain character.
            const std::size_t semicolon = html.find(';', i);
            const std::string_view entity =
                semicolon == std::string_view::npos ? std::string_view{} : html.substr(i + 1, semicolon - i - 1);
            static const std::pair<std::string_view, std::string_view> kNamed[] = {
                {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
            bool decoded = false;
            for (const auto& [name, text] : kNamed) {
                if (entity == name) {
                    plain.append(text);
                    decoded = true;
                }
            }
            if (!decoded && entity.size() > 1 && entity.front() == '#') {
                // "&#228;" is read to base 10 and "&#xE4;" to base 16; both give "ä".
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                unsigned long code = 0;
                const std::string_view digits = entity.substr(hex ? 2 : 1);
                const auto [end, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
                // A zero, a surrogate or a number past Unicode stands for no character.
                const bool character = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
                if (error == std::errc() && end == digits.data() + digits.size()) {
                    if (character) AppendUtf8(plain, static_cast<char32_t>(code));
                    // A well-formed number that stands for no character counts as decoded as well,
                    // so it disappears instead of appearing as raw text.
                    decoded = true;
                }
            }
            if (decoded) {
                i = semicolon + 1;
            } else {
                plain += c;
                ++i;
            }
        } else {
            plain += c;
            ++i;
        }
    }
    std::string collapsed;
    for (const char c : plain) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!blank) {
            // Blanks are added just after something else, so none comes first and no two stand
            // together; at most one can be left at the end, which is why a single pop_back is
            // enough.
            collapsed += c;
        } else if (!collapsed.empty() && collapsed.back() != ' ') {
            collapsed += ' ';
        }
    }
    if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return collapsed;
}

constexpr std::string_view kTellicoVideos = "3";
constexpr std::string_view kTellicoGames = "11";

// One row per entry. Of an entry's fields only those read here are kept, as their
// text is gathered.
class TellicoHandler : public XmlHandler {
public:
    TellicoCatalogue catalogue;
    bool tellico = false;

    void start(std::string_view, std::string_view name, const char** attributes) override {
        // The root has depth 1, the collection 2, an entry 3, a borrower 4 and a loan 5. end
        // lowers the count as its last step, so an element is compared at the same depth when it
        // opens and when it closes.
        ++depth_;
        if (depth_ == 1) {
            tellico = name == "tellico";
            // Another kind of XML file needs no further reading; tellico stays false and
            // ReadTellico reports it.
            if (!tellico) finished = true;
            return;
        }
        if (name == "collection" && depth_ == 2) {
            if (collections_++ > 0) {  // only the first collection
                finished = true;
                return;
            }
            const char* type = XmlAttribute(attributes, "type");
            if (!type || (type != kTellicoVideos && type != kTellicoGames))
                throw ImportError("Sie ist keine Sammlung von Filmen oder Spielen");
            catalogue.games = type == kTellicoGames;
            // A game's platform has no field of its own and goes to the comment under its name.
            for (const char* title :
                 {"Titel", catalogue.games ? "Plattform" : "CD-Format", "Genre", "Kommentar", "CD-Anzahl"})
                catalogue.table.addCell(title);
            catalogue.table.endRow(1);
            return;
        }
        if (name == "entry" && depth_ == 3) {
            entryDepth_ = depth_;
            const char* id = XmlAttribute(attributes, "id");
            entryId_ = id ? id : "";
            // The fields are reused from entry to entry, so a value the next entry lacks would
            // otherwise be carried over from the one before.
            for (CellText& field : fields_) field.clear();
            return;
        }
        if (name == "borrower" && depth_ == 4 && entryDepth_ == 0) {
            const char* borrower = XmlAttribute(attributes, "name");
            borrower_ = borrower ? borrower : "";
            return;
        }
        if (name == "loan" && depth_ == 5 && entryDepth_ == 0) {
            takeLoan(attributes);
            return;
        }
        if (entryDepth_ == 0) return;
        // Cleared for every element inside an entry, so the text of elements not named below is
        // dropped.
        field_ = -1;
        if (depth_ == entryDepth_ + 1) {
            if (name == "title") field_ = kTitle;
            if (name == (catalogue.games ? "platform" : "medium")) field_ = kFormat;
            if (name == "genre") field_ = kGenre;
            if (name == "comments") field_ = kComment;
            if (name == "discs" || name == "number-of-discs") field_ = kDiscs;
            // A genre may stand directly in the entry or one level deeper in a group; both ways
            // lead to the same field.
            if (field_ == kGenre) startValue();
        } else if (depth_ == entryDepth_ + 2 && name == "genre") {
            field_ = kGenre;
            startValue();
        }
    }

    void end(std::string_view, std::string_view name) override {
        if (entryDepth_ != 0 && depth_ == entryDepth_ && name == "entry") {
            entryDepth_ = 0;
            for (int field = 0; field < kFields; ++field) {
                catalogue.table.addCell(field == kComment ? HtmlText(fields_[field].str())
                                                          : std::string(TrimmedOf(fields_[field].str(), " \t\r\n")));
            }
            // The count before endRow is the index the new row gets. It is compared afterwards
            // because a row may not have been added, and an entry without a row must not be found
            // by a loan.
            const std::size_t rows = catalogue.table.rows();
            catalogue.table.endRow(++entries_ + 1);
            if (catalogue.table.rows() > rows && !entryId_.empty()) rowOfEntry_.try_emplace(entryId_, rows);
        }
        // Without this, the white space between two elements would be added to the field just
        // closed.
        field_ = -1;
        --depth_;
    }

    void text(std::string_view utf8) override {
        if (field_ >= 0) fields_[field_].append(utf8);
    }

    // The catalogue's table with a column of borrowers, when it lends any entry it holds.
    void addBorrowers() {
        if (loans_.empty()) return;
        // A reference to the old table, which is read until the last row is copied; the new one
        // may replace it only after the loop.
        const CellTable& entries = catalogue.table;
        CellTable lent;
        for (std::size_t row = 0; row < entries.rows(); ++row) {
            for (std::size_t c = 0; c < std::size_t{kFields}; ++c) lent.addCell(entries.cell(row, c));
            const auto loan = loans_.find(row);
            // Row 0 gets the column's title. Rows that are not lent get an empty cell, so all rows
            // have the same number of columns.
            lent.addCell(row == 0 ? "Ausgeliehen an" : loan == loans_.end() ? "" : loan->second.borrower);
            lent.endRow(entries.line(row));
            // The dates are moved out only after the borrower has been copied from the same loan.
            // The key is the row's index, as in loans_.
            if (loan != loans_.end()) catalogue.loanDates.emplace(row, std::move(loan->second.dates));
        }
        catalogue.table = std::move(lent);
    }

private:
    // The order is that of the titles written in start, since end writes the fields by counting
    // through them; a change here needs the same change there. kFields is their number.
    enum { kTitle, kFormat, kGenre, kComment, kDiscs, kFields };

    struct Loan {
        std::string borrower;
        LoanDates dates;
    };

    // A loan names its entry by entryRef (by uid in some files); an entry lent twice
    // keeps its first loan.
    void takeLoan(const char** attributes) {
        const char* entry = XmlAttribute(attributes, "entryRef");
        if (!entry) entry = XmlAttribute(attributes, "uid");
        // Works only for entries already read, as the row is known from the entry's end. A loan
        // whose entry is not known, or whose borrower is blank, is passed over.
        const auto row = entry ? rowOfEntry_.find(entry) : rowOfEntry_.end();
        if (row == rowOfEntry_.end() || TrimmedOf(borrower_, " \t\r\n").empty()) return;
        const char* lent = XmlAttribute(attributes, "loanDate");
        const char* due = XmlAttribute(attributes, "dueDate");
        // try_emplace leaves an existing loan of the row untouched. A missing date is kept as
        // empty text.
        loans_.try_emplace(row->second, Loan{borrower_, {lent ? lent : "", due ? due : ""}});
    }

    void startValue() {
        // Called when a genre opens, before its text: "Drama" and then "Krimi" give "Drama,
        // Krimi", and a first genre gets no comma.
        if (!fields_[kGenre].empty()) fields_[kGenre].append(", ");
    }

    int depth_ = 0;
    int entryDepth_ = 0;
    // The index of the field that takes the text now, or -1 for none.
    int field_ = -1;
    std::size_t collections_ = 0;
    std::size_t entries_ = 0;
    CellText fields_[kFields];  // an entry's fields as read, each kept as a cell
    std::string entryId_;
    std::unordered_map<std::string, std::size_t> rowOfEntry_;  // entry id → row
    std::string borrower_;                                     // of the loans read now
    std::unordered_map<std::size_t, Loan> loans_;              // by row
};

}  // namespace

std::vector<std::string> WorkbookSheets(const std::string& path) {
    std::unique_ptr<ZipArchive> zip;
    switch (KindOf(path, zip)) {
        case Kind::Ods:
            return std::move(ReadOds(*zip, std::nullopt, {}).names);
        case Kind::Xlsx: {
            std::vector<std::string> names;
            for (XlsxSheet& sheet : XlsxSheets(*zip)) names.push_back(std::move(sheet.name));
            return names;
        }
        case Kind::Xls:
            return XlsSheets(path);
    }
    // Each kind has returned above; the line gives the function a value on the path after the
    // switch.
    return {};
}

// sheet counts from 0 in the order WorkbookSheets lists the names.
CellTable ReadWorkbookSheet(const std::string& path, std::size_t sheet, const ImportProgress& progress) {
    std::unique_ptr<ZipArchive> zip;
    switch (KindOf(path, zip)) {
        case Kind::Ods:
            return std::move(ReadOds(*zip, sheet, progress).table);
        case Kind::Xlsx:
            return ReadXlsx(*zip, sheet, progress);
        case Kind::Xls:
            return ReadXls(path, sheet, progress);
    }
    return {};
}

TellicoCatalogue ReadTellico(const std::string& path, const ImportProgress& progress) {
    const char* const noCatalogue = "Sie ist kein Katalog von Tellico";
    TellicoHandler handler;
    if (LooksLikeZip(path)) {
        ZipArchive zip(path);
        if (!zip.has("tellico.xml")) throw ImportError(noCatalogue);
        zip.parse("tellico.xml", handler, progress);
    } else if (StartsWith(path, "<")) {
        ParseXmlFile(path, handler, progress);  // the catalogue unpacked
    } else {
        throw ImportError(noCatalogue);
    }
    // Checked before the row count, so a file of another kind is not reported as a catalogue
    // without a collection.
    if (!handler.tellico) throw ImportError(noCatalogue);
    if (handler.catalogue.table.rows() == 0) throw ImportError("Sie enthält keine Sammlung");
    // Done after the whole parse, when both the rows and their loans are complete.
    handler.addBorrowers();
    return std::move(handler.catalogue);
}

bool LooksLikeZip(const std::string& path) { return StartsWith(path, std::string_view("PK\x03\x04", 4)); }

bool LooksLikeOle(const std::string& path) {
    // The signature takes up all 8 bytes that StartsWith can compare.
    return StartsWith(path, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}
