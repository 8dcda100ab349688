// The floor the benchmarks compare against: touching each file at all
// (open, fstat, read 4 KiB, close), which no scan can beat.
#pragma once

#include <string>
#include <vector>

// Seconds one pass over `paths` takes.
double ReadFloorSeconds(const std::vector<std::string>& paths);
