// The window table: records behind the handles, their creation and
// destruction, messages and timers.
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include "platform/qt/button_static.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/geometry.h"
#include "platform/qt/listview.h"
#include "platform/qt/menus.h"
#include "platform/qt/message_box.h"
#include "platform/qt/tooltip.h"
#include "platform/qt/ui_calls.h"
#include "platform/qt/window_system.h"

namespace layer {
namespace {

// The records, UI thread only. A destroyed window's record is kept until no
// message is being dispatched, so that a handler that destroys its own
// window returns safely.
std::unordered_map<HWND, std::unique_ptr<WindowRecord>> g_records;
std::vector<std::unique_ptr<WindowRecord>> g_dead;
// Counts the DispatchScopes open now, nested ones included. SendMessageA and DestroyWindow each
// open one, so g_dead is emptied only when the outermost of them returns.
int g_dispatchDepth = 0;
// Raised by 4 before each use, so the first window gets 0x10004. The number only grows and handles
// are not reused, which WindowTakingInputFor relies on to tell the newest window.
ULONG_PTR g_lastHandle = 0x10000;

struct WidgetMapping {
  HWND hwnd;
  bool client;  // an inner client widget of the control, not the control's own
};
// The pointers serve as keys only and are not followed here. Entries leave through UnmapWidgets
// when their window's record goes.
QHash<const QObject*, WidgetMapping> g_widgets;

struct DispatchScope {
  DispatchScope() { ++g_dispatchDepth; }
  ~DispatchScope() {
    if (--g_dispatchDepth == 0) g_dead.clear();
  }
};

const WindowClass* const kClasses[] = {&kButtonClass,  &kStaticClass, &kListViewClass,
                                       &kHeaderClass,  &kDialogClass, &kToolTipClass};

void UnmapWidgets(HWND window) {
  for (auto it = g_widgets.begin(); it != g_widgets.end();)
    it = it->hwnd == window ? g_widgets.erase(it) : std::next(it);
}

// The window and its children are being destroyed; `tree` collects them.
void MarkDestroying(WindowRecord& w, std::unordered_set<HWND>& tree) {
  w.destroying = true;
  tree.insert(w.hwnd);
  for (HWND child : w.children)
    if (WindowRecord* c = Find(child)) MarkDestroying(*c, tree);
}

// Timers.
struct TimerEntry {
  HWND window;
  UINT_PTR id;
  TIMERPROC proc;
  QTimer* timer;
};
std::vector<TimerEntry> g_timers;
UINT_PTR g_lastTimerId = 0;

// Window and id together are the key: two windows may use the same id, and timers without a window
// are kept under the null handle.
std::vector<TimerEntry>::iterator FindTimer(HWND window, UINT_PTR id) {
  return std::find_if(g_timers.begin(), g_timers.end(),
                      [&](const TimerEntry& t) { return t.window == window && t.id == id; });
}

void FireTimer(HWND window, UINT_PTR id) {
  const auto it = FindTimer(window, id);
  if (it == g_timers.end()) return;
  // Copied out because the handler may call SetTimer or KillTimer, which change g_timers and leave
  // `it` invalid.
  const TIMERPROC proc = it->proc;
  if (proc)
    proc(window, WM_TIMER, id, DWORD(QDateTime::currentMSecsSinceEpoch()));
  else
    SendMessageA(window, WM_TIMER, id, 0);
}

// The entry after the one removed.
std::vector<TimerEntry>::iterator RemoveTimer(std::vector<TimerEntry>::iterator it) {
  it->timer->stop();
  // A handler may kill the very timer whose timeout signal is running, so the object must outlive
  // that signal; deleteLater leaves the deletion to the event loop.
  it->timer->deleteLater();
  return g_timers.erase(it);
}

void KillTimersOf(HWND window) {
  for (auto it = g_timers.begin(); it != g_timers.end();) it = it->window == window ? RemoveTimer(it) : std::next(it);
}

// WM_DESTROY, then the children, then WM_NCDESTROY; then the record goes.
void DestroyTree(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  if (!w) return;
  CloseBoxesOwnedBy(hwnd);
  KillTimersOf(hwnd);
  // A modal dialog destroyed while its loop runs ends it.
  if (w->modal) w->modal->End(w->modal->result);
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  // A copy, because each child's DestroyTree takes its handle out of this record's own list, which
  // would upset a loop over it.
  const std::vector<HWND> children = w->children;
  for (HWND child : children) DestroyTree(child);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  // The handlers just called can run any code, so the record is looked up again rather than taken
  // to be in the table still.
  w = Find(hwnd);
  if (!w) return;
  if (WindowRecord* parent = Find(w->parent)) std::erase(parent->children, hwnd);
  if (w->systemMenu) DestroyMenuObject(w->systemMenu);
  if (w->ownedFont) DeleteObject(reinterpret_cast<HGDIOBJ>(w->ownedFont));
  UnmapWidgets(hwnd);
  auto it = g_records.find(hwnd);
  // Kept, not freed: callers further up the stack may still hold a reference to the record. The
  // DispatchScope in DestroyWindow holds g_dead back until they have returned.
  g_dead.push_back(std::move(it->second));
  g_records.erase(it);
}

// SendMessageA from another thread: the scan's hot path. The message travels
// inside the call, so that the UI thread reads one small object of the
// caller's rather than the caller's frame through references (slower on
// bench/send_message_bench).
struct SendCall final : UiCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  SendCall(UINT m, WPARAM w, LPARAM l) : message(m), wParam(w), lParam(l) {}
  void Run() override {
    // The window can be destroyed between the sending and this run, so it is checked again; the
    // sender then gets the 0 that `result` starts with.
    if (IsLive(target)) result = SendMessageA(target, message, wParam, lParam);
    Complete();
  }
};

// Lives on the heap, since the poster does not wait for it. Once queued it frees itself, in Run or
// in Cancel; the message's result is dropped.
struct PostCall final : UiCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  PostCall(UINT m, WPARAM w, LPARAM l) : message(m), wParam(w), lParam(l) {}
  void Run() override {
    if (IsLive(target)) SendMessageA(target, message, wParam, lParam);
    delete this;
  }
  void Cancel() override { delete this; }
};

}  // namespace

