#include "platform/win/codepage.h"

#include <algorithm>

namespace {

// Bytes 0x80..0xFF of code page 1250, from the published table (in the
// header, for the compile-time literals). 0xFFFD marks the five bytes the
// code page leaves undefined (0x81 0x83 0x88 0x90 0x98).
constexpr const char16_t (&kHigh)[128] = cp1250_detail::kHigh;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  size_t len;
  char32_t min;
  if (lead < 0x80) { cp = lead; return 1; }
  if (lead >= 0xC2 && lead <= 0xDF) { len = 2; cp = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { len = 3; cp = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { len = 4; cp = lead & 0x07; min = 0x10000; }
  else return 0;
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

char32_t UnicodeFromCp1250(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : char32_t(kHigh[byte - 0x80]);
}

int Cp1250FromUnicode(char32_t cp) {
  if (cp < 0x80) return int(cp);
  for (size_t i = 0; i < 128; ++i)
    if (kHigh[i] == cp && cp != 0xFFFD) return int(0x80 + i);
  return -1;
}

std::string Utf8FromCp1250(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // ASCII is the same in both: a run of it goes over whole.
    const size_t ascii = std::find_if(text.begin() + i, text.end(), [](char c) { return c & 0x80; }) - text.begin();
    out.append(text, i, ascii - i);
    if ((i = ascii) == text.size()) break;
    const char32_t cp = UnicodeFromCp1250(static_cast<unsigned char>(text[i++]));
    if (cp == 0xFFFD) out += '?';
    else AppendUtf8(out, cp);
  }
  return out;
}

std::string Cp1250FromUtf8(std::string_view text, bool* exact) {
  std::string out;
  out.reserve(text.size());
  bool whole = true;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {  // one stray byte
      out += '?';
      whole = false;
      ++i;
      continue;
    }
    const int byte = Cp1250FromUnicode(cp);
    if (byte < 0) {
      out += '?';
      whole = false;
    } else {
      out += char(byte);
    }
    i += len;
  }
  if (exact) *exact = whole;
  return out;
}
