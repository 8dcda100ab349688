// The hyperlink label in a running dialog: set-up, fit, colours, hover under
// capture, pointer, tooltip, click and end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/file_check_dlg.h"
#include "controls/link_label.h"
#include "platform/qt/windows.h"
#include "platform/win/shell.h"
#include "platform/win/styles.h"
#include "tests/support/box_recorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/ui.h"

namespace {

constexpr char kAddress[] = ORVEL_SUPPORT_ADDRESS;
constexpr char kMailto[] = "mailto:" ORVEL_SUPPORT_ADDRESS;
constexpr COLORREF kLinkColour = 0x00EE0000;
constexpr COLORREF kVisitedColour = 0x008B1A55;

// The label with its state in view, and a record of what reached it.
class TestLabel : public CLinkLabel {
 public:
  using CLinkLabel::CtlColor;
  using CLinkLabel::m_bHovering;
  using CLinkLabel::m_bVisited;
  using CLinkLabel::m_fontLink;
  using CLinkLabel::m_hHandCursor;
  using CLinkLabel::m_tip;

  // The text colour that each colour request chose, in order.
  std::vector<COLORREF> painted;
  // The points of the mouse moves that reached the label.
  std::vector<POINT> moves;

  CString TipText() {
    CString text;
    m_tip.GetText(text, this, 1);
    return text;
  }

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const BOOL handled = CLinkLabel::OnChildNotify(message, wParam, lParam, result);
    if (message == WM_CTLCOLORSTATIC) {
      const auto dc = reinterpret_cast<HDC>(wParam);
      const COLORREF chosen = SetTextColor(dc, 0);
      SetTextColor(dc, chosen);
      painted.push_back(chosen);
    }
    return handled;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEMOVE) moves.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return CLinkLabel::WindowProc(message, wParam, lParam);
  }
};

// The main dialog's template with control 1005 bound to a test label, as the
// main dialog binds it.
class HostDialog : public CDialog {
 public:
  HostDialog() : CDialog(IDD_MAIN) {}
  TestLabel link;
  // How often the introduction's static asked for its colours: it paints.
  int introPaints = 0;

  // Repaints a corner of the introduction, away from the link, and waits
  // until it has painted: every repaint asked for before has been carried
  // out by then, in the same pass.
  bool RepaintsDone() {
    if (!PumpQueued()) return false;
    const HWND intro = ::GetDlgItem(m_hWnd, IDC_STATIC);
    const int before = introPaints;
    const RECT corner{0, 0, 8, 8};
    ::InvalidateRect(intro, &corner, TRUE);
    return PumpUntil([&] { return introPaints > before; });
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_SUPPORT_LINK, link); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_STATIC)) ++introPaints;
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

class LinkLabel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
  // The pointer starts off every window, so no label is hovered by chance.
  void SetUp() override { SetCursorPos(3000, 3000); }
};

// A static child of `parent` with the parent's font, as the template makes them.
HWND MakeStatic(HWND parent, LPCSTR text, DWORD style, const RECT& r) {
  const HWND window = CreateWindowExA(0, "static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, parent, reinterpret_cast<HMENU>(INT_PTR(2000)),
                                      nullptr, nullptr);
  SendMessageA(window, WM_SETFONT, WPARAM(SendMessageA(parent, WM_GETFONT, 0, 0)), FALSE);
  return window;
}

RECT RectInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
  ScreenToClient(GetParent(window), &topLeft);
  ScreenToClient(GetParent(window), &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

SIZE TextExtent(HWND window, const std::string& text) {
  HDC dc = GetDC(window);
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  ReleaseDC(window, dc);
  return size;
}

LOGFONTA FontOf(HWND window) {
  LOGFONTA lf{};
  GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)), int(sizeof lf), &lf);
  return lf;
}

