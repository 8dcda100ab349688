// The main dialog.
#pragma once

#include "platform/afx/afxwin.h"
#include "res/resource.h"

class CFileCheckDlg : public CDialog {
 public:
  explicit CFileCheckDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_MAIN };

  CListCtrl m_fileList;
  // Becomes the link label with its own class.
  CStatic m_supportLink;

 protected:
  HICON m_hIcon;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnStartCheck();
  afx_msg void OnSave();

  DECLARE_MESSAGE_MAP()
};
