// The hyperlink label: a static text control that looks and acts as a link,
// and the opening of its target.
#pragma once

#include "platform/afx/controls.h"
#include "platform/afx/cstring.h"
#include "platform/afx/tooltip.h"
#include "platform/win/types.h"

class CLinkLabel : public CStatic {
 public:
  CLinkLabel();
  ~CLinkLabel() override;

  // What a click opens and the tooltip shows; the window text stays.
  void SetTarget(CString strTarget);
  void SetVisited(BOOL bVisited);

  // Opens the target through the shell, else through the command registered
  // for web pages; above 32 (unsigned) means success.
  static HINSTANCE OpenLink(LPCSTR target, int show);
  // The default value of root\subKey into `out` (260 bytes); subKey and out
  // may be the same buffer.
  static LONG ReadKeyDefault(HKEY root, LPCSTR subKey, LPSTR out);
  // Tells the user why an open failed.
  static void ReportOpenError(int code);

 protected:
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Sizes the window to its text in the link font.
  void FitToText();
  void LoadHandCursor();

  afx_msg void OnClicked();
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

  COLORREF m_colorLink;
  COLORREF m_colorVisited;
  COLORREF m_colorHover;
  BOOL m_bHovering;
  BOOL m_bVisited;
  BOOL m_bUnderline;
  BOOL m_bAutoFit;
  CString m_strTarget;
  CFont m_fontLink;
  HCURSOR m_hHandCursor;
  CToolTipCtrl m_tip;

  DECLARE_MESSAGE_MAP()
};
