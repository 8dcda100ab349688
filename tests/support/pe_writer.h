// Writes small PE images with a version resource, right or damaged in
// chosen ways, for the tests, the fuzzer's seeds and the benchmarks.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

struct PeStringTable {
  std::string langCodePage;                                 // e.g. "040504b0"
  std::vector<std::pair<std::string, std::string>> values;  // name, value (UTF-8)
};

struct PeImage {
  bool pe32plus = false;
  std::uint16_t machine = 0;  // 0: i386 for PE32, x86-64 for PE32+
  std::array<std::uint16_t, 4> fileVersion = {1, 2, 3, 4};
  std::array<std::uint16_t, 4> productVersion = {1, 2, 3, 4};
  std::vector<PeStringTable> stringTables = {{"040504b0", {{"CompanyName", "ORVEL s.r.o."}}}};
  std::vector<std::uint32_t> translations = {0x04B00405};
  std::uint32_t codeSize = 0x200;  // raw size of the code section before the resources
  // Other resources (icons, manifest) between the resource directory and the
  // version data, and a section after the resources (relocations); both are
  // holes in the written file.
  std::uint32_t resourceGap = 0;
  std::uint32_t tailSize = 0;

  // The section that holds the resource, as the loader maps it: its raw data
  // stops `rawDataShortBy` bytes before the resource's end (the file still
  // holds the rest, unless truncateTo cuts it), and its virtual size ends
  // `virtualSizeExtra` bytes after the resource's end (before it, when negative).
  std::uint32_t rawDataShortBy = 0;
  std::int32_t virtualSizeExtra = 0;
  std::uint32_t declaredSize = 0;  // the resource's size in its data entry, when not 0

  // Misplaced but valid.
  bool varFileInfoFirst = false;    // VarFileInfo before StringFileInfo
  bool dataInOtherSection = false;  // the resource's bytes in .rdata, not .rsrc
  bool namedEntry = false;          // the version resource under a name, not an id
  bool noPadding = false;           // no padding after keys and values
  bool textLengthInBytes = false;   // text value lengths in bytes, not characters
  bool stringsTypedBinary = false;  // string table values with type 0, not 1
  bool emptyFixedInfo = false;      // the root's value left empty
  // Damaged.
  enum class Length { Right, RootPastEnd, RootZero, ChildZero, ChildPastParent, StringPastParent };
  Length length = Length::Right;
  bool selfReferencingDirectory = false;  // the type entry leads back to the root directory
  bool noResources = false;               // no resource directory at all
  bool noVersionResource = false;         // resources, but none of type 16
  std::uint64_t truncateTo = std::numeric_limits<std::uint64_t>::max();
};

// The version block (VS_VERSIONINFO) alone.
std::string WriteVersionBlock(const PeImage& pe);
// The whole image.
std::string WritePe(const PeImage& pe);
// Writes the image to `path`; the code section is left as a hole, so a
// large `codeSize` costs no disk space. False when the file cannot be written.
bool WritePeFile(const std::string& path, const PeImage& pe);
// Writes `count` images with versions 1.<i / 1000>.<i % 1000>.7, mixed PE32
// and PE32+, code sections of 0.5 to 12 KiB, into `folder`; returns their paths.
std::vector<std::string> WritePeFolder(const std::string& folder, int count);
// Writes `count` images laid out like real libraries: files of 2 KB to 10 MB
// (about 8% below 50 KB, 80% from 50 KB to 2 MB, 12% from 2 to 10 MB), the
// code taking most of each, the resources after it (the version data up to
// 64 KiB past their directory) and relocations last, so that a reader seeks
// deep into the file. Versions 2.<i / 1000>.<i % 1000>.11; image i is the
// same whatever the count. Holes keep the disk use to a few KiB a file.
std::vector<std::string> WriteRealSizedPeFolder(const std::string& folder, int count);
// The file size image i of such a folder gets.
std::uint64_t RealSizedPeFileSize(int i);
