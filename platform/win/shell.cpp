#include "platform/win/shell.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win/codepage.h"

extern char** environ;

namespace {

// What both calls return for a started program: any value above 32 will do.
constexpr UINT kStarted = 42;

// How long the shell's open waits for xdg-open's verdict. A launcher still
// running by then may be the mail client itself, running as long as the
// user writes, so it counts as started and the window goes on.
constexpr auto kLauncherWait = std::chrono::seconds(2);

HINSTANCE AsHandle(UINT code) { return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(code)); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

UINT StartFailureCode(int error, const std::string& program) {
  switch (error) {
    case ENOENT: {
      // A missing folder on the way is the platform's "path not found".
      const auto slash = program.rfind('/');
      struct stat st;
      if (slash != std::string::npos && slash > 0 && stat(program.substr(0, slash).c_str(), &st) != 0)
        return ERROR_PATH_NOT_FOUND;
      return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_FORMAT;
    case ENOMEM:
    case E2BIG:
      return SE_ERR_OOM;
    default:
      return 0;
  }
}

// Starts args[0] (looked up in PATH when it has no slash) with args, in a
// process group of its own, with the default signal dispositions and an
// empty signal mask, so that nothing the application set up for itself
// reaches the program. Returns 0, or the reason it could not be started.
int Spawn(const std::vector<std::string>& args, pid_t* pid) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (const int e = posix_spawnattr_init(&attr)) return e;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  const int e = posix_spawnp(pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return e;
}

// Collects the program's end in the background, so it leaves no zombie.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // Without a thread the program stays a zombie once it ends: harmless.
  }
}

UINT LauncherExitCode(int status) {
  if (!WIFEXITED(status)) return SE_ERR_ASSOCINCOMPLETE;
  switch (WEXITSTATUS(status)) {
    case 0:
      return kStarted;
    case 2:
      return SE_ERR_FNF;
    case 3:
    case 4:
      return SE_ERR_NOASSOC;
    case 5:
      return SE_ERR_ACCESSDENIED;
    default:
      return SE_ERR_ASSOCINCOMPLETE;
  }
}

UINT LauncherVerdict(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLauncherWait;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return LauncherExitCode(status);
    // Its end went elsewhere (no child to wait for): nothing says it failed.
    if (r < 0 && errno != EINTR) return kStarted;
    if (std::chrono::steady_clock::now() >= deadline) {
      ReapLater(pid);
      return kStarted;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HINSTANCE OpenWithLauncher(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
  if (verb && *verb && strcasecmp(verb, "open") != 0) return AsHandle(SE_ERR_NOASSOC);
  if ((parameters && *parameters) || (directory && *directory)) return AsHandle(SE_ERR_NOASSOC);
  // xdg-open takes a leading '-' for an option and has no "--" to stop that.
  if (!file || !*file || *file == '-') return AsHandle(SE_ERR_FNF);

  const char* launcher = std::getenv("ORVEL_XDG_OPEN");
  const std::vector<std::string> args{launcher && *launcher ? launcher : "xdg-open", Utf8FromCp1250(file)};
  pid_t pid = 0;
  if (const int e = Spawn(args, &pid)) return AsHandle(StartFailureCode(e, args[0]));
  const UINT verdict = LauncherVerdict(pid);
  // Clicks made while the window waited would each start another launcher
  // and another wait once it answered again.
  DiscardClicksMadeWhileBusy();
  return AsHandle(verdict);
}

UINT StartProgram(LPCSTR commandLine, UINT) {
  std::vector<std::string> args = SplitCommandLine(commandLine ? commandLine : "");
  if (args.empty() || args[0].empty()) return ERROR_FILE_NOT_FOUND;
  // The program is a path, and the layer's paths use '/'.
  std::replace(args[0].begin(), args[0].end(), '\\', '/');
  for (std::string& a : args) a = Utf8FromCp1250(a);

  pid_t pid = 0;
  if (const int e = Spawn(args, &pid)) return StartFailureCode(e, args[0]);
  ReapLater(pid);
  return kStarted;
}

std::atomic<ShellExecuteHandler> g_shellExecute{&OpenWithLauncher};
std::atomic<WinExecHandler> g_winExec{&StartProgram};

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  size_t p = 0;
  const size_t n = line.size();
  const auto skipBlanks = [&] {
    while (p < n && IsBlank(line[p])) ++p;
  };

  skipBlanks();
  if (p == n) return words;

  // The program: up to the first blank outside quotes, backslashes plain.
  std::string word;
  bool inQuotes = false;
  for (; p < n && (inQuotes || !IsBlank(line[p])); ++p) {
    if (line[p] == '"')
      inQuotes = !inQuotes;
    else
      word += line[p];
  }
  words.push_back(std::move(word));

  for (;;) {
    skipBlanks();
    if (p == n) break;
    word.clear();
    inQuotes = false;
    while (p < n) {
      size_t slashes = 0;
      while (p < n && line[p] == '\\') ++p, ++slashes;
      if (p < n && line[p] == '"') {
        word.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          word += '"';
        } else if (inQuotes && p + 1 < n && line[p + 1] == '"') {
          word += '"';
          ++p;
        } else {
          inQuotes = !inQuotes;
        }
        ++p;
        continue;
      }
      word.append(slashes, '\\');
      if (p == n || (!inQuotes && IsBlank(line[p]))) break;
      word += line[p++];
    }
    words.push_back(word);
  }
  return words;
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCmd) {
  return g_shellExecute.load()(owner, verb, file, parameters, directory, showCmd);
}

UINT WinExec(LPCSTR commandLine, UINT showCmd) { return g_winExec.load()(commandLine, showCmd); }

ShellExecuteHandler SetShellExecuteHandler(ShellExecuteHandler handler) {
  return g_shellExecute.exchange(handler ? handler : &OpenWithLauncher);
}

WinExecHandler SetWinExecHandler(WinExecHandler handler) {
  return g_winExec.exchange(handler ? handler : &StartProgram);
}
