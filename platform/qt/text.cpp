/*
 * Decodes code page 1250 text into a QString, one UTF-16 unit for each byte.
 */
#include "platform/qt/text.h"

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

// Null gives a null QString; other text ends at its first zero byte.
QString ToQString(LPCSTR cp1250) { return cp1250 ? ToQString(std::string_view(cp1250)) : QString(); }

}  // namespace layer
