// The scan: a click on "Zahájit kontrolu" fills the file list from the folder
// the registry names, on a worker thread.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <fstream>

#include "app/file_check_dlg.h"
#include "platform/win/codepage.h"
#include "platform/win/threads.h"
#include "tests/support/box_recorder.h"
#include "tests/support/pe_writer.h"
#include "tests/support/tempdir.h"
#include "tests/support/ui.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A registry naming `commonFiles` as the Common Files folder.
class Scan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
  void SetUp() override {
    m_shared = m_dir.MakeDir("common/Dezadovu Shared");
    UseRegistry("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                "\"CommonFilesDir\"=\"" + m_dir.path() + "/common\"\n");
  }
  void TearDown() override {
    EXPECT_TRUE(WaitForThreads(kPatienceMs));
    unsetenv("ORVEL_REGISTRY");
  }
  void UseRegistry(const std::string& text) {
    setenv("ORVEL_REGISTRY", m_dir.Write("registry.reg", text).c_str(), 1);
  }
  std::string Shared(const std::string& name) const { return m_shared + "/" + name; }

  static void ClickStart(CFileCheckDlg& dlg) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START_CHECK, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg.m_hWnd, IDC_START_CHECK)));
  }
  static Rows RowsOf(CListCtrl& list) {
    Rows rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < 4; ++c) rows.back().push_back(Utf8FromCp1250(list.GetItemText(r, c).str()));
    }
    return rows;
  }

  // Runs the dialog: a click, then waits until the worker has ended (it
  // ends only after its completion box, which the recorder answers).
  Rows ScanOnce(BoxRecorder& boxes, const std::function<void(CFileCheckDlg&)>& before = {}) {
    CFileCheckDlg dlg;
    Rows rows;
    RunModalScript(dlg, {[&] {
                           if (before) before(dlg);
                           ClickStart(dlg);
                         },
                         [&] {
                           EXPECT_TRUE(PumpUntil([] { return RunningThreadCount() == 0; }));
                           rows = RowsOf(dlg.m_fileList);
                           m_lastDialog = dlg.m_hWnd;
                           dlg.EndDialog(IDCANCEL);
                         }});
    return rows;
  }

  TempDir m_dir;
  std::string m_shared;
  HWND m_lastDialog = nullptr;
};

std::string UtcDateOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  struct tm tm;
  gmtime_r(&st.st_mtime, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return text;
}

TEST_F(Scan, ListsEveryFileWithVersionSizeAndDateThenAnnouncesTheEnd) {
  PeImage pe;
  pe.fileVersion = {10, 0, 0, 65535};
  pe.productVersion = {1, 0, 0, 0};
  ASSERT_TRUE(WritePeFile(Shared("lib.dll"), pe));
  m_dir.Write("common/Dezadovu Shared/empty.txt", "");
  m_dir.Write("common/Dezadovu Shared/Data.bin", std::string(4096, 'x'));
  m_dir.Write("common/Dezadovu Shared/.hidden", "h");
  m_dir.Write("common/Dezadovu Shared/Žluťoučký kůň.txt", "k");
  m_dir.Write("common/Dezadovu Shared/sub/inner.txt", "never listed");
  ASSERT_EQ(mkfifo(Shared("pipe").c_str(), 0600), 0);

  BoxRecorder boxes;
  const Rows rows = ScanOnce(boxes);

  const std::string today = UtcDateOf(Shared("empty.txt"));
  const std::string peSize = std::to_string(std::ifstream(Shared("lib.dll"), std::ios::ate | std::ios::binary).tellg());
  // Case-insensitive order; the pipe gets its row but cannot be opened.
  const Rows expected = {
      {".hidden", "", "1", today},
      {"Data.bin", "", "4096", today},
      {"empty.txt", "", "0", today},
      {"lib.dll", "10.0.0.65535", peSize, today},
      {"pipe", "", "", ""},
      {"Žluťoučký kůň.txt", "", "1", today},
  };
  EXPECT_EQ(rows, expected);

  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, m_lastDialog);
  EXPECT_EQ(shown[0].text, "Prohledávání souborů bylo dokončeno"_cp1250);
  EXPECT_EQ(shown[0].caption, "Informace");
  EXPECT_EQ(shown[0].type, UINT(MB_OK | MB_ICONINFORMATION));
}

