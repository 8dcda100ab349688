// What `orvel-diag --report -` takes, start to exit, against the floor of
// touching each of the folder's files at all, taken in turn with it:
//
//   bench/report_command_bench [orvel-diag [folder root [rounds]]]
//
// The program defaults to the build's own, the folder root to the 10,000
// real-sized images that bench/real_window.sh writes (a registry.reg beside
// "common/Dezadovu Shared"), the rounds to 15. The program runs as over ssh:
// no display variable set, its report thrown away.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/read_floor.h"

extern char** environ;

namespace {

double Best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Seconds one run of the program takes, or a negative number when it fails.
double RunSeconds(const std::string& program, const std::vector<std::string>& environment) {
  std::vector<char*> env;
  for (const std::string& variable : environment) env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  char report[] = "--report", toStdout[] = "-";
  char* argv[] = {const_cast<char*>(program.c_str()), report, toStdout, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int status = 0;
  const bool ran = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()) == 0 &&
                   waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return ran ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argv[0];
  const std::string program =
      argc > 1 ? argv[1] : self.substr(0, self.find_last_of('/') + 1) + "../orvel-diag";
  const std::string root = argc > 2 ? argv[2] : "/tmp/orvel-scan-bench/real10000";
  const int rounds = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 15;

  const std::string folder = root + "/common/Dezadovu Shared";
  std::vector<std::string> paths;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_type == DT_REG) paths.push_back(folder + "/" + entry->d_name);
    closedir(dir);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "no files in %s: bench/real_window.sh writes the folders\n", folder.c_str());
    return 1;
  }

  // Over ssh: no display of any kind named.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string v = *variable;
    if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0 && v.rfind("ORVEL_REGISTRY=", 0) != 0)
      environment.push_back(v);
  }
  environment.push_back("ORVEL_REGISTRY=" + root + "/registry.reg");

  // One of each first, to fill the file cache and load the program.
  ReadFloorSeconds(paths);
  if (RunSeconds(program, environment) < 0) {
    std::fprintf(stderr, "%s --report - failed\n", program.c_str());
    return 1;
  }
  std::vector<double> floors, runs;
  for (int r = 0; r < rounds; ++r) {
    floors.push_back(ReadFloorSeconds(paths) * 1e3);
    const double seconds = RunSeconds(program, environment);
    if (seconds < 0) return 1;
    runs.push_back(seconds * 1e3);
  }
  std::printf("floor   %zu files: best %.1f ms, median %.1f ms\n", paths.size(), Best(floors), Median(floors));
  std::printf("report  %zu files: best %.1f ms, median %.1f ms (--report -, start to exit)\n", paths.size(),
              Best(runs), Median(runs));
  std::printf("ratio   report / floor %.2f (best over best), %.2f (median over median)\n", Best(runs) / Best(floors),
              Median(runs) / Median(floors));
  return 0;
}
