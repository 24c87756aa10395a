#pragma once

#include <string>
#include <vector>

#include "import/cell_table.h"
#include "import/import_error.h"

// Spreadsheet files: LibreOffice's .ods, Excel's .xlsx and .xls. The kind is told by
// the file's content, not by its name.

// The names of the workbook's sheets, in UTF-8, in their order. Throws ImportError
// for a file that is no workbook of these kinds or cannot be read.
std::vector<std::string> WorkbookSheets(const std::string& path);

// The cells of one sheet (0 = the first), each as the text a person sees: a number
// as its plain text (2, not 2.0; 2.5 as 2.5), a date or a formula's result as
// stored, repeated cells and rows expanded. Rows keep their sheet row number.
CellTable ReadWorkbookSheet(const std::string& path, std::size_t sheet, const ImportProgress& progress = {});

// Catalogue files of the Tellico collection manager (.tc): a zip with tellico.xml.
struct TellicoCatalogue {
    bool games = false;  // a game collection; otherwise films
    // A title row, then one row per entry: "Titel", "CD-Format" (medium; for games
    // "Plattform", the platform),
    // "Genre" (genres joined with ", "), "Kommentar", "CD-Anzahl" (discs, where present),
    // and "Ausgeliehen an" (the borrower) where the catalogue lends any entry.
    CellTable table;
    RowLoanDates loanDates;  // of the rows lent
};
TellicoCatalogue ReadTellico(const std::string& path, const ImportProgress& progress = {});

// Whether the file's first bytes are those of a zip (.ods, .xlsx, .tc) or of an
// OLE compound file (.xls).
bool LooksLikeZip(const std::string& path);
bool LooksLikeOle(const std::string& path);
