// The window layer: handles, message maps, routing and reflection, the list
// view.
#include <gtest/gtest.h>

#include "platform/win/codepage.h"
#include "platform/win/styles.h"
#include "res/resource.h"
#include "tests/support/ui.h"

namespace {

// Drives the window layer through message sends and its MFC-style classes, then checks counters,
// return values and texts. Probe dialogs, controls and an application object count what their
// message maps deliver, and modal tests act inside a script that runs while the dialog is open.
// The list view fixture derives from this one, so its suite starts the window system too before
// its first test. It then builds a new dialog for each test and borrows that dialog's list
// control.
class Windows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
};

// A dialog on the main template that counts what reaches its handlers.
class ProbeDlg : public CDialog {
 public:
  ProbeDlg() : CDialog(IDD_MAIN) {}
  int starts = 0;
  int saves = 0;

 protected:
  afx_msg void OnStart() { ++starts; }
  afx_msg void OnSaveClicked() { ++saves; }
  DECLARE_MESSAGE_MAP()
};

// Clicks are matched by control id, so a command with an id not listed here finds no handler in
// this map and passes on.
BEGIN_MESSAGE_MAP(ProbeDlg, CDialog)
  ON_BN_CLICKED(IDC_START_CHECK, OnStart)
  ON_BN_CLICKED(IDC_SAVE, OnSaveClicked)
END_MESSAGE_MAP()

constexpr UINT kAppCommand = 0x7F00;

class ProbeApp : public CWinApp {
 public:
  int commands = 0;

 protected:
  afx_msg void OnAppCommand() { ++commands; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeApp, CWinApp)
  ON_COMMAND(kAppCommand, OnAppCommand)
END_MESSAGE_MAP()

// A button that takes its own click back from its parent.
class SelfClickingButton : public CButton {
 public:
  int clicks = 0;

 protected:
  afx_msg void OnReflectedClick() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfClickingButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

// A static that chooses its own colours and hears its own clicks.
class ColouredStatic : public CStatic {
 public:
  int requests = 0;
  // Starts at a value that is no CTLCOLOR_ code, so a match with CTLCOLOR_STATIC proves that the
  // handler ran.
  UINT kind = 0xFFFF;
  int clicks = 0;

