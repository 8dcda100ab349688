#include "tests/support/ui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Under ThreadSanitizer: Qt is not built with it, so what Qt's own threads
// (its painting thread pool) do through the allocator and memmove is not
// checked; our code and every access it makes still are.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }

void StartWindowSystem() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return AfxWinInit();
  }();
  if (!started) {
    // Without windows every window test would only be skipped.
    std::fprintf(stderr, "the window system did not start\n");
    std::abort();
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    PumpWaitingMessages(5);
  }
  return true;
}

bool PumpQueued(int timeoutMs) {
  // Posted events of one priority are carried out in the order they came:
  // once a call posted now has run, everything before it has.
  auto reached = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
  return PumpUntil([&] { return *reached; }, timeoutMs);
}

void TypeKey(BYTE virtualKey, BYTE modifier) {
  if (modifier) keybd_event(modifier, 0, 0, 0);
  keybd_event(virtualKey, 0, 0, 0);
  keybd_event(virtualKey, 0, KEYEVENTF_KEYUP, 0);
  if (modifier) keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  return children;
}

std::string WindowText(HWND window) {
  std::string text(size_t(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(size_t(GetWindowTextA(window, text.data(), int(text.size()))));
  return text;
}

namespace {

struct Script {
  CDialog* dialog = nullptr;
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
};
Script* g_script = nullptr;

constexpr UINT kTickMs = 20;

bool PatienceUsedUp(const Script& script) {
  return std::chrono::steady_clock::now() - script.since >= std::chrono::milliseconds(kPatienceMs);
}

void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Script* script = g_script;
  if (!script || !::IsWindow(script->dialog->m_hWnd)) return;
  // The user acts on the dialog once the desktop has made it active.
  if (script->next == 0 && GetActiveWindow() != script->dialog->m_hWnd && !PatienceUsedUp(*script)) return;
  if (script->next < script->steps.size()) {
    // Taken before it runs: a step may run a loop in which the next ticks come.
    const size_t step = script->next++;
    script->steps[step]();
    script->since = std::chrono::steady_clock::now();
    return;
  }
  if (PatienceUsedUp(*script)) ::EndDialog(script->dialog->m_hWnd, kScriptTimedOut);
}

}  // namespace

INT_PTR RunModalScript(CDialog& dialog, std::vector<std::function<void()>> steps) {
  Script script{&dialog, std::move(steps)};
  Script* outer = g_script;
  g_script = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, &Tick);
  const INT_PTR result = dialog.DoModal();
  KillTimer(nullptr, timer);
  g_script = outer;
  EXPECT_EQ(script.next, script.steps.size()) << "the dialog ended before its script did";
  return result;
}
