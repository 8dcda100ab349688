// Code page 1250 (Central European) ⇄ UTF-8. Texts inside the system are
// 1250 bytes; the layer converts at the Qt and file-system boundaries only.
#pragma once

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