WindowRecord* Find(HWND window) {
  if (!window) return nullptr;
  const auto it = g_records.find(window);
  return it == g_records.end() ? nullptr : it->second.get();
}

HWND WindowOfWidget(const QObject* widget) {
  const auto it = g_widgets.constFind(widget);
  return it == g_widgets.cend() ? nullptr : it->hwnd;
}

HWND WindowOfOwnWidget(const QObject* widget) {
  const auto it = g_widgets.constFind(widget);
  return it == g_widgets.cend() || it->client ? nullptr : it->hwnd;
}

void MapClientWidget(QWidget* widget, HWND window) { g_widgets.insert(widget, {window, true}); }

HWND TopLevelOf(HWND window) {
  WindowRecord* w = Find(window);
  while (w && !w->IsTopLevel()) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

// Example: window A is disabled by its dialog B, and B by a box C that it owns. The search goes
// from A to B to C and returns C. If B were hidden, A would have no candidate and the answer would
// be null. Visibility is asked of owned windows only, not of the one the search starts from.
HWND WindowTakingInputFor(HWND window) {
  for (WindowRecord* w = Find(window); w;) {
    if (!w->inputDisabled) return w->hwnd;
    WindowRecord* newest = nullptr;
    for (const auto& [hwnd, record] : g_records) {
      const bool candidate = record->IsTopLevel() && record->owner == w->hwnd && !record->destroying &&
                             record->widget && record->widget->isVisible();
      // Handles grow: the highest is the newest.
      if (candidate && (!newest || reinterpret_cast<uintptr_t>(hwnd) > reinterpret_cast<uintptr_t>(newest->hwnd)))
        newest = record.get();
    }
    w = newest;
  }
  return nullptr;
}

// Letter case does not matter in the name. The result points to the one shared class object, so
// callers may compare classes by address.
const WindowClass* FindWindowClass(const char* name) {
  if (!name) return nullptr;
  for (const WindowClass* cls : kClasses)
    if (strcasecmp(cls->name, name) == 0) return cls;
  return nullptr;
}

HWND CreateWindowRecord(const WindowClass* cls, DWORD exStyle, const std::string& text, DWORD style, QRect rect,
                        HWND parent, int id) {
  auto record = std::make_unique<WindowRecord>();
  // Stays good after the unique_ptr moves into the table, since only the pointer moves. For the
  // same reason parentRecord survives a rehash of g_records.
  WindowRecord& w = *record;
  w.hwnd = reinterpret_cast<HWND>(g_lastHandle += 4);
  w.cls = cls;
  w.proc = cls->proc;
  w.id = id;
  w.style = style;
  w.exStyle = exStyle;
  w.text = text;
  // A child keeps the parent it was given. Any other window is owned by a top-level one: given a
  // button as parent, it is owned by the window the button sits in.
  WindowRecord* parentRecord = Find(parent);
  if (style & WS_CHILD)
    w.parent = parent;
  else
    w.owner = parentRecord ? TopLevelOf(parent) : nullptr;
  // Entered before the widget is made and WM_CREATE is sent, so that code run by either can
  // already find the window by its handle.
  g_records[w.hwnd] = std::move(record);
  MarkLive(w.hwnd);
  if (parentRecord && (style & WS_CHILD)) parentRecord->children.push_back(w.hwnd);

  QWidget* parentWidget = nullptr;
  if (WindowRecord* p = Find((style & WS_CHILD) ? w.parent : w.owner)) parentWidget = p->widget;
  cls->create(w, parentWidget);
  if (QWidget* widget = w.widget) {
    g_widgets.insert(widget, {w.hwnd, false});
    if (!w.ownsWidget) {
      // Placed by its owner (the list places its header).
    } else if (style & WS_CHILD) {
      // A child's position counts from its parent's client area, but Qt's from the parent widget.
      // With a client origin of (0, 25), a child at (10, 20) is placed at (10, 45).
      const QPoint origin = parentRecord ? ClientOrigin(*parentRecord) : QPoint();
      widget->setGeometry(rect.translated(origin));
      widget->setEnabled(!(style & WS_DISABLED));
      widget->setVisible(style & WS_VISIBLE);
    } else {
      widget->resize(rect.size());
      // CW_USEDEFAULT in x alone leaves the place to the desktop; y is then ignored. Where the
      // program must centre it, a 400 by 300 window on a free area of 1920 by 1080 from (0, 0)
      // goes to (759, 389), since QRect's centre there is (959, 539).
      if (rect.x() != CW_USEDEFAULT)
        widget->move(rect.topLeft());
      else if (!DesktopPlacesWindows())
        // Where nothing places windows, the middle of the screen is where the desktop would.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
          widget->move(screen->availableGeometry().center() - QPoint(rect.width() / 2, rect.height() / 2));
    }
  }
  // Sent last, when the widget is mapped and placed. The message carries no creation data, and its
  // result is ignored, so a handler cannot refuse the window.
  SendMessageA(w.hwnd, WM_CREATE, 0, 0);
  return w.hwnd;
}

void DestroyAllWindows() {
  // The handles are gathered first, as DestroyWindow erases from g_records. One that has gone
  // meanwhile, with its owner for instance, is no longer found and is passed over.
  std::vector<HWND> topLevels;
  for (const auto& [hwnd, record] : g_records)
    if (record->IsTopLevel() && !record->destroying) topLevels.push_back(hwnd);
  for (HWND h : topLevels) DestroyWindow(h);
  g_dead.clear();
}

}  // namespace layer

