// What SendMessageA from a worker costs while the UI thread runs its loop,
// what a scan's messages cost for 10,000 and 100,000 files, what fitting
// the columns costs, what drawing a page of 100,000 rows costs, and what the
// UI thread spends when nothing comes.
//
//   bench/send_message_bench   (uses the offscreen platform unless told otherwise)
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/afxwin.h"
#include "res/resource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// Runs `work` on a worker while the UI thread runs its loop.
void OnWorker(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  while (!done) PumpWaitingMessages(5);
  worker.join();
}

// The messages a scan sends for one file.
void AddRow(CListCtrl& list, int i) {
  char text[32];
  std::snprintf(text, sizeof text, "file%06d.dll", i);
  const int row = list.InsertItem(list.GetItemCount(), text);
  list.SetItemText(row, 1, "1.2.3.4");
  list.SetItemText(row, 2, "123456");
  list.SetItemText(row, 3, "05/03/2002");
}

void Scan(CListCtrl& list, int files) {
  list.DeleteAllItems();
  const auto start = Clock::now();
  OnWorker([&] {
    for (int i = 0; i < files; ++i) AddRow(list, i);
  });
  const double ms = Micros(Clock::now() - start) / 1000;
  std::printf("scan of %6d files (5 row messages each, answered on the worker): %8.1f ms, %.2f us a message\n",
              files, ms, ms * 1000 / (files * 5.0));
}

void FitColumns(CListCtrl& list) {
  const auto start = Clock::now();
  for (int c = 0; c < 4; ++c) list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
  std::printf("fitting 4 columns over %6d rows: %8.1f us\n", list.GetItemCount(), Micros(Clock::now() - start));
}

}  // namespace

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!AfxWinInit()) return 1;
  const HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, nullptr, 0);
  CListCtrl list;
  list.m_hWnd = GetDlgItem(dialog, IDC_FILE_LIST);
  for (int c = 0; c < 4; ++c) list.InsertColumn(c, "column");
  PumpWaitingMessages(50);

  // Round trips of one message, one after another: a column's width, which
  // the UI thread carries out (the row messages are answered on the worker).
  constexpr int kTrips = 100000;
  std::vector<double> trips(kTrips);
  OnWorker([&] {
    for (double& trip : trips) {
      const auto start = Clock::now();
      list.GetColumnWidth(0);
      trip = Micros(Clock::now() - start);
    }
  });
  std::sort(trips.begin(), trips.end());
  std::printf("round trip of SendMessageA from a worker (%d): median %.2f us, p90 %.2f us, p99 %.2f us, max %.0f us\n",
              kTrips, trips[kTrips / 2], trips[kTrips * 9 / 10], trips[kTrips * 99 / 100], trips.back());

  for (int files : {10, 10000, 100000}) {
    Scan(list, files);
    FitColumns(list);
  }

  // Paging through the 100,000 rows, each page drawn before the next.
  PumpWaitingMessages(100);
  SetFocus(list.m_hWnd);
  constexpr int kPages = 300;
  const auto pagingStart = Clock::now();
  for (int page = 0; page < kPages; ++page) {
    list.SendMessage(WM_KEYDOWN, page < kPages / 2 ? VK_NEXT : VK_PRIOR, 0);
    list.UpdateWindow();
  }
  std::printf("paging through %d rows: %.2f ms a page, drawn\n", list.GetItemCount(),
              Micros(Clock::now() - pagingStart) / 1000 / kPages);

  // Nothing comes: the UI thread sleeps in its loop.
  PumpWaitingMessages(200);
  const double cpuBefore = ThreadCpuMs();
  SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  RunMessageLoop();
  std::printf("UI thread CPU over 1 s of its loop with nothing to do: %.1f ms\n", ThreadCpuMs() - cpuBefore);

  list.m_hWnd = nullptr;
  DestroyWindow(dialog);
  AfxWinTerm();
  return 0;
}
