/*
 * Drives CLinkLabel's link opening with the shell, the program starter and the message box
 * replaced by fakes, and with registry text in a temporary file named by ORVEL_REGISTRY. A test
 * writes a registry, opens a target and compares the returned code with what the fakes recorded in
 * the global g_seen. The shell is asked first; a result of 32 or less leads to the command
 * registered for ".htm", and if that yields nothing to run, the shell's own result comes back.
 * SetUp has to run before an open, since it clears the record and installs the fakes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "controls/link_label.h"
#include "platform/afx/afxmsg.h"
#include "platform/win/registry.h"
#include "platform/win/shell.h"
#include "tests/support/tempdir.h"

namespace {

// What the fakes saw.
struct Seen {
  int shellCalls = 0;
  std::string verb, file;
  bool parameters = false, directory = false;
  int shellShow = -1;
  // A failure (31) by default, so an open goes on to the fallback unless a test asks for another
  // answer.
  UINT_PTR shellResult = SE_ERR_NOASSOC;

  int execCalls = 0;
  std::string commandLine;
  UINT execShow = 0;
  // Above 32, so it reads as a started program, and different from the shell results the tests
  // use: a returned 42 can only have come from the fallback.
  UINT execResult = 42;

  int boxes = 0;
  std::string text, caption;
  UINT type = 0;
};
// Global because the handlers are plain function pointers and cannot carry the fixture with them.
Seen g_seen;

// Null strings are recorded as "(null)", since a std::string cannot be built from a null pointer.
// For the parameters and the directory only their presence matters, so a flag is enough.
HINSTANCE FakeShell(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show) {
  ++g_seen.shellCalls;
  g_seen.verb = verb ? verb : "(null)";
  g_seen.file = file ? file : "(null)";
  g_seen.parameters = parameters != nullptr;
  g_seen.directory = directory != nullptr;
  g_seen.shellShow = show;
  return reinterpret_cast<HINSTANCE>(g_seen.shellResult);
}

UINT FakeWinExec(LPCSTR commandLine, UINT show) {
  ++g_seen.execCalls;
  // Copied into a std::string, so the text can still be compared after the caller's buffer is
  // gone.
  g_seen.commandLine = commandLine;
  g_seen.execShow = show;
  return g_seen.execResult;
}

int FakeBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  ++g_seen.boxes;
  g_seen.text = text;
  g_seen.caption = caption;
  g_seen.type = type;
  return IDOK;
}

// The signature line and the blank line after it; each registry text in these tests starts with
// them.
std::string Header() { return "Windows Registry Editor Version 5.00\r\n\r\n"; }

// A registry file's line for a default value: the text quoted as the export
// format writes it.
std::string DefaultValue(const std::string& value) {
  std::string quoted;
  for (char c : value) {
    // Quotes and backslashes get a backslash in front: web "%1" is written as @="web \"%1\"".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "@=\"" + quoted + "\"\r\n";
}

// A registry where ".htm" is "htmlfile" and its open command is `command`.
std::string RegistryWithCommand(const std::string& command) {
  // The lookup takes two steps: the default value of ".htm" names the class, and that name leads
  // to the key holding the command. Both have to be present for the fallback to run something.
  return Header() + "[HKEY_CLASSES_ROOT\\.htm]\r\n" + DefaultValue("htmlfile") +
         "\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n" + DefaultValue(command);
}

// Keeps the low 32 bits of the handle, the width in which results are compared, so 0xFFFFFFFF
// comes through unchanged on a 64-bit build.
UINT Code(HINSTANCE result) { return UINT(reinterpret_cast<UINT_PTR>(result)); }

class LinkOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record outlives each test, so it is reset here; otherwise counts and a changed
    // execResult would leak into the next one.
    g_seen = Seen{};
    // Each setter hands back the handler it replaces. TearDown puts these back, so other tests in
    // the same program do not meet the fakes.
    m_shell = SetShellExecuteHandler(&FakeShell);
    m_exec = SetWinExecHandler(&FakeWinExec);
    m_box = SetMessageBoxHandler(&FakeBox);
  }
  void TearDown() override {
    SetShellExecuteHandler(m_shell);
    SetWinExecHandler(m_exec);
    SetMessageBoxHandler(m_box);
    unsetenv("ORVEL_REGISTRY");
  }
  void UseRegistry(const std::string& text) {
    // The counter gives each registry a new file name, registry-1.reg, registry-2.reg and so on,
    // so one test can switch registries without rewriting a file that was already read.
    setenv("ORVEL_REGISTRY", m_dir.Write("registry-" + std::to_string(++m_registries) + ".reg", text).c_str(), 1);
  }
  // Opens `target` with a shell that answers `shellResult`.
  UINT Open(const std::string& target, UINT_PTR shellResult = SE_ERR_NOASSOC) {
    g_seen.shellResult = shellResult;
    // Only the counts and the command line are cleared, so they describe this open alone.
    // execResult stays, which lets a test set it before calling.
    g_seen.shellCalls = g_seen.execCalls = 0;
    g_seen.commandLine.clear();
    return Code(CLinkLabel::OpenLink(target.c_str(), SW_SHOW));
  }

  TempDir m_dir;
  int m_registries = 0;
  ShellExecuteHandler m_shell = nullptr;
  WinExecHandler m_exec = nullptr;
  MessageBoxHandler m_box = nullptr;
};

TEST_F(LinkOpen, TheShellsSuccessIsReturnedAtOnce) {
  UseRegistry(RegistryWithCommand("web \"%1\""));
  // 33 is the lowest success: results above 32 mean the shell did the job, and the registered
  // command must stay unused although there is one.
  EXPECT_EQ(Open("mailto:a@b.cz", 33), 33u);
  EXPECT_EQ(g_seen.shellCalls, 1);
  EXPECT_EQ(g_seen.verb, "open");
  EXPECT_EQ(g_seen.file, "mailto:a@b.cz");
  EXPECT_FALSE(g_seen.parameters);
  EXPECT_FALSE(g_seen.directory);
  EXPECT_EQ(g_seen.shellShow, SW_SHOW);
  EXPECT_EQ(g_seen.execCalls, 0);

  // Compared unsigned, as a 32-bit value: -1 counts as above 32.
  EXPECT_EQ(Open("mailto:a@b.cz", 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(g_seen.execCalls, 0);

  // SE_ERR_DLLNOTFOUND is 32, the highest failure, so together with 33 above it pins the boundary.
  // The show value has to reach the fallback too.
  EXPECT_EQ(Open("mailto:a@b.cz", SE_ERR_DLLNOTFOUND), 42u);
  EXPECT_EQ(g_seen.execCalls, 1);
  EXPECT_EQ(g_seen.execShow, UINT(SW_SHOW));
}

TEST_F(LinkOpen, TheFallbackPutsTheTargetInPlaceOfThePlaceholder) {
  struct Case {
    const char* registered;
    const char* run;
  };
  // The command is cut where the placeholder begins, then a blank and the target are added, so a
  // blank before the placeholder gives two in a row and whatever followed it is dropped. A quoted
  // "%1" is preferred even when a bare %1 comes earlier, as the third case shows. With the closing
  // quote missing only the bare form matches, which leaves the opening quote behind. Without a
  // placeholder the target goes at the end, even after an empty command.
  const Case cases[] = {
      {R"("/usr/bin/web" "%1" --new-window)", R"("/usr/bin/web"  mailto:a@b.cz)"},
      {R"(web --remote %1 --new-window)", R"(web --remote  mailto:a@b.cz)"},
      {R"(web %1 --profile "%1")", R"(web %1 --profile  mailto:a@b.cz)"},
      {R"("/opt/web browser/web" -new)", R"("/opt/web browser/web" -new mailto:a@b.cz)"},
      {R"(web "%1)", R"(web " mailto:a@b.cz)"},
      {"", " mailto:a@b.cz"},
  };
  for (const Case& c : cases) {
    UseRegistry(RegistryWithCommand(c.registered));
    EXPECT_EQ(Open("mailto:a@b.cz"), 42u) << c.registered;
    EXPECT_EQ(g_seen.commandLine, c.run) << c.registered;
  }
}

TEST_F(LinkOpen, TheFallbacksOwnFailureIsReturned) {
  UseRegistry(RegistryWithCommand("missing-web \"%1\""));
  // Set before Open, which leaves it alone. The result 2 differs from the shell's 31, so it shows
  // whose failure is returned.
  g_seen.execResult = ERROR_FILE_NOT_FOUND;
  EXPECT_EQ(Open("mailto:a@b.cz", SE_ERR_NOASSOC), 2u);
}

TEST_F(LinkOpen, AFallbackThatGivesUpReturnsTheShellsResult) {
  const std::string command = "\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n" + DefaultValue("web");
  // Each entry breaks the lookup at a later step. The last holds 260 characters, which with the
  // terminator need 261 bytes, one more than MAX_PATH.
  const std::string registries[] = {
      Header(),                                                                     // no ".htm"
      Header() + "[HKEY_CLASSES_ROOT\\.htm]\r\n\"Content Type\"=\"text/html\"\r\n" + command,  // no default
      Header() + "[HKEY_CLASSES_ROOT\\.htm]\r\n" + DefaultValue("htmlfile"),       // no open command
      Header() + "[HKEY_CLASSES_ROOT\\.htm]\r\n" + DefaultValue("htmlfile") +
          "\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n",             // a command key, no value
      RegistryWithCommand(std::string(260, 'w')),                                   // a command too long to read
  };
  for (const std::string& registry : registries) {
    UseRegistry(registry);
    EXPECT_EQ(Open("mailto:a@b.cz", SE_ERR_NOASSOC), UINT(SE_ERR_NOASSOC)) << registry;
    EXPECT_EQ(g_seen.execCalls, 0) << registry;
  }
  UseRegistry(Header());
  // Zero is a failure as well and must come back as it is, not be replaced by a code of the
  // fallback's own.
  EXPECT_EQ(Open("mailto:a@b.cz", 0), 0u);
  EXPECT_EQ(g_seen.execCalls, 0);
}

TEST_F(LinkOpen, ACommandLineTooLongForItsBufferIsNotRun) {
  // 259 characters read, cut to 257, then a blank and the target: 519 fit.
  UseRegistry(RegistryWithCommand(std::string(257, 'w') + "%1"));
  // 257 characters of command, one blank and 261 of target make 519. One more character makes 520,
  // and then the open gives up without running a shortened command.
  const std::string fits(519 - 257 - 1, 't');
  EXPECT_EQ(Open(fits), 42u);
  EXPECT_EQ(g_seen.commandLine, std::string(257, 'w') + " " + fits);

  EXPECT_EQ(Open(fits + "t", SE_ERR_NOASSOC), UINT(SE_ERR_NOASSOC));
  EXPECT_EQ(g_seen.execCalls, 0);
  // A target far beyond the buffer takes the same way out, and SE_ERR_FNF shows that the shell's
  // actual code is passed on, not a fixed one.
  EXPECT_EQ(Open(std::string(5000, 't'), SE_ERR_FNF), UINT(SE_ERR_FNF));
  EXPECT_EQ(g_seen.execCalls, 0);
}

TEST_F(LinkOpen, ReadKeyDefaultTouchesTheOutputOnlyOnSuccess) {
  // 259 characters and the terminator fill a MAX_PATH buffer of 260 exactly; 260 characters are
  // the first length that does not fit.
  UseRegistry(Header() + "[HKEY_CLASSES_ROOT\\fits]\r\n" + DefaultValue(std::string(259, 'v')) +
              "[HKEY_CLASSES_ROOT\\too-long]\r\n" + DefaultValue(std::string(260, 'v')) +
              "[HKEY_CLASSES_ROOT\\no-default]\r\n\"named\"=\"x\"\r\n");
  char out[MAX_PATH];
  // The whole buffer is filled with a marker, so a single byte written by one of the three failing
  // reads below would show in the comparison.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(CLinkLabel::ReadKeyDefault(HKEY_CLASSES_ROOT, "missing", out), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(CLinkLabel::ReadKeyDefault(HKEY_CLASSES_ROOT, "no-default", out), ERROR_SUCCESS);
  EXPECT_EQ(CLinkLabel::ReadKeyDefault(HKEY_CLASSES_ROOT, "too-long", out), ERROR_MORE_DATA);
  // Built with an explicit length because the buffer holds no terminator at this point.
  EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#'));

  // The name and the output may share one buffer.
  std::strcpy(out, "fits");
  // The value overwrites the key name here, so the name must have been used up before the first
  // byte is stored.
  EXPECT_EQ(CLinkLabel::ReadKeyDefault(HKEY_CLASSES_ROOT, out, out), ERROR_SUCCESS);
  EXPECT_EQ(std::string(out), std::string(259, 'v'));
}

// A click reads the registry twice. The file is parsed once while its bytes
// stay the same, and a change is seen at the next open: a rewrite of the same
// size at once (time stamps may not tell), and one long after the last.
TEST_F(LinkOpen, TheRegistryFileIsParsedOnceWhileItStaysTheSame) {
  // The same file name is written again below and the variable is set directly, because
  // UseRegistry would switch to another path each time. webA, webB and webC are equally long, so
  // the file size never gives a change away.
  const std::string path = m_dir.Write("registry.reg", RegistryWithCommand("webA \"%1\""));
  setenv("ORVEL_REGISTRY", path.c_str(), 1);
  // The count runs on through the whole program, so only differences from this start are compared.
  const unsigned long before = RegistryFileParseCount();
  for (int click = 0; click < 3; ++click) {
    EXPECT_EQ(Open("mailto:a@b.cz"), 42u);
    EXPECT_EQ(g_seen.commandLine, "webA  mailto:a@b.cz");
  }
  EXPECT_EQ(RegistryFileParseCount() - before, 1u);

  m_dir.Write("registry.reg", RegistryWithCommand("webB \"%1\""));
  EXPECT_EQ(Open("mailto:a@b.cz"), 42u);
  EXPECT_EQ(g_seen.commandLine, "webB  mailto:a@b.cz");
  EXPECT_EQ(RegistryFileParseCount() - before, 2u);

  // Once the file has not changed for a while, its status alone tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  // These two opens must not add a parse: the total of 3 below is the first read, webB and webC.
  for (int click = 0; click < 2; ++click) EXPECT_EQ(Open("mailto:a@b.cz"), 42u);
  m_dir.Write("registry.reg", RegistryWithCommand("webC \"%1\""));
  EXPECT_EQ(Open("mailto:a@b.cz"), 42u);
  EXPECT_EQ(g_seen.commandLine, "webC  mailto:a@b.cz");
  EXPECT_EQ(RegistryFileParseCount() - before, 3u);
}

// Binary mode keeps the bytes as written, including the zero bytes between arguments. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(LinkOpen, TheFallbackStartsTheProgramWithoutAShell) {
  // Takes the fake away, so the command line really starts a program; TearDown still restores the
  // handler that was there before the test.
  SetWinExecHandler(nullptr);
  const std::string out = m_dir.path() + "/args";
  // The script writes each argument followed by a zero byte to a temporary name and renames it
  // when done, so the file appears under its final name only when complete. The blank in "bin dir"
  // checks that the quoted program path is kept in one piece.
  const std::string program =
      m_dir.Write("bin dir/web", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + out + ".tmp\" && mv \"" + out +
                                     ".tmp\" \"" + out + "\"\n");
  chmod(program.c_str(), 0755);
  UseRegistry(RegistryWithCommand("\"" + program + "\" --new-window \"%1\""));

  // A shell would split, expand or redirect at these characters. Since the target holds no blank,
  // it must arrive as one argument, byte for byte.
  const std::string target = "mailto:a@b.cz?subject=x;touch${IFS}pwned|$(id)&&`id`>o";
  EXPECT_GT(Open(target), 32u);
  // The program runs on its own after the open returns, so its output is polled for. If 20 seconds
  // pass without it, the comparison below fails on an empty string.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The length 13 covers the 12 characters of the option and its zero byte, which a plain literal
  // would lose.
  EXPECT_EQ(ReadFile(out), std::string("--new-window\0", 13) + target + std::string(1, '\0'));
}

TEST_F(LinkOpen, ReportOpenErrorExplainsEveryCode) {
  struct Case {
    int code;
    const char* text;
  };
  // Codes in the gaps between the known ones, and those above 32, get the general text with the
  // number printed as signed decimal. The function does not test for success itself: 33 and 42
  // also bring up a box, so callers have to check the result first.
  const Case cases[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {3, "The specified path was not found."},
      {5, "The operating system denied\naccess to the specified file."},
      {8, "There was not enough memory to complete the operation."},
      {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
      {26, "A sharing violation occurred. "},
      {27, "The filename association is\nincomplete or invalid."},
      {28, "The DDE transaction could not\nbe completed because the request timed out."},
      {29, "The DDE transaction failed."},
      {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {1, "Unknown Error (1) occurred."},
      {4, "Unknown Error (4) occurred."},
      {12, "Unknown Error (12) occurred."},
      {25, "Unknown Error (25) occurred."},
      {33, "Unknown Error (33) occurred."},
      {42, "Unknown Error (42) occurred."},
      {-1, "Unknown Error (-1) occurred."},
      {INT_MIN, "Unknown Error (-2147483648) occurred."},
      {INT_MAX, "Unknown Error (2147483647) occurred."},
  };
  for (const Case& c : cases) {
    // Reset for each code, since Open, which clears only other counts, is not involved here.
    g_seen.boxes = 0;
    CLinkLabel::ReportOpenError(c.code);
    EXPECT_EQ(g_seen.boxes, 1) << c.code;
    EXPECT_EQ(g_seen.text, std::string("Unable to open hyperlink:\n\n") + c.text) << c.code;
    EXPECT_EQ(g_seen.caption, AfxGetAppTitle()) << c.code;
    // 0x30 is the exclamation icon with a single OK button.
    EXPECT_EQ(g_seen.type, 0x30u) << c.code;
  }
}

}  // namespace
