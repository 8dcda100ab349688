// Push buttons and static controls.
#include <QPushButton>
#include <QWidget>

#include <cstdlib>

#include "platform/qt/button_static.h"
#include "platform/qt/text.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

// Creates the widgets behind push buttons and statics and answers their messages. A button is the
// toolkit's own widget, whose clicked signal becomes a WM_COMMAND to the parent; a static is a
// bare widget that PaintStatic draws on WM_PAINT. Both report clicks through NotifyParent, which
// packs the id and the code into wParam and passes the control's handle in lParam.
void NotifyParent(HWND control, UINT code) {
  WindowRecord* w = Find(control);
  if (!w) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), WORD(code)), reinterpret_cast<LPARAM>(control));
}

// --- Buttons.

void CreateButton(WindowRecord& w, QWidget* parent) {
  auto* button = new QPushButton(ToQString(w.text), parent);
  button->setFocusPolicy(Qt::StrongFocus);
  // Keeps the toolkit from picking a default button by itself; the style alone decides.
  button->setAutoDefault(false);
  button->setDefault((w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  // The handler keeps the handle and not the record: NotifyParent looks it up at each click and
  // does nothing once the window is gone.
  const HWND hwnd = w.hwnd;
  QObject::connect(button, &QPushButton::clicked, button, [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
  w.widget = button;
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_BUTTON | ((w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
      // Goes through the widget, so that the clicked signal tells the parent just as it does for
      // the mouse.
      if (auto* button = qobject_cast<QPushButton*>(w->widget.data())) button->click();
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- Static controls: text, or an icon named "#number".

bool IsIconStatic(const WindowRecord& w) { return (w.style & SS_TYPEMASK) == SS_ICON; }

HICON IconOf(const WindowRecord& w) {
  // "#101" gives resource 101; a lone "#" or other text gives no icon.
  if (w.text.size() < 2 || w.text[0] != '#') return nullptr;
  return LoadIconA(nullptr, MAKEINTRESOURCEA(UINT(std::atoi(w.text.c_str() + 1))));
}

void ApplyStaticStyle(WindowRecord& w) {
  if (!w.widget) return;
  // Without SS_NOTIFY a static lets the mouse through to its parent; with it,
  // it hears every move over it and tells its parent of clicks.
  w.widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(w.style & SS_NOTIFY));
  w.widget->setMouseTracking(w.style & SS_NOTIFY);
  // An icon static takes the system's icon size, whatever size it was created with.
  if (IsIconStatic(w)) w.widget->resize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

void CreateStatic(WindowRecord& w, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setFocusPolicy(Qt::NoFocus);
  w.widget = widget;
}

UINT TextFormat(DWORD style) {
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_EXPANDTABS; break;
    default: format |= DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK; break;
  }
  // DT_VCENTER works on a single line only, so word wrap has to go.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
  return format;
}

void PaintStatic(WindowRecord& w) {
  const HWND window = w.hwnd;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  // The parent chooses the colours (or its child does, through reflection).
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(w.font));
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(w.parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  // With no brush from the parent, the default processing sets the text and background colours in
  // the dc and returns the button-face brush.
  if (!brush)
    brush = reinterpret_cast<HBRUSH>(
        DefWindowProcA(w.parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  // Looked up again, as the parent's handler may have destroyed the control. Nothing is drawn
  // then, but the old font and the paint are still put back below.
  WindowRecord* self = Find(window);
  if (self) {
    FillRect(dc, &client, brush);
    if (IsIconStatic(*self)) {
      DrawIcon(dc, 0, 0, IconOf(*self));
    } else {
      // Comes after the colour message, so that grey wins over the text colour the parent chose.
      if (self->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      SetBkMode(dc, TRANSPARENT);
      DrawTextA(dc, self->text.c_str(), -1, &client, TextFormat(self->style));
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_CREATE:
    case WM_STYLECHANGED:
      // Runs on a style change too, so that switching SS_NOTIFY later takes effect on the mouse at
      // once.
      ApplyStaticStyle(*w);
      return 0;
    case WM_PAINT: PaintStatic(*w); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      // The parent hears of the click at the press, not at the release.
      if (w->style & SS_NOTIFY) NotifyParent(window, STN_CLICKED);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

const WindowClass kButtonClass = {"button", &ButtonProc, &CreateButton};
const WindowClass kStaticClass = {"static", &StaticProc, &CreateStatic};

}  // namespace layer
