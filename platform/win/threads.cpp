#include "platform/win/threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "platform/win/handles.h"
#include "platform/win/lasterror.h"

namespace {

// The threads started by CreateThread that have not ended yet. Never
// destroyed: a thread may end while the process runs its exit-time
// destructors.
struct Running {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

Running& TheRunning() {
  static Running* running = new Running;
  return *running;
}

// Counts a thread in (+1) or out (-1).
void CountRunning(int change) {
  Running& running = TheRunning();
  std::lock_guard lock(running.mutex);
  running.count += change;
  running.ended.notify_all();
}

class Thread final : public KernelObject {};

struct ThreadStart {
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
  HANDLE handle;
};

// Runs on every way out of a thread: its routine's return, or the unwinding
// that ExitThread's pthread_exit starts.
class ThreadEnd {
 public:
  explicit ThreadEnd(HANDLE handle) : m_handle(handle) {}
  ThreadEnd(const ThreadEnd&) = delete;
  ThreadEnd& operator=(const ThreadEnd&) = delete;
  ~ThreadEnd() {
    // The handle only names a running thread; once it ends nobody can use
    // it, and a caller that never closes it leaks nothing.
    RemoveHandle(m_handle);
    CountRunning(-1);
  }

 private:
  HANDLE m_handle;
};

// The thread's first function, ours rather than std::thread's: pthread_exit
// unwinds through it, which a noexcept frame would turn into termination.
void* RunThread(void* raw) {
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  const ThreadEnd end(start.handle);
  start.routine(start.parameter);
  return nullptr;
}

}  // namespace

HANDLE CreateThread(SECURITY_ATTRIBUTES*, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  // Threads start at once: there is no suspended start.
  if (!start || creationFlags != 0) return Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  static std::atomic<DWORD> lastId{0};
  DWORD id = ++lastId;
  if (id == 0) id = ++lastId;  // 0 names no thread

  const HANDLE handle = AddHandle(std::make_shared<Thread>());
  if (!handle) return nullptr;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
  CountRunning(+1);
  auto* threadStart = new ThreadStart{start, parameter, handle};
  pthread_t thread;
  const int result = pthread_create(&thread, &attributes, RunThread, threadStart);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    delete threadStart;
    RemoveHandle(handle);
    CountRunning(-1);
    return Fail<HANDLE>(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (threadId) *threadId = id;
  return handle;
}

void ExitThread(DWORD) { pthread_exit(nullptr); }

int RunningThreadCount() {
  Running& running = TheRunning();
  std::lock_guard lock(running.mutex);
  return running.count;
}

bool WaitForThreads(int timeoutMs) {
  Running& running = TheRunning();
  std::unique_lock lock(running.mutex);
  return running.ended.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                [&] { return running.count == 0; });
}