 protected:
  afx_msg void OnClicked() { ++clicks; }
  // The null brush is a stock object, so nobody has to delete it. It is still a non-null handle,
  // which marks the request as answered, and it paints nothing behind the transparent text.
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
    ++requests;
    kind = ctlColor;
    dc->SetTextColor(RGB(0, 0, 238));
    dc->SetBkMode(TRANSPARENT);
    return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColouredStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

TEST_F(Windows, CommandsGoToTheDialogThenToTheApplication) {
  // The application object is never handed to the dialog: being constructed is enough for commands
  // to reach it.
  ProbeApp app;
  ProbeDlg dlg;
  RunModalScript(dlg, {[&] {
    // BM_CLICK makes the button send its BN_CLICKED to the parent before SendMessageA returns, so
    // the counters can be checked at once.
    SendMessageA(GetDlgItem(dlg.m_hWnd, IDC_START_CHECK), BM_CLICK, 0, 0);
    // A zero high word and a zero lParam make this a plain command rather than a control's
    // notification. ProbeDlg has no entry for it, so it travels on to the application.
    SendMessageA(dlg.m_hWnd, WM_COMMAND, kAppCommand, 0);
    EXPECT_EQ(dlg.starts, 1);
    EXPECT_EQ(app.commands, 1);
    // The dialog's own IDOK (from CDialog's map) ends it.
    SendMessageA(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
  }});
  // Holds whether the handle was cleared on closing or still names the destroyed window.
  EXPECT_FALSE(IsWindow(dlg.m_hWnd));
}

TEST_F(Windows, ControlsTakeTheirNotificationsBackFromTheParent) {
  ProbeDlg dlg;
  SelfClickingButton save;
  ColouredStatic address;
  RunModalScript(dlg, {[&] {
    // Reflection needs the C++ object attached to the live control, so both are subclassed before
    // any click or repaint.
    ASSERT_TRUE(save.SubclassDlgItem(IDC_SAVE, &dlg));
    ASSERT_TRUE(address.SubclassDlgItem(IDC_SUPPORT_LINK, &dlg));
    SendMessageA(save.m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(save.clicks, 1);
    EXPECT_EQ(dlg.saves, 0);  // the reflected notification is the button's alone
    address.Invalidate();
    // UpdateWindow paints at once instead of waiting for the message loop, so the colour request
    // has arrived before the check. Earlier paints may have asked as well, hence at least one.
    address.UpdateWindow();
    EXPECT_GE(address.requests, 1);
    EXPECT_EQ(address.kind, CTLCOLOR_STATIC);
    // A static tells of clicks only with SS_NOTIFY.
    address.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(address.clicks, 0);
    // SS_NOTIFY is added to the current style so the other bits survive. The same press at point
    // 0,0 then counts: 0 clicks before, 1 after, with no button release needed.
    SetWindowLongA(address.m_hWnd, GWL_STYLE, LONG(address.GetStyle() | SS_NOTIFY));
    address.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(address.clicks, 1);
    dlg.EndDialog(IDCANCEL);
  }});
}

// A control bound by data exchange.
class BoundStatic : public CStatic {
 public:
  int subclassed = 0;
  HWND windowWhenSubclassed{};
  // Records the handle at the moment of the call, to show that m_hWnd is already set when this
  // hook runs.
  void PreSubclassWindow() override {
    ++subclassed;
    windowWhenSubclassed = m_hWnd;
  }
};

class BindingDlg : public CDialog {
 public:
  BindingDlg() : CDialog(IDD_MAIN) {}
  BoundStatic address;

 protected:
  // Runs on every exchange, when the dialog opens and again on OK, so DDX_Control has to leave an
  // already bound control alone.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_SUPPORT_LINK, address); }
};

TEST_F(Windows, DataExchangeBindsAControlOnce) {
  BindingDlg dlg;
  const INT_PTR result = RunModalScript(dlg, {[&] {
    EXPECT_EQ(dlg.address.subclassed, 1);
    EXPECT_EQ(dlg.address.windowWhenSubclassed, GetDlgItem(dlg.m_hWnd, IDC_SUPPORT_LINK));
    // The handle maps back to the bound C++ object itself, not to a temporary wrapper.
    EXPECT_EQ(CWnd::FromHandle(dlg.address.m_hWnd), &dlg.address);
    // OnOK exchanges again: the bound control stays as it is.
    SendMessageA(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.address.subclassed, 1);
}

TEST_F(Windows, DestroyedWindowsAnswerZeroAndHandlesAreNotReused) {
  const HWND first = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
  ASSERT_TRUE(IsWindow(first));
  const HWND list = GetDlgItem(first, IDC_FILE_LIST);
  // A title length above zero while the window lives gives meaning to the zero expected from the
  // same message after destruction.
  EXPECT_GT(SendMessageA(first, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_TRUE(DestroyWindow(first));
  EXPECT_FALSE(IsWindow(first));
  // The list was never destroyed by itself: it went with its parent dialog.
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(SendMessageA(first, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(first));
  EXPECT_FALSE(PostMessageA(list, LVM_DELETEALLITEMS, 0, 0));

  const HWND second = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
  ASSERT_TRUE(IsWindow(second));
  EXPECT_NE(second, first);
  // The children are compared too, since an old handle could come back as a control and not only
  // as the dialog.
  for (HWND child : ChildrenOf(second)) {
    EXPECT_NE(child, first);
    EXPECT_NE(child, list);
  }
  DestroyWindow(second);
  // A template that cannot be found gives a null handle.
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, nullptr, 0), nullptr);
}

TEST_F(Windows, DialogUnitsComeFromTheSubstituteFont) {
  const HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
  // Dialog units are quarters of the base width and eighths of the base height, so a 4 by 8
  // rectangle maps to the base units themselves: 7 by 13 pixels.
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.right, 7);
  EXPECT_EQ(units.bottom, 13);
  LOGFONTA font{};
  EXPECT_EQ(GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font),
            int(sizeof font));
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  // A negative height asks for a character height, here 11 pixels, rather than a cell height.
  EXPECT_EQ(font.lfHeight, -11);
  DestroyWindow(dialog);
}

// --- The list view

class ListView : public Windows {
 protected:
  void SetUp() override {
    m_dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
    ASSERT_TRUE(IsWindow(m_dialog));
    // The handle is only borrowed: the dialog owns the list window, and nothing is subclassed
    // here.
    m_list.m_hWnd = GetDlgItem(m_dialog, IDC_FILE_LIST);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int c = 0; c < 4; ++c) m_list.InsertColumn(c, std::string(1, char('A' + c)).c_str());
  }
  void TearDown() override {
    DestroyWindow(m_dialog);
    // Cleared after the dialog has taken the list window with it, so the wrapper's destructor
    // finds no stale handle.
    m_list.m_hWnd = nullptr;
  }
  // Appends after the existing rows, but numbering restarts at row0 on each call. Only columns 0
  // and 3 get text; 1 and 2 stay empty.
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "row" + std::to_string(i);
      const int row = m_list.InsertItem(m_list.GetItemCount(), name.c_str());
      m_list.SetItemText(row, 3, name.c_str());
    }
  }
  // Coordinates are relative to the client area of the given window. The release carries no
  // MK_LBUTTON because the button is no longer down.
  void Click(HWND window, int x, int y) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
  }
  int ClientWidth() {
    RECT client;
    GetClientRect(m_list.m_hWnd, &client);
    return client.right;
  }
  int ColumnsWidth() {
    int total = 0;
    for (int c = 0; c < 4; ++c) total += m_list.GetColumnWidth(c);
    return total;
  }

  HWND m_dialog{};
  CListCtrl m_list;
};

TEST_F(ListView, KeepsCellTextsAsGivenAndRefusesBadCells) {
  // The A functions take code page bytes, so the UTF-8 literal is converted before it goes in.
  const std::string czech = Cp1250FromUtf8("Žluťoučký kůň.dll");
  // The returned index is where the row landed. After the three inserts the order is "first", the
  // Czech name, "second", which the row numbers below rely on.
  EXPECT_EQ(m_list.InsertItem(0, czech.c_str()), 0);
  EXPECT_EQ(m_list.InsertItem(99, "second"), 1);  // past the end: appended
  EXPECT_EQ(m_list.InsertItem(0, "first"), 0);    // before the others
  const std::string longText(1000, 'x');
  EXPECT_TRUE(m_list.SetItemText(1, 2, longText.c_str()));
  EXPECT_TRUE(m_list.SetItemText(2, 3, ""));
  // Row 3 and column 4 are each exactly one past the end, with three rows and four columns.
  EXPECT_FALSE(m_list.SetItemText(3, 1, "no such row"));
  EXPECT_FALSE(m_list.SetItemText(0, 4, "no such column"));
  EXPECT_FALSE(m_list.SetItemText(-1, 0, "no such row"));

  EXPECT_EQ(m_list.GetItemCount(), 3);
  EXPECT_EQ(m_list.GetItemText(0, 0), "first");
  EXPECT_EQ(m_list.GetItemText(1, 0), czech.c_str());
  EXPECT_EQ(m_list.GetItemText(1, 2), longText.c_str());  // longer than the first buffer
  EXPECT_EQ(m_list.GetItemText(2, 0), "second");
  EXPECT_EQ(m_list.GetItemText(2, 1), "");
  // A missing row reads as empty text, just like an empty cell, so the text alone cannot tell them
  // apart.
  EXPECT_EQ(m_list.GetItemText(7, 0), "");
  // Texts at the edges of the buffers a cell is read through come out whole.
  for (const size_t length : {255, 256, 511, 512}) {
    // With its terminator, a text of 255 fills 256 bytes and one of 256 needs 257; 511 and 512 do
    // the same around 512.
    const std::string text(length, 'y');
    ASSERT_TRUE(m_list.SetItemText(2, 1, text.c_str()));
    EXPECT_EQ(m_list.GetItemText(2, 1), text.c_str()) << length;
  }

  // A short buffer gets what fits.
  char small[4];
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = small;
  item.cchTextMax = sizeof small;
  // Four bytes hold three characters and the terminator, so "first" comes back as "fir" and the
  // result counts 3, without the terminator.
  EXPECT_EQ(SendMessageA(m_list.m_hWnd, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item)), 3);
  EXPECT_STREQ(small, "fir");
  EXPECT_EQ(SendMessageA(m_list.m_hWnd, LVM_INSERTITEMA, 0, 0), -1);
  EXPECT_EQ(SendMessageA(m_list.m_hWnd, LVM_SETITEMTEXTA, 0, 0), FALSE);

