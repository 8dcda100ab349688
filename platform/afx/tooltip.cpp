#include "platform/afx/tooltip.h"

#include "platform/win/styles.h"

namespace {

TOOLINFOA ToolInfo(CWnd* window, UINT_PTR id, LPSTR text) {
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = window ? window->m_hWnd : nullptr;
  info.uId = id;
  info.lpszText = text;
  return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  const HWND window = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                                        parent ? parent->m_hWnd : nullptr, nullptr, nullptr, nullptr);
  // Subclassed like every window the library creates, so that the object lets
  // go of the window when it is destroyed with its owner.
  return window && SubclassWindow(window);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCSTR text, const RECT* rect, UINT_PTR id) {
  TOOLINFOA info = ToolInfo(window, id, const_cast<LPSTR>(text));
  if (rect)
    info.rect = *rect;
  else if (window)
    window->GetClientRect(&info.rect);
  return BOOL(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* window, UINT_PTR id) {
  TOOLINFOA info = ToolInfo(window, id, const_cast<LPSTR>(text));
  SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR id) const {
  // A tip's text is short; one that is not is cut at this size.
  constexpr int kMaxText = 1024;
  TOOLINFOA info = ToolInfo(window, id, text.GetBuffer(kMaxText));
  info.lpszText[0] = '\0';
  SendMessage(TTM_GETTEXTA, kMaxText, reinterpret_cast<LPARAM>(&info));
  text.ReleaseBuffer();
}
