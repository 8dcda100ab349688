// Text at the boundaries (text.cpp): the system's code page 1250 bytes as
// the toolkit's strings, and copied out into a caller's buffer.
#pragma once

#include <QString>

#include <string_view>

#include "platform/win/types.h"

namespace layer {

// A byte the code page leaves undefined shows as '?', as on the disk.
QString ToQString(std::string_view cp1250);
QString ToQString(LPCSTR cp1250);

// As much of `text` as fits into `buffer` (`size` bytes), always ended by a
// NUL; returns the bytes copied, 0 without a buffer.
size_t CopyToBuffer(std::string_view text, LPSTR buffer, size_t size);

}  // namespace layer
