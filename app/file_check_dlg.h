// The main dialog.
#pragma once

#include "controls/link_label.h"
#include "platform/afx/afxwin.h"
#include "res/resource.h"

class CFileCheckDlg : public CDialog {
 public:
  explicit CFileCheckDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_MAIN };

  CListCtrl m_fileList;
  CLinkLabel m_supportLink;
  // Where an icon starts that is centred in a client extent: truncated
  // toward zero, so a client narrower than the icon gives -15, not -16.
  static int CentredIconOffset(int clientExtent, int iconExtent) { return (clientExtent - iconExtent + 1) / 2; }

 protected:
  HICON m_hIcon;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnStartCheck();
  afx_msg void OnSave();
  afx_msg LRESULT OnScanEnded(WPARAM, LPARAM);

  // Set while a scan runs, its completion box included (UI thread).
  bool m_bScanning = false;

  DECLARE_MESSAGE_MAP()
};
