#include "export/exports.h"

#include <type_traits>

#include "data/atomic_file.h"
#include "data/cp1252.h"
#include "data/file_error.h"
#include "data/record_kind.h"
#include "export/credits.h"

namespace {

std::string Cp(const std::string& utf8) { return Utf8ToCp1252(utf8); }

void Append(ExportLines& out, std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) out.push_back(line);
}

// ---- Text report ----

void TextSection(ExportLines& out, const char* heading, const char* underline, const std::vector<std::string>& entries,
                 bool closingBlanks) {
    if (entries.empty()) return;
    Append(out, {heading, underline, " "});
    std::string storage;
    for (const auto& entry : entries) {
        out.append(" ").append(OnOneLine(entry, storage));
        out.endLine();
    }
    if (closingBlanks) Append(out, {" ", " ", " ", " "});
}

template <typename Records>
std::vector<std::string> EntryTexts(const Records& records) {
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const auto& record : records) texts.push_back(EntryText(record));
    return texts;
}

// ---- HTML page ----

// User text goes into the page with its markup characters escaped, so a title can
// neither break the page nor run as script in the reader's browser.
void AppendHtml(ExportLines& out, std::string_view raw) {
    std::string storage;
    const std::string_view text = OnOneLine(raw, storage);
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
                continue;
        }
        out.append(text.substr(plain, i - plain)).append(entity);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

constexpr std::string_view kEmptyCell = "     <td>&nbsp;</td>";

void AppendCell(ExportLines& out, const ShortStr& value) {
    if (value.empty()) {
        out.append(kEmptyCell);
        return;
    }
    out.append("<td>");
    AppendHtml(out, value.view());
    out.append("</td>");
}

// A film genre of exactly four blanks shows as an empty cell; an empty genre as "<td></td>".
void AppendFilmGenreCell(ExportLines& out, const ShortStr& genre) {
    if (genre.view() == "    ") {
        out.append(kEmptyCell);
        return;
    }
    out.append("<td>");
    AppendHtml(out, genre.view());
    out.append("</td>");
}

// " <tr><td>n</td><td>Name</td>", the start of a film or game row.
void AppendRowStart(ExportLines& out, std::size_t n, const ShortStr& name) {
    out.append(" <tr><td>").append(std::to_string(n)).append("</td><td>");
    AppendHtml(out, name.view());
    out.append("</td>");
}

const std::string kTableLine =
    " <table width=985 border=1 cellspacing=1 cellpadding=1 bordercolorlight=\"#102070\" bordercolordark=\"#100050\">";
const std::string kSectionEnd = "</table><br><br><br>";
constexpr std::string_view kRowEnd = "     </td></tr> ";

void HtmlHeaderRows(ExportLines& out, const char* nameTitle, bool withFormat) {
    Append(out, {" <tr>", "     <td width=\"40\"><b>#</b></td> ", std::string("     <td><b>") + nameTitle + "</b></td>",
                 "     <td><b>CD-Anzahl</b></td>"});
    if (withFormat) out.push_back("     <td><b>CD-Format</b></td>");
    Append(out, {"     <td><b>Genre</b></td>", "     <td><b>Kommentar</b></td>", " </tr>"});
    std::string spacer = " <tr>";
    for (int i = 0; i < (withFormat ? 6 : 5); ++i) spacer += "<td>&nbsp;</td>";
    out.push_back(spacer + "</tr>");
}

// The cells after the name; a film's genre has its own rule.
void AppendFieldCells(ExportLines& out, const TFilm& f) {
    AppendCell(out, f.CDAnzahl);
    AppendCell(out, f.CDFormat);
    AppendFilmGenreCell(out, f.Genre);
    AppendCell(out, f.Kommentar);
}

void AppendFieldCells(ExportLines& out, const TSpiel& s) {
    AppendCell(out, s.CDAnzahl);
    AppendCell(out, s.Genre);
    AppendCell(out, s.Kommentar);
}

template <typename Records>
void HtmlRecordSection(ExportLines& out, const char* heading, const char* nameTitle, const Records& records) {
    if (records.empty()) return;
    Append(out, {heading, kTableLine});
    HtmlHeaderRows(out, nameTitle, std::is_same_v<typename Records::value_type, TFilm>);
    for (std::size_t n = 0; n < records.size(); ++n) {
        AppendRowStart(out, n + 1, records[n].Name);
        AppendFieldCells(out, records[n]);
        out.push_back(kRowEnd);
    }
    out.push_back(kSectionEnd);
}

void HtmlLineSection(ExportLines& out, const char* heading, const std::vector<std::string>& entries) {
    if (entries.empty()) return;
    Append(out, {heading, kTableLine});
    for (std::size_t n = 0; n < entries.size(); ++n) {
        out.append(" <tr><td width=\"40\">").append(std::to_string(n + 1)).append("</td><td>");
        AppendHtml(out, entries[n]);
        out.endLine();
    }
    out.push_back(kSectionEnd);
}

