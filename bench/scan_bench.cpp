// The scan and the report on the real main dialog, measured in one run:
// for folders of PE images, the time from the click on "Zahájit kontrolu" to
// the completion box against the floor of touching each file at all (open,
// fstat, read 4 KiB, close), the longest gap between turns of the UI
// thread's event loop during the scan, the CPU the scan took (the UI thread,
// the worker, the process, and the X server when one is named), how often the
// UI thread and the worker gave up their cores, and what other processes took
// of the cores meanwhile, the report written by "Uložit", and the
// resident memory above the idle dialog; then the cost of one SendMessageA
// round trip from a worker, quiet and while a scan runs, the paging of the
// last list, and the UI thread's CPU while nothing runs.
//
// Both measurements of the scan in one command, from the source folder:
//
//   bench/real_window.sh [build dir [folder]]
//
// first on a real X server (Xvfb, the xcb platform, its CPU counted) over
// 10,000 and 100,000 images of real sizes, then on offscreen over 1,000,
// 10,000 and 100,000 images of 2 to 14 KB. Alone:
//
//   bench/scan_bench [options] [folder [N...]]
//     --real-size        images of 2 KB to 10 MB, the version resource deep
//                        inside (default: images of 2 to 14 KB)
//     --xserver-pid PID  counts that process's CPU during every scan
//     --rounds N         scans counted per folder, after one that fills
//                        the file cache (default 3)
//     --scans-only       floors and scans only: no report, paging, round
//                        trips or idle figures
//     --start-delay S    waits S seconds before the first scan (time to
//                        attach a profiler to the printed PID)
//     --heartbeat-ms N   the heartbeat's period (default 1)
//
// The platform is Qt's offscreen unless QT_QPA_PLATFORM says otherwise. The
// folders are written under `folder` (default /tmp/orvel-scan-bench) and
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
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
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
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
std::string Listed(const std::vector<double>& v, const char* format) {
  std::string text;
  char one[32];
  for (double x : v) {
    std::snprintf(one, sizeof one, format, x);
    text += (text.empty() ? "" : " ") + std::string(one);
  }
  return text;
}

struct Options {
  std::string base = "/tmp/orvel-scan-bench";
  std::vector<int> counts;
  bool realSize = false;
  int xserverPid = 0;
  int rounds = 3;
  bool scansOnly = false;
  int startDelayS = 0;
  int heartbeatMs = 1;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--real-size") {
      o.realSize = true;
    } else if (a == "--scans-only") {
      o.scansOnly = true;
    } else if (a == "--xserver-pid" && hasValue) {
      o.xserverPid = std::atoi(argv[++i]);
    } else if (a == "--rounds" && hasValue) {
      o.rounds = std::atoi(argv[++i]);
    } else if (a == "--start-delay" && hasValue) {
      o.startDelayS = std::atoi(argv[++i]);
    } else if (a == "--heartbeat-ms" && hasValue) {
      o.heartbeatMs = std::atoi(argv[++i]);
    } else if (a.compare(0, 2, "--") == 0) {
      return false;
    } else {
      rest.push_back(a);
    }
  }
  if (!rest.empty()) o.base = rest[0];
  for (size_t i = 1; i < rest.size(); ++i) o.counts.push_back(std::atoi(rest[i].c_str()));
  if (o.counts.empty())
    o.counts = o.realSize ? std::vector<int>{10000, 100000} : std::vector<int>{1000, 10000, 100000};
  return o.rounds >= 1 && o.xserverPid >= 0 && o.heartbeatMs >= 1 &&
         std::all_of(o.counts.begin(), o.counts.end(), [](int n) { return n > 0; });
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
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

double TimevalMs(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }
double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return TimevalMs(usage.ru_utime) + TimevalMs(usage.ru_stime);
}
// Every thread of this process, the ended ones included.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return TimevalMs(usage.ru_utime) + TimevalMs(usage.ru_stime);
}

