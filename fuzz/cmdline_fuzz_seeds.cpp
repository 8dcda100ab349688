// Writes the seed corpus of cmdline_fuzz into the folder given: command
// lines as the link's fallback makes them, and words separated by NUL.
#include <string>

#include "fuzz/seed_corpus.h"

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

int main(int argc, char** argv) { return WriteSeedCorpus(argc, argv, kSeeds); }
