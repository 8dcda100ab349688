#include "platform/win/version.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/byte_reader.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/pe_reader.h"

// The block that GetFileVersionInfoA fills:
//
//   [0, L)            the version resource as the file holds it; L is its root
//                     length, the first WORD, which the copy always keeps true
//   [A, A + 16)       a trailer (A = L rounded up to 4): marker, L, ~L
//   [A + 16, +L + 4)  room for texts converted to code page 1250: the text of a
//                     value at offset X goes to X of this room, so every value
//                     has its own place and repeated queries reuse it
//
// The converted texts live as long as the block, as the caller expects.

namespace {

constexpr DWORD kTrailerMarker = 0x4B4C4256;  // "VBLK"
constexpr DWORD kTrailerSize = 16;
// A node's header: wLength, wValueLength, wType; its key follows.
constexpr DWORD kLength = 0, kValueLength = 2, kType = 4, kHeaderSize = 6;
constexpr WORD kTextType = 1;

DWORD Align4(DWORD n) { return (n + 3) & ~DWORD(3); }
DWORD BlockSize(DWORD resource) { return Align4(resource) + kTrailerSize + resource + 4; }

// The resources that GetFileVersionInfoSizeA has read, each under the token
// it gave its caller, until a GetFileVersionInfoA takes it. Few callers leave
// one behind; the oldest beyond kKeptReads are let go.
class PendingReads {
 public:
  DWORD Keep(LPCSTR path, std::vector<BYTE> resource) {
    std::lock_guard lock(m_mutex);
    if (++m_lastToken == 0) ++m_lastToken;
    m_reads.push_back({m_lastToken, path, std::move(resource)});
    if (m_reads.size() > kKeptReads) m_reads.pop_front();
    return m_lastToken;
  }
  bool Take(LPCSTR path, DWORD token, std::vector<BYTE>* resource) {
    std::lock_guard lock(m_mutex);
    const auto read = std::find_if(m_reads.begin(), m_reads.end(), [&](const Read& r) { return r.token == token; });
    if (read == m_reads.end() || read->path != path) return false;
    *resource = std::move(read->resource);
    m_reads.erase(read);
    return true;
  }

