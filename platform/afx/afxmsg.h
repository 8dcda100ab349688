// The class library's application message box and application title. Any
// thread.
#pragma once

#include <string>

#include "platform/win/msgbox.h"

// The application's title: the executable's file name without directory and
// extension.
LPCSTR AfxGetAppTitle();
// The executable's full path.
std::string AfxExecutablePath();

// The window that owns boxes opened without an explicit owner (the main
// window), or null.
HWND AfxGetMainHwnd();
void AfxSetMainHwnd(HWND window);

// A box owned by the main window with the application's title as caption.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
