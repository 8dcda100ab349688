// The scan and the report on the real main dialog, measured in one run:
// for folders of 1,000, 10,000 and 100,000 PE images, the time from the
// click on "Zahájit kontrolu" to the completion box against the floor of
// touching each file at all (open, fstat, read 4 KiB, close), the UI thread's
// longest stall during the scan (a 5 ms heartbeat), the report written by
// "Uložit", and the resident memory above the idle dialog; then the cost of
// one SendMessageA round trip from a worker, quiet and while a scan runs, the
// paging of the 100,000-row list, and the UI thread's CPU while nothing runs.
//
//   bench/scan_bench [folder [N...]]
//
// The folders are written under `folder` (default /tmp/orvel-scan-bench) and
// reused by later runs. One line per figure.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/file_check_dlg.h"
#include "platform/win/commdlg.h"
#include "platform/win/msgbox.h"
#include "platform/win/threads.h"
#include "tests/support/pe_writer.h"
#include "tests/support/read_floor.h"
#include "tests/support/ui.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
std::string Listed(const std::vector<double>& v, const char* format) {
  std::string text;
  char one[32];
  for (double x : v) {
    std::snprintf(one, sizeof one, format, x);
    text += (text.empty() ? "" : " ") + std::string(one);
  }
  return text;
}

// Resident memory of the process, now and at its peak, in MB.
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) return std::atof(line.c_str() + key.size()) / 1024;
  return 0;
}
double RssMb() { return StatusMb("VmRSS"); }
double PeakRssMb() { return StatusMb("VmHWM"); }
// The peak starts again from the present.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Freed memory goes back to the system, so the figures show what is held.
void GiveBackMemory() { malloc_trim(0); }

double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// --- The folders.

struct Folder {
  int files;
  std::string root;  // holds registry.reg and common/Dezadovu Shared
  std::string Shared() const { return root + "/common/Dezadovu Shared"; }
  std::string Registry() const { return root + "/registry.reg"; }
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Writes the folder unless an earlier run left it complete.
bool Prepare(Folder& folder, const std::string& base) {
  folder.root = base + "/n" + std::to_string(folder.files);
  const std::string complete = folder.root + "/complete";
  if (Exists(complete)) return true;
  std::fprintf(stderr, "writing %d PE images under %s ...\n", folder.files, folder.root.c_str());
  if (std::system(("rm -rf '" + folder.root + "' && mkdir -p '" + folder.Shared() + "'").c_str()) != 0) return false;
  if (int(WritePeFolder(folder.Shared(), folder.files).size()) != folder.files) return false;
  std::ofstream(folder.Registry()) << "Windows Registry Editor Version 5.00\n\n"
                                      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                                      "\"CommonFilesDir\"=\"" << folder.root << "/common\"\n";
  std::ofstream(complete) << folder.files << "\n";
  return true;
}

std::vector<std::string> PathsIn(const std::string& dir) {
  std::vector<std::string> paths;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') paths.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return paths;
}

// Touching each file at all: what no scan can beat.
double FloorMs(const std::vector<std::string>& paths) { return ReadFloorSeconds(paths) * 1000; }

// --- The driver: steps run one by one inside the dialog's own modal loop; a
// step may name what must hold before the next one runs.

struct Driver {
  CFileCheckDlg* dialog = nullptr;
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  std::function<bool()> waitFor;
  UINT_PTR timer = 0;
  int intervalMs = 10;
};
Driver g_driver;

void Tick(HWND, UINT, UINT_PTR, DWORD);
// The next step runs once `done()` holds.
void WaitFor(std::function<bool()> done) { g_driver.waitFor = std::move(done); }
void Schedule(int ms) {
  if (g_driver.timer) KillTimer(nullptr, g_driver.timer);
  g_driver.intervalMs = ms;
  g_driver.timer = SetTimer(nullptr, 0, UINT(ms), &Tick);
}
void Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (g_driver.waitFor && !g_driver.waitFor()) return;
  g_driver.waitFor = nullptr;
  if (g_driver.intervalMs != 10) Schedule(10);
  if (g_driver.next < g_driver.steps.size()) {
    const size_t step = g_driver.next++;
    g_driver.steps[step]();
  } else {
    KillTimer(nullptr, g_driver.timer);
    g_driver.dialog->EndDialog(IDOK);
  }
}

// --- One scan: click, heartbeat, completion box.

std::atomic<bool> g_boxShown{false};
Clock::time_point g_boxTime;
int AnswerBox(HWND, LPCSTR, LPCSTR, UINT) {
  g_boxTime = Clock::now();
  g_boxShown = true;
  return IDOK;
}

