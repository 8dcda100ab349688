// A report-style list view and its header without a display: the rows and
// columns of ListRows, and the widths the program gives the columns. Nothing
// is shown, so nothing is selected, and no font measures a text.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/headless/windows.h"
#include "platform/win/list_messages.h"
#include "platform/win/styles.h"
#include "platform/win/text_copy.h"

namespace headless {
namespace {

// The entry at an index in widths belongs to the column at that index in rows, so a change to the
// set of columns must update both.
struct ListView final : ClassData {
  ListRows rows;
  std::vector<int> widths;  // of each column
  HWND header = nullptr;
};

// Under the window lock.
ListView* ListOf(HWND window) {
  WindowRecord* w = Find(window);
  // The class is checked before the cast, because another class's data is not a ListView. The
  // answer is also null while the window is still being created and has no data yet.
  return w && w->windowClass == &kListViewClass ? static_cast<ListView*>(w->data.get()) : nullptr;
}

void CreateListView(HWND window) {
  auto list = std::make_unique<ListView>();
  // The header keeps no data of its own: HeaderProc finds the rows through this parent. As a child
  // it is destroyed along with the list.
  list->header = CreateWindowRecord(kHeaderClass, WS_CHILD | WS_VISIBLE, "", window);
  Find(window)->data = std::move(list);
}

LRESULT InsertColumn(ListView& list, int column, const LVCOLUMNA& c) {
  NewColumn added = ColumnToInsert(list.rows, column, c);
  list.rows.InsertColumn(added.column, std::move(added.title), added.fmt);
  // Uses the position ColumnToInsert gave, as the rows do, so both stay in step: widths {50, 80}
  // with 60 added at 1 become {50, 60, 80}.
  list.widths.insert(list.widths.begin() + added.column, added.width);
  return added.column;
}

// A width in pixels; fitting a column to its texts needs a font, which
// there is none of here.
BOOL SetColumnWidth(ListView& list, int column, int width) {
  if (column < 0 || column >= list.rows.ColumnCount() || width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    return FALSE;
  // The two autosize values are negative as well, so they must be refused above, or they would end
  // up here as width 0.
  list.widths[size_t(column)] = std::max(width, 0);
  return TRUE;
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // SendMessageA already holds this lock, which is recursive; a call through CallWindowProcA may
  // not. Other threads can run this procedure, so it must answer from data under the lock alone.
  std::lock_guard lock(WindowLock());
  ListView* list = ListOf(window);
  if (!list) return DefWindowProcA(window, message, wParam, lParam);
  ListRows& rows = list->rows;
  auto* item = reinterpret_cast<LVITEMA*>(lParam);
  switch (message) {
    case LVM_GETITEMCOUNT: return rows.RowCount();
    case LVM_INSERTITEMA: {
      // A null or refused item gives -1, which is also the answer to the sender.
      const int row = item ? RowToInsert(rows, *item) : -1;
      if (row >= 0) rows.InsertRow(row, ItemText(*item));
      return row;
    }
    case LVM_SETITEMTEXTA:
      if (!item || !CellExists(rows, int(wParam), item->iSubItem)) return FALSE;
      rows.SetCell(int(wParam), item->iSubItem, GivenText(item->pszText));
      return TRUE;
    case LVM_GETITEMTEXTA:
      // Also keeps a negative size from turning into a huge size_t below.
      if (!item || item->cchTextMax <= 0) return 0;
      return LRESULT(CopyToBuffer(CellText(rows, int(wParam), item->iSubItem), item->pszText, size_t(item->cchTextMax)));
    case LVM_DELETEALLITEMS: rows.ClearRows(); return TRUE;
    case LVM_INSERTCOLUMNA: {
      const auto* column = reinterpret_cast<const LVCOLUMNA*>(lParam);
      return column ? InsertColumn(*list, int(wParam), *column) : -1;
    }
    // The width is a signed low word: 0xFFFF must read as -1, LVSCW_AUTOSIZE, and not as 65535
    // pixels.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(*list, int(wParam), SHORT(LOWORD(DWORD_PTR(lParam))));
    case LVM_GETCOLUMNWIDTH: {
      const int column = int(wParam);
      return column >= 0 && column < rows.ColumnCount() ? list->widths[size_t(column)] : 0;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(list->header);
    case LVM_GETNEXTITEM: return -1;
    case LVM_GETITEMSTATE: return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard lock(WindowLock());
  const WindowRecord* w = Find(window);
  // Looked up for each message, so the header always describes the list's current columns. A
  // header whose parent is no list gets default processing.
  ListView* list = w ? ListOf(w->parent) : nullptr;
  if (!list) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case HDM_GETITEMCOUNT: return list->rows.ColumnCount();
    case HDM_GETITEMA: {
      auto* item = reinterpret_cast<HDITEMA*>(lParam);
      const int column = int(wParam);
      // Checked against the rows' column count, which also bounds the index into widths.
      if (!item || column < 0 || column >= list->rows.ColumnCount()) return FALSE;
      DescribeColumn(list->rows.ColumnAt(column), list->widths[size_t(column)], *item);
      return TRUE;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

const WindowClass kListViewClass = {WC_LISTVIEWA, &ListViewProc, &CreateListView};
// Needs no create function, since a header's answers come from its parent's data.
const WindowClass kHeaderClass = {WC_HEADERA, &HeaderProc, nullptr};

}  // namespace headless
