// Writes a target's seed texts into the corpus folder named on the command
// line, one file each: what every text-seeded <target>_seeds program does.
#pragma once

#include <cstdio>
#include <fstream>
#include <span>
#include <string>

inline int WriteSeedCorpus(int argc, char** argv, std::span<const std::string> seeds) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
    return 2;
  }
  std::size_t written = 0;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(i), std::ios::binary);
    if (out << seeds[i]) ++written;
  }
  return written == seeds.size() ? 0 : 1;
}