bool g_beating = false;
Clock::time_point g_lastBeat;
double g_longestGapMs = 0;
void Beat(HWND, UINT, UINT_PTR, DWORD) {
  const auto now = Clock::now();
  if (!g_beating) return;
  g_longestGapMs = std::max(g_longestGapMs, Ms(now - g_lastBeat));
  g_lastBeat = now;
}

struct ScanFigures {
  std::vector<double> ms, stallMs;
};

Clock::time_point g_click;
UINT_PTR g_heartbeat = 0;

void ClickStart() {
  g_boxShown = false;
  g_longestGapMs = 0;
  g_heartbeat = SetTimer(nullptr, 0, 5, &Beat);
  g_click = g_lastBeat = Clock::now();
  g_beating = true;
  g_driver.dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START_CHECK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(GetDlgItem(g_driver.dialog->m_hWnd, IDC_START_CHECK)));
}
bool ScanEnded() { return g_boxShown && RunningThreadCount() == 0; }
void NoteScan(ScanFigures& figures) {
  g_beating = false;
  KillTimer(nullptr, g_heartbeat);
  figures.ms.push_back(Ms(g_boxTime - g_click));
  figures.stallMs.push_back(g_longestGapMs);
}

// --- The report: "Uložit" with the path given instead of chosen.

std::string g_reportPath;
BOOL ChooseReportPath(OPENFILENAMEA* ofn) {
  if (g_reportPath.size() >= ofn->nMaxFile) return FALSE;
  std::copy(g_reportPath.begin(), g_reportPath.end(), ofn->lpstrFile);
  ofn->lpstrFile[g_reportPath.size()] = '\0';
  return TRUE;
}
double SaveMs() {
  unlink(g_reportPath.c_str());
  const auto start = Clock::now();
  g_driver.dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED),
                               reinterpret_cast<LPARAM>(GetDlgItem(g_driver.dialog->m_hWnd, IDC_SAVE)));
  return Ms(Clock::now() - start);
}
int ReportLines() {
  std::ifstream report(g_reportPath);
  int lines = 0;
  for (std::string line; std::getline(report, line);) ++lines;
  return lines;
}

// --- Round trips of one SendMessageA from a worker.

