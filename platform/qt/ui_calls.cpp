// Work handed from other threads to the UI thread.
//
// A caller pushes its call onto a lock-free stack and waits; the UI thread is
// woken once (through an eventfd its event loop watches, so that every loop it
// runs, nested modal loops included, takes calls) and then drains calls in
// bursts while they keep coming: it spins briefly between calls, gives its
// event loop a turn every few milliseconds, and sleeps when no call has come
// for a while. The caller spins briefly for its answer before it sleeps. No
// lock is shared on the way: a hand-off moves the stack's head and the call
// itself between the cores, and nothing else.
//
// Each spins for the other by the other's core: pausing while the other runs
// on another core, yielding at once where both share one (a loaded machine),
// and reading the clock every few turns and after each yield. Sleeping
// instead costs a wake-up for each message of a caller that sends many in a
// row, which measured three to four times slower than spinning.
//
// Some messages need no hand-off at all: a window may answer them on the
// sending thread under a lock of its own (AnswerOnOwnThread; the list's rows).
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <errno.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/qt/ui_calls.h"

namespace layer {
namespace {

using Clock = std::chrono::steady_clock;

// How long the UI thread keeps spinning without a call before it sleeps, and
// how long one burst may keep the event loop waiting.
constexpr auto kIdleSpin = std::chrono::microseconds(200);
constexpr auto kBurstLimit = std::chrono::milliseconds(4);
// How long a caller spins for its answer before it sleeps.
constexpr auto kCallerSpin = std::chrono::microseconds(50);
// The clock is read once in so many turns of a spin, or calls of a burst.
constexpr int kTurnsPerClockRead = 16;
constexpr int kCallsPerClockRead = 16;

// Calls handed over and not yet taken, newest first, linked through their
// `next`.
std::atomic<UiCall*> g_pushed{nullptr};
// Calls taken off the stack and not yet run, oldest first; UI thread only.
std::deque<UiCall*> g_held;
// Calls the UI thread is carrying out, one inside another when a call's
// handler runs a loop of its own; UI thread only.
int g_running = 0;
// The core last published in g_handOff.uiCpu; UI thread only.
int g_uiCpu = -1;
int g_eventFd = -1;
QSocketNotifier* g_notifier = nullptr;

// What a caller touches at every hand-off besides the stack's head, in one
// cache line of its own.
struct alignas(64) HandOff {
  // Guards the handles of live windows (below).
  std::mutex liveMutex;
  // Callers count themselves in while they hand a call over, so that
  // stopping can wait until none is half way.
  std::atomic<int> handingOver{0};
  // True while a UI thread takes calls.
  std::atomic<bool> pumpRunning{false};
  // True while the UI thread is draining or a wake-up is on its way: callers
  // then need not wake it.
  std::atomic<bool> uiAwake{false};
  // The core the UI thread last took a call on.
  std::atomic<int> uiCpu{-1};
} g_handOff;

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

// Sleeping callers wait here. Shared and never destroyed, so that completing
// a call touches nothing of the caller's once it may have returned.
std::mutex& SleepMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& SleepCondition() {
  static auto* c = new std::condition_variable;
  return *c;
}

// One turn of a spin for another thread: a pause while that thread runs on
// another core, and the core itself (a yield) when it last ran on this one,
// where it can only wait for the spinner to give way. A yield is a system
// call, dear on a virtual machine, and no help to a thread on another core;
// a pause is no help to one that waits for this core. True when the clock
// is worth reading: every few turns, and after every yield, which may have
// given the core away for a whole time slice.
inline bool SpinTurn(int& turns, int otherCpu) {
  ++turns;
  if (otherCpu == sched_getcpu()) {
    std::this_thread::yield();
    return true;
  }
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
  return turns % kTurnsPerClockRead == 0;
}

void WakeUiThread() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(g_eventFd, &one, sizeof one);
}

// Moves what callers pushed behind the calls already held, oldest first.
void TakePushed() {
  UiCall* call = g_pushed.exchange(nullptr, std::memory_order_acquire);
  UiCall* oldest = nullptr;
  while (call) {
    UiCall* const newer = call;
    call = call->next;
    newer->next = oldest;
    oldest = newer;
  }
  for (; oldest; oldest = oldest->next) g_held.push_back(oldest);
}

// The oldest call waiting, or null. Calls are taken one at a time, so that a
// call whose handler runs a loop of its own (a box) holds back none of the
// others: that loop takes them.
UiCall* TakeOldest() {
  if (g_held.empty() && g_pushed.load(std::memory_order_relaxed)) TakePushed();
  if (g_held.empty()) return nullptr;
  UiCall* const call = g_held.front();
  g_held.pop_front();
  return call;
}

bool AnythingQueued() { return !g_held.empty() || g_pushed.load() != nullptr; }

void Burst() {
  uint64_t count;
  [[maybe_unused]] const ssize_t n = read(g_eventFd, &count, sizeof count);
  const auto start = Clock::now();
  auto lastCall = start;
  int turns = 0;
  int callerCpu = -1;
  for (int calls = 0;;) {
    if (UiCall* call = TakeOldest()) {
      callerCpu = call->callerCpu;
      // Published only when it changes: the line it shares is the callers'.
      if (const int cpu = sched_getcpu(); cpu != g_uiCpu) g_handOff.uiCpu.store(g_uiCpu = cpu, std::memory_order_relaxed);
      ++g_running;
      call->Run();
      --g_running;
      turns = 0;
      if (++calls % kCallsPerClockRead != 0) continue;
      lastCall = Clock::now();
      if (lastCall - start > kBurstLimit) {
        // Let the event loop have its turn, then come back.
        WakeUiThread();
        return;
      }
      continue;
    }
    if (!SpinTurn(turns, callerCpu)) continue;
    const auto now = Clock::now();
    if (now - start > kBurstLimit) {
      WakeUiThread();
      return;
    }
    if (calls != 0) {
      // A call ran since the clock was last read.
      lastCall = now;
      calls = 0;
      continue;
    }
    if (now - lastCall > kIdleSpin) {
      // Asleep from here on, unless a call came meanwhile: its caller saw
      // the UI thread awake and sent no wake-up, so the burst goes on, or
      // it has sent one already, and that wake-up takes the call.
      g_handOff.uiAwake.store(false);
      if (!AnythingQueued() || g_handOff.uiAwake.exchange(true)) return;
    }
  }
}

// Cancels the queued calls for windows that `dead` names.
void CancelCallsFor(const std::unordered_set<HWND>& dead) {
  TakePushed();
  std::deque<UiCall*> cancelled;
  for (auto it = g_held.begin(); it != g_held.end();) {
    if ((*it)->target && dead.count((*it)->target)) {
      cancelled.push_back(*it);
      it = g_held.erase(it);
    } else {
      ++it;
    }
  }
  for (UiCall* call : cancelled) call->Cancel();
}

}  // namespace

