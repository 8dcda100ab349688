// Code page 1250 (Central European) ⇄ UTF-8. Texts inside the system are
// 1250 bytes; the layer converts at the Qt and file-system boundaries only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// In the header, for the compile-time literals below.
namespace cp1250_detail {

// Bytes 0x80..0xFF of code page 1250, from the published table. 0xFFFD marks
// the five bytes the code page leaves undefined (0x81 0x83 0x88 0x90 0x98).
inline constexpr char16_t kHigh[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
constexpr std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  std::size_t len;
  char32_t min;
  if (lead < 0x80) { cp = lead; return 1; }
  if (lead >= 0xC2 && lead <= 0xDF) { len = 2; cp = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { len = 3; cp = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { len = 4; cp = lead & 0x07; min = 0x10000; }
  else return 0;
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace cp1250_detail

// The Unicode code point of a 1250 byte, or 0xFFFD for the five bytes the
// code page leaves undefined.
char32_t UnicodeFromCp1250(unsigned char byte);

// The code point that the UTF-16 units `high` and `low` stand for where they
// are a surrogate pair; 0 where they are not (each unit then stands alone).
constexpr char32_t SurrogatePair(char32_t high, char32_t low) {
  if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) return 0;
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The 1250 byte for a code point, or -1 when the code page lacks it.
constexpr int Cp1250FromUnicode(char32_t cp) {
  if (cp < 0x80) return int(cp);
  for (std::size_t i = 0; i < 128; ++i)
    if (cp1250_detail::kHigh[i] == cp && cp != 0xFFFD) return int(0x80 + i);
  return -1;
}

std::string Utf8FromCp1250(std::string_view text);

// Characters 1250 lacks, and each byte that is not part of valid UTF-8,
// become '?'. When `exact` is given it tells whether nothing was replaced.
std::string Cp1250FromUtf8(std::string_view text, bool* exact = nullptr);

// Czech text literals in the system's source: "Informace"_cp1250 is the
// literal's code page 1250 bytes, converted at compile time (a character the
// code page lacks does not compile).
namespace cp1250_detail {

template <std::size_t N>
struct Literal {
  char text[N]{};
  consteval Literal(const char (&utf8)[N]) {
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      char32_t cp = 0;
      const std::size_t len = DecodeUtf8(std::string_view(utf8, N - 1), i, cp);
      const int byte = len == 0 ? -1 : Cp1250FromUnicode(cp);
      if (byte < 0) throw "not in code page 1250";
      text[out++] = char(byte);
      i += len;
    }
  }
};

}  // namespace cp1250_detail

template <cp1250_detail::Literal L>
constexpr const char* operator""_cp1250() {
  return L.text;
}
