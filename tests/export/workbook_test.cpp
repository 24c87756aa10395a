#include <gtest/gtest.h>
#include <sys/stat.h>

#include "data/file_error.h"
#include "export/workbook.h"
#include "support/sheet_reader.h"
#include "support/test_files.h"

namespace {

using Grid = std::vector<std::vector<SheetCell>>;

void Save(const Grid& grid, const std::string& path) { SaveWorkbook(SheetTable{"My Sheet Name", grid}, path); }

// The cells as a reader reports them: kind and text ("?" where the reader does not
// tell), without the empty cells at the end of a row.
std::vector<std::vector<std::string>> Expected(const Grid& grid, bool kindsTold = true) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : grid) {
        auto& cells = rows.emplace_back();
        for (const SheetCell& cell : row) {
            std::string text;
            if (const auto* number = std::get_if<double>(&cell)) {
                text.append(1, kindsTold ? 'n' : '?').append(std::to_string(static_cast<long long>(*number)));
            } else if (!IsEmptyCell(cell)) {
                text.append(1, kindsTold ? 's' : '?').append(std::get<std::string>(cell));
            }
            cells.push_back(text);
        }
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
    }
    return rows;
}

// The running number a number, every field text.
Grid Films(int count) {
    Grid grid = {{"#", "Film", "CDs", "CD-Format", "Genre", "Kommentar"}};
    for (int i = 1; i <= count; ++i) {
        grid.push_back({static_cast<double>(i), "Film Nummer " + std::to_string(i), "2", "DVD", "Drama",
                        "Kommentar " + std::to_string(i % 97)});
    }
    return grid;
}

// Umlauts, the euro sign, quotes, texts that look like numbers or formulas, and the
// format's own character codes typed as text.
Grid TrickyFilms() {
    Grid grid = Films(6);
    grid[1][1] = "Die Brücke – 5 € für Öl";
    grid[1][5] = "";  // an empty field stays an empty cell
    grid[2][1] = "Say \"Hi\" & <b>'s";
    grid[2][2] = "007";
    grid[3][1] = "=1+1";
    grid[3][2] = "1e3";
    grid[4][1] = "_x000D_ und _x0041_x0042_";
    grid[4][3] = "a_x00_b_X1_c_x_d";
    grid[4][4] = "_x005F_";
    grid[5][1] = std::string(255, 'T');
    grid[6][1] = " führend und folgend ";
    return grid;
}

class Workbooks : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (const std::string missing = MissingReader(SheetReader::Python); !missing.empty()) GTEST_SKIP() << missing;
    }
    TempDir dir;
    std::string path(const char* base) const { return dir.file(std::string(base) + GetParam()); }
};

TEST_P(Workbooks, EveryCellAsWrittenNumbersAsNumbers) {
    const Grid grid = TrickyFilms();
    Save(grid, path("filme"));
    const ReadBack back = ReadSheet(SheetReader::Python, path("filme"));
    EXPECT_EQ(back.sheetName, "My Sheet Name");
    ASSERT_EQ(back.rows.size(), 7u);
    EXPECT_EQ(back.rows, Expected(grid));
}

TEST_P(Workbooks, ThreeGames) {
    const Grid grid = {{"#", "Spiel", "CDs", "Genre", "Kommentar"},
                       {1.0, "Doom", "1", "3D-Shooter", "alt"},
                       {2.0, "Myst", "2", "Adventure", ""},
                       {3.0, "Ölrausch", "1", "Rennspiel", "x"}};
    Save(grid, path("spiele"));
    const ReadBack back = ReadSheet(SheetReader::Python, path("spiele"));
    EXPECT_EQ(back.sheetName, "My Sheet Name");
    EXPECT_EQ(back.rows, Expected(grid));
}

// Far past the size of one string-table record, so the table continues over many records.
TEST_P(Workbooks, SixtyThousandFilms) {
    const auto grid = Films(60000);
    Save(grid, path("viele"));
    const ReadBack back = ReadSheet(SheetReader::Python, path("viele"));
    ASSERT_EQ(back.rows.size(), 60001u);
    EXPECT_EQ(back.rows, Expected(grid));
}

// The spreadsheet programs of the desktop read the same cells.
TEST_P(Workbooks, LibreOfficeReadsEveryCell) {
    if (const std::string missing = MissingReader(SheetReader::LibreOffice); !missing.empty()) GTEST_SKIP() << missing;
    const Grid grid = TrickyFilms();
    Save(grid, path("filme"));
    const ReadBack back = ReadSheet(SheetReader::LibreOffice, path("filme"));
    EXPECT_EQ(back.sheetName, "My Sheet Name");
    EXPECT_EQ(back.rows, Expected(grid));
}

TEST_P(Workbooks, GnumericReadsEveryCell) {
    if (const std::string missing = MissingReader(SheetReader::Gnumeric); !missing.empty()) GTEST_SKIP() << missing;
    Grid grid = TrickyFilms();
    // gnumeric takes the format's character codes in .xlsx text literally, "_x005F_" too.
    if (std::string_view(GetParam()) == ".xlsx") grid.erase(grid.begin() + 4);
    Save(grid, path("filme"));
    EXPECT_EQ(ReadSheet(SheetReader::Gnumeric, path("filme")).rows, Expected(grid, false));
}

INSTANTIATE_TEST_SUITE_P(Formats, Workbooks, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& format) { return std::string(format.param + 1); });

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
