// System menus (menus.cpp).
#pragma once

#include <QPoint>

#include "platform/win/window.h"

namespace layer {

void DestroyMenuObject(HMENU menu);
// Shows a top-level window's system menu as a popup at `globalPos`, its first
// entry highlighted when opened by keyboard. The entry chosen reaches the
// window as WM_SYSCOMMAND once the popup has closed.
void ShowSystemMenu(HWND window, QPoint globalPos, bool byKeyboard);

}  // namespace layer
