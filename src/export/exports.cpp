/*
 * Writes a collection as a text report, an HTML page or a DIF table. The writers pull entries from
 * an ExportSource and push text into an ExportText, which either gathers it in memory
 * (ExportLines) or passes it to a file (ExportFile, to be finished with commit). Entry texts are
 * Windows-1252 and keep that encoding, while the UTF-8 credits are converted on the way. In the
 * report and the page a section's heading is written when its first entry arrives, so an empty
 * list leaves no trace and needs no count beforehand.
 */
#include "export/exports.h"

#include <span>

#include "data/atomic_file.h"
#include "data/cp1252.h"
#include "data/file_error.h"
#include "data/record_kind.h"
#include "export/credits.h"

namespace {

// For the credits, which are UTF-8 while the exports are written in Windows-1252.
std::string Cp(const std::string& utf8) { return Utf8ToCp1252(utf8); }

void Append(ExportText& out, std::initializer_list<std::string_view> lines) {
    // The views may point at strings built in the caller's argument list; these last until that
    // statement ends, so the lines must be passed on here and not kept.
    for (const std::string_view line : lines) out.push_back(line);
}

// ---- Text report ----

// How an entry stands in the text report: a film or game as in the main window's lists.
std::string EntryText(CollectionList list, std::span<const std::string_view> texts) {
    // A film takes its first three fields, a game its name and genre; a wish or lending line has
    // its whole text at index 0.
    if (list == CollectionList::Filme) return FilmEntryText(texts[0], texts[1], texts[2]);
    if (list == CollectionList::Spiele) return SpielEntryText(texts[0], texts[RecordKind<TSpiel>::genreField]);
    return std::string(texts[0]);
}

// " (Filter: <text>)" after the heading of a list a filter narrows; nothing otherwise.
std::string FilterNote(const ExportSource& source, CollectionList list) {
    const std::string* filter = source.filterOf(list);
    // A null pointer means the list is whole. A filter that is set but empty still gives a note, "
    // (Filter: )".
    if (filter == nullptr) return {};
    std::string storage;
    return std::string(" (Filter: ").append(OnOneLine(*filter, storage)).append(")");
}

// A section of the list's entries under its heading " <label>: ", underlined by as
// many asterisks as fit between its outer blanks; none when the list is empty.
std::size_t TextSection(ExportText& out, std::string_view label, const ExportSource& source, CollectionList list,
                        bool closingBlanks) {
    std::size_t entries = 0;
    std::string storage;
    source.forEach(list, [&](std::span<const std::string_view> texts) {
        // The count doubles as the test for the first entry, so one pass over the source is
        // enough.
        if (entries++ == 0) {
            const std::string heading = std::string(" ").append(label).append(FilterNote(source, list)).append(": ");
            // " Filmliste: " has 12 characters, which gives 10 asterisks between two blanks. Size
            // in bytes equals size in characters here, because a filter's text in Windows-1252
            // takes one byte for each.
            std::string underline(heading.size(), '*');
            underline.front() = underline.back() = ' ';
            Append(out, {heading, underline, " "});
        }
        // Kept in a variable because OnOneLine returns a view, and what it points at must last
        // until the text is appended.
        const std::string entry = EntryText(list, texts);
        out.append(" ").append(OnOneLine(entry, storage));
        out.endLine();
    });
    // The gap belongs to the section and is left out with it, so empty lists do not add up to a
    // long blank stretch.
    if (entries > 0 && closingBlanks) Append(out, {" ", " ", " ", " "});
    return entries;
}

// ---- HTML page ----

// User text goes into the page with its markup characters escaped, so a title can
// neither break the page nor run as script in the reader's browser.
void AppendHtml(ExportText& out, std::string_view raw) {
    std::string storage;
    const std::string_view text = OnOneLine(raw, storage);
    // Start of the run not yet written. Plain characters are copied in whole runs: for "R&B" the
    // loop writes "R" and "&amp;" at index 1, sets plain to 2, and the last line adds "B".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            default:
                // Goes on with the for loop and leaves the character in the pending run.
                continue;
        }
        out.append(text.substr(plain, i - plain)).append(entity);
        plain = i + 1;
    }
    // Writes what follows the last escaped character, or the whole text if there was none.
    out.append(text.substr(plain));
}

// The non-breaking blank gives the cell content, since some browsers draw no border around an
// empty cell.
constexpr std::string_view kEmptyCell = "     <td>&nbsp;</td>";

void AppendCell(ExportText& out, std::string_view value) {
    if (value.empty()) {
        out.append(kEmptyCell);
        return;
    }
    out.append("<td>");
    AppendHtml(out, value);
    out.append("</td>");
}

