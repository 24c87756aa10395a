/*
 * Checks how CellTable closes rows: a row of empty cells alone vanishes, empty cells at a row's
 * end are not counted, and a kept row remembers the line number given to endRow.
 */
#include "import/cell_table.h"

#include <gtest/gtest.h>

TEST(CellTable, KeepsRowsOfCellsAndDropsEmptyRows) {
    CellTable table;
    table.addCell("Alien");
    table.addCell("2");
    table.endRow(1);
    table.addCell("");
    table.addCell("");
    table.endRow(2);  // a row of separators only
    table.addCell("Brazil (1985)");
    table.addCell("");
    table.addCell("Kommentar");
    table.addCell("");
    table.endRow(4);

    ASSERT_EQ(table.rows(), 2u);
    EXPECT_EQ(table.columns(), 3u);
    EXPECT_EQ(table.cells(0), 2u);
    EXPECT_EQ(table.cells(1), 3u);  // the empty cell at its end is no column
    EXPECT_EQ(table.cell(0, 0), "Alien");
    // Column 2 lies past this row's two cells.
    EXPECT_EQ(table.cell(0, 2), "");
    EXPECT_EQ(table.cell(1, 0), "Brazil (1985)");
    EXPECT_EQ(table.cell(1, 2), "Kommentar");
    EXPECT_EQ(table.line(1), 4u);
}
