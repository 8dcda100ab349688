#include "platform/qt/text.h"

#include <algorithm>
#include <cstring>

#include "platform/win/codepage.h"

namespace layer {

QString ToQString(std::string_view cp1250) {
  QString text;
  text.reserve(qsizetype(cp1250.size()));
  for (const unsigned char byte : cp1250) {
    const char32_t cp = UnicodeFromCp1250(byte);
    text.append(QChar(cp == 0xFFFD ? u'?' : char16_t(cp)));
  }
  return text;
}

QString ToQString(LPCSTR cp1250) { return cp1250 ? ToQString(std::string_view(cp1250)) : QString(); }

size_t CopyToBuffer(std::string_view text, LPSTR buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min(text.size(), size - 1);
  // An empty view may have no data at all, which memcpy must not be given.
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace layer
