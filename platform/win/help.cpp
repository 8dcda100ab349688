/*
 * Forwards help requests to a swappable callback, or answers FALSE without one.
 */
#include "platform/win/help.h"

#include <atomic>

namespace {

std::atomic<HelpEngine> g_engine{nullptr};

}  // namespace

BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  // Loaded once, so a concurrent swap cannot null it before the call.
  const HelpEngine engine = g_engine.load();
  return engine ? engine(window, helpFile, command, data) : FALSE;
}

HelpEngine SetHelpEngine(HelpEngine engine) { return g_engine.exchange(engine); }
