#include <gtest/gtest.h>
#include <zlib.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/file_check_dlg.h"
#include "platform/qt/windows.h"
#include "platform/win/icon_image.h"
#include "res/tools/png_writer.h"
#include "res/main_icon.h"
#include "res/resource.h"
#include "res/version_info.h"
#include "tests/support/ui.h"

namespace {

// Palette entries carry no alpha, so full opacity is added before comparing. A half-transparent
// red such as 0x80FF0000 is therefore no palette colour.
bool IsPaletteColour(std::uint32_t argb) {
  return std::ranges::any_of(kStandardPalette, [&](DWORD rgb) { return argb == (0xFF000000u | rgb); });
}

TEST(IconImage, CharactersMapToPaletteEntriesAndTransparency) {
  const LPCSTR rows[] = {"09AF", ".C7."};
  const auto image = DecodeIconImage({4, 2, rows});
  ASSERT_TRUE(image);
  // Pixels run row by row from the top: '0', '9', 'A', 'F' give the first four values, and index 4
  // is the '.' that opens the second row.
  const std::vector<std::uint32_t> expected = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF,
                                               0x00000000, 0xFF0000FF, 0xFFC0C0C0, 0x00000000};
  EXPECT_EQ(image->argb, expected);
}

TEST(IconImage, MalformedImagesAreRejected) {
  // Three characters and no terminator: a row checked for width 2 must not
  // be read past its end.
  static const char unterminated[3] = {'0', '1', '2'};
  // These rows decode at 2 by 2, as the last line of the test proves, so the cases that use them
  // are wrong only in the size they declare.
  const LPCSTR good[] = {"00", "00"};
  const LPCSTR one[] = {"00"};
  // The short, long, missing and unterminated rows come second, after a valid one, so checking the
  // first row alone would not catch them.
  const LPCSTR shortRow[] = {"00", "0"};
  const LPCSTR longRow[] = {"00", "000"};
  const LPCSTR lower[] = {"0a", "00"};
  const LPCSTR letter[] = {"0G", "00"};
  const LPCSTR blank[] = {"0 ", "00"};
  const LPCSTR nullRow[] = {"00", nullptr};
  const LPCSTR open[] = {"00", unterminated};
  struct Case {
    const char* what;
    IconImageResource image;
  } cases[] = {
      {"too few rows", {2, 2, one}},
      {"too many rows", {2, 1, good}},
      {"short row", {2, 2, shortRow}},
      {"long row", {2, 2, longRow}},
      {"lower-case digit", {2, 2, lower}},
      {"letter past F", {2, 2, letter}},
      {"blank", {2, 2, blank}},
      {"missing row", {2, 2, nullRow}},
      {"unterminated row", {2, 2, open}},
      {"zero width", {0, 2, good}},
      {"negative height", {2, -2, good}},
      {"too large", {kMaxIconSide + 1, 2, good}},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeIconImage(c.image)) << c.what;
  EXPECT_TRUE(DecodeIconImage({2, 2, good}));
}

// A PNG file read back with zlib: chunk CRCs checked, the image data inflated.
struct ReadPng {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> header;  // bit depth, colour type, compression, filter, interlace
  // Each row is one filter byte followed by its pixels.
  std::vector<std::uint8_t> raw;     // inflated image data
  std::vector<std::string> chunks;
};

