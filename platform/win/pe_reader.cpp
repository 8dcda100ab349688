#include "platform/win/pe_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win/version.h"

namespace {

// Bounded reads from a file through a small window that one pread() fills,
// so that neighbouring reads (headers, directory entries) cost one call.
// Every read says how many bytes it needs and fails cleanly when the file
// does not hold them.
class FileWindow {
 public:
  explicit FileWindow(int fd) : m_fd(fd) {}
  bool Read(std::uint64_t offset, std::size_t size, void* out);
  bool ReadWord(std::uint64_t offset, WORD* out) { return Read(offset, sizeof *out, out); }
  bool ReadDword(std::uint64_t offset, DWORD* out) { return Read(offset, sizeof *out, out); }

 private:
  static constexpr std::size_t kPage = 4096;
  bool Fill(std::uint64_t start, std::size_t size);

  int m_fd;
  std::uint64_t m_start = 0;
  std::size_t m_filled = 0;
  alignas(16) BYTE m_buffer[2 * kPage];
};

// One pread(); a short one means the end of the file, and the window then
// holds what there is.
bool FileWindow::Fill(std::uint64_t start, std::size_t size) {
  m_start = start;
  m_filled = 0;
  ssize_t got;
  do got = pread(m_fd, m_buffer, size, off_t(start));
  while (got < 0 && errno == EINTR);
  if (got < 0) return false;
  m_filled = std::size_t(got);
  return true;
}

bool FileWindow::Read(std::uint64_t offset, std::size_t size, void* out) {
  if (size == 0) return true;
  if (offset > UINT64_MAX - size || offset + size > std::uint64_t(INT64_MAX)) return false;
  const auto inWindow = [&] { return offset >= m_start && offset + size <= m_start + m_filled; };
  if (!inWindow()) {
    if (size > kPage) {
      // Too big for the window (a large section table or resource): read it directly.
      auto* dest = static_cast<BYTE*>(out);
      std::size_t done = 0;
      while (done < size) {
        const ssize_t got = pread(m_fd, dest + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
      }
      return true;
    }
    const std::uint64_t start = offset & ~std::uint64_t(kPage - 1);
    if (!Fill(start, offset + size - start > kPage ? 2 * kPage : kPage) || !inWindow()) return false;
  }
  std::memcpy(out, m_buffer + (offset - m_start), size);
  return true;
}

constexpr WORD kDosSignature = 0x5A4D;       // "MZ"
constexpr DWORD kPeSignature = 0x00004550;   // "PE\0\0"
constexpr WORD kPe32 = 0x10B;
constexpr WORD kPe32Plus = 0x20B;
constexpr DWORD kResourceDirectoryIndex = 2;
constexpr DWORD kVersionType = 16;
constexpr DWORD kHighBit = 0x80000000;  // entry name is a string / entry leads to a subdirectory
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint64_t kImageEnd = std::uint64_t(1) << 32;

// A section as the loader maps it: its raw data at its address, then zeros
// up to its virtual size. RVAs are 64-bit so that no sum can wrap.
struct Section {
  std::uint64_t start;
  std::uint64_t end;
  DWORD rawSize;
  DWORD rawOffset;
};

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

DWORD DwordAt(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

class Image {
 public:
  explicit Image(int fd) : m_file(fd) {}

  bool ReadVersion(std::vector<BYTE>* resource) {
    if (!ReadHeaders()) return false;
    if (m_resourceRoot == 0) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    // Type 16, then the first name and the first language under it; the
    // walk has exactly three levels, so a directory that points back at
    // itself ends in a failed step, never in a loop.
    DWORD node = 0;
    if (!FindEntry(0, kVersionType, &node)) return false;
    if (!(node & kHighBit) || !FindEntry(node & ~kHighBit, kFirst, &node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (!(node & kHighBit) || !FindEntry(node & ~kHighBit, kFirst, &node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (node & kHighBit) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);

    // The data entry: RVA and size of the resource itself.
    DWORD entry[2] = {};
    if (!ReadRva(std::uint64_t(m_resourceRoot) + node, sizeof entry, entry)) return Fail(ERROR_BAD_FORMAT);
    const DWORD size = std::min(entry[1], kMaxVersionResource);
    if (size == 0) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    resource->resize(size);
    if (!ReadRva(entry[0], size, resource->data())) return Fail(ERROR_BAD_FORMAT);
    return true;
  }

 private:
  static constexpr DWORD kFirst = 0xFFFFFFFF;

  bool ReadHeaders() {
    WORD dosSignature = 0;
    DWORD peOffset = 0, peSignature = 0;
    if (!m_file.ReadWord(0, &dosSignature) || dosSignature != kDosSignature || !m_file.ReadDword(0x3C, &peOffset) ||
        !m_file.ReadDword(peOffset, &peSignature) || peSignature != kPeSignature)
      return Fail(ERROR_BAD_FORMAT);

    const std::uint64_t fileHeader = std::uint64_t(peOffset) + 4;
    const std::uint64_t optional = fileHeader + 20;
    WORD sectionCount = 0, optionalSize = 0, magic = 0;
    if (!m_file.ReadWord(fileHeader + 2, &sectionCount) || !m_file.ReadWord(fileHeader + 16, &optionalSize) ||
        !m_file.ReadWord(optional, &magic))
      return Fail(ERROR_BAD_FORMAT);

    // Where the count of data directories and the directories themselves
    // sit: PE32+ has a 64-bit image base and 64-bit stack and heap sizes.
    std::uint64_t countOffset = 0;
    if (magic == kPe32)
      countOffset = 92;
    else if (magic == kPe32Plus)
      countOffset = 108;
    else
      return Fail(ERROR_BAD_FORMAT);
    const std::uint64_t directory = countOffset + 4 + 8 * kResourceDirectoryIndex;
    DWORD directoryCount = 0;
    if (!m_file.ReadDword(optional + countOffset, &directoryCount)) return Fail(ERROR_BAD_FORMAT);
    if (directoryCount > kResourceDirectoryIndex && directory + 8 <= optionalSize &&
        !m_file.ReadDword(optional + directory, &m_resourceRoot))
      return Fail(ERROR_BAD_FORMAT);

    std::vector<BYTE> table(sectionCount * kSectionHeaderSize);
    if (!m_file.Read(optional + optionalSize, table.size(), table.data())) return Fail(ERROR_BAD_FORMAT);
    for (std::size_t i = 0; i < sectionCount; ++i) {
      const BYTE* h = table.data() + i * kSectionHeaderSize;
      const DWORD virtualSize = DwordAt(h + 8), start = DwordAt(h + 12), rawSize = DwordAt(h + 16);
      // A virtual size of 0, or one below the raw size, still maps the raw
      // data; nothing lies past the 32-bit address space of an image.
      const std::uint64_t end = std::min(std::uint64_t(start) + std::max(virtualSize, rawSize), kImageEnd);
      if (end > start) m_sections.push_back({start, end, rawSize, DwordAt(h + 20)});
    }
    // In address order, each section ending where the next one begins: the
    // loader puts the next section there. Lookups are then a binary search,
    // however many sections a file declares.
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const Section& a, const Section& b) { return a.start < b.start; });
    for (std::size_t i = 0; i + 1 < m_sections.size(); ++i)
      m_sections[i].end = std::min(m_sections[i].end, m_sections[i + 1].start);
    std::erase_if(m_sections, [](const Section& s) { return s.end <= s.start; });
    return true;
  }

  // Reads `size` bytes at `rva` as the loader maps the image: from the raw
  // data of the sections that hold them, zeros past a section's raw data.
  // False when a byte lies in no section, or raw data it needs is not in the file.
  bool ReadRva(std::uint64_t rva, std::size_t size, void* out) {
    auto* dest = static_cast<BYTE*>(out);
    auto s = std::upper_bound(m_sections.begin(), m_sections.end(), rva,
                              [](std::uint64_t at, const Section& section) { return at < section.start; });
    if (s == m_sections.begin()) return false;
    for (--s; size > 0; ++s) {
      if (s == m_sections.end() || rva < s->start || rva >= s->end) return false;
      const std::uint64_t into = rva - s->start;
      const std::size_t piece = std::size_t(std::min<std::uint64_t>(size, s->end - rva));
      const std::size_t fromFile = into < s->rawSize ? std::size_t(std::min<std::uint64_t>(piece, s->rawSize - into)) : 0;
      if (!m_file.Read(std::uint64_t(s->rawOffset) + into, fromFile, dest)) return false;
      std::memset(dest + fromFile, 0, piece - fromFile);
      dest += piece;
      rva += piece;
      size -= piece;
    }
    return true;
  }

  // The target of the entry with id `id` (or of the first entry, named or
  // not, for kFirst) in the directory at `relative`.
  bool FindEntry(DWORD relative, DWORD id, DWORD* target) {
    const std::uint64_t directory = std::uint64_t(m_resourceRoot) + relative;
    WORD counts[2] = {};  // named entries, then ids
    if (!ReadRva(directory + 12, sizeof counts, counts)) return Fail(ERROR_BAD_FORMAT);
    // Named entries come first; ids follow.
    const DWORD count = DWORD(counts[0]) + counts[1];
    const DWORD first = id == kFirst ? 0 : counts[0];
    const DWORD last = id == kFirst ? std::min<DWORD>(count, 1) : count;
    for (DWORD i = first; i < last; ++i) {
      DWORD entry[2] = {};  // name or id, target
      if (!ReadRva(directory + 16 + 8 * i, sizeof entry, entry)) return Fail(ERROR_BAD_FORMAT);
      *target = entry[1];
      if (id == kFirst || entry[0] == id) return true;
    }
    return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  }

  FileWindow m_file;
  DWORD m_resourceRoot = 0;
  std::vector<Section> m_sections;
};

}  // namespace

bool ReadVersionResource(int fd, std::vector<BYTE>* resource) { return Image(fd).ReadVersion(resource); }
