// Push buttons and static controls (button_static.cpp).
#pragma once

#include "platform/qt/windows.h"

namespace layer {

extern const WindowClass kButtonClass;
extern const WindowClass kStaticClass;

}  // namespace layer
