// The window table (windows.cpp): the records behind the handles, their
// classes, creation and destruction, messages and timers.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/qt/ui_calls.h"
#include "platform/win/gdi.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace layer {

struct WindowRecord;
struct ModalState;

struct WindowClass {
  const char* name;
  WNDPROC proc;
  // Makes the widget of a new window; a class keeps its own data there (the
  // list's rows live in its view's model).
  void (*create)(WindowRecord& window, QWidget* parentWidget);
};

// One window. Touched on the UI thread only; other threads ask IsWindow.
struct WindowRecord {
  HWND hwnd{};
  const WindowClass* cls{};
  WNDPROC proc{};
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;  // code page 1250
  HWND parent{};     // of a child window
  HWND owner{};      // of a top-level window
  std::vector<HWND> children;  // in creation order: the tab order
  HFONT font{};
  HICON icons[2]{};  // ICON_SMALL, ICON_BIG
  LONG_PTR userData = 0;
  QPointer<QWidget> widget;
  bool inputDisabled = false;  // a top-level window disabled by EnableWindow
  bool ownsWidget = true;      // false where the widget belongs to the parent's (the list's header)
  bool destroying = false;
  HMENU systemMenu{};
  // Dialogs.
  DLGPROC dlgProc{};
  SIZE baseUnits{};
  HFONT ownedFont{};  // the template's font, deleted with the dialog
  ModalState* modal = nullptr;  // while DialogBoxParamA runs it

  bool IsTopLevel() const { return (style & WS_CHILD) == 0; }
};

// The live window behind a handle, or null (UI thread).
WindowRecord* Find(HWND window);
// The window a widget stands for, or null; `client` also maps a control's
// inner client widget (the list's viewport) to the control.
HWND WindowOfWidget(const QObject* widget);
// The window whose own widget this is (not an inner client widget), or null.
HWND WindowOfOwnWidget(const QObject* widget);
void MapClientWidget(QWidget* widget, HWND window);
// The top-level window (itself for one).
HWND TopLevelOf(HWND window);
// The window that takes input in place of the top-level window `window`:
// itself where it is enabled, else the newest visible, enabled top-level
// window it owns (the modal dialog that disabled it), looked for on down;
// null where there is none.
HWND WindowTakingInputFor(HWND window);
// Creates a window record with its widget; the class's create function has
// made the widget. Used by CreateWindowExA and the dialog builder.
HWND CreateWindowRecord(const WindowClass* cls, DWORD exStyle, const std::string& text, DWORD style, QRect rect,
                        HWND parent, int id);
const WindowClass* FindWindowClass(const char* name);

// Destroys every window still open (the window system is ending).
void DestroyAllWindows();

// The thread rule (ui_calls.h) for a function of one window: fn(record)
// where the window lives; where it is gone the call answers 0 (FALSE, null)
// at once, from any thread and without the UI thread.
template <class F>
auto WithRecord(HWND window, F& fn) {
  WindowRecord* w = Find(window);
  return w && w->widget ? fn(*w) : decltype(fn(*w))();
}

template <class F>
auto AnyThread(HWND window, F&& fn) {
  return AnyThread([&] { return WithRecord(window, fn); }, window);
}

template <class F>
auto UiThreadOnly(HWND window, F&& fn, const CallSite& where = CallSite::Current()) {
  return UiThreadOnly([&] { return WithRecord(window, fn); }, where);
}

}  // namespace layer
