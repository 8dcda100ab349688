// The command line: a report written without a window, help and the
// version. Anything else on it is ignored and the window opens.
#pragma once

#include <string>

struct CommandLine {
  enum Action { kWindow, kReport, kHelp, kVersion, kUsageError };
  Action action = kWindow;
  std::string reportPath;  // for kReport: the file, or "-" for standard output
  std::string error;       // for kUsageError: what is wrong
};

// The first of --report FILE (or --report=FILE), --help and --version
// decides; a --report without its FILE is a usage error.
CommandLine ParseCommandLine(int argc, char** argv);

// Carries out what the command line asks for other than the window, with
// no display needed; returns the exit status: 0 done, 1 the report could not
// be written, 2 a usage error.
int RunCommandLine(const CommandLine& command);
