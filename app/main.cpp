// The process's entry. What the command line asks for without a window (a
// report, help, the version) runs here, with nothing of a display loaded;
// anything else becomes the window program, which loads the toolkit.
#include "app/command_line.h"
#include "app/window_program.h"

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(argc, argv);
  if (command.action != CommandLine::kWindow) return RunCommandLine(command);
  return RunWindowProgram(argv);
}
