// Windows without a display: each one a record behind its handle, whose
// procedure answers the messages sent to it (platform/win/window.h).
//
// A message runs its window's procedure under the window lock. Sent from
// another thread, it runs on that thread while the procedure is the class's
// own, which answers from the window's data alone (a list's rows); once a
// procedure of the program's own stands in front of it, the message goes to
// the UI thread, as that procedure expects.
#include "platform/headless/windows.h"

#include <strings.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/headless/loop.h"
#include "platform/win/styles.h"
#include "platform/win/text_copy.h"

namespace headless {
namespace {

std::unordered_map<HWND, WindowRecord> g_windows;  // under the window lock
UINT_PTR g_lastHandle = 0;                         // handles are never reused

const WindowClass* ClassNamed(LPCSTR name) {
  for (const WindowClass* c : {&kListViewClass, &kHeaderClass})
    if (name && strcasecmp(name, c->name) == 0) return c;
  return nullptr;
}

// The window's children, then the window: each is told it is destroyed,
// then its record goes.
void Destroy(HWND window) {
  std::vector<HWND> children;
  for (const auto& [handle, record] : g_windows)
    if (record.parent == window && (record.style & WS_CHILD)) children.push_back(handle);
  for (HWND child : children) Destroy(child);
  SendMessageA(window, WM_DESTROY, 0, 0);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  g_windows.erase(window);
}

}  // namespace

std::recursive_mutex& WindowLock() {
  static std::recursive_mutex lock;
  return lock;
}

WindowRecord* Find(HWND window) {
  const auto it = g_windows.find(window);
  return it == g_windows.end() ? nullptr : &it->second;
}

HWND CreateWindowRecord(const WindowClass& windowClass, DWORD style, LPCSTR text, HWND parent) {
  const HWND window = reinterpret_cast<HWND>(++g_lastHandle);
  g_windows.emplace(window, WindowRecord{.windowClass = &windowClass,
                                         .proc = windowClass.proc,
                                         .parent = parent,
                                         .style = style,
                                         .exStyle = 0,
                                         .id = 0,
                                         .userData = 0,
                                         .text = text ? text : "",
                                         .data = nullptr});
  if (windowClass.create) windowClass.create(window);
  return window;
}

void DestroyAllWindows() {
  std::lock_guard lock(WindowLock());
  while (!g_windows.empty()) {
    HWND topmost = g_windows.begin()->first;
    while (const WindowRecord* w = Find(topmost)) {
      if (!(w->style & WS_CHILD) || !Find(w->parent)) break;
      topmost = w->parent;
    }
    Destroy(topmost);
  }
}

}  // namespace headless

using namespace headless;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int, int, int, int,
                     HWND parent, HMENU menuOrId, HINSTANCE, LPVOID) {
  const WindowClass* windowClass = ClassNamed(className);
  if (!windowClass || !IsUiThread()) return nullptr;
  std::lock_guard lock(WindowLock());
  if (parent && !Find(parent)) return nullptr;
  const HWND window = CreateWindowRecord(*windowClass, style, windowName, parent);
  WindowRecord* w = Find(window);
  w->exStyle = exStyle;
  if (style & WS_CHILD) w->id = LONG_PTR(reinterpret_cast<UINT_PTR>(menuOrId));
  return window;
}

BOOL DestroyWindow(HWND window) {
  if (!IsUiThread()) return FALSE;
  std::lock_guard lock(WindowLock());
  if (!Find(window)) return FALSE;
  Destroy(window);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  std::lock_guard lock(WindowLock());
  return Find(window) != nullptr;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::unique_lock lock(WindowLock());
  const WindowRecord* w = Find(window);
  if (!w) return 0;
  const WNDPROC proc = w->proc;
  if (proc == w->windowClass->proc || IsUiThread()) return proc(window, message, wParam, lParam);
  lock.unlock();
  return RunOnUiThread([=] { return SendMessageA(window, message, wParam, lParam); });
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

// A window's text; nothing else needs doing where nothing is shown.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard lock(WindowLock());
  WindowRecord* w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCSTR>(lParam);
      w->text = text ? text : "";
      return TRUE;
    }
    case WM_GETTEXT: return LRESULT(CopyToBuffer(w->text, reinterpret_cast<LPSTR>(lParam), wParam));
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    default: return 0;
  }
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  std::lock_guard lock(WindowLock());
  const WindowRecord* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  std::lock_guard lock(WindowLock());
  WindowRecord* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: {
      const WNDPROC old = w->proc;
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return reinterpret_cast<LONG_PTR>(old);
    }
    case GWLP_ID: return std::exchange(w->id, LONG_PTR(int(value)));
    case GWLP_USERDATA: return std::exchange(w->userData, value);
    case GWL_STYLE: return LONG(std::exchange(w->style, DWORD(value)));
    case GWL_EXSTYLE: return LONG(std::exchange(w->exStyle, DWORD(value)));
    default: return 0;
  }
}

// Every message reaches the procedure it was sent to on this window system,
// so there is nothing to pass on.
BOOL PassOnMessages(HWND window, UINT, UINT) { return IsUiThread() && IsWindow(window); }

HWND GetParent(HWND window) {
  std::lock_guard lock(WindowLock());
  const WindowRecord* w = Find(window);
  return w ? w->parent : nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  std::lock_guard lock(WindowLock());
  for (const auto& [handle, record] : g_windows)
    if (record.parent == dialog && (record.style & WS_CHILD) && record.id == id) return handle;
  return nullptr;
}
