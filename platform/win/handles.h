// The layer's kernel-object handles: searches, files and threads. A handle is
// a number looked up in a table of live objects, never a pointer, so that a
// stale or made-up handle is refused with ERROR_INVALID_HANDLE.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win/types.h"

// Objects by handle, safe to use from any thread. Values are never reused,
// so a closed handle cannot come back to life naming another object.
template <class Handle, class Object>
class HandleTable {
 public:
  Handle Add(std::shared_ptr<Object> object) {
    std::lock_guard lock(m_mutex);
    m_last += 4;  // steps of 4 keep handles clear of -1 and of 0
    m_objects.emplace(m_last, std::move(object));
    return reinterpret_cast<Handle>(m_last);
  }

  std::shared_ptr<Object> Find(Handle handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == m_objects.end() ? nullptr : it->second;
  }

  // The object is handed back so that the caller lets go of it outside the
  // table's lock.
  std::shared_ptr<Object> Remove(Handle handle) {
    std::lock_guard lock(m_mutex);
    auto node = m_objects.extract(reinterpret_cast<std::uintptr_t>(handle));
    return node ? std::move(node.mapped()) : nullptr;
  }

 private:
  std::mutex m_mutex;
  std::uintptr_t m_last = 0x1000;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> m_objects;
};

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// A new handle for `object`; null (ERROR_NOT_ENOUGH_MEMORY) if it cannot be kept.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The live object behind `handle` when it is a T; otherwise null, with
// ERROR_INVALID_HANDLE. The object stays alive while the caller holds it,
// even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> FindHandleObject(HANDLE handle);
template <class T>
std::shared_ptr<T> FindHandle(HANDLE handle) {
  std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(FindHandleObject(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Forgets `handle`; false (ERROR_INVALID_HANDLE) when it names nothing. The
// object ends when its last user lets go of it.
bool RemoveHandle(HANDLE handle);
