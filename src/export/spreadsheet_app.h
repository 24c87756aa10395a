#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/sheet_table.h"

// A small spreadsheet application of our own with the automation surface the Excel
// export drives: an application with Visible and DisplayAlerts, its workbooks, a
// workbook's first worksheet with Name and Cells, SaveAs and Quit. SaveAs writes the
// workbook itself: ".xlsx" as Office Open XML, anything else as an Excel 97-2003 file.
class Worksheet {
public:
    std::string Name = "Sheet1";
    // Row and column count from 1, as in the spreadsheet; text is UTF-8.
    void SetCell(int row, int column, SheetCell value);
    const SheetTable& table();

private:
    SheetTable table_;
};

class Workbook {
public:
    Worksheet& WorkSheets(int index);
    // Writes the workbook under path, replacing a file there only once it is complete.
    // Throws FileError naming the file and the reason.
    void SaveAs(const std::string& path);

private:
    Worksheet sheet_;
};

class Workbooks {
public:
    Workbook& Add(int templateKind);
    Workbook& operator()(int index);

private:
    std::vector<std::unique_ptr<Workbook>> books_;
};

class SpreadsheetApplication {
public:
    bool Visible = false;
    bool DisplayAlerts = true;
    Workbooks workbooks;
    // Ends the application: its workbooks are released.
    void Quit();
};

// Whether SaveAs writes path as Office Open XML (".xlsx", any case).
bool SavesAsXlsx(const std::string& path);

// The -4167 of the worksheet template: a workbook with one worksheet.
constexpr int kWorksheetTemplate = -4167;
