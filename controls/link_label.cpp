// The hyperlink label: colours, hover, hand pointer, tooltip, fit to its text
// and the click that opens its target.
#include "controls/link_label.h"

#include "platform/win/styles.h"

namespace {

// The one tool of the label's tooltip.
constexpr UINT_PTR kToolId = 1;
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

}  // namespace

BEGIN_MESSAGE_MAP(CLinkLabel, CStatic)
  ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CLinkLabel::CLinkLabel()
    : m_colorLink(RGB(0, 0, 238)),
      m_colorVisited(RGB(85, 26, 139)),
      m_colorHover(::GetSysColor(COLOR_HIGHLIGHT)),
      m_bHovering(FALSE),
      m_bVisited(FALSE),
      m_bUnderline(TRUE),
      m_bAutoFit(TRUE),
      m_hHandCursor(nullptr) {}

CLinkLabel::~CLinkLabel() {
  m_fontLink.DeleteObject();
  // The label's own copy of the pointer goes with it.
  if (m_hHandCursor) ::DestroyCursor(m_hHandCursor);
}

void CLinkLabel::SetTarget(CString strTarget) {
  m_strTarget = strTarget;
  if (::IsWindow(m_hWnd)) {
    FitToText();
    m_tip.UpdateTipText(strTarget, this, kToolId);
  }
}

void CLinkLabel::SetVisited(BOOL bVisited) {
  m_bVisited = bVisited;
  if (::IsWindow(m_hWnd)) InvalidateRect(nullptr, TRUE);
}

void CLinkLabel::PreSubclassWindow() {
  // Clicks and mouse moves reach a static only with SS_NOTIFY.
  ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(GetStyle() | SS_NOTIFY));

  // Whichever of target and window text is empty takes the other.
  CString strText;
  GetWindowText(strText);
  if (m_strTarget.IsEmpty()) m_strTarget = strText;
  if (strText.IsEmpty()) SetWindowText(m_strTarget);

  // The window's font, underlined. A window without a font draws with the
  // desktop's default font, so the link font is made from that one.
  LOGFONTA lf{};
  if (CFont* pFont = GetFont())
    pFont->GetLogFont(&lf);
  else
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), int(sizeof lf), &lf);
  lf.lfUnderline = BYTE(m_bUnderline);
  m_fontLink.CreateFontIndirect(&lf);
  SetFont(&m_fontLink, TRUE);

  FitToText();
  LoadHandCursor();

  CRect rect;
  GetClientRect(&rect);
  m_tip.Create(this);
  m_tip.AddTool(this, m_strTarget, &rect, kToolId);

  CStatic::PreSubclassWindow();
}

BOOL CLinkLabel::PreTranslateMessage(MSG* pMsg) {
  m_tip.RelayEvent(pMsg);
  return CStatic::PreTranslateMessage(pMsg);
}

void CLinkLabel::FitToText() {
  if (!::IsWindow(m_hWnd) || !m_bAutoFit) return;

  CRect r;
  GetWindowRect(&r);
  if (CWnd* pParent = GetParent()) pParent->ScreenToClient(&r);

  CString strText;
  GetWindowText(strText);
  CSize extent;
  {
    CClientDC dc(this);
    const HGDIOBJ hOldFont = dc.SelectObject(m_fontLink.GetSafeHandle());
    extent = dc.GetTextExtent(strText, strText.GetLength());
    dc.SelectObject(hOldFont);
  }

  // Single bits of the style, not the whole alignment field: SS_SIMPLE has
  // the SS_CENTER bit and is fitted as centred.
  const DWORD dwStyle = GetStyle();
  if (dwStyle & SS_CENTERIMAGE)
    r.InflateRect(0, -((r.Height() - extent.cy) / 2));
  else
    r.bottom = r.top + extent.cy;

  if (dwStyle & SS_CENTER)
    r.InflateRect(-((r.Width() - extent.cx) / 2), 0);
  else if (dwStyle & SS_RIGHT)
    r.left = r.right - extent.cx;
  else
    r.right = r.left + extent.cx;

  SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
}

// There is no help program here to take a hand pointer from: the label keeps
// a copy of the desktop's own hand pointer instead.
void CLinkLabel::LoadHandCursor() {
  if (m_hHandCursor) return;
  if (const HCURSOR hHand = ::LoadCursorA(nullptr, IDC_HAND)) m_hHandCursor = ::CopyIcon(hHand);
}

HBRUSH CLinkLabel::CtlColor(CDC* pDC, UINT) {
  const COLORREF color = m_bHovering ? m_colorHover : m_bVisited ? m_colorVisited : m_colorLink;
  pDC->SetTextColor(color);
  pDC->SetBkMode(TRANSPARENT);
  return reinterpret_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CLinkLabel::OnSetCursor(CWnd*, UINT, UINT) {
  if (!m_hHandCursor) return FALSE;
  ::SetCursor(m_hHandCursor);
  return TRUE;
}

// The capture keeps the moves coming after the pointer has left the label,
// so the move that is outside ends the hover.
void CLinkLabel::OnMouseMove(UINT, CPoint point) {
  Default();
  if (!m_bHovering) {
    m_bHovering = TRUE;
    RedrawWindow(nullptr, nullptr, kRedrawNow);
    SetCapture();
    return;
  }
  CRect rect;
  GetClientRect(&rect);
  if (rect.PtInRect(point)) return;
  m_bHovering = FALSE;
  ::ReleaseCapture();
  RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CLinkLabel::OnClicked() {
  const HINSTANCE result = OpenLink(m_strTarget, SW_SHOW);
  const int code = int(reinterpret_cast<UINT_PTR>(result));
  m_bVisited = code > 32;
  if (m_bVisited) {
    SetVisited(TRUE);
  } else {
    // The flag is cleared without a repaint: the colour follows at the next.
    ::MessageBeep(MB_ICONEXCLAMATION);
    ReportOpenError(code);
  }
}
