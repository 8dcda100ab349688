// A text copied out into a caller's buffer, as the window functions give
// texts back.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/win/types.h"

// As much of `text` as fits into `buffer` (`size` bytes), always ended by a
// NUL; returns the bytes copied, 0 without a buffer.
inline size_t CopyToBuffer(std::string_view text, LPSTR buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min(text.size(), size - 1);
  // An empty view may have no data at all, which memcpy must not be given.
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}
