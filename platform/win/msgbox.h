// Message boxes (msgbox.cpp, shown by qt/message_box.cpp) and the beep.
#pragma once

#include "platform/win/types.h"

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_TYPEMASK = 0x0F;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal box owned by `owner` and returns the button chosen. Any
// thread: the UI thread shows it and the caller waits. A box whose
// owner has been destroyed is not shown: it answers 0 at once.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Who shows the boxes. The windowing layer installs the real one; tests and
// benchmarks install their own to see and answer boxes. Returns the previous.
using MessageBoxHandler = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The desktop's beep for a kind of box (MB_ICONEXCLAMATION, ...). UI thread
// only (see window.h).
BOOL MessageBeep(UINT type);
// Who beeps: the layer's own unless a test installs its own (null restores
// the layer's). Returns the previous.
using MessageBeepHandler = BOOL (*)(UINT type);
MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler);
