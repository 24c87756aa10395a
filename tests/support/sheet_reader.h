#pragma once

#include <string>
#include <vector>

// The programs a person opens our tables with, run by tests/export/read_workbook.py.
enum class SheetReader { Python, LibreOffice, Gnumeric };

// Why the reader cannot run on this machine; empty when it can.
std::string MissingReader(SheetReader reader);

// A sheet as the reader found it. Each cell is its kind and its text: "s" text, "n"
// number, "?" a reader that does not tell; an empty cell is "".
struct ReadBack {
    std::string sheetName;  // "?" where the reader does not tell
    std::vector<std::vector<std::string>> rows;
};

ReadBack ReadSheet(SheetReader reader, const std::string& path);

// The cells of one line that a reader script printed, split at the unit separator.
std::vector<std::string> ReaderCells(const std::string& line);
