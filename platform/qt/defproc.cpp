// The default processing of every window's messages.
#include <QAbstractButton>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/qt/layer.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

void ShowText(WindowRecord& w) {
  if (!w.widget) return;
  if (!(w.style & WS_CHILD))
    w.widget->setWindowTitle(ToQString(w.text));
  else if (auto* button = qobject_cast<QAbstractButton*>(w.widget.data()))
    button->setText(ToQString(w.text));
  else
    w.widget->update();
}

bool IsInputOrPaint(UINT message) {
  return message == WM_PAINT || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace
}  // namespace layer

using namespace layer;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<LPCSTR>(lParam);
      w->text = text ? text : "";
      ShowText(*w);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      const size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->widget) {
        w->widget->setFont(FontOf(w->font));
        if (LOWORD(DWORD_PTR(lParam))) w->widget->update();
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      const int kind = wParam == ICON_BIG ? 1 : 0;
      HICON previous = w->icons[kind];
      w->icons[kind] = reinterpret_cast<HICON>(lParam);
      if (w->widget && !(w->style & WS_CHILD)) {
        QIcon icon = IconToQIcon(w->icons[1]);
        for (const QSize& size : IconToQIcon(w->icons[0]).availableSizes())
          icon.addPixmap(IconToQIcon(w->icons[0]).pixmap(size));
        w->widget->setWindowIcon(icon);
      }
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window.
      if (wParam == VK_F4 && (GetKeyState(VK_MENU) & 0x8000)) {
        SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      DeliverNative(*w, message, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      if (IsInputOrPaint(message)) DeliverNative(*w, message, wParam, lParam);
      return 0;
  }
}