// A film genre of exactly four blanks shows as an empty cell; an empty genre as "<td></td>".
void AppendFilmGenreCell(ExportText& out, std::string_view genre) {
    // An empty genre must not go through AppendCell, which would write the blank cell for it.
    // Three or five blanks are written as they stand.
    if (genre == "    ") {
        out.append(kEmptyCell);
        return;
    }
    out.append("<td>");
    AppendHtml(out, genre);
    out.append("</td>");
}

// " <tr><td>n</td><td>Name</td>", the start of a film or game row.
void AppendRowStart(ExportText& out, std::size_t n, std::string_view name) {
    // The line is left open here: AppendFieldCells adds the other cells to it and kRowEnd closes
    // the row.
    out.append(" <tr><td>").append(std::to_string(n)).append("</td><td>");
    AppendHtml(out, name);
    out.append("</td>");
}

const std::string kTableLine =
    " <table width=985 border=1 cellspacing=1 cellpadding=1 bordercolorlight=\"#102070\" bordercolordark=\"#100050\">";
const std::string kSectionEnd = "</table><br><br><br>";
constexpr std::string_view kRowEnd = "     </td></tr> ";

void HtmlHeaderRows(ExportText& out, const char* nameTitle, bool withFormat) {
    Append(out, {" <tr>", "     <td width=\"40\"><b>#</b></td> ", std::string("     <td><b>") + nameTitle + "</b></td>",
                 "     <td><b>CD-Anzahl</b></td>"});
    // Just the film table has this column, so its titles number six and those of the games five.
    if (withFormat) out.push_back("     <td><b>CD-Format</b></td>");
    Append(out, {"     <td><b>Genre</b></td>", "     <td><b>Kommentar</b></td>", " </tr>"});
    std::string spacer = " <tr>";
    // One blank cell for each column title above; a column added there needs one more here.
    for (int i = 0; i < (withFormat ? 6 : 5); ++i) spacer += "<td>&nbsp;</td>";
    out.push_back(spacer + "</tr>");
}

// The cells after the name; a film's genre has its own rule.
void AppendFieldCells(ExportText& out, CollectionList list, std::span<const std::string_view> texts) {
    // Starts at 1 because AppendRowStart has written the name. The cells follow the stored order
    // of the fields, so the titles in HtmlHeaderRows must stand in that order too.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (list == CollectionList::Filme && i == RecordKind<TFilm>::genreField) {
            AppendFilmGenreCell(out, texts[i]);
        } else {
            AppendCell(out, texts[i]);
        }
    }
}

// " (Filter: <text>)", escaped, where a filter narrows the list.
void AppendHtmlFilterNote(ExportText& out, const ExportSource& source, CollectionList list) {
    const std::string* filter = source.filterOf(list);
    if (filter == nullptr) return;
    out.append(" (Filter: ");
    // Appended apart from the fixed text around it, so that the user's filter is escaped and takes
    // no part in the page's markup.
    AppendHtml(out, *filter);
    out.append(")");
}

// A section heading: heading, with the filter named before its " :" where one narrows the list.
void HtmlHeading(ExportText& out, std::string_view heading, const ExportSource& source, CollectionList list) {
    // The heading must contain " :", or the second substr would throw std::out_of_range. With the
    // filter "abc", "<b><u>Spiele :</u></b>" becomes "<b><u>Spiele (Filter: abc) :</u></b>", so
    // the note shares the heading's style.
    const std::size_t colon = heading.find(" :");
    out.append(heading.substr(0, colon));
    AppendHtmlFilterNote(out, source, list);
    out.append(heading.substr(colon));
    out.endLine();
}

// The table of the films or games; none when the list is empty. A row keeps its
// entry's number in the list.
std::size_t HtmlRecordSection(ExportText& out, const char* heading, const char* nameTitle, const ExportSource& source,
                              CollectionList list) {
    std::size_t rows = 0;
    source.forEachNumbered(list, [&](std::size_t number, std::span<const std::string_view> texts) {
        // rows counts what is written, while number is the entry's place in the whole list: a
        // selection of entries 2 and 5 writes two rows numbered 2 and 5.
        if (rows++ == 0) {
            HtmlHeading(out, heading, source, list);
            out.push_back(kTableLine);
            HtmlHeaderRows(out, nameTitle, list == CollectionList::Filme);
        }
        AppendRowStart(out, number, texts[0]);
        AppendFieldCells(out, list, texts);
        out.push_back(kRowEnd);
    });
    // The table is opened with the first row, so it may be closed only if there was one.
    if (rows > 0) out.push_back(kSectionEnd);
    return rows;
}

