// The version texts of one file, read from its version resource.
#pragma once

#include "platform/afx/cstring.h"

class CFileVersion {
 public:
  CString m_strValue;
  CString m_strFileVersion;
  CString m_strProductVersion;

  // Fills the members from the file's version resource; silent on every
  // failure, which leaves the affected members as they were.
  void Read(LPCSTR lpszFileName, LPCSTR lpszLangCodePage, LPCSTR lpszValueName);
};
