// Tooltips (tooltip.cpp).
#pragma once

#include "platform/qt/windows.h"

namespace layer {

extern const WindowClass kToolTipClass;

}  // namespace layer
