// The default processing of every window's messages.
#include <QAbstractButton>

#include "platform/qt/gdi.h"
#include "platform/qt/geometry.h"
#include "platform/qt/input.h"
#include "platform/qt/menus.h"
#include "platform/qt/text.h"
#include "platform/win/help.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

void ShowText(WindowRecord& w) {
  if (!(w.style & WS_CHILD))
    w.widget->setWindowTitle(ToQString(w.text));
  else if (auto* button = qobject_cast<QAbstractButton*>(w.widget.data()))
    button->setText(ToQString(w.text));
  else
    w.widget->update();
}

bool KeyDown(int virtualKey) { return GetKeyState(virtualKey) & 0x8000; }

// F1 asks the window for help.
void SendHelp(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(window), window, 0, {rect.left, rect.top}};
  SendMessageA(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// The system menu opens where the client area begins (keyboard) or under
// the pointer.
void ShowMenuOf(WindowRecord& w, LPARAM lParam) {
  const bool byKeyboard = lParam == -1;
  const QPoint at =
      byKeyboard ? w.widget->mapToGlobal(ClientOrigin(w)) : QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  ShowSystemMenu(w.hwnd, at, byKeyboard);
}

// A control's colours unless its parent chooses others.
LRESULT DefaultColors(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool IsInputOrPaint(UINT message) {
  return message == WM_PAINT || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

LRESULT DefaultProcessing(WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = w.hwnd;
  switch (message) {
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<LPCSTR>(lParam);
      w.text = text ? text : "";
      ShowText(w);
      return TRUE;
    }
    case WM_GETTEXT: return LRESULT(CopyToBuffer(w.text, reinterpret_cast<LPSTR>(lParam), wParam));
    case WM_GETTEXTLENGTH: return LRESULT(w.text.size());
    case WM_SETFONT:
      w.font = reinterpret_cast<HFONT>(wParam);
      w.widget->setFont(FontOf(w.font));
      if (LOWORD(DWORD_PTR(lParam))) w.widget->update();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w.font);
    case WM_SETICON: {
      const int kind = wParam == ICON_BIG ? 1 : 0;
      const HICON previous = std::exchange(w.icons[kind], reinterpret_cast<HICON>(lParam));
      // The desktop gets one icon of several sizes: the big icon's images,
      // with the small icon's in their place at the small-icon size and
      // below; when only one is set, all of its images.
      if (!(w.style & WS_CHILD)) {
        const QIcon big = IconToQIcon(w.icons[1]), small = IconToQIcon(w.icons[0]);
        QIcon icon = big.isNull() ? small : big;
        if (!big.isNull() && !small.isNull())
          for (const QSize& size : small.availableSizes())
            if (size.width() <= GetSystemMetrics(SM_CXSMICON)) icon.addPixmap(small.pixmap(size));
        w.widget->setWindowIcon(icon);
      }
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(w.icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
        // Alt+Space opens the system menu; there is no menu bar for the rest.
        case SC_KEYMENU:
          if (lParam == VK_SPACE) ShowMenuOf(w, -1);
          return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window, Alt+Space opens its system menu.
      if (wParam == VK_F4 && KeyDown(VK_MENU)) {
        SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      if (wParam == VK_SPACE && KeyDown(VK_MENU)) {
        SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
        return 0;
      }
      DeliverNative(w, message, wParam, lParam);
      return 0;
    case WM_KEYDOWN: {
      DeliverNative(w, message, wParam, lParam);
      const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
      if (wParam == VK_F1 && !shift && !ctrl)
        SendHelp(window);
      else if (wParam == VK_APPS || (wParam == VK_F10 && shift && !ctrl))
        SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
      return 0;
    }
    case WM_RBUTTONUP: {
      DeliverNative(w, message, wParam, lParam);
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &at);
      SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(WORD(at.x), WORD(at.y)));
      return 0;
    }
    // A child passes these on to its parent; a top-level window answers them.
    case WM_CONTEXTMENU:
      if (w.style & WS_CHILD)
        SendMessageA(w.parent, message, wParam, lParam);
      else if (w.style & WS_SYSMENU)
        ShowMenuOf(w, lParam);
      return 0;
    case WM_HELP:
      if (w.style & WS_CHILD) return SendMessageA(w.parent, message, wParam, lParam);
      return 0;
    default:
      if (IsCtlColorMessage(message)) return DefaultColors(reinterpret_cast<HDC>(wParam));
      if (IsInputOrPaint(message)) DeliverNative(w, message, wParam, lParam);
      return 0;
  }
}

}  // namespace
}  // namespace layer

using namespace layer;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return UiThreadOnly(window, [&](WindowRecord& w) { return DefaultProcessing(w, message, wParam, lParam); });
}
