// The main dialog as it starts and as it closes.
#include <gtest/gtest.h>

#include "app/file_check_dlg.h"
#include "platform/win/codepage.h"
#include "platform/win/threads.h"
#include "res/resource.h"
#include "scan/file_columns.h"
#include "tests/support/ui.h"

namespace {

class MainDialog : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before the first test creates a window.
  static void SetUpTestSuite() { StartWindowSystem(); }
};

// The mask names the fields to fetch, and the title is copied into the local buffer. A failed call
// is reported but does not end the test; fmt and width are then 0, because the structure starts
// zeroed.
std::string HeaderTitle(CHeaderCtrl* header, int column, int* fmt, int* width) {
  char text[128] = {};
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  EXPECT_TRUE(header->GetItem(column, &item));
  *fmt = item.fmt;
  *width = item.cxy;
  return text;
}

int TextWidth(HWND window, const std::string& text) {
  HDC dc = GetDC(window);
  // A fresh device context has the system's default font, so the window's own font is selected
  // first; otherwise the width would not match what the window draws.
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  ReleaseDC(window, dc);
  return size.cx;
}

TEST_F(MainDialog, StartsAsItsTemplateAndInitialisationSay) {
  CFileCheckDlg dlg;
  // The script runs while the dialog is open in its modal loop, so window handles exist only
  // inside it. It has to call EndDialog, whose argument becomes the result checked at the end.
  const INT_PTR result = RunModalScript(dlg, {[&] {
    const HWND dialog = dlg.m_hWnd;
    EXPECT_EQ(WindowText(dialog), "ORVEL Diagnostika");
    RECT client;
    GetClientRect(dialog, &client);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height: 340 * 7 / 4 = 595 and 215 * 13 / 8 = 349, with the fraction dropped.
    EXPECT_EQ(client.right, 595);  // 340 x 215 dialog units of 7 x 13 pixels
    EXPECT_EQ(client.bottom, 349);

    // The controls in template order, which is the tab order.
    const std::vector<HWND> children = ChildrenOf(dialog);
    // Fatal if it fails, because the loop below indexes two arrays of six by child number.
    ASSERT_EQ(children.size(), 6u);
    const int ids[] = {IDCANCEL, IDC_SAVE, IDC_START_CHECK, IDC_STATIC, IDC_FILE_LIST, IDC_SUPPORT_LINK};
    const char* texts[] = {"Zavřít", "Uložit", "Zahájit kontrolu", nullptr, "List1", ORVEL_SUPPORT_ADDRESS};
    for (size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(GetDlgCtrlID(children[i]), ids[i]);
      if (texts[i]) {
        // The literals are UTF-8 while the windows hold code page 1250 text, so they are converted
        // before comparing. The null entry skips the introduction, whose text has its own test.
        EXPECT_EQ(WindowText(children[i]), Cp1250FromUtf8(texts[i]));
      }
    }
    EXPECT_EQ(dlg.m_fileList.m_hWnd, GetDlgItem(dialog, IDC_FILE_LIST));
    EXPECT_EQ(dlg.m_supportLink.m_hWnd, GetDlgItem(dialog, IDC_SUPPORT_LINK));

    // Focus on "Zavřít"; full-row selection and nothing else.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    EXPECT_EQ(dlg.m_fileList.GetExtendedStyle(), LVS_EX_FULLROWSELECT);

    // Four empty left-aligned columns, each as wide as its title, the last
    // filling the rest of the list.
    EXPECT_EQ(dlg.m_fileList.GetItemCount(), 0);
    CHeaderCtrl* header = dlg.m_fileList.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetItemCount(), 4);
    const char* titles[] = {"Název souboru", "Verze souboru", "Velikost", "Datum"};
    int total = 0;
    for (int c = 0; c < 4; ++c) {
      int fmt = 0, width = 0;
      const std::string title = Cp1250FromUtf8(titles[c]);
      EXPECT_EQ(HeaderTitle(header, c, &fmt, &width), title);
      EXPECT_EQ(fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
      const int textWidth = TextWidth(dlg.m_fileList.m_hWnd, title);
      EXPECT_GE(width, textWidth) << title;
      // The first three columns may exceed their title by up to 30 pixels of padding. The last has
      // no upper limit here; the sum of the widths pins it instead.
      if (c < 3) {
        EXPECT_LE(width, textWidth + 30) << title;
      }
      total += width;
    }
    RECT listClient;
    GetClientRect(dlg.m_fileList.m_hWnd, &listClient);
    EXPECT_EQ(total, listClient.right);

    // One icon for both sizes, and for dragging.
    const LRESULT big = SendMessageA(dialog, WM_GETICON, ICON_BIG, 0);
    EXPECT_NE(big, 0);
    EXPECT_EQ(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), big);
    EXPECT_EQ(SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0), big);

    // The system menu ends with a separator and the About entry.
    const HMENU menu = GetSystemMenu(dialog, FALSE);
    const int count = GetMenuItemCount(menu);
    // With fewer than two entries, the positions counted back from the end would be negative.
    ASSERT_GE(count, 2);
    EXPECT_TRUE(GetMenuState(menu, UINT(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), ID_SYS_ABOUT);
    char item[64] = {};
    GetMenuStringA(menu, UINT(count - 1), item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ(item, "&O aplikaci...");
    dlg.EndDialog(IDCANCEL);
  }});
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MainDialog, IntroductionEndsBeforeTheAddressOnItsLastLine) {
  CFileCheckDlg dlg;
  RunModalScript(dlg, {[&] {
    // Taken by its place in the template order, index 3, where the first test finds IDC_STATIC.
    const HWND intro = ChildrenOf(dlg.m_hWnd).at(3);
    const HWND address = GetDlgItem(dlg.m_hWnd, IDC_SUPPORT_LINK);
    RECT introRect, addressRect, introClient;
    // Both window rectangles are in screen coordinates and can be compared directly; the client
    // rectangle serves only for the width at which the text wraps.
    GetWindowRect(intro, &introRect);
    GetWindowRect(address, &addressRect);
    GetClientRect(intro, &introClient);

    HDC dc = GetDC(intro);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(intro, WM_GETFONT, 0, 0)));
    const std::vector<std::string> lines = BreakTextLines(dc, WindowText(intro), introClient.right);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), Cp1250FromUtf8("Uložit  a odešlete je na adresu:"));
    SIZE last{};
    GetTextExtentPoint32A(dc, lines.back().c_str(), int(lines.back().size()), &last);
    ReleaseDC(intro, dc);

    // The address stands on the last line, right of its end.
    EXPECT_LT(introRect.left + last.cx, addressRect.left);
    // With four lines of equal height, the last lies between three and four line heights below the
    // top of the introduction, and the top of the address must fall in that band.
    EXPECT_GE(addressRect.top, introRect.top + 3 * last.cy);
    EXPECT_LT(addressRect.top, introRect.top + 4 * last.cy);
    dlg.EndDialog(IDCANCEL);
  }});
}

