// The application object and the class library's entry point.
#pragma once

#include "platform/afx/afxmsg.h"
#include "platform/afx/wnd.h"

class CWinApp : public CCmdTarget {
 public:
  // The application object is the one global object of the program; the
  // title (m_pszAppName) is the executable's name unless one is given.
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  // The application's message loop, until the main window has gone.
  virtual int Run();
  virtual int ExitInstance() { return 0; }

  // Three-dimensional controls: there is nothing to switch on here.
  BOOL Enable3dControlsStatic() { return FALSE; }
  HICON LoadIcon(UINT id) const;

  CWnd* m_pMainWnd = nullptr;
  LPCSTR m_pszAppName;
  HINSTANCE m_hInstance;

 private:
  CWinApp* m_pPrevious;
  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// Starts the windowing system and the class library's part in it (its look
// at input before dispatch). False when there is no display.
BOOL AfxWinInit();
void AfxWinTerm();
// The application is ending: waits briefly for worker threads, which may
// still hold pointers into objects about to be destroyed, carrying out what
// they ask of the UI thread meanwhile; when one still runs after that, the
// process ends without its exit-time destruction.
void AfxEndWorkers();

// The class library's entry point. Arguments are not looked at.
int AfxWinMain(int argc, char** argv);
