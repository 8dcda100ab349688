// Input and painting as messages (input.cpp).
#pragma once

#include "platform/qt/windows.h"

namespace layer {

void InstallInputFilter();

// DefWindowProcA's default for input and paint messages: the toolkit's own
// handling of the event being dispatched, or of an equivalent one.
bool DeliverNative(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);

// Input the layer makes up (the pointer leaving a window that holds the
// capture): looked at by the class library first, as real input is, then
// sent to the window.
void DispatchMadeUpInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace layer