// What FitColumns sends to the list and its header, in order.
struct Sent {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Lets the recorded and the expected vectors be compared as a whole.
  bool operator==(const Sent&) const = default;
};
std::vector<Sent> g_sent;
// Tells the two windows apart, both when choosing the procedure to call and when printing, so it
// must be set before the header is subclassed.
HWND g_header;
WNDPROC g_listProc, g_headerProc;

// googletest finds this by its name and uses it to show the messages when a comparison fails.
void PrintTo(const Sent& s, std::ostream* os) {
  *os << (s.window == g_header ? "header" : "list") << std::hex << " 0x" << s.message << " (0x" << s.wParam << ", 0x"
      << s.lParam << ")" << std::dec;
}

// Recorded before being passed on, so a message sent while another is handled comes after the one
// that caused it. The original procedure still does the work, so the widths really change.
LRESULT RecordSent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_sent.push_back({window, message, wParam, lParam});
  return CallWindowProcA(window == g_header ? g_headerProc : g_listProc, window, message, wParam, lParam);
}

// The count is asked afresh before each comparison, the first and the last
// included, and each column gets LVSCW_AUTOSIZE_USEHEADER in the low 16 bits.
TEST_F(MainDialog, FitColumnsAsksTheCountBeforeEachColumnAndSizesItByItsHeader) {
  for (int columns : {0, 1, 4}) {
    // Made from the template alone, without CFileCheckDlg, so its initialisation does not add the
    // four usual columns and the loop below decides how many there are.
    const HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
    CListCtrl list;
    list.m_hWnd = GetDlgItem(dialog, IDC_FILE_LIST);
    for (int c = 0; c < columns; ++c) list.InsertColumn(c, "title");
    const HWND listWindow = list.m_hWnd;
    g_header = reinterpret_cast<HWND>(SendMessageA(listWindow, LVM_GETHEADER, 0, 0));
    ASSERT_NE(g_header, nullptr);
    // The columns are inserted and the header is fetched before the procedures are replaced, so
    // these preparations are not recorded.
    g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(listWindow, GWLP_WNDPROC, LONG_PTR(&RecordSent)));
    g_headerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(g_header, GWLP_WNDPROC, LONG_PTR(&RecordSent)));
    g_sent.clear();

    FitColumns(list);

    std::vector<Sent> expected;
    // One column gives count, width, count, and no columns give a single count. Each count takes
    // two messages, so four columns make 3 * 4 + 2 = 14.
    for (int c = 0;; ++c) {
      expected.push_back({listWindow, LVM_GETHEADER, 0, 0});
      expected.push_back({g_header, HDM_GETITEMCOUNT, 0, 0});
      if (c == columns) break;
      expected.push_back({listWindow, LVM_SETCOLUMNWIDTH, WPARAM(c), 0xFFFE});
    }
    EXPECT_EQ(g_sent, expected) << columns << " columns";
    // The titles are all alike, so a wider last column can only come from filling the remaining
    // space.
    if (columns == 4) {
      EXPECT_GT(list.GetColumnWidth(3), list.GetColumnWidth(0)) << "the last column fills the rest";
    }
    DestroyWindow(dialog);
    // The list window went with the dialog, so the handle is cleared before the wrapper is
    // destroyed.
    list.m_hWnd = nullptr;
  }
}

