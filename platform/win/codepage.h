// Code page 1250 (Central European) ⇄ UTF-8. Texts inside the system are
// 1250 bytes; the layer converts at the Qt and file-system boundaries only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The Unicode code point of a 1250 byte, or 0xFFFD for the five bytes the
// code page leaves undefined.
char32_t UnicodeFromCp1250(unsigned char byte);

// The 1250 byte for a code point, or -1 when the code page lacks it.
int Cp1250FromUnicode(char32_t cp);

std::string Utf8FromCp1250(std::string_view text);

// Characters 1250 lacks, and each byte that is not part of valid UTF-8,
// become '?'. When `exact` is given it tells whether nothing was replaced.
std::string Cp1250FromUtf8(std::string_view text, bool* exact = nullptr);

// Czech text literals in the system's source: "Informace"_cp1250 is the
// literal's code page 1250 bytes, converted at compile time (a character the
// code page lacks does not compile).
namespace cp1250_detail {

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

template <std::size_t N>
struct Literal {
  char text[N]{};
  consteval Literal(const char (&utf8)[N]) {
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      char32_t cp;
      if (lead < 0x80) {
        cp = lead;
        i += 1;
      } else if ((lead & 0xE0) == 0xC0) {
        cp = char32_t(lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        i += 2;
      } else if ((lead & 0xF0) == 0xE0) {
        cp = char32_t(lead & 0x0F) << 12 | char32_t(static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6 |
             (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
        i += 3;
      } else {
        throw "not in code page 1250";
      }
      if (cp < 0x80) {
        text[out++] = char(cp);
        continue;
      }
      int byte = -1;
      for (int k = 0; k < 128; ++k)
        if (kHigh[k] == cp && cp != 0xFFFD) byte = 0x80 + k;
      if (byte < 0) throw "not in code page 1250";
      text[out++] = char(byte);
    }
  }
};

}  // namespace cp1250_detail

template <cp1250_detail::Literal L>
constexpr const char* operator""_cp1250() {
  return L.text;
}
