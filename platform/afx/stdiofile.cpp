/*
 * Writes text either to a caller's stream or into a replacement file that Close commits. Open,
 * WriteString and Close must come in that order; without an open file or a stream, the last two do
 * nothing.
 */
#include "platform/afx/stdiofile.h"

#include <cerrno>
#include <string_view>

#include "platform/win/filenames.h"

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  const auto fail = [&](int error) {
    if (pError) *pError = CFileException(CFileException::CauseFromErrno(error), error, lpszFileName, CFileException::opening);
    return FALSE;
  };
  if (m_bOpen || m_pStream || !lpszFileName || (nOpenFlags & ~UINT(modeCreate | modeWrite | typeText)) != 0 ||
      !(nOpenFlags & modeCreate) || !(nOpenFlags & modeWrite))
    return fail(EINVAL);

  // The path chosen in Save As is the file it names, whatever its characters.
  if (const int error = m_replacement.Open(PathOnDisk(lpszFileName))) return fail(error);
  m_strFileName = lpszFileName;
  m_bText = (nOpenFlags & typeText) != 0;
  m_bOpen = true;
  return TRUE;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz || (!m_bOpen && !m_pStream)) return;
  const auto put = [&](std::string_view bytes) {
    if (bytes.empty()) return;
    if (m_pStream) {
      std::fwrite(bytes.data(), 1, bytes.size(), m_pStream);
    } else if (const int error = m_replacement.Append(bytes)) {
      // Cleared before the throw, so that a later Close does not commit the partly written file.
      m_bOpen = false;
      throw CFileException(CFileException::CauseFromErrno(error), error, m_strFileName, CFileException::writing);
    }
  };
  std::string_view rest(lpsz);
  // "a\nb" goes out as "a", "\r\n", "b". A "\r" already in the text is kept, so "\r\n" becomes
  // "\r\r\n".
  for (size_t lineEnd; m_bText && (lineEnd = rest.find('\n')) != std::string_view::npos;) {
    put(rest.substr(0, lineEnd));
    put("\r\n");
    rest.remove_prefix(lineEnd + 1);
  }
  put(rest);
}

void CStdioFile::Close() {
  int error = 0;
  if (m_pStream) {
    // WriteString ignores what fwrite returns; the stream's error flag stays set, so a failed
    // write surfaces here.
    if (std::fflush(m_pStream) != 0 || std::ferror(m_pStream)) error = errno ? errno : EIO;
    m_pStream = nullptr;
  } else if (m_bOpen) {
    error = m_replacement.Commit();
    m_bOpen = false;
  }
  if (error) throw CFileException(CFileException::CauseFromErrno(error), error, m_strFileName, CFileException::writing);
}
