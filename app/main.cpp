// The process's entry. What the command line asks for without a window (a
// report, help, the version) runs without a display; anything else starts
// the class library, which runs the main dialog.
#include "app/command_line.h"
#include "platform/afx/winapp.h"

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(argc, argv);
  if (command.action != CommandLine::kWindow) return RunCommandLine(command);
  return AfxWinMain(argc, argv);
}
