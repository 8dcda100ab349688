/*
 * Carries the program from start to end around one application object, which registers itself in
 * g_app when constructed. AfxWinMain looks it up there, so it must exist by then. It starts the
 * window system, runs InitInstance and the message loop, then shuts the window system down.
 */
#include "platform/afx/winapp.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/win/help.h"
#include "platform/win/threads.h"

namespace {

CWinApp* g_app = nullptr;

// How long the end of the application waits for workers.
constexpr auto kWorkerGrace = std::chrono::milliseconds(1000);

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR) : m_pPrevious(g_app), m_strHelpFilePath(AfxHelpFilePathOf(AfxExecutablePath())) {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = m_pPrevious;
}

int CWinApp::Run() {
  RunMessageLoop();
  return ExitInstance();
}

void CWinApp::OnHelp() {
  DWORD_PTR context = 0;
  HWND start = ::GetFocus();
  if (!start) start = ::GetActiveWindow();
  if (!start) start = AfxGetMainHwnd();
  // Climbs until a window answers with a nonzero context: a control that returns 0 leaves the
  // question to its dialog. If none answers, help is still requested, with context 0.
  for (HWND window = start; window && !context; window = ::GetParent(window))
    context = DWORD_PTR(::SendMessageA(window, WM_COMMANDHELP, 0, 0));
  WinHelp(context, HELP_CONTEXT);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  if (!::WinHelpA(AfxGetMainHwnd(), m_strHelpFilePath.c_str(), command, data)) AfxMessageBox("Failed to launch help.");
}

std::string AfxHelpFilePathOf(const std::string& executable) {
  return std::filesystem::path(executable).replace_extension(".HLP").string();
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id)); }

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
  // Only the address matters: it is a non-null handle that stays the same for the whole run.
  static char module;
  return reinterpret_cast<HINSTANCE>(&module);
}

BOOL AfxWinInit() {
  if (!InitWindowSystem(AfxGetAppTitle())) return FALSE;
  SetPreTranslateMessageHook(&AfxPreTranslateMessage);
  return TRUE;
}

void AfxWinTerm() { EndWindowSystem(); }

void AfxEndWorkers() {
  const auto deadline = std::chrono::steady_clock::now() + kWorkerGrace;
  while (!WaitForThreads(0)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // _exit skips stdio's own flushing as well as destructors, so buffered output has to be
      // written out first.
      std::fflush(nullptr);
      _exit(0);
    }
    PumpWaitingMessages(5);
  }
}

int AfxWinMain(int, char**) {
  CWinApp* app = AfxGetApp();
  if (!app || !AfxWinInit()) {
    std::fprintf(stderr, "%s: no display to show the window on\n", AfxGetAppTitle());
    return 1;
  }
  // Run calls ExitInstance itself, so it is called directly only when InitInstance returns FALSE.
  int exitCode = app->InitInstance() ? app->Run() : app->ExitInstance();
  AfxWinTerm();
  return exitCode;
}
