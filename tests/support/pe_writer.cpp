/*
 * Builds PE images from a PeImage description. WriteVersionBlock makes a tree of Nodes, which
 * Serialize flattens into the version resource; Lay then places that block, the resource directory
 * and the headers as Pieces at file offsets, with zeros implied between them. WritePe copies the
 * pieces into a string, WritePeFile writes them at their offsets into a file with holes, and both
 * clip them to the layout's size. The folder writers derive an image from its index alone, so the
 * index fixes its content.
 */
#include "tests/support/pe_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Length = PeImage::Length;

// Overwrites bytes already in `s`, low byte first (0x8664 becomes 64 86); the string must reach
// past `at + 1`, since nothing here grows it.
void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
void Put64(std::string& s, std::size_t at, std::uint64_t v) {
  Put32(s, at, std::uint32_t(v));
  Put32(s, at + 4, std::uint32_t(v >> 32));
}
// Rounds up to a multiple of `to`: 0x201 to 0x200 gives 0x400, and 0 stays 0. `n + to - 1` must
// fit in 32 bits.
std::uint32_t AlignUp(std::uint32_t n, std::uint32_t to) { return (n + to - 1) / to * to; }

// UTF-8 (as the tests write it, valid) to UTF-16 little-endian.
std::string Utf16(const std::string& utf8) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = utf8[i];
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. "č" is C4 8D: C4 leaves 4, and 4 << 6 | 0x0D is 0x10D, written as 0D 01.
    std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += extra + 1;
    // Code points past 16 bits become a surrogate pair, the high half first.
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// One node of the version block.
struct Node {
  Node(std::string k, std::uint16_t t = 1, std::string v = {}) : key(std::move(k)), type(t), value(std::move(v)) {}
  std::string key;  // UTF-8
  std::uint16_t type = 1;
  std::string value;
  // Set by whoever builds the node, because the unit differs: characters or bytes for text, bytes
  // for binary values. Containers leave it 0.
  std::uint16_t valueLength = 0;
  std::vector<Node> children;
  // When not negative, replaces the length field only; the node's bytes are still written in full.
  int lengthOverride = -1;
};

// Appends the node and its children to `out`. Padding counts from the start of `out`, so the root
// must go into an empty string for offsets to be aligned within the block.
void Serialize(const Node& n, bool pad, std::string& out) {
  const auto align = [&] {
    if (pad) out.resize(AlignUp(std::uint32_t(out.size()), 4), '\0');
  };
  const std::size_t start = out.size();
  // Room for the length, value length and type, filled in at the end because the length is known
  // only after the children.
  out.append(6, '\0');
  out += Utf16(n.key);
  out.append(2, '\0');
  // The root's key ends at 6 + 30 + 2 = 38, so its value starts at 40.
  align();
  out += n.value;
  for (const Node& child : n.children) {
    align();
    Serialize(child, pad, out);
  }
  // Padding before the next sibling is added by the parent, after this length is taken, and so is
  // not counted in it.
  const std::size_t length = n.lengthOverride >= 0 ? std::size_t(n.lengthOverride) : out.size() - start;
  Put16(out, start, std::uint32_t(std::min<std::size_t>(length, 0xFFFF)));
  Put16(out, start + 2, n.valueLength);
  Put16(out, start + 4, n.type);
}

// The terminating zero counts: "ORVEL s.r.o." has 12 characters, so its length is 13, or 26 in
// bytes.
Node TextNode(const std::string& key, const std::string& text, bool lengthInBytes) {
  Node n(key, 1, Utf16(text) + std::string(2, '\0'));
  n.valueLength = std::uint16_t(lengthInBytes ? n.value.size() : n.value.size() / 2);
  return n;
}

struct Piece {
  std::uint64_t offset;
  std::string bytes;
};
// The file's size and its non-hole contents. Pieces may reach past `size` when truncateTo cuts the
// image, so whoever writes them must clip.
struct Layout {
  std::uint64_t size = 0;
  std::vector<Piece> pieces;
};

