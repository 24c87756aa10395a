#include "import/text_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "data/cp1252.h"
#include "data/readable_file.h"
#include "import/import_memory.h"

namespace {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::size_t kNamedWindows1252Lines = 10;
// A quoted cell that runs on past this many lines or bytes is taken for a stray
// quotation mark, so one odd line never swallows the rest of the file.
constexpr std::size_t kQuotedCellMaxLines = 100;
constexpr std::size_t kQuotedCellMaxBytes = 64 * 1024;
// What the separator is told from.
constexpr std::size_t kSampleLines = 200;
constexpr std::size_t kSampleBytes = 256 * 1024;

// A set of bytes to look for, by table: on lines of hundreds of megabytes much faster
// than find_first_of, which searches the set for every byte.
class ByteSet {
public:
    constexpr explicit ByteSet(std::string_view bytes) {
        for (const char c : bytes) in_[static_cast<unsigned char>(c)] = true;
    }
    std::size_t findIn(std::string_view text, std::size_t from = 0) const {
        for (std::size_t i = from; i < text.size(); ++i) {
            if (in_[static_cast<unsigned char>(text[i])]) return i;
        }
        return std::string_view::npos;
    }

private:
    std::array<bool, 256> in_{};
};

constexpr ByteSet kLineEnds("\r\n");
// What may end a cell in a line, whatever the separator turns out to be.
constexpr ByteSet kCellStops(";,\t|\"");

using LineSink = std::function<void(std::string_view utf8, std::size_t line)>;

// ---- From bytes to lines of UTF-8 ----

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Cuts the bytes it is fed into lines (LF, CR LF or a lone CR ends one) and hands each
// on as UTF-8. Its character set is settled by the first piece: a byte-order mark, the
// zero bytes of UTF-16, or else UTF-8 line by line with Windows-1252 for lines that
// are no UTF-8.
class LineDecoder {
public:
    LineDecoder(Charset requested, LineSink sink) : charset_(requested), sink_(std::move(sink)) {}

    void feed(std::string_view bytes) {
        if (!started_) start(bytes);
        if (wide_) {
            feedWide(bytes);
        } else {
            feedNarrow(bytes);
        }
    }

    void finish() {
        if (highSurrogate_ != 0) appendWide(0xFFFD);
        if (!line_.empty() || partial_) emitLine();
    }

    // The character set read; for a text without marks and letters beyond ASCII, UTF-8.
    Charset charset() const {
        if (charset_ != Charset::Automatic) return charset_;
        return !windows1252Lines_.empty() && !sawUtf8_ ? Charset::Windows1252 : Charset::Utf8;
    }

    // Lines read as Windows-1252 in a text that otherwise is UTF-8.
    std::vector<std::size_t> windows1252Lines() const {
        return mixed() ? windows1252Lines_ : std::vector<std::size_t>{};
    }
    std::size_t windows1252LineCount() const { return mixed() ? windows1252LineCount_ : 0; }

    // A UTF-16 text ended in half a character, which is left out.
    bool oddLastByte() const { return wide_ && oddByte_.has_value(); }

private:
    bool mixed() const { return charset_ != Charset::Windows1252 && sawUtf8_; }

    void start(std::string_view& bytes) {
        started_ = true;
        const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
        if (startsWith("\xEF\xBB\xBF") && charset_ != Charset::Utf16 && charset_ != Charset::Windows1252) {
            bytes.remove_prefix(3);
            charset_ = Charset::Utf8;
        } else if ((startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) &&
                   (charset_ == Charset::Automatic || charset_ == Charset::Utf16)) {
            bigEndian_ = bytes[0] == '\xFE';
            bytes.remove_prefix(2);
            charset_ = Charset::Utf16;
        } else if (charset_ == Charset::Automatic || charset_ == Charset::Utf16) {
            guessUtf16(bytes);
        }
        wide_ = charset_ == Charset::Utf16;
    }

    // UTF-16 without a mark shows itself by the zero bytes of its ASCII letters.
    void guessUtf16(std::string_view bytes) {
        const std::string_view head = bytes.substr(0, 4096);
        std::size_t zerosEven = 0;
        std::size_t zerosOdd = 0;
        for (std::size_t i = 0; i < head.size(); ++i) (i % 2 == 0 ? zerosEven : zerosOdd) += head[i] == '\0';
        const std::size_t half = head.size() / 2;
        if (zerosOdd > half / 4 && zerosEven * 8 < zerosOdd) {
            charset_ = Charset::Utf16;
        } else if (zerosEven > half / 4 && zerosOdd * 8 < zerosEven) {
            charset_ = Charset::Utf16;
            bigEndian_ = true;
        } else if (charset_ == Charset::Utf16) {
            bigEndian_ = false;
        }
    }

