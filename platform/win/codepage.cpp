#include "platform/win/codepage.h"

#include <cstdint>
#include <cstring>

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

// Where the run of ASCII bytes from `from` ends: paths are mostly ASCII, so
// it is looked for eight bytes at a time.
size_t AsciiRunEnd(std::string_view text, size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (std::uint64_t word; from + sizeof word <= text.size(); from += sizeof word) {
    std::memcpy(&word, text.data() + from, sizeof word);
    if (word & kHighBits) break;
  }
  while (from < text.size() && !(text[from] & 0x80)) ++from;
  return from;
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
    const size_t ascii = AsciiRunEnd(text, i);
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
    // ASCII is the same in both: a run of it goes over whole.
    const size_t ascii = AsciiRunEnd(text, i);
    out.append(text, i, ascii - i);
    if ((i = ascii) == text.size()) break;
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
