// Window records, handles and the window functions.
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include "platform/qt/layer.h"
#include "platform/win/styles.h"
#include "platform/win/codepage.h"

namespace layer {
namespace {

// Handles of live windows; changed by the UI thread, read by any thread.
std::mutex g_liveMutex;
std::unordered_set<HWND> g_live;

// The records, UI thread only. A destroyed window's record is kept until no
// message is being dispatched, so that a handler that destroys its own
// window returns safely.
std::unordered_map<HWND, std::unique_ptr<WindowRecord>> g_records;
std::vector<std::unique_ptr<WindowRecord>> g_dead;
int g_dispatchDepth = 0;
ULONG_PTR g_lastHandle = 0x10000;

struct WidgetMapping {
  HWND hwnd;
  bool client;  // an inner client widget of the control, not the control's own
};
QHash<const QObject*, WidgetMapping> g_widgets;

struct DispatchScope {
  DispatchScope() { ++g_dispatchDepth; }
  ~DispatchScope() {
    if (--g_dispatchDepth == 0) g_dead.clear();
  }
};

const WindowClass* const kClasses[] = {&kButtonClass,  &kStaticClass, &kListViewClass,
                                       &kHeaderClass,  &kDialogClass, &kToolTipClass};

bool IsLive(HWND window) {
  if (!window) return false;
  // The UI thread is the only one that changes the set.
  if (IsUiThread()) return g_live.count(window) != 0;
  std::lock_guard lock(g_liveMutex);
  return g_live.count(window) != 0;
}

void UnmapWidgets(HWND window) {
  for (auto it = g_widgets.begin(); it != g_widgets.end();)
    it = it->hwnd == window ? g_widgets.erase(it) : std::next(it);
}

void MarkDead(WindowRecord& w, std::unordered_set<HWND>& dead) {
  {
    std::lock_guard lock(g_liveMutex);
    g_live.erase(w.hwnd);
  }
  dead.insert(w.hwnd);
  for (HWND child : w.children)
    if (WindowRecord* c = Find(child)) MarkDead(*c, dead);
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
  const std::vector<HWND> children = w->children;
  for (HWND child : children) DestroyTree(child);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  if (WindowRecord* parent = Find(w->parent)) std::erase(parent->children, hwnd);
  if (w->systemMenu) DestroyMenuObject(w->systemMenu);
  if (w->ownedFont) DeleteObject(reinterpret_cast<HGDIOBJ>(w->ownedFont));
  UnmapWidgets(hwnd);
  auto it = g_records.find(hwnd);
  g_dead.push_back(std::move(it->second));
  g_records.erase(it);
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

void FireTimer(HWND window, UINT_PTR id) {
  const auto it = std::find_if(g_timers.begin(), g_timers.end(),
                               [&](const TimerEntry& t) { return t.window == window && t.id == id; });
  if (it == g_timers.end()) return;
  const TIMERPROC proc = it->proc;
  if (proc)
    proc(window, WM_TIMER, id, DWORD(QDateTime::currentMSecsSinceEpoch()));
  else
    SendMessageA(window, WM_TIMER, id, 0);
}

void RemoveTimer(std::vector<TimerEntry>::iterator it) {
  it->timer->stop();
  it->timer->deleteLater();
  g_timers.erase(it);
}

bool IsTopLevel(const WindowRecord& w) { return (w.style & WS_CHILD) == 0; }

QSize ClientSize(const WindowRecord& w) {
  if (!w.widget) return {};
  if (auto* frame = qobject_cast<QFrame*>(w.widget.data())) return frame->contentsRect().size();
  return w.widget->size();
}

struct SendCall final : UiCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  SendCall(UINT m, WPARAM w, LPARAM l) : message(m), wParam(w), lParam(l) {}
  void Run() override {
    if (IsLive(target)) result = SendMessageA(target, message, wParam, lParam);
    Complete();
  }
};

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

bool RunOnUiThreadFor(HWND window, UiCall& call) {
  {
    std::lock_guard lock(g_liveMutex);
    if (!window || !g_live.count(window)) return false;
    call.target = window;
    if (!PostToUiThread(&call)) return false;
  }
  call.WaitForCompletion();
  return true;
}

bool PostToUiThreadFor(HWND window, UiCall* call) {
  std::lock_guard lock(g_liveMutex);
  if (!window || !g_live.count(window)) return false;
  call->target = window;
  return PostToUiThread(call);
}

WindowRecord* Find(HWND window) {
  if (!window) return nullptr;
  const auto it = g_records.find(window);
  return it == g_records.end() ? nullptr : it->second.get();
}

HWND WindowOfWidget(const QObject* widget) {
  const auto it = g_widgets.constFind(widget);
  return it == g_widgets.cend() ? nullptr : it->hwnd;
}

void MapClientWidget(QWidget* widget, HWND window) { g_widgets.insert(widget, {window, true}); }

HWND TopLevelOf(HWND window) {
  WindowRecord* w = Find(window);
  while (w && !IsTopLevel(*w)) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

QPoint ClientOrigin(const WindowRecord& w) {
  if (auto* frame = qobject_cast<QFrame*>(w.widget.data())) return frame->contentsRect().topLeft();
  return {};
}

const WindowClass* FindWindowClass(const char* name) {
  if (!name) return nullptr;
  for (const WindowClass* cls : kClasses)
    if (strcasecmp(cls->name, name) == 0) return cls;
  return nullptr;
}

HWND CreateWindowRecord(const WindowClass* cls, DWORD exStyle, const std::string& text, DWORD style, QRect rect,
                        HWND parent, int id) {
  auto record = std::make_unique<WindowRecord>();
  WindowRecord& w = *record;
  w.hwnd = reinterpret_cast<HWND>(g_lastHandle += 4);
  w.cls = cls;
  w.proc = cls->proc;
  w.id = id;
  w.style = style;
  w.exStyle = exStyle;
  w.text = text;
  WindowRecord* parentRecord = Find(parent);
  if (style & WS_CHILD)
    w.parent = parent;
  else
    w.owner = parentRecord ? TopLevelOf(parent) : nullptr;
  g_records[w.hwnd] = std::move(record);
  {
    std::lock_guard lock(g_liveMutex);
    g_live.insert(w.hwnd);
  }
  if (parentRecord && (style & WS_CHILD)) parentRecord->children.push_back(w.hwnd);

  QWidget* parentWidget = nullptr;
  if (WindowRecord* p = Find((style & WS_CHILD) ? w.parent : w.owner)) parentWidget = p->widget;
  cls->create(w, parentWidget);
  if (QWidget* widget = w.widget) {
    g_widgets.insert(widget, {w.hwnd, false});
    if (!w.ownsWidget) {
      // Placed by its owner (the list places its header).
    } else if (style & WS_CHILD) {
      const QPoint origin = parentRecord ? ClientOrigin(*parentRecord) : QPoint();
      widget->setGeometry(rect.translated(origin));
      widget->setEnabled(!(style & WS_DISABLED));
      widget->setVisible(style & WS_VISIBLE);
    } else {
      widget->resize(rect.size());
      if (rect.x() != CW_USEDEFAULT)
        widget->move(rect.topLeft());
      else if (!DesktopPlacesWindows())
        // Where nothing places windows, the middle of the screen is where the desktop would.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
          widget->move(screen->availableGeometry().center() - QPoint(rect.width() / 2, rect.height() / 2));
    }
  }
  SendMessageA(w.hwnd, WM_CREATE, 0, 0);
  return w.hwnd;
}

QString ToQString(const std::string& cp1250) { return QString::fromStdString(Utf8FromCp1250(cp1250)); }
QString ToQString(LPCSTR cp1250) { return cp1250 ? ToQString(std::string(cp1250)) : QString(); }

void SetFocusByKeyboard(HWND window) {
  if (WindowRecord* w = Find(window); w && w->widget) w->widget->setFocus(Qt::TabFocusReason);
}

void KillTimersOf(HWND window) {
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->window == window) {
      RemoveTimer(it);
      it = g_timers.begin();
    } else {
      ++it;
    }
  }
}

// Ends every window still open (the window system is ending).
void DestroyAllWindows() {
  std::vector<HWND> topLevels;
  for (const auto& [hwnd, record] : g_records)
    if (IsTopLevel(*record) && !record->destroying) topLevels.push_back(hwnd);
  for (HWND h : topLevels) DestroyWindow(h);
  g_dead.clear();
}

}  // namespace layer

