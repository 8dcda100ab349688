/*
 * Creates the file list's columns from the title table and later sizes them; inserting must come
 * first, since fitting walks the header's existing items.
 */
#include "scan/file_columns.h"

#include "platform/afx/controls.h"

void InsertFileColumns(CListCtrl& list) {
  for (int i = 0; i < kFileColumnCount; ++i) list.InsertColumn(i, kFileColumnTitles[i], LVCFMT_LEFT, -1, -1);
}

void FitColumns(CListCtrl& list) {
  for (int i = 0;; ++i) {
    CHeaderCtrl* pHeader = list.GetHeaderCtrl();
    if (!pHeader || i >= pHeader->GetItemCount()) break;
    list.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
  }
}