  EXPECT_TRUE(m_list.DeleteAllItems());
  EXPECT_EQ(m_list.GetItemCount(), 0);
  // Deleting the rows leaves the columns in place.
  EXPECT_EQ(m_list.GetHeaderCtrl()->GetItemCount(), 4);
}

// A row keeps its cells together: each one set in any order, overwritten
// longer or shorter, emptied, or moved by a column inserted before it, keeps
// its neighbours as they were.
TEST_F(ListView, EachCellKeepsItsTextWhateverHappensToItsNeighbours) {
  // Takes a snapshot of every row over the given number of columns, so one comparison also catches
  // a change in a cell that was not touched.
  const auto rows = [&](int columns) {
    std::vector<std::vector<std::string>> texts;
    for (int r = 0; r < m_list.GetItemCount(); ++r) {
      texts.emplace_back();
      for (int c = 0; c < columns; ++c) texts.back().push_back(std::string(m_list.GetItemText(r, c)));
    }
    return texts;
  };
  m_list.InsertItem(0, "name");
  m_list.InsertItem(1, "");
  m_list.InsertItem(2, "third");
  EXPECT_TRUE(m_list.SetItemText(0, 3, "date"));
  // Cell 1 grows from 7 to 11 characters, cell 0 shrinks from "name" to "n", and cell 2 is filled
  // then emptied, all after "date" was stored in cell 3.
  EXPECT_TRUE(m_list.SetItemText(0, 1, "1.2.3.4"));
  EXPECT_TRUE(m_list.SetItemText(0, 1, "10.20.30.40"));
  EXPECT_TRUE(m_list.SetItemText(0, 0, "n"));
  EXPECT_TRUE(m_list.SetItemText(0, 2, "temporary"));
  EXPECT_TRUE(m_list.SetItemText(0, 2, ""));
  EXPECT_TRUE(m_list.SetItemText(1, 2, "size"));
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(rows(4), (Rows{{"n", "10.20.30.40", "", "date"}, {"", "", "size", ""}, {"third", "", "", ""}}));

  // A column inserted among them moves the later cells one to the right.
  m_list.InsertColumn(1, "E");
  EXPECT_EQ(rows(5), (Rows{{"n", "", "10.20.30.40", "", "date"}, {"", "", "", "size", ""}, {"third", "", "", "", ""}}));
  // Column 4 exists only since the insertion; with the fixture's four columns it would be refused.
  EXPECT_TRUE(m_list.SetItemText(2, 4, "last"));
  EXPECT_TRUE(m_list.SetItemText(2, 1, "new"));
  EXPECT_EQ(rows(5)[2], (std::vector<std::string>{"third", "new", "", "", "last"}));
}

TEST_F(ListView, HeaderTitlesAreCutToTheCallersBuffer) {
  const HWND header = reinterpret_cast<HWND>(SendMessageA(m_list.m_hWnd, LVM_GETHEADER, 0, 0));
  m_list.InsertColumn(4, "A long title");
  // Filled beforehand so that an untouched buffer would show. Five bytes leave room for four
  // characters and the terminator: "A lo".
  char text[5] = "????";
  HDITEMA item{};
  item.mask = HDI_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  EXPECT_TRUE(SendMessageA(header, HDM_GETITEMA, 4, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "A lo");
  EXPECT_FALSE(SendMessageA(header, HDM_GETITEMA, 5, reinterpret_cast<LPARAM>(&item)));
  EXPECT_FALSE(SendMessageA(header, HDM_GETITEMA, 0, 0));
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 5);
}

TEST_F(ListView, FittingTakesTheWidestCellAndTheLastColumnFillsTheRest) {
  AddRows(3);
  const std::string wide(40, 'W');
  m_list.SetItemText(1, 1, wide.c_str());
  // Goes from left to right because the last column takes what the others leave, so their widths
  // must be settled first.
  for (int c = 0; c < 4; ++c) m_list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
  EXPECT_GT(m_list.GetColumnWidth(1), m_list.GetColumnWidth(2) * 4);
  EXPECT_EQ(ColumnsWidth(), ClientWidth());

  // With rows beyond the list's height the vertical scroll bar takes its part.
  AddRows(200);
  // The total now falls 1 to 39 pixels short of the client width, the strip left for the scroll
  // bar.
  for (int c = 0; c < 4; ++c) m_list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
  EXPECT_LT(ColumnsWidth(), ClientWidth());
  EXPECT_GT(ColumnsWidth(), ClientWidth() - 40);

  // An explicit width is taken as given; a bad column is refused.
  EXPECT_TRUE(m_list.SetColumnWidth(0, 33));
  EXPECT_EQ(m_list.GetColumnWidth(0), 33);
  EXPECT_FALSE(m_list.SetColumnWidth(9, LVSCW_AUTOSIZE_USEHEADER));
}

TEST_F(ListView, AClickSelectsTheWholeRowAndATitleClickSortsNothing) {
  // The order b, a, c is neither ascending nor descending, so a sort in either direction would
  // show.
  m_list.InsertItem(0, "b");
  m_list.InsertItem(1, "a");
  m_list.InsertItem(2, "c");
  for (int c = 0; c < 4; ++c) m_list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
  EXPECT_TRUE(PumpQueued());
  // The left field is also an input that selects which part of the item to measure; zero asks for
  // the bounds of the whole row.
  RECT row{};
  ASSERT_TRUE(SendMessageA(m_list.m_hWnd, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  // In the last column, far from the row's name.
  Click(m_list.m_hWnd, row.right - 5, (row.top + row.bottom) / 2);
  // Starting from -1 searches from the first row, so the answer is the first selected one.
  EXPECT_EQ(SendMessageA(m_list.m_hWnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(SendMessageA(m_list.m_hWnd, LVM_GETITEMSTATE, 1, LVIS_SELECTED), LVIS_SELECTED);

  const HWND header = reinterpret_cast<HWND>(SendMessageA(m_list.m_hWnd, LVM_GETHEADER, 0, 0));
  Click(header, 5, 5);
  EXPECT_TRUE(PumpQueued());
  EXPECT_EQ(m_list.GetItemText(0, 0), "b");
  EXPECT_EQ(m_list.GetItemText(1, 0), "a");
  EXPECT_EQ(m_list.GetItemText(2, 0), "c");
}

}  // namespace