void Repaint(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// Whichever of target and window text is empty takes the other; the target
// is what the tooltip shows.
TEST_F(LinkLabel, SetUpFillsTargetAndTextFromEachOther) {
  struct Case {
    const char* target;  // given before the window is bound
    const char* text;    // the window's text
    const char* expectedTarget;
    const char* expectedText;
  } const cases[] = {
      {"", kAddress, kAddress, kAddress},
      {kMailto, "", kMailto, kMailto},
      {"mailto:a@b.example", "a@b", "mailto:a@b.example", "a@b"},
      {"", "", "", ""},
  };
  CDialog host(IDD_MAIN);
  RunModalScript(host, {[&] {
    for (const Case& c : cases) {
      const HWND window = MakeStatic(host.m_hWnd, c.text, SS_LEFT | WS_GROUP, {10, 100, 200, 120});
      TestLabel label;
      label.SetTarget(c.target);
      ASSERT_TRUE(label.SubclassWindow(window));
      EXPECT_EQ(WindowText(window), c.expectedText) << c.target << " / " << c.text;
      EXPECT_EQ(label.TipText(), c.expectedTarget) << c.target << " / " << c.text;
    }
    host.EndDialog(IDOK);
  }});
}

// The style gains SS_NOTIFY alone; the font is an underlined copy of the
// window's; the tooltip has one tool over the fitted client area.
TEST_F(LinkLabel, SetUpGivesStyleFontHandAndTooltip) {
  HostDialog host;
  RunModalScript(host, {[&] {
    const HWND window = host.link.m_hWnd;
    ASSERT_EQ(window, GetDlgItem(host.m_hWnd, IDC_SUPPORT_LINK));
    EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)), WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOTIFY);

    LOGFONTA dialogFont = FontOf(host.m_hWnd);
    const LOGFONTA linkFont = FontOf(window);
    EXPECT_EQ(dialogFont.lfUnderline, 0);
    EXPECT_EQ(linkFont.lfUnderline, 1);
    dialogFont.lfUnderline = 1;
    EXPECT_EQ(std::memcmp(&dialogFont, &linkFont, sizeof linkFont), 0) << "not a copy of the dialog's font";
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)), host.link.m_fontLink.GetSafeHandle());

    // A copy of the desktop's hand pointer, the label's own.
    EXPECT_NE(host.link.m_hHandCursor, nullptr);
    EXPECT_NE(host.link.m_hHandCursor, LoadCursorA(nullptr, IDC_HAND));

    ASSERT_TRUE(IsWindow(host.link.m_tip.m_hWnd));
    EXPECT_EQ(host.link.m_tip.GetToolCount(), 1);
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = window;
    info.uId = 1;
    ASSERT_TRUE(host.link.m_tip.SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(info.uFlags, 0u);
    EXPECT_EQ(std::memcmp(&info.rect, &client, sizeof client), 0);
    EXPECT_EQ(host.link.TipText(), kAddress);
    host.EndDialog(IDOK);
  }});
}

// With no font of its own a window draws with the desktop's default font;
// the link font is that one, underlined.
TEST_F(LinkLabel, WindowWithoutAFontGetsTheDefaultFontUnderlined) {
  CDialog host(IDD_MAIN);
  RunModalScript(host, {[&] {
    const HWND window = CreateWindowExA(0, "static", "bez písma", WS_CHILD | WS_VISIBLE, 10, 100, 150, 20, host.m_hWnd,
                                        nullptr, nullptr, nullptr);
    TestLabel label;
    ASSERT_TRUE(label.SubclassWindow(window));
    LOGFONTA expected{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), int(sizeof expected), &expected);
    expected.lfUnderline = 1;
    const LOGFONTA actual = FontOf(window);
    EXPECT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0);
    host.EndDialog(IDOK);
  }});
}

