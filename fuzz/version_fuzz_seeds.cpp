// Writes the seed corpus of version_fuzz: PE images from the test writer,
// right, misplaced and damaged, into the folder given as the argument.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/pe_writer.h"

// Returns 2 on wrong usage, 1 when at least one image could not be written, and 0 when all were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
    return 2;
  }
  using Change = std::function<void(PeImage&)>;
  // A change edits a default image, and its position names the output: the first, which alters
  // nothing, becomes seed-0, and the last seed-19. Inserting an entry in the middle therefore
  // renumbers every seed after it, while appending keeps the existing names.
  const std::vector<Change> changes = {
      [](PeImage&) {},
      [](PeImage& s) { s.pe32plus = true; },
      [](PeImage& s) { s.stringTables[0].values.push_back({"FileDescription", "Knihovna součástí ✓"}); },
      [](PeImage& s) { s.varFileInfoFirst = true; },
      [](PeImage& s) { s.dataInOtherSection = true; },
      [](PeImage& s) { s.namedEntry = true; },
      [](PeImage& s) { s.noPadding = true; },
      [](PeImage& s) { s.textLengthInBytes = true; },
      [](PeImage& s) { s.stringsTypedBinary = true; },
      [](PeImage& s) { s.emptyFixedInfo = true; },
      [](PeImage& s) { s.length = PeImage::Length::RootPastEnd; },
      [](PeImage& s) { s.length = PeImage::Length::RootZero; },
      [](PeImage& s) { s.length = PeImage::Length::ChildZero; },
      [](PeImage& s) { s.length = PeImage::Length::ChildPastParent; },
      [](PeImage& s) { s.selfReferencingDirectory = true; },
      [](PeImage& s) { s.noVersionResource = true; },
      [](PeImage& s) { s.truncateTo = 0x700; },
      [](PeImage& s) { s.rawDataShortBy = 24; },
      [](PeImage& s) { s.rawDataShortBy = 24, s.virtualSizeExtra = -8; },
      [](PeImage& s) { s.declaredSize = s.virtualSizeExtra = 0x20000; },
  };
  int written = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // A fresh image for each pass, so a seed carries its own change alone and not those of the
    // seeds before it.
    PeImage pe;
    changes[i](pe);
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
    // A failed write is only left out of the count. The loop goes on, and the comparison below
    // turns the shortfall into the exit status.
    if (WritePeFile(path, pe)) ++written;
  }
  return written == int(changes.size()) ? 0 : 1;
}
