#include "platform/win/threads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <semaphore>
#include <string>

#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "tests/support/tempdir.h"

namespace {

// A thread that reports it started, then waits to be let go.
struct Gate {
  std::latch started{1};
  std::binary_semaphore go{0};
  std::atomic<bool> finished{false};
};

DWORD WaitAtGate(LPVOID parameter) {
  auto* gate = static_cast<Gate*>(parameter);
  gate->started.count_down();
  gate->go.acquire();
  gate->finished = true;
  return 0;
}

struct Unwound {
  std::atomic<bool>* flag;
  ~Unwound() { *flag = true; }
};

struct ExitState {
  std::atomic<bool> unwound{false};
  std::atomic<bool> pastExit{false};
};

void EndFromDeepInside(ExitState* state) {
  const Unwound guard{&state->unwound};
  ExitThread(0);
}

DWORD ExitingThread(LPVOID parameter) {
  auto* state = static_cast<ExitState*>(parameter);
  EndFromDeepInside(state);
  state->pastExit = true;
  return 1;
}

TEST(Threads, StartAtOnceAndCountUntilTheyEnd) {
  ASSERT_EQ(RunningThreadCount(), 0);
  Gate gates[3];
  DWORD ids[3] = {};
  HANDLE handles[3] = {};
  for (int i = 0; i < 3; ++i) {
    handles[i] = CreateThread(nullptr, i == 2 ? 1 : 0, WaitAtGate, &gates[i], 0, &ids[i]);
    ASSERT_NE(handles[i], nullptr);
    gates[i].started.wait();
  }
  EXPECT_NE(ids[0], 0u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_EQ(RunningThreadCount(), 3);
  EXPECT_FALSE(WaitForThreads(20));

  // Closing the handle lets the thread run on.
  EXPECT_TRUE(CloseHandle(handles[0]));
  EXPECT_FALSE(CloseHandle(handles[0]));
  for (Gate& gate : gates) gate.go.release();
  EXPECT_TRUE(WaitForThreads(10'000));
  EXPECT_EQ(RunningThreadCount(), 0);
  for (Gate& gate : gates) EXPECT_TRUE(gate.finished);
}

TEST(Threads, ExitThreadEndsTheThreadAndUnwindsIt) {
  ExitState state;
  DWORD id = 0;
  const HANDLE thread = CreateThread(nullptr, 0, ExitingThread, &state, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(WaitForThreads(10'000));
  EXPECT_EQ(RunningThreadCount(), 0);
  EXPECT_TRUE(state.unwound);
  EXPECT_FALSE(state.pastExit);
}

TEST(Threads, BadStartsAreRefused) {
  DWORD id = 0;
  Gate gate;
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, &id), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateThread(nullptr, 0, WaitAtGate, &gate, 4 /* suspended */, &id), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RunningThreadCount(), 0);
}

// Scan workers enumerate and open files side by side; each delivered name
// still opens its own file.
struct Worker {
  std::string folder;
  std::atomic<int>* wrong;
};

DWORD EnumerateAndOpen(LPVOID parameter) {
  const auto* worker = static_cast<Worker*>(parameter);
  for (int round = 0; round < 20; ++round) {
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA((worker->folder + "\\*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
      ++*worker->wrong;
      continue;
    }
    int files = 0;
    while (FindNextFileA(search, &data)) {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      ++files;
      const int fd = OpenFileForReading((worker->folder + "\\" + data.cFileName).c_str());
      char contents[8] = {};
      if (fd < 0 || read(fd, contents, sizeof contents - 1) <= 0 || Cp1250FromUtf8(contents) != data.cFileName)
        ++*worker->wrong;
      if (fd >= 0) close(fd);
    }
    FindClose(search);
    if (files != 3) ++*worker->wrong;
  }
  return 0;
}

TEST(Threads, WorkersEnumerateAndOpenSideBySide) {
  TempDir dir;
  // Contents: the delivered name, as UTF-8, so that each file tells which it is.
  dir.Write("x\\1", "x?1");
  dir.Write("\xE6\x97\xA5" "2", "?2");
  dir.Write("plain", "plain");
  std::atomic<int> wrong{0};
  Worker worker{Cp1250FromUtf8(dir.path()), &wrong};
  for (int i = 0; i < 4; ++i) ASSERT_NE(CreateThread(nullptr, 0, EnumerateAndOpen, &worker, 0, nullptr), nullptr);
  EXPECT_TRUE(WaitForThreads(60'000));
  EXPECT_EQ(wrong, 0);
}

// A folder of hundreds of entries or more is looked at by a helper that runs
// ahead of its delivery; each entry still carries its own file's data, and a
// search closed part way closes while its helper lets go on its own.
TEST(Threads, ALargeFolderIsLookedAtAheadOfItsDelivery) {
  TempDir dir;
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) dir.Write("f" + std::to_string(i), std::string(size_t(i % 97), 'x'));
  const std::string pattern = Cp1250FromUtf8(dir.path()) + "\\*.*";
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int files = 0, wrong = 0;
  while (FindNextFileA(search, &data)) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ++files;
    wrong += data.nFileSizeLow != DWORD(std::stoi(data.cFileName + 1) % 97);
  }
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(files, kFiles);
  EXPECT_EQ(wrong, 0);

  for (int round = 0; round < 20; ++round) {
    const HANDLE partWay = FindFirstFileA(pattern.c_str(), &data);
    ASSERT_NE(partWay, INVALID_HANDLE_VALUE);
    for (int i = 0; i < round; ++i) EXPECT_TRUE(FindNextFileA(partWay, &data));
    EXPECT_TRUE(FindClose(partWay));
  }
}

}  // namespace
