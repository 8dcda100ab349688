#include "platform/win/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/filenames.h"
#include "platform/win/handles.h"
#include "platform/win/lasterror.h"

namespace {

// FILETIME counts 100-ns intervals since 1601-01-01 UTC.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kFirstInvalidFileTime = 0x8000000000000000;
constexpr std::chrono::sys_days kFileTimeEpoch = std::chrono::year(1601) / 1 / 1;

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (m_fd >= 0) close(m_fd);
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  ~UniqueFd() {
    if (m_fd >= 0) close(m_fd);
  }
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }
  explicit operator bool() const { return m_fd >= 0; }

 private:
  int m_fd;
};

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ELOOP: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_ACCESS_DENIED;
  }
}

FILETIME FileTimeFromStatx(const struct statx_timestamp& t) {
  return FileTimeFromUnixTime(t.tv_sec, t.tv_nsec);
}

bool FolderIdOf(int folder, FolderId* id) {
  struct statx sx;
  if (statx(folder, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) return false;
  id->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id->inode = sx.stx_ino;
  if (sx.stx_mask & STATX_BTIME) {
    id->birthSeconds = sx.stx_btime.tv_sec;
    id->birthNanoseconds = sx.stx_btime.tv_nsec;
  }
  return true;
}

// A path made ready for openat(): the folder it starts from and the rest.
struct NativePath {
  UniqueFd folder;  // none: the current folder (or the root, for a rest beginning with '/')
  std::string rest;
  int At() const { return folder ? folder.get() : AT_FDCWD; }
};

// The file on disk that a 1250 path names; '\' and '/' both separate. A
// component holding '?' may be a delivered name that stands for another
// name on disk: it is looked up among the names remembered for the folder
// that holds it, and the path goes on from that very folder, opened, so that
// the answer cannot apply to a folder put in its place meanwhile.
bool ToNativePath(std::string_view path, NativePath* out) {
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  // Without a name that may stand for another, the path converts as a whole.
  if (path.find('?') == std::string_view::npos || !DeliveredNames::Any()) {
    out->rest = Utf8FromCp1250(path);
    for (size_t at = 0; (at = out->rest.find('\\', at)) != std::string::npos;) out->rest[at++] = '/';
    return true;
  }
  std::string rest;
  for (size_t begin = 0;;) {
    const size_t end = std::min(path.find_first_of("\\/", begin), path.size());
    const std::string component(path.substr(begin, end - begin));
    std::string onDisk = Utf8FromCp1250(component);
    if (component.find('?') != std::string::npos && DeliveredNames::Any()) {
      UniqueFd folder(openat(out->At(), rest.empty() ? "." : rest.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      FolderId id;
      if (!folder || !FolderIdOf(folder.get(), &id)) return Fail(ErrorFromErrno(errno));
      if (DeliveredNames::Find(id, component, &onDisk) == DeliveredNames::Found::Shared)
        return Fail(ERROR_INVALID_NAME);
      out->folder = std::move(folder);
      rest.clear();
    }
    rest += onDisk;
    if (end == path.size()) break;
    rest += '/';
    begin = end + 1;
  }
  out->rest = std::move(rest);
  return true;
}

constexpr unsigned kWantedStatus = STATX_BASIC_STATS | STATX_BTIME;

// Looks at the file a path names without opening it, so nothing blocks and
// no driver or FIFO's writer notices: true with its status when it is a
// regular file that this user may read, else false with the last error set.
// A file swapped in between the two looks gives one status and the other's
// access, and is still never opened.
bool LookAtReadableFile(const NativePath& native, struct statx* status) {
  if (statx(native.At(), native.rest.c_str(), 0, kWantedStatus, status) != 0 ||
      faccessat(native.At(), native.rest.c_str(), R_OK, AT_EACCESS) != 0)
    return Fail(ErrorFromErrno(errno));
  if (!S_ISREG(status->stx_mode)) return Fail(ERROR_ACCESS_DENIED);
  return true;
}

// /proc/self/fd, where a descriptor that opens nothing is reopened as the
// very file it found; opened once for each process, since a child made by
// fork() inherits a folder that names its parent's descriptors.
std::atomic<int> g_processDescriptors{-1};
std::once_flag g_forkWatched;

int ProcessDescriptors() {
  std::call_once(g_forkWatched, [] {
    pthread_atfork(nullptr, nullptr, [] {
      if (const int inherited = g_processDescriptors.exchange(-1); inherited >= 0) close(inherited);
    });
  });
  int folder = g_processDescriptors.load(std::memory_order_acquire);
  if (folder >= 0) return folder;
  folder = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (int expected = -1; folder >= 0 && !g_processDescriptors.compare_exchange_strong(expected, folder)) {
    close(folder);  // another thread opened it first
    folder = expected;
  }
  return folder;
}

// A file handle: the file's status when it opened. Nothing reads through a
// handle, and a handle allows no sharing: where sharing is enforced, nothing
// changes the file while it is open.
class OpenFile final : public KernelObject {
 public:
  explicit OpenFile(const struct statx& status) : m_status(status) {}
  const struct statx& status() const { return m_status; }

 private:
  const struct statx m_status;
};

// Names, each ended by a NUL, in blocks that never move: a folder of any
// size keeps its names without a string apiece and without copying them as
// it grows.
class NameBlocks {
 public:
  const char* Add(std::string_view name) {
    if (name.size() + 1 > m_free) {
      m_free = std::max(kBlockSize, name.size() + 1);
      m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_free));
      m_end = m_blocks.back().get();
    }
    char* stored = m_end;
    std::memcpy(stored, name.data(), name.size());
    stored[name.size()] = '\0';
    m_end += name.size() + 1;
    m_free -= name.size() + 1;
    return stored;
  }

 private:
  static constexpr size_t kBlockSize = 16 * 1024;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  char* m_end = nullptr;  // where the next name goes in the last block
  size_t m_free = 0;      // bytes left there
};

// One entry of a folder, as FindFirstFileA/FindNextFileA deliver it. A
// search holds every entry of its folder, hundreds of thousands of them in a
// large one, so an entry is kept small.
struct FolderEntry {
  std::string_view name;    // delivered, 1250
  const char* onDisk = "";  // the name in the folder: `name` itself where the bytes are the same
  bool exact = true;        // whether `name` converts back to `onDisk` by itself
  DWORD attributes = 0;
  FILETIME created{}, accessed{}, written{};
  std::uint64_t size = 0;
};

// A folder's entries, and the folder they are looked up in: a deque grows
// without copying those it holds.
struct Listing {
  UniqueFd folder;
  std::deque<FolderEntry> entries;
  NameBlocks names;
};

// Every dirent name fits cFileName: 1250 never takes more bytes than UTF-8.
static_assert(sizeof(dirent::d_name) < MAX_PATH);

// Looks the entry up in `folder` by its name on disk, following links; a
// dangling link is taken as the plain file it is. False when it is gone.
bool LookAt(int folder, FolderEntry* entry) {
  const char* name = entry->onDisk;
  struct statx sx;
  if (statx(folder, name, AT_NO_AUTOMOUNT, kWantedStatus, &sx) != 0 &&
      statx(folder, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, kWantedStatus, &sx) != 0)
    return false;
  const bool isFolder = S_ISDIR(sx.stx_mode);
  const bool dotName = name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
  entry->attributes = (isFolder ? FILE_ATTRIBUTE_DIRECTORY : 0) | (dotName ? FILE_ATTRIBUTE_HIDDEN : 0);
  if (entry->attributes == 0) entry->attributes = FILE_ATTRIBUTE_NORMAL;
  entry->written = FileTimeFromStatx(sx.stx_mtime);
  entry->accessed = FileTimeFromStatx(sx.stx_atime);
  entry->created = (sx.stx_mask & STATX_BTIME) ? FileTimeFromStatx(sx.stx_btime) : entry->written;
  entry->size = isFolder ? 0 : sx.stx_size;
  return true;
}

// Remembers which file each delivered name of the folder stands for, where
// the name alone does not tell. `entries` is in delivery order, so entries
// that share a name stand side by side.
void RememberNames(const FolderId& folder, const std::deque<FolderEntry>& entries) {
  RememberedNames names;
  for (size_t i = 0; i < entries.size();) {
    size_t same = i + 1;
    while (same < entries.size() && entries[same].name == entries[i].name) ++same;
    if (same - i > 1) names[std::string(entries[i].name)] = std::nullopt;
    else if (!entries[i].exact) names[std::string(entries[i].name)] = entries[i].onDisk;
    i = same;
  }
  DeliveredNames::Remember(folder, std::move(names));
}

// A folder's entries, each looked at (its attributes, times and size) once:
// by whichever thread comes to it first.
class LookedAtEntries {
 public:
  explicit LookedAtEntries(Listing listing)
      : m_listing(std::move(listing)), m_state(std::make_unique<std::atomic<std::uint8_t>[]>(m_listing.entries.size())) {}

  size_t size() const { return m_listing.entries.size(); }

  // Entry `i` looked at: by this thread unless another has done so or is
  // doing so. An entry another thread is still looking at is looked at into
  // `own` (a thread with no use for it passes none), so no thread ever waits
  // for another. The folder's own "." and ".." are folders even where they
  // cannot be looked at.
  const FolderEntry* LookedAt(size_t i, FolderEntry* own) {
    FolderEntry& entry = m_listing.entries[i];
    std::uint8_t state = kNotLooked;
    if (m_state[i].compare_exchange_strong(state, kLooking, std::memory_order_acquire)) {
      LookUp(i, &entry);
      m_state[i].store(kLooked, std::memory_order_release);
      return &entry;
    }
    if (state == kLooked || !own) return &entry;
    own->name = entry.name;  // names are never written once looking begins
    own->onDisk = entry.onDisk;
    LookUp(i, own);
    return own;
  }

 private:
  enum : std::uint8_t { kNotLooked, kLooking, kLooked };

  void LookUp(size_t i, FolderEntry* entry) const {
    if (!LookAt(m_listing.folder.get(), entry)) entry->attributes = i < 2 ? FILE_ATTRIBUTE_DIRECTORY : 0;
  }

  Listing m_listing;
  const std::unique_ptr<std::atomic<std::uint8_t>[]> m_state;
};

// A search delivers its folder's entries in order, each looked at just
// before. In a large folder a helper runs ahead and looks at entries first,
// with only the CPU time that no other thread wants; the search never waits
// for it, not even when it closes: the helper lets go of the entries once it
// sees that, at its next step. An entry gone by then is not delivered.
class Search final : public KernelObject {
 public:
  explicit Search(Listing listing) : m_entries(std::make_shared<LookedAtEntries>(std::move(listing))) {
    constexpr size_t kWorthAHelper = 256;
    if (m_entries->size() < kWorthAHelper) return;
    try {
      std::thread([entries = m_entries, closed = m_closed] {
        const sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
        for (size_t i = 0; i < entries->size() && !closed->load(std::memory_order_relaxed); ++i)
          entries->LookedAt(i, nullptr);
      }).detach();
    } catch (const std::system_error&) {
      // Every entry is then looked at as it is delivered.
    }
  }
  ~Search() override { *m_closed = true; }

  // Fills `data` with the next entry; false at the end.
  bool Next(WIN32_FIND_DATAA* data) {
    for (;;) {
      const size_t i = m_next.fetch_add(1);
      if (i >= m_entries->size()) return false;
      FolderEntry own;
      const FolderEntry* e = m_entries->LookedAt(i, &own);
      if (e->attributes == 0) continue;
      *data = WIN32_FIND_DATAA{};
      data->dwFileAttributes = e->attributes;
      data->ftCreationTime = e->created;
      data->ftLastAccessTime = e->accessed;
      data->ftLastWriteTime = e->written;
      data->nFileSizeHigh = DWORD(e->size >> 32);
      data->nFileSizeLow = DWORD(e->size);
      std::memcpy(data->cFileName, e->name.data(), std::min<size_t>(e->name.size(), MAX_PATH - 1));
      return true;
    }
  }

 private:
  const std::shared_ptr<LookedAtEntries> m_entries;
  const std::shared_ptr<std::atomic<bool>> m_closed = std::make_shared<std::atomic<bool>>(false);
  std::atomic<size_t> m_next{0};
};

// Reads the names of the whole folder, "." and ".." first, then the rest in
// delivery order; the search looks at each entry when it delivers it. False
// with the last error set when the folder cannot be read.
bool ReadFolder(std::string_view folderPath, Listing* listing) {
  NativePath native;
  if (!ToNativePath(folderPath, &native)) return false;
  // O_DIRECTORY refuses anything else before it is opened: a pipe in the
  // folder's place cannot block.
  UniqueFd fd(openat(native.At(), native.rest.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  FolderId id;
  if (!fd || !FolderIdOf(fd.get(), &id))
    return Fail(errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  std::deque<FolderEntry>& entries = listing->entries;
  for (const char* own : {".", ".."}) entries.push_back(FolderEntry{.name = own, .onDisk = own});
  // The search keeps `fd` to look its entries up in; the names are read
  // through a descriptor of their own.
  UniqueFd namesFd(dup(fd.get()));
  DIR* dir = namesFd ? fdopendir(namesFd.get()) : nullptr;
  if (!dir) return Fail(ErrorFromErrno(errno));
  namesFd.release();  // the stream owns it now
  // A read error part way ends the folder there: what was read is delivered.
  while (const dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    const char* onDisk = listing->names.Add(d->d_name);
    entries.push_back(FolderEntry{.name = onDisk, .onDisk = onDisk});
  }
  closedir(dir);
  listing->folder = std::move(fd);
  for (auto e = entries.begin() + 2; e != entries.end(); ++e) {
    const std::string delivered = DeliveredName(e->onDisk, &e->exact);
    if (delivered != e->onDisk) e->name = listing->names.Add(delivered);
  }
  std::sort(entries.begin() + 2, entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const int order = CompareDeliveredNames(a.name, b.name);
    return order != 0 ? order < 0 : std::strcmp(a.onDisk, b.onDisk) < 0;
  });
  RememberNames(id, entries);
  return true;
}

}  // namespace

FILETIME FileTimeFromUnixTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  constexpr std::int64_t kLastSeconds = std::int64_t((kFirstInvalidFileTime - 1) / kTicksPerSecond) - kSecondsFrom1601To1970;
  std::uint64_t ticks = kFirstInvalidFileTime;
  if (seconds >= -kSecondsFrom1601To1970 && seconds <= kLastSeconds && nanoseconds < 1'000'000'000) {
    ticks = std::uint64_t(seconds + kSecondsFrom1601To1970) * kTicksPerSecond + nanoseconds / 100;
  }
  if (ticks >= kFirstInvalidFileTime) ticks = ~std::uint64_t(0);
  return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (!fileTime || !systemTime) return Fail(ERROR_INVALID_PARAMETER);
  const std::uint64_t ticks = (std::uint64_t(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
  if (ticks >= kFirstInvalidFileTime) return Fail(ERROR_INVALID_PARAMETER);
  const std::uint64_t milliseconds = ticks / 10'000;
  const std::uint64_t seconds = milliseconds / 1000;
  const std::uint64_t secondOfDay = seconds % 86400;
  // Every FILETIME below kFirstInvalidFileTime falls within std::chrono's years.
  const std::chrono::sys_days day = kFileTimeEpoch + std::chrono::days(seconds / 86400);
  const std::chrono::year_month_day date(day);
  systemTime->wYear = WORD(int(date.year()));
  systemTime->wMonth = WORD(unsigned(date.month()));
  systemTime->wDay = WORD(unsigned(date.day()));
  systemTime->wDayOfWeek = WORD(std::chrono::weekday(day).c_encoding());  // Sunday is 0
  systemTime->wHour = WORD(secondOfDay / 3600);
  systemTime->wMinute = WORD(secondOfDay / 60 % 60);
  systemTime->wSecond = WORD(secondOfDay % 60);
  systemTime->wMilliseconds = WORD(milliseconds % 1000);
  return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  const std::string_view whole(pattern);
  const size_t slash = whole.find_last_of("\\/");
  const std::string_view mask = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  // Only whole folders are enumerated here; no caller asks for other masks.
  if (mask != "*" && mask != "*.*") return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::string_view folder = ".";
  if (slash != std::string_view::npos) folder = slash == 0 ? whole.substr(0, 1) : whole.substr(0, slash);
  Listing listing;
  if (!ReadFolder(folder, &listing)) return INVALID_HANDLE_VALUE;
  auto search = std::make_shared<Search>(std::move(listing));
  search->Next(data);  // "." is always there
  const HANDLE handle = AddHandle(search);
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
  const std::shared_ptr<Search> s = FindHandle<Search>(search);
  if (!s) return FALSE;
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  if (s->Next(data)) return TRUE;
  return Fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE search) {
  if (!FindHandle<Search>(search)) return FALSE;
  return RemoveHandle(search) ? TRUE : FALSE;
}

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD,
                   HANDLE) {
  if (access != GENERIC_READ || creation != OPEN_EXISTING || !path)
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  NativePath native;
  struct statx status;
  if (!ToNativePath(path, &native) || !LookAtReadableFile(native, &status)) return INVALID_HANDLE_VALUE;
  const HANDLE handle = AddHandle(std::make_shared<OpenFile>(status));
  return handle ? handle : INVALID_HANDLE_VALUE;
}

int OpenFileForReading(LPCSTR path) {
  NativePath native;
  if (!path) return Fail(ERROR_INVALID_PARAMETER, -1);
  if (!ToNativePath(path, &native)) return -1;
  // O_PATH finds the file without opening it; only a regular file is then
  // reopened for reading, through /proc, as that very file, whatever has
  // taken its name meanwhile.
  const UniqueFd located(openat(native.At(), native.rest.c_str(), O_PATH | O_CLOEXEC));
  struct statx status;
  if (!located || statx(located.get(), "", AT_EMPTY_PATH, STATX_TYPE, &status) != 0)
    return Fail(ErrorFromErrno(errno), -1);
  if (!S_ISREG(status.stx_mode)) return Fail(ERROR_ACCESS_DENIED, -1);
  char name[16] = {};
  std::to_chars(name, name + sizeof name - 1, located.get());
  const int fd = openat(ProcessDescriptors(), name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) SetLastError(ErrorFromErrno(errno));
  return fd;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  const std::shared_ptr<OpenFile> f = FindHandle<OpenFile>(file);
  if (!f) return FALSE;
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  const struct statx& sx = f->status();
  *info = BY_HANDLE_FILE_INFORMATION{};
  info->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;  // only regular files open
  info->ftLastWriteTime = FileTimeFromStatx(sx.stx_mtime);
  info->ftLastAccessTime = FileTimeFromStatx(sx.stx_atime);
  info->ftCreationTime = (sx.stx_mask & STATX_BTIME) ? FileTimeFromStatx(sx.stx_btime) : info->ftLastWriteTime;
  info->dwVolumeSerialNumber = DWORD(makedev(sx.stx_dev_major, sx.stx_dev_minor));
  info->nFileSizeHigh = DWORD(sx.stx_size >> 32);
  info->nFileSizeLow = DWORD(sx.stx_size);
  info->nNumberOfLinks = sx.stx_nlink;
  info->nFileIndexHigh = DWORD(sx.stx_ino >> 32);
  info->nFileIndexLow = DWORD(sx.stx_ino);
  return TRUE;
}
