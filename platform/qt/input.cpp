// Input and painting reach windows as messages.
//
// An application-wide event filter turns the toolkit's key, mouse, paint and
// close events for the layer's widgets into messages: the class library looks
// at input first (its pre-translation, a dialog's keyboard handling), then the
// message goes to the window procedure. When that reaches DefWindowProcA, the
// toolkit's own handling of the event runs there, so a window procedure sees
// its message before and after the default, as on the original platform.
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <optional>

#include "platform/qt/dialogs.h"
#include "platform/qt/geometry.h"
#include "platform/qt/input.h"
#include "platform/qt/mouse.h"
#include "platform/qt/ui_calls.h"

namespace layer {
namespace {

PRETRANSLATEPROC g_preTranslate = nullptr;

// The event being dispatched as a message, handed back to the toolkit by
// DefWindowProcA.
struct PendingNative {
  HWND hwnd;
  UINT message;
  QObject* receiver;
  QEvent* event;
  bool delivered = false;
};
thread_local PendingNative* t_pending = nullptr;
// An event on its way to the toolkit's own handling: the filter lets it pass.
thread_local const QEvent* t_bypass = nullptr;
// The modifiers of the input being carried out, for GetKeyState; none
// outside input.
thread_local std::optional<Qt::KeyboardModifiers> t_inputModifiers;
// Modifiers held down through keybd_event.
Qt::KeyboardModifiers g_typedModifiers;
// The loop level at which clicks are dropped, or -1: only while
// DiscardClicksMadeWhileBusy() runs, and not in loops that what it carries
// out may start (a box, a dialog).
thread_local int t_discardClicksAtLevel = -1;

bool DiscardingClicks() {
  return t_discardClicksAtLevel >= 0 && QThread::currentThread()->loopLevel() == t_discardClicksAtLevel;
}

struct KeyPair {
  int qt;
  BYTE vk;
};
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Menu, VK_APPS},
};

int VirtualKeyFromQt(int key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
  for (const KeyPair& k : kKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

int QtKeyFromVirtualKey(BYTE vk, bool shift) {
  if (vk == VK_TAB && shift) return Qt::Key_Backtab;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
  for (const KeyPair& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

QString TextOfKey(BYTE vk, bool shift) {
  if (vk == VK_SPACE) return QStringLiteral(" ");
  if (vk == VK_RETURN) return QStringLiteral("\r");
  if (vk == VK_TAB) return QStringLiteral("\t");
  if (vk == VK_ESCAPE) return QString(QChar(0x1B));
  if (vk >= '0' && vk <= '9') return QString(QChar(vk));
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk + 32));
  return {};
}

// The modifier a virtual key stands for, or none.
Qt::KeyboardModifier ModifierOf(int virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: return Qt::ShiftModifier;
    case VK_CONTROL: return Qt::ControlModifier;
    case VK_MENU: return Qt::AltModifier;
    default: return Qt::NoModifier;
  }
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

struct MousePair {
  QEvent::Type type;
  Qt::MouseButton button;
  UINT message;
};
constexpr MousePair kMouse[] = {
    {QEvent::MouseMove, Qt::NoButton, WM_MOUSEMOVE},
    {QEvent::MouseButtonPress, Qt::LeftButton, WM_LBUTTONDOWN},
    {QEvent::MouseButtonRelease, Qt::LeftButton, WM_LBUTTONUP},
    {QEvent::MouseButtonDblClick, Qt::LeftButton, WM_LBUTTONDBLCLK},
    {QEvent::MouseButtonPress, Qt::RightButton, WM_RBUTTONDOWN},
    {QEvent::MouseButtonRelease, Qt::RightButton, WM_RBUTTONUP},
    {QEvent::MouseButtonDblClick, Qt::RightButton, WM_RBUTTONDBLCLK},
};

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
  for (const MousePair& m : kMouse)
    if (m.type == type && (m.button == button || type == QEvent::MouseMove)) return m.message;
  return 0;
}

// The window whose keyboard input reaches `object`: the control itself or
// the control one of whose inner widgets has the focus.
HWND KeyboardWindowOf(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (HWND h = WindowOfWidget(o)) return h;
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
  }
  return nullptr;
}

