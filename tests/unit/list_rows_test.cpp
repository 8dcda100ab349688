/*
 * Checks the table of texts behind a list: where cells end up as rows and columns are inserted,
 * and how the widest text of a column is tracked. Tests compare the whole table at once, so a cell
 * that moved wrongly shows up even if it was not the one being set. Cells never set read as empty
 * text.
 */
#include "platform/win/list_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Every cell of every row, column by column.
std::vector<std::vector<std::string>> Cells(const ListRows& rows) {
  std::vector<std::vector<std::string>> cells(size_t(rows.RowCount()));
  for (int r = 0; r < rows.RowCount(); ++r)
    for (int c = 0; c < rows.ColumnCount(); ++c) cells[size_t(r)].emplace_back(rows.Cell(r, c));
  return cells;
}

ListRows FourColumns() {
  ListRows rows;
  // Inserting at the current column count appends, so the titles keep this order.
  for (const char* title : {"name", "version", "size", "date"}) rows.InsertColumn(rows.ColumnCount(), title, 0);
  return rows;
}

TEST(ListRows, CellsGoWhereTheyAreSetWhateverTheOrder) {
  ListRows rows = FourColumns();
  // b.dll starts as row 0 and becomes row 1 when a.dll is put in front; index 2 then equals the
  // row count, which appends.
  rows.InsertRow(0, "b.dll");
  rows.InsertRow(0, "a.dll");  // before the other
  rows.InsertRow(2, "c.dll");  // at the end
  rows.SetCell(0, 3, "17/12/2026");  // past cells the row does not hold yet
  rows.SetCell(0, 1, "1.2.3.4");
  rows.SetCell(1, 2, "4096");
  rows.SetCell(1, 2, "12");  // replaced by a shorter text
  rows.SetCell(2, 0, "");
  rows.SetCell(2, 1, std::string(300, 'x'));
  EXPECT_EQ(Cells(rows), (std::vector<std::vector<std::string>>{
                             {"a.dll", "1.2.3.4", "", "17/12/2026"},
                             {"b.dll", "", "12", ""},
                             {"", std::string(300, 'x'), "", ""},
                         }));
}

TEST(ListRows, AColumnInsertedBetweenOthersMovesTheCellsAfterIt) {
  ListRows rows;
  rows.InsertColumn(0, "name", 0);
  rows.InsertColumn(1, "size", 0);
  rows.InsertRow(0, "a.dll");
  rows.SetCell(0, 1, "4096");
  rows.InsertRow(1, "b.dll");  // holds one cell only
  // Only a.dll has a size to move, from column 1 to 2. b.dll holds nothing beyond its name, and
  // its row must cope with that.
  rows.InsertColumn(1, "version", 0);
  rows.InsertColumn(3, "date", 0);  // appended: nothing moves
  EXPECT_EQ(rows.ColumnAt(1).title, "version");
  EXPECT_EQ(Cells(rows), (std::vector<std::vector<std::string>>{{"a.dll", "", "4096", ""}, {"b.dll", "", "", ""}}));
}

TEST(ListRows, EachColumnKnowsItsWidestTextByTheAdvances) {
  ListRows rows = FourColumns();
  std::array<int, 256> advance{};
  advance.fill(1);
  advance['W'] = 5;
  rows.SetAdvances(advance);
  rows.InsertRow(0, "WW");   // 10
  rows.InsertRow(1, "abc");  // 3
  rows.SetCell(1, 2, "12345");
  EXPECT_EQ(rows.Widest(0), 10);
  EXPECT_EQ(rows.Widest(1), 0);
  EXPECT_EQ(rows.Widest(2), 5);

  // "WW" drops from 10 to 2, so "abc" with 3 becomes the widest: a kept maximum would be wrong
  // after a font change.
  advance['W'] = 1;  // another font: every width is measured again
  rows.SetAdvances(advance);
  EXPECT_EQ(rows.Widest(0), 3);

  // Clearing the rows keeps the columns but must forget their widths.
  rows.ClearRows();
  EXPECT_EQ(rows.RowCount(), 0);
  EXPECT_EQ(rows.ColumnCount(), 4);
  EXPECT_EQ(rows.Widest(0), 0);
}

}  // namespace
