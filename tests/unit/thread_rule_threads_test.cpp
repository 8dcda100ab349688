// The layer's rule for calls from a thread other than the UI thread, as its
// headers write it: a function marked "any thread" answers a worker what it
// answers the UI thread; one marked "UI thread only" answers a worker with
// its failure value at once, while on the UI thread it does its work. Each row is called on a worker, then on the UI thread, with
// the same window state; under ThreadSanitizer this also shows that the
// worker's calls touch nothing the UI thread owns.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/afx/afxwin.h"
#include "platform/qt/ui_calls.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "platform/win/styles.h"
#include "platform/win/version.h"
#include "res/resource.h"
#include "tests/support/box_recorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/ui.h"

namespace {

// Chooses the check the test loop applies: kAnyThread wants one answer from both threads,
// kUiThreadOnly wants the failure value from the worker and something else from the UI thread.
enum Rule { kAnyThread, kUiThreadOnly };

// One call under test. `call` runs twice on the same windows, worker first, so a row whose answer
// would depend on the state before it has to set that state itself. The calls capture the
// fixture's `this`, so rows must not outlive the test that built them.
struct Row {
  const char* name;
  Rule rule;
  std::function<LRESULT()> call;
  // 0 covers null handles, FALSE and zero counts. A function that fails with another value has it
  // in its row: -1 for GetMenuItemCount, CLR_INVALID for SetTextColor.
  LRESULT failed = 0;  // the answer elsewhere, for kUiThreadOnly
};

// Runs `call` on a worker while the UI thread carries out what it asks for.
LRESULT OnWorker(const std::function<LRESULT()>& call) {
  std::atomic<bool> done{false};
  LRESULT answer = 0;
  std::thread worker([&] {
    answer = call();
    done = true;
  });
  // The UI thread has to keep pumping here: a call that the worker hands over to it would wait for
  // good if this thread went straight to join(). The join also makes the plain `answer` readable,
  // as the worker wrote it before it ended.
  const bool finished = PumpUntil([&] { return done.load(); });
  worker.join();
  EXPECT_TRUE(finished);
  return answer;
}

// Answers the save dialog in the user's place: writes a path, cut to the caller's buffer by
// nMaxFile, and returns TRUE, so that GetSaveFileNameA on the UI thread does not give its failure
// value.
BOOL ChooseReport(OPENFILENAMEA* ofn) {
  std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "/tmp/report.txt");
  return TRUE;
}

BOOL Beep(UINT) { return TRUE; }

