// A small PNG encoder for icon pictures: 8-bit RGBA, no filtering, the image
// data deflated by zlib at its best compression.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The PNG file of a width × height image given as 0xAARRGGBB pixels, rows top
// to bottom. Nothing when the sizes are not positive, the image would exceed
// 4096 pixels a side, or `argb` holds other than width × height pixels.
std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint32_t> argb);