std::size_t HtmlLineSection(ExportText& out, const char* heading, const ExportSource& source, CollectionList list) {
    std::size_t n = 0;
    source.forEach(list, [&](std::span<const std::string_view> texts) {
        // Raised before it is written, so n is both the test for the first entry and the row's
        // number, counted from 1. The heading goes out as passed, without a filter note.
        if (n++ == 0) Append(out, {heading, kTableLine});
        out.append(" <tr><td width=\"40\">").append(std::to_string(n)).append("</td><td>");
        AppendHtml(out, texts[0]);
        out.endLine();
    });
    if (n > 0) out.push_back(kSectionEnd);
    return n;
}

// The page's title names the filter of a narrowed list.
void HtmlTitle(ExportText& out, const ExportSource& source) {
    out.append("  <title>Tessarin-Liste");
    // Each call writes nothing for a whole list. A single selection narrows one list and so gives
    // at most one note; a selection laid over another can give both.
    AppendHtmlFilterNote(out, source, CollectionList::Filme);
    AppendHtmlFilterNote(out, source, CollectionList::Spiele);
    out.append("</title>");
    out.endLine();
}

void HtmlHead(ExportText& out, const std::string& home, const ExportSource& source) {
    const std::string rule = "    <!-- " + std::string(76, '-') + " -->";
    Append(out, {
                    "<html>",
                    rule,
                    "    <!-- This file was done with:         Tessarin v0.1b  [ " + home + " ]  -->",
                    "    <!-- Diese Datei wurde erstellt mit:  Tessarin v0.1b  [ " + home + " ]  -->",
                    rule,
                    " <head>",
                });
    // Written between the two fixed blocks because the filter's text has to be escaped on its own.
    HtmlTitle(out, source);
    // The style rules stand inside an HTML comment, which hides them from browsers that know no
    // style sheets. The table opened at the end of this block stays open around all sections until
    // HtmlFoot closes it.
    Append(
        out,
        {
            " </head>",
            " ",
            " <style type=\"text/css\">",
            " <!-- A:link     { text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #FFFFFF; }",
            "      A:visited  { text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #FFFFFF; }",
            "      A:active   { text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #FFFF00; "
            "background: #000000; }",
            "      A:hover    { text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #FFFF00; "
            "font-weight: bold; }",
            "      td         { text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #15C5F5; }",
            "      table      { text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #15C5F5; }",
            "      body       { background=\"#101060\";",
            "                   text-decoration: none;  font-family: Verdana;  font-size: x-small;  color: #15C5F5;",
            "                   scrollbar-base-color:     #102070;             scrollbar-track-color:      #192979;",
            "                   scrollbar-face-color:     #102070;             scrollbar-highlight-color:  #253585;",
            "                   scrollbar-3d-light-color: #253585;             scrollbar-darkshadow-color: #000858;",
            "                   scrollbar-shadow-color:   #000858;             scrollbar-arrow-color:      #AFDFFF; } "
            "-->  </style>",
            "<body bgcolor=\"#101060\">",
            "<center>",
            "<br>",
            " [ <a href=\"javascript:window.close()\">Fenster schliessen</a> ]<br>",
            " [ <a href=\"#ende\" title=\"zum Ende der Seite\">nach unten</a> ]",
            "<br>",
            "<br>",
            " ",
            " ",
            "<table width=980 border=0><tr><td>",
            " ",
            " ",
        });
}

void HtmlFoot(ExportText& out, const Credits& credits) {
    const std::string home = Cp(credits.makerHomePage);
    // Begins by closing the table that HtmlHead left open, so the two belong together. The anchor
    // "ende" is the target of the link at the top of the page. The credits are put in unescaped
    // and must therefore hold no markup characters.
    Append(out, {
                    " ",
                    "</table><br>",
                    " ",
                    " ",
                    " <table><tr><td>",
                    "    Diese CD-Sammlung wurde erstellt mit: ",
                    "    Tessarin v0.1b",
                    "    [ by <a href=\"" + home + "\" target=\"_blank\" title=\"" +
                        Cp(WithoutScheme(credits.makerHomePage)) + "\">" + Cp(credits.makerName) + "</a> ]<br>",
                    " </td></tr></table>",
                    "<br>",
                    " [ <a href=\"#top\" title=\"zum Anfang der Seite\">nach oben</a> ]<br>",
                    " [ <a href=\"javascript:window.close()\">Fenster schliessen</a> ]",
                    "</center><br>",
                    "<a name=\"ende\"></a>",
                    "<br>",
                    "<table><tr><td>",
                    " <font size=\"-2\">",
                    " Die Ansicht dieser Seite wurde f&uuml;r folgende Einstellungen optimiert: <br>",
                    " <u>Browser</u>:&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Internet Explorer (ab 4.x), Opera (ab 4.x)<br>",
                    " <u>Aufl&ouml;sung</u>:&nbsp;&nbsp;1024*768 Pixel",
                    " </font>",
                    "</td></tr></table>",
                    "<br>",
                    "</body>",
                    "</html>",
                });
}

