// A window's text and its longs through the narrower calls: every window
// system answers these the same way, by the window's messages and by
// GetWindowLongPtrA and SetWindowLongPtrA (platform/win/window.h).
#include "platform/win/window.h"

LONG GetWindowLongA(HWND window, int index) { return LONG(GetWindowLongPtrA(window, index)); }
LONG SetWindowLongA(HWND window, int index, LONG value) {
  return LONG(SetWindowLongPtrA(window, index, index == GWL_STYLE || index == GWL_EXSTYLE ? LONG_PTR(DWORD(value)) : value));
}

int GetDlgCtrlID(HWND window) { return int(GetWindowLongPtrA(window, GWLP_ID)); }

int GetWindowTextA(HWND window, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  return int(SendMessageA(window, WM_GETTEXT, WPARAM(bufferMax), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window) { return int(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  return BOOL(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}