constexpr std::uint32_t kHeadersSize = 0x400;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kPeOffset = 0x80;
constexpr std::uint32_t kSubdirectory = 0x80000000;

// Lay fills this by position; reordering the fields would silently swap values in the section
// table.
struct Section {
  const char* name;
  std::uint32_t virtualSize, virtualAddress, rawSize, rawOffset, characteristics;
};

// Resource directory: root (type) at 0x00, name level at 0x18, language
// level at 0x30, data entry at 0x48, the entry's name string at 0x58, the
// resource's bytes (when here) at 0x68.
constexpr std::uint32_t kTreeSize = 0x68;

// Each level holds one entry: a 16-byte directory header with the entry counts, then 8 bytes of id
// and offset. Offsets inside the tree count from its start, but `dataRva` is an address in the
// loaded image.
std::string ResourceTree(const PeImage& pe, std::uint32_t dataRva, std::uint32_t dataSize) {
  std::string r(kTreeSize, '\0');
  Put16(r, 0x0E, 1);
  Put32(r, 0x10, pe.noVersionResource ? 3 : 16);
  Put32(r, 0x14, kSubdirectory | (pe.selfReferencingDirectory ? 0x00 : 0x18));
  // Named and numbered entries have separate counts, at 0x0C and 0x0E of the header, so the count
  // has to move along with the kind of entry.
  Put16(r, pe.namedEntry ? 0x18 + 0x0C : 0x18 + 0x0E, 1);
  Put32(r, 0x28, pe.namedEntry ? kSubdirectory | 0x58 : 1);
  Put32(r, 0x2C, kSubdirectory | 0x30);
  Put16(r, 0x3E, 1);
  Put32(r, 0x40, 0x0405);
  Put32(r, 0x44, 0x48);
  Put32(r, 0x48, dataRva);
  Put32(r, 0x4C, dataSize);
  // Seven characters, without a terminator; their 14 bytes end exactly at kTreeSize.
  Put16(r, 0x58, 7);
  r.replace(0x5A, 14, Utf16("VERSION"));
  return r;
}

