#include "platform/afx/cstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/resource.h"
#include "res/resource.h"

namespace {

TEST(CString, ConstructionConcatenationAndComparison) {
  CString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(static_cast<LPCSTR>(CString(static_cast<LPCSTR>(nullptr))), "");

  CString s("mailto:");
  s += ORVEL_SUPPORT_ADDRESS;
  EXPECT_EQ(s, "mailto:podpora@orvel.example");
  EXPECT_EQ(CString("a") + "b" + CString("c") + 'd', "abcd");
  EXPECT_EQ(CString("x\0y", 3).GetLength(), 3);  // embedded NUL kept
}

TEST(CString, FormatsAsPrintfDoes) {
  struct {
    CString got;
    const char* expected;
  } cases[] = {
      {[] { CString s; s.Format("%u.%u.%u.%u", 1u, 2u, 3u, 65535u); return s; }(), "1.2.3.65535"},
      {[] { CString s; s.Format("%02d/%02d/%d", 5, 3, 2002); return s; }(), "05/03/2002"},
      {[] { CString s; s.Format("%ld", 4096L); return s; }(), "4096"},
      {[] { CString s; s.Format("Unknown Error (%d) occurred.", -1); return s; }(), "Unknown Error (-1) occurred."},
      {[] { CString s; s.Format("%s\\%s", "C:\\dir", "f"); return s; }(), "C:\\dir\\f"},
  };
  for (const auto& c : cases) EXPECT_STREQ(static_cast<LPCSTR>(c.got), c.expected);

  // Texts about as long as a small buffer, and far longer, come out whole.
  for (const size_t length : {255, 256, 257, 5000}) {
    const std::string text(length, 'x');
    CString formatted;
    formatted.Format("%s", text.c_str());
    EXPECT_EQ(std::string(static_cast<LPCSTR>(formatted)), text) << length;
  }
}

// Plain conversions are written by CString itself, the rest by vsnprintf:
// either way the text is what snprintf makes of the same format.
#define EXPECT_FORMATS_AS_SNPRINTF(...)                                 \
  do {                                                                \
    char expected[2048];                                              \
    std::snprintf(expected, sizeof expected, __VA_ARGS__);            \
    CString got;                                                      \
    got.Format(__VA_ARGS__);                                          \
    EXPECT_STREQ(static_cast<LPCSTR>(got), expected) << #__VA_ARGS__; \
  } while (0)

TEST(CString, FormatsEveryConversionAsSnprintfDoes) {
  // Plain: signed and unsigned at their limits, widths, '-' and '0'.
  EXPECT_FORMATS_AS_SNPRINTF("%d %d %d %i", INT_MIN, INT_MAX, 0, -7);
  EXPECT_FORMATS_AS_SNPRINTF("%u %lu %llu", UINT_MAX, ULONG_MAX, ULLONG_MAX);
  EXPECT_FORMATS_AS_SNPRINTF("%ld %lld %lld", LONG_MIN, LLONG_MIN, LLONG_MAX);
  EXPECT_FORMATS_AS_SNPRINTF("[%5d] [%-5d] [%05d] [%05d] [%2d] [%02u]", -42, 42, -42, 42, 12345, 7u);
  EXPECT_FORMATS_AS_SNPRINTF("[%6s] [%-6s] [%s] [%1s]", "ab", "cd", "", "long");
  EXPECT_FORMATS_AS_SNPRINTF("100%% of %d%%", 5);
  EXPECT_FORMATS_AS_SNPRINTF("%02d/%02d/%d", 1, 12, 1601);
  // Longer than CString's own buffer: the width, and a text.
  EXPECT_FORMATS_AS_SNPRINTF("%600d|", 1);
  const std::string text(700, 'x');
  EXPECT_FORMATS_AS_SNPRINTF("%s\\%s", text.c_str(), "f.dll");
  // Handed to vsnprintf, after plain conversions or alone.
  EXPECT_FORMATS_AS_SNPRINTF("%d %x %X %o", 1, 255u, 255u, 8u);
  EXPECT_FORMATS_AS_SNPRINTF("%s %.3s %+d % d %*d", "a", "abcdef", 5, 5, 6, 42);
  EXPECT_FORMATS_AS_SNPRINTF("%5.2f %c %hd %zu %p", 3.14159, 'x', short(-3), size_t(9), static_cast<void*>(nullptr));
}

TEST(CString, LoadsTheStringTableInCodePage1250) {
  CString s("unchanged");
  ASSERT_TRUE(s.LoadString(IDS_ABOUT_ITEM));
  EXPECT_EQ(s, "&O aplikaci...");
  EXPECT_FALSE(s.LoadString(0xE000));  // no title string in the table
  EXPECT_EQ(s, "&O aplikaci...");

  char buffer[6];
  EXPECT_EQ(LoadStringA(nullptr, IDS_ABOUT_ITEM, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "&O ap");
}

TEST(CString, BufferAccess) {
  CString s;
  std::strcpy(s.GetBuffer(16), "abc");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s, "abc");
}

}  // namespace
