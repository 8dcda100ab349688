// Writes the application icon's images as PNG files, for the desktop's icon
// theme: <folder>/orvel-diag-32.png and orvel-diag-16.png. With a factor of 2
// or more it also writes each image enlarged by that factor, pixel for pixel
// (orvel-diag-32-x12.png), to look at the art.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/icon_image.h"
#include "platform/win/png_writer.h"
#include "res/main_icon.h"

namespace {

constexpr int kMaxFactor = 16;

IconPixels Enlarge(const IconPixels& image, int factor) {
  IconPixels out{image.width * factor, image.height * factor, {}};
  out.argb.reserve(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.argb.push_back(image.argb[size_t(y / factor) * image.width + x / factor]);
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
  const int factor = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc < 2 || argc > 3 || factor < 1 || factor > kMaxFactor) {
    std::fprintf(stderr, "usage: orvel-icon-png <folder> [enlargement 2..%d]\n", kMaxFactor);
    return 2;
  }
  const std::string folder = argv[1];
  for (const IconImageResource& resource : kMainIcon.images) {
    const auto image = DecodeIconImage(resource);
    if (!image) {
      std::fprintf(stderr, "orvel-icon-png: a %d x %d image is malformed\n", resource.width, resource.height);
      return 1;
    }
    const std::string base = folder + "/orvel-diag-" + std::to_string(image->width);
    if (!WritePng(*image, base + ".png")) return 1;
    if (factor > 1 && !WritePng(Enlarge(*image, factor), base + "-x" + std::to_string(factor) + ".png")) return 1;
  }
  return 0;
}
