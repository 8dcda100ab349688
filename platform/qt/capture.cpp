// Mouse capture, kept by the layer: the window that holds it is told when
// the pointer leaves it or its top-level window loses activation, by a
// WM_MOUSEMOVE with a point outside its client area.
#include <QCursor>
#include <QEvent>
#include <QObject>

#include "platform/qt/layer.h"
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

}  // namespace
}  // namespace layer

using namespace layer;

HWND SetCapture(HWND window) {
  if (!IsUiThread()) return nullptr;
  const HWND previous = GetCapture();
  WindowRecord* w = Find(window);
  if (!w || !w->widget) return previous;
  g_capture = window;
  Watch().Watch(w->widget);
  return previous;
}

BOOL ReleaseCapture() {
  if (!IsUiThread()) return FALSE;
  g_capture = nullptr;
  Watch().Unwatch();
  return TRUE;
}

HWND GetCapture() {
  if (!IsUiThread()) return nullptr;
  return Find(g_capture) ? g_capture : nullptr;
}
