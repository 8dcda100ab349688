// The shell's "open" (ShellExecuteA) and the launcher WinExec.
//
// Nothing here passes through a shell: ShellExecuteA starts `xdg-open` with
// the file as its one argument, WinExec splits its command line by the
// platform's rules and starts the program directly. Texts come in as code
// page 1250 and reach the started program as UTF-8.
//
// Result codes. Both return a value above 32 when the program was started
// (42 here), else one of the platform's codes:
//
//   what happened                                   ShellExecuteA   WinExec
//   started (for xdg-open: exited 0, or still
//     running after a 2-second wait)                      42           42
//   xdg-open exit 1 (it did not understand the request)   27           -
//   xdg-open exit 2 (the file does not exist)              2           -
//   xdg-open exit 3 (no tool or handler for it)           31           -
//   xdg-open exit 4 (the handler failed)                  31           -
//   xdg-open exit 5 (no permission to read the file)       5           -
//   xdg-open any other exit, or killed by a signal        27           -
//   a verb other than "open", or parameters or a
//     directory given (not supported here)                31           -
//   an empty file name, or one starting with '-'
//     (xdg-open would take it for an option)               2           -
//   an empty command line                                  -           2
//   program not found (no xdg-open at all)                 2           2
//   a folder of the program's path does not exist          3           3
//   no permission to run it (or it is a folder)            5           5
//   not an executable (no ELF image, no "#!" line)        11          11
//   out of memory, or arguments too long                   8           8
//   any other failure to start (e.g. process limit)        0           0
//
// The show command is accepted and ignored: the started program places its
// own windows. Called on the UI thread, ShellExecuteA keeps it busy while it
// waits for xdg-open; the clicks the user makes meanwhile are dropped.
//
// Test seams, so that tests and end-to-end runs never open a real browser or
// mail client: the environment variable ORVEL_XDG_OPEN, when set and not
// empty, names the program started in place of `xdg-open` (looked up in PATH
// like it); and each call can be handed to a function of a test's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"
#include "platform/win/window.h"  // the show commands (SW_SHOW, ...)

// The shell's error results (a successful open returns more than 32).
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int SE_ERR_DLLNOTFOUND = 32;

// Opens `file` (a document or an address such as "mailto:...") with the
// desktop's handler. `verb` may be null or "open". The result is a code of
// the table above, carried in a handle as the platform does.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCmd);

// Starts the program named by the first word of `commandLine` with the rest
// as its arguments; returns a code of the table above at once, without
// waiting for the program.
UINT WinExec(LPCSTR commandLine, UINT showCmd);

// The platform's command-line rules. Words are separated by blanks and tabs;
// double quotes group blanks into a word and are removed. The first word
// (the program) ends at the first blank outside quotes, and backslashes in
// it are plain characters. In the other words, 2n backslashes before a
// double quote give n backslashes and the quote groups, 2n+1 give n
// backslashes and a literal quote; two double quotes inside a quoted part
// give one literal quote; backslashes before anything else stay as they are.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Who carries out the two calls: the layer's own unless a test installs its
// own (null restores the layer's). Each returns the previous.
using ShellExecuteHandler = HINSTANCE (*)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                          LPCSTR directory, int showCmd);
ShellExecuteHandler SetShellExecuteHandler(ShellExecuteHandler handler);
using WinExecHandler = UINT (*)(LPCSTR commandLine, UINT showCmd);
WinExecHandler SetWinExecHandler(WinExecHandler handler);
