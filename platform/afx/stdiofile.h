// The class library's buffered text file, for writing. In text mode each
// "\n" goes out as "\r\n". A file opened by name replaces its destination
// whole, only once all of it is written (platform/win/file_replacement.h
// says how, and which destinations are refused); a file made on a stream
// writes through the stream. Failures raise CFileException.
#pragma once

#include <cstdio>

#include "platform/afx/exception.h"
#include "platform/win/file_replacement.h"

class CFile {
 public:
  enum OpenFlags : UINT {
    modeWrite = 0x0001,
    modeCreate = 0x1000,
    typeText = 0x4000,
  };
};

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  // Writes text to `stream`, which stays the caller's: Close() flushes it.
  explicit CStdioFile(FILE* stream) : m_pStream(stream), m_bText(true) {}
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // Only modeCreate | modeWrite [| typeText] is supported. On failure returns
  // FALSE and, when given, fills `pError`; nothing has been written then.
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // The name that failures are told with.
  void SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }
  // Writes the text; in text mode each "\n" goes out as "\r\n". Throws
  // CFileException when the file cannot take it; the file is then discarded.
  void WriteString(LPCSTR lpsz);
  // Puts the file in place (or flushes the stream). Throws CFileException
  // when that fails; a file opened by name then keeps its earlier bytes.
  // A file never closed is discarded.
  void Close();

 private:
  FileReplacement m_replacement;
  FILE* m_pStream = nullptr;
  bool m_bOpen = false;
  bool m_bText = false;
  CString m_strFileName;
};
