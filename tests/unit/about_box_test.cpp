// The About box, reached through the main dialog's system menu; the popup
// that shows the system menu; F1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <thread>
#include <tuple>

#include "app/about_box.h"
#include "app/file_check_dlg.h"
#include "platform/win/codepage.h"
#include "platform/win/help.h"
#include "platform/win/threads.h"
#include "res/version_info.h"
#include "tests/support/box_recorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/ui.h"

namespace {

constexpr char kAboutCaption[] = "O aplikaci ORVEL Diagnostika";

// The main dialog runs as the application's main window, as InitInstance
// runs it: it owns the About box and the class library's boxes.
class AboutBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
  void TearDown() override { EXPECT_TRUE(WaitForThreads(kPatienceMs)); }

  static INT_PTR RunMain(CFileCheckDlg& dlg, std::vector<std::function<void()>> steps) {
    AfxGetApp()->m_pMainWnd = &dlg;
    const INT_PTR result = RunModalScript(dlg, std::move(steps));
    AfxGetApp()->m_pMainWnd = nullptr;
    return result;
  }
};

// The About box active over `main`, or null.
HWND ActiveAboutBox(HWND main) {
  const HWND active = GetActiveWindow();
  if (!active || active == main || GetParent(active) != main) return nullptr;
  return WindowText(active) == kAboutCaption ? active : nullptr;
}

// Waits for an About box over `main`.
HWND AwaitAboutBox(HWND main, int timeoutMs = kPatienceMs) {
  PumpUntil([&] { return ActiveAboutBox(main) != nullptr; }, timeoutMs);
  return ActiveAboutBox(main);
}

// Steps that run a modal loop run from a timer of their own: the toolkit
// fires no timer again while its handler runs, so the script's next steps
// could not come inside the loop.
std::vector<std::function<void()>> g_detached;

void RunDetached(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_detached.empty()) return;
  const std::function<void()> fn = std::move(g_detached.front());
  g_detached.erase(g_detached.begin());
  fn();
}

std::function<void()> Detached(std::function<void()> fn) {
  return [fn] {
    g_detached.push_back(fn);
    SetTimer(nullptr, 0, 0, &RunDetached);
  };
}

// Opens the About box through the main dialog's system command.
std::function<void()> OpenAbout(CFileCheckDlg& dlg, WPARAM command = ID_SYS_ABOUT) {
  return Detached([&dlg, command] { dlg.SendMessage(WM_SYSCOMMAND, command, 0); });
}

// The box notes whether its window was visible while it was initialised.
struct ProbedAboutBox : CAboutBox {
  bool visibleAtInit = true;
  BOOL OnInitDialog() override {
    visibleAtInit = IsWindowVisible();
    return CAboutBox::OnInitDialog();
  }
};

// What a box shows: caption, controls (id, style, text, client size) and the
// control with the focus.
struct Content {
  std::string caption;
  std::vector<std::tuple<int, DWORD, std::string, LONG, LONG>> controls;
  int focusId = 0;
  bool operator==(const Content&) const = default;
};

Content ContentOf(HWND box) {
  Content content{WindowText(box), {}, GetDlgCtrlID(GetFocus())};
  for (HWND control : ChildrenOf(box)) {
    RECT client{};
    GetClientRect(control, &client);
    content.controls.emplace_back(GetDlgCtrlID(control), DWORD(GetWindowLongA(control, GWL_STYLE)), WindowText(control),
                                  client.right, client.bottom);
  }
  return content;
}

TEST_F(AboutBox, OpensForTheAboutCommandsAlone) {
  struct Case {
    WPARAM command;
    bool opens;
  };
  for (const Case c : {Case{0x0010, true}, Case{0x001F, true}, Case{0x0020, false}, Case{SC_MOVE, false}}) {
    CFileCheckDlg dlg;
    HWND box = nullptr;
    const INT_PTR result = RunMain(dlg, {OpenAbout(dlg, c.command),
                                         [&] {
                                           // The command has been carried out by now: where
                                           // nothing opens, a short look is enough.
                                           box = AwaitAboutBox(dlg.m_hWnd, c.opens ? kPatienceMs : 300);
                                           if (box) TypeKey(VK_ESCAPE);
                                         },
                                         [&] { dlg.EndDialog(IDOK); }});
    EXPECT_EQ(box != nullptr, c.opens) << std::hex << c.command;
    EXPECT_EQ(result, IDOK) << std::hex << c.command;
  }
  // SC_CLOSE goes to the default processing, which closes the dialog.
  CFileCheckDlg dlg;
  EXPECT_EQ(RunMain(dlg, {[&] { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }}), IDCANCEL);
}