// The window takes the size of its text in the link font; alignment is read
// from single style bits.
TEST_F(LinkLabel, FitsItsWindowToItsText) {
  struct Case {
    const char* name;
    DWORD style;
    int extraWidth, extraHeight;  // the window's size beyond the text's
    int left, width, top, height;  // expected: offsets from the old left and top, size beyond the text's
  } const cases[] = {
      {"left", SS_LEFT, 50, 20, 0, 0, 0, 0},
      {"right", SS_RIGHT, 50, 20, 50, 0, 0, 0},
      // 100 wide with text 61 wide: k = 19, 62 wide.
      {"centred, 39 wider", SS_CENTER, 39, 20, 19, 1, 0, 0},
      // 10 wide with text 15 wide: k = -2, grows by 2 on each side to 14.
      {"centred, 5 narrower", SS_CENTER, -5, 20, -2, -1, 0, 0},
      {"SS_SIMPLE is fitted as centred", SS_SIMPLE, 39, 20, 19, 1, 0, 0},
      // 20 high with text 13 high: k = 3, the top 3 lower, 14 high.
      {"centre-image, 7 higher", SS_LEFT | SS_CENTERIMAGE, 50, 7, 0, 0, 3, 1},
      {"centre-image, 3 lower", SS_LEFT | SS_CENTERIMAGE, 50, -3, 0, 0, -1, -1},
      {"right and centre-image", SS_RIGHT | SS_CENTERIMAGE, 50, 7, 50, 0, 3, 1},
  };
  CDialog host(IDD_MAIN);
  RunModalScript(host, {[&] {
    const std::string text = kAddress;
    // The text's extent in the link font, measured on a label fitted once.
    SIZE extent{};
    {
      TestLabel probe;
      probe.SubclassWindow(MakeStatic(host.m_hWnd, text.c_str(), SS_LEFT, {0, 0, 10, 10}));
      extent = TextExtent(probe.m_hWnd, text);
    }
    ASSERT_GT(extent.cx, 20);
    ASSERT_GT(extent.cy, 5);
    for (const Case& c : cases) {
      const RECT before{20, 120, 20 + extent.cx + c.extraWidth, 120 + extent.cy + c.extraHeight};
      TestLabel label;
      ASSERT_TRUE(label.SubclassWindow(MakeStatic(host.m_hWnd, text.c_str(), c.style, before)));
      const RECT after = RectInParent(label.m_hWnd);
      EXPECT_EQ(after.left, before.left + c.left) << c.name;
      EXPECT_EQ(after.right - after.left, extent.cx + c.width) << c.name;
      EXPECT_EQ(after.top, before.top + c.top) << c.name;
      EXPECT_EQ(after.bottom - after.top, extent.cy + c.height) << c.name;
    }
    host.EndDialog(IDOK);
  }});
}

// A new target changes what the tooltip shows, and refits to the unchanged
// window text; the tool's rectangle stays.
TEST_F(LinkLabel, SetTargetAfterSetUpRefitsToTheWindowText) {
  HostDialog host;
  RunModalScript(host, {[&] {
    const HWND window = host.link.m_hWnd;
    const RECT fitted = RectInParent(window);
    SetWindowPos(window, nullptr, fitted.left, fitted.top, 300, 40, SWP_NOZORDER);

    host.link.SetTarget("mailto:nekdo.jiny@orvel.example");
    EXPECT_EQ(WindowText(window), kAddress);
    EXPECT_EQ(host.link.TipText(), "mailto:nekdo.jiny@orvel.example");
    const RECT refitted = RectInParent(window);
    EXPECT_EQ(std::memcmp(&refitted, &fitted, sizeof fitted), 0);

    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = window;
    info.uId = 1;
    host.link.m_tip.SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.rect.right, fitted.right - fitted.left);
    host.EndDialog(IDOK);
  }});
}

TEST_F(LinkLabel, ChoosesTheColourByHoverThenVisited) {
  struct Case {
    BOOL hovering, visited;
    COLORREF colour;
  };
  TestLabel label;
  const COLORREF hover = GetSysColor(COLOR_HIGHLIGHT);
  ASSERT_NE(hover, kLinkColour);
  const Case cases[] = {
      {FALSE, FALSE, kLinkColour},
      {FALSE, TRUE, kVisitedColour},
      {TRUE, FALSE, hover},
      {TRUE, TRUE, hover},
  };
  for (const Case& c : cases) {
    label.m_bHovering = c.hovering;
    label.m_bVisited = c.visited;
    CDC dc;
    dc.m_hDC = GetDC(nullptr);
    const HBRUSH brush = label.CtlColor(&dc, CTLCOLOR_STATIC);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(SetTextColor(dc.m_hDC, 0), c.colour) << c.hovering << c.visited;
    EXPECT_EQ(SetBkMode(dc.m_hDC, OPAQUE), TRANSPARENT);
    ReleaseDC(nullptr, dc.m_hDC);
    dc.m_hDC = nullptr;
  }
}