// Holds what the rows act on: windows, a menu, a device context, icon, cursors, fonts and a file.
// SetUp makes them on the UI thread before a worker starts, and rows then read the members from
// both threads without a lock, which works because nothing assigns them while a worker runs.
class ThreadRule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }

  void SetUp() override {
    m_dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
    ASSERT_TRUE(IsWindow(m_dialog));
    ShowWindow(m_dialog, SW_SHOW);
    m_list.m_hWnd = GetDlgItem(m_dialog, IDC_FILE_LIST);
    m_label = GetDlgItem(m_dialog, IDC_SUPPORT_LINK);
    m_button = GetDlgItem(m_dialog, IDC_START_CHECK);
    for (int c = 0; c < 4; ++c) m_list.InsertColumn(c, "column");
    // The InsertItem row runs once on each thread, so these two items have become four when the
    // CListCtrl::GetItemCount row asks, and both threads must say 4.
    m_list.InsertItem(0, "first.dll");
    m_list.InsertItem(1, "second.dll");
    m_about = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_ABOUT), m_dialog, nullptr, 0);
    m_spare = CreateWindowExA(0, "static", "spare", WS_CHILD, 0, 0, 10, 10, m_dialog, nullptr, nullptr, nullptr);
    m_menu = GetSystemMenu(m_dialog, FALSE);
    m_dc = GetDC(m_label);
    m_icon = LoadIconA(nullptr, MAKEINTRESOURCEA(IDR_MAINICON));
    m_hand = LoadCursorA(nullptr, IDC_HAND);
    m_handCopy = CopyIcon(m_hand);
    m_stockFont = GetStockObject(DEFAULT_GUI_FONT);
    GetObjectA(m_stockFont, int(sizeof m_logFont), &m_logFont);
    // Made to be deleted: the DeleteObject row frees it, so TearDown does not.
    m_font = CreateFontIndirectA(&m_logFont);
    // A missing handle has to stop the test here. With a null window, a kAnyThread function could
    // fail alike on both threads and its row would pass without showing anything.
    ASSERT_TRUE(m_about && m_spare && m_menu && m_dc && m_icon && m_hand && m_handCopy && m_font);
    // Fourteen bytes, the size the file information row reads on both threads. As this is no PE
    // image, the version row gets 0 on both.
    m_file = m_dir.Write("Dezadovu Shared/plain.dll", "not a PE image");
  }

  void TearDown() override {
    ReleaseDC(m_label, m_dc);
    DestroyCursor(m_handCopy);
    // m_list only borrowed the handle of a control the dialog owns. As a member it is destroyed
    // after TearDown, and must not be left with the handle of a destroyed window.
    m_list.m_hWnd = nullptr;
    DestroyWindow(m_dialog);
  }

  std::vector<Row> Rows();

  HWND m_dialog{}, m_label{}, m_button{}, m_about{}, m_spare{};
  CListCtrl m_list;
  HMENU m_menu{};
  HDC m_dc{};
  HICON m_icon{};
  HCURSOR m_hand{}, m_handCopy{};
  HGDIOBJ m_stockFont{};
  LOGFONTA m_logFont{};
  HFONT m_font{};
  TempDir m_dir;
  std::string m_file;
};

// Lets rows compare handles as numbers. A null handle becomes 0, which is the default `failed`.
LRESULT Handle(const void* handle) { return LRESULT(handle); }

