#include "platform/win/handles.h"

#include <new>

#include "platform/win/files.h"
#include "platform/win/lasterror.h"

namespace {

// Never destroyed: a detached thread may still close a handle while the
// process runs its exit-time destructors.
HandleTable<HANDLE, KernelObject>& Table() {
  static auto* table = new HandleTable<HANDLE, KernelObject>;
  return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  try {
    return Table().Add(std::move(object));
  } catch (const std::bad_alloc&) {
    return Fail<HANDLE>(ERROR_NOT_ENOUGH_MEMORY);
  }
}

std::shared_ptr<KernelObject> FindHandleObject(HANDLE handle) { return Table().Find(handle); }

bool RemoveHandle(HANDLE handle) {
  // The object is let go of here, outside the table's lock: closing a file
  // or freeing a search's names must not hold up other threads' handles.
  if (Table().Remove(handle)) return true;
  return Fail(ERROR_INVALID_HANDLE);
}

BOOL CloseHandle(HANDLE handle) { return RemoveHandle(handle) ? TRUE : FALSE; }
