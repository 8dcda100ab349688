#include "res/tools/png_writer.h"

#include <zlib.h>

namespace {

constexpr int kMaxSide = 4096;

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  PutBig32(out, std::uint32_t(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the chunk type and its data, not the length.
  PutBig32(out, std::uint32_t(crc32(0, out.data() + typeAt, uInt(out.size() - typeAt))));
}

// A zlib stream of `raw`; nothing when zlib fails (it only does for memory).
std::optional<std::vector<std::uint8_t>> Deflate(std::span<const std::uint8_t> raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return std::nullopt;
  z.resize(size);
  return z;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height, std::span<const std::uint32_t> argb) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  if (argb.size() != size_t(width) * size_t(height)) return std::nullopt;

  // Each row: filter type 0 (none), then R, G, B, A per pixel.
  std::vector<std::uint8_t> raw;
  raw.reserve(size_t(height) * (1 + size_t(width) * 4));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (std::uint32_t p : argb.subspan(size_t(y) * size_t(width), size_t(width)))
      raw.insert(raw.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, std::uint32_t(width));
  PutBig32(header, std::uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter method, no interlace
  PutChunk(png, "IHDR", header);
  const auto idat = Deflate(raw);
  if (!idat) return std::nullopt;
  PutChunk(png, "IDAT", *idat);
  PutChunk(png, "IEND", {});
  return png;
}
