// Work handed from other threads to the UI thread (ui_calls.cpp).
#pragma once

#include <unordered_set>
#include <utility>

#include "platform/win/window.h"

namespace layer {

// A piece of work the UI thread carries out for another thread.
class UiCall {
 public:
  virtual ~UiCall() = default;
  // On the UI thread. Must end, now or later, with Complete().
  virtual void Run() = 0;
  // Instead of Run(), when the window the call is for has been destroyed
  // before the UI thread took it: the caller gets the default answer.
  virtual void Cancel() { Complete(); }
  // The window the call is for, if any.
  HWND target{};
  // Releases the waiting thread; the call must not be touched afterwards.
  void Complete();
  void WaitForCompletion();
  bool IsComplete() const;

 private:
  bool m_done = false;  // guarded by the mutex that waiters sleep on
};

// Hands `call` to the UI thread and waits until it is complete; false (the
// call not run) when no UI thread takes calls.
bool RunOnUiThread(UiCall& call);
// Hands `call` to the UI thread without waiting; Run() deletes it. False
// when no UI thread takes calls: the call stays the caller's.
bool PostToUiThread(UiCall* call);
// The same for a call for a window, handed over only while the window lives
// (false otherwise), so that destroying it cancels every call still queued.
bool RunOnUiThreadFor(HWND window, UiCall& call);
bool PostToUiThreadFor(HWND window, UiCall* call);

// Windows live for other threads: from their creation until their
// destruction begins. Ending their life cancels the calls queued for them.
void MarkLive(HWND window);
void MarkDead(const std::unordered_set<HWND>& windows);
bool IsLive(HWND window);

// --- Answers on the sending thread. The one rule: a message that another
// thread sends to a window is answered on that thread, without the UI
// thread, when both hold:
// - the window's class answers it from the window's own data, under a lock
//   of its own (OwnThreadAnswers::Answer gives true: for the list, its item
//   count and the insertion and texts of rows its view does not show yet);
// - no procedure of the program's own stands in front of the class's, or
//   each that does has said that it passes the message on unchanged
//   (PassOnMessages, window.h), within what the procedure it replaced
//   passed on.
// Every other message crosses to the UI thread. A window is asked only
// while it lives, never once its life has ended.
class OwnThreadAnswers {
 public:
  virtual bool Answer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

 protected:
  ~OwnThreadAnswers() = default;
};
using MessageRange = std::pair<UINT, UINT>;  // first and last; empty where first > last
// UI thread: what the window's class answers on the sending thread (null:
// nothing).
void SetOwnThreadAnswers(HWND window, OwnThreadAnswers* answers);
// UI thread: the window's procedure has been replaced; `byClassOwn` when the
// new one is the class's own procedure, which passes everything on.
void ProcedureReplaced(HWND window, bool byClassOwn);
// UI thread: the window's procedure passes the messages of `range` on.
void ProcedurePassesOn(HWND window, MessageRange range);
// Any thread: true with the result where the rule above lets the window
// answer on the calling thread.
bool AnswerOnOwnThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The UI thread starts taking calls, and stops (answering those still queued).
void MarkUiThread();
void StartUiCallPump();
void StopUiCallPump();

// A function run on the UI thread for another thread, with its result.
template <class F>
struct FunctionCall final : UiCall {
  F& fn;
  decltype(fn()) result{};
  explicit FunctionCall(F& f) : fn(f) {}
  void Run() override {
    result = fn();
    Complete();
  }
};

// The rule each function of the layer's headers follows when a thread other
// than the UI thread calls it (the headers say which):
// - any thread: the call is carried out on the UI thread while the caller
//   waits; a default answer when no UI thread runs;
// - UI thread only: the call fails at once, answering 0, FALSE or null (or
//   the failure answer given).
// A call for a `target` window is handed over only while the window lives.
template <class F>
auto AnyThread(F&& fn, HWND target = nullptr) -> decltype(fn()) {
  if (IsUiThread()) return fn();
  FunctionCall<F> call(fn);
  target ? RunOnUiThreadFor(target, call) : RunOnUiThread(call);
  return call.result;
}

// A "UI thread only" call made on another thread is a mistake of its
// caller's: debug and sanitizer builds say so on standard error, once for
// each place in the layer that refused one. It still answers as documented.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kOffUiThreadCallsReported = true;
#else
inline constexpr bool kOffUiThreadCallsReported = false;
#endif
// Where a call was made: as a default argument, its caller's place (what
// std::source_location gives, which not every compiler here has).
struct CallSite {
  static CallSite Current(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                          unsigned line = __builtin_LINE()) {
    return {function, file, line};
  }
  const char* function;
  const char* file;
  unsigned line;
};
void ReportOffUiThreadCall(const CallSite& where);

template <class F>
auto UiThreadOnly(F&& fn, const CallSite& where = CallSite::Current()) {
  if (IsUiThread()) return fn();
  if constexpr (kOffUiThreadCallsReported) ReportOffUiThreadCall(where);
  return decltype(fn())();
}

template <class R, class F>
R UiThreadOnly(R failed, F&& fn, const CallSite& where = CallSite::Current()) {
  if (IsUiThread()) return R(fn());
  if constexpr (kOffUiThreadCallsReported) ReportOffUiThreadCall(where);
  return failed;
}

}  // namespace layer
