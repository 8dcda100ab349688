// Writes the application icon's pixel art as PNG files for the desktop's icon
// theme, one per size asked for: <folder>/orvel-diag-<size>.png. The build
// asks for 16, 24 and 32 px; from 48 px up the theme holds the drawn icon.
//
// Pixel art is never smoothly scaled. Each size takes the pixel-art image
// that fills it most when enlarged by a whole factor, pixel for pixel (on a
// tie the more detailed, larger image), centred on a transparent square. 24
// is the 16 px art as it is, with a 4 px margin: one and a half times would
// double every other row and column and make the one-pixel outlines uneven.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win/icon_image.h"
#include "res/tools/png_writer.h"
#include "res/main_icon.h"

namespace {

std::optional<IconPixels> ThemeImage(int size) {
  const IconImageResource* best = nullptr;
  int bestFactor = 0;
  for (const IconImageResource& resource : kMainIcon.images) {
    if (!resource.png.empty()) continue;
    const int factor = size / resource.width;
    if (factor == 0) continue;
    const int art = factor * resource.width, bestArt = bestFactor * (best ? best->width : 0);
    if (art > bestArt || (art == bestArt && resource.width > best->width)) {
      best = &resource;
      bestFactor = factor;
    }
  }
  if (!best) return std::nullopt;
  const auto image = DecodeIconImage(*best);
  if (!image) return std::nullopt;

  IconPixels out{size, size, std::vector<std::uint32_t>(size_t(size) * size_t(size), 0)};
  const int margin = (size - image->width * bestFactor) / 2;
  for (int y = 0; y < image->height * bestFactor; ++y)
    for (int x = 0; x < image->width * bestFactor; ++x)
      out.argb[size_t(margin + y) * size + margin + x] = image->argb[size_t(y / bestFactor) * image->width + x / bestFactor];
  return out;
}

bool WritePng(const IconPixels& image, const std::string& path) {
  const auto png = EncodePng(image.width, image.height, image.argb);
  std::FILE* f = png ? std::fopen(path.c_str(), "wb") : nullptr;
  if (!f) {
    std::fprintf(stderr, "orvel-icon-png: cannot write %s\n", path.c_str());
    return false;
  }
  const bool written = std::fwrite(png->data(), 1, png->size(), f) == png->size();
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "orvel-icon-png: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvel-icon-png <folder> <size>...\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const auto image = size > 0 && size <= kMaxIconSide ? ThemeImage(size) : std::nullopt;
    if (!image) {
      std::fprintf(stderr, "orvel-icon-png: no image of %s px can be made\n", argv[i]);
      return 1;
    }
    if (!WritePng(*image, folder + "/orvel-diag-" + std::to_string(size) + ".png")) return 1;
  }
  return 0;
}
