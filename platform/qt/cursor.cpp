// Pointer shapes and the pointer's position.
#include <QCursor>
#include <QWidget>

#include <unordered_map>
#include <unordered_set>

#include "platform/qt/layer.h"
#include "platform/qt/mouse.h"
#include "platform/win/mouse.h"

namespace layer {
namespace {

// Keeps pointer shapes as registered objects whose addresses serve as handles, and puts one on a
// widget while its window answers WM_SETCURSOR. SetPointerShapeFor names that window in
// g_setCursorWindow; a SetCursor made meanwhile shapes the widget and raises g_cursorSet, and
// without one the widget loses its own shape. System shapes are shared and cannot be destroyed,
// while copies last until DestroyCursor. The globals have no lock: the public functions turn away
// other threads.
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
  // A new entry starts as null, so each shape is made once and later loads return the same handle.
  HCURSOR& cursor = shared[shape];
  if (!cursor) cursor = Register(new CursorObject{shape, true});
  return cursor;
}

}  // namespace

void SetPointerShapeFor(HWND window) {
  if (GetCapture()) return;
  // Restored at the end, because handling the message may lead to another call of this function.
  const HWND outerWindow = g_setCursorWindow;
  const bool outerSet = g_cursorSet;
  g_setCursorWindow = window;
  g_cursorSet = false;
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WORD(WM_MOUSEMOVE)));
  // Looked up only now, as the window may have been destroyed while it answered.
  WindowRecord* w = Find(window);
  if (!g_cursorSet && w && w->widget) w->widget->unsetCursor();
  g_setCursorWindow = outerWindow;
  g_cursorSet = outerSet;
}

}  // namespace layer

using namespace layer;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance || !IS_INTRESOURCE(name) || !IsUiThread()) return nullptr;
  switch (LOWORD(reinterpret_cast<ULONG_PTR>(name))) {
    case 32512: return SharedCursor(Qt::ArrowCursor);
    case 32513: return SharedCursor(Qt::IBeamCursor);
    case 32514: return SharedCursor(Qt::WaitCursor);
    case 32515: return SharedCursor(Qt::CrossCursor);
    case 32649: return SharedCursor(Qt::PointingHandCursor);
    default: return nullptr;
  }
}

HICON CopyIcon(HICON icon) {
  if (!IsUiThread()) return nullptr;
  CursorObject* cursor = CursorOf(icon);
  // A handle that is not a registered pointer is returned as it is, without a copy.
  if (!cursor) return icon;
  return Register(new CursorObject{cursor->shape, false});
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!IsUiThread()) return FALSE;
  CursorObject* c = CursorOf(cursor);
  if (!c || c->shared) return FALSE;
  // Keeps GetCursor and the next SetCursor from handing out a deleted pointer.
  if (g_current == cursor) g_current = nullptr;
  g_cursors.erase(c);
  delete c;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  if (!IsUiThread()) return nullptr;
  CursorObject* c = CursorOf(cursor);
  // An unknown handle changes nothing; null is accepted and hides the pointer.
  if (cursor && !c) return g_current;
  const HCURSOR previous = g_current;
  g_current = cursor;
  if (WindowRecord* w = Find(g_setCursorWindow); w && w->widget) {
    w->widget->setCursor(c ? c->shape : Qt::BlankCursor);
    g_cursorSet = true;
  }
  return previous;
}

HCURSOR GetCursor() { return IsUiThread() ? g_current : nullptr; }

BOOL SetCursorPos(int x, int y) {
  if (!IsUiThread()) return FALSE;
  QCursor::setPos(x, y);
  return TRUE;
}