using namespace layer;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE, LPVOID) {
  if (!IsUiThread()) return nullptr;
  const WindowClass* cls = FindWindowClass(className);
  if (!cls || cls == &kHeaderClass || cls == &kDialogClass) return nullptr;
  if ((style & WS_CHILD) && !Find(parent)) return nullptr;
  const int id = (style & WS_CHILD) ? int(reinterpret_cast<INT_PTR>(menuOrId)) : 0;
  return CreateWindowRecord(cls, exStyle, windowName ? windowName : "", style,
                            QRect(x, y, std::max(width, 0), std::max(height, 0)), parent, id);
}

BOOL DestroyWindow(HWND window) {
  if (!IsUiThread()) return FALSE;
  WindowRecord* w = Find(window);
  if (!w || w->destroying) return FALSE;
  DispatchScope scope;
  // Windows it owns go first.
  std::vector<HWND> owned;
  for (const auto& [hwnd, record] : g_records)
    if (record->owner == window && !record->destroying) owned.push_back(hwnd);
  for (HWND h : owned) DestroyWindow(h);

  std::function<void(WindowRecord&)> markDestroying = [&](WindowRecord& r) {
    r.destroying = true;
    for (HWND child : r.children)
      if (WindowRecord* c = Find(child)) markDestroying(*c);
  };
  markDestroying(*w);
  // From here on other threads get 0 at once; calls they queued before are
  // answered 0 now (calls are queued only while the window lives).
  std::unordered_set<HWND> dead;
  MarkDead(*w, dead);
  CancelCallsFor([&](HWND h) { return dead.count(h) != 0; });
  QPointer<QWidget> widget = w->ownsWidget ? w->widget : nullptr;
  DestroyTree(window);
  if (widget) {
    widget->hide();
    widget->deleteLater();
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return IsLive(window); }

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsUiThread()) {
    SendCall call(message, wParam, lParam);
    RunOnUiThreadFor(window, call);
    return call.result;
  }
  WindowRecord* w = Find(window);
  if (!w) return 0;
  DispatchScope scope;
  return w->proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* call = new PostCall(message, wParam, lParam);
  if (PostToUiThreadFor(window, call)) return TRUE;
  delete call;
  return FALSE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(window, message, wParam, lParam);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  return OnUiThread(window, [&]() -> LONG_PTR {
    WindowRecord* w = Find(window);
    if (!w) return 0;
    switch (index) {
      case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
      case GWLP_ID: return w->id;
      case GWL_STYLE: return LONG(w->style);
      case GWL_EXSTYLE: return LONG(w->exStyle);
      case GWLP_USERDATA: return w->userData;
      default: return 0;
    }
  });
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return OnUiThread(window, [&]() -> LONG_PTR {
    WindowRecord* w = Find(window);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWLP_ID: old = w->id; w->id = int(value); return old;
      case GWLP_USERDATA: old = w->userData; w->userData = value; return old;
      case GWL_STYLE:
      case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
        old = LONG(field);
        field = DWORD(value);
        SendMessageA(window, WM_STYLECHANGED, WPARAM(index), 0);
        return old;
      }
      default: return 0;
    }
  });
}

