#include "platform/win/pe_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win/byte_reader.h"
#include "platform/win/version.h"

namespace {

// Where the fields read here sit, as the PE/COFF format lays them out.
namespace pe {
using Offset = std::uint64_t;
// DOS header: "MZ", and the file offset (e_lfanew) of "PE\0\0", which the
// COFF file header follows; the optional header follows that.
constexpr Offset kDosMagic = 0, kNewHeaderOffset = 0x3C, kFileHeader = 4;
constexpr WORD kDosSignature = 0x5A4D;
constexpr DWORD kPeSignature = 0x00004550;
constexpr Offset kNumberOfSections = 2, kSizeOfOptionalHeader = 16, kFileHeaderSize = 20;
// Optional header: its magic; the data directories (an RVA and a size each)
// with their count right before them, 16 bytes later in PE32+, whose image
// base and stack and heap sizes are 64-bit.
constexpr Offset kMagic = 0;
constexpr WORD kPe32 = 0x10B, kPe32Plus = 0x20B;
constexpr Offset kPe32NumberOfRvaAndSizes = 92, kPe32DataDirectories = 96;
constexpr Offset kPe32PlusNumberOfRvaAndSizes = 108, kPe32PlusDataDirectories = 112;
constexpr Offset kDataDirectorySize = 8;
constexpr DWORD kResourceTable = 2;  // the resource directory's index
// Section header.
constexpr Offset kVirtualSize = 8, kVirtualAddress = 12, kSizeOfRawData = 16, kPointerToRawData = 20;
constexpr Offset kSectionHeaderSize = 40;
// Resource directory: its counts of named entries (which come first) and of
// id entries, then the entries: a name or id, and a target whose high bit
// marks a subdirectory. A data entry holds the resource's RVA and size.
constexpr Offset kNumberOfNamedEntries = 12, kNumberOfIdEntries = 14, kResourceDirectorySize = 16;
// The two counts end the directory's header.
constexpr std::size_t kCountsSize = kResourceDirectorySize - kNumberOfNamedEntries;
constexpr Offset kEntryNameOrId = 0, kEntryTarget = 4;
constexpr std::size_t kEntrySize = 8;
constexpr DWORD kSubdirectory = 0x80000000;
constexpr Offset kDataRva = 0, kDataSize = 4;
constexpr std::size_t kDataEntryRead = 8;  // the RVA and the size
constexpr DWORD kVersionType = 16;
}  // namespace pe

// Reads from a file through a small window that one pread() fills from the
// first byte asked for, so that neighbouring reads (the headers, a resource
// directory's entries) cost one call. The window is small because copying
// is what a read costs most: the headers and the resource tree of a typical
// image each fit in one kilobyte, and a version resource is read exactly.
class FileWindow : public BoundedReads<FileWindow> {
 public:
  explicit FileWindow(int fd) : m_fd(fd) {}

  bool Read(std::uint64_t offset, std::size_t size, void* out) const {
    if (size == 0) return true;
    if (offset > UINT64_MAX - size || offset + size > std::uint64_t(INT64_MAX)) return false;
    const auto inWindow = [&] { return offset >= m_start && offset + size <= m_start + m_filled; };
    if (!inWindow()) {
      if (size > sizeof m_buffer) return ReadAll(offset, size, static_cast<BYTE*>(out));
      if (!Fill(offset, std::max(size, kAhead)) || !inWindow()) return false;
    }
    std::memcpy(out, m_buffer + (offset - m_start), size);
    return true;
  }

 private:
  static constexpr std::size_t kAhead = 1024;

  // One pread(); a short one means the end of the file, and the window then
  // holds what there is.
  bool Fill(std::uint64_t start, std::size_t size) const {
    m_start = start;
    m_filled = 0;
    ssize_t got;
    do got = pread(m_fd, m_buffer, size, off_t(start));
    while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    m_filled = std::size_t(got);
    return true;
  }