// Every way of closing, and what DoModal answers.
TEST_F(MainDialog, ClosesByEveryRoute) {
  struct Case {
    const char* route;
    std::function<void(CFileCheckDlg&)> act;
    INT_PTR result;
  };
  // Enter presses the button that has the focus, hence IDCANCEL on "Zavřít"; in the file list no
  // button has it, and the answer is IDOK.
  const Case cases[] = {
      {"click on Zavřít", [](CFileCheckDlg& d) { SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0); }, IDCANCEL},
      {"Esc", [](CFileCheckDlg&) { TypeKey(VK_ESCAPE); }, IDCANCEL},
      {"close box (SC_CLOSE)", [](CFileCheckDlg& d) { SendMessageA(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
      {"Alt+F4", [](CFileCheckDlg&) { TypeKey(VK_F4, VK_MENU); }, IDCANCEL},
      {"Enter with the focus on Zavřít", [](CFileCheckDlg&) { TypeKey(VK_RETURN); }, IDCANCEL},
      {"Enter in the file list", [](CFileCheckDlg& d) { SetFocus(d.m_fileList.m_hWnd); TypeKey(VK_RETURN); }, IDOK},
      {"Tab to Zahájit kontrolu, Enter runs it, then Esc",
       [](CFileCheckDlg& d) {
         // In tab order the focus goes from "Zavřít" over "Uložit" to "Zahájit kontrolu".
         TypeKey(VK_TAB);
         TypeKey(VK_TAB);
         TypeKey(VK_RETURN);
         // The queued keys have to be handled before the focus is read. The two checks then show
         // that Enter ran the button without closing the dialog, so the later Esc is what ends it.
         EXPECT_TRUE(PumpQueued());
         EXPECT_EQ(GetFocus(), GetDlgItem(d.m_hWnd, IDC_START_CHECK));
         EXPECT_TRUE(IsWindowVisible(d.m_hWnd));
         TypeKey(VK_ESCAPE);
       },
       IDCANCEL},
  };
  for (const Case& c : cases) {
    // A new dialog for each route, since the previous one is closed. It is destroyed at the end of
    // the pass, so the wait for threads has to stay inside the loop.
    CFileCheckDlg dlg;
    EXPECT_EQ(RunModalScript(dlg, {[&] { c.act(dlg); }}), c.result) << c.route;
    EXPECT_FALSE(IsWindow(dlg.m_hWnd)) << c.route;
    // A scan the Enter started may still hold the dialog.
    EXPECT_TRUE(WaitForThreads(kPatienceMs));
  }
}

// Commands other than the About entry's and SC_CLOSE leave the dialog open.
TEST_F(MainDialog, SystemCommandsOtherThanCloseLeaveItOpen) {
  CFileCheckDlg dlg;
  const INT_PTR result = RunModalScript(dlg, {[&] {
    for (WPARAM command : {WPARAM(0x0020), WPARAM(SC_MOVE)})
      SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, command, 0);
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    // IDOK differs from the IDCANCEL that closing by SC_CLOSE gives, so the result also shows that
    // neither command ended the dialog first.
    dlg.EndDialog(IDOK);
  }});
  EXPECT_EQ(result, IDOK);
}

}  // namespace