LONG GetWindowLongA(HWND window, int index) { return LONG(GetWindowLongPtrA(window, index)); }
LONG SetWindowLongA(HWND window, int index, LONG value) {
  return LONG(SetWindowLongPtrA(window, index, index == GWL_STYLE || index == GWL_EXSTYLE ? LONG_PTR(DWORD(value)) : value));
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  return int(SendMessageA(window, WM_GETTEXT, WPARAM(bufferMax), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window) { return int(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  return BOOL(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

HWND GetParent(HWND window) {
  return OnUiThread(window, [&]() -> HWND {
    WindowRecord* w = Find(window);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
  });
}

HWND GetWindow(HWND window, UINT relation) {
  return OnUiThread(window, [&]() -> HWND {
    WindowRecord* w = Find(window);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    WindowRecord* parent = Find(w->parent);
    if (!parent) return nullptr;
    const auto& siblings = parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), window);
    if (it == siblings.end()) return nullptr;
    if (relation == GW_HWNDNEXT) return std::next(it) == siblings.end() ? nullptr : *std::next(it);
    if (relation == GW_HWNDPREV) return it == siblings.begin() ? nullptr : *std::prev(it);
    return nullptr;
  });
}

HWND GetDlgItem(HWND dialog, int id) {
  return OnUiThread(dialog, [&]() -> HWND {
    WindowRecord* w = Find(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children)
      if (WindowRecord* c = Find(child); c && c->id == id) return child;
    return nullptr;
  });
}

int GetDlgCtrlID(HWND window) { return int(GetWindowLongPtrA(window, GWLP_ID)); }

BOOL GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w) return FALSE;
    const QSize size = ClientSize(*w);
    *rect = {0, 0, size.width(), size.height()};
    return TRUE;
  });
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    QRect r = IsTopLevel(*w) ? w->widget->frameGeometry()
                             : QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size());
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
  });
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  if (!point) return FALSE;
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    const QPoint p = w->widget->mapFromGlobal(QPoint(point->x, point->y)) - ClientOrigin(*w);
    *point = {p.x(), p.y()};
    return TRUE;
  });
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  if (!point) return FALSE;
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    const QPoint p = w->widget->mapToGlobal(QPoint(point->x, point->y) + ClientOrigin(*w));
    *point = {p.x(), p.y()};
    return TRUE;
  });
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    QWidget* widget = w->widget;
    if (!(flags & SWP_NOMOVE)) {
      QPoint pos(x, y);
      if (WindowRecord* parent = Find(w->parent); parent && !IsTopLevel(*w)) pos += ClientOrigin(*parent);
      widget->move(pos);
    }
    if (!(flags & SWP_NOSIZE)) widget->resize(std::max(width, 0), std::max(height, 0));
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return TRUE;
  });
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND window, int command) {
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    QWidget* widget = w->widget;
    switch (command) {
      case SW_HIDE:
        w->style &= ~WS_VISIBLE;
        widget->hide();
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
        w->style |= WS_VISIBLE;
        widget->showMinimized();
        break;
      case SW_RESTORE:
        w->style |= WS_VISIBLE;
        widget->showNormal();
        break;
      default:
        w->style |= WS_VISIBLE;
        widget->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNOACTIVATE);
        widget->show();
        if (IsTopLevel(*w) && command != SW_SHOWNOACTIVATE) {
          if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget->raise();
          widget->activateWindow();
        }
        break;
    }
    return wasVisible;
  });
}

