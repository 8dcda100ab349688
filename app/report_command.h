// A report from the command line: the window's scan and its "Uložit", with
// no display and no window shown.
#pragma once

#include <string>

// Scans into a list that is shown nowhere and saves its report at `path`
// ("-": writes it to standard output). Returns the exit status: 0 when the
// report is written, 1 when it cannot be (standard error says why, in the
// words of the window's error box).
int RunReportCommand(const std::string& path);