    void feedNarrow(std::string_view bytes) {
        if (bytes.find('\0') != std::string_view::npos) throw ImportError("Sie ist keine Textdatei");
        std::size_t pos = 0;
        if (afterCr_ && !bytes.empty() && bytes[0] == '\n') ++pos;
        afterCr_ = false;
        while (pos < bytes.size()) {
            const std::size_t end = kLineEnds.findIn(bytes, pos);
            if (end == std::string_view::npos) {
                appendToLine(bytes.substr(pos));
                partial_ = true;
                return;
            }
            if (line_.empty() && !partial_) {
                emitNarrow(bytes.substr(pos, end - pos));
            } else {
                appendToLine(bytes.substr(pos, end - pos));
                emitLine();
            }
            pos = end + 1;
            if (bytes[end] == '\r') {
                if (pos < bytes.size() && bytes[pos] == '\n') {
                    ++pos;
                } else if (pos == bytes.size()) {
                    afterCr_ = true;
                }
            }
        }
    }

    // A line longer than a piece of the file is held until its end; of each run of
    // bytes in it that no separator or quotation mark ends (a cell's text, whatever
    // the separator), only the first kCellBytesKept are kept. So a line of one huge
    // cell is never held whole, and the cell arrives cut, as the table would keep it.
    void appendToLine(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t stop = kCellStops.findIn(bytes);
            const std::string_view run = bytes.substr(0, stop);
            if (!runCut_) {
                const std::size_t kept = WholeCharactersWithin(run, kCellBytesKept - runLength_);
                ReserveRoom(line_, kept);
                line_.append(run.substr(0, kept));
                runLength_ += kept;
                runCut_ = kept < run.size();
            }
            if (stop == std::string_view::npos) return;
            ReserveRoom(line_, 1);
            line_ += bytes[stop];
            runLength_ = 0;
            runCut_ = false;
            bytes.remove_prefix(stop + 1);
        }
    }

    void emitLine() {
        if (wide_) {
            sink_(line_, ++lineNumber_);
        } else {
            emitNarrow(line_);
        }
        line_.clear();
        partial_ = false;
        runLength_ = 0;
        runCut_ = false;
    }

    void emitNarrow(std::string_view bytes) {
        ++lineNumber_;
        if (charset_ != Charset::Windows1252 && IsAscii(bytes)) {
            sink_(bytes, lineNumber_);
        } else if (charset_ != Charset::Windows1252 && IsValidUtf8(bytes)) {
            sawUtf8_ = true;
            sink_(bytes, lineNumber_);
        } else {
            if (charset_ != Charset::Windows1252) {
                if (windows1252Lines_.size() < kNamedWindows1252Lines) windows1252Lines_.push_back(lineNumber_);
                ++windows1252LineCount_;
            }
            sink_(Cp1252ToUtf8(bytes), lineNumber_);
        }
    }

    void feedWide(std::string_view bytes) {
        std::size_t pos = 0;
        if (oddByte_) {
            if (bytes.empty()) return;
            takeUnit(*oddByte_, bytes[0]);
            oddByte_.reset();
            pos = 1;
        }
        for (; pos + 1 < bytes.size(); pos += 2) takeUnit(bytes[pos], bytes[pos + 1]);
        if (pos < bytes.size()) oddByte_ = bytes[pos];
    }

    void takeUnit(char first, char second) {
        const auto a = static_cast<unsigned char>(first);
        const auto b = static_cast<unsigned char>(second);
        const char32_t unit = bigEndian_ ? (a << 8 | b) : (b << 8 | a);
        // As in any text: a zero character means the bytes are something else.
        if (unit == 0) throw ImportError("Sie ist keine Textdatei");
        if (highSurrogate_ != 0) {
            const char32_t high = highSurrogate_;
            highSurrogate_ = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendWide(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            appendWide(0xFFFD);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            appendWide(0xFFFD);
        } else {
            appendWide(unit);
        }
    }

    void appendWide(char32_t c) {
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            return;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            emitLine();
        } else {
            partial_ = true;
            std::string utf8;
            AppendUtf8(utf8, c);
            appendToLine(utf8);
        }
    }