// PNG numbers are big-endian: 00 00 01 2C gives 300. The first byte is widened to unsigned because
// a value of 0x80 or more shifted by 24 would not fit an int.
std::uint32_t Big32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Walks the chunks, then inflates the joined image data. Faults are reported as non-fatal failures
// and whatever was read is still returned, so callers must check the sizes before indexing.
// `rawSize` is the inflated length the caller expects.
ReadPng Read(const std::vector<std::uint8_t>& png, size_t rawSize) {
  ReadPng out;
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() >= 8 && std::memcmp(png.data(), kSignature, 8) == 0);
  std::vector<std::uint8_t> idat;
  size_t at = 8;
  // Twelve bytes are the length, type and CRC of an empty chunk. The condition also keeps the
  // subtraction below from wrapping round.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Big32(&png[at]);
    // Compares against what is left instead of adding to `at`, so a huge length ends the walk
    // before any pointer leaves the buffer.
    if (length > png.size() - at - 12) break;
    const std::uint8_t* type = &png[at + 4];
    const std::uint8_t* data = type + 4;
    // The CRC covers the type and the data but not the length field, and stands right after the
    // data.
    EXPECT_EQ(crc32(0, type, 4 + length), Big32(data + length)) << std::string(type, type + 4);
    out.chunks.emplace_back(type, type + 4);
    if (out.chunks.back() == "IHDR" && length == 13) {
      out.width = Big32(data);
      out.height = Big32(data + 4);
      out.header.assign(data + 8, data + 13);
    }
    // One compressed stream may be split over several IDAT chunks, so the pieces are joined before
    // inflating.
    if (out.chunks.back() == "IDAT") idat.insert(idat.end(), data, data + length);
    at += 12 + length;
  }
  // The walk ends exactly at the file's size only if every chunk fitted and nothing follows the
  // last one.
  EXPECT_EQ(at, png.size()) << "trailing or cut chunk";
  out.raw.resize(rawSize + 1);  // one spare byte shows data longer than expected
  // In: the room in the buffer. Out: the bytes written. Data one byte too long fills the spare
  // byte and fails the caller's size check; anything longer makes uncompress fail for lack of
  // room.
  uLongf got = out.raw.size();
  EXPECT_EQ(uncompress(out.raw.data(), &got, idat.data(), idat.size()), Z_OK);
  out.raw.resize(got);
  return out;
}

// Up to 32 px the icon is pixel art of the palette with a mask; above, PNG
// images of the sizes they claim, whole (every chunk's CRC holds, the pixels
// inflate to exactly the rows of the size).
TEST(MainIcon, PixelArtAt32And16AndDrawnImagesAbove) {
  ASSERT_EQ(kMainIcon.id, IDR_MAINICON);
  std::vector<int> art, drawn;
  for (const IconImageResource& resource : kMainIcon.images) {
    SCOPED_TRACE(resource.width);
    EXPECT_EQ(resource.width, resource.height);
    if (!resource.png.empty()) {
      EXPECT_TRUE(resource.rows.empty());
      EXPECT_FALSE(DecodeIconImage(resource)) << "a PNG image is not pixel art";
      // One filter byte and four bytes a pixel: at 48 px a row takes 193 bytes and the whole image
      // 9264.
      const size_t stride = 1 + size_t(resource.width) * 4;
      const ReadPng read = Read({resource.png.begin(), resource.png.end()}, stride * resource.height);
      EXPECT_EQ(read.width, std::uint32_t(resource.width));
      EXPECT_EQ(read.height, std::uint32_t(resource.height));
      EXPECT_EQ(read.header, (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));  // 8-bit RGBA
      EXPECT_EQ(read.raw.size(), stride * resource.height);
      drawn.push_back(resource.width);
      continue;
    }
    const auto image = DecodeIconImage(resource);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, resource.width);
    EXPECT_EQ(image->height, resource.height);
    int transparent = 0, opaque = 0;
    // Each pixel must be either exactly 0 or an opaque palette colour; anything between is
    // reported with its value.
    for (std::uint32_t p : image->argb) {
      if (p == 0)
        ++transparent;
      else if (IsPaletteColour(p))
        ++opaque;
      else
        ADD_FAILURE() << std::hex << p;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, transparent);
    art.push_back(resource.width);
  }
  // Both lists keep the order of the resource, so a reordered image fails here as well as a
  // missing one.
  EXPECT_EQ(art, (std::vector<int>{32, 16}));
  EXPECT_EQ(drawn, (std::vector<int>{48, 64, 128}));
}

// --- The icon a window offers the desktop

class WindowIcon : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
};

// Sorted so that the comparison does not depend on the order in which Qt lists the sizes. A size
// that is not square is reported too.
std::vector<int> Sides(const QIcon& icon) {
  std::vector<int> sides;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sides.push_back(size.width());
  }
  std::ranges::sort(sides);
  return sides;
}

