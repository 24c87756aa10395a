#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "data/file_error.h"
#include "export/spreadsheet_app.h"
#include "support/test_files.h"

namespace {

struct ReadBack {
    std::string sheetName;
    std::vector<std::vector<std::string>> rows;
};

bool ReadersInstalled() {
    return std::system("/usr/bin/python3 -c 'import xlrd, openpyxl' > /dev/null 2>&1") == 0;
}

// What xlrd or openpyxl find in the file.
ReadBack Read(const TempDir& dir, const std::string& path) {
    const std::string out = dir.file("cells.txt");
    const std::string command = "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/export/read_workbook.py' '" + path +
                                "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    ReadBack back;
    std::istringstream in(ReadBytes(out));
    std::getline(in, back.sheetName);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t sep; (sep = line.find('\x1f', start)) != std::string::npos; start = sep + 1) {
            cells.push_back(line.substr(start, sep - start));
        }
        cells.push_back(line.substr(start));
        back.rows.push_back(cells);
    }
    return back;
}

// Fills a workbook the way the export does: the first sheet, column by column.
void Save(const std::vector<std::vector<std::string>>& grid, const std::string& path) {
    SpreadsheetApplication app;
    app.workbooks.Add(kWorksheetTemplate);
    Worksheet& sheet = app.workbooks(1).WorkSheets(1);
    sheet.Name = "My Sheet Name";
    for (std::size_t c = 0; c < grid.front().size(); ++c) {
        for (std::size_t r = 0; r < grid.size(); ++r) sheet.SetCell(static_cast<int>(r + 1), static_cast<int>(c + 1), grid[r][c]);
    }
    app.workbooks(1).SaveAs(path);
    app.DisplayAlerts = false;
    app.Quit();
}

std::vector<std::vector<std::string>> Films(int count) {
    std::vector<std::vector<std::string>> grid = {{"#", "Film", "CDs", "CD-Format", "Genre", "Kommentar"}};
    for (int i = 1; i <= count; ++i) {
        grid.push_back({std::to_string(i), "Film Nummer " + std::to_string(i), "2", "DVD", "Drama", "Kommentar " + std::to_string(i % 97)});
    }
    return grid;
}

class Workbooks : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!ReadersInstalled()) GTEST_SKIP() << "python3-xlrd and python3-openpyxl are not installed";
    }
    TempDir dir;
    std::string path(const char* base) const { return dir.file(std::string(base) + GetParam()); }
};

TEST_P(Workbooks, ThreeFilmsCellByCell) {
    auto grid = Films(3);
    grid[1][1] = "Die Brücke – 5 € für Öl";
    grid[2][5] = "";  // an empty field stays an empty cell
    grid[3][1] = std::string(255, 'T');
    Save(grid, path("filme"));
    const ReadBack back = Read(dir, path("filme"));
    EXPECT_EQ(back.sheetName, "My Sheet Name");
    ASSERT_EQ(back.rows.size(), 4u);
    EXPECT_EQ(back.rows, grid);
}

TEST_P(Workbooks, ThreeGames) {
    const std::vector<std::vector<std::string>> grid = {
        {"#", "Spiel", "CDs", "Genre", "Kommentar"}, {"1", "Doom", "1", "3D-Shooter", "alt"},
        {"2", "Myst", "2", "Adventure", ""}, {"3", "Ölrausch", "1", "Rennspiel", "x"}};
    Save(grid, path("spiele"));
    const ReadBack back = Read(dir, path("spiele"));
    EXPECT_EQ(back.sheetName, "My Sheet Name");
    EXPECT_EQ(back.rows, grid);
}

// Far past the size of one string-table record, so the table continues over many records.
TEST_P(Workbooks, SixtyThousandFilms) {
    const auto grid = Films(60000);
    Save(grid, path("viele"));
    const ReadBack back = Read(dir, path("viele"));
    ASSERT_EQ(back.rows.size(), 60001u);
    EXPECT_EQ(back.rows, grid);
}

INSTANTIATE_TEST_SUITE_P(Formats, Workbooks, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(WorkbookFailure, AFailedSaveKeepsTheOldFile) {
    TempDir dir;
    for (const char* name : {"alt.xls", "alt.xlsx"}) {
        const std::string path = dir.file(name);
        WriteBytes(path, "alte Datei");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        const ChildResult result = FileErrorInChild({.unprivileged = true}, [&] { Save(Films(3), path); });
        ::chmod(dir.path().c_str(), 0777);
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_EQ(result.message, "Die Datei \"" + path + "\" kann nicht erstellt werden: Zugriff verweigert.");
        EXPECT_EQ(ReadBytes(path), "alte Datei");
    }
    EXPECT_EQ(dir.listing(), "alt.xls\nalt.xlsx\n");
}

}  // namespace