// Sections are placed first, since the resource tree and the headers need their final addresses.
// File offsets and virtual addresses advance separately: with the default 0x200 bytes of code, the
// next section sits at 0x600 in the file and at 0x2000 in memory.
Layout Lay(const PeImage& pe) {
  const std::string block = WriteVersionBlock(pe);
  std::vector<Section> sections;
  std::uint32_t va = kSectionAlignment, raw = kHeadersSize;
  // `holdsBlock`: the section whose raw and virtual sizes the image's
  // rawDataShortBy and virtualSizeExtra change.
  const auto add = [&](const char* name, std::uint32_t size, std::uint32_t characteristics, bool holdsBlock) {
    // The file keeps room for the whole content whatever the raw size says.
    const std::uint32_t room = AlignUp(std::max<std::uint32_t>(size, 1), kFileAlignment);
    std::uint32_t rawSize = room, virtualSize = size;
    // The shortage is taken from the unrounded size and stops at 0; `raw` still advances by the
    // full room, so later sections keep their place.
    if (holdsBlock && pe.rawDataShortBy) rawSize = size - std::min(size, pe.rawDataShortBy);
    if (holdsBlock) virtualSize = std::uint32_t(std::int64_t(size) + pe.virtualSizeExtra);
    sections.push_back({name, virtualSize, va, rawSize, raw, characteristics});
    va += AlignUp(std::max(rawSize, virtualSize), kSectionAlignment);
    raw += room;
    // Returns a copy, so a later push_back cannot invalidate the sections kept below.
    return sections.back();
  };
  add(".text", pe.codeSize, 0x60000020, false);
  Layout layout;
  std::uint32_t dataRva = 0;
  if (pe.dataInOtherSection) {
    const Section rdata = add(".rdata", std::uint32_t(block.size()), 0x40000040, true);
    layout.pieces.push_back({rdata.rawOffset, block});
    dataRva = rdata.virtualAddress;
  }
  Section rsrc{};
  if (!pe.noResources) {
    const std::uint32_t dataAt = kTreeSize + pe.resourceGap;
    rsrc = add(".rsrc", pe.dataInOtherSection ? kTreeSize : dataAt + std::uint32_t(block.size()), 0x40000040,
               !pe.dataInOtherSection);
    if (!pe.dataInOtherSection) {
      dataRva = rsrc.virtualAddress + dataAt;
      layout.pieces.push_back({rsrc.rawOffset + dataAt, block});
    }
    // Only the data entry's size changes here; the block itself is written whole.
    const std::uint32_t declared = pe.declaredSize ? pe.declaredSize : std::uint32_t(block.size());
    layout.pieces.push_back({rsrc.rawOffset, ResourceTree(pe, dataRva, declared)});
  }
  if (pe.tailSize) add(".reloc", pe.tailSize, 0x42000040, false);

  // DOS header, PE signature, file header, optional header, section table.
  std::string h(kHeadersSize, '\0');
  h[0] = 'M';
  h[1] = 'Z';
  Put32(h, 0x3C, kPeOffset);
  h.replace(kPeOffset, 4, std::string("PE\0\0", 4));
  const std::uint32_t fileHeader = kPeOffset + 4, optional = fileHeader + 20;
  // Up to the directory count there are 92 bytes (108 in PE32+), then 4 for the count and 16
  // directories of 8: 224 or 240.
  const std::uint32_t optionalSize = pe.pe32plus ? 240 : 224;
  Put16(h, fileHeader, pe.machine ? pe.machine : pe.pe32plus ? 0x8664 : 0x014C);
  Put16(h, fileHeader + 2, std::uint32_t(sections.size()));
  Put16(h, fileHeader + 16, optionalSize);
  Put16(h, fileHeader + 18, pe.pe32plus ? 0x2022 : 0x2102);  // DLL, executable
  Put16(h, optional, pe.pe32plus ? 0x20B : 0x10B);
  Put32(h, optional + 4, sections[0].rawSize);
  Put32(h, optional + 20, sections[0].virtualAddress);
  // PE32+ has a 64-bit image base at 24, where PE32 keeps another field and puts its 32-bit base
  // at 28.
  if (pe.pe32plus)
    Put64(h, optional + 24, 0x180000000);
  else
    Put32(h, optional + 28, 0x10000000);
  Put32(h, optional + 32, kSectionAlignment);
  Put32(h, optional + 36, kFileAlignment);
  Put16(h, optional + 40, 6);
  Put16(h, optional + 48, 6);
  Put32(h, optional + 56, va);  // size of image
  Put32(h, optional + 60, kHeadersSize);
  Put16(h, optional + 68, 2);  // GUI subsystem
  const std::uint32_t directories = optional + (pe.pe32plus ? 108 : 92);
  Put32(h, directories, 16);
  if (!pe.noResources) {
    // The resource directory is number 2, counted from 0.
    Put32(h, directories + 4 + 8 * 2, rsrc.virtualAddress);
    Put32(h, directories + 4 + 8 * 2 + 4, rsrc.virtualSize);
  }
  // At most four sections are added, so the table ends by 0x228, well inside the headers' 0x400
  // bytes.
  std::uint32_t at = optional + optionalSize;
  for (const Section& s : sections) {
    h.replace(at, std::string(s.name).size(), s.name);
    Put32(h, at + 8, s.virtualSize);
    Put32(h, at + 12, s.virtualAddress);
    Put32(h, at + 16, s.rawSize);
    Put32(h, at + 20, s.rawOffset);
    Put32(h, at + 36, s.characteristics);
    at += 40;
  }
  layout.pieces.push_back({0, h});
  layout.size = std::min<std::uint64_t>(raw, pe.truncateTo);
  return layout;
}

}  // namespace

