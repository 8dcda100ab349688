// What needs a display, without one: there is nothing to paint on, no font
// to measure with, no icon, menu or focus to give. Each call fails as the
// headers say it fails for a window or object it cannot use (window.h,
// gdi.h).
#include "platform/win/gdi.h"
#include "platform/win/window.h"

HDC BeginPaint(HWND, PAINTSTRUCT*) { return nullptr; }
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return FALSE; }
HDC GetDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 0; }

HFONT CreateFontIndirectA(const LOGFONTA*) { return nullptr; }
int GetObjectA(HGDIOBJ, int, LPVOID) { return 0; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
BOOL GetTextExtentPoint32A(HDC, LPCSTR, int, SIZE*) { return FALSE; }
HICON LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }

HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }
int GetMenuItemCount(HMENU) { return -1; }

BOOL ScreenToClient(HWND, LPPOINT) { return FALSE; }
HWND GetFocus() { return nullptr; }
HWND GetActiveWindow() { return nullptr; }
