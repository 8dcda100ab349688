#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/afx/afxmsg.h"

namespace {

// Where the window program lies, relative to this program's folder: in a
// build, where the installation puts it otherwise (both from the build's
// configuration).
constexpr const char* kWindowProgramPlaces[] = {ORVEL_WINDOW_PROGRAM_IN_BUILD, ORVEL_WINDOW_PROGRAM_FROM_BINDIR};

}  // namespace

int RunWindowProgram(char** argv) {
  const std::filesystem::path folder = std::filesystem::path(AfxExecutablePath()).parent_path();
  std::string program;
  for (const char* place : kWindowProgramPlaces) {
    program = folder / place;
    if (access(program.c_str(), X_OK) == 0) break;
  }
  argv[0] = program.data();
  execv(program.c_str(), argv);
  std::fprintf(stderr, "%s: cannot start the window program %s: %s\n", AfxGetAppTitle(), program.c_str(),
               std::strerror(errno));
  return 1;
}
