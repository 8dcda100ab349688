// The class library's tooltip control.
#pragma once

#include "platform/afx/wnd.h"
#include "platform/win/commctrl.h"

class CToolTipCtrl : public CWnd {
 public:
  // A tooltip window owned by `parent` (style WS_POPUP plus `style`). UI
  // thread only; the other members send messages: any thread.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool over `rect` of `window` (its whole client area when null).
  BOOL AddTool(CWnd* window, LPCSTR text, const RECT* rect, UINT_PTR id);
  void UpdateTipText(LPCSTR text, CWnd* window, UINT_PTR id = 0);
  void GetText(CString& text, CWnd* window, UINT_PTR id = 0) const;
  int GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }
  // The input of the tool's window, so that the tip knows where the pointer is.
  void RelayEvent(LPMSG message) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message)); }
};
