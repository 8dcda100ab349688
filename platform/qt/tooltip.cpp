// Tooltips: a popup that shows a tool's text while the pointer rests on it.
#include <QCursor>
#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/text.h"
#include "platform/qt/tooltip.h"
#include "platform/win/commctrl.h"

namespace layer {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
constexpr UINT kShowDelayMs = 500;
constexpr UINT kHideDelayMs = 5000;
// Below the pointer, clear of its shape.
constexpr int kBelowPointer = 20;

struct Tool {
  HWND window;
  UINT_PTR id;
  UINT flags;
  RECT rect;
  std::string text;
};

// The popup, which keeps the tools.
class ToolTipWidget final : public QLabel {
 public:
  explicit ToolTipWidget(QWidget* owner) : QLabel(owner, Qt::ToolTip) {
    setTextFormat(Qt::PlainText);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  std::vector<Tool> tools;
  // The tool the pointer rests on, shown or not; none when it is on no tool.
  bool onTool = false;
  HWND currentWindow{};
  UINT_PTR currentId = 0;
};

ToolTipWidget* TipOf(WindowRecord& w) { return dynamic_cast<ToolTipWidget*>(w.widget.data()); }

// What TTM_ADDTOOLA and the others are given; null when it is too short.
const TOOLINFOA* Info(LPARAM lParam) {
  const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
  return info && info->cbSize >= offsetof(TOOLINFOA, lParam) ? info : nullptr;
}

// A text given in place: neither a string number nor a callback.
std::string TextOf(LPCSTR text) {
  if (IS_INTRESOURCE(text) || text == LPSTR_TEXTCALLBACKA) return {};
  return text;
}

Tool* FindTool(ToolTipWidget& s, HWND window, UINT_PTR id) {
  const auto it = std::find_if(s.tools.begin(), s.tools.end(), [&](const Tool& t) { return t.window == window && t.id == id; });
  return it == s.tools.end() ? nullptr : &*it;
}

void Hide(WindowRecord& w) {
  KillTimer(w.hwnd, kShowTimer);
  KillTimer(w.hwnd, kHideTimer);
  ShowWindow(w.hwnd, SW_HIDE);
}

void Show(WindowRecord& w, ToolTipWidget& s) {
  const Tool* tool = s.onTool ? FindTool(s, s.currentWindow, s.currentId) : nullptr;
  if (!tool || tool->text.empty()) return;
  s.setText(ToQString(tool->text));
  s.adjustSize();
  // A window that shows gives the pointer its own shape where the desktop
  // keeps one pointer shape for the whole program (Wayland), though the
  // pointer is not over it: the tip wears the tool's shape, so the pointer
  // stays as the tool set it.
  if (WindowRecord* t = Find(tool->window); t && t->widget) s.setCursor(t->widget->cursor());
  s.move(QCursor::pos() + QPoint(0, kBelowPointer));
  ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);
  SetTimer(w.hwnd, kHideTimer, kHideDelayMs, nullptr);
}

// The owner's input: a move that comes to rest on a tool starts the wait for
// the tip; one off it, or a click, hides the tip.
void Relay(WindowRecord& w, ToolTipWidget& s, const MSG& msg) {
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      const POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      const auto it = std::find_if(s.tools.begin(), s.tools.end(),
                                   [&](const Tool& t) { return t.window == msg.hwnd && PtInRect(&t.rect, p); });
      if (it == s.tools.end()) {
        s.onTool = false;
        Hide(w);
      } else if (!s.onTool || it->window != s.currentWindow || it->id != s.currentId) {
        Hide(w);
        s.onTool = true;
        s.currentWindow = it->window;
        s.currentId = it->id;
        SetTimer(w.hwnd, kShowTimer, kShowDelayMs, nullptr);
      }
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: Hide(w); return;
    default: return;
  }
}

void CreateToolTip(WindowRecord& w, QWidget* ownerWidget) { w.widget = new ToolTipWidget(ownerWidget); }

LRESULT ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = Find(window);
  ToolTipWidget* tip = w ? TipOf(*w) : nullptr;
  if (!tip) return w ? DefWindowProcA(window, message, wParam, lParam) : 0;
  ToolTipWidget& s = *tip;
  switch (message) {
    case TTM_ADDTOOLA: {
      const TOOLINFOA* info = Info(lParam);
      if (!info) return FALSE;
      s.tools.push_back({info->hwnd, info->uId, info->uFlags, info->rect, TextOf(info->lpszText)});
      return TRUE;
    }
    case TTM_UPDATETIPTEXTA:
      if (const TOOLINFOA* info = Info(lParam))
        if (Tool* tool = FindTool(s, info->hwnd, info->uId)) {
          tool->text = TextOf(info->lpszText);
          if (IsWindowVisible(window)) Show(*w, s);
        }
      return 0;
    case TTM_GETTEXTA: {
      const TOOLINFOA* info = Info(lParam);
      if (!info || !info->lpszText || IS_INTRESOURCE(info->lpszText) || wParam == 0) return 0;
      const Tool* tool = FindTool(s, info->hwnd, info->uId);
      CopyToBuffer(tool ? tool->text : std::string(), info->lpszText, wParam);
      return 0;
    }
    case TTM_GETTOOLINFOA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
      if (!Info(lParam)) return FALSE;
      const Tool* tool = FindTool(s, info->hwnd, info->uId);
      if (!tool) return FALSE;
      info->uFlags = tool->flags;
      info->rect = tool->rect;
      return TRUE;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(s.tools.size());
    case TTM_RELAYEVENT:
      if (const auto* msg = reinterpret_cast<const MSG*>(lParam)) Relay(*w, s, *msg);
      return 0;
    case WM_TIMER:
      if (wParam == kShowTimer) {
        KillTimer(window, kShowTimer);
        Show(*w, s);
      } else if (wParam == kHideTimer) {
        Hide(*w);
      }
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

const WindowClass kToolTipClass = {TOOLTIPS_CLASSA, &ToolTipProc, &CreateToolTip};

}  // namespace layer
