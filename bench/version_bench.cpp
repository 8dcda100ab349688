// Reading the file versions of a folder of 10,000 PE images, against the
// floor of touching each file at all: open, fstat, read 4 KiB, close. Both
// run in the same process over the same files, warm, alternating rounds;
// the best round of each counts. Then one image of 300 MB (its code section
// a hole) against a small one: reading a version must not depend on size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "scan/file_version.h"
#include "tests/support/pe_writer.h"
#include "tests/support/read_floor.h"
#include "tests/support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double FloorPass(const std::vector<std::string>& paths) { return ReadFloorSeconds(paths); }

double ReaderPass(const std::vector<std::string>& paths, int* found) {
  const auto start = Clock::now();
  *found = 0;
  for (const std::string& path : paths) {
    CFileVersion version;
    version.Read(path.c_str(), nullptr, nullptr);
    *found += !version.m_strFileVersion.IsEmpty();
  }
  return Seconds(start);
}

}  // namespace

int main() {
  TempDir dir;
  const int count = 10000;
  const std::vector<std::string> paths = WritePeFolder(dir.path(), count);
  if (int(paths.size()) != count) {
    std::fprintf(stderr, "could only write %zu of %d files\n", paths.size(), count);
    return 1;
  }

  int found = 0;
  FloorPass(paths);
  ReaderPass(paths, &found);
  double floorBest = 1e9, readerBest = 1e9;
  for (int round = 0; round < 7; ++round) {
    floorBest = std::min(floorBest, FloorPass(paths));
    readerBest = std::min(readerBest, ReaderPass(paths, &found));
  }
  std::printf("files:                               %d (versions read: %d)\n", count, found);
  std::printf("floor (open+fstat+read 4K+close):    %7.2f us/file  %7.1f ms total\n", floorBest / count * 1e6, floorBest * 1e3);
  std::printf("CFileVersion::Read:                  %7.2f us/file  %7.1f ms total\n", readerBest / count * 1e6, readerBest * 1e3);
  std::printf("ratio reader / floor:                %7.2f\n", readerBest / floorBest);

  PeImage big;
  big.codeSize = 300u << 20;
  const std::string bigPath = dir.path() + "/big.dll";
  if (!WritePeFile(bigPath, big)) return 1;
  const std::vector<std::string> bigOnly(1000, bigPath), smallOnly(1000, paths[0]);
  ReaderPass(bigOnly, &found);
  ReaderPass(smallOnly, &found);
  double bigBest = 1e9, smallBest = 1e9;
  for (int round = 0; round < 7; ++round) {
    bigBest = std::min(bigBest, ReaderPass(bigOnly, &found));
    smallBest = std::min(smallBest, ReaderPass(smallOnly, &found));
  }
  struct stat st;
  stat(bigPath.c_str(), &st);
  std::printf("image of %lld MB:                    %7.2f us/read (version %s)\n", (long long)(st.st_size >> 20),
              bigBest / 1000 * 1e6, found == 1000 ? "read" : "NOT read");
  std::printf("image of %lld KB:                      %7.2f us/read\n", (long long)(std::filesystem::file_size(paths[0]) >> 10),
              smallBest / 1000 * 1e6);
  return 0;
}
