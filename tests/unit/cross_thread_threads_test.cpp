// Other threads reach windows through SendMessageA and MessageBoxA, which the
// UI thread carries out.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "app/file_check_dlg.h"
#include "platform/qt/windows.h"
#include "tests/support/box_recorder.h"
#include "tests/support/ui.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEnd = 0x7FFFFFFF;  // an index past the end: the row is appended

class CrossThread : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
  void SetUp() override {
    m_dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
    ASSERT_TRUE(IsWindow(m_dialog));
    m_list = GetDlgItem(m_dialog, IDC_FILE_LIST);
    CListCtrl list;
    list.m_hWnd = m_list;
    for (int c = 0; c < 4; ++c) list.InsertColumn(c, "column");
    list.m_hWnd = nullptr;
  }
  void TearDown() override { DestroyWindow(m_dialog); }

  HWND m_dialog{};
  HWND m_list{};
};

// Records which thread carries out the list's messages.
std::thread::id g_uiThread;
std::atomic<int> g_messagesElsewhere{0};
WNDPROC g_listProc = nullptr;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (std::this_thread::get_id() != g_uiThread) ++g_messagesElsewhere;
  return CallWindowProcA(g_listProc, window, message, wParam, lParam);
}

// The rows the list's view shows.
int ShownRows(HWND list) {
  const auto* view = qobject_cast<const QAbstractItemView*>(layer::Find(list)->widget);
  return view ? view->model()->rowCount() : -1;
}

// Whether a message box is up.
bool BoxUp() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }

void FillRows(HWND window, const std::string& tag, int rows) {
  CListCtrl list;
  list.m_hWnd = window;
  for (int i = 0; i < rows; ++i) {
    const std::string name = tag + "-" + std::to_string(i);
    const int row = list.InsertItem(kEnd, name.c_str());
    list.SetItemText(row, 1, (name + "/v").c_str());
  }
  list.m_hWnd = nullptr;
}

TEST_F(CrossThread, WorkersMessagesAreCarriedOutByTheUiThread) {
  g_uiThread = std::this_thread::get_id();
  g_messagesElsewhere = 0;
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
  constexpr int kWorkers = 4;
  constexpr int kRows = 300;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      FillRows(m_list, "w" + std::to_string(w), kRows);
      ++finished;
    });
  EXPECT_TRUE(PumpUntil([&] { return finished == kWorkers; }, 60000));
  for (auto& worker : workers) worker.join();

  EXPECT_EQ(g_messagesElsewhere, 0);
  CListCtrl list;
  list.m_hWnd = m_list;
  ASSERT_EQ(list.GetItemCount(), kWorkers * kRows);
  std::set<std::string> names;
  for (int row = 0; row < kWorkers * kRows; ++row) {
    const std::string name(list.GetItemText(row, 0));
    EXPECT_EQ(std::string(list.GetItemText(row, 1)), name + "/v");
    names.insert(name);
  }
  EXPECT_EQ(names.size(), size_t(kWorkers * kRows));
  list.m_hWnd = nullptr;
}

// A list that the class library has taken over but whose map handles none
// of the list's own messages: a worker's rows need no turn of the UI thread,
// which here takes no calls until the worker is done.
TEST_F(CrossThread, RowsNothingHandlesOnTheWayNeedNoUiThread) {
  CListCtrl list;
  ASSERT_TRUE(list.SubclassWindow(m_list));
  std::future<void> worker = std::async(std::launch::async, [&] { FillRows(m_list, "w", 300); });
  const bool alone = worker.wait_for(60s) == std::future_status::ready;
  EXPECT_TRUE(alone) << "the worker waited for the UI thread";
  if (!alone) PumpUntil([&] { return worker.wait_for(0s) == std::future_status::ready; }, 60000);
  worker.get();
  // The rows' publishing, which the worker asked for, is the UI thread's.
  EXPECT_TRUE(PumpUntil([&] { return ShownRows(m_list) == 300; })) << ShownRows(m_list) << " rows shown";
  ASSERT_EQ(list.GetItemCount(), 300);
  for (int row = 0; row < 300; ++row) {
    EXPECT_EQ(std::string(list.GetItemText(row, 0)), "w-" + std::to_string(row));
    EXPECT_EQ(std::string(list.GetItemText(row, 1)), "w-" + std::to_string(row) + "/v");
  }
}

// Where the object's map does handle one of them, it gets every one of its
// kind, on the UI thread, and the rest still reach the list.
class CountingList : public CListCtrl {
 public:
  std::atomic<int> texts{0};
  std::atomic<int> elsewhere{0};