// Each move, the hover state after it, and whether the label repaints at
// once (and in which colour).
TEST_F(LinkLabel, HoversUntilAMoveLeavesTheClientArea) {
  HostDialog host;
  RunModalScript(host, {[&] {
    TestLabel& label = host.link;
    RECT client;
    GetClientRect(label.m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    const COLORREF hover = GetSysColor(COLOR_HIGHLIGHT);
    struct Step {
      POINT point;
      BOOL hovering;     // after the move
      bool repaint;      // at once, before the move returns
      COLORREF colour;   // of that repaint
    } const steps[] = {
        {{w - 1, h - 1}, TRUE, true, hover},   // the first move sets hover
        {{0, 0}, TRUE, false, 0},              // inside: nothing happens
        {{w, 0}, FALSE, true, kLinkColour},    // x = width is outside
        {{w + 40, 0}, TRUE, true, hover},      // any move while away sets hover
        {{0, h}, FALSE, true, kLinkColour},    // y = height is outside
        {{3, 3}, TRUE, true, hover},
        {{-1, 3}, FALSE, true, kLinkColour},
    };
    for (const Step& s : steps) {
      const size_t paintedBefore = label.painted.size();
      SendMessageA(label.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(s.point.x), WORD(s.point.y)));
      const std::string at = std::to_string(s.point.x) + "," + std::to_string(s.point.y);
      EXPECT_EQ(label.m_bHovering, s.hovering) << at;
      EXPECT_EQ(GetCapture(), s.hovering ? label.m_hWnd : nullptr) << at;
      ASSERT_EQ(label.painted.size(), paintedBefore + (s.repaint ? 1 : 0)) << at;
      if (s.repaint) {
        EXPECT_EQ(label.painted.back(), s.colour) << at;
      }
    }
    host.EndDialog(IDOK);
  }});
}

// Through the pointer itself: over the label it shows the hand and, after a
// rest, the tooltip; leaving the label, or the dialog losing activation,
// reaches the label under capture as a move outside it and ends the hover.
TEST_F(LinkLabel, PointerLeavingOrDeactivationEndsTheHover) {
  HostDialog host;
  RunModalScript(host, {[&] {
    TestLabel& label = host.link;
    POINT over{3, 3};
    ClientToScreen(label.m_hWnd, &over);
    POINT away{10, 330};  // the dialog's own background, left of the buttons
    ClientToScreen(host.m_hWnd, &away);
    RECT client;
    GetClientRect(label.m_hWnd, &client);

    SetCursorPos(over.x, over.y);
    ASSERT_TRUE(PumpUntil([&] { return label.m_bHovering != FALSE; }));
    EXPECT_EQ(GetCapture(), label.m_hWnd);
    EXPECT_EQ(GetCursor(), label.m_hHandCursor);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(label.m_tip.m_hWnd) != FALSE; })) << "no tooltip";

    SetCursorPos(away.x, away.y);
    ASSERT_TRUE(PumpUntil([&] { return !label.m_bHovering; }));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(PtInRect(&client, label.moves.back())) << label.moves.back().x << "," << label.moves.back().y;
    EXPECT_FALSE(IsWindowVisible(label.m_tip.m_hWnd));
    EXPECT_EQ(label.painted.back(), kLinkColour);

    SetCursorPos(over.x + 1, over.y);
    ASSERT_TRUE(PumpUntil([&] { return label.m_bHovering != FALSE; }));
    const HWND other = CreateWindowExA(0, "static", "", WS_POPUP, 700, 500, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(other, SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return !label.m_bHovering; })) << "the hover outlived the dialog's activation";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(PtInRect(&client, label.moves.back()));
    DestroyWindow(other);
    host.EndDialog(IDOK);
  }});
}

// What the fake shell saw and answers.
struct FakeShell {
  static inline int calls = 0;
  static inline std::string file;
  static inline int show = -1;
  static inline UINT_PTR answer = 42;
  static HINSTANCE Open(HWND, LPCSTR, LPCSTR target, LPCSTR, LPCSTR, int showCmd) {
    ++calls;
    file = target ? target : "";
    show = showCmd;
    return reinterpret_cast<HINSTANCE>(answer);
  }
};

std::vector<UINT> g_beeps;
BOOL RecordBeep(UINT type) {
  g_beeps.push_back(type);
  return TRUE;
}

