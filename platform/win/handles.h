// The layer's kernel-object handles: searches, files and threads. A handle is
// a number looked up in a table of live objects, never a pointer, so that a
// stale or made-up handle is refused with ERROR_INVALID_HANDLE.
#pragma once

#include <memory>

#include "platform/win/types.h"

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
