#include "platform/afx/dialog.h"

#include "platform/afx/winapp.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

// The dialog procedure: at WM_INITDIALOG the object takes over the window
// (its messages go through the message map from then on) and initialises it.
INT_PTR AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  if (!dialog || !dialog->SubclassWindow(window)) return TRUE;
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == dialog) AfxSetMainHwnd(window);
  return dialog->OnInitDialog();
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

INT_PTR CDialog::DoModal() {
  // Without a parent, the application's main window owns the dialog.
  CWinApp* app = AfxGetApp();
  CWnd* owner = m_pParentWnd ? m_pParentWnd : app ? app->m_pMainWnd : nullptr;
  const HWND ownerWindow = owner && owner != this ? owner->m_hWnd : nullptr;
  const bool mainWindow = app && app->m_pMainWnd == this;
  const INT_PTR result = ::DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDHelp),
                                           ::IsWindow(ownerWindow) ? ownerWindow : nullptr, &AfxDlgProc,
                                           reinterpret_cast<LPARAM>(this));
  // The main window is gone: the application is ending. Workers that may
  // still hold pointers into this object get a moment to finish first.
  if (mainWindow) AfxEndWorkers();
  return result;
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM) { return m_nIDHelp ? LRESULT(HID_BASE_RESOURCE + m_nIDHelp) : 0; }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* message) {
  if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
  return ::IsDialogMessageA(m_hWnd, message);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
  if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
  // A command the dialog does not handle goes on to the application.
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (!pDX || !pDX->m_pDlgWnd || ::IsWindow(control.m_hWnd)) return;
  control.SubclassWindow(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id));
}