using namespace layer;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE, LPVOID) {
  return UiThreadOnly([&]() -> HWND {
    const WindowClass* cls = FindWindowClass(className);
    // Headers and dialogs are not made by class name; they come about through CreateWindowRecord,
    // with the list or the dialog builder that needs them.
    if (!cls || cls == &kHeaderClass || cls == &kDialogClass) return nullptr;
    if ((style & WS_CHILD) && !Find(parent)) return nullptr;
    // The same argument is an id for a child and a menu otherwise; for a top-level window it is
    // not used and the id is 0.
    const int id = (style & WS_CHILD) ? int(reinterpret_cast<INT_PTR>(menuOrId)) : 0;
    return CreateWindowRecord(cls, exStyle, windowName ? windowName : "", style,
                              QRect(x, y, std::max(width, 0), std::max(height, 0)), parent, id);
  });
}

BOOL DestroyWindow(HWND window) {
  return UiThreadOnly(window, [&](WindowRecord& w) -> BOOL {
    if (w.destroying) return FALSE;
    // Keeps `w` valid to the end of this function, although DestroyTree takes its record out of
    // the table.
    DispatchScope scope;
    // Windows it owns go first.
    std::vector<HWND> owned;
    for (const auto& [hwnd, record] : g_records)
      if (record->owner == window && !record->destroying) owned.push_back(hwnd);
    for (HWND h : owned) DestroyWindow(h);

    // From here on other threads get 0 at once; calls they queued before are
    // answered 0 now (calls are queued only while the window lives).
    std::unordered_set<HWND> dead;
    MarkDestroying(w, dead);
    MarkDead(dead);
    // Taken before the handlers run; the QPointer turns null should one of them delete the widget.
    // Only the root's widget is deleted below, as Qt deletes child widgets with their parent. A
    // widget that belongs to the parent's is left alone.
    QPointer<QWidget> widget = w.ownsWidget ? w.widget : nullptr;
    DestroyTree(window);
    if (widget) {
      widget->hide();
      widget->deleteLater();
    }
    return TRUE;
  });
}

