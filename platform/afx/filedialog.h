// The class library's Save As dialog. UI thread only.
#pragma once

#include <string>
#include <vector>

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
  CString GetPathName() const { return m_fileName.data(); }

  OPENFILENAMEA m_ofn{};

 private:
  CWnd* m_pParentWnd;
  std::string m_strFilter;  // with the '|' turned into NULs
  CString m_strDefExt;
  // Room for any path the dialog can deliver (an existing folder, at most
  // 4,096 bytes, and a name of up to 32,767 characters, one byte each in
  // 1250), so none is cut and one too long for the system reaches the open,
  // which tells why it fails.
  std::vector<char> m_fileName = std::vector<char>(64 * 1024);
};
