// The help engine: WinHelpA and the record of WM_HELP.
//
// There is no help engine on this platform: WinHelpA answers that it could
// not be started, unless a test has put an engine of its own in its place.
#pragma once

#include "platform/win/messages.h"

inline constexpr UINT HELP_CONTEXT = 0x0001;

// What WM_HELP's lParam points at.
inline constexpr int HELPINFO_WINDOW = 1;
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HWND hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};

// Asks the help engine to show `helpFile` (HELP_CONTEXT: the topic `data`).
// False when the engine cannot be started.
BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

// Who answers WinHelpA; null for none. Returns the previous one.
using HelpEngine = BOOL (*)(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);
HelpEngine SetHelpEngine(HelpEngine engine);
