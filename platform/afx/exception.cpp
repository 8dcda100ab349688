/*
 * Turns an errno value into a cause and builds the sentence shown to the user. Only the diskFull
 * cause affects the wording; otherwise the operation picks the sentence and the errno supplies the
 * reason.
 */
#include "platform/afx/exception.h"

#include <cerrno>
#include <cstring>

#include "platform/afx/afxmsg.h"

int CException::ReportError(UINT nType) const { return AfxMessageBox(GetErrorMessage(), nType); }

CFileException::Cause CFileException::CauseFromErrno(int error) {
  switch (error) {
    case 0: return none;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    default: return genericException;
  }
}

CString CFileException::GetErrorMessage() const {
  // The system's reason in English whatever the locale.
  const char* reason = m_lOsError ? strerrordesc_np(m_lOsError) : nullptr;
  // Reached with an error of 0, which skips the lookup, or with a number strerrordesc_np does not
  // know and answers with null.
  if (!reason) reason = "Unknown error";
  CString text;
  if (m_cause == diskFull)
    text.Format("Disk full while accessing %s.", static_cast<LPCSTR>(m_strFileName));
  else if (m_operation == opening)
    text.Format("Cannot create %s: %s", static_cast<LPCSTR>(m_strFileName), reason);
  else
    text.Format("An error occurred while writing %s: %s", static_cast<LPCSTR>(m_strFileName), reason);
  return text;
}