 protected:
  LRESULT OnSetItemText(WPARAM, LPARAM) {
    ++texts;
    if (std::this_thread::get_id() != g_uiThread) ++elsewhere;
    return Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingList, CListCtrl)
  ON_MESSAGE(LVM_SETITEMTEXTA, OnSetItemText)
END_MESSAGE_MAP()

TEST_F(CrossThread, AMapThatHandlesARowMessageGetsEachOnTheUiThread) {
  g_uiThread = std::this_thread::get_id();
  CountingList list;
  ASSERT_TRUE(list.SubclassWindow(m_list));
  std::future<void> worker = std::async(std::launch::async, [&] { FillRows(m_list, "w", 300); });
  EXPECT_TRUE(PumpUntil([&] { return worker.wait_for(0s) == std::future_status::ready; }, 60000));
  worker.get();
  EXPECT_EQ(list.texts, 300);
  EXPECT_EQ(list.elsewhere, 0);
  ASSERT_EQ(list.GetItemCount(), 300);
  EXPECT_EQ(std::string(list.GetItemText(299, 1)), "w-299/v");
}

// A procedure of the program's own under the class library's: what the
// library passes on reaches that procedure, never the list around it.
std::atomic<int> g_textsSeen{0};
LRESULT TextCountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LVM_SETITEMTEXTA && std::this_thread::get_id() == g_uiThread) ++g_textsSeen;
  return CallWindowProcA(g_listProc, window, message, wParam, lParam);
}

TEST_F(CrossThread, WhatTheLibraryPassesOnStillReachesTheProcedureBeneathIt) {
  g_uiThread = std::this_thread::get_id();
  g_textsSeen = 0;
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextCountingProc)));
  CListCtrl list;
  ASSERT_TRUE(list.SubclassWindow(m_list));
  std::future<void> worker = std::async(std::launch::async, [&] { FillRows(m_list, "w", 300); });
  EXPECT_TRUE(PumpUntil([&] { return worker.wait_for(0s) == std::future_status::ready; }, 60000));
  worker.get();
  EXPECT_EQ(g_textsSeen, 300);
  EXPECT_EQ(list.GetItemCount(), 300);
}

// Posted and sent calls from several threads at once: each thread's calls
// are carried out in the order it made them, and none is lost.
constexpr UINT kSequence = WM_USER + 7;
std::vector<std::vector<WPARAM>> g_received;

LRESULT SequenceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSequence) {
    g_received.at(size_t(lParam)).push_back(wParam);
    return 1;
  }
  return CallWindowProcA(g_listProc, window, message, wParam, lParam);
}

TEST_F(CrossThread, EachThreadsCallsArriveInTheOrderItMadeThem) {
  constexpr int kWorkers = 3;
  constexpr WPARAM kCalls = 2000;
  g_received.assign(kWorkers, {});
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SequenceProc)));
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      // Mostly posted, every tenth sent: a sent call arrives after the posts before it.
      for (WPARAM i = 0; i < kCalls; ++i) {
        if (i % 10 == 9)
          EXPECT_EQ(SendMessageA(m_list, kSequence, i, w), 1);
        else
          EXPECT_TRUE(PostMessageA(m_list, kSequence, i, w));
      }
      ++finished;
    });
  EXPECT_TRUE(PumpUntil([&] { return finished == kWorkers; }, 60000));
  for (auto& worker : workers) worker.join();
  // The calls posted last may still be waiting for the UI thread.
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& received : g_received)
      if (received.size() < kCalls) return false;
    return true;
  }));
  std::vector<WPARAM> expected(kCalls);
  for (WPARAM i = 0; i < kCalls; ++i) expected[i] = i;
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(g_received[size_t(w)], expected) << "worker " << w;
}

// The box runs a loop of its own on the UI thread; the worker's messages are
// carried out inside it. A timer answers the box once the worker is done
// (or after a while, failing the test).
std::atomic<bool> g_boxOpen{false};
std::atomic<bool> g_workerDone{false};
int g_ticks = 0;

void AnswerWhenDone(HWND, UINT, UINT_PTR, DWORD) {
  g_boxOpen = true;
  if (g_workerDone || ++g_ticks == kPatienceMs / 10) {
    g_ticks = 1000;
    TypeKey(VK_RETURN);
  }
}

TEST_F(CrossThread, CallsAreCarriedOutInsideAMessageBoxLoop) {
  g_boxOpen = false;
  g_workerDone = false;
  g_ticks = 0;
  std::thread worker([&] {
    while (!g_boxOpen) std::this_thread::sleep_for(1ms);
    FillRows(m_list, "inside", 200);
    g_workerDone = true;
  });
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &AnswerWhenDone);
  EXPECT_EQ(MessageBoxA(m_dialog, "Probíhá kontrola", "Informace", MB_OK | MB_ICONINFORMATION), IDOK);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(g_workerDone);
  worker.join();
  EXPECT_EQ(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0), 200);
}

