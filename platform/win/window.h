// Windows: handles, window procedures, messages, dialogs and menus.
//
// Two window systems carry these out: qt/ for the window program, and
// headless/, windows without a display, for the command line (a list and its
// header are its only classes, nothing is painted, no font is measured;
// headless/windows.cpp). One UI thread owns every window. Each section below
// names the file of qt/ that carries it out and its rule for calls from other
// threads:
// - any thread: carried out on the UI thread (inside whatever loop it runs)
//   while the caller waits;
// - UI thread only: fails at once elsewhere, answering 0, FALSE or null
//   (-1 where the function fails with -1).
// A handle is never reused; a destroyed window's handle answers every call
// with 0 at once, from any thread.
#pragma once

#include "platform/win/messages.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// --- Windows (qt/windows.cpp). UI thread only; IsWindow answers any thread at once.

// Window classes the layer provides: "button", "static", "SysListView32",
// "SysHeader32" and dialogs (created from templates). A top-level window
// whose x is CW_USEDEFAULT is placed by the desktop.
inline constexpr int CW_USEDEFAULT = int(0x80000000);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// --- Messages (qt/windows.cpp). Any thread. A list view answers the row
// messages of another thread (item count, insert, set text) on that thread
// while its procedure leaves them to it (PassOnMessages below) and the row is
// not yet shown; the rest go to the UI thread. (The rule, whole, and its one
// home: AnswerOnOwnThread, qt/ui_calls.h.)
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Carried out later by the UI thread; false for a destroyed window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Window procedures (qt/defproc.cpp, qt/windows.cpp). UI thread only.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Attributes and relations (qt/attributes.cpp; the narrower calls over the
// longs and the text: win/window_text.cpp). Any thread.

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
// The layer's own, for a procedure that subclasses a window: it hands the
// messages from `first` to `last` on to the procedure it replaced, unchanged
// and with nothing else done. A control may then answer those messages from
// another thread on that thread, where it can without the UI thread (the
// list's rows), rather than have the sender wait for the UI thread. Holds
// until the window's procedure changes again. UI thread only.
BOOL PassOnMessages(HWND window, UINT first, UINT last);

int GetWindowTextA(HWND window, LPSTR buffer, int bufferMax);
int GetWindowTextLengthA(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);

// Relations. GetParent gives a child's parent, a top-level window's owner.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_CHILD = 5;
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);

// --- Geometry, visibility, focus and painting (qt/geometry.cpp). Any thread.
// In pixels; a child's position is relative to its parent's client area.
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Left and top are inside a rectangle, right and bottom outside it.
inline BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
// Grows the rectangle by dx on the left and the right, dy at the top and the
// bottom (shrinks it for negative values).
inline BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = {rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

// --- Timers (qt/windows.cpp). Any thread.
// Timers run on the UI thread. With a window and no procedure, WM_TIMER goes
// to the window; with no window, the returned id names the timer.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// --- Keyboard (qt/input.cpp). The state of a key while a message is
// carried out (high bit set when down): UI thread only. Input as if typed,
// delivered to the window with the focus: any thread.
SHORT GetKeyState(int virtualKey);
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);

// --- Dialogs from the templates of the executable's resources
// (qt/dialogs.cpp). UI thread only.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageA(HWND dialog, LPMSG message);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// --- Menus: the system menu of a window (qt/menus.cpp). UI thread only.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags);

// --- The loops, and the layer's own entry points, which have no counterpart
// on the original platform (qt/window_system.cpp; IsUiThread: qt/ui_calls.cpp;
// the hook and DiscardClicksMadeWhileBusy: qt/input.cpp). UI thread only, but
// IsUiThread.
void PostQuitMessage(int exitCode);

// Starts the windowing system on the calling thread, which becomes the UI
// thread. The toolkit is given the program name alone, so no command-line
// option reaches it. False when there is no display to show windows on, or
// the one the environment names does not answer.
BOOL InitWindowSystem(LPCSTR programName);
// The window system without a display starts with this one instead (its
// InitWindowSystem answers FALSE): windows exist and answer messages but are
// shown nowhere (work without a window, such as a report from the command
// line).
BOOL InitOffscreenWindowSystem(LPCSTR programName);
// Ends it: windows still open are destroyed.
void EndWindowSystem();
BOOL IsUiThread();
// Runs the UI thread's loop until PostQuitMessage; returns its exit code.
int RunMessageLoop();
// Carries out what is waiting for the UI thread, waiting up to `waitMs` for
// something to arrive.
void PumpWaitingMessages(int waitMs);
// After a call that kept the UI thread busy: carries out what is waiting
// for it, except the mouse clicks, which are dropped. A click on a window
// that did not answer is not carried out later. Does nothing on other threads.
void DiscardClicksMadeWhileBusy();

// The class library's look at input before it is dispatched: true when it
// handled the message (a dialog's keyboard handling, a tooltip's relay).
using PRETRANSLATEPROC = BOOL (*)(LPMSG message);
void SetPreTranslateMessageHook(PRETRANSLATEPROC hook);
