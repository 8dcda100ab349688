// Where windows are and what they show (geometry.cpp).
#pragma once

#include <QPoint>

#include "platform/qt/windows.h"

namespace layer {

// The offset of a window's client area inside its widget.
QPoint ClientOrigin(const WindowRecord& window);

// Focus moved by the dialog's keyboard handling: the control shows it has
// the focus (a focus frame), as after Tab.
void SetFocusByKeyboard(HWND window);

}  // namespace layer