std::vector<Row> ThreadRule::Rows() {
  const HWND list = m_list.m_hWnd;
  // The order matters, as the rows share the fixture's windows and leave their effects to the rows
  // after them. Items are inserted before the rows that read them, and DeleteAllItems follows
  // those. SetWindowPos and MoveWindow use m_spare long before DestroyWindow ends it. A new row
  // belongs before any row that takes away what it needs.
  return {
      // platform/win/window.h
      {"IsWindow", kAnyThread, [=, this] { return IsWindow(list); }},
      {"SendMessageA", kAnyThread, [=, this] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }},
      {"PostMessageA", kAnyThread, [=, this] { return PostMessageA(list, WM_NULL, 0, 0); }},
      {"SetWindowLongA", kAnyThread,
       [=, this] {
         // SetWindowLongA returns the value it replaces. Storing 5 first makes the second call
         // return 5 on either thread; without it the worker would get the original value and the
         // UI thread the worker's 6.
         SetWindowLongA(m_dialog, GWLP_USERDATA, 5);
         return SetWindowLongA(m_dialog, GWLP_USERDATA, 6);
       }},
      {"GetWindowLongA", kAnyThread, [=, this] { return GetWindowLongA(list, GWL_STYLE); }},
      {"SetWindowLongPtrA", kAnyThread,
       [=, this] {
         // Stores the procedure that is already there: the replaced value is the same on both
         // threads, and the list goes on working.
         const LONG_PTR proc = GetWindowLongPtrA(list, GWLP_WNDPROC);
         return SetWindowLongPtrA(list, GWLP_WNDPROC, proc);
       }},
      {"GetWindowTextA", kAnyThread,
       [=, this] {
         char text[64];
         return GetWindowTextA(m_label, text, sizeof text);
       }},
      {"GetWindowTextLengthA", kAnyThread, [=, this] { return GetWindowTextLengthA(m_label); }},
      {"SetWindowTextA", kAnyThread, [=, this] { return SetWindowTextA(m_button, "Zahajit"); }},
      {"GetParent", kAnyThread, [=, this] { return Handle(GetParent(list)); }},
      {"GetWindow", kAnyThread, [=, this] { return Handle(GetWindow(m_dialog, GW_CHILD)); }},
      {"GetDlgItem", kAnyThread, [=, this] { return Handle(GetDlgItem(m_dialog, IDC_SAVE)); }},
      {"GetDlgCtrlID", kAnyThread, [=, this] { return GetDlgCtrlID(list); }},
      {"GetClientRect", kAnyThread,
       [=, this] {
         RECT r{};
         return GetClientRect(list, &r) ? LRESULT(r.right) : -1;
       }},
      {"GetWindowRect", kAnyThread,
       [=, this] {
         RECT r{};
         return GetWindowRect(list, &r) ? LRESULT(r.right - r.left) : -1;
       }},
      {"ScreenToClient", kAnyThread,
       [=, this] {
         // The answer depends on where the window stands, so the row counts on the dialog not
         // moving between the two calls; so does ClientToScreen below.
         POINT p{500, 500};
         return ScreenToClient(list, &p) ? LRESULT(p.x) : -1;
       }},
      {"ClientToScreen", kAnyThread,
       [=, this] {
         POINT p{5, 5};
         return ClientToScreen(list, &p) ? LRESULT(p.y) : -1;
       }},
      {"SetWindowPos", kAnyThread, [=, this] { return SetWindowPos(m_spare, nullptr, 1, 2, 30, 40, SWP_NOZORDER); }},
      {"MoveWindow", kAnyThread, [=, this] { return MoveWindow(m_spare, 1, 2, 30, 40, TRUE); }},
      {"ShowWindow", kAnyThread, [=, this] { return ShowWindow(m_dialog, SW_SHOW); }},
      {"IsWindowVisible", kAnyThread, [=, this] { return IsWindowVisible(list); }},
      {"IsIconic", kAnyThread, [=, this] { return IsIconic(m_dialog); }},
      {"EnableWindow", kAnyThread, [=, this] { return EnableWindow(m_button, TRUE); }},
      {"IsWindowEnabled", kAnyThread, [=, this] { return IsWindowEnabled(m_button); }},
      {"SetFocus", kAnyThread,
       [=, this] {
         // SetFocus returns the window that had the focus before. The first call makes that the
         // list, so the second gives the same answer on both threads.
         SetFocus(list);
         return Handle(SetFocus(list));
       }},
      {"GetFocus", kAnyThread, [=, this] { return Handle(GetFocus()); }},
      {"GetActiveWindow", kAnyThread, [=, this] { return Handle(GetActiveWindow()); }},
      {"InvalidateRect", kAnyThread, [=, this] { return InvalidateRect(list, nullptr, TRUE); }},
      {"UpdateWindow", kAnyThread, [=, this] { return UpdateWindow(list); }},
      {"RedrawWindow", kAnyThread, [=, this] { return RedrawWindow(m_label, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
      {"SetTimer and KillTimer", kAnyThread,
       [=, this] { return LRESULT(SetTimer(m_dialog, 7, 60000, nullptr) == 7 && KillTimer(m_dialog, 7)); }},
      {"CreateWindowExA", kUiThreadOnly,
       [=, this] {
         HWND h = CreateWindowExA(0, "static", "x", WS_CHILD, 0, 0, 5, 5, m_dialog, nullptr, nullptr, nullptr);
         DestroyWindow(h);
         return Handle(h);
       }},
      {"DefWindowProcA", kUiThreadOnly, [=, this] { return DefWindowProcA(m_label, WM_GETTEXTLENGTH, 0, 0); }},
      {"CallWindowProcA", kUiThreadOnly, [=, this] { return CallWindowProcA(&DefWindowProcA, m_label, WM_GETTEXTLENGTH, 0, 0); }},
      {"CreateDialogParamA", kUiThreadOnly,
       [=, this] {
         HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_ABOUT), m_dialog, nullptr, 0);
         DestroyWindow(h);
         return Handle(h);
       }},
      {"EndDialog", kUiThreadOnly, [=, this] { return EndDialog(m_about, IDOK); }},
      {"DefDlgProcA", kUiThreadOnly, [=, this] { return DefDlgProcA(m_dialog, WM_GETTEXTLENGTH, 0, 0); }},
      {"IsDialogMessageA", kUiThreadOnly,
       [=, this] {
         // A Tab press made by hand, which a dialog takes as a move to the next control; that
         // gives the UI thread its nonzero answer. The focus may change here, after the rows that
         // ask for it.
         MSG msg{list, WM_KEYDOWN, VK_TAB, 0, 0, {}};
         return IsDialogMessageA(m_dialog, &msg);
       }},
      {"MapDialogRect", kUiThreadOnly,
       [=, this] {
         // Four horizontal dialog units make one base unit, the average character width, so
         // `right` becomes that width in pixels and is not 0 on success.
         RECT r{0, 0, 4, 8};
         return MapDialogRect(m_dialog, &r) ? LRESULT(r.right) : 0;
       }},
      {"GetNextDlgTabItem", kUiThreadOnly, [=, this] { return Handle(GetNextDlgTabItem(m_dialog, nullptr, FALSE)); }},
      {"GetSystemMenu", kUiThreadOnly, [=, this] { return Handle(GetSystemMenu(m_dialog, FALSE)); }},
      {"AppendMenuA", kUiThreadOnly, [=, this] { return AppendMenuA(m_menu, MF_STRING, 0x20, "Entry"); }},
      {"GetMenuItemCount", kUiThreadOnly, [=, this] { return GetMenuItemCount(m_menu); }, -1},
      // platform/win/gdi.h
      {"BeginPaint and EndPaint", kUiThreadOnly,
       [=, this] {
         PAINTSTRUCT paint;
         // A null context ends the && before EndPaint, so a refused BeginPaint gives 0. After a
         // successful one EndPaint has to follow, as the two calls come in pairs.
         HDC dc = BeginPaint(m_label, &paint);
         return LRESULT(dc && EndPaint(m_label, &paint));
       }},
      {"GetDC and ReleaseDC", kUiThreadOnly,
       [=, this] {
         HDC dc = GetDC(m_label);
         return LRESULT(dc && ReleaseDC(m_label, dc));
       }},
      {"GetStockObject", kUiThreadOnly, [=, this] { return Handle(GetStockObject(NULL_BRUSH)); }},
      {"SelectObject", kUiThreadOnly, [=, this] { return Handle(SelectObject(m_dc, m_stockFont)); }},
      {"GetObjectA", kUiThreadOnly,
       [=, this] {
         LOGFONTA font;
         return GetObjectA(m_stockFont, int(sizeof font), &font);
       }},
      {"CreateFontIndirectA", kUiThreadOnly,
       [=, this] {
         HFONT font = CreateFontIndirectA(&m_logFont);
         DeleteObject(reinterpret_cast<HGDIOBJ>(font));
         return Handle(font);
       }},
      {"SetTextColor", kUiThreadOnly, [=, this] { return SetTextColor(m_dc, RGB(1, 2, 3)); }, CLR_INVALID},
      {"SetBkMode", kUiThreadOnly, [=, this] { return SetBkMode(m_dc, TRANSPARENT); }},
      {"GetTextExtentPoint32A", kUiThreadOnly,
       [=, this] {
         SIZE size{};
         return GetTextExtentPoint32A(m_dc, "podpora", 7, &size) ? LRESULT(size.cx) : 0;
       }},
      {"DrawIcon", kUiThreadOnly, [=, this] { return DrawIcon(m_dc, 0, 0, m_icon); }},
      {"LoadIconA", kUiThreadOnly, [=, this] { return Handle(LoadIconA(nullptr, MAKEINTRESOURCEA(IDR_MAINICON))); }},
      {"GetSysColor", kAnyThread, [=, this] { return LRESULT(GetSysColor(COLOR_HIGHLIGHT)); }},
      {"GetSystemMetrics", kAnyThread, [=, this] { return GetSystemMetrics(SM_CXICON); }},
      // platform/win/mouse.h
      {"SetCapture", kUiThreadOnly,
       [=, this] {
         // SetCapture returns the window that held the capture before, null if there was none. The
         // first call makes that the label, so the second has a nonzero answer on the UI thread.
         // Releasing it leaves the mouse free for the rows after.
         SetCapture(m_label);
         HWND previous = SetCapture(m_label);
         ReleaseCapture();
         return Handle(previous);
       }},
      {"ReleaseCapture", kUiThreadOnly, [=, this] { return ReleaseCapture(); }},
      {"LoadCursorA", kUiThreadOnly, [=, this] { return Handle(LoadCursorA(nullptr, IDC_HAND)); }},
      {"CopyIcon", kUiThreadOnly,
       [=, this] {
         HCURSOR copy = CopyIcon(m_hand);
         DestroyCursor(copy);
         return Handle(copy);
       }},
      {"SetCursor", kUiThreadOnly,
       [=, this] {
         // SetCursor returns the cursor it replaces, which may be null the first time. The second
         // call replaces m_hand, so its answer cannot be mistaken for a failure.
         SetCursor(m_hand);
         return Handle(SetCursor(m_hand));
       }},
      // platform/win/msgbox.h, commdlg.h
      {"MessageBoxA", kAnyThread, [=, this] { return MessageBoxA(m_dialog, "Hotovo", "Informace", MB_OK); }},
      {"MessageBeep", kUiThreadOnly, [=, this] { return MessageBeep(MB_ICONEXCLAMATION); }},
      {"GetSaveFileNameA", kUiThreadOnly,
       [=, this] {
         char path[MAX_PATH] = "orvel-diag";
         OPENFILENAMEA ofn{};
         ofn.lStructSize = sizeof ofn;
         ofn.lpstrFile = path;
         ofn.nMaxFile = sizeof path;
         return GetSaveFileNameA(&ofn);
       }},
      // The class library's members the system calls on windows.
      {"CListCtrl::InsertItem", kAnyThread, [=, this] { return m_list.InsertItem(0, "third.dll"); }},
      {"CListCtrl::SetItemText", kAnyThread, [=, this] { return m_list.SetItemText(0, 1, "1.0.0.1"); }},
      {"CListCtrl::GetItemText", kAnyThread, [=, this] { return m_list.GetItemText(1, 0).GetLength(); }},
      {"CListCtrl::GetItemCount", kAnyThread, [=, this] { return m_list.GetItemCount(); }},
      {"CHeaderCtrl::GetItemCount", kAnyThread, [=, this] { return m_list.GetHeaderCtrl()->GetItemCount(); }},
      {"CHeaderCtrl::GetItem", kAnyThread,
       [=, this] {
         // SetUp titled this column "column", so success gives 6. The buffer starts empty, so
         // strlen finds a terminator even if nothing was copied.
         char title[32] = "";
         HDITEMA item{};
         item.mask = HDI_TEXT;
         item.pszText = title;
         item.cchTextMax = sizeof title;
         return m_list.GetHeaderCtrl()->GetItem(0, &item) ? LRESULT(std::strlen(title)) : 0;
       }},
      {"CListCtrl::SetColumnWidth", kAnyThread, [=, this] { return m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER); }},
      {"CWnd::GetFont", kAnyThread, [=, this] { return Handle(CWnd::FromHandle(m_label)->GetFont()->m_hObject); }},
      {"CListCtrl::DeleteAllItems", kAnyThread, [=, this] { return m_list.DeleteAllItems(); }},
      // What the scan does besides its windows: on the calling thread.
      {"the registry", kAnyThread,
       [=, this] {
         HKEY key = nullptr;
         // The error code is what the threads compare, so the row holds even where the key does
         // not exist.
         const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                                           KEY_READ, &key);
         if (opened == ERROR_SUCCESS) RegCloseKey(key);
         return LRESULT(opened);
       }},
      {"the folder", kAnyThread,
       [=, this] {
         WIN32_FIND_DATAA data;
         HANDLE search = FindFirstFileA((m_dir.path() + "/Dezadovu Shared/*.*").c_str(), &data);
         int found = 0;
         if (search != INVALID_HANDLE_VALUE) {
           do ++found;
           while (FindNextFileA(search, &data));
           FindClose(search);
         }
         return LRESULT(found);
       }},
      {"a file's information", kAnyThread,
       [=, this] {
         HANDLE file = CreateFileA(m_file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         BY_HANDLE_FILE_INFORMATION info{};
         SYSTEMTIME time{};
         const BOOL read = GetFileInformationByHandle(file, &info) && FileTimeToSystemTime(&info.ftCreationTime, &time);
         CloseHandle(file);
         return read ? LRESULT(info.nFileSizeLow) : -1;
       }},
      {"a file's version", kAnyThread,
       [=, this] {
         DWORD handle = 0;
         return LRESULT(GetFileVersionInfoSizeA(m_file.c_str(), &handle));
       }},
      // Last: the font and the window go on the UI thread.
      {"DeleteObject", kUiThreadOnly, [=, this] { return DeleteObject(reinterpret_cast<HGDIOBJ>(m_font)); }},
      {"DestroyWindow", kUiThreadOnly, [=, this] { return DestroyWindow(m_spare); }},
  };
}

