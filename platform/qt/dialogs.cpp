// Dialogs built from the templates of the executable's resources, their
// default procedure, keyboard handling and modal loop.
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/qt/button_static.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/gdi.h"
#include "platform/qt/geometry.h"
#include "platform/qt/text.h"
#include "platform/win/codepage.h"
#include "platform/win/msgbox.h"
#include "platform/win/resource.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

// Builds dialogs from templates, runs them modeless or modal, and supplies their default messages
// and keyboard handling. Both creation calls go through CreateFromTemplate; DialogBoxParamA also
// hands it a ModalState on its own stack, which EndDialog reaches through the window's record to
// store the result and quit the loop. DefDlgProcA asks the dialog's own procedure first and fills
// in what that leaves open. IsDialogMessageA turns key presses into focus moves and WM_COMMAND
// messages, using the tab and group searches at the end.
void CreateDialogWidget(WindowRecord& w, QWidget* ownerWidget) {
  Qt::WindowFlags flags = (ownerWidget ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (w.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (w.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  auto* widget = new QWidget(ownerWidget, flags);
  widget->setWindowTitle(ToQString(w.text));
  widget->setFocusPolicy(Qt::NoFocus);
  w.widget = widget;
}

bool IsDescendant(HWND window, HWND ancestor) {
  // Climbs only through WS_CHILD windows, so a window merely owned by the dialog does not count as
  // inside it. The dialog counts as its own descendant.
  for (WindowRecord* w = Find(window); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (w->hwnd == ancestor) return true;
  return false;
}

bool CanTakeFocus(const WindowRecord& c) {
  return (c.style & WS_VISIBLE) && !(c.style & WS_DISABLED);
}

// Goes by the answer to WM_GETDLGCODE, not by the class, so a control of another class that
// reports a push button code is treated as one.
bool IsPushButton(HWND window, UINT code) { return IsWindowEnabled(window) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)); }

void SendCommand(HWND dialog, int id, HWND control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

QPoint ClientOriginOnScreen(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return {origin.x, origin.y};
}

// A dialog is moved, as little as it takes, onto the screen it would
// mostly stand on.
QRect KeptOnScreen(QRect rect) {
  const QScreen* screen = QGuiApplication::screenAt(rect.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return rect;
  const QRect area = screen->availableGeometry();
  // QRect's right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a dialog
  // 300 wide at 1800 moves to 1620. The max comes last, so a dialog wider than the area keeps its
  // left edge visible.
  rect.moveLeft(std::max(std::min(rect.left(), area.right() + 1 - rect.width()), area.left()));
  rect.moveTop(std::max(std::min(rect.top(), area.bottom() + 1 - rect.height()), area.top()));
  return rect;
}

// Builds the dialog and its controls in template order, then initialises it.
HWND CreateFromTemplate(LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam, ModalState* modal) {
  if (!IS_INTRESOURCE(templateName)) return nullptr;
  const DialogResource* t = FindDialogResource(LOWORD(reinterpret_cast<ULONG_PTR>(templateName)));
  if (!t) return nullptr;
  // Checked before anything is created, so that an unknown class leaves no font or half-built
  // dialog behind.
  for (const DialogItemResource& item : t->items)
    if (!FindWindowClass(item.className)) return nullptr;

  HFONT ownFont = nullptr;
  if (t->style & DS_SETFONT) {
    LOGFONTA lf{};
    // Points become pixels at 96 dpi: 8 points give 11. The minus sign asks for a character height
    // rather than a cell height.
    lf.lfHeight = -MulDiv(t->pointSize, 96, 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t->typeface ? t->typeface : "");
    ownFont = CreateFontIndirectA(&lf);
  }
  const HFONT font = ownFont ? ownFont : DefaultGuiFont();
  const SIZE base = BaseUnitsOf(font);
  // Horizontal dialog units are quarters of the base width, vertical ones eighths of the base
  // height. With base units of 6 by 13, a size of 50 by 14 becomes 75 by 23 pixels.
  auto map = [&](short x, short y, short cx, short cy) {
    return QRect(MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), MulDiv(cx, base.cx, 4), MulDiv(cy, base.cy, 8));
  };

  // The template's position is relative to the owner's client area; a
  // dialog without an owner is placed by the desktop.
  QRect rect = map(t->x, t->y, t->cx, t->cy);
  if (owner)
    rect = KeptOnScreen(rect.translated(ClientOriginOnScreen(owner)));
  else
    rect.moveLeft(CW_USEDEFAULT);
  // WS_VISIBLE is held back until the controls exist and WM_INITDIALOG has been answered, so the
  // dialog does not appear half built.
  const HWND dialog = CreateWindowRecord(&kDialogClass, t->exStyle, Cp1250FromUtf8(t->caption ? t->caption : ""),
                                         t->style & ~WS_VISIBLE, rect, owner, 0);
  WindowRecord* w = Find(dialog);
  // Set once the window exists: the dialog procedure sees nothing of the creation itself, but it
  // does see the WM_SETFONT below, before WM_INITDIALOG.
  w->dlgProc = proc;
  w->baseUnits = base;
  // Must be in place before WM_INITDIALOG, so that an EndDialog made there is recorded.
  w->modal = modal;
  w->ownedFont = ownFont;
  if (!(t->style & WS_THICKFRAME)) w->widget->setFixedSize(w->widget->size());
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const DialogItemResource& item : t->items) {
    const HWND control =
        CreateWindowRecord(FindWindowClass(item.className), item.exStyle, Cp1250FromUtf8(item.text ? item.text : ""),
                           item.style | WS_CHILD, map(item.x, item.y, item.cx, item.cy), dialog, item.id);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // A true answer leaves the focus to this code; false means that the procedure has placed it. The
  // first stop is searched for again, as the procedure may have disabled or hidden controls.
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) && IsWindow(dialog))
    if (HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocusByKeyboard(focus);
  if (!IsWindow(dialog)) return nullptr;
  if (t->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

// A key of the dialog's keyboard handling (Tab, arrows, Esc, Enter); false
// for one the control with the focus wants for itself.
bool DialogKey(HWND dialog, MSG& msg) {
  const HWND focus = msg.hwnd;
  const UINT code = UINT(SendMessageA(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)));
  // The control is asked before any key is handled, so one that wants all keys also keeps Esc and
  // Enter.
  if (code & DLGC_WANTALLKEYS) return false;
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  switch (msg.wParam) {
    case VK_TAB: {
      if ((code & DLGC_WANTTAB) || (GetKeyState(VK_CONTROL) & 0x8000)) return false;
      if (HWND next = GetNextDlgTabItem(dialog, focus, shift)) SetFocusByKeyboard(next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
      if (HWND next = GetNextDlgGroupItem(dialog, focus, back)) SetFocusByKeyboard(next);
      return true;
    }
    case VK_ESCAPE:
      SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
      return true;
    case VK_RETURN: {
      // A focused push button is clicked; otherwise the default button's
      // command, IDOK when there is none.
      if (IsPushButton(focus, code)) {
        SendCommand(dialog, GetDlgCtrlID(focus), focus);
        return true;
      }
      const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
      // The answer holds DC_HASDEFID in its high word and the id in its low word; 0 means that
      // there is no default button.
      const int id = HIWORD(DWORD_PTR(def)) == DC_HASDEFID ? LOWORD(DWORD_PTR(def)) : IDOK;
      const HWND button = GetDlgItem(dialog, id);
      // Enter on a disabled default button is used up without a command.
      if (button && !IsWindowEnabled(button)) return true;
      SendCommand(dialog, id, button);
      return true;
    }
    default: return false;
  }
}

}  // namespace

void ModalState::End(INT_PTR value) {
  // Recorded apart from the loop, which does not exist yet when the dialog is ended during
  // WM_INITDIALOG.
  ended = true;
  result = value;
  if (loop) loop->quit();
}

const WindowClass kDialogClass = {"#32770", &DefDlgProcA, &CreateDialogWidget};

}  // namespace layer

using namespace layer;

HWND CreateDialogParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
  return UiThreadOnly(
      [&] { return CreateFromTemplate(templateName, owner ? TopLevelOf(owner) : nullptr, proc, initParam, nullptr); });
}

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
  return UiThreadOnly(INT_PTR(-1), [&] {
    owner = owner ? TopLevelOf(owner) : nullptr;
    ModalState modal;
    const HWND dialog = CreateFromTemplate(templateName, owner, proc, initParam, &modal);
    // A dialog that was ended and then destroyed during WM_INITDIALOG still gives its result;
    // otherwise -1 reports the failure.
    if (!dialog) return modal.ended ? modal.result : -1;
    // The owner takes no input while the dialog runs.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    // An owner that was already disabled is left alone here and is not enabled at the end either.
    if (disableOwner) EnableWindow(owner, FALSE);
    if (!modal.ended) {
      ShowWindow(dialog, SW_SHOW);
      QEventLoop loop;
      modal.loop = &loop;
      // Tested again because showing the dialog may have ended it before the loop was known;
      // nothing would quit the loop then.
      if (!modal.ended) loop.exec();
      modal.loop = nullptr;
    }
    // From here on an EndDialog only hides the window and can no longer change the result.
    if (WindowRecord* w = Find(dialog)) w->modal = nullptr;
    if (disableOwner) {
      // The owner is enabled and activated while the dialog still exists; otherwise the activation
      // could pass to another program's window.
      EnableWindow(owner, TRUE);
      if (WindowRecord* o = Find(owner); o && o->widget) o->widget->activateWindow();
    }
    DestroyWindow(dialog);
    return modal.result;
  });
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  return UiThreadOnly(dialog, [&](WindowRecord& w) -> BOOL {
    if (w.cls != &kDialogClass) return FALSE;
    // A modeless dialog is only hidden and exists until DestroyWindow.
    if (w.modal)
      w.modal->End(result);
    else
      ShowWindow(dialog, SW_HIDE);
    return TRUE;
  });
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return UiThreadOnly(dialog, [&](WindowRecord& w) -> LRESULT {
    if (w.dlgProc) {
      const INT_PTR handled = w.dlgProc(dialog, message, wParam, lParam);
      // Returned as it is, zero included: CreateFromTemplate decides by it who places the focus.
      if (message == WM_INITDIALOG) return handled;
      // A few messages answer with what the dialog procedure returns.
      const bool answered = message == WM_QUERYDRAGICON || IsCtlColorMessage(message);
      // A handled WM_COMMAND thus gives 0, while the brush returned for a colour message reaches
      // the control that asked.
      if (handled) return answered ? handled : 0;
      // The dialog procedure may have destroyed the dialog.
      if (!Find(dialog)) return 0;
    }
    switch (message) {
      case WM_INITDIALOG: return TRUE;
      case WM_CLOSE:
        // Closing is only a cancel command: the dialog stays open unless its procedure acts on
        // IDCANCEL.
        SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return 0;
      case DM_GETDEFID:
        for (HWND child : w.children)
          if (WindowRecord* c = Find(child); c && c->cls == &kButtonClass && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return MAKELONG(WORD(c->id), DC_HASDEFID);
        return 0;
      case WM_COMMAND: return 0;
      default: return DefWindowProcA(dialog, message, wParam, lParam);
    }
  });
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  return UiThreadOnly(dialog, [&](WindowRecord&) -> BOOL {
    return msg && msg->message == WM_KEYDOWN && IsDescendant(msg->hwnd, dialog) && DialogKey(dialog, *msg);
  });
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  return UiThreadOnly(dialog, [&](WindowRecord& w) -> BOOL {
    if (!rect || w.baseUnits.cx == 0) return FALSE;
    rect->left = MulDiv(rect->left, w.baseUnits.cx, 4);
    rect->right = MulDiv(rect->right, w.baseUnits.cx, 4);
    rect->top = MulDiv(rect->top, w.baseUnits.cy, 8);
    rect->bottom = MulDiv(rect->bottom, w.baseUnits.cy, 8);
    return TRUE;
  });
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  return UiThreadOnly(dialog, [&](WindowRecord& w) -> HWND {
    std::vector<HWND> stops;
    for (HWND child : w.children)
      if (WindowRecord* c = Find(child); c && (c->style & WS_TABSTOP) && CanTakeFocus(*c)) stops.push_back(child);
    if (stops.empty()) return nullptr;
    const auto it = std::find(stops.begin(), stops.end(), control);
    // Null, or a control that is no tab stop, starts from an end of the list: the first stop going
    // forwards, the last going back.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const size_t i = size_t(it - stops.begin());
    // The size is added before 1 is taken away, so that the unsigned index cannot fall below zero:
    // with 3 stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[(previous ? i + stops.size() - 1 : i + 1) % stops.size()];
  });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  return UiThreadOnly(dialog, [&](WindowRecord& w) -> HWND {
    const auto& children = w.children;
    const auto it = std::find(children.begin(), children.end(), control);
    if (it == children.end()) return nullptr;
    // The group: from the nearest WS_GROUP control at or before `control` up
    // to the next one.
    auto first = it;
    while (first != children.begin() && !(Find(*first)->style & WS_GROUP)) --first;
    // Starts after the control, whose own WS_GROUP must not end its group. With A and C marked
    // among A, B, C, both A and B get the range A to B.
    auto last = std::next(it);
    while (last != children.end() && !(Find(*last)->style & WS_GROUP)) ++last;
    std::vector<HWND> group;
    // The control itself is kept even when hidden or disabled, so the group is never empty and the
    // search below finds it.
    for (auto c = first; c != last; ++c)
      if (*c == control || CanTakeFocus(*Find(*c))) group.push_back(*c);
    const size_t i = size_t(std::find(group.begin(), group.end(), control) - group.begin());
    return group[(previous ? i + group.size() - 1 : i + 1) % group.size()];
  });
}
