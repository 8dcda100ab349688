// Inside the windowing layer: what input, capture and pointer shapes share.
#pragma once

#include "platform/win/window.h"

namespace layer {

// Before a WM_MOUSEMOVE reaches `window`: its WM_SETCURSOR, and the shape
// that answer leaves on it (cursor.cpp).
void SetPointerShapeFor(HWND window);

// Input the layer makes up (the pointer leaving a window that holds the
// capture): looked at by the class library first, as real input is, then
// sent to the window (input.cpp).
void DispatchMadeUpInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace layer
