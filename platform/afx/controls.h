// Control classes. Their members send messages to the control's window, so
// they may be used from any thread: the UI thread carries them out.
#pragma once

#include "platform/afx/wnd.h"
#include "platform/win/commctrl.h"

class CStatic : public CWnd {};

class CButton : public CWnd {};

class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const { return int(SendMessage(HDM_GETITEMCOUNT)); }
  BOOL GetItem(int index, HDITEMA* item) const {
    return BOOL(SendMessage(HDM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(item)));
  }
};

class CListCtrl : public CWnd {
 public:
  int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
  int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  int InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
  BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
  // The whole text of a cell.
  CString GetItemText(int nItem, int nSubItem) const;
  BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
  // A sub-item given is not passed on: the list view keeps none for a column.
  int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL SetColumnWidth(int nCol, int cx) {
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), MAKELPARAM(WORD(cx), 0)));
  }
  int GetColumnWidth(int nCol) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(nCol))); }
  DWORD SetExtendedStyle(DWORD dwNewStyle) {
    return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle)));
  }
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // The list's header, as an object of the calling thread's own.
  CHeaderCtrl* GetHeaderCtrl();
};