bool IsTopLevelDisabled(HWND window) {
  WindowRecord* top = Find(TopLevelOf(window));
  return top && top->inputDisabled;
}

// Sends an input or paint message, with the event waiting for DefWindowProcA.
void Dispatch(MSG& msg, QObject* receiver, QEvent* event) {
  PendingNative pending{msg.hwnd, msg.message, receiver, event};
  PendingNative* outer = std::exchange(t_pending, &pending);
  SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  t_pending = outer;
}

bool PreTranslate(MSG& msg) {
  if (g_preTranslate && g_preTranslate(&msg)) return true;
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  const HWND top = TopLevelOf(msg.hwnd);
  WindowRecord* t = Find(top);
  return t && t->cls == &kDialogClass && IsDialogMessageA(top, &msg);
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const QPoint cursor = QCursor::pos();
  return MSG{hwnd, message, wParam, lParam, DWORD(QDateTime::currentMSecsSinceEpoch()), {cursor.x(), cursor.y()}};
}

struct InputScope {
  const std::optional<Qt::KeyboardModifiers> outer;
  explicit InputScope(Qt::KeyboardModifiers m) : outer(std::exchange(t_inputModifiers, m)) {}
  ~InputScope() { t_inputModifiers = outer; }
};

bool HandleKey(QObject* object, QKeyEvent* event) {
  const HWND hwnd = KeyboardWindowOf(object);
  if (!hwnd) return false;
  const BYTE vk = BYTE(VirtualKeyFromQt(event->key()));
  if (!vk) return false;
  if (IsTopLevelDisabled(hwnd)) return true;
  InputScope scope(event->modifiers());
  const bool down = event->type() == QEvent::KeyPress;
  const bool alt = event->modifiers() & Qt::AltModifier;
  const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lParam = 1;
  if (alt) lParam |= LPARAM(1) << 29;
  if (!down) lParam |= LPARAM(3) << 30;
  else if (event->isAutoRepeat()) lParam |= LPARAM(1) << 30;
  MSG msg = MakeMsg(hwnd, message, vk, lParam);
  if (!PreTranslate(msg)) Dispatch(msg, object, event);
  // The message goes to the window with the focus alone: the toolkit must
  // not hand the event on to the window's parents when the window's default
  // processing leaves it unused.
  event->accept();
  return true;
}

bool HandleMouse(QObject* object, QMouseEvent* event) {
  const HWND hwnd = WindowOfWidget(object);
  WindowRecord* w = Find(hwnd);
  if (!w || !w->widget) return false;
  const UINT message = MouseMessage(event->type(), event->button());
  if (!message) return false;
  if (IsTopLevelDisabled(hwnd)) return true;
  InputScope scope(event->modifiers());
  auto* widget = static_cast<QWidget*>(object);
  const QPoint client = widget->mapTo(w->widget, event->position().toPoint()) - ClientOrigin(*w);
  MSG msg = MakeMsg(hwnd, message, MouseKeys(event->buttons(), event->modifiers()),
                    MAKELPARAM(WORD(client.x()), WORD(client.y())));
  if (message == WM_MOUSEMOVE) SetPointerShapeFor(hwnd);
  if (!PreTranslate(msg)) Dispatch(msg, object, event);
  // The window under the pointer alone gets the message (see HandleKey).
  event->accept();
  return true;
}

class InputFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event == t_bypass || !object->isWidgetType()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: return HandleKey(object, static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        if (DiscardingClicks()) return true;
        return HandleMouse(object, static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove: return HandleMouse(object, static_cast<QMouseEvent*>(event));
      case QEvent::Paint: {
        const HWND hwnd = WindowOfWidget(object);
        if (!hwnd) return false;
        MSG msg = MakeMsg(hwnd, WM_PAINT, 0, 0);
        Dispatch(msg, object, event);
        return true;
      }
      case QEvent::Close: {
        // The close box, or the desktop's Alt+F4: the system command.
        const HWND hwnd = WindowOfWidget(object);
        if (!hwnd || !event->spontaneous()) return false;
        event->ignore();
        if (!IsTopLevelDisabled(hwnd)) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
      default: return false;
    }
  }
};

