// The mouse: capture and pointer shapes (mouse.cpp).
#pragma once

#include "platform/win/window.h"

namespace layer {

// Before a WM_MOUSEMOVE reaches `window`: its WM_SETCURSOR, and the shape
// that answer leaves on it.
void SetPointerShapeFor(HWND window);

}  // namespace layer