// A posted call whose handler runs a loop of its own (a box) holds back no
// other call: a call made right after it is carried out inside that loop.
constexpr UINT kOpenBox = WM_USER + 8;
constexpr UINT kAfterBox = WM_USER + 9;
std::atomic<bool> g_afterBoxRan{false};
std::atomic<bool> g_boxClosed{false};
bool g_boxTimedOut = false;
HWND g_boxOwner{};

void AnswerWhenAfterBoxRan(HWND, UINT, UINT_PTR, DWORD) {
  if (g_ticks < 0) return;
  if (g_afterBoxRan || ++g_ticks == kPatienceMs / 10) {
    g_boxTimedOut = !g_afterBoxRan;
    g_ticks = -1;
    TypeKey(VK_RETURN);
  }
}

LRESULT BoxOpeningProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kOpenBox) {
    g_ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &AnswerWhenAfterBoxRan);
    MessageBoxA(g_boxOwner, "Probíhá kontrola", "Informace", MB_OK);
    KillTimer(nullptr, timer);
    g_boxClosed = true;
    return 0;
  }
  if (message == kAfterBox) {
    g_afterBoxRan = true;
    return 1;
  }
  return CallWindowProcA(g_listProc, window, message, wParam, lParam);
}

TEST_F(CrossThread, ACallAfterAPostedBoxIsCarriedOutWhileTheBoxIsUp) {
  g_afterBoxRan = false;
  g_boxClosed = false;
  g_boxTimedOut = false;
  g_boxOwner = m_dialog;
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoxOpeningProc)));
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] {
    PostMessageA(m_list, kOpenBox, 0, 0);
    answer = SendMessageA(m_list, kAfterBox, 0, 0);
  });
  EXPECT_TRUE(PumpUntil([&] { return answer != -1 && g_boxClosed; }));
  worker.join();
  EXPECT_EQ(answer, 1);
  EXPECT_FALSE(g_boxTimedOut) << "the call waited for the box to close";
}

TEST_F(CrossThread, ADestroyedWindowAnswersAtOnceWithoutTheUiThread) {
  DestroyWindow(m_dialog);
  // The UI thread does not pump while it waits here.
  auto answers = std::async(std::launch::async, [&] {
    return std::vector<LRESULT>{SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0), IsWindow(m_list),
                                MessageBoxA(m_dialog, "gone", "Informace", MB_OK), PostMessageA(m_list, WM_NULL, 0, 0),
                                GetWindowLongA(m_list, GWL_STYLE)};
  });
  ASSERT_EQ(answers.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(answers.get(), (std::vector<LRESULT>{0, FALSE, 0, FALSE, 0}));
}

TEST_F(CrossThread, AWorkersBoxWaitsForTheUser) {
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = MessageBoxA(m_dialog, "Prohledávání", "Informace", MB_OK | MB_ICONINFORMATION); });
  EXPECT_TRUE(PumpUntil(BoxUp));
  EXPECT_EQ(answer, -1);  // the box is up and the worker waits
  TypeKey(VK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return answer != -1; }));
  EXPECT_EQ(answer, IDOK);
  worker.join();
}

TEST_F(CrossThread, AWorkersBoxEndsWithItsOwner) {
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = MessageBoxA(m_dialog, "Prohledávání", "Informace", MB_OK); });
  EXPECT_TRUE(PumpUntil(BoxUp));
  EXPECT_EQ(answer, -1);
  DestroyWindow(m_dialog);
  EXPECT_TRUE(PumpUntil([&] { return answer != -1; }));
  EXPECT_EQ(answer, 0);
  worker.join();
}

// Closing the main dialog while a worker fills its list: the worker's
// messages answer 0 from then on and its box is never shown.
TEST_F(CrossThread, ClosingTheDialogWhileAWorkerFillsTheList) {
  BoxRecorder boxes;
  CFileCheckDlg dlg;
  std::future<int> worker;
  std::atomic<int> rows{0};
  const INT_PTR result = RunModalScript(dlg, {[&] {
                                                worker = std::async(std::launch::async, [&] {
                                                  CListCtrl* list = &dlg.m_fileList;
                                                  for (int i = 0; i < 1000000 && ::IsWindow(list->m_hWnd); ++i) {
                                                    list->InsertItem(kEnd, "file.dll");
                                                    ++rows;
                                                  }
                                                  return dlg.MessageBox("Prohledávání souborů bylo dokončeno", "Informace",
                                                                        MB_OK | MB_ICONINFORMATION);
                                                });
                                              },
                                              [&] {
                                                EXPECT_TRUE(PumpUntil([&] { return rows > 100; }));
                                                TypeKey(VK_ESCAPE);
                                              }});
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(worker.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(worker.get(), 0);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
