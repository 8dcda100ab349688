// The application object and the class library's entry point. UI thread
// only, but AfxGetApp, AfxGetMainWnd and AfxGetInstanceHandle.
#pragma once

#include <string>

#include "platform/afx/afxmsg.h"
#include "platform/afx/wnd.h"
#include "platform/win/help.h"

class CWinApp : public CCmdTarget {
 public:
  // The application object is the one global object of the program. Its
  // title is always the executable's name (AfxGetAppTitle): a name given
  // here is not looked at.
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  // The application's message loop, until the main window has gone.
  virtual int Run();
  virtual int ExitInstance() { return 0; }

  // Three-dimensional controls: there is nothing to switch on here.
  BOOL Enable3dControlsStatic() { return FALSE; }
  HICON LoadIcon(UINT id) const;

  // Help: the window with the focus, or else one of its parents and owners,
  // names the topic (WM_COMMANDHELP), which the help engine is asked to show.
  afx_msg void OnHelp();
  // Asks the help engine for a topic of the help file; tells the user when
  // the engine cannot be started.
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

  CWnd* m_pMainWnd = nullptr;

 private:
  CWinApp* m_pPrevious;
  // The executable's full path with its extension replaced by ".HLP".
  std::string m_strHelpFilePath;
  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The executable's own module, which holds the program's resources.
HINSTANCE AfxGetInstanceHandle();

// The help file of an executable: its path with the extension of its file
// name (if any) replaced by ".HLP".
std::string AfxHelpFilePathOf(const std::string& executable);

// Starts the windowing system and the class library's part in it (its look
// at input before dispatch). False when there is no display.
BOOL AfxWinInit();
void AfxWinTerm();
// The application is ending: waits briefly for worker threads, which may
// still hold pointers into objects about to be destroyed, carrying out what
// they ask of the UI thread meanwhile; when one still runs after that, the
// process ends without its exit-time destruction.
void AfxEndWorkers();

// The class library's entry point: runs the application object. Arguments
// are not looked at (main, app/main.cpp, has dealt with the command line).
int AfxWinMain(int argc, char** argv);