// ---- DIF ----

// A DIF string value; a quotation mark inside it is doubled, as the format escapes it,
// so it cannot end the string early. A line break would end the value's line: readers
// then lose every row after it.
std::string DifString(std::string_view text) {
    std::string storage;
    std::string out = "\"";
    // The quotation mark is written once as a character and once more as its double, so a"b comes
    // out as "a""b". storage must last as long as the loop, which may be reading from it.
    for (const char c : OnOneLine(text, storage)) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// In DIF the type -1 marks a special value, and BOT begins a row. A row has no end mark: it lasts
// until the next BOT or the end of the data.
void DifRowStart(ExportText& out) { Append(out, {"-1,0", "BOT"}); }

// Type 1 announces a string, whose text follows on the next line. The caller passes that line with
// its quotation marks already in place.
void DifValue(ExportText& out, std::string_view line) { Append(out, {"1,0", line}); }

// A cell holding one blank, quoted like every string value: a bare blank line is no
// string value, and some readers drop the whole table over it.
void DifBlankCell(ExportText& out) { DifValue(out, "\" \""); }

[[noreturn]] void ThrowNotCreated(const std::string& path, const FileError& e) {
    // Throws the same type again with a message that names the file, so callers need no further
    // catch. The path and the bare reason are handed on separately as well.
    throw FileError("Datei " + path + " kann nicht erstellt werden.\n" + e.reason() + ".", path, e.reason());
}

}  // namespace

// Walks the source once for each of the five lists, and returns the number of entries written. An
// empty collection gives 0, but the closing lines are written all the same.
std::size_t WriteTextReport(ExportText& out, const ExportSource& source) {
    const Credits& credits = TessarinCredits();
    out.push_back(" ");
    std::size_t entries = TextSection(out, "Filmliste", source, CollectionList::Filme, true);
    entries += TextSection(out, "Filme: Wunschliste", source, CollectionList::FilmWuensche, true);
    entries += TextSection(out, "Spieleliste", source, CollectionList::Spiele, true);
    entries += TextSection(out, "Spiele: Wunschliste", source, CollectionList::SpielWuensche, true);
    // Comes last, and the closing lines bring their own blank lines, so it leaves none behind it.
    entries += TextSection(out, "Verliehen", source, CollectionList::Verleih, false);
    // The byte AF is the macron in Windows-1252 and draws a line above the text. It is written as
    // an escape because the same character in a UTF-8 literal would be two bytes.
    Append(out, {" ", " ", " " + std::string(42, '_') + " ", " Diese CD-Lite wurde mit: Tessarin v0.1b",
                 " Programmiert von: " + Cp(credits.makerName) + " [" + Cp(credits.makerHomePage) + " ]",
                 " " + std::string(57, '\xAF') + " ", " ", " "});
    return entries;
}

// The head, the sections and the foot must come in this order, because the sections stand inside a
// table that the head opens and the foot closes. The result counts entries alone, so it is 0 for a
// page with no section.
std::size_t WriteHtmlPage(ExportText& out, const ExportSource& source) {
    const Credits& credits = TessarinCredits();
    HtmlHead(out, Cp(credits.makerHomePage), source);
    std::size_t entries =
        HtmlRecordSection(out, "<center><b><u>Filme :</u></b><br><br>", "Film", source, CollectionList::Filme);
    entries += HtmlLineSection(out, "<b><u>Wunschfilme :</u></b><br><br>", source, CollectionList::FilmWuensche);
    entries += HtmlRecordSection(out, "<b><u>Spiele :</u></b><br><br>", "Spiel", source, CollectionList::Spiele);
    entries += HtmlLineSection(out, "<b><u>Wunschspiele :</u></b><br><br>", source, CollectionList::SpielWuensche);
    entries += HtmlLineSection(out, "<b><u>Verliehen :</u></b><br><br>", source, CollectionList::Verleih);
    HtmlFoot(out, credits);
    return entries;
}

