// Icon images of the resource script, turned into pixels. The windowing code
// makes its icons from these; tools write them out as picture files.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/resource.h"

// The standard 16-colour palette, as 0xRRGGBB, in palette order.
inline constexpr DWORD kStandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Icons larger than this are not icons of ours; refusing them bounds memory.
inline constexpr int kMaxIconSide = 256;

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB, rows top to bottom; transparent = 0
};

// Decodes one pixel-art image. Nothing for a PNG image (the windowing code
// reads those) and when the image is malformed: a side outside
// 1..kMaxIconSide, a row count or row length other than the size says, a
// missing row, or a character other than '0'..'9', 'A'..'F' and '.'.
std::optional<IconPixels> DecodeIconImage(const IconImageResource& image);
