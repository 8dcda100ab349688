// The registry is a text file in the registry-export format, named by the
// environment variable ORVEL_REGISTRY, else /etc/orvel-diag/registry.reg.
// When that file exists it is the whole registry; only when there is no file
// at all do the built-in defaults stand in for it.
//
// The file is looked at again whenever a root key is used, so a changed file
// is seen at the next open; its parsed tree is kept while its bytes stay the
// same, since a large file takes seconds to parse. An opened key keeps its
// own snapshot of what it held when it was opened; trees are never changed,
// so any number of threads may query them at once.
#include "platform/win/registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/win/handles.h"
#include "platform/win/regfile.h"

namespace {

constexpr const char* kDefaultPath = "/etc/orvel-diag/registry.reg";
// A registry file is a few kilobytes; one far larger is not read.
constexpr off_t kMaxFileSize = off_t(64) << 20;

std::string RegistryPath() {
  const char* env = std::getenv("ORVEL_REGISTRY");
  return env && *env ? env : kDefaultPath;
}

// Up to `size` bytes of the file, fewer when it ends sooner.
bool ReadWholeFile(int fd, off_t size, std::string& bytes) {
  bytes.resize(size_t(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += size_t(n);
  }
  bytes.resize(done);
  return true;
}

// The tree of the registry file last parsed, and what tells whether a file
// still holds the same bytes.
struct ParsedFile {
  struct stat st {};  // the file as it stood when its bytes were read
  // Its last change came well before that read, so any later change shows
  // in its status (time stamps are coarse: a change within the same tick
  // as an earlier one may leave them as they were).
  bool settled = false;
  size_t length = 0;
  size_t hash = 0;  // of its bytes
  std::shared_ptr<const RegKey> tree;
};

struct ParsedFileCache {
  std::mutex mutex;
  ParsedFile parsed;
  std::atomic<unsigned long> parses{0};
};

// Never destroyed: a scan worker may still open keys during exit.
ParsedFileCache& Cache() {
  static ParsedFileCache* cache = new ParsedFileCache;
  return *cache;
}

// Longer than the coarsest time stamps of common file systems.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool SameStatus(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The tree of the open registry file: the one kept when the file's status,
// or else its bytes, are those of the file last parsed. A file too large or
// not regular gives an empty registry.
std::shared_ptr<const RegKey> TreeOfFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) return MakeRegTree();
  ParsedFileCache& cache = Cache();
  // Held while parsing: a second reader of the same file waits for the tree
  // instead of parsing it too.
  std::lock_guard lock(cache.mutex);
  ParsedFile& parsed = cache.parsed;
  if (parsed.tree && parsed.settled && SameStatus(st, parsed.st)) return parsed.tree;

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string bytes;
  if (!ReadWholeFile(fd, st.st_size, bytes)) return MakeRegTree();
  const size_t hash = std::hash<std::string_view>()(bytes);
  if (!parsed.tree || parsed.length != bytes.size() || parsed.hash != hash) {
    parsed.tree = ParseRegFile(bytes);
    parsed.length = bytes.size();
    parsed.hash = hash;
    cache.parses.fetch_add(1);
  }
  parsed.st = st;
  parsed.settled = Nanoseconds(now) - Nanoseconds(st.st_ctim) > kSettledNanoseconds;
  return parsed.tree;
}

// The registry as it stands now. A file that is there but cannot be read
// gives an empty registry, not the defaults: it is still the whole truth.
// It is opened without blocking and only a regular file is read, so a pipe
// at the path cannot hang the caller.
std::shared_ptr<const RegKey> LoadTree() {
  const std::string path = RegistryPath();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const bool noFile = errno == ENOENT || errno == ENOTDIR;
    std::unique_ptr<RegKey> top = MakeRegTree();
    if (noFile) AddBuiltInDefaults(*top);
    return top;
  }
  std::shared_ptr<const RegKey> tree = TreeOfFile(fd);
  close(fd);
  return tree;
}

std::string_view RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return kRegClassesRoot;
  if (key == HKEY_CURRENT_USER) return kRegCurrentUser;
  if (key == HKEY_LOCAL_MACHINE) return kRegLocalMachine;
  return {};
}

// Opened keys by handle: a closed or made-up handle is simply not found.
// Never destroyed: a scan worker may still close keys during exit.
HandleTable<HKEY, const RegKey>& OpenKeys() {
  static auto* table = new HandleTable<HKEY, const RegKey>;
  return *table;
}

// The key a handle stands for: a root of the registry as it stands now, or
// an opened key's snapshot; null for anything else.
std::shared_ptr<const RegKey> Resolve(HKEY key) {
  const std::string_view root = RootName(key);
  if (!root.empty()) {
    const std::shared_ptr<const RegKey> top = LoadTree();
    const RegKey* rootKey = top->Find(root);
    return rootKey ? std::shared_ptr<const RegKey>(top, rootKey) : nullptr;
  }
  return OpenKeys().Find(key);
}

// key\subKey, or key itself for a null or empty sub-key; null when missing.
const RegKey* FindSubKey(const RegKey& key, LPCSTR subKey) { return subKey ? key.Find(subKey) : &key; }

// Hands out a value's bytes as both queries do: the size alone when there is
// no buffer; ERROR_MORE_DATA and the size needed, the buffer untouched, when
// the value does not fit.
LONG CopyValue(const std::string& bytes, void* out, DWORD* size) {
  const DWORD needed = DWORD(bytes.size());
  if (!out) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  const DWORD room = *size;
  *size = needed;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(out, bytes.data(), needed);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const std::shared_ptr<const RegKey> base = Resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  const RegKey* found = FindSubKey(*base, subKey);
  if (!found) return ERROR_FILE_NOT_FOUND;

  *result = OpenKeys().Add(std::shared_ptr<const RegKey>(base, found));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  const std::shared_ptr<const RegKey> base = Resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  const RegValue* value = base->Value(valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  return CopyValue(value->data, data, dataSize);
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR value, LONG* valueSize) {
  if (value && !valueSize) return ERROR_INVALID_PARAMETER;
  const std::shared_ptr<const RegKey> base = Resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  const RegKey* found = FindSubKey(*base, subKey);
  if (!found) return ERROR_FILE_NOT_FOUND;
  // Only a text default value is one this call can hand out.
  const RegValue* def = found->Value("");
  if (!def || (def->type != REG_SZ && def->type != REG_EXPAND_SZ)) return ERROR_FILE_NOT_FOUND;
  DWORD size = valueSize && *valueSize > 0 ? DWORD(*valueSize) : 0;
  const LONG rc = CopyValue(def->data, value, valueSize ? &size : nullptr);
  if (valueSize) *valueSize = LONG(size);
  return rc;
}

LONG RegCloseKey(HKEY key) {
  if (!RootName(key).empty()) return ERROR_SUCCESS;
  return OpenKeys().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

unsigned long RegistryFileParseCount() { return Cache().parses.load(); }
