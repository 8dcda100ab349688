// Where windows are and what they show: rectangles, position, visibility,
// enabling, focus and repainting (platform/win/window.h).
#include <QApplication>
#include <QFrame>

#include <algorithm>

#include "platform/qt/geometry.h"

namespace layer {

// Answers Win32 window calls with Qt widgets. The work runs in callbacks given to AnyThread, which
// receive the window's record and act on its widget. Client coordinates start inside a QFrame's
// border and at the widget's corner otherwise, so conversions, child placement and invalidation go
// through ClientOrigin. Visibility and enabled state are kept as style bits in the record; the
// setters change them along with the widget, and the queries read the bits. MoveWindow goes
// through SetWindowPos, which calls ShowWindow when asked to show or hide.
QPoint ClientOrigin(const WindowRecord& w) {
  if (auto* frame = qobject_cast<QFrame*>(w.widget.data())) return frame->contentsRect().topLeft();
  return {};
}

void SetFocusByKeyboard(HWND window) {
  if (WindowRecord* w = Find(window); w && w->widget) w->widget->setFocus(Qt::TabFocusReason);
}

}  // namespace layer

using namespace layer;

BOOL GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    const auto* frame = qobject_cast<QFrame*>(w.widget.data());
    // A frame's border is not client area: a 100 by 50 frame with a border of 1 gives 98 by 48.
    const QSize size = frame ? frame->contentsRect().size() : w.widget->size();
    *rect = {0, 0, size.width(), size.height()};
    return TRUE;
  });
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    // The right and bottom edges are computed as left plus width and top plus height because
    // QRect::right() is one less: left 10 and width 100 give 110, not 109.
    QRect r = w.IsTopLevel() ? w.widget->frameGeometry()
                             : QRect(w.widget->mapToGlobal(QPoint(0, 0)), w.widget->size());
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
  });
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  if (!point) return FALSE;
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    const QPoint p = w.widget->mapFromGlobal(QPoint(point->x, point->y)) - ClientOrigin(w);
    *point = {p.x(), p.y()};
    return TRUE;
  });
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  if (!point) return FALSE;
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    const QPoint p = w.widget->mapToGlobal(QPoint(point->x, point->y) + ClientOrigin(w));
    *point = {p.x(), p.y()};
    return TRUE;
  });
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    QWidget* widget = w.widget;
    if (!(flags & SWP_NOMOVE)) {
      QPoint pos(x, y);
      // A child's position counts from its parent's client area, while move() counts from the
      // parent widget's corner; with a parent border of 2, x 0 becomes 2.
      if (WindowRecord* parent = Find(w.parent); parent && !w.IsTopLevel()) pos += ClientOrigin(*parent);
      widget->move(pos);
    }
    if (!(flags & SWP_NOSIZE)) widget->resize(std::max(width, 0), std::max(height, 0));
    // Showing comes after moving and resizing, so the window appears with its new geometry.
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return TRUE;
  });
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND window, int command) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    const BOOL wasVisible = (w.style & WS_VISIBLE) != 0;
    QWidget* widget = w.widget;
    switch (command) {
      case SW_HIDE:
        w.style &= ~WS_VISIBLE;
        widget->hide();
        break;
      case SW_MINIMIZE:
        w.style |= WS_VISIBLE;
        widget->showMinimized();
        break;
      case SW_RESTORE:
        w.style |= WS_VISIBLE;
        widget->showNormal();
        break;
      default:
        w.style |= WS_VISIBLE;
        // Set on each pass, so that a plain show after SW_SHOWNOACTIVATE clears the attribute
        // again.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNOACTIVATE);
        widget->show();
        if (w.IsTopLevel() && command != SW_SHOWNOACTIVATE) {
          if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget->raise();
          widget->activateWindow();
        }
        break;
    }
    return wasVisible;
  });
}

BOOL IsWindowVisible(HWND window) {
  return AnyThread(window, [&](WindowRecord& self) -> BOOL {
    // A window counts as visible only if its parents up to the top-level window are too. A
    // minimized window still does, since ShowWindow keeps its bit set.
    for (WindowRecord* w = &self; w; w = w->IsTopLevel() ? nullptr : Find(w->parent))
      if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
  });
}

BOOL IsIconic(HWND window) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL { return w.IsTopLevel() && w.widget->isMinimized(); });
}

BOOL EnableWindow(HWND window, BOOL enable) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    const BOOL wasDisabled = (w.style & WS_DISABLED) != 0;
    if (enable)
      w.style &= ~WS_DISABLED;
    else
      w.style |= WS_DISABLED;
    // A top-level widget stays enabled in Qt, so its children do not turn grey; the input filter
    // drops its keys and mouse events by this flag instead.
    if (w.IsTopLevel())
      w.inputDisabled = !enable;
    else
      w.widget->setEnabled(enable);
    if (wasDisabled == !enable) SendMessageA(window, WM_ENABLE, WPARAM(enable), 0);
    return wasDisabled;
  });
}

BOOL IsWindowEnabled(HWND window) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL { return !(w.style & WS_DISABLED); });
}

HWND SetFocus(HWND window) {
  return AnyThread(window, [&](WindowRecord& w) {
    // Must be read before setFocus, which changes the answer.
    const HWND previous = GetFocus();
    w.widget->setFocus(Qt::OtherFocusReason);
    return previous;
  });
}

HWND GetFocus() {
  return AnyThread([]() -> HWND {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
      if (QWidget* active = QApplication::activeWindow()) focus = active->focusWidget();
    // The focus may be on an inner widget of a control, so the search climbs to the nearest
    // ancestor with a handle, but not beyond its window.
    for (QObject* o = focus; o; o = o->parent()) {
      if (HWND window = WindowOfOwnWidget(o)) return window;
      if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
    }
    return nullptr;
  });
}

HWND GetActiveWindow() {
  return AnyThread([]() -> HWND { return WindowOfWidget(QApplication::activeWindow()); });
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    // RECT excludes its right and bottom edges, while QRect built from two points includes both: 0
    // to 10 becomes 0 to 9, still 10 wide.
    if (rect)
      w.widget->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                            .translated(ClientOrigin(w)));
    else
      w.widget->update();
    return TRUE;
  });
}

BOOL UpdateWindow(HWND window) {
  return AnyThread(window, [&](WindowRecord& w) -> BOOL {
    if (w.widget->isVisible()) w.widget->repaint();
    return TRUE;
  });
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  // Invalidation comes first so that the immediate repaint covers the new area.
  if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_UPDATENOW) UpdateWindow(window);
  return IsWindow(window);
}
