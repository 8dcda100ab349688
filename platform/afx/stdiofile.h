// The class library's buffered text file, for writing. The file is written
// beside its destination and moved over it only when complete, so a failed
// write never destroys an earlier file and never leaves a partial one. Only
// where the folder takes no new file, or (being sticky) lets this user
// replace none, is a writable destination written in place; a destination
// this user may not write is refused.
#pragma once

#include <string>

#include "platform/afx/exception.h"

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeCreate = 0x1000,
    typeText = 0x4000,
  };
};

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  // A file still open here was abandoned by an exception: discard it.
  ~CStdioFile();
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // Only modeCreate | modeWrite [| typeText] is supported. On failure returns
  // FALSE and, when given, fills `pError`.
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // Writes the text; in text mode each "\n" goes out as "\r\n". Throws
  // CFileException when the file cannot take it.
  void WriteString(LPCSTR lpsz);
  // Flushes and puts the file in place. Throws CFileException on failure,
  // after discarding what was written.
  void Close();

 private:
  void Flush();
  [[noreturn]] void Fail(int error);
  void Discard();

  int m_fd = -1;
  bool m_bText = false;
  std::string m_buffer;
  std::string m_strTarget;     // the destination, symlinks resolved
  std::string m_strTemporary;  // the file being written, or empty when in place
  CString m_strFileName;       // as the caller named it, for messages
};
