#include "platform/afx/stdiofile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/filenames.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symlinks to the file they finally name (which need not
// exist yet), so the report replaces the target and not the link.
bool ResolveLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    std::string next(target, size_t(n));
    path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// Whether a sticky folder keeps this user from replacing `file` in it: only
// the owner of the file or of the folder may (root aside).
bool StickyRefusesRename(const struct stat& folder, const struct stat& file) {
  const uid_t user = geteuid();
  return (folder.st_mode & S_ISVTX) && user != 0 && user != file.st_uid && user != folder.st_uid;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

CStdioFile::~CStdioFile() { Discard(); }

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  const auto fail = [&](int error) {
    if (pError) *pError = CFileException(CFileException::CauseFromErrno(error), error, lpszFileName, CFileException::opening);
    return FALSE;
  };
  if (m_fd >= 0 || !lpszFileName || (nOpenFlags & ~UINT(modeCreate | modeWrite | typeText)) != 0 ||
      !(nOpenFlags & modeCreate) || !(nOpenFlags & modeWrite))
    return fail(EINVAL);

  m_strFileName = lpszFileName;
  m_bText = (nOpenFlags & typeText) != 0;
  // The path chosen in Save As is the file it names, whatever its characters.
  m_strTarget = PathOnDisk(lpszFileName);
  if (m_strTarget.empty()) return fail(ENOENT);
  if (!ResolveLinks(m_strTarget)) return fail(errno);

  struct stat existing;
  const bool exists = stat(m_strTarget.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
  // A file this user may not write is refused, never replaced.
  if (exists && faccessat(AT_FDCWD, m_strTarget.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);

  const std::string folder = DirectoryOf(m_strTarget);
  struct stat folderStat;
  bool inPlace = exists && stat(folder.c_str(), &folderStat) == 0 && StickyRefusesRename(folderStat, existing);
  if (!inPlace) {
    std::string temporary = folder + "/.orvel-diag-XXXXXX";
    m_fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
      // Only a folder that refuses new files leaves the destination to be
      // written in place; a full disk or anything else changes nothing.
      if (errno != EACCES && errno != EPERM) return fail(errno);
      inPlace = true;
    } else {
      m_strTemporary = temporary;
      // The new file takes the old one's permissions, or the usual ones for
      // a new file.
      mode_t mode;
      if (exists) {
        mode = existing.st_mode & 07777;
        if (fchown(m_fd, existing.st_uid, existing.st_gid) != 0) { /* not ours to keep; the mode still is */ }
      } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      fchmod(m_fd, mode);
    }
  }
  if (inPlace) {
    // An existing file is opened without O_CREAT, which a sticky folder may
    // refuse for another user's file; O_NONBLOCK keeps a FIFO without a
    // reader from hanging the open.
    m_fd = open(m_strTarget.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (exists ? 0 : O_CREAT),
                0666);
    if (m_fd < 0) return fail(errno);
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
  }
  m_buffer.reserve(kBufferSize);
  return TRUE;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (m_fd < 0 || !lpsz) return;
  for (const char* p = lpsz; *p; ++p) {
    if (m_bText && *p == '\n') m_buffer += '\r';
    m_buffer += *p;
  }
  if (m_buffer.size() >= kBufferSize) Flush();
}

void CStdioFile::Flush() {
  if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) Fail(errno);
  m_buffer.clear();
}

void CStdioFile::Close() {
  if (m_fd < 0) return;
  Flush();
  if (fdatasync(m_fd) != 0 && errno != EINVAL) Fail(errno);
  const int fd = m_fd;
  m_fd = -1;
  if (close(fd) != 0) {
    const int error = errno;
    if (!m_strTemporary.empty()) unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
    throw CFileException(CFileException::CauseFromErrno(error), error, m_strFileName, CFileException::writing);
  }
  if (!m_strTemporary.empty() && rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0) {
    const int error = errno;
    unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
    throw CFileException(CFileException::CauseFromErrno(error), error, m_strFileName, CFileException::writing);
  }
  m_strTemporary.clear();
}

void CStdioFile::Fail(int error) {
  Discard();
  throw CFileException(CFileException::CauseFromErrno(error), error, m_strFileName, CFileException::writing);
}

void CStdioFile::Discard() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_buffer.clear();
  if (!m_strTemporary.empty()) unlink(m_strTemporary.c_str());
  m_strTemporary.clear();
}
