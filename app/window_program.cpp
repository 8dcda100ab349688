#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/afx/afxmsg.h"

namespace {

// Where the window program lies, relative to this program's folder: beside
// it in a build, where the installation puts it otherwise.
constexpr const char* kWindowProgramPlaces[] = {"window/orvel-diag", ORVEL_WINDOW_PROGRAM_FROM_BINDIR};

std::string FolderOfThisProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string self(path, size_t(n));
  return self.substr(0, self.rfind('/'));
}

}  // namespace

int RunWindowProgram(char** argv) {
  const std::string folder = FolderOfThisProgram();
  std::string program;
  for (const char* place : kWindowProgramPlaces) {
    program = folder + '/' + place;
    if (access(program.c_str(), X_OK) == 0) break;
  }
  argv[0] = program.data();
  execv(program.c_str(), argv);
  std::fprintf(stderr, "%s: cannot start the window program %s: %s\n", AfxGetAppTitle(), program.c_str(),
               std::strerror(errno));
  return 1;
}
