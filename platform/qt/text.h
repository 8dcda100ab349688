// Text at the boundaries (text.cpp): the system's code page 1250 bytes as
// the toolkit's strings (copied out into a caller's buffer: win/text_copy.h).
#pragma once

#include <QString>

#include <string_view>

#include "platform/win/text_copy.h"
#include "platform/win/types.h"

namespace layer {

// A byte the code page leaves undefined shows as '?', as on the disk.
QString ToQString(std::string_view cp1250);
QString ToQString(LPCSTR cp1250);

}  // namespace layer