TEST_F(ThreadRule, EachFunctionAnswersAWorkerAsItsHeaderSays) {
  BoxRecorder boxes;
  // Both setters return the handler they replace, which goes back at the end. The EXPECT checks in
  // the loop do not leave the function, so the restoring lines are reached.
  const FileDialogHandler dialogs = SetFileDialogHandler(&ChooseReport);
  const MessageBeepHandler beeps = SetMessageBeepHandler(&Beep);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // The worker goes first so that its refusal can have no other cause than the thread.
    // DeleteObject shows why: the worker must get 0 while m_font still exists, and the UI thread
    // then deletes it. The other way round, the worker would ask for a font already gone, and its
    // 0 would prove nothing.
    const LRESULT elsewhere = OnWorker(row.call);
    const LRESULT here = row.call();
    if (row.rule == kAnyThread) {
      EXPECT_EQ(elsewhere, here);
    } else {
      EXPECT_EQ(elsewhere, row.failed);
      EXPECT_NE(here, row.failed) << "the row shows nothing: the UI thread fails too";
    }
  }
  SetFileDialogHandler(dialogs);
  SetMessageBeepHandler(beeps);
}

// A "UI thread only" call on another thread still fails as its header says,
// and debug and sanitizer builds tell the developer once for each place that
// refused one. In a child of its own, where no UI thread runs at all.
TEST(ThreadRuleMisuse, IsToldOnceOnStandardErrorInDebugAndSanitizerBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no UI thread
  TempDir dir;
  // The child turns its standard error into this file, so that it can read its own lines back and
  // judge them before it exits.
  const std::string told = dir.path() + "/stderr";
  // The exit code tells what went wrong: 2 for no redirection, 3 for a call that did not give its
  // failure value, 4 for lines in a build that should be silent, 5 for the wrong lines. Six
  // refused calls to three functions must leave three lines. The pattern is empty because the
  // messages go to the file.
  EXPECT_EXIT(
      {
        if (!std::freopen(told.c_str(), "w", stderr)) _exit(2);
        OPENFILENAMEA ofn{};
        for (int i = 0; i < 3; ++i)
          if (GetSaveFileNameA(&ofn) != FALSE) _exit(3);
        // A device context's functions are each told by their own name, not
        // once for the helper they share.
        for (int i = 0; i < 2; ++i)
          if (SelectObject(nullptr, nullptr) != nullptr) _exit(3);
        if (SetTextColor(nullptr, 0) != CLR_INVALID) _exit(3);
        std::fflush(stderr);
        std::ifstream in(told);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (!layer::kOffUiThreadCallsReported) _exit(lines.empty() ? 0 : 4);
        _exit(lines.size() == 3 && lines[0].find(": GetSaveFileNameA (") != std::string::npos &&
                      lines[0].find("UI thread only") != std::string::npos &&
                      lines[1].find(": SelectObject (") != std::string::npos &&
                      lines[2].find(": SetTextColor (") != std::string::npos
                  ? 0
                  : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
