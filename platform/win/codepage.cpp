#include "platform/win/codepage.h"

#include <algorithm>

namespace {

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

}  // namespace

char32_t UnicodeFromCp1250(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : char32_t(cp1250_detail::kHigh[byte - 0x80]);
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
    const size_t len = cp1250_detail::DecodeUtf8(text, i, cp);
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
