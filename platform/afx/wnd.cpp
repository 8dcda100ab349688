/*
 * Routes window messages to C++ objects. SubclassWindow enters an object in the window map and
 * puts AfxWndProc in front of the window's old procedure. From then on AfxWndProc looks the object
 * up, AfxCallWndProc records the message for Default(), and WindowProc tries the message map
 * before falling back to the old procedure. Commands and colour requests sent to a parent are
 * offered to the child control first. The map entry goes at WM_NCDESTROY, so an object must stay
 * alive until its window is destroyed.
 */
#include "platform/afx/wnd.h"

#include <unordered_map>
#include <utility>

#include "platform/afx/afxmsg.h"
#include "platform/afx/exception.h"
#include "platform/afx/temporary.h"
#include "platform/afx/winapp.h"
#include "platform/win/help.h"
#include "platform/win/styles.h"

namespace {

// Windows attached to objects (UI thread).
std::unordered_map<HWND, CWnd*> g_permanent;

// The message being handled, for Default().
struct LastMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
thread_local LastMessage t_last;

// The first entry of `map` or of its bases' maps that `match` accepts, or null.
template <class Match>
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, Match match) {
  // The derived class's map is searched before its bases, so its entry hides a base's entry for
  // the same message. A null pfn ends each entry array.
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
      if (match(*e)) return e;
  return nullptr;
}

}  // namespace

// --- CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  return FindEntry(GetMessageMap(), [&](const AFX_MSGMAP_ENTRY& e) {
    if (e.nMessage != message) return false;
    // The ID range is inclusive: an entry for 100 to 109 takes 109 but not 110.
    if (message == WM_COMMAND) return e.nCode == code && id >= e.nID && id <= e.nLastID;
    // A reflected command's entry names its code; other messages take any entry.
    return message != WM_REFLECT_BASE + WM_COMMAND || e.nCode == code;
  });
}

bool CCmdTarget::HandlesAnyOf(UINT first, UINT last) const {
  const auto inRange = [&](const AFX_MSGMAP_ENTRY& e) { return e.nMessage >= first && e.nMessage <= last; };
  return FindEntry(GetMessageMap(), inRange) != nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, UINT(nCode), nID);
  LRESULT result = 0;
  // The entry's return value says whether the command was handled; its LRESULT is dropped.
  return e && e->pfn(this, 0, 0, &result);
}

// --- CWnd

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CWnd::~CWnd() {
  // A temporary object also holds a handle but is not in the map, so deleting it leaves the window
  // alone. Messages sent during this call reach CWnd's own virtuals, as the derived part is
  // already gone.
  if (m_hWnd && IsUiThread() && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  // The map has no lock, so other threads get null here, and FromHandle gives them a temporary
  // object even for an attached window.
  if (!window || !IsUiThread()) return nullptr;
  const auto it = g_permanent.find(window);
  return it == g_permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND window) {
  if (CWnd* permanent = FromHandlePermanent(window)) return permanent;
  return TemporaryObject<CWnd, &CWnd::m_hWnd>(window, ::IsWindow);
}

BOOL CWnd::Attach(HWND window) {
  if (!window || !IsUiThread() || !::IsWindow(window) || g_permanent.count(window)) return FALSE;
  m_hWnd = window;
  g_permanent[window] = this;
  return TRUE;
}

BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window)) return FALSE;
  // Runs while the old procedure is still installed, but with m_hWnd already set.
  PreSubclassWindow();
  const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // Keeping AfxWndProc as the old procedure would make DefWindowProc call back into it without
  // end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  // The maps are what an object handles (no class here overrides WindowProc
  // or OnWndMsg): a control's own messages that none of them names reach the
  // control's procedure as they came.
  if (!HandlesAnyOf(WM_USER, WM_APP - 1)) ::PassOnMessages(window, WM_USER, WM_APP - 1);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id)));
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    // An unhandled command returns FALSE, so WindowProc still gives it to the default processing.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (IsCtlColorMessage(message)) {
    CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    // If the control declines, the search below tries this window's own entries.
    if (child && child->OnChildNotify(message, wParam, lParam, &result)) {
      *pResult = result;
      return TRUE;
    }
  }
  // The notification code is the high word: a wParam of 0x03000065 gives code 0x0300. The ID
  // passed below is 0 because matching a reflected command ignores it.
  const UINT code = message == WM_REFLECT_BASE + WM_COMMAND ? HIWORD(wParam) : 0;
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, code, 0);
  if (!entry || !entry->pfn(this, wParam, lParam, &result)) return FALSE;
  *pResult = result;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (const auto control = reinterpret_cast<HWND>(lParam)) {
    LRESULT result = 0;
    CWnd* child = FromHandlePermanent(control);
    // A command the control handles itself does not reach the parent's map.
    if (child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) return TRUE;
  }
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Calls OnWndMsg and not WindowProc, so that an unhandled reflection comes back as FALSE and the
  // parent can go on, with no default processing in between.
  if (message == WM_COMMAND) return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
  // The separate colour messages become one, with the control type in lParam: WM_CTLCOLORSTATIC
  // (0x138) less WM_CTLCOLORMSGBOX (0x132) gives 6.
  if (IsCtlColorMessage(message))
    return OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, LPARAM(message - WM_CTLCOLORMSGBOX), result);
  return FALSE;
}