// A successful click marks the label visited and repaints it; a failed one
// beeps, tells why, and clears the flag without asking for a repaint, so the
// next repaint shows the link colour again.
TEST_F(LinkLabel, ClickOpensTheTargetOrBeepsAndTellsWhy) {
  TempDir dir;
  setenv("ORVEL_REGISTRY", dir.Write("registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n").c_str(), 1);
  const ShellExecuteHandler previousShell = SetShellExecuteHandler(&FakeShell::Open);
  const MessageBeepHandler previousBeep = SetMessageBeepHandler(&RecordBeep);
  FakeShell::calls = 0;
  g_beeps.clear();
  BoxRecorder boxes;

  HostDialog host;
  RunModalScript(host, {[&] {
    TestLabel& label = host.link;
    label.SetTarget(kMailto);
    auto click = [&] { SendMessageA(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); };

    FakeShell::answer = 42;
    click();
    EXPECT_EQ(FakeShell::calls, 1);
    EXPECT_EQ(FakeShell::file, kMailto);
    EXPECT_EQ(FakeShell::show, SW_SHOW);
    EXPECT_TRUE(label.m_bVisited);
    EXPECT_TRUE(PumpUntil([&] { return !label.painted.empty() && label.painted.back() == kVisitedColour; }));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(g_beeps.empty());

    FakeShell::answer = SE_ERR_NOASSOC;
    const size_t paintedBefore = label.painted.size();
    click();
    EXPECT_EQ(FakeShell::calls, 2);
    EXPECT_FALSE(label.m_bVisited);
    EXPECT_EQ(g_beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(host.RepaintsDone());
    EXPECT_EQ(label.painted.size(), paintedBefore) << "a failed click asked for a repaint";
    Repaint(label.m_hWnd);
    ASSERT_GT(label.painted.size(), paintedBefore);
    EXPECT_EQ(label.painted.back(), kLinkColour);
    host.EndDialog(IDOK);
  }});
  SetMessageBeepHandler(previousBeep);
  SetShellExecuteHandler(previousShell);
  unsetenv("ORVEL_REGISTRY");
}

// The process ids a launcher wrote into `log`, one a line.
std::vector<pid_t> Launched(const std::string& log) {
  std::vector<pid_t> pids;
  std::ifstream in(log);
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  return pids;
}

// A launcher that hangs keeps the window busy for the whole wait. The clicks
// the user makes meanwhile wait in the window system's queue; they are
// dropped, not carried out one after another once the window answers, each
// starting another launcher and another wait. A click after the wait opens
// again, and the one click does what any click does.
TEST_F(LinkLabel, ClicksMadeWhileAnOpenIsUnderWayAreDropped) {
  TempDir dir;
  const std::string log = dir.path() + "/launched";
  const std::string launcher = dir.Write("bin/xdg-open", "#!/bin/sh\necho $$ >>'" + log + "'\nexec sleep 60\n");
  ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
  const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (dir.path() + "/bin:" + path).c_str(), 1);
  unsetenv("ORVEL_XDG_OPEN");
  setenv("ORVEL_REGISTRY", dir.Write("registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n").c_str(), 1);
  const ShellExecuteHandler previousShell = SetShellExecuteHandler(nullptr);
  const MessageBeepHandler previousBeep = SetMessageBeepHandler(&RecordBeep);
  g_beeps.clear();
  BoxRecorder boxes;

  HostDialog host;
  RunModalScript(host, {[&] {
    TestLabel& label = host.link;
    label.SetTarget(kMailto);
    QWidget* widget = layer::Find(label.m_hWnd)->widget;
    ASSERT_NE(widget, nullptr);
    const auto clicks = [&](int count) {
      std::vector<QEvent*> events;
      for (int i = 0; i < count; ++i)
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
          events.push_back(new QMouseEvent(type, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                                           type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                           Qt::NoModifier));
      return events;
    };

    // Three more clicks, queued by another thread as soon as the launcher of
    // the first one runs, while the UI thread waits for it.
    std::atomic<bool> queued{false};
    std::thread user([&, events = clicks(3)] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
      while (Launched(log).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      for (QEvent* e : events) QCoreApplication::postEvent(widget, e);
      queued = true;
    });
    SendMessageA(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    const bool queuedDuringTheWait = queued;
    user.join();
    ASSERT_TRUE(queuedDuringTheWait) << "the clicks came only after the wait";
    EXPECT_TRUE(PumpQueued());
    EXPECT_EQ(Launched(log).size(), 1u);
    EXPECT_TRUE(label.m_bVisited) << "a launcher still running counts as started";
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(g_beeps.empty());

    for (QEvent* e : clicks(1)) QCoreApplication::postEvent(widget, e);
    EXPECT_TRUE(PumpUntil([&] { return Launched(log).size() == 2; }));
    EXPECT_TRUE(PumpQueued());
    EXPECT_EQ(Launched(log).size(), 2u);
    host.EndDialog(IDOK);
  }});
  for (pid_t pid : Launched(log)) kill(pid, SIGTERM);
  SetMessageBeepHandler(previousBeep);
  SetShellExecuteHandler(previousShell);
  setenv("PATH", path.c_str(), 1);
  unsetenv("ORVEL_REGISTRY");
}

// Only the clicks waiting at the busy loop's level are dropped: what the
// wait's end carries out may open a box or a dialog, whose own loop still
// takes clicks.
TEST_F(LinkLabel, ClicksInALoopOpenedAfterTheWaitStillCount) {
  const ShellExecuteHandler previousShell = SetShellExecuteHandler(&FakeShell::Open);
  FakeShell::calls = 0;
  FakeShell::answer = 42;
  HostDialog host;
  RunModalScript(host, {[&] {
    TestLabel& label = host.link;
    QWidget* widget = layer::Find(label.m_hWnd)->widget;
    ASSERT_NE(widget, nullptr);
    const auto click = [&] {
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            widget, new QMouseEvent(type, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    };
    click();  // made while busy: dropped
    bool nestedLoopRan = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          QEventLoop loop;  // as a box or a dialog runs its own
          click();
          QTimer::singleShot(200, &loop, &QEventLoop::quit);
          loop.exec();
          nestedLoopRan = true;
        },
        Qt::QueuedConnection);
    DiscardClicksMadeWhileBusy();
    EXPECT_TRUE(nestedLoopRan);
    EXPECT_EQ(FakeShell::calls, 1) << "the click in the nested loop opens, the one made while busy does not";
    EXPECT_TRUE(PumpQueued());
    EXPECT_EQ(FakeShell::calls, 1);
    host.EndDialog(IDOK);
  }});
  SetShellExecuteHandler(previousShell);
}

