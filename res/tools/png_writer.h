// A small PNG encoder for icon pictures: 8-bit RGBA, no filtering, the image
// data in stored (uncompressed) deflate blocks. Icons are tiny, so size does
// not matter and no compression library is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// CRC-32 as PNG chunks use it (polynomial 0xEDB88320), continued from `crc`.
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
// Adler-32 as the zlib stream trailer uses it.
std::uint32_t Adler32(std::span<const std::uint8_t> data);

// The PNG file of a width × height image given as 0xAARRGGBB pixels, rows top
// to bottom. Nothing when the sizes are not positive, the image would exceed
// 4096 pixels a side, or `argb` holds other than width × height pixels.
std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint32_t> argb);
