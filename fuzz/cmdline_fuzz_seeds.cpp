// Writes the seed corpus of cmdline_fuzz into the folder given: command
// lines as the link's fallback makes them, and words separated by NUL.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace std::string_literals;

namespace {

const std::string kSeeds[] = {
    "\"/usr/bin/web\"  mailto:podpora@orvel.example",
    "web --remote  mailto:a@b.cz?subject=x;touch${IFS}pwned|$(id)",
    "\"C:\\Program Files\\web.exe\" \"a b\" c\\\\\"d a\\\\\\\"b \"x\"\"y\" tail\\",
    "prog\0arg one\0arg\"two\0back\\slash\\\\\0\0"s,
    "\t \"\" \"\"\t",
    "web\\\"quoted\\\" \"open \\\\\"",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
    return 2;
  }
  int written = 0;
  for (std::size_t i = 0; i < std::size(kSeeds); ++i) {
    std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(i), std::ios::binary);
    if (out << kSeeds[i]) ++written;
  }
  return written == int(std::size(kSeeds)) ? 0 : 1;
}