// The main dialog's icon at every size of the resource: the pixel art to the
// pixel at 16 and 32 px, not the other image scaled; above, the drawing,
// whose smooth edges blend colours that no palette entry has.
TEST_F(WindowIcon, TheMainDialogOffersThePixelArtAndTheDrawnSizes) {
  CFileCheckDlg dlg;
  // Declared outside the script so that the icon, copied while the dialog's window exists, can be
  // examined after the dialog has ended.
  QIcon icon;
  RunModalScript(dlg, {[&] {
    icon = layer::Find(dlg.m_hWnd)->widget->windowIcon();
    dlg.EndDialog(IDCANCEL);
  }});
  EXPECT_EQ(Sides(icon), (std::vector<int>{16, 32, 48, 64, 128}));
  for (const IconImageResource& resource : kMainIcon.images) {
    SCOPED_TRACE(resource.width);
    const QSize size(resource.width, resource.height);
    // Format_ARGB32 is 0xAARRGGBB without premultiplied alpha, the same layout as the decoded art,
    // so pixels compare directly.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    // Qt may answer with a smaller pixmap when it lacks a size, so this has to hold before pixels
    // are read by the resource's dimensions.
    ASSERT_EQ(image.size(), size);
    // Decoding yields nothing for a PNG image, which sends the drawn sizes on to the edge check
    // below.
    if (const auto art = DecodeIconImage(resource)) {
      for (int y = 0; y < art->height; ++y)
        for (int x = 0; x < art->width; ++x)
          ASSERT_EQ(image.pixel(x, y), art->argb[size_t(y) * art->width + x]) << x << "," << y;
      continue;
    }
    int blended = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // Counts partly transparent pixels and opaque ones outside the palette. Fully transparent
        // pixels say nothing about smoothness and are left out.
        if ((qAlpha(p) > 0 && qAlpha(p) < 255) || (qAlpha(p) == 255 && !IsPaletteColour(p))) ++blended;
      }
    EXPECT_GT(blended, resource.width) << "no smooth edges: pixel art?";
  }
}