// Turns false at MarkDead, before WM_DESTROY is sent, while Find on the UI thread still gives the
// record to the handlers.
BOOL IsWindow(HWND window) { return IsLive(window); }

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsUiThread()) {
    if (LRESULT result = 0; AnswerOnOwnThread(window, message, wParam, lParam, &result)) return result;
    SendCall call(message, wParam, lParam);
    RunOnUiThreadFor(window, call);
    return call.result;
  }
  WindowRecord* w = Find(window);
  if (!w) return 0;
  // The procedure may destroy its own window; the scope keeps the record until the call is back.
  DispatchScope scope;
  return w->proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* call = new PostCall(message, wParam, lParam);
  if (PostToUiThreadFor(window, call)) return TRUE;
  // A refused call was not queued, so it is still owned here.
  delete call;
  return FALSE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return UiThreadOnly([&] { return proc ? proc(window, message, wParam, lParam) : 0; });
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  return AnyThread([&]() -> UINT_PTR {
    if (window && !Find(window)) return 0;
    if (window) {
      // Setting a timer again under the same window and id replaces the earlier one, so that
      // FindTimer has at most one match.
      KillTimer(window, id);
    } else {
      // Without a window the caller's id is ignored and the next free number is given out,
      // starting at 1; KillTimer takes it back with a null window.
      id = ++g_lastTimerId;
    }
    auto* timer = new QTimer;
    // QTimer counts in int: 0xFFFFFFFF would turn negative, so it is cut to 2147483647 ms, nearly
    // 25 days.
    timer->setInterval(int(std::min<UINT>(elapseMs, 0x7FFFFFFF)));
    QObject::connect(timer, &QTimer::timeout, [window, id] { FireTimer(window, id); });
    g_timers.push_back({window, id, proc, timer});
    timer->start();
    return window ? (id ? id : 1) : id;
  });
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  return AnyThread([&]() -> BOOL {
    const auto it = FindTimer(window, id);
    if (it == g_timers.end()) return FALSE;
    RemoveTimer(it);
    return TRUE;
  });
}
