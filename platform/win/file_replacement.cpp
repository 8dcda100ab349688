#include "platform/win/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Beside the destination, the contents go out a buffer at a time.
constexpr size_t kWriteBuffer = 64 * 1024;

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// fs.protected_symlinks: in a sticky folder that everyone may write, only a
// link of this user's own or of the folder's owner is followed.
bool KernelWouldFollow(const struct stat& link, const struct stat& folder) {
  const bool stickyForAll = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !stickyForAll || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// Follows the chain of links that `path` names to the file they end in;
// 0 or the errno that refuses it.
int FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) {
      if (errno != ENOENT) return errno;
      return hops == 0 ? 0 : EEXIST;  // a link to nothing would create a file nobody was asked about
    }
    if (!S_ISLNK(link.st_mode)) return 0;
    const std::string folder = DirectoryOf(path);
    struct stat folderStatus;
    if (stat(folder.c_str(), &folderStatus) != 0) return errno;
    if (!KernelWouldFollow(link, folderStatus)) return EACCES;
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) return errno;
    if (n == sizeof target) return ENAMETOOLONG;
    const std::string next(target, size_t(n));
    path = next.front() == '/' ? next : folder + "/" + next;
  }
  return ELOOP;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// At `offset` in the file, or (a device or FIFO, kAsItStands) where it stands.
constexpr off_t kAsItStands = -1;
int WriteAll(int fd, const std::string& bytes, off_t offset) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = offset == kAsItStands ? write(fd, bytes.data() + done, bytes.size() - done)
                                            : pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += size_t(n);
  }
  return 0;
}

// What reaches the disk before the file counts as written. A file system
// that cannot sync (EINVAL) has nothing to wait for.
int Sync(int fd) { return fdatasync(fd) != 0 && errno != EINVAL ? errno : 0; }

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

int FileReplacement::Open(const std::string& path) {
  if (m_fd >= 0) return EBUSY;
  if (path.empty()) return ENOENT;
  // A device or FIFO (/dev/null, /dev/stdout, a named pipe) is written to as
  // the kernel finds it, never replaced by a file.
  if (struct stat special; stat(path.c_str(), &special) == 0 && !S_ISREG(special.st_mode) && !S_ISDIR(special.st_mode))
    return OpenInPlace(path);
  m_target = path;
  if (const int error = FollowLinks(m_target)) return error;

  struct stat existing;
  const bool exists = stat(m_target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && S_ISDIR(existing.st_mode)) return EISDIR;
  if (exists && faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) return errno;

  std::string temporary = DirectoryOf(m_target) + "/.orvel-diag-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0 && (!exists || (errno != EACCES && errno != EPERM))) return errno;
  // A new file must stand in for the old one in everything but its bytes:
  // its owner and group, which only the owner (or root) can give it, and
  // every name the old one has.
  const bool standsIn = fd >= 0 && (!exists || (existing.st_nlink == 1 &&
                                                fchown(fd, existing.st_uid, existing.st_gid) == 0));
  if (standsIn) {
    fchmod(fd, exists ? existing.st_mode & 07777 : NewFileMode());
    m_fd = fd;
    m_temporary = temporary;
    return 0;
  }
  if (fd >= 0) {
    close(fd);
    unlink(temporary.c_str());
  }
  return OpenInPlace(m_target, O_NOFOLLOW);
}

int FileReplacement::OpenInPlace(const std::string& path, int flags) {
  // O_NONBLOCK keeps a FIFO without a reader from hanging the open.
  m_fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
  if (m_fd < 0) return errno;
  fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

int FileReplacement::Commit() {
  if (m_fd < 0) return EBADF;
  const int error = m_temporary.empty() ? CommitInPlace() : CommitBeside();
  Discard();
  return error;
}

int FileReplacement::Append(std::string_view bytes) {
  if (m_fd < 0) return EBADF;
  m_contents.append(bytes);
  return !m_temporary.empty() && m_contents.size() >= kWriteBuffer ? WriteOutBeside() : 0;
}

int FileReplacement::WriteOutBeside() {
  if (const int error = WriteAll(m_fd, m_contents, m_written)) {
    Discard();
    return error;
  }
  m_written += off_t(m_contents.size());
  m_contents.clear();
  return 0;
}

int FileReplacement::CommitBeside() {
  int error = WriteOutBeside();
  if (!error) error = Sync(m_fd);
  if (close(std::exchange(m_fd, -1)) != 0 && !error) error = errno;
  if (!error && rename(m_temporary.c_str(), m_target.c_str()) != 0) error = errno;
  if (!error) m_temporary.clear();  // it is the destination now
  return error;
}

int FileReplacement::CommitInPlace() {
  struct stat before;
  if (fstat(m_fd, &before) != 0) return errno;
  if (!S_ISREG(before.st_mode)) return WriteAll(m_fd, m_contents, kAsItStands);
  // Every block the contents need is the file's before its first byte
  // changes; a reservation that fails takes back what it added.
  if (!m_contents.empty()) {
    if (const int error = posix_fallocate(m_fd, 0, off_t(m_contents.size()))) {
      [[maybe_unused]] const int undone = ftruncate(m_fd, before.st_size);
      return error;
    }
  }
  int error = WriteAll(m_fd, m_contents, 0);
  if (!error && ftruncate(m_fd, off_t(m_contents.size())) != 0) error = errno;
  if (!error) error = Sync(m_fd);
  if (close(std::exchange(m_fd, -1)) != 0 && !error) error = errno;
  return error;
}

void FileReplacement::Discard() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) unlink(m_temporary.c_str());
  m_temporary.clear();
  m_contents.clear();
  m_written = 0;
}
