/*
 * Turns list view calls into window messages: arguments are packed into a structure on the
 * caller's stack, whose address travels in the message, and the reply is cast back to the result.
 * The structure need only live until SendMessage returns.
 */
#include "platform/afx/controls.h"

#include "platform/afx/temporary.h"

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEMA item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.state = nState;
  item.stateMask = nStateMask;
  // The field is non-const because the same structure also receives text; an insertion only reads
  // it.
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return int(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return BOOL(SendMessage(LVM_SETITEMTEXTA, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Asks with a buffer on the stack, which holds nearly every cell, then
  // with a growing one until the whole text fits.
  char small[256];
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = small;
  item.cchTextMax = sizeof small;
  int length = int(SendMessage(LVM_GETITEMTEXTA, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
  // A reply that fills the buffer may have been cut, so it is not accepted: with 256 bytes, 254
  // characters are returned at once, but 255 lead to a second request with 512.
  if (length >= 0 && length < item.cchTextMax - 1) return CString(small, length);
  CString text;
  for (int size = 2 * sizeof small;; size *= 2) {
    item.pszText = text.GetBuffer(size);
    item.cchTextMax = size;
    length = int(SendMessage(LVM_GETITEMTEXTA, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
    // Cuts the string to the characters received; a negative length would make it measure up to
    // the NUL instead.
    text.ReleaseBuffer(length);
    if (length < size - 1) return text;
  }
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_TEXT;
  column.fmt = nFormat;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  // -1 means no width was given, so the mask leaves cx out.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  return int(SendMessage(LVM_INSERTCOLUMNA, WPARAM(nCol), reinterpret_cast<LPARAM>(&column)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  const auto header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  return TemporaryObject<CHeaderCtrl, &CHeaderCtrl::m_hWnd>(header, ::IsWindow);
}
