/*
 * Turns the arguments into one CommandLine value, then carries out the action it names. Parsing
 * settles on a single action, and RunCommandLine maps that action to one function whose return
 * value becomes the exit status. Help and version print to standard output, usage errors to
 * standard error.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "app/report_command.h"
#include "platform/afx/afxmsg.h"
#include "res/version_info.h"

namespace {

// A printf format: a use must pass the title for its %s, and a literal percent sign here has to be
// doubled.
constexpr char kUsage[] = "Usage: %s [--report FILE | --help | --version]\n";

int PrintHelp() {
  std::printf(kUsage, AfxGetAppTitle());
  std::fputs(
      "Lists every file of the shared-component folder \"Dezadovu Shared\" with its\n"
      "file version, size and creation date. Without options it opens its window.\n"
      "\n"
      "  --report FILE  write the list as a report to FILE without a window or a\n"
      "                 display (\"-\": standard output); an existing FILE is\n"
      "                 replaced only once the whole report is written\n"
      "  --help         show this help and exit\n"
      "  --version      show the version and exit\n"
      "\n"
      "The report is tab-separated text in code page 1250 with CR LF line ends, the\n"
      "same bytes the window's \"Uložit\" writes. The folder is found through the\n"
      "registry file that ORVEL_REGISTRY names, otherwise /etc/orvel-diag/registry.reg;\n"
      "without either, in /usr/local/share.\n"
      "\n"
      "Exit status: 0 when the report is written (also for a missing folder: the\n"
      "report then holds the title line alone, and standard error says so),\n"
      "1 when it cannot be written, 2 for a usage error.\n",
      stdout);
  return 0;
}

int PrintVersion() {
  // Each DWORD packs two 16-bit parts, high word first: 0x00010002 prints as 1.2.
  const VS_FIXEDFILEINFO& fixed = kVersionInfo.fixed;
  std::printf("%s (ORVEL Diagnostika) %u.%u.%u.%u\n%s\n", AfxGetAppTitle(), unsigned(HIWORD(fixed.dwFileVersionMS)),
              unsigned(LOWORD(fixed.dwFileVersionMS)), unsigned(HIWORD(fixed.dwFileVersionLS)),
              unsigned(LOWORD(fixed.dwFileVersionLS)), kLegalCopyright);
  return 0;
}

int PrintUsageError(const std::string& error) {
  std::fprintf(stderr, "%s: %s\n", AfxGetAppTitle(), error.c_str());
  std::fprintf(stderr, kUsage, AfxGetAppTitle());
  std::fprintf(stderr, "Try '%s --help' for more information.\n", AfxGetAppTitle());
  return 2;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine command;
  // Starts past the program name and ends once an action is set; an unknown argument leaves
  // kWindow in place, so the search goes on.
  for (int i = 1; i < argc && command.action == CommandLine::kWindow; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0) {
      command.action = CommandLine::kHelp;
    } else if (std::strcmp(argument, "--version") == 0) {
      command.action = CommandLine::kVersion;
    } else if (std::strncmp(argument, "--report=", 9) == 0 && argument[9]) {
      command.action = CommandLine::kReport;
      // The prefix "--report=" is nine characters long, so "--report=out.txt" leaves "out.txt".
      command.reportPath = argument + 9;
    } else if (std::strcmp(argument, "--report") == 0 && i + 1 < argc && *argv[i + 1]) {
      command.action = CommandLine::kReport;
      // Takes the next argument whatever it looks like: "--report --help" names a file called
      // "--help". The index need not skip it, as the loop ends here.
      command.reportPath = argv[i + 1];
    } else if (std::strcmp(argument, "--report") == 0 || std::strncmp(argument, "--report=", 9) == 0) {
      // Must stay after the two branches above: only a missing or empty FILE gets this far.
      command.action = CommandLine::kUsageError;
      command.error = "option '--report' requires a FILE";
    }
  }
  return command;
}

int RunCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::kReport: return RunReportCommand(command.reportPath);
    case CommandLine::kHelp: return PrintHelp();
    case CommandLine::kVersion: return PrintVersion();
    case CommandLine::kUsageError: return PrintUsageError(command.error);
    // main opens the window itself before calling here, so this case does nothing and yields 0.
    case CommandLine::kWindow: break;
  }
  return 0;
}
