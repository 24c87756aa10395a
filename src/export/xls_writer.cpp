// Excel 97-2003 workbooks: the BIFF8 record stream "Workbook" inside a compound file.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "data/cp1252.h"
#include "export/sheet_table.h"

namespace {

// ---- Little-endian record building ----

class Bytes {
public:
    void u8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
    // Low byte first. u32 and f64 build on this order, so 0x0809 goes out as the bytes 09 08.
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    // The bit pattern goes out unchanged, low half first: 1.0 is 0x3FF0000000000000 and ends in
    // the bytes F0 3F.
    void f64(double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void raw(std::string_view s) { data_.append(s); }
    void zeros(std::size_t n) { data_.append(n, '\0'); }
    std::size_t size() const { return data_.size(); }
    std::string& str() { return data_; }
    // Overwrites four bytes already written, for a value known only later. It appends nothing, so
    // at + 4 must not pass size().
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data_[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    }

private:
    std::string data_;
};

// The id and the body's length take two bytes each, so a body starts four bytes after its record.
// Nothing is split here, which is why SharedStrings keeps to the size limit itself.
void Record(Bytes& out, std::uint16_t id, const std::string& body) {
    out.u16(id);
    out.u16(static_cast<std::uint16_t>(body.size()));
    out.raw(body);
}

// UTF-8 to UTF-16 code units.
std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // NextUtf8CodePoint moves i on; the loop has no step of its own.
        char32_t cp = NextUtf8CodePoint(utf8, i);
        if (cp >= 0x10000) {
            // Beyond 16 bits a character takes a surrogate pair: U+1F600 leaves 0xF600, which
            // gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The characters of a BIFF8 string: one byte each when all fit, else UTF-16LE.
struct XlString {
    bool wide = false;
    std::string chars;
    // In UTF-16 units, not bytes, as the length fields want it: "€" counts 1 but fills two bytes
    // of chars.
    std::size_t count = 0;
};

XlString Encode(std::string_view utf8) {
    const std::u16string units = Utf16(utf8);
    XlString s;
    s.count = units.size();
    // All units are looked at before any is written, because one width holds for the whole string:
    // "aä" becomes 61 E4, but "a€" becomes 61 00 AC 20.
    for (const char16_t u : units) s.wide |= u > 0xFF;
    for (const char16_t u : units) {
        s.chars.push_back(static_cast<char>(u & 0xFF));
        if (s.wide) s.chars.push_back(static_cast<char>(u >> 8));
    }
    return s;
}

// ---- Workbook globals ----

std::string Bof(std::uint16_t type) {
    Bytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(type);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);
    b.u32(0x00000006);
    return b.str();
}

std::string Font() {
    Bytes b;
    b.u16(200);  // 10 pt
    b.u16(0);
    b.u16(0x7FFF);  // automatic colour
    b.u16(400);     // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(5);  // "Arial"
    b.u8(0);
    b.raw("Arial");
    return b.str();
}

std::string Xf(bool style) {
    Bytes b;
    b.u16(0);                        // font
    b.u16(0);                        // number format "General"
    b.u16(style ? 0xFFF5 : 0x0001);  // style XF (no parent) or cell XF on style 0, locked
    b.u8(0x20);                      // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0xF4 : 0x00);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);  // default pattern colours
    return b.str();
}

// The shared string table, split into CONTINUE records where it passes the record size
// limit. A string never straddles two records: it starts afresh in the next one.
void SharedStrings(Bytes& out, const std::vector<XlString>& strings, std::uint32_t total) {
    constexpr std::size_t kMaxBody = 8224;
    Bytes body;
    // Only the first record carries the two totals: how often cells use a string, then how many
    // different strings there are. A CONTINUE record begins straight with a string.
    body.u32(total);
    body.u32(static_cast<std::uint32_t>(strings.size()));
    std::uint16_t id = 0x00FC;  // SST, then CONTINUE
    for (const XlString& s : strings) {
        const std::size_t size = 3 + s.chars.size();
        // The 3 bytes are the count and the width flag. With 8200 bytes in the body, a string of
        // 22 narrow characters needs 25 and would make 8225, so it opens the next record.
        if (body.size() + size > kMaxBody) {
            Record(out, id, body.str());
            body = Bytes();
            id = 0x003C;
        }
        body.u16(static_cast<std::uint16_t>(s.count));
        body.u8(s.wide ? 1 : 0);
        body.raw(s.chars);
    }
    // Writes what the loop left over. A table without texts still gets its record, with both
    // totals at zero.
    Record(out, id, body.str());
}

std::string WorkbookStream(const SheetTable& table) {
    // Strings, once each, in the order the cells first use them.
    std::unordered_map<std::string, std::uint32_t> index;
    std::vector<XlString> strings;
    std::uint32_t total = 0;
    for (const auto& row : table.rows) {
        for (const auto& cell : row) {
            const auto* text = std::get_if<std::string>(&cell);
            if (!text || text->empty()) continue;
            ++total;
            // The index is the string's place in strings, taken before it is added. A repeated
            // text keeps its first index: "A", "B", "A" give 0, 1, 0, with total 3 and two
            // strings.
            if (index.emplace(*text, static_cast<std::uint32_t>(strings.size())).second)
                strings.push_back(Encode(*text));
        }
    }

    Bytes out;
    Record(out, 0x0809, Bof(0x0005));
    Record(out, 0x0042, std::string("\xB0\x04", 2));  // code page: UTF-16
    {
        Bytes w;
        w.u16(0);
        w.u16(0);
        w.u16(0x3000);
        w.u16(0x1E00);
        w.u16(0x0038);
        w.u16(0);
        w.u16(0);
        w.u16(1);
        w.u16(0x0258);
        Record(out, 0x003D, w.str());  // WINDOW1
    }
    for (int i = 0; i < 4; ++i) Record(out, 0x0031, Font());
    // Cells name their format by its position among these records. Fifteen style formats have to
    // come first for the cell format to be number 15, the one each cell record below asks for.
    for (int i = 0; i < 15; ++i) Record(out, 0x00E0, Xf(true));
    Record(out, 0x00E0, Xf(false));                           // XF 15, the cells' format
    Record(out, 0x0293, std::string("\x00\x80\x00\xFF", 4));  // STYLE "Normal"
    const std::size_t boundSheet = out.size();
    {
        const XlString name = Encode(table.name);
        Bytes b;
        b.u32(0);  // where the sheet's BOF stands; patched below
        b.u8(0);   // visible
        b.u8(0);   // worksheet
        // A sheet name's length takes one byte, where SharedStrings writes two.
        b.u8(static_cast<std::uint8_t>(name.count));
        b.u8(name.wide ? 1 : 0);
        b.raw(name.chars);
        Record(out, 0x0085, b.str());
    }
    SharedStrings(out, strings, total);
    Record(out, 0x000A, "");  // EOF

    // The sheet begins at the current end of the stream, so this has to run just before its BOF is
    // written. The 4 skips the id and length of the record at boundSheet, whose body starts with
    // the offset.
    out.patch32(boundSheet + 4, static_cast<std::uint32_t>(out.size()));
    Record(out, 0x0809, Bof(0x0010));
    {
        Bytes d;
        d.u32(0);
        // The ends are one past the last row and column: 3 rows of 2 cells give 0 to 3 and 0 to 2.
        d.u32(static_cast<std::uint32_t>(table.rows.size()));
        d.u16(0);
        d.u16(static_cast<std::uint16_t>(table.columnCount()));
        d.u16(0);
        Record(out, 0x0200, d.str());  // DIMENSIONS
    }
    {
        Bytes w;
        w.u16(0x06B6);
        w.u16(0);
        w.u16(0);
        w.u32(0x40);
        w.u16(0);
        w.u16(0);
        w.u32(0);
        Record(out, 0x023E, w.str());  // WINDOW2
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            const SheetCell& cell = table.rows[r][c];
            if (IsEmptyCell(cell)) continue;
            Bytes record;
            record.u16(static_cast<std::uint16_t>(r));
            record.u16(static_cast<std::uint16_t>(c));
            record.u16(15);
            if (const auto* number = std::get_if<double>(&cell)) {
                record.f64(*number);
                Record(out, 0x0203, record.str());  // NUMBER
            } else {
                // at() finds each text, because the collecting loop above skipped the same empty
                // cells as this one.
                record.u32(index.at(std::get<std::string>(cell)));
                Record(out, 0x00FD, record.str());  // LABELSST
            }
        }
    }
    Record(out, 0x000A, "");
    // str() returns a reference, so without the move the whole stream would be copied.
    return std::move(out.str());
}

// ---- Compound file ----

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;
constexpr std::size_t kEntriesPerSector = kSector / 4;
// The header itself lists this many FAT sectors. They cover 109 * 128 = 13,952 sectors, about 7
// MB; a larger file needs DIFAT sectors for the rest.
constexpr std::size_t kHeaderDifat = 109;

std::string DirectoryEntry(const char* name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                           std::uint32_t size) {
    Bytes e;
    std::size_t length = 0;
    for (const char* p = name; *p; ++p, ++length) e.u16(static_cast<std::uint8_t>(*p));
    e.zeros(64 - 2 * length);
    // The name's length in bytes with its closing zero: "Workbook" gives 18. An unused entry has
    // no name and gives 0.
    e.u16(static_cast<std::uint16_t>(length ? 2 * (length + 1) : 0));
    e.u8(type);
    e.u8(1);  // black
    e.u32(kNoStream);
    e.u32(kNoStream);
    e.u32(child);
    e.zeros(16 + 4 + 8 + 8);
    e.u32(start);
    e.u32(size);
    e.u32(0);
    return e.str();
}

std::string CompoundFile(std::string workbook) {
    // Streams under 4096 bytes would belong in the mini stream; padding keeps it simple.
    if (workbook.size() < 4096) workbook.resize(4096, '\0');
    // Taken after the padding but before the stream is filled up to whole sectors: 5000 bytes are
    // recorded as 5000, though they occupy 10 sectors, 5120 bytes.
    const auto streamSize = static_cast<std::uint32_t>(workbook.size());
    const std::size_t streamSectors = (workbook.size() + kSector - 1) / kSector;
    const std::size_t fixedSectors = streamSectors + 1;  // + directory
    std::size_t fat = 1, difat = 0;
    // The FAT also has entries for its own sectors and the DIFAT's, so their numbers are raised
    // until they agree. 128 stream sectors and the directory make 130 with one FAT sector, which
    // needs two; 131 still needs two, and the loop ends.
    for (;;) {
        const std::size_t total = fixedSectors + fat + difat;
        const std::size_t neededFat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        const std::size_t neededDifat = neededFat > kHeaderDifat ? (neededFat - kHeaderDifat + 126) / 127 : 0;
        if (neededFat == fat && neededDifat == difat) break;
        fat = neededFat;
        difat = neededDifat;
    }
    // Sectors are numbered from 0 after the header, in the order stream, directory, FAT, DIFAT.
    // The writing below must follow the same order, or these numbers point to the wrong place.
    const auto directorySector = static_cast<std::uint32_t>(streamSectors);
    const auto firstFat = static_cast<std::uint32_t>(fixedSectors);
    const auto firstDifat = static_cast<std::uint32_t>(fixedSectors + fat);

    std::vector<std::uint32_t> table(fat * kEntriesPerSector, kFree);
    for (std::size_t i = 0; i < streamSectors; ++i) {
        // The stream lies in one piece, so each sector simply names the next one and the last ends
        // the chain.
        table[i] = i + 1 < streamSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain;
    }
    table[directorySector] = kEndOfChain;
    for (std::size_t i = 0; i < fat; ++i) table[firstFat + i] = kFatSector;
    for (std::size_t i = 0; i < difat; ++i) table[firstDifat + i] = kDifatSector;

    Bytes out;
    out.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    out.zeros(16);
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9);  // 512-byte sectors
    out.u16(6);  // 64-byte mini sectors
    out.zeros(6);
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(fat));
    out.u32(directorySector);
    out.u32(0);
    // Streams below this size would be looked for in the mini stream. The padding rules that out,
    // so the mini FAT that follows is an empty chain.
    out.u32(4096);
    out.u32(kEndOfChain);
    out.u32(0);
    out.u32(difat ? firstDifat : kEndOfChain);
    out.u32(static_cast<std::uint32_t>(difat));
    for (std::size_t i = 0; i < kHeaderDifat; ++i) out.u32(i < fat ? static_cast<std::uint32_t>(firstFat + i) : kFree);

    workbook.resize(streamSectors * kSector, '\0');
    out.raw(workbook);
    // The root's child is entry 1, the "Workbook" entry written next, so these two must keep their
    // order.
    out.raw(DirectoryEntry("Root Entry", 5, 1, kEndOfChain, 0));
    out.raw(DirectoryEntry("Workbook", 2, kNoStream, 0, streamSize));
    // An entry is 128 bytes; two unused ones fill the directory's single sector.
    out.raw(DirectoryEntry("", 0, kNoStream, 0, 0));
    out.raw(DirectoryEntry("", 0, kNoStream, 0, 0));
    for (const std::uint32_t entry : table) out.u32(entry);
    // Continues the list where the header stopped: the first entry here is FAT sector number 109,
    // counted from 0. 127 numbers and the link to the next DIFAT sector make up 512 bytes.
    for (std::size_t d = 0; d < difat; ++d) {
        for (std::size_t k = 0; k < 127; ++k) {
            const std::size_t fatIndex = kHeaderDifat + d * 127 + k;
            out.u32(fatIndex < fat ? static_cast<std::uint32_t>(firstFat + fatIndex) : kFree);
        }
        out.u32(d + 1 < difat ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
    }
    return std::move(out.str());
}

}  // namespace

// A number is never empty, not even 0.
bool IsEmptyCell(const SheetCell& cell) {
    const auto* text = std::get_if<std::string>(&cell);
    return text && text->empty();
}

// The widest row decides, as rows may differ in length; a table without rows has 0 columns.
std::size_t SheetTable::columnCount() const {
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    return columns;
}

std::string XlsWorkbookBytes(const SheetTable& table) { return CompoundFile(WorkbookStream(table)); }
