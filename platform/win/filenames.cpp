#include "platform/win/filenames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/win/codepage.h"

namespace {

constexpr unsigned char UpperOf(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 0x20;
  // The code page's letter pairs outside its two alphabets' runs.
  switch (byte) {
    case 0x9A: return 0x8A;  // š Š
    case 0x9C: return 0x8C;  // ś Ś
    case 0x9D: return 0x8D;  // ť Ť
    case 0x9E: return 0x8E;  // ž Ž
    case 0x9F: return 0x8F;  // ź Ź
    case 0xB3: return 0xA3;  // ł Ł
    case 0xB9: return 0xA5;  // ą Ą
    case 0xBA: return 0xAA;  // ş Ş
    case 0xBE: return 0xBC;  // ľ Ľ
    case 0xBF: return 0xAF;  // ż Ż
    default: break;
  }
  // ŕ..ţ pair with Ŕ..Ţ, 0x20 below, except ÷ (0xF7) beside ×; ß (0xDF) and
  // ˙ (0xFF) have no upper-case letter.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return byte - 0x20;
  return byte;
}

// Looked up for every byte of every name a folder's sort compares.
constexpr auto kUpper = [] {
  std::array<unsigned char, 256> upper{};
  for (int byte = 0; byte < 256; ++byte) upper[size_t(byte)] = UpperOf(static_cast<unsigned char>(byte));
  return upper;
}();

}  // namespace

unsigned char Cp1250Upper(unsigned char byte) { return kUpper[byte]; }

std::string DeliveredName(std::string_view onDisk, bool* exact) {
  bool whole = true;
  std::string name = Cp1250FromUtf8(onDisk, &whole);
  // A backslash would read as a separator, and a control character has no
  // place in a list cell or a report line.
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\' || byte < 0x20 || byte == 0x7F) {
      c = '?';
      whole = false;
    }
  }
  if (exact) *exact = whole;
  return name;
}

int CompareDeliveredNames(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Names in a folder share long prefixes: equal bytes need no case rule.
    if (a[i] == b[i]) continue;
    const int ua = kUpper[static_cast<unsigned char>(a[i])];
    const int ub = kUpper[static_cast<unsigned char>(b[i])];
    if (ua != ub) return ua - ub;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

namespace {

struct Store {
  std::mutex mutex;
  std::map<FolderId, RememberedNames> folders;
  std::atomic<bool> any{false};
  std::map<std::string, std::string, std::less<>> paths;  // delivered text -> path on disk
};

// Never destroyed: a scan worker may still open files during exit.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

}  // namespace

void DeliveredNames::Remember(const FolderId& folder, RememberedNames names) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  if (names.empty()) store.folders.erase(folder);
  else store.folders[folder] = std::move(names);
  store.any = !store.folders.empty();
}

DeliveredNames::Found DeliveredNames::Find(const FolderId& folder, const std::string& delivered,
                                           std::string* onDisk) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  const auto f = store.folders.find(folder);
  if (f == store.folders.end()) return Found::None;
  const auto n = f->second.find(delivered);
  if (n == f->second.end()) return Found::None;
  if (!n->second) return Found::Shared;
  *onDisk = *n->second;
  return Found::OnDisk;
}

bool DeliveredNames::Any() { return TheStore().any; }

std::string DeliverPath(std::string_view onDisk) {
  bool exact = true;
  std::string delivered = DeliveredName(onDisk, &exact);
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  if (exact) store.paths.erase(delivered);
  else store.paths[delivered] = std::string(onDisk);
  return delivered;
}

std::string PathOnDisk(std::string_view delivered) {
  {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (const auto p = store.paths.find(delivered); p != store.paths.end()) return p->second;
  }
  std::string onDisk = Utf8FromCp1250(delivered);
  std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
  return onDisk;
}