// Another process's CPU: user and system time from /proc/<pid>/stat (in
// clock ticks, 10 ms here), and the run time of its threads to the
// nanosecond from their schedstat.
struct ProcessCpu {
  double userMs = 0, systemMs = 0, runMs = 0;
  ProcessCpu operator-(const ProcessCpu& o) const {
    return {userMs - o.userMs, systemMs - o.systemMs, runMs - o.runMs};
  }
};
ProcessCpu CpuOf(int pid) {
  ProcessCpu cpu;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream statFile(proc + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold spaces: state is
  // field 3, utime 14, stime 15.
  const size_t close = stat.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    const double tickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (int n = 3; fields >> field && n <= 15; ++n) {
      if (n == 14) cpu.userMs = std::atof(field.c_str()) * tickMs;
      if (n == 15) cpu.systemMs = std::atof(field.c_str()) * tickMs;
    }
  }
  if (DIR* tasks = opendir((proc + "/task").c_str())) {
    while (dirent* e = readdir(tasks)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream schedstat(proc + "/task/" + e->d_name + "/schedstat");
      double ns = 0;
      if (schedstat >> ns) cpu.runMs += ns / 1e6;
    }
    closedir(tasks);
  }
  return cpu;
}
// The whole machine's busy time, all cores, from /proc/stat (in clock
// ticks): what other processes take of the cores shows in it.
double MachineBusyMs() {
  std::ifstream statFile("/proc/stat");
  std::string cpu;
  double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  statFile >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  return (user + nice + system + irq + softirq + steal) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
// One thread of this process, by its id, to the nanosecond.
double TaskRunMs(pid_t tid) {
  std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double ns = 0;
  schedstat >> ns;
  return ns / 1e6;
}
// How often one thread of this process gave up its core: waiting for
// something (voluntary) or taken from it. Counts do not depend on the load
// the way times do.
struct Switches {
  double voluntary = 0, taken = 0;
  Switches operator-(const Switches& o) const { return {voluntary - o.voluntary, taken - o.taken}; }
};
Switches TaskSwitches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  Switches s;
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0) s.voluntary = std::atof(line.c_str() + 24);
    if (line.compare(0, 27, "nonvoluntary_ctxt_switches:") == 0) s.taken = std::atof(line.c_str() + 27);
  }
  return s;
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
bool Prepare(Folder& folder, const std::string& base, bool realSize) {
  folder.root = base + (realSize ? "/real" : "/n") + std::to_string(folder.files);
  const std::string complete = folder.root + "/complete";
  if (Exists(complete)) return true;
  std::fprintf(stderr, "writing %d PE images under %s ...\n", folder.files, folder.root.c_str());
  if (std::system(("rm -rf '" + folder.root + "' && mkdir -p '" + folder.Shared() + "'").c_str()) != 0) return false;
  const size_t written = realSize ? WriteRealSizedPeFolder(folder.Shared(), folder.files).size()
                                  : WritePeFolder(folder.Shared(), folder.files).size();
  if (int(written) != folder.files) return false;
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

// What the folder holds: its files' sizes and where their data lies.
void DescribeFolder(const Folder& folder, const std::vector<std::string>& paths) {
  std::vector<double> sizes;
  double onDisk = 0;
  for (const std::string& path : paths) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    sizes.push_back(double(st.st_size));
    onDisk += double(st.st_blocks) * 512;
  }
  std::sort(sizes.begin(), sizes.end());
  if (sizes.empty()) return;
  const auto at = [&](double q) { return sizes[size_t(q * double(sizes.size() - 1))] / 1e3; };
  double total = 0;
  for (double s : sizes) total += s;
  std::printf("files   %6d      : sizes %.1f KB min, %.0f KB p10, %.0f KB median, %.0f KB p90, %.0f KB max; "
              "%.0f MB apparent, %.0f MB on disk\n",
              folder.files, at(0), at(0.1), at(0.5), at(0.9), at(1), total / 1e6, onDisk / 1e6);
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

// --- One scan: click, heartbeat, completion box, and the CPU in between.

int g_xserverPid = 0;
pid_t g_uiTid = 0;

// CPU counters, read at the click (UI thread) and when the box comes (the
// scan's worker, right after the time is taken).
struct CpuMark {
  double uiMs = 0, processMs = 0, machineMs = 0;
  Switches ui;
  ProcessCpu xserver;
};
CpuMark MarkCpu() {
  CpuMark m;
  m.uiMs = TaskRunMs(g_uiTid);
  m.ui = TaskSwitches(g_uiTid);
  m.processMs = ProcessCpuMs();
  m.machineMs = MachineBusyMs();
  if (g_xserverPid) m.xserver = CpuOf(g_xserverPid);
  return m;
}

std::atomic<bool> g_boxShown{false};
Clock::time_point g_boxTime;
CpuMark g_cpuAtBox;
// The scan's worker, from its start to the box.
double g_workerCpuMs = 0;
Switches g_worker;
int AnswerBox(HWND, LPCSTR, LPCSTR, UINT) {
  g_boxTime = Clock::now();
  g_cpuAtBox = MarkCpu();
  g_workerCpuMs = ThreadCpuMs();
  g_worker = TaskSwitches(gettid());
  g_boxShown = true;
  return IDOK;
}

// The heartbeat: a timer of 1 ms (unless told otherwise) on the UI thread.
// Qt serves it on every turn of whichever event loop runs (nested ones too)
// once it is due, so the longest gap between two beats is the longest the
// loop went without a turn, give or take one period.
UINT g_beatMs = 1;
constexpr double kFrameMs = 16;
bool g_beating = false;
Clock::time_point g_lastBeat;
double g_longestGapMs = 0;
int g_gapsOverFrame = 0;
void Beat(HWND, UINT, UINT_PTR, DWORD) {
  const auto now = Clock::now();
  if (!g_beating) return;
  const double gap = Ms(now - g_lastBeat);
  g_longestGapMs = std::max(g_longestGapMs, gap);
  if (gap > kFrameMs) ++g_gapsOverFrame;
  g_lastBeat = now;
}

struct ScanFigures {
  double floorMs = 0;
  std::vector<double> ms, stallMs, overFrame;
  std::vector<double> uiCpuMs, workerCpuMs, uiSwitches, uiTaken, workerSwitches, workerTaken, processCpuMs, xserverCpuMs, xserverUserMs, xserverSystemMs, othersCpuMs;
};

Clock::time_point g_click;
CpuMark g_cpuAtClick;
UINT_PTR g_heartbeat = 0;

void ClickStart() {
  g_boxShown = false;
  g_longestGapMs = 0;
  g_gapsOverFrame = 0;
  g_heartbeat = SetTimer(nullptr, 0, g_beatMs, &Beat);
  g_cpuAtClick = MarkCpu();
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
  figures.overFrame.push_back(g_gapsOverFrame);
  figures.uiCpuMs.push_back(g_cpuAtBox.uiMs - g_cpuAtClick.uiMs);
  figures.workerCpuMs.push_back(g_workerCpuMs);
  const Switches ui = g_cpuAtBox.ui - g_cpuAtClick.ui;
  figures.uiSwitches.push_back(ui.voluntary);
  figures.uiTaken.push_back(ui.taken);
  figures.workerSwitches.push_back(g_worker.voluntary);
  figures.workerTaken.push_back(g_worker.taken);
  figures.processCpuMs.push_back(g_cpuAtBox.processMs - g_cpuAtClick.processMs);
  const ProcessCpu x = g_cpuAtBox.xserver - g_cpuAtClick.xserver;
  figures.xserverCpuMs.push_back(x.runMs);
  figures.xserverUserMs.push_back(x.userMs);
  figures.xserverSystemMs.push_back(x.systemMs);
  const double machine = g_cpuAtBox.machineMs - g_cpuAtClick.machineMs;
  figures.othersCpuMs.push_back(std::max(0.0, machine - figures.processCpuMs.back() - x.runMs));
}

std::vector<double> PerFile(std::vector<double> v, int files) {
  for (double& x : v) x /= files;
  return v;
}

void PrintScans(const Folder& folder, const ScanFigures& f, int rows) {
  std::printf("scan    %6d files: best %8.1f ms, median %8.1f ms (%s), %d rows\n", folder.files, Best(f.ms),
              Median(f.ms), Listed(f.ms, "%.1f").c_str(), rows);
  std::printf("ratio   %6d files: scan / floor %.2f (best over best); %.1f us a file against %.1f us\n",
              folder.files, Best(f.ms) / f.floorMs, Best(f.ms) * 1e3 / folder.files, f.floorMs * 1e3 / folder.files);
  std::printf("stall   %6d files: longest UI gap %.1f ms (rounds: %s; %u ms heartbeat); gaps over %.0f ms: %s\n",
              folder.files, Worst(f.stallMs), Listed(f.stallMs, "%.1f").c_str(), g_beatMs, kFrameMs,
              Listed(f.overFrame, "%.0f").c_str());
  std::printf("cpu     %6d files: per scan, UI thread %s ms; worker %s ms; whole process %s ms\n", folder.files,
              Listed(f.uiCpuMs, "%.0f").c_str(), Listed(f.workerCpuMs, "%.0f").c_str(),
              Listed(f.processCpuMs, "%.0f").c_str());
  std::printf("switches %5d files: per file, UI thread %s waiting, %s taken; worker %s waiting, %s taken\n",
              folder.files, Listed(PerFile(f.uiSwitches, folder.files), "%.2f").c_str(),
              Listed(PerFile(f.uiTaken, folder.files), "%.2f").c_str(),
              Listed(PerFile(f.workerSwitches, folder.files), "%.2f").c_str(),
              Listed(PerFile(f.workerTaken, folder.files), "%.2f").c_str());
  if (g_xserverPid)
    std::printf("xserver %6d files: per scan %s ms CPU (user %s, system %s ms, in 10 ms ticks)\n", folder.files,
                Listed(f.xserverCpuMs, "%.0f").c_str(), Listed(f.xserverUserMs, "%.0f").c_str(),
                Listed(f.xserverSystemMs, "%.0f").c_str());
  std::printf("others  %6d files: per scan %s ms CPU taken by other processes (the machine's busy time less "
              "ours, in 10 ms ticks)\n",
              folder.files, Listed(f.othersCpuMs, "%.0f").c_str());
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

// --- Round trips of one SendMessageA from a worker, with a message that the
// UI thread carries out (the list answers its row count on the sender's own
// thread).

std::vector<double> RoundTrips(CListCtrl& list, int count, const std::function<bool()>& keepGoing) {
  std::vector<double> trips;
  trips.reserve(size_t(count));
  for (int i = 0; i < count && keepGoing(); ++i) {
    const auto start = Clock::now();
    list.GetColumnWidth(0);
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
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--real-size] [--xserver-pid PID] [--rounds N] [--scans-only] [--start-delay S] "
                 "[--heartbeat-ms N] [folder [N...]]\n",
                 argv[0]);
    return 2;
  }
  std::vector<Folder> folders;
  for (int n : options.counts) folders.push_back({n, {}});
  for (Folder& folder : folders) {
    if (!Prepare(folder, options.base, options.realSize)) {
      std::fprintf(stderr, "cannot write the folder of %d files under %s\n", folder.files, options.base.c_str());
      return 1;
    }
  }
  g_reportPath = options.base + "/report.txt";
  g_xserverPid = options.xserverPid;
  g_beatMs = UINT(options.heartbeatMs);
  g_uiTid = gettid();
  const int rounds = options.rounds;

  StartWindowSystem();
  SetMessageBoxHandler(&AnswerBox);
  SetFileDialogHandler(&ChooseReportPath);
  GiveBackMemory();

  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  std::printf("platform %s%s%s, %s images, %d scans per folder; load average %s\n", platform ? platform : "?",
              display && platform && std::strcmp(platform, "xcb") == 0 ? " on display " : "",
              display && platform && std::strcmp(platform, "xcb") == 0 ? display : "",
              options.realSize ? "real-sized (2 KB to 10 MB)" : "small (2 to 14 KB)", rounds, LoadAverage().c_str());
  std::printf("pid %d; to profile: perf record -g -p %d -o scan_bench.perf (--start-delay S gives time to attach)\n",
              int(getpid()), int(getpid()));
  if (g_xserverPid) std::printf("X server: pid %d\n", g_xserverPid);
  std::fflush(stdout);

  CFileCheckDlg dlg;
  g_driver.dialog = &dlg;
  double idleRss = 0;
  auto& steps = g_driver.steps;

  // The dialog up, drawn and idle.
  Clock::time_point since;
  const auto settle = std::chrono::milliseconds(300) + std::chrono::seconds(options.startDelayS);
  steps.push_back([&] {
    since = Clock::now();
    WaitFor([&] { return Clock::now() - since > settle; });
  });
  steps.push_back([&] {
    GiveBackMemory();
    idleRss = RssMb();
    std::printf("idle application: resident %.1f MB\n", idleRss);
  });

  for (const Folder& folder : folders) {
    auto scans = std::make_shared<ScanFigures>();
    steps.push_back([&folder, &options, rounds, scans] {
      // The floor, warm: the first pass fills the file cache.
      std::vector<std::string> paths = PathsIn(folder.Shared());
      if (options.realSize) DescribeFolder(folder, paths);
      FloorMs(paths);
      std::vector<double> floors;
      for (int r = 0; r < rounds; ++r) floors.push_back(FloorMs(paths));
      std::printf("floor   %6d files: best %8.1f ms, median %8.1f ms (%s)\n", folder.files, Best(floors),
                  Median(floors), Listed(floors, "%.1f").c_str());
      scans->floorMs = Best(floors);
      paths = {};
      GiveBackMemory();
      setenv("ORVEL_REGISTRY", folder.Registry().c_str(), 1);
      ResetPeak();
    });
    // A first scan, not counted, brings into the file cache what the scan
    // reads beyond the floor's first 4 KiB (the resources deep inside);
    // this machine reclaims cache that has gone unused for a while.
    auto warmUp = std::make_shared<ScanFigures>();
    for (int r = 0; r <= rounds; ++r) {
      steps.push_back([] {
        ClickStart();
        WaitFor(&ScanEnded);
      });
      steps.push_back([&folder, scans, warmUp, r] {
        NoteScan(r == 0 ? *warmUp : *scans);
        if (r == 0)
          std::printf("warm-up %6d files: %8.1f ms, not counted\n", folder.files, warmUp->ms.front());
      });
    }
    steps.push_back([&folder, &idleRss, &options, rounds, scans] {
      const int rows = g_driver.dialog->m_fileList.GetItemCount();
      PrintScans(folder, *scans, rows);
      const double peak = PeakRssMb();
      if (!options.scansOnly) {
        std::vector<double> saves;
        for (int r = 0; r < rounds; ++r) saves.push_back(SaveMs());
        std::printf("report  %6d rows : best %8.1f ms, median %8.1f ms (%s), %d lines\n", rows, Best(saves),
                    Median(saves), Listed(saves, "%.1f").c_str(), ReportLines());
      }
      std::printf("memory  %6d rows : peak resident %.1f MB, %.1f MB above idle (after the report %.1f MB)\n", rows,
                  peak, peak - idleRss, PeakRssMb() - idleRss);
      std::printf("load average %s\n", LoadAverage().c_str());
      std::fflush(stdout);
    });
  }

  // Paging through the last list, each page drawn before the next.
  if (!options.scansOnly) {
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
  }

  // Round trips: quiet, then while a scan of the last folder runs.
  auto trips = std::make_shared<std::vector<double>>();
  auto tripsDone = std::make_shared<std::atomic<bool>>(false);
  std::thread prober;
  ScanFigures probedScan;
  if (!options.scansOnly) {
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
    steps.push_back([&] {
      prober.join();
      NoteScan(probedScan);
      PrintTrips("during a scan", *trips);
      std::printf("scan    %6d files with the prober beside it: %.1f ms\n", folders.back().files, probedScan.ms[0]);
    });

    // Nothing runs: the UI thread sleeps in the dialog's loop.
    auto cpuBefore = std::make_shared<CpuMark>();
    steps.push_back([&, cpuBefore] {
      *cpuBefore = MarkCpu();
      cpuBefore->uiMs = ThreadCpuMs();
      since = Clock::now();
      Schedule(1000);
    });
    steps.push_back([&, cpuBefore] {
      const double elapsed = Ms(Clock::now() - since);
      std::printf("idle UI thread: %.1f ms CPU over %.0f ms of the dialog's loop\n", ThreadCpuMs() - cpuBefore->uiMs,
                  elapsed);
      if (g_xserverPid)
        std::printf("idle X server: %.1f ms CPU over the same %.0f ms\n",
                    (CpuOf(g_xserverPid) - cpuBefore->xserver).runMs, elapsed);
    });
  }

  Schedule(10);
  dlg.DoModal();
  WaitForThreads(5000);
  std::printf("load average %s\n", LoadAverage().c_str());
  std::fflush(stdout);
  return 0;
}
