// "Uložit": the file list written as a tab-separated report.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/file_check_dlg.h"
#include "platform/win/codepage.h"
#include "tests/support/box_recorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/ui.h"

namespace fs = std::filesystem;

namespace {

// The Save As dialog, answered by the test: the path it picks (empty to
// cancel) and what the dialog was asked to show.
std::string g_chosenPath;
OPENFILENAMEA g_asked;  // its texts are gone with the dialog: copied below
std::string g_askedDefExt;
std::string g_askedFilter;
BOOL ChoosePath(OPENFILENAMEA* ofn) {
  g_asked = *ofn;
  g_askedDefExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  g_askedFilter.clear();
  for (LPCSTR p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1) g_askedFilter += std::string(p) + '|';
  if (g_chosenPath.empty()) return FALSE;
  std::strcpy(ofn->lpstrFile, g_chosenPath.c_str());
  return TRUE;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const std::string kTitleLine =
    "\x4E\xE1\x7A\x65\x76\x20\x73\x6F\x75\x62\x6F\x72\x75\x09\x56\x65\x72\x7A\x65\x20\x73\x6F\x75\x62\x6F\x72\x75\x09"
    "\x56\x65\x6C\x69\x6B\x6F\x73\x74\x09\x44\x61\x74\x75\x6D\x0D\x0A";

class Report : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
  void SetUp() override { m_previous = SetFileDialogHandler(&ChoosePath); }
  void TearDown() override { SetFileDialogHandler(m_previous); }

  // Runs the dialog: `fill` adds rows, then "Uložit" is clicked.
  void Save(const std::function<void(CListCtrl&)>& fill = {}) {
    CFileCheckDlg dlg;
    RunModalScript(dlg, {[&] {
      if (fill) fill(dlg.m_fileList);
      m_dialog = dlg.m_hWnd;
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), 0);
      dlg.EndDialog(IDCANCEL);
    }});
  }

  // Saves through Qt's own Save As dialog, answered through its widgets as a
  // person would: `typed` goes into the name field, and a replace prompt is
  // confirmed. Returns the prompts' texts.
  std::vector<QString> SaveInTheRealDialog(const QString& typed) {
    SetFileDialogHandler(nullptr);
    std::vector<QString> prompts;
    bool chose = false;
    // Answers whatever modal window is up; a queued accept lets the prompt
    // it opens be answered by a later tick.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        prompts.push_back(box->text());
        box->button(QMessageBox::Yes)->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !chose) {
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(typed);
        chose = true;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    answer.start(20);
    Save();
    answer.stop();
    SetFileDialogHandler(&ChoosePath);
    return prompts;
  }

  TempDir m_dir;
  HWND m_dialog = nullptr;
  FileDialogHandler m_previous = nullptr;
};

TEST_F(Report, BeforeAnyScanItIsTheTitleLineAlone) {
  g_chosenPath = m_dir.path() + "/orvel-diag.txt";
  BoxRecorder boxes;
  Save();
  EXPECT_EQ(kTitleLine.size(), 44u);
  EXPECT_EQ(ReadAll(g_chosenPath), kTitleLine);
  EXPECT_EQ(boxes.Count(), 0u);

  // What the Save As dialog was asked for.
  EXPECT_EQ(g_asked.hwndOwner, m_dialog);
  EXPECT_EQ(g_askedDefExt, "txt");
  EXPECT_EQ(g_asked.Flags, DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
  EXPECT_EQ(g_askedFilter, "Textové soubory (*.txt)|"_cp1250);
  EXPECT_EQ(g_asked.lpstrTitle, nullptr);
}

TEST_F(Report, RowsGoOutByteForByteWithOneFieldPerColumn) {
  g_chosenPath = m_dir.Write("r.txt", std::string(10000, 'o'));  // longer than the new report
  Save([](CListCtrl& list) {
    list.InsertItem(0, "lib.dll");
    list.SetItemText(0, 1, "1.2.3.4");
    list.SetItemText(0, 2, "4096");
    list.SetItemText(0, 3, "05/03/2002");
    list.InsertItem(1, "Žluťoučký.txt"_cp1250);  // no version: two tabs in a row
    list.SetItemText(1, 2, "0");
    list.SetItemText(1, 3, "25/12/2002");
    list.InsertItem(2, "a\tb\rc\nd");  // a name with a tab and line ends, nothing else
  });
  EXPECT_EQ(ReadAll(g_chosenPath), kTitleLine +
                                       "lib.dll\t1.2.3.4\t4096\t05/03/2002\r\n"
                                       "\x8Elu\x9Dou\xE8k\xFD.txt\t\t0\t25/12/2002\r\n"
                                       "a b c d\t\t\t\r\n");
}

TEST_F(Report, CancelWritesNothingAndSaysNothing) {
  g_chosenPath.clear();
  BoxRecorder boxes;
  Save();
  EXPECT_TRUE(fs::is_empty(m_dir.path()));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Report, ADestinationThatCannotBeCreatedIsTold) {
  m_dir.MakeDir("folder");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {m_dir.path() + "/missing/r.txt", "No such file or directory"},
      {m_dir.path() + "/folder", "Is a directory"},
      {m_dir.path() + "/" + std::string(260, 'n') + ".txt", "File name too long"},
      {m_dir.path() + std::string(5000, '/') + "r.txt", "File name too long"},
  };
  for (const Case& c : cases) {
    g_chosenPath = c.path;
    BoxRecorder boxes;
    Save();
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << c.path;
    EXPECT_EQ(shown[0].text, "Cannot create " + c.path + ": " + c.reason);
    EXPECT_EQ(shown[0].caption, AfxGetAppTitle());
    EXPECT_EQ(shown[0].type, UINT(MB_ICONSTOP));
  }
}

