// What a list view's messages carry, read the same by every window system
// that has a list: which row an insertion takes, which cells a text may go
// to, what a new column is, and how the header describes a column.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/win/commctrl.h"
#include "platform/win/list_rows.h"
#include "platform/win/text_copy.h"

// A text a message gives: none for null and for LPSTR_TEXTCALLBACKA, which
// asks the owner for the text instead.
inline std::string_view GivenText(LPCSTR text) {
  if (!text || text == LPSTR_TEXTCALLBACKA) return {};
  return text;
}

// An item's text where its mask says it carries one (LVM_INSERTITEMA).
inline std::string_view ItemText(const LVITEMA& item) {
  return (item.mask & LVIF_TEXT) ? GivenText(item.pszText) : std::string_view();
}

// Where LVM_INSERTITEMA puts its row: -1 (failure) for a sub-item, else
// iItem brought within 0 to the row count.
inline int RowToInsert(const ListRows& rows, const LVITEMA& item) {
  return item.iSubItem != 0 ? -1 : std::clamp(item.iItem, 0, rows.RowCount());
}

// Whether LVM_SETITEMTEXTA may set the cell: a row that exists, and a
// column that does (the first, even before any column is inserted).
inline bool CellExists(const ListRows& rows, int row, int subItem) {
  return row >= 0 && row < rows.RowCount() && subItem >= 0 && subItem < std::max(rows.ColumnCount(), 1);
}

// The text LVM_GETITEMTEXTA gives: empty outside the rows.
inline std::string_view CellText(const ListRows& rows, int row, int column) {
  return row >= 0 && row < rows.RowCount() && column >= 0 ? rows.Cell(row, column) : std::string_view();
}

// The column LVM_INSERTCOLUMNA inserts: its place (within 0 to the column
// count), its title, its alignment (the first column is always
// left-aligned) and its width.
struct NewColumn {
  int column;
  std::string title;
  int fmt;
  int width;
};
inline NewColumn ColumnToInsert(const ListRows& rows, int column, const LVCOLUMNA& c) {
  column = std::clamp(column, 0, rows.ColumnCount());
  std::string title((c.mask & LVCF_TEXT) ? GivenText(c.pszText) : std::string_view());
  const int fmt = (c.mask & LVCF_FMT) && column > 0 ? c.fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
  return {column, std::move(title), fmt, (c.mask & LVCF_WIDTH) ? std::max(c.cx, 0) : 0};
}

// HDM_GETITEMA's answer for a column `width` pixels wide: what the item's
// mask asks for.
inline void DescribeColumn(const ListRows::Column& c, int width, HDITEMA& item) {
  if ((item.mask & HDI_TEXT) && item.cchTextMax > 0) CopyToBuffer(c.title, item.pszText, size_t(item.cchTextMax));
  if (item.mask & HDI_WIDTH) item.cxy = width;
  if (item.mask & HDI_FORMAT) item.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
}
