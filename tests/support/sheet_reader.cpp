/*
 * Reads a sheet back by running read_workbook.py with a chosen reader and splitting what it prints
 * into cells. MissingReader finds out beforehand whether the programs needed are installed.
 * ReadSheet then sends the script's output to a scratch file, takes the first line as the sheet
 * name and gives each further line to ReaderCells as one row.
 */
#include "support/sheet_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/test_files.h"

namespace {

// Discards the output; only exit status 0 counts as success.
bool Runs(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// LibreOffice keeps its user profile in a folder of its own for this test run, so
// nothing of the person's settings takes part and nothing is left behind.
const std::string& LibreOfficeProfile() {
    // Made at the first LibreOffice read, shared by the later ones and removed when the test
    // program exits.
    static const TempDir profile;
    return profile.path();
}

std::string ReaderOption(SheetReader reader) {
    switch (reader) {
        case SheetReader::Python:
            return "--reader python";
        case SheetReader::LibreOffice:
            return "--reader libreoffice --profile '" + LibreOfficeProfile() + "'";
        case SheetReader::Gnumeric:
            return "--reader gnumeric";
    }
    return {};
}

}  // namespace

std::string MissingReader(SheetReader reader) {
    switch (reader) {
        case SheetReader::Python:
            if (!Runs("/usr/bin/python3 -c 'import xlrd, openpyxl'"))
                return "python3-xlrd and python3-openpyxl are not installed";
            break;
        case SheetReader::LibreOffice:
            if (!Runs("command -v soffice"))
                return "LibreOffice Calc (Debian package libreoffice-calc-nogui) is not installed";
            break;
        case SheetReader::Gnumeric:
            if (!Runs("command -v ssconvert")) return "ssconvert (Debian package gnumeric) is not installed";
            break;
    }
    return {};
}

ReadBack ReadSheet(SheetReader reader, const std::string& path) {
    const TempDir scratch;
    const std::string out = scratch.file("cells.txt");
    const std::string command = "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/export/read_workbook.py' " +
                                ReaderOption(reader) + " '" + path + "' > '" + out + "'";
    // A failing script is recorded but reading goes on; if it printed nothing, the sheet name and
    // the rows stay empty.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    ReadBack back;
    std::istringstream in(ReadBytes(out));
    std::getline(in, back.sheetName);
    for (std::string line; std::getline(in, line);) back.rows.push_back(ReaderCells(line));
    return back;
}

// An empty line is a row without cells, not a row with one empty cell. Elsewhere empty cells are
// kept: "sA", separator, separator, "n3" gives "sA", "" and "n3", and a separator at the end adds
// a last empty cell.
std::vector<std::string> ReaderCells(const std::string& line) {
    std::vector<std::string> cells;
    if (line.empty()) return cells;
    std::size_t start = 0;
    for (std::size_t sep; (sep = line.find('\x1f', start)) != std::string::npos; start = sep + 1) {
        cells.push_back(line.substr(start, sep - start));
    }
    cells.push_back(line.substr(start));
    return cells;
}
