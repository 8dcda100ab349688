/*
 * Checks how version information is read from PE images, first through CFileVersion::Read, then
 * through the API functions themselves. A PeImage describes an image, WritePe turns it into bytes
 * and a temporary folder holds the file, so a test can change one property of a good image and
 * compare the texts that come back. The direct tests keep the order the API needs: ask for size
 * and token, allocate a block, fill it, query it. The token ties the fill to the read its size
 * came from, and the last tests swap or change files between those two steps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/version.h"
#include "scan/file_version.h"
#include "tests/support/pe_writer.h"
#include "tests/support/tempdir.h"

namespace {

struct Outcome {
  std::string file, product, value;
};

// Uses a fresh CFileVersion, so nothing is carried over from an earlier file. The default table is
// language 0405, Czech, with code page 04b0, Unicode.
Outcome Read(const std::string& path, LPCSTR lang = "040504b0", LPCSTR name = "CompanyName") {
  CFileVersion version;
  version.Read(path.c_str(), lang, name);
  return {version.m_strFileVersion.str(), version.m_strProductVersion.str(), version.m_strValue.str()};
}

std::string WriteImage(const TempDir& dir, const std::function<void(PeImage&)>& change) {
  PeImage pe;
  change(pe);
  return dir.Write("image.dll", WritePe(pe));
}

TEST(Version, WrittenVersionsReadBack) {
  // The four parts have 16 bits each, hence the cases with 0 and 65535. The rows whose two
  // versions differ would show one being read in place of the other.
  struct Case {
    bool pe32plus;
    std::uint16_t machine;
    std::array<std::uint16_t, 4> file, product;
    const char* fileText;
    const char* productText;
  } cases[] = {
      {false, 0x014C, {1, 2, 3, 4}, {1, 2, 3, 4}, "1.2.3.4", "1.2.3.4"},
      {true, 0x8664, {10, 0, 0, 65535}, {10, 0, 0, 65535}, "10.0.0.65535", "10.0.0.65535"},
      {false, 0x01C4, {0, 0, 0, 0}, {0, 0, 0, 0}, "0.0.0.0", "0.0.0.0"},
      {true, 0xAA64, {6, 1, 7601, 17514}, {6, 1, 0, 0}, "6.1.7601.17514", "6.1.0.0"},
      {false, 0x014C, {65535, 65535, 65535, 65535}, {2, 0, 0, 1}, "65535.65535.65535.65535", "2.0.0.1"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = WriteImage(dir, [&](PeImage& s) {
      s.pe32plus = c.pe32plus;
      s.machine = c.machine;
      s.fileVersion = c.file;
      s.productVersion = c.product;
    });
    CFileVersion version;
    version.m_strValue = "kept";
    version.Read(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(version.m_strFileVersion.str(), c.fileText);
    EXPECT_EQ(version.m_strProductVersion.str(), c.productText);
    EXPECT_EQ(version.m_strValue.str(), "kept") << "no string asked for, none looked up";
  }
}

TEST(Version, StringValueArrivesAsCodePage1250) {
  TempDir dir;
  // Both tables have a CompanyName, so the right answer shows that the table is chosen by its
  // language key.
  const std::string path = WriteImage(dir, [](PeImage& s) {
    s.stringTables = {{"040904b0", {{"CompanyName", "English Ltd."}}},
                      {"040504b0", {{"FileDescription", "Knihovna"}, {"CompanyName", "Žluťoučký kůň s.r.o. 日😀"}}}};
  });
  // One byte for each letter that code page 1250 has. The last two characters are not in it and
  // become one '?' each, although the second takes two UTF-16 units.
  const std::string czech = "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 s.r.o. ??";
  EXPECT_EQ(Read(path).value, czech);
  EXPECT_EQ(Read(path, "040504B0", "COMPANYNAME").value, czech);
  EXPECT_EQ(Read(path, "040904b0", "CompanyName").value, "English Ltd.");
  EXPECT_EQ(Read(path, "040504b0", "FileDescription").value, "Knihovna");
  EXPECT_EQ(Read(path, "040504b0", "Comments").value, "");
  EXPECT_EQ(Read(path, "041504b0", "CompanyName").value, "");
  EXPECT_EQ(Read(path).file, "1.2.3.4");
}

TEST(Version, EitherArgumentAloneStillQueries) {
  // A null argument adds nothing to the path, so the whole path can come
  // through the other one.
  TempDir dir;
  const std::string path = WriteImage(dir, [](PeImage&) {});
  EXPECT_EQ(Read(path, "040504b0\\CompanyName", nullptr).value, "ORVEL s.r.o.");
  EXPECT_EQ(Read(path, nullptr, "040504b0\\CompanyName").value, "ORVEL s.r.o.");
}

TEST(Version, FilesWithoutAReadableVersionGiveEmptyStrings) {
  TempDir dir;
  const std::string pe = WritePe(PeImage{});
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader that
  // simply opened it would hang the test.
  const std::string pipe = dir.path() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The cuts go through the image from front to back. The resource section starts at 0x600 and its
  // version block at 0x668, so 0x620 cuts the directory, 0x6A0 leaves 0x38 bytes of the block, and
  // the last cut takes one byte off its end. Even that one byte costs the whole version.
  const std::string paths[] = {
      dir.Write("notes.txt", "Toto je obyčejný text, žádný program.\r\n"),
      dir.Write("tool.elf", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(200, '\0')),
      dir.Write("empty.dll", ""),
      dir.Write("mz-only.dll", "MZ"),
      dir.Write("cut-in-pe-header.dll", pe.substr(0, 0x90)),
      dir.Write("cut-in-section-table.dll", pe.substr(0, 0x1A0)),
      dir.Write("cut-in-resource-tree.dll", pe.substr(0, 0x620)),
      dir.Write("cut-in-resource.dll", pe.substr(0, 0x6A0)),
      dir.Write("cut-before-last-byte.dll", pe.substr(0, 0x600 + 0x68 + WriteVersionBlock(PeImage{}).size() - 1)),
      pipe,
      dir.MakeDir("folder.dll"),
      dir.path() + "/missing.dll",
  };
  for (const std::string& path : paths) {
    const Outcome o = Read(path);
    EXPECT_EQ(o.file + o.product + o.value, "") << path;
    // Cleared first, so that a nonzero error afterwards comes from this call. The handle starts at
    // 1 to show that a failure sets it to 0.
    SetLastError(0);
    DWORD handle = 1;
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u) << path;
    EXPECT_NE(GetLastError(), 0u) << path;
    EXPECT_EQ(handle, 0u);
  }
}

// Where the version data of a written image lies: the .rsrc section from the
// section table, then the data entry under the resource directory.
struct ResourcePlace {
  std::uint64_t section = 0, data = 0;
};
ResourcePlace PlaceOfVersion(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const auto at = [&](std::uint64_t offset, int size) {
    std::uint32_t v = 0;
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(&v), size);
    return v;
  };
  const std::uint32_t pe = at(0x3C, 4), sections = at(pe + 6, 2), optionalSize = at(pe + 20, 2);
  for (std::uint32_t s = 0; s < sections; ++s) {
    // 24 is the 4-byte signature and the 20-byte file header; a section header takes 40 bytes.
    // With pe = 0x80, an optional header of 0xE0 bytes and s = 1 this gives 0x1A0.
    const std::uint64_t header = pe + 24 + optionalSize + 40 * s;
    char name[8] = {};
    in.seekg(std::streamoff(header));
    in.read(name, sizeof name);
    if (std::string(name, 5) != ".rsrc") continue;
    const std::uint32_t va = at(header + 12, 4), raw = at(header + 20, 4);
    // Three directory levels with one entry each take 3 * (16 + 8) = 0x48 bytes; the data entry
    // after them begins with the data's address in memory. Less the section's address, plus its
    // file offset, that becomes a file offset: 0x2068 with va 0x2000 and raw 0x600 gives 0x668.
    return {raw, at(raw + 0x48, 4) - va + raw};
  }
  return {};
}

// The benchmark's images of real sizes: files of 2 KB to 10 MB, mostly 50 KB
// to 2 MB, whose version lies past the code, often more than a page past
// the resource directory, and whose holes keep them cheap on disk.
TEST(Version, RealSizedImagesReadBackFromDeepInside) {
  TempDir dir;
  constexpr int kCount = 300;
  const std::vector<std::string> paths = WriteRealSizedPeFolder(dir.path(), kCount);
  ASSERT_EQ(paths.size(), std::size_t(kCount));
  int small = 0, middle = 0, large = 0, dataPastAPage = 0;
  for (int i = 0; i < kCount; ++i) {
    const std::string& path = paths[std::size_t(i)];
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(std::uint64_t(st.st_size), RealSizedPeFileSize(i)) << path;
    EXPECT_GE(st.st_size, 2000) << path;
    EXPECT_LE(st.st_size, 10'001'000) << path;
    (st.st_size < 50'000 ? small : st.st_size <= 2'000'000 ? middle : large) += 1;
    // st_blocks counts units of 512 bytes. A file of 1,000,000 bytes must take less than 125,000
    // on disk, so the temporary folder has to be on a file system that keeps holes.
    if (st.st_size >= 1'000'000) {
      EXPECT_LT(st.st_blocks * 512, st.st_size / 8) << path << " is not sparse";
    }

    const ResourcePlace place = PlaceOfVersion(path);
    if (st.st_size >= 50'000) {
      EXPECT_GT(place.section, std::uint64_t(st.st_size) * 8 / 10) << path;
    }
    EXPECT_LT(place.data, std::uint64_t(st.st_size)) << path;
    if (place.data - place.section > 4096) ++dataPastAPage;

    const Outcome o = Read(path, "040504b0", "ProductName");
    // The index makes the version differ from file to file, so a mix-up would show: 299 gives
    // 2.0.299.11.
    const std::string version = "2." + std::to_string(i / 1000) + "." + std::to_string(i % 1000) + ".11";
    EXPECT_EQ(o.file, version) << path;
    EXPECT_EQ(o.product, "2.0.0.0") << path;
    EXPECT_EQ(o.value, "ORVEL Diagnostika") << path;
  }
  // For 300 files this asks for at least 9 small, 210 middle and 15 large ones, and 30 whose data
  // lies more than 4096 bytes into the section.
  EXPECT_GE(small, kCount * 3 / 100);
  EXPECT_GE(middle, kCount * 70 / 100);
  EXPECT_GE(large, kCount * 5 / 100);
  EXPECT_GE(dataPastAPage, kCount / 10);
}

TEST(Version, MisplacedAndDamagedPartsGiveACleanOutcome) {
  using L = PeImage::Length;
  // Version and string are expected separately, because one can be lost without the other: an
  // empty fixed part still leaves the company name, while a child length of 0 loses the name but
  // keeps 1.2.3.4. Where the raw data ends 52 bytes into the block, the first two numbers lie
  // before the cut and the others read as zeros, hence 1.2.0.0.
  struct Case {
    const char* name;
    std::function<void(PeImage&)> change;
    const char* file;
    const char* value;
  } cases[] = {
      {"VarFileInfo first", [](PeImage& s) { s.varFileInfoFirst = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"data in .rdata", [](PeImage& s) { s.dataInOtherSection = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"named entry", [](PeImage& s) { s.namedEntry = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"no padding", [](PeImage& s) { s.noPadding = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"no padding, PE32+", [](PeImage& s) { s.noPadding = s.pe32plus = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"text lengths in bytes", [](PeImage& s) { s.textLengthInBytes = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"strings typed binary", [](PeImage& s) { s.stringsTypedBinary = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"empty fixed part", [](PeImage& s) { s.emptyFixedInfo = true; }, "", "ORVEL s.r.o."},
      {"root length past end", [](PeImage& s) { s.length = L::RootPastEnd; }, "1.2.3.4", "ORVEL s.r.o."},
      {"root length 0", [](PeImage& s) { s.length = L::RootZero; }, "1.2.3.4", "ORVEL s.r.o."},
      {"child length 0", [](PeImage& s) { s.length = L::ChildZero; }, "1.2.3.4", ""},
      {"string length past parent", [](PeImage& s) { s.length = L::ChildPastParent; }, "1.2.3.4", "ORVEL s.r.o."},
      {"self-referencing directory", [](PeImage& s) { s.selfReferencingDirectory = true; }, "", ""},
      {"no resources", [](PeImage& s) { s.noResources = true; }, "", ""},
      {"no version resource", [](PeImage& s) { s.noVersionResource = true; }, "", ""},
      // As the loader maps the image: past a section's raw data, up to its
      // virtual size, zeros, whatever the file holds there.
      {"last bytes past the raw data", [](PeImage& s) { s.rawDataShortBy = 4; }, "1.2.3.4", "ORVEL s.r.o."},
      {"last bytes past the raw data and the file",
       [](PeImage& s) {
         s.rawDataShortBy = 4;
         // Cuts the file just where the shortened raw data ends, so the last 4 bytes are nowhere
         // on disk and have to be supplied as zeros.
         s.truncateTo = 0x600 + 0x68 + WriteVersionBlock(s).size() - 4;
       },
       "1.2.3.4", "ORVEL s.r.o."},
      {"last bytes past the raw data, in .rdata, PE32+",
       [](PeImage& s) { s.rawDataShortBy = 4, s.dataInOtherSection = s.pe32plus = true; }, "1.2.3.4", "ORVEL s.r.o."},
      {"raw data ends inside the file version",
       [](PeImage& s) { s.rawDataShortBy = std::uint32_t(WriteVersionBlock(s).size()) - 52; }, "1.2.0.0", ""},
      {"declared size past 64 KiB, all of it mapped",
       [](PeImage& s) { s.declaredSize = s.virtualSizeExtra = 0x100000; }, "1.2.3.4", "ORVEL s.r.o."},
      {"past the raw data and the virtual size",
       [](PeImage& s) {
         // The raw data stops 8 bytes before the block's end and the virtual size 4 bytes before
         // it. The last 4 bytes are thus outside the mapped image, and the whole block is refused.
         s.rawDataShortBy = 8;
         s.virtualSizeExtra = -4;
       },
       "", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome o = Read(WriteImage(dir, c.change));
    EXPECT_EQ(o.file, c.file) << c.name;
    EXPECT_EQ(o.value, c.value) << c.name;
  }
}

// The API directly: what CFileVersion does not ask for.
class VersionBlock : public ::testing::Test {
 protected:
  // Takes both steps of a read and leaves the filled block in the fixture, with `size` as the
  // first call reported it. The block comes from malloc, which is why its owner releases it with
  // free.
  void Load(const PeImage& pe) {
    path = dir.Write("image.dll", WritePe(pe));
    DWORD handle = 0;
    size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    block.reset(static_cast<BYTE*>(std::malloc(size)));
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.get()));
  }
  TempDir dir;
  std::string path;
  DWORD size = 0;
  std::unique_ptr<BYTE, decltype(&std::free)> block{nullptr, &std::free};
};

TEST_F(VersionBlock, TranslationGivesTheRawDoubleWords) {
  PeImage pe;
  // The low word is the language, the high word the code page: 0x04B00405 goes with the table
  // named 040504b0, where the halves stand the other way round.
  pe.translations = {0x04B00405, 0x04E20409};
  Load(pe);
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.get(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 8u);
  DWORD words[2];
  std::memcpy(words, value, sizeof words);
  EXPECT_EQ(words[0], 0x04B00405u);
  EXPECT_EQ(words[1], 0x04E20409u);
}

TEST_F(VersionBlock, ConvertedTextsStayValidTogether) {
  PeImage pe;
  pe.stringTables[0].values = {{"CompanyName", "Firma č. 1"}, {"FileDescription", "Popis ř"}};
  Load(pe);
  LPVOID company = nullptr, description = nullptr, again = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.get(), "\\StringFileInfo\\040504b0\\CompanyName", &company, &length));
  // Ten characters and the terminator, counted after the conversion; in UTF-8 the text would need
  // one byte more.
  EXPECT_EQ(length, 11u);
  ASSERT_TRUE(VerQueryValueA(block.get(), "\\StringFileInfo\\040504b0\\FileDescription", &description, &length));
  ASSERT_TRUE(VerQueryValueA(block.get(), "\\StringFileInfo\\040504b0\\CompanyName", &again, &length));
  EXPECT_STREQ(static_cast<LPCSTR>(company), "Firma \xE8. 1");
  EXPECT_STREQ(static_cast<LPCSTR>(description), "Popis \xF8");
  // A repeated query finds the earlier conversion. The text lies inside the caller's block, so it
  // lasts as long as the block and is not freed by itself.
  EXPECT_EQ(again, company);
  EXPECT_GE(static_cast<BYTE*>(company), block.get());
  EXPECT_LT(static_cast<BYTE*>(company), block.get() + size);
}

TEST_F(VersionBlock, SmallerBlocksAreNeverOverrun) {
  // Each block is exactly as big as claimed, so the address sanitizer
  // catches a write or read past it.
  Load(PeImage{});
  int whole = 0;
  for (DWORD small = 0; small <= size; ++small) {
    std::unique_ptr<BYTE, decltype(&std::free)> b(static_cast<BYTE*>(std::malloc(small ? small : 1)), &std::free);
    if (!GetFileVersionInfoA(path.c_str(), 0, small, b.get())) continue;
    LPVOID value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(b.get(), "\\", &value, &length) &&
        VerQueryValueA(b.get(), "\\StringFileInfo\\040504b0\\CompanyName", &value, &length))
      ++whole;
  }
  // Without this the test would pass even if each size were refused.
  EXPECT_GT(whole, 0);
}

TEST_F(VersionBlock, NoMoreThan64KiBOfAResourceIsRead) {
  const auto sizeOf = [&](std::uint32_t declared) {
    PeImage pe;
    pe.declaredSize = declared;
    pe.virtualSizeExtra = 0x200000;  // all of it mapped, as zeros past the raw data
    const std::string image = dir.Write("declared.dll", WritePe(pe));
    DWORD handle = 0;
    return GetFileVersionInfoSizeA(image.c_str(), &handle);
  };
  // From 0xFFFF up, the declared size must no longer change the answer. The comparison with 0
  // shows that below the limit it does, so the equal answers do not come from a constant.
  const DWORD cap = sizeOf(0xFFFF);
  EXPECT_GT(cap, sizeOf(0));
  EXPECT_EQ(sizeOf(0x10000), cap);
  EXPECT_EQ(sizeOf(0x100000), cap);
  EXPECT_EQ(sizeOf(0xFFFFFFFF), cap);
}

TEST_F(VersionBlock, TheTokenServesOnlyItsOwnFile) {
  PeImage other;
  other.fileVersion = {9, 9, 9, 9};
  const std::string otherPath = dir.Write("other.dll", WritePe(other));
  Load(PeImage{});
  DWORD handle = 0;
  // The size query on the other file comes last, so its snapshot is the newest one when its token
  // is passed with the path of image.dll.
  const DWORD otherSize = GetFileVersionInfoSizeA(otherPath.c_str(), &handle);
  std::vector<BYTE> b(otherSize);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, otherSize, b.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(b.data(), "\\", &value, &length));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  // The high word is the major number and the low word the minor: 1.2 gives 0x00010002, where the
  // other file would give 0x00090009.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u) << "read from image.dll, not from the other file's snapshot";
}

// A file changed between the size query and the version read gives one
// whole block, the one the size was taken of, whichever thread reads it and
// whatever was read in between; without the token, the file as it is now.
TEST_F(VersionBlock, AFileChangedAfterTheSizeQueryGivesTheBlockOfOneRead) {
  // The major number marks which writing a block came from; the padding sets the size of its
  // resource.
  const auto write = [&](const char* name, std::uint16_t major, size_t padding) {
    PeImage pe;
    pe.fileVersion = {major, 0, 0, 0};
    pe.stringTables[0].values = {{"Comments", std::string(padding, 'x')}};
    return dir.Write(name, WritePe(pe));
  };
  const auto fileMajor = [](const std::vector<BYTE>& block) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &value, &length)) return -1;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    return int(HIWORD(fixed.dwFileVersionMS));
  };
  const std::string a = write("a.dll", 1, 10), b = write("b.dll", 2, 10);
  DWORD tokenA = 0, tokenB = 0;
  const DWORD sizeA = GetFileVersionInfoSizeA(a.c_str(), &tokenA);
  const DWORD sizeB = GetFileVersionInfoSizeA(b.c_str(), &tokenB);
  ASSERT_GT(sizeA, 0u);
  // Both change, to a larger resource that the blocks could not hold whole.
  write("a.dll", 3, 900);
  write("b.dll", 4, 900);

  std::vector<BYTE> blockA(sizeA), blockB(sizeB);
  // Joined before the next read, so the two do not overlap: the point is that a token taken on one
  // thread works on another, even with a second query open.
  std::thread other([&] { EXPECT_TRUE(GetFileVersionInfoA(b.c_str(), tokenB, sizeB, blockB.data())); });
  other.join();
  ASSERT_TRUE(GetFileVersionInfoA(a.c_str(), tokenA, sizeA, blockA.data()));
  EXPECT_EQ(fileMajor(blockA), 1);
  EXPECT_EQ(fileMajor(blockB), 2);

  // Gets the size of the larger resource now in the file. tokenA was spent on blockA, so the fill
  // below reads the file itself and finds version 3.
  std::vector<BYTE> now(GetFileVersionInfoSizeA(a.c_str(), nullptr));
  ASSERT_TRUE(GetFileVersionInfoA(a.c_str(), tokenA, DWORD(now.size()), now.data()));  // the token is used up
  EXPECT_EQ(fileMajor(now), 3);
}

}  // namespace
