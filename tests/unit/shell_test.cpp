/*
 * Checks Windows command line splitting, WinExec and ShellExecuteA by starting real child
 * processes. Small shell scripts in a temporary folder stand in for the started programs and
 * record their arguments NUL-separated, which the tests split back into words and compare. The
 * WinExec test polls for that record, while the ShellExecuteA tests read it as soon as the call
 * returns. Which launcher ShellExecuteA starts is set through an environment variable, which the
 * whole process shares, so the fixture removes it after each test.
 */
#include "platform/win/shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/tempdir.h"

namespace {

using Words = std::vector<std::string>;

// Backslashes before a quote count in pairs: in a\\"b c" two give one backslash and the quote
// opens a group, so the word is a\b c; in a\\\"b the third makes the quote literal, giving a\"b. A
// doubled quote inside a group stands for one quote.
TEST(SplitCommandLine, FollowsThePlatformRules) {
  struct Case {
    const char* line;
    Words words;
  };
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      // The program: quotes group blanks, backslashes are plain, even before a quote.
      {R"("C:\Program Files\Web\web.exe" -new "x")", {R"(C:\Program Files\Web\web.exe)", "-new", "x"}},
      {R"("C:\dir\" arg)", {R"(C:\dir\)", "arg"}},
      {R"(pro"g ra"m x)", {"prog ram", "x"}},
      // The arguments: backslashes count only before a quote.
      {R"(p a\b\\c)", {"p", R"(a\b\\c)"}},
      {R"(p a\"b)", {"p", R"(a"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p "C:\dir with blank\\")", {"p", R"(C:\dir with blank\)"}},
      {R"(p "a b"c d)", {"p", "a bc", "d"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},
      {R"(p "unclosed a b)", {"p", "unclosed a b"}},
      {R"(p trailing\)", {"p", R"(trailing\)"}},
      // Nothing a shell would act on means anything here.
      {"p a;b|c&&$(d)`e`>f<g*'h'", {"p", "a;b|c&&$(d)`e`>f<g*'h'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// A missing file reads as an empty string, so a record that was never written shows up as an empty
// word list in the comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each word ends at its NUL, so an empty argument is kept as an empty word, and bytes after the
// last NUL are dropped.
Words SplitNul(const std::string& data) {
  Words words;
  std::string w;
  for (char c : data) {
    if (c == '\0') {
      words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  // The tests start the script by its path, which needs the execute bits.
  chmod(path.c_str(), 0755);
  return path;
}

// Started programs run on their own: wait until the recorder has moved its
// complete output into place.
std::string WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // After the deadline this returns an empty string, so the caller's comparison fails instead of
  // the test hanging.
  return ReadFile(path);
}

// Records its arguments after the first (the output file), NUL-separated.
constexpr const char* kRecorder = "out=\"$1\"; shift\nprintf '%s\\0' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

TEST(WinExec, StartsTheProgramWithTheWordsAsLiteralArguments) {
  TempDir dir;
  const std::string program = WriteScript(dir, "dir with blank/rec.sh", kRecorder);
  std::string windowsStyle = program;
  // Only the program's path is written with backslashes; the output path stays as it is because
  // the script hands it straight to the shell.
  std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
  const std::string out = dir.path() + "/args";

  const std::string line = "\"" + windowsStyle + "\" \"" + out +
                           "\"  mailto:x@y.cz?subject=a;touch${IFS}pwned&&$(id)|`cat`>o<i*'q' "
                           "\"two words\" a\\\\\\\"b \"end\\\\\" \x9A";
  EXPECT_GT(WinExec(line.c_str(), SW_SHOW), 32u);
  // The output path is missing here because the recorder shifts it off. Byte 9A is š in code page
  // 1250 and must arrive as UTF-8, C5 A1.
  const Words expected{"mailto:x@y.cz?subject=a;touch${IFS}pwned&&$(id)|`cat`>o<i*'q'", "two words",
                       "a\\\"b", "end\\", "\xC5\xA1"};
  EXPECT_EQ(SplitNul(WaitForFile(out)), expected);
}

TEST(WinExec, MapsFailuresToThePlatformCodes) {
  TempDir dir;
  const std::string text = dir.Write("plain.txt", "just text\n");
  const std::string notExecutable = dir.Write("garbage", "just text, no program\n");
  // With the execute bits set, the start gets past the permission check and fails on the content,
  // hence 11 and not 5.
  chmod(notExecutable.c_str(), 0755);
  struct Case {
    std::string line;
    UINT code;
  };
  const Case cases[] = {
      {"", 2},
      {" \t", 2},
      {"\"\" arg", 2},
      {"orvel-no-such-program-anywhere", 2},
      {dir.path() + "/missing", 2},
      {dir.path() + "/no-such-folder/prog", 3},
      {text + "/prog", 3},
      {text, 5},
      {dir.path(), 5},
      {notExecutable, 11},
  };
  for (const Case& c : cases) EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.code) << c.line;
}

// Points the shell's open at a fake launcher for one test.
class ShellOpen : public ::testing::Test {
 protected:
  void SetLauncher(const std::string& program) { setenv("ORVEL_XDG_OPEN", program.c_str(), 1); }
  void TearDown() override { unsetenv("ORVEL_XDG_OPEN"); }

  // A launcher that records its arguments and ends with `exitLine`.
  std::string FakeLauncher(const std::string& exitLine) {
    // A new number for each launcher keeps an earlier record from being taken for this one's.
    // Out() follows the counter, so call it after FakeLauncher.
    ++m_count;
    return WriteScript(m_dir, "xdg-open-" + std::to_string(m_count),
                       "printf '%s\\0' \"$@\" > \"" + Out() + ".tmp\" && mv \"" + Out() + ".tmp\" \"" +
                           Out() + "\"\n" + exitLine + "\n");
  }
  std::string Out() const { return m_dir.path() + "/args-" + std::to_string(m_count); }

  static UINT Open(LPCSTR target, LPCSTR verb = "open") {
    return UINT(reinterpret_cast<ULONG_PTR>(ShellExecuteA(nullptr, verb, target, nullptr, nullptr, SW_SHOW)));
  }

  TempDir m_dir;
  int m_count = 0;
};

TEST_F(ShellOpen, HandsTheTargetToTheLauncherAsOneLiteralArgument) {
  SetLauncher(FakeLauncher("exit 0"));
  const char* target = "mailto:podpora@orvel.example?subject=a b;c|d&&$(id)`x`>o'\"\\\x9A";
  EXPECT_GT(Open(target), 32u);
  // Read without waiting: the open has to return only after a launcher that ends quickly has
  // finished.
  EXPECT_EQ(SplitNul(ReadFile(Out())),
            Words{"mailto:podpora@orvel.example?subject=a b;c|d&&$(id)`x`>o'\"\\\xC5\xA1"});
}

TEST_F(ShellOpen, MapsTheLauncherOutcomeToTheShellCodes) {
  struct Case {
    const char* exitLine;
    UINT code;
  };
  // A status without a meaning of its own (77) and a death by signal, which leaves no exit status,
  // both give 27.
  const Case cases[] = {
      {"exit 0", 42}, {"exit 1", 27}, {"exit 2", 2},   {"exit 3", 31},
      {"exit 4", 31}, {"exit 5", 5},  {"exit 77", 27}, {"kill -KILL $$", 27},
  };
  for (const Case& c : cases) {
    SetLauncher(FakeLauncher(c.exitLine));
    EXPECT_EQ(Open("mailto:a@b.cz"), c.code) << c.exitLine;
  }
}

TEST_F(ShellOpen, ALauncherThatKeepsRunningCountsAsStarted) {
  const std::string pidFile = m_dir.path() + "/pid";
  // The exec keeps the recorded process id for the sleep, so the signal below ends the sleep
  // itself and not just a shell around it.
  SetLauncher(WriteScript(m_dir, "lingering", "echo $$ > \"" + pidFile + "\"\nexec sleep 60\n"));
  EXPECT_GT(Open("mailto:a@b.cz"), 32u);

  const pid_t pid = std::atoi(ReadFile(pidFile).c_str());
  // An empty or missing file gives 0, and kill with 0 would signal the test's own process group.
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), 0) << "the open waited for the launcher to end";
  kill(pid, SIGTERM);
}

TEST_F(ShellOpen, RefusesWhatItCannotHandOnWithoutStartingAnything) {
  SetLauncher(FakeLauncher("exit 0"));
  EXPECT_EQ(Open("mailto:a@b.cz", "print"), 31u);
  EXPECT_EQ(UINT(reinterpret_cast<ULONG_PTR>(ShellExecuteA(nullptr, "open", "x", "-a", nullptr, SW_SHOW))), 31u);
  EXPECT_EQ(Open(""), 2u);
  EXPECT_EQ(Open(nullptr), 2u);
  EXPECT_EQ(Open("--help"), 2u);
  // This has to precede the successful opens below, which create the record.
  EXPECT_FALSE(std::filesystem::exists(Out()));
  // A null or differently written verb is still "open".
  EXPECT_GT(Open("mailto:a@b.cz", nullptr), 32u);
  EXPECT_GT(Open("mailto:a@b.cz", "OPEN"), 32u);
}

TEST_F(ShellOpen, NoLauncherAtAll) {
  SetLauncher("orvel-no-such-launcher-anywhere");
  EXPECT_EQ(Open("mailto:a@b.cz"), 2u);
  // A bare name that is not found gives 2, whereas a path through a missing folder gives 3.
  SetLauncher(m_dir.path() + "/missing/xdg-open");
  EXPECT_EQ(Open("mailto:a@b.cz"), 3u);
}

}  // namespace
