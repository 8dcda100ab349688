// The class library's window, device context, font and menu classes.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/afx/msgmap.h"
#include "platform/win/gdi.h"
#include "platform/win/mouse.h"
#include "platform/win/msgbox.h"
#include "platform/win/window.h"

struct HELPINFO;

// The class library's Help command, its question for a help context (answered
// with the context, 0 for none) and the base of a dialog's context.
inline constexpr UINT ID_HELP = 0xE146;
inline constexpr UINT WM_COMMANDHELP = 0x0365;
inline constexpr DWORD HID_BASE_RESOURCE = 0x20000;

struct CPoint : POINT {
  CPoint(int x, int y) : POINT{x, y} {}
};

struct CSize : SIZE {
  CSize() : SIZE{0, 0} {}
  CSize(int cx, int cy) : SIZE{cx, cy} {}
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
};

// GDI objects, device contexts and menus: UI thread only.
class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject() { DeleteObject(); }
  BOOL DeleteObject();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  HGDIOBJ m_hObject = nullptr;
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTA* description);
  int GetLogFont(LOGFONTA* description) const;
};

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;
  HDC GetSafeHdc() const { return m_hDC; }
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CSize GetTextExtent(LPCSTR text, int length) const;
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  HDC m_hDC = nullptr;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(class CWnd* window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

// A context for measuring or drawing on a window outside its painting.
class CClientDC : public CDC {
 public:
  explicit CClientDC(class CWnd* window);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

class CMenu {
 public:
  // The menu object for a handle, kept by the calling thread.
  static CMenu* FromHandle(HMENU menu);
  BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, LPCSTR newItem = nullptr) {
    return ::AppendMenuA(m_hMenu, flags, idNewItem, newItem);
  }
  HMENU m_hMenu = nullptr;
};

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  // Written when the object is attached (on the UI thread, before any worker
  // can see the object) and never cleared: a destroyed window's handle
  // answers every message with 0, so other threads may keep reading it.
  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object attached to a window; a temporary one (per thread) when the
  // window has none. Null for a null handle. Any thread.
  static CWnd* FromHandle(HWND window);
  // Attaching, subclassing, destroying, the capture, the system menu, the
  // window procedure and its handlers: UI thread only.
  static CWnd* FromHandlePermanent(HWND window);
  BOOL Attach(HWND window);
  // Takes over an existing window: PreSubclassWindow, then the window's
  // messages go through this object's message map.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  virtual void PreSubclassWindow() {}
  virtual BOOL PreTranslateMessage(MSG* message);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // A notification of this control reaches it back (reflection).
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The default processing of the message being handled.
  LRESULT Default();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  virtual BOOL DestroyWindow();
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  // The window's font, as a temporary object.
  CFont* GetFont() const;
  DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ScreenToClient(LPRECT rect) const;
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
  }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr, UINT flags = RDW_INVALIDATE) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
  }
  // Mouse input keeps coming to this window (see platform/win/mouse.h).
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  HICON SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  // The window's system menu, as a temporary object; null without one.
  CMenu* GetSystemMenu(BOOL revert) const;
  // A box owned by this window, captioned with the application's title
  // unless a caption is given. Callable from any thread.
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

 protected:
  // Default handlers: the message's default processing.
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  // F1: a top-level window sends the Help command to the main window.
  afx_msg BOOL OnHelpInfo(HELPINFO* info);

  WNDPROC m_pfnSuper = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The window procedure of every window attached to an object.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AfxCallWndProc(CWnd* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The class library's look at input before it is dispatched: the windows
// from the target up to its top-level window get PreTranslateMessage.
BOOL AfxPreTranslateMessage(MSG* message);
