// The mouse: capture and pointer shapes.
//
// Capture is kept by the layer: the window that holds it is told when the
// pointer leaves it or its top-level window loses activation, by a
// WM_MOUSEMOVE with a point outside its client area.
#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/qt/geometry.h"
#include "platform/qt/input.h"
#include "platform/qt/mouse.h"
#include "platform/win/mouse.h"

namespace layer {
namespace {

HWND g_capture{};

// The pointer in the window's client coordinates when it lies outside the
// client area, else a point that does.
POINT PointOutside(const WindowRecord& w) {
  const QPoint p = w.widget->mapFromGlobal(QCursor::pos()) - ClientOrigin(w);
  RECT client{};
  GetClientRect(w.hwnd, &client);
  if (PtInRect(&client, POINT{p.x(), p.y()})) return {-1, -1};
  return {p.x(), p.y()};
}

class CaptureWatch final : public QObject {
 public:
  // Watches the holder's widget and its top-level widget; nothing when null.
  void Watch(QWidget* widget) {
    Unwatch();
    if (!widget) return;
    m_widget = widget;
    m_top = widget->window();
    m_widget->installEventFilter(this);
    if (m_top != m_widget) m_top->installEventFilter(this);
  }
  void Unwatch() {
    if (m_widget) m_widget->removeEventFilter(this);
    if (m_top) m_top->removeEventFilter(this);
    m_widget = nullptr;
    m_top = nullptr;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const bool left = event->type() == QEvent::Leave && object == m_widget;
    const bool deactivated = event->type() == QEvent::WindowDeactivate && object == m_top;
    if (!left && !deactivated) return false;
    WindowRecord* w = Find(g_capture);
    if (!w || !w->widget) return false;
    const POINT p = PointOutside(*w);
    DispatchMadeUpInput(w->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
    return false;
  }

 private:
  QPointer<QWidget> m_widget;
  QPointer<QWidget> m_top;
};

CaptureWatch& Watch() {
  static auto* watch = new CaptureWatch;
  return *watch;
}

// --- Pointer shapes.


struct CursorObject {
  Qt::CursorShape shape;
  bool shared;
};

// Live pointers, so that a bad handle is refused rather than followed. Never
// destroyed: the desktop's pointers live as long as the process.
auto& g_cursors = *new std::unordered_set<const void*>;
HCURSOR g_current{};
// The window whose WM_SETCURSOR is being carried out, and whether a
// SetCursor has been made meanwhile.
HWND g_setCursorWindow{};
bool g_cursorSet = false;

CursorObject* CursorOf(HCURSOR cursor) {
  return g_cursors.count(cursor) ? reinterpret_cast<CursorObject*>(cursor) : nullptr;
}

HCURSOR Register(CursorObject* cursor) {
  g_cursors.insert(cursor);
  return reinterpret_cast<HCURSOR>(cursor);
}

HCURSOR SharedCursor(Qt::CursorShape shape) {
  static auto& shared = *new std::unordered_map<int, HCURSOR>;
  HCURSOR& cursor = shared[shape];
  if (!cursor) cursor = Register(new CursorObject{shape, true});
  return cursor;
}

}  // namespace

void SetPointerShapeFor(HWND window) {
  if (GetCapture()) return;
  const HWND outerWindow = std::exchange(g_setCursorWindow, window);
  const bool outerSet = std::exchange(g_cursorSet, false);
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WORD(WM_MOUSEMOVE)));
  WindowRecord* w = Find(window);
  if (!g_cursorSet && w && w->widget) w->widget->unsetCursor();
  g_setCursorWindow = outerWindow;
  g_cursorSet = outerSet;
}

}  // namespace layer

using namespace layer;

HWND SetCapture(HWND window) {
  return UiThreadOnly([&] {
    const HWND previous = GetCapture();
    if (WindowRecord* w = Find(window); w && w->widget) {
      g_capture = window;
      Watch().Watch(w->widget);
    }
    return previous;
  });
}

BOOL ReleaseCapture() {
  return UiThreadOnly([]() -> BOOL {
    g_capture = nullptr;
    Watch().Unwatch();
    return TRUE;
  });
}

HWND GetCapture() {
  return UiThreadOnly([] { return Find(g_capture) ? g_capture : nullptr; });
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  return UiThreadOnly([&]() -> HCURSOR {
    return !instance && name == IDC_HAND ? SharedCursor(Qt::PointingHandCursor) : nullptr;
  });
}

HICON CopyIcon(HICON icon) {
  return UiThreadOnly([&]() -> HICON {
    CursorObject* cursor = CursorOf(icon);
    return cursor ? Register(new CursorObject{cursor->shape, false}) : icon;
  });
}

BOOL DestroyCursor(HCURSOR cursor) {
  return UiThreadOnly([&]() -> BOOL {
    CursorObject* c = CursorOf(cursor);
    if (!c || c->shared) return FALSE;
    if (g_current == cursor) g_current = nullptr;
    g_cursors.erase(c);
    delete c;
    return TRUE;
  });
}

HCURSOR SetCursor(HCURSOR cursor) {
  return UiThreadOnly([&] {
    CursorObject* c = CursorOf(cursor);
    if (cursor && !c) return g_current;
    const HCURSOR previous = std::exchange(g_current, cursor);
    if (WindowRecord* w = Find(g_setCursorWindow); w && w->widget) {
      w->widget->setCursor(c ? c->shape : Qt::BlankCursor);
      g_cursorSet = true;
    }
    return previous;
  });
}

HCURSOR GetCursor() {
  return UiThreadOnly([] { return g_current; });
}

BOOL SetCursorPos(int x, int y) {
  return UiThreadOnly([&]() -> BOOL {
    QCursor::setPos(x, y);
    return TRUE;
  });
}
