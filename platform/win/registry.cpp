// The registry is a text file in the registry-export format, named by the
// environment variable ORVEL_REGISTRY, else /etc/orvel-diag/registry.reg.
// When that file exists it is the whole registry; only when there is no file
// at all do the built-in defaults stand in for it.
//
// The file is read afresh whenever a root key is used, so a changed file is
// seen at the next open. An opened key keeps its own snapshot of what it
// held when it was opened; snapshots are never changed, so any number of
// threads may query them at once.
#include "platform/win/registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win/regfile.h"

namespace {

constexpr const char* kDefaultPath = "/etc/orvel-diag/registry.reg";
// A registry file is a few kilobytes; one far larger is not read.
constexpr off_t kMaxFileSize = off_t(64) << 20;

std::string RegistryPath() {
  const char* env = std::getenv("ORVEL_REGISTRY");
  return env && *env ? env : kDefaultPath;
}

// The whole file, if it is a regular file of a sensible size. Opened without
// blocking, so a pipe at the path cannot hang the caller.
bool ReadWholeFile(int fd, std::string& bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) return false;
  bytes.resize(size_t(st.st_size));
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

// The registry as it stands now. A file that is there but cannot be read
// gives an empty registry, not the defaults: it is still the whole truth.
std::shared_ptr<const RegKey> LoadTree() {
  const std::string path = RegistryPath();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const bool noFile = errno == ENOENT || errno == ENOTDIR;
    std::unique_ptr<RegKey> top = MakeRegTree();
    if (noFile) AddBuiltInDefaults(*top);
    return top;
  }
  std::string bytes;
  const bool ok = ReadWholeFile(fd, bytes);
  close(fd);
  return ok ? ParseRegFile(bytes) : MakeRegTree();
}

std::string_view RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return kRegClassesRoot;
  if (key == HKEY_CURRENT_USER) return kRegCurrentUser;
  if (key == HKEY_LOCAL_MACHINE) return kRegLocalMachine;
  return {};
}

// Opened keys by handle. Handles are numbers handed out once, never
// addresses, so a closed or made-up handle is simply not found.
struct OpenKeys {
  std::mutex mutex;
  std::unordered_map<HKEY, std::shared_ptr<const RegKey>> keys;
  ULONG_PTR next = 0x10000;
};

OpenKeys& Table() {
  static OpenKeys table;
  return table;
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
  OpenKeys& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.keys.find(key);
  return it == table.keys.end() ? nullptr : it->second;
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

  OpenKeys& table = Table();
  std::lock_guard lock(table.mutex);
  const HKEY handle = reinterpret_cast<HKEY>(table.next);
  table.next += 0x10;
  table.keys.emplace(handle, std::shared_ptr<const RegKey>(base, found));
  *result = handle;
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
  std::shared_ptr<const RegKey> closing;  // released outside the lock
  OpenKeys& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.keys.find(key);
  if (it == table.keys.end()) return ERROR_INVALID_HANDLE;
  closing = std::move(it->second);
  table.keys.erase(it);
  return ERROR_SUCCESS;
}
