/*
 * Fills an OPENFILENAMEA in the constructor and runs the Save As dialog on it in DoModal. The
 * structure points into this object's own buffers, so a copy would still point at the original's;
 * the chosen path arrives in m_fileName.
 */
#include "platform/afx/filedialog.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/winapp.h"
#include "platform/afx/wnd.h"
#include "platform/win/msgbox.h"

CFileDialog::CFileDialog(BOOL, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_strDefExt(lpszDefExt) {
  if (lpszFileName) std::strncat(m_fileName.data(), lpszFileName, m_fileName.size() - 1);
  if (lpszFilter) {
    m_strFilter = lpszFilter;
    // "Text|*.txt||" becomes "Text\0*.txt\0\0", the list form the dialog expects.
    std::ranges::replace(m_strFilter, '|', '\0');
  }
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFilter = lpszFilter ? m_strFilter.c_str() : nullptr;
  m_ofn.lpstrFile = m_fileName.data();
  m_ofn.nMaxFile = DWORD(m_fileName.size());
  m_ofn.Flags = dwFlags;
  m_ofn.lpstrDefExt = lpszDefExt ? static_cast<LPCSTR>(m_strDefExt) : nullptr;
}

INT_PTR CFileDialog::DoModal() {
  // Without a parent the main window owns the dialog.
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_ofn.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  return GetSaveFileNameA(&m_ofn) ? IDOK : IDCANCEL;
}
