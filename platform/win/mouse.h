// The mouse: capture, pointer shapes, and the pointer moved as if by the user
// (qt/mouse.cpp). UI thread only (see window.h).
//
// Capture is kept by the layer itself: the desktop may grant no pointer grab
// to an ordinary window. While a window holds the capture, the pointer
// leaving it, or its top-level window losing activation, reaches it as a
// WM_MOUSEMOVE with a point outside its client area (the pointer's position
// when that lies outside, else (-1, -1)). Moves over other windows are not
// redirected to it.
//
// Pointer shapes: before a WM_MOUSEMOVE the window under the pointer gets
// WM_SETCURSOR (the window, HTCLIENT, WM_MOUSEMOVE), unless a window holds
// the capture. A SetCursor made while it is carried out gives that window's
// area the shape; when none is made, the window shows its parent's.
#pragma once

#include "platform/win/types.h"

// Returns the previous holder; a handle that is no window takes nothing.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
// The holder, or null (a holder that has been destroyed holds nothing).
HWND GetCapture();

// The desktop's pointing hand (instance null); the executable has no pointers
// of its own. Shared: DestroyCursor leaves it alone.
inline const LPCSTR IDC_HAND = MAKEINTRESOURCEA(32649);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// A copy of a pointer, owned by the caller until DestroyCursor. Icons are
// shared and never destroyed, so an icon is its own copy.
HICON CopyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous pointer; null hides the pointer.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Moves the pointer to a point of the screen, as the user would: windows
// get their enter, leave and move input from it.
BOOL SetCursorPos(int x, int y);