TEST_F(Scan, ARescanEmptiesTheListFirst) {
  m_dir.Write("common/Dezadovu Shared/old.txt", "o");
  BoxRecorder boxes;
  CFileCheckDlg dlg;
  Rows first, second;
  RunModalScript(dlg, {[&] { ClickStart(dlg); },
                       [&] {
                         EXPECT_TRUE(PumpUntil([] { return RunningThreadCount() == 0; }));
                         first = RowsOf(dlg.m_fileList);
                         unlink(Shared("old.txt").c_str());
                         m_dir.Write("common/Dezadovu Shared/new.txt", "n");
                         ClickStart(dlg);
                       },
                       [&] {
                         EXPECT_TRUE(PumpUntil([] { return RunningThreadCount() == 0; }));
                         second = RowsOf(dlg.m_fileList);
                         dlg.EndDialog(IDCANCEL);
                       }});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0][0], "old.txt");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][0], "new.txt");
  EXPECT_EQ(boxes.Count(), 2u);
}

// Without the value, the folder or anything listable, the rows of an
// earlier scan are gone; only a folder that exists is announced.
TEST_F(Scan, EndsSilentlyWithoutItsFolder) {
  const std::string valueLine = "\"CommonFilesDir\"=\"" + m_dir.path() + "/common\"\n";
  const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n";
  struct Case {
    const char* what;
    std::string registry;
    bool removeFolder;
    size_t boxes;
  } cases[] = {
      {"no key", "Windows Registry Editor Version 5.00\n", false, 0},
      {"no value", "Windows Registry Editor Version 5.00\n" + key, false, 0},
      {"value too long", "Windows Registry Editor Version 5.00\n" + key + "\"CommonFilesDir\"=\"" +
                             std::string(300, 'x') + "\"\n", false, 0},
      {"no folder", "Windows Registry Editor Version 5.00\n" + key + valueLine, true, 0},
      {"empty folder", "Windows Registry Editor Version 5.00\n" + key + valueLine, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removeFolder) rmdir(m_shared.c_str());
    else mkdir(m_shared.c_str(), 0755);
    UseRegistry(c.registry);
    BoxRecorder boxes;
    const Rows rows = ScanOnce(boxes, [](CFileCheckDlg& dlg) { dlg.m_fileList.InsertItem(0, "earlier row"); });
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(boxes.Count(), c.boxes);
  }
}

// A box that stays up until the test lets it go, so a scan can be caught
// still running.
std::atomic<bool> g_boxUp{false};
std::atomic<bool> g_releaseBox{false};
int HeldBox(HWND, LPCSTR, LPCSTR, UINT) {
  g_boxUp = true;
  while (!g_releaseBox) usleep(1000);
  return IDOK;
}

TEST_F(Scan, AClickWhileAScanRunsIsIgnored) {
  m_dir.Write("common/Dezadovu Shared/a.txt", "a");
  g_boxUp = false;
  g_releaseBox = false;
  const MessageBoxHandler previous = SetMessageBoxHandler(&HeldBox);
  CFileCheckDlg dlg;
  RunModalScript(dlg, {[&] { ClickStart(dlg); },
                       [&] {
                         ASSERT_TRUE(PumpUntil([] { return g_boxUp.load(); }));
                         ClickStart(dlg);  // the completion box is still up
                         // A second scan would be counted as soon as it was started.
                         EXPECT_EQ(RunningThreadCount(), 1);
                         EXPECT_TRUE(PumpQueued());
                         EXPECT_EQ(dlg.m_fileList.GetItemCount(), 1);
                         g_releaseBox = true;
                         EXPECT_TRUE(PumpUntil([] { return RunningThreadCount() == 0; }));
                         ClickStart(dlg);  // the scan has ended: this one runs
                       },
                       [&] {
                         EXPECT_TRUE(PumpUntil([] { return RunningThreadCount() == 0; }));
                         EXPECT_EQ(dlg.m_fileList.GetItemCount(), 1);
                         dlg.EndDialog(IDCANCEL);
                       }});
  SetMessageBoxHandler(previous);
}

TEST_F(Scan, ClosingTheDialogMidScanStopsTheWorkerWithoutABox) {
  for (int i = 0; i < 5000; ++i) m_dir.Write("common/Dezadovu Shared/f" + std::to_string(i), "x");
  BoxRecorder boxes;
  {
    CFileCheckDlg dlg;
    RunModalScript(dlg, {[&] {
      ClickStart(dlg);
      dlg.EndDialog(IDCANCEL);
    }});
    // The worker sees the list gone and ends; the program's own bound (a
    // second) is checked end to end, this only asks that it ends at all.
    EXPECT_TRUE(WaitForThreads(kPatienceMs));
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
