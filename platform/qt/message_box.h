// Message boxes (message_box.cpp).
#pragma once

#include "platform/win/window.h"

namespace layer {

void InstallMessageBoxHandler();
// The boxes a window owns close, answering 0: the window is being destroyed.
void CloseBoxesOwnedBy(HWND window);

}  // namespace layer
