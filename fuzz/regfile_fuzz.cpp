// The registry-file reader over any bytes. Every tree it makes has the shape
// the registry calls rely on, and one text reads the same in each form the
// format allows: UTF-8 with or without a byte-order mark, UTF-16LE with one,
// lines ended by LF or by CR LF.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/regfile.h"
#include "platform/win/registry.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "regfile_fuzz: %s\n", what);
  std::abort();
}

// A path of the file nests keys at most this deep below a root; the top key
// and the root come on top.
constexpr int kDeepest = 512 + 2;

void CheckKey(const RegKey& key, int depth) {
  if (depth > kDeepest) Fail("keys nest deeper than a path may make them");
  for (const auto& [name, value] : key.AllValues()) {
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
    if (text && (value.data.empty() || value.data.back() != '\0')) Fail("a text value without its NUL");
  }
  for (const auto& [name, sub] : key.AllSubKeys()) {
    if (name.empty() || name.find('\\') != std::string::npos) Fail("a key name that no path can name");
    if (!sub) Fail("a key without its sub-key");
    if (key.Find(name) != sub.get()) Fail("a key that its own name does not find");
    CheckKey(*sub, depth + 1);
  }
}

void CheckTree(const RegKey& top) {
  if (!top.AllValues().empty() || top.AllSubKeys().size() != 3) Fail("the top key holds more than the three roots");
  for (std::string_view root : {kRegClassesRoot, kRegCurrentUser, kRegLocalMachine})
    if (!top.Find(root)) Fail("a root is missing");
  CheckKey(top, 0);
}

bool SameTree(const RegKey& a, const RegKey& b) {
  if (a.AllValues().size() != b.AllValues().size() || a.AllSubKeys().size() != b.AllSubKeys().size()) return false;
  for (auto x = a.AllValues().begin(), y = b.AllValues().begin(); x != a.AllValues().end(); ++x, ++y)
    if (x->first != y->first || !(x->second == y->second)) return false;
  for (auto x = a.AllSubKeys().begin(), y = b.AllSubKeys().begin(); x != a.AllSubKeys().end(); ++x, ++y)
    if (x->first != y->first || !SameTree(*x->second, *y->second)) return false;
  return true;
}

// Strict UTF-8 (no overlong forms, no surrogates) as UTF-16LE; false for
// anything else.
bool Utf16FromUtf8(std::string_view in, std::string* out) {
  const auto unit = [&](char32_t u) {
    *out += char(u & 0xFF);
    *out += char(u >> 8);
  };
  for (std::size_t i = 0; i < in.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(in[i + k]); };
    std::size_t len = 1;
    char32_t cp = b(0), min = 0;
    if (cp >= 0x80) {
      if (cp >= 0xC2 && cp <= 0xDF) len = 2, cp &= 0x1F, min = 0x80;
      else if (cp >= 0xE0 && cp <= 0xEF) len = 3, cp &= 0x0F, min = 0x800;
      else if (cp >= 0xF0 && cp <= 0xF4) len = 4, cp &= 0x07, min = 0x10000;
      else return false;
      if (i + len > in.size()) return false;
      for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return false;
        cp = cp << 6 | (b(k) & 0x3F);
      }
      if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += len;
  }
  return true;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<RegKey> tree = ParseRegFile(bytes);
  CheckTree(*tree);

  // The other forms of the same text, when the bytes are UTF-8 text.
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // A second mark is text of the file, which no other form can spell.
  if (text.starts_with("\xEF\xBB\xBF")) return 0;
  std::string utf16 = "\xFF\xFE";
  if (!Utf16FromUtf8(text, &utf16)) return 0;
  for (const std::string& form : {std::string(text), "\xEF\xBB\xBF" + std::string(text), utf16, WithCrLf(text)}) {
    const std::unique_ptr<RegKey> other = ParseRegFile(form);
    CheckTree(*other);
    if (!SameTree(*tree, *other)) Fail("one text read two ways");
  }
  return 0;
}