std::vector<double> RoundTrips(CListCtrl& list, int count, const std::function<bool()>& keepGoing) {
  std::vector<double> trips;
  trips.reserve(size_t(count));
  for (int i = 0; i < count && keepGoing(); ++i) {
    const auto start = Clock::now();
    list.GetItemCount();
    trips.push_back(Us(Clock::now() - start));
  }
  return trips;
}
void PrintTrips(const char* what, std::vector<double> trips) {
  std::sort(trips.begin(), trips.end());
  if (trips.empty()) return;
  const size_t n = trips.size();
  std::printf("round trip %-22s (%6zu): median %.2f us, p90 %.2f us, p99 %.2f us, max %.0f us\n", what, n,
              trips[n / 2], trips[n * 9 / 10], trips[n * 99 / 100], trips.back());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp/orvel-scan-bench";
  std::vector<Folder> folders;
  for (int i = 2; i < argc; ++i) folders.push_back({std::atoi(argv[i]), {}});
  if (folders.empty()) folders = {{1000, {}}, {10000, {}}, {100000, {}}};
  for (Folder& folder : folders) {
    if (folder.files <= 0 || !Prepare(folder, base)) {
      std::fprintf(stderr, "cannot write the folder of %d files under %s\n", folder.files, base.c_str());
      return 1;
    }
  }
  g_reportPath = base + "/report.txt";
  constexpr int kRounds = 3;

  StartWindowSystem();
  SetMessageBoxHandler(&AnswerBox);
  SetFileDialogHandler(&ChooseReportPath);
  GiveBackMemory();

  CFileCheckDlg dlg;
  g_driver.dialog = &dlg;
  double idleRss = 0;
  auto& steps = g_driver.steps;

  // The dialog up, drawn and idle.
  Clock::time_point since;
  steps.push_back([&] {
    since = Clock::now();
    WaitFor([&] { return Clock::now() - since > std::chrono::milliseconds(300); });
  });
  steps.push_back([&] {
    GiveBackMemory();
    idleRss = RssMb();
    std::printf("idle application: resident %.1f MB\n", idleRss);
  });

  for (const Folder& folder : folders) {
    auto scans = std::make_shared<ScanFigures>();
    auto saves = std::make_shared<std::vector<double>>();
    auto peak = std::make_shared<double>(0);
    steps.push_back([&folder, &idleRss, scans, peak] {
      // The floor, warm: the first pass fills the file cache.
      std::vector<std::string> paths = PathsIn(folder.Shared());
      FloorMs(paths);
      std::vector<double> floors;
      for (int r = 0; r < kRounds; ++r) floors.push_back(FloorMs(paths));
      std::printf("floor   %6d files: best %8.1f ms, median %8.1f ms (%s)\n", folder.files, Best(floors),
                  Median(floors), Listed(floors, "%.1f").c_str());
      scans->ms.push_back(Best(floors));  // kept aside until the scans are in
      paths = {};
      GiveBackMemory();
      setenv("ORVEL_REGISTRY", folder.Registry().c_str(), 1);
      ResetPeak();
    });
    for (int r = 0; r < kRounds; ++r) {
      steps.push_back([] {
        ClickStart();
        WaitFor(&ScanEnded);
      });
      steps.push_back([scans] { NoteScan(*scans); });
    }
    steps.push_back([&folder, &idleRss, scans, saves, peak] {
      const double floorMs = scans->ms.front();
      const std::vector<double> ms(scans->ms.begin() + 1, scans->ms.end());
      const int rows = g_driver.dialog->m_fileList.GetItemCount();
      std::printf("scan    %6d files: best %8.1f ms, median %8.1f ms (%s), %d rows\n", folder.files, Best(ms),
                  Median(ms), Listed(ms, "%.1f").c_str(), rows);
      std::printf("ratio   %6d files: scan / floor %.2f (best over best)\n", folder.files, Best(ms) / floorMs);
      std::printf("stall   %6d files: longest UI gap %.1f ms (rounds: %s)\n", folder.files,
                  *std::max_element(scans->stallMs.begin(), scans->stallMs.end()),
                  Listed(scans->stallMs, "%.1f").c_str());
      *peak = PeakRssMb();
      for (int r = 0; r < kRounds; ++r) saves->push_back(SaveMs());
      std::printf("report  %6d rows : best %8.1f ms, median %8.1f ms (%s), %d lines\n", rows, Best(*saves),
                  Median(*saves), Listed(*saves, "%.1f").c_str(), ReportLines());
      std::printf("memory  %6d rows : peak resident %.1f MB, %.1f MB above idle (after the report %.1f MB)\n",
                  rows, *peak, *peak - idleRss, PeakRssMb() - idleRss);
    });
  }

  // Paging through the last list, each page drawn before the next.
  steps.push_back([] {
    CListCtrl& list = g_driver.dialog->m_fileList;
    SetFocus(list.m_hWnd);
    constexpr int kPages = 200;
    std::vector<double> pages;
    for (int page = 0; page < kPages; ++page) {
      const auto start = Clock::now();
      list.SendMessage(WM_KEYDOWN, page < kPages / 2 ? VK_NEXT : VK_PRIOR, 0);
      list.UpdateWindow();
      pages.push_back(Ms(Clock::now() - start));
    }
    std::sort(pages.begin(), pages.end());
    std::printf("paging  %6d rows : median %.2f ms a page drawn, max %.2f ms\n", list.GetItemCount(),
                pages[pages.size() / 2], pages.back());
  });

  // Round trips: quiet, then while a scan of the largest folder runs.
  auto trips = std::make_shared<std::vector<double>>();
  auto tripsDone = std::make_shared<std::atomic<bool>>(false);
  std::thread prober;
  steps.push_back([trips, tripsDone, &prober] {
    prober = std::thread([trips, tripsDone] {
      *trips = RoundTrips(g_driver.dialog->m_fileList, 100000, [] { return true; });
      *tripsDone = true;
    });
    WaitFor([tripsDone] { return tripsDone->load(); });
  });
  steps.push_back([trips, tripsDone, &prober] {
    prober.join();
    PrintTrips("from a worker, quiet", *trips);
    *tripsDone = false;
    ClickStart();
    prober = std::thread([trips, tripsDone] {
      // Starts once the scan's rows are coming.
      while (!g_boxShown && g_driver.dialog->m_fileList.GetItemCount() < 100) std::this_thread::yield();
      *trips = RoundTrips(g_driver.dialog->m_fileList, 100000, [] { return !g_boxShown.load(); });
      *tripsDone = true;
    });
    WaitFor([tripsDone] { return tripsDone->load() && ScanEnded(); });
  });
  ScanFigures probedScan;
  steps.push_back([&] {
    prober.join();
    NoteScan(probedScan);
    PrintTrips("during a scan", *trips);
    std::printf("scan    %6d files with the prober beside it: %.1f ms\n", folders.back().files, probedScan.ms[0]);
  });

  // Nothing runs: the UI thread sleeps in the dialog's loop.
  double cpuBefore = 0;
  steps.push_back([&] {
    cpuBefore = ThreadCpuMs();
    since = Clock::now();
    Schedule(1000);
  });
  steps.push_back([&] {
    std::printf("idle UI thread: %.1f ms CPU over %.0f ms of the dialog's loop\n", ThreadCpuMs() - cpuBefore,
                Ms(Clock::now() - since));
  });

  Schedule(10);
  dlg.DoModal();
  WaitForThreads(5000);
  std::fflush(stdout);
  return 0;
}