// Each opening builds the box anew from its template, with the same content.
TEST_F(AboutBox, ShowsItsTemplateEachTimeItOpens) {
  CFileCheckDlg dlg;
  std::vector<Content> seen;
  std::vector<HWND> boxes;
  const auto open = OpenAbout(dlg);
  auto look = [&] {
    const HWND box = AwaitAboutBox(dlg.m_hWnd);
    ASSERT_NE(box, nullptr);
    boxes.push_back(box);
    seen.push_back(ContentOf(box));
    TypeKey(VK_RETURN);
  };
  RunMain(dlg, {open, look, open, look, [&] { dlg.EndDialog(IDCANCEL); }});

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NE(boxes[0], boxes[1]);
  EXPECT_FALSE(IsWindow(boxes[0]));

  const Content& c = seen[0];
  EXPECT_EQ(c.caption, kAboutCaption);
  EXPECT_EQ(c.focusId, IDOK);
  ASSERT_EQ(c.controls.size(), 4u);
  const auto& [iconId, iconStyle, iconText, iconWidth, iconHeight] = c.controls[0];
  EXPECT_EQ(iconId, IDC_STATIC);
  EXPECT_EQ(iconStyle, 0x50000003u);
  EXPECT_EQ(iconWidth, 32);  // the control takes its icon's size
  EXPECT_EQ(iconHeight, 32);
  EXPECT_EQ(std::get<1>(c.controls[1]), 0x50020080u);  // SS_NOPREFIX
  EXPECT_EQ(std::get<2>(c.controls[1]),
            Cp1250FromUtf8("ORVEL Diagnostika\nPomůcka pro diagnostiku instalovaných souborů"));
  EXPECT_EQ(std::get<1>(c.controls[2]), 0x50020000u);
  EXPECT_EQ(std::get<2>(c.controls[2]), Cp1250FromUtf8(kLegalCopyright));
  EXPECT_EQ(std::get<0>(c.controls[3]), IDOK);
  EXPECT_EQ(std::get<1>(c.controls[3]), 0x50030001u);  // the default button
  EXPECT_EQ(std::get<2>(c.controls[3]), "OK");
}

// The product text: the name on its own line, then the description. The
// description is wider than the control in the substitute font, so it wraps
// once more; every line stays inside the control.
TEST_F(AboutBox, ProductTextShowsTheNameThenTheDescriptionUnclipped) {
  CFileCheckDlg dlg;
  std::vector<std::string> lines;
  int lineHeight = 0, clientHeight = 0;
  RunMain(dlg, {OpenAbout(dlg),
                [&] {
                  const HWND box = AwaitAboutBox(dlg.m_hWnd);
                  ASSERT_NE(box, nullptr);
                  const HWND text = ChildrenOf(box).at(1);
                  RECT client;
                  GetClientRect(text, &client);
                  clientHeight = client.bottom;
                  HDC dc = GetDC(text);
                  SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0)));
                  lines = BreakTextLines(dc, WindowText(text), client.right);
                  SIZE size{};
                  GetTextExtentPoint32A(dc, "A", 1, &size);
                  lineHeight = size.cy;
                  ReleaseDC(text, dc);
                  TypeKey(VK_ESCAPE);
                },
                [&] { dlg.EndDialog(IDCANCEL); }});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ORVEL Diagnostika");
  std::string description = lines[1];
  for (size_t i = 2; i < lines.size(); ++i) description += " " + lines[i];
  EXPECT_EQ(description, Cp1250FromUtf8("Pomůcka pro diagnostiku instalovaných souborů"));
  EXPECT_GT(lineHeight, 0);
  EXPECT_LE(int(lines.size()) * lineHeight, clientHeight);
}

