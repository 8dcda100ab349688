/*
 * Opens a regular file for reading and returns a descriptor the caller must close, or -1 with the
 * last error set.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/win/codepage.h"
#include "platform/win/files.h"

// First form: backslashes become slashes and the name is converted to UTF-8.
int OpenFileForReading(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::string native = Utf8FromCp1250(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
  const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  struct stat st;
  // Checked on the descriptor, so renaming the path meanwhile changes nothing.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return fd;
}
