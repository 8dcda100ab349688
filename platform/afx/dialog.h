// Dialogs: CDialog, data exchange. UI thread only.
#pragma once

#include "platform/afx/wnd.h"

// What UpdateData hands to DoDataExchange.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Binds a member to the dialog's control `id` by subclassing the control's
// window; does nothing when the member already has a window.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Builds the dialog from its template and runs it; IDOK, IDCANCEL, or -1
  // when the dialog cannot be created.
  virtual INT_PTR DoModal();
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnCmdMsg(UINT nID, int nCode) override;

 protected:
  virtual void DoDataExchange(CDataExchange*) {}
  // The dialog's help context: its help number above HID_BASE_RESOURCE.
  afx_msg LRESULT OnCommandHelp(WPARAM, LPARAM);

  UINT m_nIDHelp;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()
};
