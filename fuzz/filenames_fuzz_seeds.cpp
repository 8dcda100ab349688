// Writes the seed corpus of filenames_fuzz into the folder given: names on
// disk separated by '/', with letters of code page 1250, characters outside
// it, bytes that are not UTF-8 and names that come out the same.
#include <string>

#include "fuzz/seed_corpus.h"

using namespace std::string_literals;

namespace {

const std::string kSeeds[] = {
    "plain.dll/\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88.dll/c\xE6\x97\xA5" "d.txt/c?d.txt",
    "a\\b/a?b/a\x01" "b/a\x7F" "b/tab\there",
    "\xFF\xFE/\xC3/\xED\xA0\x80/\xF0\x9F\x98\x80.dll/\xC0\xAF",
    "ABC/abc/\xC3\xA1" "bc/\xC3\x81" "BC/\xC5\xA1/\xC5\xA0",
    std::string(255, 'x') + "/" + std::string(300, 'y'),
    "lib\0lib.dll\0.\0..\0...\0"s,
};

}  // namespace

int main(int argc, char** argv) { return WriteSeedCorpus(argc, argv, kSeeds); }
