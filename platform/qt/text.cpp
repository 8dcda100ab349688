#include "platform/qt/text.h"

#include <algorithm>
#include <cstring>

#include "platform/win/codepage.h"

namespace layer {

QString ToQString(const std::string& cp1250) { return QString::fromStdString(Utf8FromCp1250(cp1250)); }
QString ToQString(LPCSTR cp1250) { return cp1250 ? ToQString(std::string(cp1250)) : QString(); }

size_t CopyToBuffer(std::string_view text, LPSTR buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace layer
