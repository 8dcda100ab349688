// The common Save As dialog (qt/file_dialog.cpp).
#pragma once

#include "platform/win/types.h"

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // pairs of NUL-ended description and pattern, then a NUL
  LPSTR lpstrFile;     // in: the initial name; out: the chosen full path
  DWORD nMaxFile;      // size of lpstrFile in bytes
  LPCSTR lpstrTitle;   // null: the dialog's own title
  DWORD Flags;
  LPCSTR lpstrDefExt;  // appended, with a dot, to a name typed without one
};

// Shows the Save As dialog modally over the owner; TRUE when the user chose
// a name that fits lpstrFile. The path is delivered in 1250 as listed names
// are ('?' for what the code page cannot hold), and opening that text opens
// exactly the file chosen. UI thread only (see window.h).
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

// Who shows the dialog. The windowing layer installs the real one; tests and
// benchmarks install their own to choose a path. Returns the previous.
using FileDialogHandler = BOOL (*)(OPENFILENAMEA* ofn);
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
