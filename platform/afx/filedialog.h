// The class library's Save As dialog. UI thread only.
#pragma once

#include <string>

#include "platform/afx/cstring.h"
#include "platform/win/commdlg.h"

class CWnd;

class CFileDialog {
 public:
  // Only the save form exists here. `lpszFilter` is "Desc|Pattern|...||".
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;

  // IDOK when the user chose a name, else IDCANCEL.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return m_szFileName; }

  OPENFILENAMEA m_ofn{};

 private:
  CWnd* m_pParentWnd;
  std::string m_strFilter;  // with the '|' turned into NULs
  CString m_strDefExt;
  // Room for any path the file system allows, so none is cut.
  char m_szFileName[4096 + 1]{};
};
