/*
 * Times one pass over the given files on the steady clock, reading at most the first 4 KiB of
 * each; a file that cannot be opened is skipped.
 */
#include "tests/support/read_floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {
// Keeps the reads from being optimised away.
volatile int g_sink = 0;
}  // namespace

double ReadFloorSeconds(const std::vector<std::string>& paths) {
  const auto start = std::chrono::steady_clock::now();
  char buffer[4096];
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Empty files leave the sink alone.
    if (fstat(fd, &st) == 0 && read(fd, buffer, sizeof buffer) > 0) g_sink = g_sink + buffer[0];
    close(fd);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