    Charset charset_;
    LineSink sink_;
    bool started_ = false;
    bool wide_ = false;
    bool bigEndian_ = false;
    std::optional<char> oddByte_;
    char32_t highSurrogate_ = 0;
    bool afterCr_ = false;
    std::string line_;
    bool partial_ = false;       // line_ holds the start of a line, maybe an empty one
    std::size_t runLength_ = 0;  // bytes kept of the run at the end of line_
    bool runCut_ = false;        // that run was cut
    std::size_t lineNumber_ = 0;
    bool sawUtf8_ = false;
    std::vector<std::size_t> windows1252Lines_;
    std::size_t windows1252LineCount_ = 0;
};

// ---- From lines to rows of cells ----

// Reads one row from the start of text, whose lines are joined by "\n". Returns how
// many bytes of text the row took (up to and including its line end), or nothing when
// a quoted cell goes on past the end of text. With final, a quoted cell that is not
// closed counts as text, so a row is always found. Emit adds each cell to a table;
// cells, when given, counts them, empty ones at the end included.
template <bool Emit>
std::optional<std::size_t> SplitRow(std::string_view text, char separator, bool final, CellTable* table,
                                    std::string* scratch, std::size_t* cells = nullptr) {
    const char stops[] = {separator, '\n', '\0'};
    std::size_t pos = 0;
    for (;;) {
        std::optional<std::size_t> closing;
        if (pos < text.size() && text[pos] == '"') {
            // A proper quoted cell ends in a quotation mark before a separator or a line end.
            for (std::size_t from = pos + 1;;) {
                const std::size_t quote = text.find('"', from);
                if (quote == std::string_view::npos) {
                    if (!final) return std::nullopt;
                    break;
                }
                if (quote + 1 < text.size() && text[quote + 1] == '"') {
                    from = quote + 2;
                    continue;
                }
                if (quote + 1 == text.size() || text[quote + 1] == separator || text[quote + 1] == '\n') {
                    closing = quote;
                }
                break;
            }
        }
        if (cells) ++*cells;
        std::size_t end;
        if (closing) {
            if constexpr (Emit) {
                scratch->clear();
                const std::string_view inner = text.substr(pos + 1, *closing - pos - 1);
                for (std::size_t i = 0; i < inner.size(); ++i) {
                    if (inner[i] == '\n') {
                        *scratch += ' ';
                    } else {
                        *scratch += inner[i];
                        if (inner[i] == '"') ++i;
                    }
                }
                table->addCell(*scratch);
            }
            end = *closing + 1;
        } else {
            end = std::min(text.find_first_of(std::string_view(stops, 2), pos), text.size());
            if constexpr (Emit) table->addCell(text.substr(pos, end - pos));
        }
        if (end == text.size()) return end;
        if (text[end] == '\n') return end + 1;
        pos = end + 1;
        if (pos == text.size()) {
            if constexpr (Emit) table->addCell({});
            if (cells) ++*cells;
            return pos;
        }
    }
}

// Builds the table from lines, holding back the lines of a row whose quoted cell is
// not yet closed.
class RowBuilder {
public:
    RowBuilder(CellTable& table, char separator) : table_(table), separator_(separator) {}

    void feed(std::string_view line, std::size_t number) {
        if (pending_.empty()) {
            if (line.empty()) return;
            // Most rows are one line of their own; without a quotation mark, always.
            if (line.find('"') == std::string_view::npos ||
                SplitRow<false>(line, separator_, false, nullptr, nullptr) == line.size()) {
                SplitRow<true>(line, separator_, true, &table_, &scratch_);
                table_.endRow(number);
                return;
            }
            pendingFirst_ = number;
            ReserveRoom(pending_, line.size());
            pending_.assign(line);
        } else {
            // Blank lines left out before this one were line breaks in the quoted cell.
            ReserveRoom(pending_, number - pendingLast_ + line.size());
            pending_.append(number - pendingLast_, '\n');
            pending_.append(line);
        }
        pendingLast_ = number;
        const bool final =
            pendingLast_ - pendingFirst_ >= kQuotedCellMaxLines || pending_.size() >= kQuotedCellMaxBytes;
        takeRows(final);
    }

    void finish() {
        while (!pending_.empty()) takeRows(true);
    }

private:
    void takeRows(bool final) {
        std::string_view rest = pending_;
        std::size_t line = pendingFirst_;
        while (!rest.empty()) {
            const auto taken = SplitRow<false>(rest, separator_, final, nullptr, nullptr);
            if (!taken) break;
            SplitRow<true>(rest, separator_, true, &table_, &scratch_);
            table_.endRow(line);
            line += static_cast<std::size_t>(std::count(rest.begin(), rest.begin() + static_cast<long>(*taken), '\n'));
            rest.remove_prefix(*taken);
            // After a stray quotation mark, the lines it held back are rows of their own.
            final = false;
            while (!rest.empty() && rest.front() == '\n') {
                rest.remove_prefix(1);
                ++line;
            }
        }
        if (rest.empty()) {
            pending_.clear();
        } else if (rest.size() != pending_.size()) {
            pending_ = std::string(rest);
            pendingFirst_ = line;
        }
    }

