#include "app/file_check_app.h"

#include "app/file_check_dlg.h"

// The one application object.
CFileCheckApp theApp;

BEGIN_MESSAGE_MAP(CFileCheckApp, CWinApp)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CFileCheckApp::CFileCheckApp() : CWinApp(nullptr) {}

// Runs the main dialog; when it has closed the application ends, without a
// message loop of its own.
BOOL CFileCheckApp::InitInstance() {
  Enable3dControlsStatic();

  CFileCheckDlg dlg(nullptr);
  m_pMainWnd = &dlg;
  dlg.DoModal();

  return FALSE;
}
