// The class library's exceptions, as far as the system meets them: a file
// error raised by CStdioFile, which the message dispatch shows to the user.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/win/msgbox.h"

class CException {
 public:
  virtual ~CException() = default;
  // The user-facing text of the error.
  virtual CString GetErrorMessage() const = 0;
  // Shows the text in a box with the application's title as caption.
  int ReportError(UINT nType = MB_ICONSTOP) const;
};

class CFileException : public CException {
 public:
  enum Cause { none, genericException, fileNotFound, badPath, accessDenied, diskFull };
  // What was being done when the error happened; chooses the text.
  enum Operation { opening, writing };

  CFileException(Cause cause, int osError, LPCSTR fileName, Operation operation)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName), m_operation(operation) {}

  CString GetErrorMessage() const override;

  // The cause that an errno value stands for.
  static Cause CauseFromErrno(int error);

  Cause m_cause;
  LONG m_lOsError;
  CString m_strFileName;
  Operation m_operation;
};
