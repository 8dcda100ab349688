#include "platform/win/handles.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win/files.h"

namespace {

class HandleTable {
 public:
  HANDLE Add(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(m_mutex);
    // Values are never reused, so a closed handle cannot come back to life
    // naming another object. Steps of 4 keep them clear of -1 and of 0.
    m_last += 4;
    m_objects.emplace(m_last, std::move(object));
    return reinterpret_cast<HANDLE>(m_last);
  }

  std::shared_ptr<KernelObject> Find(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == m_objects.end() ? nullptr : it->second;
  }

  std::shared_ptr<KernelObject> Remove(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_objects.end()) return nullptr;
    std::shared_ptr<KernelObject> object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }

 private:
  std::mutex m_mutex;
  std::uintptr_t m_last = 0x1000;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> m_objects;
};

// Never destroyed: a detached thread may still close a handle while the
// process runs its exit-time destructors.
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  try {
    return Table().Add(std::move(object));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

std::shared_ptr<KernelObject> FindHandleObject(HANDLE handle) { return Table().Find(handle); }

bool RemoveHandle(HANDLE handle) {
  // The object is let go of here, outside the table's lock: closing a file
  // or freeing a search's names must not hold up other threads' handles.
  if (Table().Remove(handle)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

BOOL CloseHandle(HANDLE handle) { return RemoveHandle(handle) ? TRUE : FALSE; }
