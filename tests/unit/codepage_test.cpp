/*
 * Checks the conversions between CP1250 and UTF-8 in both directions, byte by byte against iconv
 * and then on Czech text, unmappable or malformed input, and _cp1250 literals. The optional flag
 * of Cp1250FromUtf8 is expected to be true only when nothing had to be replaced.
 */
#include "platform/win/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// glibc's own CP1250 converter is an independent oracle for the table.
std::string IconvTo(const char* to, const char* from, const std::string& in, bool* ok) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, iconv_t(-1));
  // Four output bytes per input byte plus four leave room for the UTF-8 form of a single CP1250
  // byte.
  std::string src = in, out(in.size() * 4 + 4, '\0');
  char* ip = src.data();
  char* op = out.data();
  size_t il = src.size(), ol = out.size();
  *ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
  iconv_close(cd);
  // iconv lowers ol to the space left: for one byte that becomes two, 8 - 6 keeps 2.
  out.resize(out.size() - ol);
  return out;
}

TEST(Codepage, EveryDefinedByteMatchesTheSystemConverter) {
  int defined = 0;
  for (int b = 0x01; b <= 0xFF; ++b) {
    const std::string byte(1, char(b));
    bool ok = false;
    const std::string expected = IconvTo("UTF-8", "CP1250", byte, &ok);
    if (!ok) {
      EXPECT_EQ(Utf8FromCp1250(byte), "?") << std::hex << b;
      continue;
    }
    ++defined;
    EXPECT_EQ(Utf8FromCp1250(byte), expected) << std::hex << b;
    bool exact = false;
    EXPECT_EQ(Cp1250FromUtf8(expected, &exact), byte) << std::hex << b;
    EXPECT_TRUE(exact);
  }
  // Guards against a converter that rejects too much: of the 255 bytes tried, exactly five may be
  // undefined.
  EXPECT_EQ(defined, 255 - 5);
}

TEST(Codepage, CzechTextRoundTrips) {
  const std::string utf8 = "Název souboru, Zahájit kontrolu, Uložit, Zavřít, ůĚŠČŘŽÝÁÍÉ";
  bool exact = false;
  const std::string cp = Cp1250FromUtf8(utf8, &exact);
  EXPECT_TRUE(exact);
  EXPECT_EQ(cp.substr(0, 6), "N\xE1zev ");
  EXPECT_EQ(Utf8FromCp1250(cp), utf8);
}

TEST(Codepage, WhatTheCodePageLacksBecomesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string expected;
  } cases[] = {
      {"a\xE6\x97\xA5z", "a?z"},        // CJK character
      {"\xF0\x9F\x98\x80", "?"},        // emoji, 4 bytes
      {"x\xFFy", "x?y"},                // stray byte
      {"\xC3", "?"},                    // truncated sequence
      {"\xC0\xAF", "??"},               // overlong '/'
      {"\xED\xA0\x80", "???"},          // surrogate
      {"ß€", "\xDF\x80"},               // both exist in 1250
  };
  // A well-formed character gives one question mark whatever its length, a malformed sequence may
  // give one per byte.
  for (const Case& c : cases) {
    bool exact = true;
    EXPECT_EQ(Cp1250FromUtf8(c.utf8, &exact), c.expected) << c.utf8;
    // Works because no input contains a question mark of its own.
    EXPECT_EQ(exact, c.expected.find('?') == std::string::npos) << c.utf8;
  }
}

}  // namespace

namespace {

TEST(Codepage, LiteralsAreConvertedAtCompileTime) {
  // The literal is split after \xE8 because the hex escape would otherwise swallow the following
  // "e".
  EXPECT_STREQ("Prohledávání souborů bylo dokončeno"_cp1250, "Prohled\xE1v\xE1n\xED soubor\xF9 bylo dokon\xE8" "eno");
  EXPECT_STREQ("Informace"_cp1250, "Informace");
  EXPECT_EQ(Utf8FromCp1250("Textové soubory (*.txt)||"_cp1250), "Textové soubory (*.txt)||");
}

}  // namespace
