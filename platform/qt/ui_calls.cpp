// Work handed from other threads to the UI thread.
//
// A caller queues its call and waits. Each call queued counts one up on an
// eventfd that the UI thread's event loop watches, so that every loop it
// runs, nested modal loops included, takes calls; each turn of a loop takes
// one.
//
// Some messages need no hand-off at all: a window may answer them on the
// sending thread under a lock of its own (AnswerOnOwnThread; the list's rows).
#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/qt/ui_calls.h"

namespace layer {
namespace {

// Guards the queue and the pump's state. Taken inside g_liveMutex where
// both are held: a window's own answer may ask for a call.
std::mutex g_queueMutex;
// Calls handed over and not yet taken, oldest first.
std::deque<UiCall*> g_queue;
bool g_pumpRunning = false;
// Guards the live windows (below).
std::mutex g_liveMutex;
int g_eventFd = -1;
QSocketNotifier* g_notifier = nullptr;

// Live windows, with what each answers on the sending thread; changed by
// the UI thread, read by any thread.
constexpr MessageRange kAllMessages{0, ~0u}, kNoMessages{1, 0};
struct LiveWindow {
  OwnThreadAnswers* answers = nullptr;
  // What reaches the class's procedure unchanged through the window's
  // present procedure, and what did through the one it replaced.
  MessageRange leftToClass = kAllMessages;
  MessageRange leftByReplaced = kAllMessages;
};
std::unordered_map<HWND, LiveWindow> g_live;

thread_local bool t_isUiThread = false;

// Waiting callers sleep here. Shared and never destroyed, so that completing
// a call touches nothing of the caller's once it may have returned.
std::mutex& DoneMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& DoneCondition() {
  static auto* c = new std::condition_variable;
  return *c;
}

// The oldest call waiting, or null.
UiCall* TakeOldest() {
  std::lock_guard lock(g_queueMutex);
  if (g_queue.empty()) return nullptr;
  UiCall* const call = g_queue.front();
  g_queue.pop_front();
  return call;
}

// One call for each count the eventfd takes back: a call whose handler runs
// a loop of its own (a box) leaves the others counted, so that loop takes
// them.
void TakeCall() {
  uint64_t one;
  if (read(g_eventFd, &one, sizeof one) != sizeof one) return;
  if (UiCall* call = TakeOldest()) call->Run();
}

// Cancels the queued calls for windows that `dead` names.
void CancelCallsFor(const std::unordered_set<HWND>& dead) {
  std::deque<UiCall*> cancelled;
  {
    std::lock_guard lock(g_queueMutex);
    const auto isDead = [&](UiCall* call) { return call->target && dead.count(call->target); };
    std::copy_if(g_queue.begin(), g_queue.end(), std::back_inserter(cancelled), isDead);
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), isDead), g_queue.end());
  }
  for (UiCall* call : cancelled) call->Cancel();
}

bool Queue(UiCall* call) {
  std::lock_guard lock(g_queueMutex);
  if (!g_pumpRunning) return false;
  g_queue.push_back(call);
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(g_eventFd, &one, sizeof one);
  return true;
}

}  // namespace

void UiCall::Complete() {
  std::lock_guard lock(DoneMutex());
  m_done = true;
  DoneCondition().notify_all();
}

void UiCall::WaitForCompletion() {
  std::unique_lock lock(DoneMutex());
  DoneCondition().wait(lock, [this] { return m_done; });
}

bool UiCall::IsComplete() const {
  std::lock_guard lock(DoneMutex());
  return m_done;
}

void MarkUiThread() { t_isUiThread = true; }

bool RunOnUiThread(UiCall& call) {
  if (!t_isUiThread) {
    if (!PostToUiThread(&call)) return false;
    call.WaitForCompletion();
    return true;
  }
  // On the UI thread itself a call that completes later (a box) is waited
  // for in a loop of its own.
  call.Run();
  while (!call.IsComplete()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return true;
}

bool PostToUiThread(UiCall* call) { return Queue(call); }

// Queued under the lock that ends a window's life, so that ending it
// cancels the call.
bool PostToUiThreadFor(HWND window, UiCall* call) {
  std::lock_guard lock(g_liveMutex);
  if (!window || !g_live.count(window)) return false;
  call->target = window;
  return Queue(call);
}

bool RunOnUiThreadFor(HWND window, UiCall& call) {
  if (!PostToUiThreadFor(window, &call)) return false;
  call.WaitForCompletion();
  return true;
}

void MarkLive(HWND window) {
  std::lock_guard lock(g_liveMutex);
  g_live.emplace(window, LiveWindow{});
}

// From here on other threads get their answer at once; calls they queued
// before are answered now (calls are queued only while the window lives).
void MarkDead(const std::unordered_set<HWND>& windows) {
  {
    std::lock_guard lock(g_liveMutex);
    for (HWND window : windows) g_live.erase(window);
  }
  CancelCallsFor(windows);
}

bool IsLive(HWND window) {
  if (!window) return false;
  // The UI thread is the only one that changes the set.
  if (t_isUiThread) return g_live.count(window) != 0;
  std::lock_guard lock(g_liveMutex);
  return g_live.count(window) != 0;
}

void SetOwnThreadAnswers(HWND window, OwnThreadAnswers* answers) {
  std::lock_guard lock(g_liveMutex);
  if (const auto it = g_live.find(window); it != g_live.end()) it->second.answers = answers;
}

void ProcedureReplaced(HWND window, bool byClassOwn) {
  std::lock_guard lock(g_liveMutex);
  if (const auto it = g_live.find(window); it != g_live.end()) {
    // A procedure of the program's own may handle any message, until it
    // says which it passes on.
    it->second.leftByReplaced = it->second.leftToClass;
    it->second.leftToClass = byClassOwn ? kAllMessages : kNoMessages;
  }
}

void ProcedurePassesOn(HWND window, MessageRange range) {
  std::lock_guard lock(g_liveMutex);
  if (const auto it = g_live.find(window); it != g_live.end()) {
    const MessageRange replaced = it->second.leftByReplaced;
    it->second.leftToClass = {std::max(range.first, replaced.first), std::min(range.second, replaced.second)};
  }
}

// The window's life cannot end while it answers: ending it takes the same
// lock.
bool AnswerOnOwnThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  std::lock_guard lock(g_liveMutex);
  const auto it = g_live.find(window);
  if (it == g_live.end() || !it->second.answers) return false;
  const auto [first, last] = it->second.leftToClass;
  return message >= first && message <= last && it->second.answers->Answer(message, wParam, lParam, result);
}

void StartUiCallPump() {
  if (g_notifier) return;
  if (g_eventFd < 0) g_eventFd = eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
  g_notifier = new QSocketNotifier(g_eventFd, QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { TakeCall(); });
  std::lock_guard lock(g_queueMutex);
  g_pumpRunning = true;
}

void StopUiCallPump() {
  {
    std::lock_guard lock(g_queueMutex);
    g_pumpRunning = false;
  }
  // Calls still queued are answered now: every window is gone by then, so
  // each of them ends at once.
  while (UiCall* call = TakeOldest()) call->Run();
  delete g_notifier;
  g_notifier = nullptr;
}

}  // namespace layer

BOOL IsUiThread() { return layer::t_isUiThread; }

void layer::ReportOffUiThreadCall(const CallSite& where) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, unsigned>> reported;
  std::lock_guard lock(mutex);
  if (!reported.emplace(where.file, where.line).second) return;
  std::fprintf(stderr, "%s: %s (%s:%u) is for the UI thread only and was called on another; it answered as it fails\n",
               program_invocation_short_name, where.function, where.file, where.line);
}
