// Inside the windowing layer: the window records behind the handles, and
// what the layer's parts share. Only platform/qt/ includes this.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/window.h"

class QEventLoop;
class QFont;
class QLocale;

namespace layer {

struct WindowRecord;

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
  struct ModalState* modal = nullptr;  // while DialogBoxParamA runs it
};

// A modal dialog's loop and result.
struct ModalState {
  QEventLoop* loop = nullptr;
  bool ended = false;
  INT_PTR result = -1;
  void End(INT_PTR value);
};

// The live window behind a handle, or null (UI thread).
WindowRecord* Find(HWND window);
// The window a widget stands for, or null; `client` also maps a control's
// inner client widget (the list's viewport) to the control.
HWND WindowOfWidget(const QObject* widget);
void MapClientWidget(QWidget* widget, HWND window);
// The top-level window (itself for one).
HWND TopLevelOf(HWND window);
// Creates a window record with its widget; the class's create function has
// made the widget. Used by CreateWindowExA and the dialog builder.
HWND CreateWindowRecord(const WindowClass* cls, DWORD exStyle, const std::string& text, DWORD style, QRect rect,
                        HWND parent, int id);
const WindowClass* FindWindowClass(const char* name);

// The offset of a window's client area inside its widget.
QPoint ClientOrigin(const WindowRecord& window);

// Text conversion at the toolkit boundary.
QString ToQString(const std::string& cp1250);
QString ToQString(LPCSTR cp1250);

// Painting and fonts (gdi.cpp).
const QFont& FontOf(HFONT font);  // the default font for null or a bad handle
HFONT DefaultGuiFont();
SIZE BaseUnitsOf(HFONT font);
QColor ToQColor(COLORREF color);
QIcon IconToQIcon(HICON icon);

// Cross-thread calls (ui_calls.cpp): a piece of work the UI thread carries
// out for another thread.
class UiCall {
 public:
  virtual ~UiCall() = default;
  // On the UI thread. Must end, now or later, with Complete().
  virtual void Run() = 0;
  // Instead of Run(), when the window the call is for has been destroyed
  // before the UI thread took it: the caller gets the default answer.
  virtual void Cancel() { Complete(); }
  // The window the call is for, if any.
  HWND target{};
  // The call handed over before this one, while both wait to be taken.
  UiCall* next = nullptr;
  // Releases the waiting thread; the call must not be touched afterwards.
  void Complete();
  void WaitForCompletion();
  bool IsComplete() const { return m_state.load(std::memory_order_acquire) == 1; }

 private:
  std::atomic<uint32_t> m_state{0};  // 0 pending, 1 done, 2 pending with a sleeping waiter
};
// Hands `call` to the UI thread and waits until it is complete; false (the
// call not run) when no UI thread takes calls.
bool RunOnUiThread(UiCall& call);
// Hands `call` to the UI thread without waiting; Run() deletes it. False
// when no UI thread takes calls: the call stays the caller's.
bool PostToUiThread(UiCall* call);
// The same for a call for a window, handed over only while the window lives
// (false otherwise), so that destroying it cancels every call still queued.
bool RunOnUiThreadFor(HWND window, UiCall& call);
bool PostToUiThreadFor(HWND window, UiCall* call);
// Cancels the queued calls for windows that `dead` names.
void CancelCallsFor(const std::function<bool(HWND)>& dead);

// A function run on the UI thread for another thread, with its result.
template <class F>
struct FunctionCall final : UiCall {
  F& fn;
  decltype(fn()) result{};
  explicit FunctionCall(F& f) : fn(f) {}
  void Run() override {
    result = fn();
    Complete();
  }
};

// Runs `fn` on the UI thread and returns its result: directly there, through
// a call from any other thread; a default result when no UI thread runs.
template <class F>
auto OnUiThread(F&& fn) -> decltype(fn()) {
  if (IsUiThread()) return fn();
  FunctionCall<F> call(fn);
  RunOnUiThread(call);
  return call.result;
}

// The same for a function of one window: for a destroyed window, another
// thread gets the default result at once, without the UI thread.
template <class F>
auto OnUiThread(HWND window, F&& fn) -> decltype(fn()) {
  if (IsUiThread()) return fn();
  FunctionCall<F> call(fn);
  RunOnUiThreadFor(window, call);
  return call.result;
}

// The toolkit's own texts (its Save As dialog, its prompts and standard
// buttons) in the language of `locale`, where the desktop has them; the
// program's texts are its own (window_system.cpp).
void InstallToolkitTranslation(const QLocale& locale);

// Whether something places new top-level windows: a window manager on X11,
// the compositor on Wayland (window_system.cpp).
bool DesktopPlacesWindows();

void StartUiCallPump();
void StopUiCallPump();
void MarkUiThread();

// Input (input.cpp).
void InstallInputFilter();
// DefWindowProcA's default for input and paint messages: the toolkit's own
// handling of the event being dispatched, or of an equivalent one.
bool DeliverNative(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);
int VirtualKeyFromQt(int key);

// Boxes (message_box.cpp).
void InstallMessageBoxHandler();
void CloseBoxesOwnedBy(HWND window);

// Focus moved by the dialog's keyboard handling: the control shows it has
// the focus (a focus frame), as after Tab.
void SetFocusByKeyboard(HWND window);

// Accessibility (accessibility.cpp): after the application object exists.
void InstallAccessibility();

// Timers (windows.cpp).
void KillTimersOf(HWND window);
// Destroys every window still open (the window system is ending).
void DestroyAllWindows();

// Dialogs (dialogs.cpp).
extern const WindowClass kDialogClass;

// Controls.
extern const WindowClass kButtonClass;
extern const WindowClass kStaticClass;
extern const WindowClass kListViewClass;
extern const WindowClass kHeaderClass;
extern const WindowClass kToolTipClass;

// Menus (menus.cpp).
HMENU CreateSystemMenu();
void DestroyMenuObject(HMENU menu);
// Shows a top-level window's system menu as a popup at `globalPos`, its first
// entry highlighted when opened by keyboard. The entry chosen reaches the
// window as WM_SYSCOMMAND once the popup has closed.
void ShowSystemMenu(HWND window, QPoint globalPos, bool byKeyboard);

}  // namespace layer
