#include "platform/win/icon_image.h"

#include <cstring>

namespace {

// Palette index of a pixel character, -1 for transparent, -2 for a bad one.
int PixelIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c == '.' ? -1 : -2;
}

}  // namespace

std::optional<IconPixels> DecodeIconImage(const IconImageResource& image) {
  const int w = image.width, h = image.height;
  if (w < 1 || w > kMaxIconSide || h < 1 || h > kMaxIconSide) return std::nullopt;
  if (!image.png.empty() || image.rows.size() != size_t(h)) return std::nullopt;

  IconPixels out{w, h, {}};
  out.argb.reserve(size_t(w) * size_t(h));
  for (LPCSTR row : image.rows) {
    // strnlen stops one past the expected length, so a row without its
    // terminator within reach is never read further than that.
    if (!row || strnlen(row, size_t(w) + 1) != size_t(w)) return std::nullopt;
    for (int x = 0; x < w; ++x) {
      const int index = PixelIndex(row[x]);
      if (index == -2) return std::nullopt;
      out.argb.push_back(index < 0 ? 0u : 0xFF000000u | kStandardPalette[index]);
    }
  }
  return out;
}