// The main dialog's link shows the bare address, fitted and underlined, and
// opens the mailto: form of it.
TEST_F(LinkLabel, MainDialogLinkOpensTheMailtoTarget) {
  const ShellExecuteHandler previousShell = SetShellExecuteHandler(&FakeShell::Open);
  FakeShell::calls = 0;
  FakeShell::answer = 42;
  CFileCheckDlg dlg;
  RunModalScript(dlg, {[&] {
    const HWND link = GetDlgItem(dlg.m_hWnd, IDC_SUPPORT_LINK);
    EXPECT_EQ(link, dlg.m_supportLink.m_hWnd);
    EXPECT_EQ(WindowText(link), kAddress);
    EXPECT_TRUE(GetWindowLongA(link, GWL_STYLE) & SS_NOTIFY);
    EXPECT_EQ(FontOf(link).lfUnderline, 1);
    const SIZE extent = TextExtent(link, kAddress);
    const RECT r = RectInParent(link);
    RECT expected{0, 0, 109, 31};
    MapDialogRect(dlg.m_hWnd, &expected);
    EXPECT_EQ(r.left, expected.right);
    EXPECT_EQ(r.top, expected.bottom);
    EXPECT_EQ(r.right - r.left, extent.cx);
    EXPECT_EQ(r.bottom - r.top, extent.cy);

    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(FakeShell::calls, 1);
    EXPECT_EQ(FakeShell::file, kMailto);
    dlg.EndDialog(IDCANCEL);
  }});
  SetShellExecuteHandler(previousShell);
}

// Destroyed with its window still open, the label takes the window, the
// tooltip, its font and its pointer with it.
TEST_F(LinkLabel, DestructionTakesWindowTooltipFontAndPointer) {
  CDialog host(IDD_MAIN);
  RunModalScript(host, {[&] {
    const HWND window = MakeStatic(host.m_hWnd, kAddress, SS_LEFT, {10, 100, 200, 120});
    HWND tip{};
    HGDIOBJ font{};
    HCURSOR hand{};
    {
      TestLabel label;
      ASSERT_TRUE(label.SubclassWindow(window));
      tip = label.m_tip.m_hWnd;
      font = label.m_fontLink.GetSafeHandle();
      hand = label.m_hHandCursor;
      ASSERT_TRUE(IsWindow(tip));
      ASSERT_NE(font, nullptr);
      ASSERT_NE(hand, nullptr);
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(tip));
    LOGFONTA lf;
    EXPECT_EQ(GetObjectA(font, int(sizeof lf), &lf), 0) << "the link font outlived the label";
    EXPECT_FALSE(DestroyCursor(hand)) << "the pointer copy outlived the label";
    host.EndDialog(IDOK);
  }});
}

}  // namespace
