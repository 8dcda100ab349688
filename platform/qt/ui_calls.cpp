// Work handed from other threads to the UI thread.
//
// A caller queues its call and waits; the UI thread is woken once (through an
// eventfd its event loop watches, so that every loop it runs, nested modal
// loops included, takes calls) and then drains calls in bursts while they keep
// coming: it spins briefly between calls, gives its event loop a turn every
// few milliseconds, and sleeps when no call has come for a while. The caller
// spins briefly for its answer before it sleeps.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/qt/layer.h"

namespace layer {
namespace {

using Clock = std::chrono::steady_clock;

// How long the UI thread keeps spinning without a call before it sleeps, and
// how long one burst may keep the event loop waiting.
constexpr auto kIdleSpin = std::chrono::microseconds(200);
constexpr auto kBurstLimit = std::chrono::milliseconds(4);
// How long a caller spins for its answer before it sleeps.
constexpr auto kCallerSpin = std::chrono::microseconds(50);

std::mutex g_queueMutex;
std::deque<UiCall*> g_queue;
std::atomic<size_t> g_queued{0};
// True while the UI thread is draining or a wake-up is on its way: callers
// then need not wake it.
bool g_uiAwake = false;
// True while a UI thread takes calls.
bool g_pumpRunning = false;
int g_eventFd = -1;
QSocketNotifier* g_notifier = nullptr;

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

// One turn of a spin: a pause at first, then a yield, so that on a busy
// machine the thread that spins gives its core to the one it waits for.
inline void SpinTurn(int& turns) {
  if (++turns < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    return;
  }
  std::this_thread::yield();
}

void WakeUiThread() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(g_eventFd, &one, sizeof one);
}

bool TakeQueued(std::deque<UiCall*>& batch) {
  if (g_queued.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard lock(g_queueMutex);
  batch.swap(g_queue);
  g_queued.store(0, std::memory_order_relaxed);
  return !batch.empty();
}

void Burst() {
  uint64_t count;
  [[maybe_unused]] const ssize_t n = read(g_eventFd, &count, sizeof count);
  const auto start = Clock::now();
  auto lastCall = start;
  std::deque<UiCall*> batch;
  int turns = 0;
  for (;;) {
    if (TakeQueued(batch)) {
      for (UiCall* call : batch) call->Run();
      batch.clear();
      lastCall = Clock::now();
      turns = 0;
    }
    const auto now = Clock::now();
    if (now - start > kBurstLimit) {
      // Let the event loop have its turn, then come back.
      WakeUiThread();
      return;
    }
    if (now - lastCall > kIdleSpin) {
      std::lock_guard lock(g_queueMutex);
      if (g_queue.empty()) {
        g_uiAwake = false;
        return;
      }
      continue;
    }
    SpinTurn(turns);
  }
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
  while (m_state.load(std::memory_order_acquire) != 1) {
    if (Clock::now() < spinUntil) {
      SpinTurn(turns);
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
  bool wake;
  {
    std::lock_guard lock(g_queueMutex);
    if (!g_pumpRunning) {
      wake = false;
    } else {
      g_queue.push_back(call);
      g_queued.store(g_queue.size(), std::memory_order_release);
      wake = !g_uiAwake;
      g_uiAwake = true;
      call = nullptr;
    }
  }
  if (call) return false;
  if (wake) WakeUiThread();
  return true;
}

void CancelCallsFor(const std::function<bool(HWND)>& dead) {
  std::deque<UiCall*> cancelled;
  {
    std::lock_guard lock(g_queueMutex);
    for (auto it = g_queue.begin(); it != g_queue.end();) {
      if ((*it)->target && dead((*it)->target)) {
        cancelled.push_back(*it);
        it = g_queue.erase(it);
      } else {
        ++it;
      }
    }
    g_queued.store(g_queue.size(), std::memory_order_release);
  }
  for (UiCall* call : cancelled) call->Cancel();
}

void StartUiCallPump() {
  if (g_notifier) return;
  if (g_eventFd < 0) g_eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  g_notifier = new QSocketNotifier(g_eventFd, QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { Burst(); });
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
  std::deque<UiCall*> batch;
  while (TakeQueued(batch)) {
    for (UiCall* call : batch) call->Run();
    batch.clear();
  }
  delete g_notifier;
  g_notifier = nullptr;
  std::lock_guard lock(g_queueMutex);
  g_uiAwake = false;
}

}  // namespace layer

BOOL IsUiThread() { return layer::t_isUiThread; }