BOOL IsWindowVisible(HWND window) {
  return OnUiThread(window, [&]() -> BOOL {
    for (WindowRecord* w = Find(window); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent))
      if (!(w->style & WS_VISIBLE)) return FALSE;
    return Find(window) != nullptr;
  });
}

BOOL IsIconic(HWND window) {
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    return w && w->widget && IsTopLevel(*w) && w->widget->isMinimized();
  });
}

BOOL EnableWindow(HWND window, BOOL enable) {
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
    if (IsTopLevel(*w))
      w->inputDisabled = !enable;
    else if (w->widget)
      w->widget->setEnabled(enable);
    if (wasDisabled == !enable) SendMessageA(window, WM_ENABLE, WPARAM(enable), 0);
    return wasDisabled;
  });
}

BOOL IsWindowEnabled(HWND window) {
  return OnUiThread([&]() -> BOOL {
    WindowRecord* w = Find(window);
    return w && !(w->style & WS_DISABLED);
  });
}

HWND SetFocus(HWND window) {
  return OnUiThread(window, [&]() -> HWND {
    const HWND previous = GetFocus();
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return previous;
    w->widget->setFocus(Qt::OtherFocusReason);
    return previous;
  });
}

HWND GetFocus() {
  return OnUiThread([]() -> HWND {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
      if (QWidget* active = QApplication::activeWindow()) focus = active->focusWidget();
    for (QObject* o = focus; o; o = o->parent()) {
      const auto it = g_widgets.constFind(o);
      if (it != g_widgets.cend() && !it->client) return it->hwnd;
      if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
    }
    return nullptr;
  });
}

HWND GetActiveWindow() {
  return OnUiThread([]() -> HWND { return WindowOfWidget(QApplication::activeWindow()); });
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    if (rect)
      w->widget->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                            .translated(ClientOrigin(*w)));
    else
      w->widget->update();
    return TRUE;
  });
}

BOOL UpdateWindow(HWND window) {
  return OnUiThread(window, [&]() -> BOOL {
    WindowRecord* w = Find(window);
    if (!w || !w->widget) return FALSE;
    if (w->widget->isVisible()) w->widget->repaint();
    return TRUE;
  });
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_UPDATENOW) UpdateWindow(window);
  return IsWindow(window);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  return OnUiThread([&]() -> UINT_PTR {
    if (window && !Find(window)) return 0;
    if (window) {
      KillTimer(window, id);
    } else {
      id = ++g_lastTimerId;
    }
    auto* timer = new QTimer;
    timer->setInterval(int(std::min<UINT>(elapseMs, 0x7FFFFFFF)));
    QObject::connect(timer, &QTimer::timeout, [window, id] { FireTimer(window, id); });
    g_timers.push_back({window, id, proc, timer});
    timer->start();
    return window ? (id ? id : 1) : id;
  });
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  return OnUiThread([&]() -> BOOL {
    const auto it = std::find_if(g_timers.begin(), g_timers.end(),
                                 [&](const TimerEntry& t) { return t.window == window && t.id == id; });
    if (it == g_timers.end()) return FALSE;
    RemoveTimer(it);
    return TRUE;
  });
}