// A write the file system refuses (here the process's file-size limit, which
// binds root too) is told as the class library tells a full disk, and the
// earlier report stays as it was.
TEST_F(Report, AFailedWriteIsToldAndTheEarlierReportSurvives) {
  g_chosenPath = m_dir.Write("r.txt", "earlier report");
  signal(SIGXFSZ, SIG_IGN);
  rlimit previous;
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit small = previous;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  BoxRecorder boxes;
  Save([](CListCtrl& list) {
    for (int i = 0; i < 2000; ++i) list.InsertItem(i, "a file with a long enough name to fill the limit");
  });
  setrlimit(RLIMIT_FSIZE, &previous);

  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Disk full while accessing " + g_chosenPath + ".");
  EXPECT_EQ(shown[0].type, UINT(MB_ICONSTOP));
  EXPECT_EQ(ReadAll(g_chosenPath), "earlier report");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 1);
}

// Qt's own Save As dialog, answered through its widgets: the name typed
// there, whatever its characters, is the file written, never the file whose
// name its 1250 text also spells, and the replace prompt is about that file.
TEST_F(Report, TheNameChosenInSaveAsIsTheFileWritten) {
  m_dir.Write("c?d.txt", "unrelated");
  m_dir.Write("?/r.txt", "unrelated");
  m_dir.Write("a?b.txt", "unrelated");
  m_dir.Write("e日f.txt", "earlier");
  m_dir.MakeDir("日");
  struct Case {
    std::string name;
    bool prompted;  // whether replacing the file was confirmed first
  } cases[] = {
      {"c日d.txt", false},
      {"日/r.txt", false},
      {"a\\b.txt", false},
      {"e日f.txt", true},
      {"c?d.txt", true},  // exactly this name, after c日d.txt spelled it
  };
  for (const Case& c : cases) {
    const auto before = m_dir.Contents();
    BoxRecorder boxes;
    const std::vector<QString> prompts = SaveInTheRealDialog(QString::fromUtf8(m_dir.path() + "/" + c.name));

    auto expected = before;
    expected[c.name] = kTitleLine;
    EXPECT_EQ(m_dir.Contents(), expected) << c.name;
    EXPECT_EQ(boxes.Count(), 0u) << c.name;
    ASSERT_EQ(prompts.size(), c.prompted ? 1u : 0u) << c.name;
    if (c.prompted) {
      EXPECT_TRUE(prompts[0].contains(QString::fromUtf8(c.name))) << prompts[0].toStdString();
    }
  }
}

// A path longer than the system takes, typed into Save As, is told as the
// open failure it is, and nothing is written.
TEST_F(Report, APathTooLongForTheSystemIsToldNotDropped) {
  std::string path = m_dir.path();
  while (path.size() <= 5000) path += "/" + std::string(200, 'd');
  path += "/r.txt";
  BoxRecorder boxes;
  SaveInTheRealDialog(QString::fromUtf8(path));

  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Cannot create " + path + ": File name too long");
  EXPECT_TRUE(fs::is_empty(m_dir.path()));
}

}  // namespace