// Lays out the table row by row: a headline with the number of entries, a gap, the column titles,
// a gap, one row for each entry, a gap and the credit line. A cell is added to the row begun last,
// so each row needs its DifRowStart first.
template <typename Record>
void WriteDif(ExportText& out, const ExportSource& source) {
    using Kind = RecordKind<Record>;
    Append(out,
           {"TABLE", "0,1", "\"EXCEL\"", "VECTORS", "0,18", "\"\"", "TUPLES", "0,8", "\"\"", "DATA", "0,0", "\"\""});
    DifRowStart(out);
    DifBlankCell(out);
    // The number stands above the rows, so the source is walked once for it and again for the
    // entries. For a narrowed list it is the number of selected entries.
    DifValue(out, DifString("Die CD-Sammlung enthaelt " + std::to_string(source.count(Kind::list)) + " " +
                            std::string(Kind::many) + FilterNote(source, Kind::list)));
    // Two starts in a row leave an empty row between the headline and the column titles.
    DifRowStart(out);
    DifRowStart(out);
    // The titles are quoted without doubling, so they must hold no quotation mark and no line
    // break.
    for (const std::string_view title : Kind::exportTitles) DifValue(out, std::string("\"").append(title) + "\"");
    DifRowStart(out);
    source.forEachNumbered(Kind::list, [&](std::size_t number, std::span<const std::string_view> texts) {
        DifRowStart(out);
        // Numbers are written as strings like the fields, each with a blank behind it: entry 7
        // gives "7 ". An empty field so becomes " ", the same value that DifBlankCell writes.
        DifValue(out, DifString(std::to_string(number) + " "));
        for (const std::string_view field : texts) DifValue(out, DifString(std::string(field) + " "));
    });
    DifRowStart(out);
    DifBlankCell(out);
    DifRowStart(out);
    // Moves the credit line into the second column, below the headline's text.
    DifBlankCell(out);
    DifValue(out, "\"Diese CD-Sammlung wurde erstellt mit: Tessarin " + std::string(Kind::difVersion) + "  [ " +
                      Cp(TessarinCredits().difHomePage) + " ]\"");
    // Marks the end of the data, so nothing may be written after it.
    Append(out, {"-1,0", "EOD"});
}

template void WriteDif<TFilm>(ExportText&, const ExportSource&);
template void WriteDif<TSpiel>(ExportText&, const ExportSource&);

ExportLines TextReportLines(const TDatBas& store, const CollectionLines& lines) {
    ExportLines out;
    // The source is a temporary that lasts for this call, which is enough because the writer does
    // not keep it.
    WriteTextReport(out, StoreSource(store, lines));
    return out;
}

ExportLines HtmlPageLines(const TDatBas& store, const CollectionLines& lines) {
    ExportLines out;
    WriteHtmlPage(out, StoreSource(store, lines));
    return out;
}

template <typename Record>
ExportLines DifLines(const TDatBas& store) {
    ExportLines out;
    // A store without lines is enough, since a DIF table reads just the list of its own record
    // type.
    WriteDif<Record>(out, StoreSource(store));
    return out;
}

template ExportLines DifLines<TFilm>(const TDatBas&);
template ExportLines DifLines<TSpiel>(const TDatBas&);

std::vector<std::string> ExportLines::lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Splits at each CR LF: "a\r\n\r\nb\r\n" gives "a", "" and "b". Text after the last CR LF is
    // not returned, so a line counts once it has been ended.
    for (std::size_t end; (end = text_.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.emplace_back(text_.substr(start, end - start));
    }
    return out;
}

ExportFile::ExportFile(std::string path)
    : ExportText([this](std::string_view bytes) { write(bytes); }), path_(std::move(path)) {}

void ExportFile::write(std::string_view bytes) {
    try {
        // Opened with the first bytes and not in the constructor, so a failure to open is reported
        // from here, in the same words as a failure to write.
        if (!file_) file_.emplace(path_);
        file_->write(bytes);
    } catch (const FileError& e) {
        ThrowNotCreated(path_, e);
    }
}

void ExportFile::commit() {
    // Must come first, so that text still held back reaches the file before it is completed. It
    // stands outside the try because write() words its own errors.
    passOnHeld();
    try {
        // file_ is set by write() alone, so some bytes must have been passed on by now.
        file_->commit();
    } catch (const FileError& e) {
        ThrowNotCreated(path_, e);
    }
}

// For content that is already whole in memory; a failure is reported in the same words as from
// ExportFile.
void WriteExportFile(const std::string& path, std::string_view bytes) {
    try {
        WriteFileAtomically(path, bytes);
    } catch (const FileError& e) {
        ThrowNotCreated(path, e);
    }
}
