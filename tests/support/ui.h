// The window system for window tests: started once per test program, on the
// offscreen platform the test runner chooses.
#pragma once

#include <functional>
#include <string>

#include "platform/afx/afxwin.h"

// Starts the windowing system (the class library's AfxWinInit) once.
void StartWindowSystem();

// How long a test waits for what should follow at once: enough for a
// machine whose cores are all busy with other work.
inline constexpr int kPatienceMs = 30000;

// Carries out events until `done()` holds or `timeoutMs` has passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kPatienceMs);
// Carries out what was queued for the UI thread before the call (typed keys,
// posted input, posted calls) and what that runs at once; false when that
// took more than `timeoutMs`. What it leaves for later (a timer, a repaint)
// may still be to come.
bool PumpQueued(int timeoutMs = kPatienceMs);

// Types a key (down and up), with Alt, Shift or Ctrl held when asked.
void TypeKey(BYTE virtualKey, BYTE modifier = 0);

// The children of a window in creation order.
std::vector<HWND> ChildrenOf(HWND window);
std::string WindowText(HWND window);

// Runs dialog.DoModal() while `steps` run one by one inside its modal loop,
// each after the UI thread has carried out what the one before caused. A
// dialog still open kPatienceMs after the last step is ended with
// kScriptTimedOut, so that a test fails rather than hangs.
inline constexpr INT_PTR kScriptTimedOut = -2;
INT_PTR RunModalScript(CDialog& dialog, std::vector<std::function<void()>> steps);