void HtmlHead(ExportLines& out, const std::string& home) {
    const std::string rule = "    <!-- " + std::string(76, '-') + " -->";
    Append(
        out,
        {
            "<html>",
            rule,
            "    <!-- This file was done with:         Tessarin v0.1b  [ " + home + " ]  -->",
            "    <!-- Diese Datei wurde erstellt mit:  Tessarin v0.1b  [ " + home + " ]  -->",
            rule,
            " <head>",
            "  <title>Tessarin-Liste</title>",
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

void HtmlFoot(ExportLines& out, const Credits& credits) {
    const std::string home = Cp(credits.makerHomePage);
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
    for (const char c : OnOneLine(text, storage)) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

void DifRowStart(ExportLines& out) { Append(out, {"-1,0", "BOT"}); }

void DifValue(ExportLines& out, const std::string& line) { Append(out, {"1,0", line}); }

// A cell holding one blank, quoted like every string value: a bare blank line is no
// string value, and some readers drop the whole table over it.
void DifBlankCell(ExportLines& out) { DifValue(out, "\" \""); }

}  // namespace

ExportLines TextReportLines(const TDatBas& store, const CollectionLines& lines) {
    const Credits& credits = TessarinCredits();
    ExportLines out;
    out.push_back(" ");
    TextSection(out, " Filmliste: ", " ********** ", EntryTexts(store.films().all()), true);
    TextSection(out, " Filme: Wunschliste: ", " ******************* ", lines.filmWunsch, true);
    TextSection(out, " Spieleliste: ", " ************ ", EntryTexts(store.spiele().all()), true);
    TextSection(out, " Spiele: Wunschliste: ", " ******************** ", lines.spielWunsch, true);
    TextSection(out, " Verliehen: ", " ********** ", lines.verleih, false);
    Append(out, {" ", " ", " " + std::string(42, '_') + " ", " Diese CD-Lite wurde mit: Tessarin v0.1b",
                 " Programmiert von: " + Cp(credits.makerName) + " [" + Cp(credits.makerHomePage) + " ]",
                 " " + std::string(57, '\xAF') + " ", " ", " "});
    return out;
}

ExportLines HtmlPageLines(const TDatBas& store, const CollectionLines& lines) {
    const Credits& credits = TessarinCredits();
    ExportLines out;
    std::size_t lineBytes = 0;
    for (const auto* list : {&lines.filmWunsch, &lines.spielWunsch, &lines.verleih}) {
        for (const auto& line : *list) lineBytes += line.size() + 40;
    }
    out.reserve(static_cast<std::size_t>(store.FilmCount()) * 200 + static_cast<std::size_t>(store.SpielCount()) * 160 +
                lineBytes + 8192);
    HtmlHead(out, Cp(credits.makerHomePage));
    HtmlRecordSection(out, "<center><b><u>Filme :</u></b><br><br>", "Film", store.films().all());
    HtmlLineSection(out, "<b><u>Wunschfilme :</u></b><br><br>", lines.filmWunsch);
    HtmlRecordSection(out, "<b><u>Spiele :</u></b><br><br>", "Spiel", store.spiele().all());
    HtmlLineSection(out, "<b><u>Wunschspiele :</u></b><br><br>", lines.spielWunsch);
    HtmlLineSection(out, "<b><u>Verliehen :</u></b><br><br>", lines.verleih);
    HtmlFoot(out, credits);
    return out;
}

template <typename Record>
ExportLines DifLines(const TDatBas& store) {
    using Kind = RecordKind<Record>;
    const auto& records = store.records<Record>().all();
    const std::size_t count = records.size();
    ExportLines out;
    out.reserve(count * 120 + 1024);
    Append(out,
           {"TABLE", "0,1", "\"EXCEL\"", "VECTORS", "0,18", "\"\"", "TUPLES", "0,8", "\"\"", "DATA", "0,0", "\"\""});
    DifRowStart(out);
    DifBlankCell(out);
    DifValue(out, "\"Die CD-Sammlung enthaelt " + std::to_string(count) + " " + std::string(Kind::many) + "\"");
    DifRowStart(out);
    DifRowStart(out);
    for (const std::string_view title : Kind::exportTitles) DifValue(out, std::string("\"").append(title) + "\"");
    DifRowStart(out);
    for (std::size_t n = 0; n < count; ++n) {
        DifRowStart(out);
        DifValue(out, DifString(std::to_string(n + 1) + " "));
        for (const ShortStr* field : Fields(records[n])) DifValue(out, DifString(field->str() + " "));
    }
    DifRowStart(out);
    DifBlankCell(out);
    DifRowStart(out);
    DifBlankCell(out);
    DifValue(out, "\"Diese CD-Sammlung wurde erstellt mit: Tessarin " + std::string(Kind::difVersion) + "  [ " +
                      Cp(TessarinCredits().difHomePage) + " ]\"");
    Append(out, {"-1,0", "EOD"});
    return out;
}

template ExportLines DifLines<TFilm>(const TDatBas&);
template ExportLines DifLines<TSpiel>(const TDatBas&);

std::vector<std::string> ExportLines::lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text_.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.emplace_back(text_.substr(start, end - start));
    }
    return out;
}

void WriteExportFile(const std::string& path, std::string_view bytes) {
    try {
        WriteFileAtomically(path, bytes);
    } catch (const FileError& e) {
        throw FileError("Datei " + path + " kann nicht erstellt werden.\n" + e.reason() + ".", path, e.reason());
    }
}
