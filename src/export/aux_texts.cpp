/*
 * Builds fixed German text lines for two windows and one web address for a film search. The
 * shortcut texts come as two parallel lists: entry i of the actions belongs to entry i of the
 * keys, and an empty string in both marks the gap between groups. The site's name and address are
 * taken from the Credits passed in, so no function here keeps any state.
 */
#include "export/aux_texts.h"

#include <cstdio>

// Newest version first, with an empty string between versions. A line that begins with two blanks
// instead of "- " continues the entry above it.
std::vector<std::string> VersionHistoryLines(const Credits& c) {
    return {
        "Änderungen in Version 1.0 (Final) (2005-02-26) :",
        "- Statistik-Berechnung vervollständigt",
        "- Suchfunktion vereinfacht",
        "- Sortiermöglichkeiten erweitert",
        "- Link zu " + c.filmSiteName + " erneuert",
        "- Abfragen nach Änderung der Datei erweitert",
        "",
        "Änderungen in Version 0.2 (RC) (2004-10-xx) :",
        "- 3 Bugs in der Statistik behoben",
        "- Dateiname wird nach dem Laden / Speichern in der Titelleiste angezeigt",
        "- Export der Datei ins Excel-Format (*.dif) möglich",
        "- Export der Datei ins Excel-Format (*.xls) möglich",
        "- Export der Datei ins HTML-Format (*.html, *.htm) möglich",
        "- Film-, Spiele- und Verleihliste: komplette Zeile bei Doppelklick auf Liste",
        "- Infofenster (Programminfo) geändert",
        "- Link auf " + c.filmSiteAddress + " gesetzt",
        "- Statistik erweitert",
        "- Statistik kann in die Windows-Zwischenablage kopiert werden",
        "- Suche nach Filmen & Spielen möglich",
        "- Tabellarische Übersicht: Detailansicht bei Doppelklick auf die Tabelle",
        "- Tastaturkürzel erweitert",
        "- Übersicht der Tastaturkürzel",
        "- Wunschlisten für Filme und Spiele können ausgeblendet werden",
        "",
        "Änderungen in Version 0.1b (Beta) (2004) :",
        "- Export der Datei ins Textdatei-Format (*.txt) möglich",
        "- Filme sowie Spiele können einzeln in der Liste verschoben werden",
        "- Filme sowie Spiele können automatisch sortiert werden",
        "- Film- und Spielliste: Nummer des markierten Eintrages wird angezeigt",
        "- Laden einer Datei bei Doppelklick im Explorer",
        "  ( sofern Dateityp-Registrierung existiert )",
        "- Statistik verfügbar",
        "- Tabellarische Übersicht der Filme & Spiele (Excel-like)",
        "",
        "Erster Relaese: Version 0.1a (Beta-Version) (2004)",
    };
}

std::vector<std::string> ShortcutActionLines() {
    // The number of dots is set by hand for each action and is not worked out from the text's
    // length: "Suche" takes 57, "neue Datei" 49. New wording therefore needs a new number. It must
    // not be negative, since it is converted to an unsigned length.
    const auto dotted = [](const char* action, int dots) { return std::string(action) + std::string(dots, '.'); };
    return {
        dotted("neue Datei", 49),
        dotted("Datei öffnen", 47),
        dotted("Datei speichern", 42),
        "",
        dotted("Export in Textdatei", 37),
        dotted("Export in HTML-Datei", 32),
        "",
        dotted("Programm beenden", 36),
        "",
        dotted("Film hinzufügen", 43),
        dotted("Spiel hinzufügen", 41),
        "",
        dotted("Suche", 57),
        "",
        dotted("Filme alphabetisch sortieren", 23),
        dotted("Filme nach CD-Format sortieren", 18),
        "",
        dotted("Spiele alphabetisch sortieren", 22),
        "",
        dotted("Verleihliste ein- / ausblenden", 22),
        dotted("Wunschlisten ein- / ausblenden", 18),
        "",
        dotted("Optionen", 53),
        "",
        dotted("Programminfo", 46),
    };
}

// Has 25 entries, as ShortcutActionLines has; a row or gap added to one list has to be added to
// the other at the same place, or all later keys stand beside the wrong action.
std::vector<std::string> ShortcutKeyLines() {
    return {
        "[ STRG ] + [ N ]",
        "[ STRG ] + [ O ]",
        "[ STRG ] + [ S ]",
        "",
        "[ STRG ] + [ T ]",
        "[ STRG ] + [ H ]",
        "",
        "[ ALT ] + [ F 4 ]",
        "",
        "[ STRG ] + [ ALT ] + [ F ]",
        "[ STRG ] + [ ALT ] + [ S ]",
        "",
        "[ F 3 ]",
        "",
        "[ F 5 ]  ( Filmliste markiert )",
        "[ F 6 ]  ( Filmliste markiert )",
        "",
        "[ F 5 ]  ( Spieleliste markiert )",
        "",
        "[ F 11 ]",
        "[ F 12 ]",
        "",
        "[ F 10 ]",
        "",
        "[ F 1 ]",
    };
}

std::string FilmSearchAddress(const Credits& c, const std::string& title) {
    std::string encoded;
    for (const char ch : title) {
        // The title is encoded byte by byte, so a UTF-8 letter gives one group per byte: "ä"
        // becomes "%C3%A4" and a blank "%20". Without the cast a byte above 127 could be negative
        // and print as more than two digits.
        const auto byte = static_cast<unsigned char>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += ch;
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            encoded += hex;
        }
    }
    // The token goes in as it is, so it must hold no character with a meaning in a query. An empty
    // title leaves "&wort=" without a value.
    return c.filmSiteAddress + "/megasuche.php4?PHPSESSID=" + c.filmSiteSessionToken + "&wort=" + encoded + "&x=0&y=0";
}