  // Too big for the window (a large section table or resource): straight
  // into the caller's buffer.
  bool ReadAll(std::uint64_t offset, std::size_t size, BYTE* out) const {
    for (std::size_t done = 0; done < size;) {
      const ssize_t got = pread(m_fd, out + done, size - done, off_t(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += std::size_t(got);
    }
    return true;
  }

  int m_fd;
  // Only a cache of the file's bytes: filling it changes nothing a read sees.
  mutable std::uint64_t m_start = 0;
  mutable std::size_t m_filled = 0;
  alignas(16) mutable BYTE m_buffer[4096];
};

// A PE image in a file. Its own reads are at RVAs; m_file's at file offsets.
class Image {
 public:
  explicit Image(int fd) : m_file(fd) {}

  bool ReadVersion(std::vector<BYTE>* resource) {
    if (!ReadHeaders()) return false;
    if (m_resourceRoot == 0) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    // Type 16, then the first name and the first language under it; the
    // walk has exactly three levels, so a directory that points back at
    // itself ends in a failed step, never in a loop.
    constexpr DWORD kSub = pe::kSubdirectory;
    DWORD node = 0;
    if (!FindEntry(0, pe::kVersionType, &node)) return false;
    if (!(node & kSub) || !FindEntry(node & ~kSub, kFirst, &node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (!(node & kSub) || !FindEntry(node & ~kSub, kFirst, &node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (node & kSub) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);

    BYTE entry[pe::kDataEntryRead];
    if (!Read(std::uint64_t(m_resourceRoot) + node, sizeof entry, entry)) return Fail(ERROR_BAD_FORMAT);
    const ByteReader data(entry, sizeof entry);  // all of it there: no field read below fails
    const DWORD size = std::min(*data.Dword(pe::kDataSize), kMaxVersionResource);
    if (size == 0) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    resource->resize(size);
    if (!Read(*data.Dword(pe::kDataRva), size, resource->data())) return Fail(ERROR_BAD_FORMAT);
    return true;
  }

  // Reads `size` bytes at `rva` as the loader maps the image: from the raw
  // data of the sections that hold them, zeros past a section's raw data.
  // False when a byte lies in no section, or raw data it needs is not in the file.
  bool Read(std::uint64_t rva, std::size_t size, void* out) const {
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
      if (piece > fromFile) std::memset(dest + fromFile, 0, piece - fromFile);
      dest += piece;
      rva += piece;
      size -= piece;
    }
    return true;
  }

 private:
  static constexpr DWORD kFirst = 0xFFFFFFFF;
  static constexpr std::uint64_t kImageEnd = std::uint64_t(1) << 32;

  // A section as the loader maps it: its raw data at its address, then zeros
  // up to its virtual size. RVAs are 64-bit so that no sum can wrap.
  struct Section {
    std::uint64_t start, end;
    DWORD rawSize, rawOffset;
  };

  bool ReadHeaders() {
    if (m_file.Word(pe::kDosMagic) != pe::kDosSignature) return Fail(ERROR_BAD_FORMAT);
    const auto peOffset = m_file.Dword(pe::kNewHeaderOffset);
    if (!peOffset || m_file.Dword(*peOffset) != pe::kPeSignature) return Fail(ERROR_BAD_FORMAT);

    const std::uint64_t fileHeader = std::uint64_t(*peOffset) + pe::kFileHeader;
    const std::uint64_t optional = fileHeader + pe::kFileHeaderSize;
    const auto sectionCount = m_file.Word(fileHeader + pe::kNumberOfSections);
    const auto optionalSize = m_file.Word(fileHeader + pe::kSizeOfOptionalHeader);
    const auto magic = m_file.Word(optional + pe::kMagic);
    if (!sectionCount || !optionalSize || (magic != pe::kPe32 && magic != pe::kPe32Plus)) return Fail(ERROR_BAD_FORMAT);

    const bool plus = magic == pe::kPe32Plus;
    const auto directoryCount =
        m_file.Dword(optional + (plus ? pe::kPe32PlusNumberOfRvaAndSizes : pe::kPe32NumberOfRvaAndSizes));
    if (!directoryCount) return Fail(ERROR_BAD_FORMAT);
    const std::uint64_t resources = (plus ? pe::kPe32PlusDataDirectories : pe::kPe32DataDirectories) +
                                    pe::kDataDirectorySize * pe::kResourceTable;
    if (*directoryCount > pe::kResourceTable && resources + pe::kDataDirectorySize <= *optionalSize) {
      const auto root = m_file.Dword(optional + resources);  // the directory's RVA
      if (!root) return Fail(ERROR_BAD_FORMAT);
      m_resourceRoot = *root;
    }

    std::vector<BYTE> bytes(*sectionCount * pe::kSectionHeaderSize);
    if (!m_file.Read(optional + *optionalSize, bytes.size(), bytes.data())) return Fail(ERROR_BAD_FORMAT);
    const ByteReader table(bytes.data(), bytes.size());  // all of it there: no field read below fails
    m_sections.reserve(*sectionCount);
    for (std::uint64_t h = 0; h < bytes.size(); h += pe::kSectionHeaderSize) {
      const DWORD virtualSize = *table.Dword(h + pe::kVirtualSize), start = *table.Dword(h + pe::kVirtualAddress);
      const DWORD rawSize = *table.Dword(h + pe::kSizeOfRawData), rawOffset = *table.Dword(h + pe::kPointerToRawData);
      // A virtual size of 0, or one below the raw size, still maps the raw
      // data; nothing lies past the 32-bit address space of an image.
      const std::uint64_t end = std::min(std::uint64_t(start) + std::max(virtualSize, rawSize), kImageEnd);
      if (end > start) m_sections.push_back({start, end, rawSize, rawOffset});
    }
    // In address order, each section ending where the next one begins: the
    // loader puts the next section there. Lookups are then a binary search,
    // however many sections a file declares. Linkers write them in order.
    const auto byStart = [](const Section& a, const Section& b) { return a.start < b.start; };
    if (!std::is_sorted(m_sections.begin(), m_sections.end(), byStart))
      std::stable_sort(m_sections.begin(), m_sections.end(), byStart);
    for (std::size_t i = 0; i + 1 < m_sections.size(); ++i)
      m_sections[i].end = std::min(m_sections[i].end, m_sections[i + 1].start);
    std::erase_if(m_sections, [](const Section& s) { return s.end <= s.start; });
    return true;
  }

  // The target of the entry with id `id` (or of the first entry, named or
  // not, for kFirst) in the directory at `relative`. The two counts are read
  // at once, and each entry whole.
  bool FindEntry(DWORD relative, DWORD id, DWORD* target) {
    const std::uint64_t directory = std::uint64_t(m_resourceRoot) + relative;
    BYTE counts[pe::kCountsSize];
    if (!Read(directory + pe::kNumberOfNamedEntries, sizeof counts, counts)) return Fail(ERROR_BAD_FORMAT);
    const ByteReader fields(counts, sizeof counts);  // all of it there: no field read below fails
    const DWORD named = *fields.Word(0), ids = *fields.Word(pe::kNumberOfIdEntries - pe::kNumberOfNamedEntries);
    const DWORD count = named + ids;
    const DWORD first = id == kFirst ? 0 : named;
    const DWORD last = id == kFirst ? std::min<DWORD>(count, 1) : count;
    for (DWORD i = first; i < last; ++i) {
      BYTE bytes[pe::kEntrySize];
      if (!Read(directory + pe::kResourceDirectorySize + pe::kEntrySize * i, sizeof bytes, bytes))
        return Fail(ERROR_BAD_FORMAT);
      const ByteReader entry(bytes, sizeof bytes);
      *target = *entry.Dword(pe::kEntryTarget);
      if (id == kFirst || *entry.Dword(pe::kEntryNameOrId) == id) return true;
    }
    return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  }

  FileWindow m_file;
  DWORD m_resourceRoot = 0;
  std::vector<Section> m_sections;
};

}  // namespace

bool ReadVersionResource(int fd, std::vector<BYTE>* resource) { return Image(fd).ReadVersion(resource); }
