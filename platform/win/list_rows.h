// The data of a report-style list view, kept apart from any window system:
// its columns, its rows and the widest text of each column.
//
// Texts are code page 1250, each row one string of its cells joined by NULs
// (a cell comes from a C string, so it holds none): a few dozen bytes a row,
// where a string for each cell took four times as much. Each column keeps
// the width of its widest text as cells are set, so that fitting it costs
// the same for any number of rows. Not locked: its owner guards it.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class ListRows {
 public:
  struct Column {
    std::string title;
    int fmt;
  };

  int RowCount() const { return int(m_rows.size()); }
  int ColumnCount() const { return int(m_columns.size()); }
  const Column& ColumnAt(int column) const { return m_columns.at(size_t(column)); }
  // The text of a cell of a row that exists; empty where the row holds
  // fewer cells.
  std::string_view Cell(int row, int column) const;
  int Widest(int column) const { return m_widest.at(size_t(column)); }

  // A row at `row` (0 to RowCount()) whose first cell is `text`.
  void InsertRow(int row, std::string_view text);
  // Sets a cell of a row that exists; cells the row does not hold yet are
  // empty ones before it.
  void SetCell(int row, int column, std::string_view text);
  // A column at `column` (0 to ColumnCount()); every row gets an empty cell there.
  void InsertColumn(int column, std::string title, int fmt);
  // No rows; the columns stay.
  void ClearRows();
  // The advance of each byte's character in the list's font; every width is
  // measured again by it.
  void SetAdvances(const std::array<int, 256>& advance);

 private:
  void NoteWidth(int column, std::string_view text);

  std::vector<Column> m_columns;
  // A deque grows without copying the rows it holds.
  std::deque<std::string> m_rows;
  std::array<int, 256> m_advance{};
  std::vector<int> m_widest;  // of each column's texts
};