std::string WriteVersionBlock(const PeImage& pe) {
  std::string fixed;
  if (!pe.emptyFixedInfo) {
    fixed.assign(52, '\0');
    const auto& f = pe.fileVersion;
    const auto& p = pe.productVersion;
    Put32(fixed, 0, 0xFEEF04BD);
    Put32(fixed, 4, 0x00010000);
    Put32(fixed, 8, std::uint32_t(f[0]) << 16 | f[1]);
    Put32(fixed, 12, std::uint32_t(f[2]) << 16 | f[3]);
    Put32(fixed, 16, std::uint32_t(p[0]) << 16 | p[1]);
    Put32(fixed, 20, std::uint32_t(p[2]) << 16 | p[3]);
    Put32(fixed, 24, 0x3F);
    Put32(fixed, 32, 0x00040004);  // NT, Windows 32
    Put32(fixed, 36, 2);           // DLL
  }
  Node root("VS_VERSION_INFO", 0, fixed);
  root.valueLength = std::uint16_t(fixed.size());

  Node strings("StringFileInfo");
  for (const PeStringTable& table : pe.stringTables) {
    Node t(table.langCodePage);
    for (const auto& [name, value] : table.values) {
      t.children.push_back(TextNode(name, value, pe.textLengthInBytes));
      if (pe.stringsTypedBinary) t.children.back().type = 0;
    }
    strings.children.push_back(t);
  }
  Node vars("VarFileInfo");
  Node translation("Translation", 0);
  for (std::uint32_t t : pe.translations) {
    translation.value.resize(translation.value.size() + 4);
    // Little-endian order puts the low half first: 0x04B00405 becomes 05 04 B0 04.
    Put32(translation.value, translation.value.size() - 4, t);
  }
  translation.valueLength = std::uint16_t(translation.value.size());
  vars.children.push_back(translation);

  // Must come before the children are copied into the root, or the overrides would be lost.
  switch (pe.length) {
    case Length::ChildZero:
      strings.lengthOverride = 0;
      vars.lengthOverride = 0;
      break;
    case Length::ChildPastParent:
      if (!strings.children.empty() && !strings.children[0].children.empty())
        strings.children[0].children.back().lengthOverride = 0xFFF0;
      break;
    default:
      break;
  }
  root.children = pe.varFileInfoFirst ? std::vector<Node>{vars, strings} : std::vector<Node>{strings, vars};
  if (pe.length == Length::RootZero) root.lengthOverride = 0;

  std::string out;
  Serialize(root, !pe.noPadding, out);
  // Patched afterwards because the claim, 64 bytes more than the block holds, depends on the
  // finished size.
  if (pe.length == Length::RootPastEnd) Put16(out, 0, std::uint32_t(out.size() + 64));
  return out;
}

std::string WritePe(const PeImage& pe) {
  const Layout layout = Lay(pe);
  std::string image(layout.size, '\0');
  for (const Piece& p : layout.pieces)
    if (p.offset < layout.size) image.replace(p.offset, std::min<std::uint64_t>(p.bytes.size(), layout.size - p.offset), p.bytes, 0);
  return image;
}

// Setting the size first leaves unwritten ranges as zeros, matching WritePe. After a failed write
// the remaining ones are skipped, but the file stays on disk.
bool WritePeFile(const std::string& path, const PeImage& pe) {
  const Layout layout = Lay(pe);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, off_t(layout.size)) == 0;
  for (const Piece& p : layout.pieces) {
    if (p.offset >= layout.size) continue;
    const std::size_t n = std::size_t(std::min<std::uint64_t>(p.bytes.size(), layout.size - p.offset));
    ok = ok && pwrite(fd, p.bytes.data(), n, off_t(p.offset)) == ssize_t(n);
  }
  // close comes first so that the descriptor is released even when `ok` is false.
  return close(fd) == 0 && ok;
}