// Every way of closing the box; the main dialog takes no input meanwhile and
// is active again afterwards.
TEST_F(AboutBox, ClosesByEveryRouteAndGivesTheMainDialogBack) {
  struct Case {
    const char* route;
    std::function<void(HWND box)> act;
    INT_PTR result;
  };
  const Case cases[] = {
      {"Enter", [](HWND) { TypeKey(VK_RETURN); }, IDOK},
      {"Esc", [](HWND) { TypeKey(VK_ESCAPE); }, IDCANCEL},
      {"click on OK", [](HWND box) { SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }, IDOK},
      {"close box", [](HWND box) { SendMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
      {"Alt+F4", [](HWND) { TypeKey(VK_F4, VK_MENU); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    CFileCheckDlg dlg;
    ProbedAboutBox about;
    INT_PTR result = 0;
    bool mainEnabledWhileOpen = true, mainEnabledAfter = false;
    HWND activeAfter = nullptr;
    RunMain(dlg, {[&] {
                    result = RunModalScript(about, {[&] {
                                              EXPECT_EQ(GetParent(about.m_hWnd), dlg.m_hWnd) << c.route;
                                              EXPECT_EQ(GetFocus(), GetDlgItem(about.m_hWnd, IDOK)) << c.route;
                                              mainEnabledWhileOpen = IsWindowEnabled(dlg.m_hWnd);
                                              c.act(about.m_hWnd);
                                            }});
                  },
                  [&] {
                    PumpUntil([&] { return GetActiveWindow() == dlg.m_hWnd; });
                    activeAfter = GetActiveWindow();
                    mainEnabledAfter = IsWindowEnabled(dlg.m_hWnd);
                    dlg.EndDialog(IDCANCEL);
                  }});
    EXPECT_EQ(result, c.result) << c.route;
    EXPECT_FALSE(IsWindow(about.m_hWnd)) << c.route;
    EXPECT_FALSE(about.visibleAtInit) << c.route;
    EXPECT_FALSE(mainEnabledWhileOpen) << c.route;
    EXPECT_TRUE(mainEnabledAfter) << c.route;
    EXPECT_EQ(activeAfter, dlg.m_hWnd) << c.route;
  }
}

// Every way to the system menu's popup; "O" chooses the About entry.
TEST_F(AboutBox, SystemMenuPopupOpensByEveryRoute) {
  struct Case {
    const char* route;
    std::function<void(CFileCheckDlg&)> open;
  };
  const Case cases[] = {
      {"Alt+Space", [](CFileCheckDlg&) { TypeKey(VK_SPACE, VK_MENU); }},
      {"Shift+F10", [](CFileCheckDlg&) { TypeKey(VK_F10, VK_SHIFT); }},
      {"Menu key", [](CFileCheckDlg&) { TypeKey(VK_APPS); }},
      {"Menu key in the file list",
       [](CFileCheckDlg& d) {
         SetFocus(d.m_fileList.m_hWnd);
         TypeKey(VK_APPS);
       }},
      {"right click on the background",
       [](CFileCheckDlg& d) {
         d.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
         d.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
       }},
  };
  for (const Case& c : cases) {
    CFileCheckDlg dlg;
    HWND box = nullptr;
    RunMain(dlg, {[&] { c.open(dlg); },
                  [&] { TypeKey('O'); },
                  [&] {
                    box = AwaitAboutBox(dlg.m_hWnd);
                    if (box) TypeKey(VK_ESCAPE);
                  },
                  [&] { dlg.EndDialog(IDCANCEL); }});
    EXPECT_NE(box, nullptr) << c.route;
  }
}

// Esc closes the popup and nothing else; opened by keyboard its first entry,
// the platform's "Zavřít", is highlighted, so Enter closes the dialog.
TEST_F(AboutBox, SystemMenuPopupEscAndEnter) {
  CFileCheckDlg dlg;
  HWND box = reinterpret_cast<HWND>(1);
  bool openAfterEsc = false;
  const INT_PTR result = RunMain(dlg, {[&] { TypeKey(VK_SPACE, VK_MENU); },
                                       [&] { TypeKey(VK_ESCAPE); },
                                       // With the popup gone, "O" goes to the dialog's button.
                                       [&] { TypeKey('O'); },
                                       [&] {
                                         box = AwaitAboutBox(dlg.m_hWnd, 300);
                                         openAfterEsc = IsWindowVisible(dlg.m_hWnd);
                                         TypeKey(VK_SPACE, VK_MENU);
                                       },
                                       [&] { TypeKey(VK_RETURN); }});
  EXPECT_EQ(box, nullptr);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(result, IDCANCEL);
}

// --- F1

struct HelpCall {
  HWND window;
  std::string file;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> g_helpCalls;

BOOL RecordHelp(HWND window, LPCSTR file, UINT command, ULONG_PTR data) {
  g_helpCalls.push_back({window, file ? file : "", command, data});
  return TRUE;
}

std::string ExecutablePath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

TEST_F(AboutBox, F1AsksTheHelpEngineForTheActiveDialogsTopic) {
  struct Case {
    const char* where;
    bool inAbout;
    std::function<void(CFileCheckDlg&)> press;
    std::vector<ULONG_PTR> contexts;
  };
  const Case cases[] = {
      {"main dialog", false, [](CFileCheckDlg&) { TypeKey(VK_F1); }, {0x20066}},
      {"main dialog, file list",
       false,
       [](CFileCheckDlg& d) {
         SetFocus(d.m_fileList.m_hWnd);
         TypeKey(VK_F1);
       },
       {0x20066}},
      {"About box", true, [](CFileCheckDlg&) { TypeKey(VK_F1); }, {0x20064}},
      {"Shift+F1", false, [](CFileCheckDlg&) { TypeKey(VK_F1, VK_SHIFT); }, {}},
      {"Ctrl+F1", false, [](CFileCheckDlg&) { TypeKey(VK_F1, VK_CONTROL); }, {}},
  };
  const HelpEngine previous = SetHelpEngine(&RecordHelp);
  for (const Case& c : cases) {
    g_helpCalls.clear();
    CFileCheckDlg dlg;
    std::vector<std::function<void()>> steps;
    if (c.inAbout) steps.push_back(OpenAbout(dlg));
    steps.push_back([&] {
      if (c.inAbout) {
        EXPECT_NE(AwaitAboutBox(dlg.m_hWnd), nullptr) << c.where;
      }
      c.press(dlg);
    });
    steps.push_back([&] {
      EXPECT_TRUE(PumpQueued()) << c.where;  // the key, and the help call it makes
      if (c.inAbout) TypeKey(VK_ESCAPE);
    });
    steps.push_back([&] { dlg.EndDialog(IDCANCEL); });
    RunMain(dlg, steps);

    std::vector<ULONG_PTR> contexts;
    for (const HelpCall& call : g_helpCalls) {
      contexts.push_back(call.data);
      EXPECT_EQ(call.window, dlg.m_hWnd) << c.where;
      EXPECT_EQ(call.file, ExecutablePath() + ".HLP") << c.where;
      EXPECT_EQ(call.command, HELP_CONTEXT) << c.where;
    }
    EXPECT_EQ(contexts, c.contexts) << c.where;
  }
  SetHelpEngine(previous);
}

TEST_F(AboutBox, WithoutAHelpEngineF1SaysSo) {
  BoxRecorder boxes;
  CFileCheckDlg dlg;
  RunMain(dlg, {[&] { TypeKey(VK_F1); }, [&] {
                  EXPECT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }));
                  dlg.EndDialog(IDCANCEL);
                }});
  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Failed to launch help.");
  EXPECT_STREQ(shown[0].caption.c_str(), AfxGetAppTitle());
  EXPECT_EQ(shown[0].owner, dlg.m_hWnd);
}

TEST(HelpFilePath, ReplacesTheExtensionOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/orvel-diag", "/usr/bin/orvel-diag.HLP"},
      {"/opt/orvel.d/orvel-diag", "/opt/orvel.d/orvel-diag.HLP"},
      {"/opt/orvel/ORVELDIAG.EXE", "/opt/orvel/ORVELDIAG.HLP"},
      {"/opt/orvel/.orvel", "/opt/orvel/.orvel.HLP"},
  };
  for (const auto& [executable, help] : cases) EXPECT_EQ(AfxHelpFilePathOf(executable), help) << executable;
}

// --- Icons

TEST(MainDialogIcon, MinimisedIconIsCentredTruncatingTowardZero) {
  EXPECT_EQ(CFileCheckDlg::CentredIconOffset(36, 32), 2);
  EXPECT_EQ(CFileCheckDlg::CentredIconOffset(0, 32), -15);
  EXPECT_EQ(CFileCheckDlg::CentredIconOffset(32, 32), 0);
}

TEST_F(AboutBox, DragIconIsTheWindowIcon) {
  CFileCheckDlg dlg;
  LRESULT big = 0, small = 0, drag = 0;
  RunMain(dlg, {[&] {
    big = SendMessageA(dlg.m_hWnd, WM_GETICON, ICON_BIG, 0);
    small = SendMessageA(dlg.m_hWnd, WM_GETICON, ICON_SMALL, 0);
    drag = SendMessageA(dlg.m_hWnd, WM_QUERYDRAGICON, 0, 0);
    dlg.EndDialog(IDCANCEL);
  }});
  EXPECT_EQ(big, reinterpret_cast<LRESULT>(AfxGetApp()->LoadIcon(IDR_MAINICON)));
  EXPECT_NE(big, 0);
  EXPECT_EQ(small, big);
  EXPECT_EQ(drag, big);
}

// --- A scan goes on while the box is open.

struct ScanWhileOpen {
  HWND main = nullptr;
  CListCtrl* list = nullptr;
  int expectedRows = 0;
  int rowsWhileOpen = -1;
  bool boxOpenAtEnd = false;
  int ticksLeft = 0;
};
ScanWhileOpen* g_scan = nullptr;

// Polls from inside the About box's loop: nothing else carries out the
// worker's messages meanwhile.
void PollScan(HWND, UINT, UINT_PTR id, DWORD) {
  ScanWhileOpen& s = *g_scan;
  const bool done = RunningThreadCount() == 0;
  if (!done && --s.ticksLeft > 0) return;
  KillTimer(nullptr, id);
  const HWND box = ActiveAboutBox(s.main);
  s.rowsWhileOpen = s.list->GetItemCount();
  s.boxOpenAtEnd = box != nullptr;
  if (box) EndDialog(box, IDOK);
}

TEST_F(AboutBox, ScanFillsTheListWhileTheBoxIsOpen) {
  TempDir dir;
  const int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) dir.Write("common/Dezadovu Shared/soubor" + std::to_string(i) + ".dat", "x");
  setenv("ORVEL_REGISTRY",
         dir.Write("registry.reg", "Windows Registry Editor Version 5.00\n\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                                   "\"CommonFilesDir\"=\"" + dir.path() + "/common\"\n")
             .c_str(),
         1);
  BoxRecorder boxes;  // answers the completion box
  CFileCheckDlg dlg;
  ScanWhileOpen state;
  g_scan = &state;
  RunMain(dlg, {Detached([&] {
                  state = {dlg.m_hWnd, &dlg.m_fileList, kFiles, -1, false, 500};
                  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START_CHECK, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(GetDlgItem(dlg.m_hWnd, IDC_START_CHECK)));
                  SetTimer(nullptr, 0, 20, &PollScan);
                  dlg.SendMessage(WM_SYSCOMMAND, ID_SYS_ABOUT, 0);
                  dlg.EndDialog(IDCANCEL);
                })});
  g_scan = nullptr;
  unsetenv("ORVEL_REGISTRY");
  EXPECT_TRUE(state.boxOpenAtEnd);
  EXPECT_EQ(state.rowsWhileOpen, kFiles);
  EXPECT_EQ(boxes.Count(), 1u);
}