LRESULT CWnd::Default() { return DefWindowProc(t_last.message, t_last.wParam, t_last.lParam); }

BOOL CWnd::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

void CWnd::GetWindowText(CString& text) const {
  // The length leaves out the terminating null: a text of 5 characters needs a buffer of 6.
  const int length = GetWindowTextLength();
  ::GetWindowTextA(m_hWnd, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  // The window keeps the handle and not a copy, so the font must outlive its use there. A null
  // font sends 0, which asks for the system font.
  SendMessage(WM_SETFONT, font ? reinterpret_cast<WPARAM>(font->m_hObject) : 0, redraw);
}

CFont* CWnd::GetFont() const {
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
  // With a null buffer GetObjectA answers the size it would need, so nonzero means the handle is a
  // live object.
  return TemporaryObject<CFont, &CFont::m_hObject>(font, [](HGDIOBJ f) { return ::GetObjectA(f, 0, nullptr) != 0; });
}

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  // Each corner is converted as a point: with the client origin at (100, 200), {110, 220, 150,
  // 260} becomes {10, 20, 50, 60}.
  POINT topLeft{rect->left, rect->top};
  POINT bottomRight{rect->right, rect->bottom};
  ::ScreenToClient(m_hWnd, &topLeft);
  ::ScreenToClient(m_hWnd, &bottomRight);
  *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

BOOL CWnd::OnHelpInfo(HELPINFO*) {
  if (GetStyle() & WS_CHILD) return BOOL(Default());
  CWnd* main = AfxGetMainWnd();
  if (!main || !::IsWindow(main->m_hWnd)) main = this;
  // ID_HELP fits the low word, so the code is 0, and the zero lParam names no control: OnCommand
  // goes straight to OnCmdMsg.
  main->SendMessage(WM_COMMAND, ID_HELP, 0);
  return TRUE;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppTitle(), type);
}

// --- The window procedure

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* object = CWnd::FromHandlePermanent(window);
  if (!object) return ::DefWindowProcA(window, message, wParam, lParam);
  return AfxCallWndProc(object, window, message, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler may send further messages and re-enter this function. Putting the outer message back
  // afterwards lets a later Default() in that handler replay the right one.
  const LastMessage outer = std::exchange(t_last, {message, wParam, lParam});
  LRESULT result = 0;
  // After a caught exception the result stays 0, and the steps below still run.
  try {
    result = object->WindowProc(message, wParam, lParam);
  } catch (const CException& e) {
    // The class library's dispatch tells the user what went wrong.
    e.ReportError();
  }
  t_last = outer;
  // Comes after WindowProc, so the object still handles its own WM_NCDESTROY. From here on the
  // object pointer is compared but not dereferenced.
  if (message == WM_NCDESTROY) {
    // The window is gone: the object lets go of it (m_hWnd stays, dead) and,
    // for the main window, the application is told to end.
    g_permanent.erase(window);
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == object) {
      app->m_pMainWnd = nullptr;
      AfxSetMainHwnd(nullptr);
      ::PostQuitMessage(0);
    }
  }
  return result;
}

BOOL AfxPreTranslateMessage(MSG* message) {
  for (HWND window = message ? message->hwnd : nullptr; window; window = ::GetParent(window)) {
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (object && object->PreTranslateMessage(message)) return TRUE;
    // Stops at the first window that is not a child, since GetParent would go on to the owner of a
    // popup.
    if (!(::GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

// --- GDI objects

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  const BOOL deleted = ::DeleteObject(m_hObject);
  // Cleared even when deletion fails, so a second call or the destructor does nothing.
  m_hObject = nullptr;
  return deleted;
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* description) {
  // The old font goes first: if creation fails, the object is left empty.
  DeleteObject();
  m_hObject = reinterpret_cast<HGDIOBJ>(::CreateFontIndirectA(description));
  return m_hObject != nullptr;
}

int CFont::GetLogFont(LOGFONTA* description) const {
  return ::GetObjectA(m_hObject, int(sizeof(LOGFONTA)), description);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const {
  // Zeroed so that a failed measurement gives 0 by 0.
  SIZE size{};
  ::GetTextExtentPoint32A(m_hDC, text, length, &size);
  return CSize(size.cx, size.cy);
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() {
  // EndPaint may only follow a BeginPaint that succeeded.
  if (m_hDC) ::EndPaint(m_hWnd, &m_ps);
}

// On Windows a null handle gives the context of the whole screen.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
}

// --- Menus

CMenu* CMenu::FromHandle(HMENU menu) {
  // An empty menu counts 0 and passes; -1 marks a handle that is no menu.
  return TemporaryObject<CMenu, &CMenu::m_hMenu>(menu, [](HMENU m) { return ::GetMenuItemCount(m) >= 0; });
}
