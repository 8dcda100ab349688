// The UI thread of the window system without a display: the thread that
// started it, which carries out the messages posted to windows and the calls
// other threads hand it, in its loop or while it pumps (platform/win/window.h).
// There is no display to start: InitWindowSystem answers FALSE, and
// InitOffscreenWindowSystem starts it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/headless/loop.h"
#include "platform/headless/windows.h"

namespace headless {
namespace {

// A call another thread waits for.
struct Call {
  const std::function<LRESULT()>& run;
  LRESULT result = 0;
  bool done = false;
};

// What waits for the UI thread, and whether its loop is to end.
struct Waiting {
  std::mutex mutex;
  std::condition_variable arrived;  // a message, a call, or the end of the loop
  std::condition_variable done;     // a call carried out
  std::deque<MSG> posted;
  std::deque<Call*> calls;
  bool quit = false;
  int exitCode = 0;
};
Waiting g_waiting;
std::atomic<std::thread::id> g_uiThread{};
std::atomic<PRETRANSLATEPROC> g_hook{nullptr};

void Finish(Call& call, LRESULT result) {
  std::lock_guard lock(g_waiting.mutex);
  call.result = result;
  call.done = true;
  g_waiting.done.notify_all();
}

// Carries out what waits for the UI thread, waiting up to `wait` for
// something to arrive; false once the loop is to end.
bool CarryOutWaiting(std::chrono::milliseconds wait) {
  std::deque<MSG> posted;
  std::deque<Call*> calls;
  {
    std::unique_lock lock(g_waiting.mutex);
    g_waiting.arrived.wait_for(lock, wait, [] {
      return !g_waiting.posted.empty() || !g_waiting.calls.empty() || g_waiting.quit;
    });
    posted.swap(g_waiting.posted);
    calls.swap(g_waiting.calls);
  }
  for (Call* call : calls) Finish(*call, call->run());
  for (MSG& message : posted) {
    const PRETRANSLATEPROC hook = g_hook.load();
    if (hook && hook(&message)) continue;
    if (message.hwnd) SendMessageA(message.hwnd, message.message, message.wParam, message.lParam);
  }
  std::lock_guard lock(g_waiting.mutex);
  return !g_waiting.quit;
}

}  // namespace

LRESULT RunOnUiThread(const std::function<LRESULT()>& run) {
  if (IsUiThread()) return run();
  Call call{run};
  std::unique_lock lock(g_waiting.mutex);
  if (g_uiThread.load() == std::thread::id()) return 0;
  g_waiting.calls.push_back(&call);
  g_waiting.arrived.notify_all();
  g_waiting.done.wait(lock, [&] { return call.done; });
  return call.result;
}

}  // namespace headless

using namespace headless;

BOOL InitWindowSystem(LPCSTR) { return FALSE; }

BOOL InitOffscreenWindowSystem(LPCSTR) {
  std::thread::id none;
  return g_uiThread.compare_exchange_strong(none, std::this_thread::get_id()) || IsUiThread();
}

void EndWindowSystem() {
  if (!IsUiThread()) return;
  DestroyAllWindows();
  std::lock_guard lock(g_waiting.mutex);
  // Threads still waiting get the answer of a window system that has ended.
  for (Call* call : g_waiting.calls) call->done = true;
  g_waiting.calls.clear();
  g_waiting.done.notify_all();
  g_waiting.posted.clear();
  g_waiting.quit = false;
  g_uiThread = std::thread::id();
}

BOOL IsUiThread() { return g_uiThread.load() == std::this_thread::get_id(); }

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsWindow(window)) return FALSE;
  std::lock_guard lock(g_waiting.mutex);
  if (g_uiThread.load() == std::thread::id()) return FALSE;
  g_waiting.posted.push_back(MSG{window, message, wParam, lParam, 0, {}});
  g_waiting.arrived.notify_all();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  if (!IsUiThread()) return;
  std::lock_guard lock(g_waiting.mutex);
  g_waiting.quit = true;
  g_waiting.exitCode = exitCode;
}

int RunMessageLoop() {
  if (!IsUiThread()) return 0;
  while (CarryOutWaiting(std::chrono::hours(1))) {
  }
  std::lock_guard lock(g_waiting.mutex);
  g_waiting.quit = false;
  return g_waiting.exitCode;
}

void PumpWaitingMessages(int waitMs) {
  if (IsUiThread()) CarryOutWaiting(std::chrono::milliseconds(std::max(waitMs, 0)));
}

void SetPreTranslateMessageHook(PRETRANSLATEPROC hook) { g_hook = hook; }