// A window given the icon as its small one, its big one or both offers all
// of the icon's sizes; given none, none.
TEST_F(WindowIcon, EitherIconOrBothOfferEverySize) {
  const HICON main = LoadIconA(nullptr, MAKEINTRESOURCEA(IDR_MAINICON));
  ASSERT_TRUE(main);
  const std::vector<int> all = {16, 32, 48, 64, 128};
  struct Case {
    const char* what;
    bool small, big;
    std::vector<int> sides;
  } cases[] = {{"small", true, false, all}, {"big", false, true, all}, {"both", true, true, all}, {"none", false, false, {}}};
  for (const Case& c : cases) {
    // A new dialog for each case, so an icon set in one cannot carry over to the next.
    CDialog dlg(IDD_ABOUT);
    // A value that no case expects: the "none" case wants an empty list, and would pass even if
    // the script never ran had this started empty.
    std::vector<int> sides = {-1};
    RunModalScript(dlg, {[&] {
      if (c.small) SendMessageA(dlg.m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(main));
      if (c.big) SendMessageA(dlg.m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(main));
      sides = Sides(layer::Find(dlg.m_hWnd)->widget->windowIcon());
      dlg.EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(sides, c.sides) << c.what;
  }
}

TEST(PngWriter, OutputReadsBackWithZlibAndIsCompressed) {
  // The first image is the 32 px pixel art; a PNG image would not decode.
  const auto icon = DecodeIconImage(kMainIcon.images[0]);
  ASSERT_TRUE(icon);
  // And a larger image of noise, which deflate cannot shrink much.
  std::vector<std::uint32_t> noise(300 * 70);
  // Keeps the low 32 bits of the product, so the noise is the same on each run and varies in all
  // four channels, alpha included.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint32_t(i * 2654435761u);
  struct Case {
    int width, height;
    // A reference, so the decoded icon and the noise must outlive the cases.
    const std::vector<std::uint32_t>& argb;
    bool compressible;
  } cases[] = {{icon->width, icon->height, icon->argb, true}, {300, 70, noise, false}};

  for (const Case& c : cases) {
    const auto png = EncodePng(c.width, c.height, c.argb);
    ASSERT_TRUE(png);
    const size_t stride = 1 + size_t(c.width) * 4;
    // Pixel art deflates to a small part of its rows; stored blocks would
    // make the file larger than the rows.
    if (c.compressible) {
      // For the 32 px icon the rows take 129 * 32 = 4128 bytes, so the file must stay under 1032.
      EXPECT_LT(png->size() * 4, stride * c.height) << png->size();
    }
    const ReadPng read = Read(*png, stride * c.height);
    EXPECT_EQ(read.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(read.width, std::uint32_t(c.width));
    EXPECT_EQ(read.height, std::uint32_t(c.height));
    EXPECT_EQ(read.header, (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));  // 8-bit RGBA
    // Fatal, because the loops below index the inflated rows without further checks.
    ASSERT_EQ(read.raw.size(), stride * c.height);
    for (int y = 0; y < c.height; ++y) {
      const std::uint8_t* row = &read.raw[y * stride];
      // Filter 0 leaves the bytes as they are. With any other filter they would be differences,
      // and the comparison below would mean nothing.
      ASSERT_EQ(row[0], 0) << "filter of row " << y;
      for (int x = 0; x < c.width; ++x) {
        const std::uint8_t* p = row + 1 + x * 4;
        // The file stores red, green, blue, alpha, while the source keeps alpha on top: FF 00 00
        // 80 becomes 0x80FF0000.
        const std::uint32_t argb = std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        ASSERT_EQ(argb, c.argb[y * c.width + x]) << x << "," << y;
      }
    }
  }
}

TEST(PngWriter, ImpossibleSizesAreRefused) {
  // Four pixels fit 2 by 2 alone among these sizes: 2 by 3 would need six, and the others have a
  // zero or negative side.
  const std::vector<std::uint32_t> four(4);
  EXPECT_TRUE(EncodePng(2, 2, four));
  EXPECT_FALSE(EncodePng(2, 3, four));
  EXPECT_FALSE(EncodePng(0, 4, four));
  EXPECT_FALSE(EncodePng(4, -1, four));
  EXPECT_FALSE(EncodePng(1 << 16, 0, four));
}

TEST(VersionInfo, FixedPartAndTranslation) {
  const VS_FIXEDFILEINFO& f = kVersionInfo.fixed;
  EXPECT_EQ(f.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(f.dwStrucVersion, 0x00010000u);
  EXPECT_EQ(f.dwFileVersionMS, 0x00010000u);  // 1.0
  // The low word holds the last part of the version and the high word, zero here, the part before
  // it. The FileVersion string below spells out the same number.
  EXPECT_EQ(f.dwFileVersionLS, 12002u);       // .0.12002
  EXPECT_EQ(f.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(f.dwProductVersionLS, 0u);
  EXPECT_EQ(f.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(f.dwFileFlags, 0u);
  EXPECT_EQ(f.dwFileOS, 0x4u);
  EXPECT_EQ(f.dwFileType, 0x1u);
  EXPECT_EQ(f.dwFileSubtype, 0u);
  EXPECT_EQ(f.dwFileDateMS, 0u);
  EXPECT_EQ(f.dwFileDateLS, 0u);
  EXPECT_EQ(kVersionInfo.language, 0x0405);
  EXPECT_EQ(kVersionInfo.codePage, 0x04B0);
  // The string block is named after the translation it holds.
  char name[9];
  // Four hex digits each and a terminator fill the nine bytes: 0x0405 and 0x04B0 give "040504b0".
  // The comparison is case-sensitive, so the block's name must use lower-case digits.
  std::snprintf(name, sizeof name, "%04x%04x", kVersionInfo.language, kVersionInfo.codePage);
  EXPECT_STREQ(kVersionInfo.stringBlock, name);
}

TEST(VersionInfo, StringsInOrder) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Comments", ""},
      {"CompanyName", "ORVEL s.r.o."},
      {"FileDescription", "ORVEL Diagnostika"},
      {"FileVersion", "1, 0, 0, 12002"},
      {"InternalName", "Orvel Diagnostika"},
      {"LegalCopyright", "Copyright © 2026 ORVEL s.r.o."},
      {"LegalTrademarks", ""},
      {"OriginalFilename", "orvel-diag"},
      {"PrivateBuild", ""},
      {"ProductName", "ORVEL Diagnostika"},
      {"ProductVersion", "1, 0, 0, 0"},
      {"SpecialBuild", ""},
  };
  std::vector<std::pair<std::string, std::string>> actual;
  // Copied into pairs of std::string so that text is compared rather than pointers. The vector
  // comparison then covers order, count and empty values at once.
  for (const VersionStringResource& s : kVersionInfo.strings) actual.emplace_back(s.name, s.value);
  EXPECT_EQ(actual, expected);
}

TEST(VersionInfo, AboutBoxShowsTheSameCopyrightLine) {
  const DialogResource* about = FindDialogResource(IDD_ABOUT);
  ASSERT_TRUE(about);
  // Finds the line by its first nine characters, not by a control id, so the first item whose text
  // starts that way is the one compared.
  const auto it = std::ranges::find_if(about->items, [](const DialogItemResource& item) {
    return std::strncmp(item.text, "Copyright", 9) == 0;
  });
  // Fatal, since the end iterator must not be dereferenced on the next line.
  ASSERT_NE(it, about->items.end());
  EXPECT_STREQ(it->text, kLegalCopyright);
}

}  // namespace
