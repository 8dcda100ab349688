#include "app/report_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/afx/afxwin.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/filenames.h"
#include "platform/win/styles.h"
#include "platform/win/threads.h"
#include "report/report.h"
#include "scan/file_columns.h"
#include "scan/scan_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWorkerReturns = 30'000;  // ms: generous on a loaded machine

// A scan the command line waits for: the list it fills, what it found, and
// whether it has ended.
struct CommandScan {
  CListCtrl* pList;
  ScanOutcome outcome;
  std::atomic<bool> ended{false};
};

DWORD CommandScanProc(LPVOID pParam) {
  auto* scan = static_cast<CommandScan*>(pParam);
  scan->outcome = ListSharedFolder(*scan->pList);
  const HWND hList = scan->pList->GetSafeHwnd();
  scan->ended = true;
  // Wakes the waiting loop at once; after this the scan is not touched.
  PostMessageA(hList, WM_NULL, 0, 0);
  return 0;
}

// Texts inside the system are 1250; a terminal takes UTF-8.
void PrintError(LPCSTR text) { std::fprintf(stderr, "%s: %s\n", AfxGetAppTitle(), Utf8FromCp1250(text).c_str()); }

// Runs the scan on a worker, as the window does, while this thread carries
// out what the worker asks of the list. A scan that takes more than a
// second tells on a terminal how many files it has so far.
ScanOutcome Scan(CListCtrl& list) {
  CommandScan scan{.pList = &list, .outcome = {}};
  HANDLE hThread = CreateThread(nullptr, 0, CommandScanProc, &scan, 0, nullptr);
  if (!hThread) return CommandScanProc(&scan), scan.outcome;
  CloseHandle(hThread);

  const bool showProgress = isatty(STDERR_FILENO);
  const Clock::time_point start = Clock::now();
  bool shown = false;
  while (!scan.ended) {
    PumpWaitingMessages(50);
    if (showProgress && Clock::now() - start >= std::chrono::seconds(1)) {
      std::fprintf(stderr, "\r%d files so far", list.GetItemCount());
      shown = true;
    }
  }
  if (shown) std::fputs("\r\033[K", stderr);
  WaitForThreads(kWorkerReturns);  // it has only its post left to make
  return scan.outcome;
}

void TellWhatWasNotFound(const ScanOutcome& outcome) {
  if (outcome.result == ScanOutcome::kNoFolderValue) {
    PrintError("the registry names no Common Files folder (\"CommonFilesDir\"): nothing to list");
  } else if (outcome.result == ScanOutcome::kNoFolder) {
    std::fprintf(stderr, "%s: folder not found: %s\n", AfxGetAppTitle(), PathOnDisk(static_cast<LPCSTR>(outcome.strFolder)).c_str());
  }
}

int Save(CListCtrl& list, const std::string& path) {
  try {
    if (path == "-") {
      CStdioFile out(stdout);
      out.SetFilePath("standard output");
      WriteReport(list, out);
      out.Close();
    } else {
      // The path as the system names it, given in the 1250 text that stands
      // for exactly that file (as Save As gives it).
      SaveReport(list, DeliverPath(path).c_str());
    }
  } catch (const CFileException& e) {
    PrintError(e.GetErrorMessage());
    return 1;
  }
  return 0;
}

}  // namespace

int RunReportCommand(const std::string& path) {
  if (!InitOffscreenWindowSystem(AfxGetAppTitle())) {
    PrintError("the window system cannot start, even without a display");
    return 1;
  }
  CListCtrl list;
  list.Attach(CreateWindowExA(0, "SysListView32", "", LVS_REPORT, 0, 0, 640, 480, nullptr, nullptr,
                              AfxGetInstanceHandle(), nullptr));
  InsertFileColumns(list);

  TellWhatWasNotFound(Scan(list));
  const int status = Save(list, path);

  list.DestroyWindow();
  EndWindowSystem();
  return status;
}