// A worker's box that opens over the About box and is answered: the About
// box takes the keyboard again, not the main dialog it has disabled (where
// nothing else would give it back, the keys would reach no one).
TEST_F(AboutBox, AWorkersBoxOverItGivesItTheKeyboardBack) {
  CFileCheckDlg dlg;
  CAboutBox about;
  std::atomic<int> answer{-1};
  std::thread worker;
  HWND activeAfter = nullptr;
  INT_PTR aboutResult = 0;
  const auto boxUp = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
  RunMain(dlg, {[&] {
                  aboutResult = RunModalScript(
                      about, {[&] {
                                worker = std::thread([&] {
                                  answer = dlg.MessageBox("Prohledávání souborů bylo dokončeno", "Informace",
                                                          MB_OK | MB_ICONINFORMATION);
                                });
                              },
                              [&] {
                                ASSERT_TRUE(PumpUntil(boxUp));
                                TypeKey(VK_RETURN);
                                EXPECT_TRUE(PumpUntil([&] { return answer != -1; }));
                                PumpUntil([&] { return GetActiveWindow() == about.m_hWnd; });
                                activeAfter = GetActiveWindow();
                                TypeKey(VK_ESCAPE);
                              }});
                },
                [&] { dlg.EndDialog(IDCANCEL); }});
  worker.join();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(activeAfter, about.m_hWnd) << "the About box did not get the keyboard back";
  EXPECT_EQ(aboutResult, IDCANCEL);
}

}  // namespace
