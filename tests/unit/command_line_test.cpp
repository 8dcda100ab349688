// What the command line asks for: the first of --report, --help and
// --version decides; anything else leaves the window to open.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a program name in front, because the options of a real argv start at index 1; {"--report",
// "-"} thus arrives with a count of 3. The vector is taken by value, so the case stays as written.
// The array has no closing null pointer, unlike the argv of main, so the parser must stop at the
// count.
CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "orvel-diag");
  return ParseCommandLine(int(arguments.size()), const_cast<char**>(arguments.data()));
}

TEST(CommandLine, TheFirstOptionDecidesAndOtherArgumentsAreIgnored) {
  const struct Case {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    const char* path;
  } cases[] = {
      {{}, CommandLine::kWindow, ""},
      {{"file.txt", "-x", "--unknown", "-platform", "xcb"}, CommandLine::kWindow, ""},
      {{"--report", "r.txt"}, CommandLine::kReport, "r.txt"},
      {{"--report=r.txt"}, CommandLine::kReport, "r.txt"},
      {{"--report", "-"}, CommandLine::kReport, "-"},
      {{"--report", "--help"}, CommandLine::kReport, "--help"},  // FILE is whatever follows
      {{"ignored", "--help", "--report", "r.txt"}, CommandLine::kHelp, ""},
      {{"--version", "--help"}, CommandLine::kVersion, ""},
      {{"--report"}, CommandLine::kUsageError, ""},
      {{"--report="}, CommandLine::kUsageError, ""},
      {{"--report", ""}, CommandLine::kUsageError, ""},
      {{"-help", "--Report", "r.txt"}, CommandLine::kWindow, ""},
  };
  for (const Case& c : cases) {
    const CommandLine command = Parse(c.arguments);
    // Every row runs through the same three expectations, so the joined arguments are what tells a
    // failing row from the others.
    std::string shown;
    for (const char* a : c.arguments) shown += std::string(" ") + a;
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.reportPath, c.path) << shown;
    // An error text belongs to usage errors alone: a missing or empty FILE sets one, while the
    // window, help, version and report outcomes must leave it empty.
    EXPECT_EQ(command.error.empty(), c.action != CommandLine::kUsageError) << shown;
  }
}

}  // namespace
