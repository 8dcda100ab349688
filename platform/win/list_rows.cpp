#include "platform/win/list_rows.h"

#include <algorithm>

namespace {

// Where cell `column` of a row begins, or npos when the row holds fewer cells.
size_t CellStart(const std::string& cells, int column) {
  size_t begin = 0;
  for (int c = 0; c < column; ++c) {
    const size_t end = cells.find('\0', begin);
    if (end == std::string::npos) return std::string::npos;
    begin = end + 1;
  }
  return begin;
}

}  // namespace

std::string_view ListRows::Cell(int row, int column) const {
  const std::string& cells = m_rows[size_t(row)];
  const size_t begin = CellStart(cells, column);
  if (begin == std::string::npos) return {};
  return std::string_view(cells).substr(begin, cells.find('\0', begin) - begin);
}

void ListRows::InsertRow(int row, std::string_view text) {
  m_rows.insert(m_rows.begin() + row, std::string(text));
  NoteWidth(0, text);
}

void ListRows::SetCell(int row, int column, std::string_view text) {
  std::string& cells = m_rows[size_t(row)];
  // Where the cell begins, and how many missing cells come before it.
  size_t begin = 0, missing = 0;
  for (int c = 0; c < column; ++c) {
    const size_t end = cells.find('\0', begin);
    if (end == std::string::npos) {
      missing = size_t(column - c);
      begin = cells.size();
      break;
    }
    begin = end + 1;
  }
  const size_t end = missing ? begin : std::min(cells.find('\0', begin), cells.size());
  // Made afresh at its size: a string grown in place keeps up to twice the
  // room it needs.
  std::string updated;
  updated.reserve(cells.size() + missing - (end - begin) + text.size());
  updated.append(cells, 0, begin).append(missing, '\0').append(text).append(cells, end);
  cells.swap(updated);
  NoteWidth(column, text);
}

void ListRows::InsertColumn(int column, std::string title, int fmt) {
  m_columns.insert(m_columns.begin() + column, Column{std::move(title), fmt});
  m_widest.insert(m_widest.begin() + column, 0);
  for (std::string& cells : m_rows) {
    const size_t begin = CellStart(cells, column);
    if (begin != std::string::npos) cells.insert(begin, 1, '\0');
  }
}

void ListRows::ClearRows() {
  m_rows.clear();
  std::fill(m_widest.begin(), m_widest.end(), 0);
}

void ListRows::SetAdvances(const std::array<int, 256>& advance) {
  m_advance = advance;
  std::fill(m_widest.begin(), m_widest.end(), 0);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColumnCount(); ++c) NoteWidth(c, Cell(r, c));
}

// A text's width in the list's font, by the advance of each character: no
// narrower than the text drawn.
void ListRows::NoteWidth(int column, std::string_view text) {
  if (size_t(column) >= m_widest.size()) return;
  int width = 0;
  for (const unsigned char byte : text) width += m_advance[byte];
  m_widest[size_t(column)] = std::max(m_widest[size_t(column)], width);
}