    CellTable& table_;
    char separator_;
    std::string pending_;
    std::size_t pendingFirst_ = 0;
    std::size_t pendingLast_ = 0;
    std::string scratch_;
};

// The separator that splits the most sample lines into one same number of cells,
// more than one; ";" when none does.
char DetectSeparator(const std::vector<std::string>& lines) {
    char best = ';';
    std::size_t bestScore = 0;
    for (const char separator : kSeparators) {
        std::map<std::size_t, std::size_t> linesByCells;
        for (const std::string& line : lines) {
            std::size_t cells = 0;
            SplitRow<false>(line, separator, true, nullptr, nullptr, &cells);
            ++linesByCells[cells];
        }
        std::size_t score = 0;
        for (const auto& [cells, count] : linesByCells) {
            if (cells > 1) score = std::max(score, count);
        }
        if (score > bestScore) {
            best = separator;
            bestScore = score;
        }
    }
    return best;
}

// Holds the first lines until the separator is told, then builds rows as lines come.
class TableBuilder {
public:
    TableBuilder(TextTable& result, char separator) : result_(result), separator_(separator) {
        if (separator_ != kAutomaticSeparator) rows_.emplace(result_.table, separator_);
    }

    void line(std::string_view utf8, std::size_t number) {
        if (rows_) {
            rows_->feed(utf8, number);
            return;
        }
        if (utf8.empty()) return;
        sampleBytes_ += utf8.size();
        RequireMemory(utf8.size());
        sample_.emplace_back(utf8);
        sampleLines_.push_back(number);
        if (sample_.size() >= kSampleLines || sampleBytes_ >= kSampleBytes) startRows();
    }

    void finish() {
        if (!rows_) startRows();
        rows_->finish();
        result_.separator = separator_;
    }

private:
    void startRows() {
        separator_ = DetectSeparator(sample_);
        rows_.emplace(result_.table, separator_);
        for (std::size_t i = 0; i < sample_.size(); ++i) rows_->feed(sample_[i], sampleLines_[i]);
        sample_ = {};
        sampleLines_ = {};
    }

    TextTable& result_;
    char separator_;
    std::optional<RowBuilder> rows_;
    std::vector<std::string> sample_;
    std::vector<std::size_t> sampleLines_;
    std::size_t sampleBytes_ = 0;
};

// Reads pieces of bytes into a table.
class TextTableReader {
public:
    explicit TextTableReader(TextChoice choice)
        : builder_(result_, choice.separator),
          decoder_(choice.charset, [this](std::string_view utf8, std::size_t line) { builder_.line(utf8, line); }) {}

    void feed(std::string_view bytes) { decoder_.feed(bytes); }

    TextTable finish() {
        decoder_.finish();
        builder_.finish();
        result_.charset = decoder_.charset();
        result_.windows1252Lines = decoder_.windows1252Lines();
        result_.windows1252LineCount = decoder_.windows1252LineCount();
        result_.oddLastByte = decoder_.oddLastByte();
        return std::move(result_);
    }

private:
    TextTable result_;
    TableBuilder builder_;
    LineDecoder decoder_;
};

}  // namespace

TextTable ReadTextTable(std::string_view bytes, TextChoice choice, const ImportProgress& progress) {
    if (bytes.empty()) throw ImportError("Sie ist leer");
    TextTableReader reader(choice);
    for (std::size_t done = 0; done < bytes.size(); done += kChunkSize) {
        reader.feed(bytes.substr(done, kChunkSize));
        ReportProgress(progress, std::min(done + kChunkSize, bytes.size()), bytes.size());
    }
    return reader.finish();
}

TextTable ReadTextFile(const std::string& path, TextChoice choice, const ImportProgress& progress) {
    ReadableFile file(path);
    if (file.size() == 0) throw ImportError("Sie ist leer");
    TextTableReader reader(choice);
    std::string chunk(kChunkSize, '\0');
    std::size_t done = 0;
    while (const std::size_t got = file.read(chunk.data(), chunk.size())) {
        reader.feed(std::string_view(chunk).substr(0, got));
        done += got;
        ReportProgress(progress, done, std::max(done, file.size()));
    }
    return reader.finish();
}
