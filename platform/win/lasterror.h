// How the layer's own functions give up.
#pragma once

#include "platform/win/types.h"

// Sets the calling thread's last error and returns `result`: false unless
// the function fails with another value (INVALID_HANDLE_VALUE, -1, null).
template <class T = bool>
T Fail(DWORD error, T result = T()) {
  SetLastError(error);
  return result;
}