void SendToToolkit(QObject* receiver, QEvent* event) {
  const QEvent* outer = std::exchange(t_bypass, event);
  QCoreApplication::sendEvent(receiver, event);
  t_bypass = outer;
}

}  // namespace

bool DeliverNative(WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam) {
  PendingNative* pending = t_pending;
  if (pending && !pending->delivered && pending->hwnd == w.hwnd && pending->message == message) {
    pending->delivered = true;
    SendToToolkit(pending->receiver, pending->event);
    return true;
  }
  // A message sent by code: the toolkit handles an equivalent event.
  if (!w.widget) return false;
  const Qt::KeyboardModifiers modifiers = t_inputModifiers.value_or(g_typedModifiers);
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int key = QtKeyFromVirtualKey(BYTE(wParam), shift);
    if (!key) return false;
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, TextOfKey(BYTE(wParam), shift));
    SendToToolkit(w.widget, &event);
    return true;
  }
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    const auto m = std::find_if(std::begin(kMouse), std::end(kMouse), [&](const MousePair& p) { return p.message == message; });
    if (m == std::end(kMouse)) return false;
    Qt::MouseButtons buttons;
    if (wParam & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (wParam & MK_RBUTTON) buttons |= Qt::RightButton;
    const QPoint inWidget = QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) + ClientOrigin(w);
    QWidget* target = w.widget->childAt(inWidget);
    if (!target) target = w.widget;
    const QPoint local = target->mapFrom(w.widget, inWidget);
    QMouseEvent event(m->type, local, target->mapToGlobal(local), m->button, buttons, modifiers);
    SendToToolkit(target, &event);
    return true;
  }
  return false;
}

void DispatchMadeUpInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = MakeMsg(window, message, wParam, lParam);
  if (!PreTranslate(msg)) SendMessageA(window, message, wParam, lParam);
}

void InstallInputFilter() { qApp->installEventFilter(new InputFilter(qApp)); }

}  // namespace layer

using namespace layer;

void SetPreTranslateMessageHook(PRETRANSLATEPROC hook) {
  UiThreadOnly([&] { g_preTranslate = hook; });
}

void DiscardClicksMadeWhileBusy() {
  UiThreadOnly([] {
    const int outer = std::exchange(t_discardClicksAtLevel, QThread::currentThread()->loopLevel());
    QCoreApplication::processEvents();
    t_discardClicksAtLevel = outer;
  });
}

SHORT GetKeyState(int virtualKey) {
  return UiThreadOnly([&] {
    const Qt::KeyboardModifiers m = t_inputModifiers.value_or(QGuiApplication::keyboardModifiers() | g_typedModifiers);
    return (m & ModifierOf(virtualKey)) ? SHORT(0x8000) : SHORT(0);
  });
}

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, ULONG_PTR) {
  AnyThread([&]() -> int {
    const bool up = flags & KEYEVENTF_KEYUP;
    const Qt::KeyboardModifier modifier = ModifierOf(virtualKey);
    if (modifier != Qt::NoModifier) {
      g_typedModifiers.setFlag(modifier, !up);
      return 0;
    }
    const bool shift = g_typedModifiers & Qt::ShiftModifier;
    const int key = QtKeyFromVirtualKey(virtualKey, shift);
    if (!key) return 0;
    // Like typed input, the key goes to whatever has the focus when it is
    // taken from the queue.
    const Qt::KeyboardModifiers modifiers = g_typedModifiers;
    const QString text = TextOfKey(virtualKey, shift);
    QMetaObject::invokeMethod(
        qApp,
        [=] {
          // An open popup takes the keyboard, as it does typed keys.
          QWidget* target = QApplication::activePopupWidget();
          if (!target) {
            target = QApplication::focusWidget();
            // A window blocked by a modal one takes no keys: they go to the modal one.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && (!target || target->window() != modal))
              target = modal->focusWidget() ? modal->focusWidget() : modal;
          }
          if (!target) target = QApplication::activeWindow();
          if (!target) return;
          QKeyEvent event(up ? QEvent::KeyRelease : QEvent::KeyPress, key, modifiers, text);
          QCoreApplication::sendEvent(target, &event);
        },
        Qt::QueuedConnection);
    return 0;
  });
}
