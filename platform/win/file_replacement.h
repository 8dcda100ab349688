// Replacing a file whole: a file that is written completely or not at all,
// and never loses its earlier contents to a failed write.
//
// Open() decides, before anything is written, where the new contents go:
// - A new file, or an existing one with a single name that this user can
//   give back its owner and group: a temporary file beside it, with the
//   earlier file's owner, group and mode (a new file: 0666 less the umask),
//   renamed over it by Commit() once complete and on disk.
// - An existing file that a new one could not stand in for: another user's,
//   one with several names (hard links), or one in a folder that takes no
//   new file. It is written in place by Commit(), which first reserves the
//   space the whole contents need; where that fails the file keeps its
//   bytes and Commit() answers ENOSPC.
// - A device or FIFO (/dev/null, /dev/stdout, a named pipe): written to as
//   it stands, never replaced; a FIFO without a reader is refused (ENXIO).
// Refused at Open(), with the errno that says why:
// - a destination this user may not write (EACCES), a folder (EISDIR), a
//   name too long (ENAMETOOLONG), a folder that refuses new files when there
//   is no file yet (EACCES);
// - a link the kernel would not follow for open(): in a sticky folder that
//   everyone may write, a link owned by neither this user nor the folder's
//   owner (EACCES), as fs.protected_symlinks does;
// - a link that names nothing (EEXIST): no file is created through a link.
// Other links are followed, so the file they name is replaced, not the link.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

class FileReplacement {
 public:
  FileReplacement() = default;
  // An uncommitted replacement is discarded: the destination is untouched.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // `path` as it is on disk. 0, or the errno that tells why it cannot be
  // written (see above).
  int Open(const std::string& path);
  // Adds to the new contents. Written in place, they are all kept until
  // Commit(); beside the destination they go to the temporary file a buffer
  // at a time. 0, or the errno of a write that failed, after which the
  // replacement is discarded.
  int Append(std::string_view bytes);
  // Puts the contents in place; 0, or the errno of the failure, after which
  // the destination keeps its earlier bytes (short of an in-place write
  // failing inside space already reserved). Closes the replacement either way.
  int Commit();

 private:
  int OpenInPlace(const std::string& path, int flags = 0);
  int WriteOutBeside();
  int CommitBeside();
  int CommitInPlace();
  void Discard();

  int m_fd = -1;              // the temporary file, or the destination itself in place
  std::string m_target;       // the destination, links followed
  std::string m_temporary;    // the file beside it; empty when writing in place
  std::string m_contents;     // not yet written
  off_t m_written = 0;        // what the temporary file holds already
};
