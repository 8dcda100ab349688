// The window system without a display, which the command line runs on: a
// list keeps what it is sent as the report reads it, a worker's row messages
// are answered without the UI thread, a program's own procedure is run on
// the UI thread, and a destroyed window answers nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/win/commctrl.h"
#include "platform/win/window.h"

namespace {

// Exercises a list view and its header through window messages alone, with no display behind them.
// SetUp gives each test a new off-screen window system and an empty list, and TearDown ends that
// system. The helpers pack the structure each message expects and hand back the message's own
// result, so the tests compare indices, lengths and success directly. The tests start with stored
// contents, go on to calls from other threads, and end with posted messages and destruction. The
// test body itself stands in for the UI thread, so it has to pump whenever another thread waits
// for a program's procedure.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    // The normal start must fail first, so these tests need a machine without a display. A fatal
    // failure here skips the test body, though TearDown still runs.
    ASSERT_FALSE(InitWindowSystem("test")) << "there is no display to start here";
    ASSERT_TRUE(InitOffscreenWindowSystem("test"));
    list = CreateWindowExA(0, WC_LISTVIEWA, "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override { EndWindowSystem(); }

  // Returns the index the column really got, which can differ from `at`. The default alignment is
  // right, so that a list which forces another one on a column shows it.
  LRESULT InsertColumn(int at, const char* title, int fmt = LVCFMT_RIGHT) {
    LVCOLUMNA column{LVCF_TEXT | LVCF_FMT | LVCF_WIDTH, fmt, 40, const_cast<LPSTR>(title), 0, 0};
    return SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(at), reinterpret_cast<LPARAM>(&column));
  }
  LRESULT InsertItem(int at, const char* text, int subItem = 0) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    return SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The row travels in wParam and only the column in the structure, unlike an insertion, where
  // both are in the item.
  LRESULT SetText(int row, int column, const char* text) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPSTR>(text);
    return SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  }
  // The buffer starts full of '#' and is cut to the length the message returns, so a length larger
  // than the copied text shows up as stray characters in the comparison.
  std::string Text(int row, int column, int bufferMax = 64) {
    std::string buffer(size_t(bufferMax), '#');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = bufferMax;
    buffer.resize(size_t(SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item))));
    return buffer;
  }

  HWND list{};
};

TEST_F(Headless, AListKeepsItsRowsAndColumnsAsTheReportReadsThem) {
  EXPECT_EQ(InsertColumn(0, "Soubor"), 0);
  EXPECT_EQ(InsertColumn(9, "Velikost"), 1);  // past the end: appended
  // Pushes "Velikost" from index 1 to 2, which is why the header is later read as Soubor, Verze,
  // Velikost.
  EXPECT_EQ(InsertColumn(1, "Verze"), 1);
  EXPECT_EQ(InsertItem(0, "b.dll"), 0);
  // Inserting at 0 again moves "b.dll" down to row 1. The next row asks for 99 and lands at 2, the
  // end of the list.
  EXPECT_EQ(InsertItem(0, "a.dll"), 0);
  EXPECT_EQ(InsertItem(99, "c.dll"), 2);
  EXPECT_EQ(InsertItem(0, "x", 1), -1) << "a sub-item is no row";
  EXPECT_TRUE(SetText(1, 2, "1 024"));
  EXPECT_FALSE(SetText(1, 3, "no such column"));
  EXPECT_FALSE(SetText(3, 0, "no such row"));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);

  EXPECT_EQ(Text(0, 0), "a.dll");
  EXPECT_EQ(Text(1, 0), "b.dll");
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(Text(1, 2), "1 024");
  EXPECT_EQ(Text(1, 2, 3), "1 ") << "cut to the buffer, NUL included";
  EXPECT_EQ(Text(7, 0), "");

  const HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  ASSERT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
  const char* titles[] = {"Soubor", "Verze", "Velikost"};
  for (int c = 0; c < 3; ++c) {
    char title[16] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
    item.pszText = title;
    item.cchTextMax = int(sizeof title);
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMA, WPARAM(c), reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(title, titles[c]);
    // Every column was inserted with LVCFMT_RIGHT, so left alignment on column 0 can only come
    // from the list.
    EXPECT_EQ(item.fmt & LVCFMT_JUSTIFYMASK, c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT) << "the first column is left-aligned";
    EXPECT_EQ(item.cxy, 40);
  }

  EXPECT_TRUE(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3) << "the columns stay";
}

TEST_F(Headless, AWorkersRowsNeedNoUiThreadButAProgramsProcedureRunsOnIt) {
  InsertColumn(0, "Soubor");
  // The UI thread does not pump while the worker fills the list.
  std::thread worker([&] {
    // Each index equals the number of rows so far, so every insertion appends.
    for (int i = 0; i < 1000; ++i) InsertItem(i, "row");
  });
  // Joining without pumping is the check itself: an insertion that needed the UI thread would
  // never return, and neither would this call.
  worker.join();
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1000);

  // Static because a lambda that captures anything cannot be converted to a WNDPROC.
  static std::atomic<bool> ranOnUiThread{false};
  static WNDPROC classProc = nullptr;
  // The worker has been joined, so no other thread sends to the list before classProc holds the
  // procedure that the new one forwards to.
  classProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == LVM_GETITEMCOUNT) ranOnUiThread = IsUiThread();
        return CallWindowProcA(classProc, w, m, wp, lp);
      })));
  // This send blocks its thread until the UI thread has run the procedure, so it has to be started
  // asynchronously while the loop below pumps.
  auto count = std::async(std::launch::async, [&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // A zero wait only polls the future. Blocking on it here would stop the pumping that the answer
  // depends on.
  while (count.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline)
    PumpWaitingMessages(50);
  ASSERT_EQ(count.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  EXPECT_EQ(count.get(), 1000);
  EXPECT_TRUE(ranOnUiThread);
}

TEST_F(Headless, PostedMessagesArriveInTheLoopAndADestroyedWindowAnswersNothing) {
  const HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(IsWindow(header));
  static std::atomic<int> posted{0};
  SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                      if (m == WM_APP) {
                        // The two posts add 1 and 2, so the sum reaches 3, and the loop is told to
                        // quit, only once both have arrived.
                        posted += int(wp);
                        if (posted == 3) PostQuitMessage(7);
                      }
                      return DefWindowProcA(w, m, wp, lp);
                    }));
  // The thread is joined before the loop starts, so both messages must wait in the queue, and
  // posting must not wait for them to be handled.
  std::thread([&] {
    EXPECT_TRUE(PostMessageA(list, WM_APP, 1, 0));
    EXPECT_TRUE(PostMessageA(list, WM_APP, 2, 0));
  }).join();
  EXPECT_EQ(RunMessageLoop(), 7);
  EXPECT_EQ(posted, 3);

  EXPECT_TRUE(DestroyWindow(list));
  EXPECT_FALSE(IsWindow(list));
  EXPECT_FALSE(IsWindow(header)) << "a list's header goes with it";
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(list, WM_APP, 1, 0));
  EXPECT_EQ(CreateWindowExA(0, "button", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "only lists exist without a display";
}

}  // namespace