std::vector<std::string> WritePeFolder(const std::string& folder, int count) {
  static constexpr std::uint16_t kMachines32[] = {0x014C, 0x01C4};  // i386, ARM Thumb-2
  static constexpr std::uint16_t kMachines64[] = {0x8664, 0xAA64};  // x86-64, ARM64
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    PeImage pe;
    // Machines repeat every four images: 0x014C, 0x8664, 0x01C4, 0xAA64.
    pe.pe32plus = i % 2 == 1;
    pe.machine = pe.pe32plus ? kMachines64[(i / 2) % 2] : kMachines32[(i / 2) % 2];
    pe.fileVersion = {1, std::uint16_t(i / 1000), std::uint16_t(i % 1000), 7};
    pe.productVersion = {1, 0, 0, 0};
    pe.codeSize = 0x200 * (1 + i % 24);
    pe.stringTables[0].values.push_back({"FileDescription", "Knihovna č. " + std::to_string(i)});
    char name[32];
    std::snprintf(name, sizeof name, "lib%05d.dll", i);
    paths.push_back(folder + "/" + name);
    // A file that could not be written drops out, so the result can be shorter than `count`.
    if (!WritePeFile(paths.back(), pe)) paths.pop_back();
  }
  return paths;
}

namespace {

// A fixed pseudo-random sequence, so that image i is the same in every folder.
std::uint64_t Mix(std::uint64_t x) {
  // Unsigned arithmetic wraps modulo 2^64, which the mixing relies on.
  x += 0x9E3779B97F4A7C15;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
  return x ^ (x >> 31);
}
// The k-th draw for image i, in [0, 1).
double Draw(int i, int k) { return double(Mix(std::uint64_t(i) * 8 + std::uint64_t(k)) >> 11) / double(1ull << 53); }
// Between `low` and `high`, evenly on a logarithmic scale.
double LogBetween(double low, double high, double at) { return low * std::pow(high / low, at); }

PeImage RealSizedImage(int i) {
  PeImage pe;
  pe.pe32plus = i % 3 != 0;
  pe.fileVersion = {2, std::uint16_t(i / 1000), std::uint16_t(i % 1000), 11};
  pe.productVersion = {2, 0, 0, 0};
  pe.stringTables[0].values.push_back({"FileDescription", "Součást č. " + std::to_string(i)});
  pe.stringTables[0].values.push_back({"ProductName", "ORVEL Diagnostika"});

  constexpr double kKB = 1000;
  // Draw mixes i * 8 + k, so k must stay below 8, or image i would share draws with image i + 1.
  const double band = Draw(i, 0), within = Draw(i, 1);
  // A band of 0.5 with `within` 0.5 gives 50 KB * sqrt(40), about 316 KB.
  const double wanted = band < 0.08   ? LogBetween(2 * kKB, 50 * kKB, within)
                        : band < 0.88 ? LogBetween(50 * kKB, 2000 * kKB, within)
                                      : LogBetween(2000 * kKB, 10000 * kKB, within);
  // At most a sixteenth of the file, rounded down to a multiple of 16.
  pe.resourceGap = std::uint32_t(Draw(i, 2) * std::min(64.0 * 1024, wanted / 16)) & ~15u;
  pe.tailSize = wanted < 50 * kKB ? 0 : std::uint32_t(wanted * (0.02 + 0.06 * Draw(i, 3)));
  // Needs the strings, gap and tail set above, and must add up the parts as Lay does.
  const std::uint32_t fixed = kHeadersSize +
                              AlignUp(kTreeSize + pe.resourceGap + std::uint32_t(WriteVersionBlock(pe).size()),
                                      kFileAlignment) +
                              AlignUp(pe.tailSize, kFileAlignment);
  // Code fills the rest, and Lay rounds it up: 316,228 wanted bytes give a file of 316,416. Where
  // the fixed parts leave too little, the minimum code can make the file larger than drawn.
  pe.codeSize = wanted > fixed + kFileAlignment ? std::uint32_t(wanted) - fixed : kFileAlignment;
  return pe;
}

}  // namespace

// Uses the same layout as the writer, without touching the disk.
std::uint64_t RealSizedPeFileSize(int i) { return Lay(RealSizedImage(i)).size; }

std::vector<std::string> WriteRealSizedPeFolder(const std::string& folder, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    // Every tenth file differs in extension only; its image is built like the others.
    std::snprintf(name, sizeof name, "mod%06d.%s", i, i % 10 == 9 ? "exe" : "dll");
    paths.push_back(folder + "/" + name);
    if (!WritePeFile(paths.back(), RealSizedImage(i))) paths.pop_back();
  }
  return paths;
}
