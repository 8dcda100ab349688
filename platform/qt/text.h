// Text at the toolkit boundary (text.cpp): the system's code page 1250 bytes
// as the toolkit's strings.
#pragma once

#include <QString>

#include <string>

#include "platform/win/types.h"

namespace layer {

QString ToQString(const std::string& cp1250);
QString ToQString(LPCSTR cp1250);

}  // namespace layer