 private:
  static constexpr size_t kKeptReads = 64;
  struct Read {
    DWORD token;
    std::string path;
    std::vector<BYTE> resource;
  };
  std::mutex m_mutex;
  DWORD m_lastToken = 0;
  std::deque<Read> m_reads;
};

PendingReads& ThePendingReads() {
  static PendingReads* reads = new PendingReads;  // never destroyed: a worker may outlive exit
  return *reads;
}

bool ReadResourceOfFile(LPCSTR path, std::vector<BYTE>* resource) {
  const int fd = OpenFileForReading(path);
  if (fd < 0) return false;
  const bool ok = ReadVersionResource(fd, resource);
  close(fd);
  return ok;
}

// Copies `resource` into a block of `size` bytes and sets up its trailer.
bool FillBlock(const std::vector<BYTE>& resource, DWORD size, BYTE* block) {
  DWORD copied = DWORD(resource.size());
  if (BlockSize(copied) > size) copied = size >= 23 ? (size - 23) / 2 : 0;  // BlockSize(n) <= 2n + 23
  if (copied < kHeaderSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(block, resource.data(), copied);
  // A root length past the data (or too short for the root's own header)
  // is taken as the data's size, so that nothing beyond it is ever read.
  const WORD declared = ByteReader(block, copied).Word(kLength).value_or(0);
  const DWORD length = declared >= kHeaderSize && declared <= copied ? declared : copied;
  const WORD root = WORD(length);
  std::memcpy(block, &root, sizeof root);

  const DWORD trailer = Align4(length);
  std::memset(block + length, 0, BlockSize(length) - length);
  const DWORD words[3] = {kTrailerMarker, length, ~length};
  std::memcpy(block + trailer, words, sizeof words);
  return true;
}

// One node of the version block: wLength, wValueLength, wType, the UTF-16
// key with its NUL, padding, the value, padding, the children. Offsets are
// from the block's start; `end` never passes the parent's end.
struct Node {
  DWORD start = 0;
  DWORD end = 0;
  WORD valueLength = 0;
  WORD type = 0;
  DWORD keyChars = 0;
  bool keyValid = false;
  DWORD value = 0;
  DWORD children = 0;
};

// Padding is zero bytes up to the next multiple of 4. Some writers leave it
// out; then the next field (never zero where it starts) sits right there.
DWORD SkipPadding(const ByteReader& b, DWORD at, DWORD end) {
  const DWORD aligned = std::min(Align4(at), end);
  for (DWORD i = at; i < aligned; ++i)
    if (b.Byte(i) != 0) return at;
  return aligned;
}

// False when no node header fits before `limit` or the length cannot hold
// one (a walk over siblings stops there, since it could not move on).
bool ParseNode(const ByteReader& b, DWORD at, DWORD limit, Node* n) {
  const ByteReader inLimit = b.Until(limit);
  const auto length = inLimit.Word(at + kLength), valueLength = inLimit.Word(at + kValueLength);
  const auto type = inLimit.Word(at + kType);
  if (!length || !valueLength || !type || *length < kHeaderSize) return false;
  n->start = at;
  n->end = std::min(at + *length, limit);
  n->valueLength = *valueLength;
  n->type = *type;
  n->keyChars = 0;
  n->keyValid = false;
  const ByteReader inNode = b.Until(n->end);
  DWORD p = at + kHeaderSize;
  while (const auto c = inNode.Word(p)) {
    p += 2;
    if (*c == 0) {
      n->keyValid = true;
      break;
    }
    ++n->keyChars;
  }
  n->value = SkipPadding(b, std::min(p, n->end), n->end);
  // Text lengths count characters; a text value is only read up to its NUL,
  // so this matters only for finding the children after a binary value.
  const DWORD valueBytes = n->type == kTextType ? 2 * DWORD(n->valueLength) : n->valueLength;
  n->children = SkipPadding(b, std::min(n->value + valueBytes, n->end), n->end);
  return true;
}

char32_t FoldAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool KeyIs(const ByteReader& b, const Node& n, std::string_view name) {
  if (!n.keyValid || n.keyChars != name.size()) return false;
  for (DWORD i = 0; i < n.keyChars; ++i) {
    const auto key = b.Word(n.start + kHeaderSize + 2 * i);
    if (!key || FoldAscii(*key) != FoldAscii(UnicodeFromCp1250(static_cast<unsigned char>(name[i])))) return false;
  }
  return true;
}

// `parent` by value: callers step down with the same node as parent and child.
bool FindChild(const ByteReader& b, const Node parent, std::string_view name, Node* child) {
  DWORD at = parent.children;
  while (ParseNode(b, at, parent.end, child)) {
    if (KeyIs(b, *child, name)) return true;
    at = SkipPadding(b, child->end, parent.end);  // child->end >= at + 6: the walk moves on
  }
  return false;
}

// Converts the UTF-16 text at the node's value (up to its NUL or the node's
// end) into `out`; returns the number of characters written before the NUL.
DWORD ConvertText(const ByteReader& b, const Node& n, BYTE* out) {
  const ByteReader text = b.Until(n.end);
  DWORD written = 0;
  for (DWORD p = n.value; const auto unit = text.Word(p); p += 2) {
    char32_t c = *unit;
    if (c == 0) break;
    const auto low = text.Word(p + 2);
    if (const char32_t pair = low ? SurrogatePair(c, *low) : 0) {
      c = pair;
      p += 2;
    }
    const int byte = Cp1250FromUnicode(c);
    out[written++] = byte > 0 ? BYTE(byte) : BYTE('?');
  }
  out[written] = 0;
  return written;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<BYTE> resource;
  if (!ReadResourceOfFile(path, &resource)) return 0;
  const DWORD size = BlockSize(DWORD(resource.size()));
  if (handle) *handle = ThePendingReads().Keep(path, std::move(resource));
  return size;
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data) {
  if (!path || !data) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<BYTE> resource;
  if (!ThePendingReads().Take(path, handle, &resource) && !ReadResourceOfFile(path, &resource)) return FALSE;
  return FillBlock(resource, size, static_cast<BYTE*>(data));
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!block || !subBlock || !buffer || !length) return Fail(ERROR_INVALID_PARAMETER);
  // The block is the caller's and is written only in the room for texts.
  // A block that GetFileVersionInfoA filled starts with a whole node header.
  BYTE* const start = static_cast<BYTE*>(const_cast<void*>(block));
  const DWORD size = ByteReader(start, kHeaderSize).Word(kLength).value_or(0);
  const DWORD trailer = Align4(size);
  const ByteReader whole(start, trailer + kTrailerSize);
  if (size < kHeaderSize || whole.Dword(trailer) != kTrailerMarker || whole.Dword(trailer + 4) != size ||
      whole.Dword(trailer + 8) != ~size)
    return Fail(ERROR_INVALID_PARAMETER);
  BYTE* room = start + trailer + kTrailerSize;
  const ByteReader b(start, size);

  Node node;
  if (!ParseNode(b, 0, size, &node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  // Each name between backslashes selects a child; empty names add nothing.
  std::string_view rest(subBlock);
  int depth = 0;
  bool inStringFileInfo = false;
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view name = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (name.empty()) continue;
    if (!FindChild(b, node, name, &node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (depth++ == 0) inStringFileInfo = KeyIs(b, node, "StringFileInfo");
  }

  const DWORD available = node.end - node.value;
  if (depth == 0) {
    // The root's value is the fixed file information; its signature is not
    // required, only that all of it is there.
    const DWORD fixed = std::min<DWORD>(node.valueLength, available);
    if (fixed < sizeof(VS_FIXEDFILEINFO)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    *buffer = start + node.value;
    *length = fixed;
  } else if (node.type == kTextType || (inStringFileInfo && depth == 3)) {
    // A string table's values are text whatever their type says.
    const DWORD chars = ConvertText(b, node, room + node.value);
    *buffer = room + node.value;
    *length = chars ? chars + 1 : 0;
  } else {
    *buffer = start + node.value;
    *length = std::min<DWORD>(node.valueLength, available);
  }
  return TRUE;
}