void UiCall::Complete() {
  if (m_state.exchange(1, std::memory_order_acq_rel) == 2) {
    std::lock_guard lock(SleepMutex());
    SleepCondition().notify_all();
  }
}

void UiCall::WaitForCompletion() {
  const auto spinUntil = Clock::now() + kCallerSpin;
  int turns = 0;
  bool spinning = true;
  while (m_state.load(std::memory_order_acquire) != 1) {
    if (spinning) {
      if (SpinTurn(turns, g_handOff.uiCpu.load(std::memory_order_relaxed))) spinning = Clock::now() < spinUntil;
      continue;
    }
    std::unique_lock lock(SleepMutex());
    uint32_t pending = 0;
    if (m_state.compare_exchange_strong(pending, 2, std::memory_order_acq_rel) || pending == 2)
      SleepCondition().wait(lock, [this] { return m_state.load(std::memory_order_acquire) == 1; });
  }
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

bool PostToUiThread(UiCall* call) {
  g_handOff.handingOver.fetch_add(1);
  const bool running = g_handOff.pumpRunning.load();
  if (running) {
    call->callerCpu = sched_getcpu();
    call->next = g_pushed.load(std::memory_order_relaxed);
    while (!g_pushed.compare_exchange_weak(call->next, call)) {
    }
  }
  g_handOff.handingOver.fetch_sub(1);
  if (!running) return false;
  if (!g_handOff.uiAwake.load() && !g_handOff.uiAwake.exchange(true)) WakeUiThread();
  return true;
}

bool PostToUiThreadFor(HWND window, UiCall* call) {
  std::lock_guard lock(g_handOff.liveMutex);
  if (!window || !g_live.count(window)) return false;
  call->target = window;
  return PostToUiThread(call);
}

bool RunOnUiThreadFor(HWND window, UiCall& call) {
  if (!PostToUiThreadFor(window, &call)) return false;
  call.WaitForCompletion();
  return true;
}

void MarkLive(HWND window) {
  std::lock_guard lock(g_handOff.liveMutex);
  g_live.emplace(window, LiveWindow{});
}

// From here on other threads get their answer at once; calls they queued
// before are answered now (calls are queued only while the window lives).
void MarkDead(const std::unordered_set<HWND>& windows) {
  {
    std::lock_guard lock(g_handOff.liveMutex);
    for (HWND window : windows) g_live.erase(window);
  }
  CancelCallsFor(windows);
}

bool IsLive(HWND window) {
  if (!window) return false;
  // The UI thread is the only one that changes the set.
  if (t_isUiThread) return g_live.count(window) != 0;
  std::lock_guard lock(g_handOff.liveMutex);
  return g_live.count(window) != 0;
}

void SetOwnThreadAnswers(HWND window, OwnThreadAnswers* answers) {
  std::lock_guard lock(g_handOff.liveMutex);
  if (const auto it = g_live.find(window); it != g_live.end()) it->second.answers = answers;
}

void ProcedureReplaced(HWND window, bool byClassOwn) {
  std::lock_guard lock(g_handOff.liveMutex);
  if (const auto it = g_live.find(window); it != g_live.end()) {
    // A procedure of the program's own may handle any message, until it
    // says which it passes on.
    it->second.leftByReplaced = it->second.leftToClass;
    it->second.leftToClass = byClassOwn ? kAllMessages : kNoMessages;
  }
}

void ProcedurePassesOn(HWND window, MessageRange range) {
  std::lock_guard lock(g_handOff.liveMutex);
  if (const auto it = g_live.find(window); it != g_live.end()) {
    const MessageRange replaced = it->second.leftByReplaced;
    it->second.leftToClass = {std::max(range.first, replaced.first), std::min(range.second, replaced.second)};
  }
}

// The window's life cannot end while it answers: ending it takes the same
// lock.
bool AnswerOnOwnThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  std::lock_guard lock(g_handOff.liveMutex);
  const auto it = g_live.find(window);
  if (it == g_live.end() || !it->second.answers) return false;
  const auto [first, last] = it->second.leftToClass;
  return message >= first && message <= last && it->second.answers->Answer(message, wParam, lParam, result);
}

void StartUiCallPump() {
  if (g_notifier) return;
  if (g_eventFd < 0) g_eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  g_notifier = new QSocketNotifier(g_eventFd, QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { Burst(); });
  // A loop that a call's handler runs (a box) is about to wait: the burst
  // that runs the call takes nothing until the loop ends, so callers must
  // wake this loop from now on.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] {
    if (g_running == 0) return;
    g_handOff.uiAwake.store(false);
    if (AnythingQueued() && !g_handOff.uiAwake.exchange(true)) WakeUiThread();
  });
  g_handOff.pumpRunning = true;
}

void StopUiCallPump() {
  g_handOff.pumpRunning = false;
  while (g_handOff.handingOver.load() != 0) std::this_thread::yield();
  // Calls still queued are answered now: every window is gone by then, so
  // each of them ends at once.
  while (UiCall* call = TakeOldest()) call->Run();
  delete g_notifier;
  g_notifier = nullptr;
  g_handOff.uiAwake = false;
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
