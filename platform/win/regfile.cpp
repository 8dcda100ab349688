#include "platform/win/regfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/filenames.h"
#include "platform/win/registry.h"

namespace {

// The platform's own limit on how deeply keys nest.
constexpr std::ptrdiff_t kMaxDepth = 512;

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return !RegNameLess()(a, b) && !RegNameLess()(b, a);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

// One to `maxDigits` hex digits and nothing else.
bool ParseHexNumber(std::string_view s, size_t maxDigits, DWORD& out) {
  if (s.empty() || s.size() > maxDigits) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return error == std::errc() && end == s.data() + s.size();
}

// Comma-separated byte values such as "00,4a,ff"; an empty list is no bytes.
bool ParseBytes(std::string_view list, std::string& out) {
  list = Trim(list);
  if (list.empty()) return true;
  for (;;) {
    const size_t comma = list.find(',');
    DWORD byte = 0;
    if (!ParseHexNumber(Trim(list.substr(0, comma)), 2, byte)) return false;
    out += char(byte);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// UTF-16LE text as 1250 bytes; characters the code page lacks and unpaired
// surrogates become '?', an odd last byte is dropped.
std::string Cp1250FromUtf16le(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const auto unit = [&](size_t i) { return char32_t(BYTE(bytes[i]) | (BYTE(bytes[i + 1]) << 8)); };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (const char32_t pair = i + 3 < bytes.size() ? SurrogatePair(cp, unit(i + 2)) : 0) {
      cp = pair;
      i += 2;
    }
    const int b = Cp1250FromUnicode(cp);
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

// The file's text as 1250 bytes. The format's syntax is ASCII, which the
// conversion keeps, so the parser reads the converted text.
std::string DecodeFileText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Cp1250FromUtf16le(bytes.substr(2));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return Cp1250FromUtf8(bytes);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) return lines;
    text.remove_prefix(nl + 1);
  }
}

// The quoted string starting at text[pos], with `\\` and `\"` unescaped;
// `pos` is left just past the closing quote.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  out.clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) c = text[++i];
    out += c;
  }
  return false;
}

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The data after a value line's '=': "text", dword:n, hex:.. or hex(t):..
// `wideText` says whether text in hex data is UTF-16LE (version 5.00 files)
// rather than single bytes (REGEDIT4).
bool ParseData(std::string_view data, bool wideText, RegValue& value) {
  if (data.starts_with('"')) {
    size_t pos = 0;
    std::string text;
    if (!ReadQuoted(data, pos, text) || !Trim(data.substr(pos)).empty()) return false;
    value = {REG_SZ, text + '\0'};
    return true;
  }
  if (StartsWithNoCase(data, "dword:")) {
    DWORD n = 0;
    if (!ParseHexNumber(Trim(data.substr(6)), 8, n)) return false;
    value = {REG_DWORD, {char(n), char(n >> 8), char(n >> 16), char(n >> 24)}};
    return true;
  }
  if (!StartsWithNoCase(data, "hex")) return false;
  data.remove_prefix(3);
  DWORD type = REG_BINARY;
  if (data.starts_with('(')) {
    const size_t close = data.find(')');
    if (close == std::string_view::npos || !ParseHexNumber(data.substr(1, close - 1), 8, type)) return false;
    data.remove_prefix(close + 1);
  }
  std::string bytes;
  if (!data.starts_with(':') || !ParseBytes(data.substr(1), bytes)) return false;
  if (IsTextType(type)) {
    if (wideText) bytes = Cp1250FromUtf16le(bytes);
    // A reader of text must always find its end.
    if (bytes.empty() || bytes.back() != '\0') bytes += '\0';
  }
  value = {type, std::move(bytes)};
  return true;
}

// The key a section header names, made if new; null for a deletion, an
// unknown root or an empty name.
RegKey* OpenSection(RegKey& top, std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kRoots[] = {
      {"HKEY_CLASSES_ROOT", kRegClassesRoot}, {"HKCR", kRegClassesRoot},
      {"HKEY_CURRENT_USER", kRegCurrentUser}, {"HKCU", kRegCurrentUser},
      {"HKEY_LOCAL_MACHINE", kRegLocalMachine}, {"HKLM", kRegLocalMachine},
  };
  const size_t sep = path.find('\\');
  const std::string_view root = path.substr(0, sep);
  const std::string_view rest = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
  for (const auto& [name, canonical] : kRoots)
    if (SameName(root, name)) {
      RegKey* rootKey = top.Create(canonical);
      return sep == std::string_view::npos ? rootKey : rest.empty() ? nullptr : rootKey->Create(rest);
    }
  return nullptr;
}

// The key at a backslash-separated path from `key`, each name taken by
// step(key, name), which gives the next key or null; null for an empty name.
template <class Key, class Step>
Key* WalkPath(Key* key, std::string_view path, Step step) {
  if (path.empty()) return key;
  for (;;) {
    const size_t sep = path.find('\\');
    const std::string_view name = path.substr(0, sep);
    if (name.empty()) return nullptr;
    key = step(key, name);
    if (!key || sep == std::string_view::npos) return key;
    path.remove_prefix(sep + 1);
  }
}

}  // namespace

bool RegNameLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Cp1250Upper(BYTE(a[i])), y = Cp1250Upper(BYTE(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

const RegKey* RegKey::Find(std::string_view path) const {
  return WalkPath(this, path, [](const RegKey* key, std::string_view name) -> const RegKey* {
    const auto it = key->m_subKeys.find(name);
    return it == key->m_subKeys.end() ? nullptr : it->second.get();
  });
}

RegKey* RegKey::Create(std::string_view path) {
  // Keys are freed recursively, so a made-up path of a million names must
  // not become a million nested keys.
  if (std::count(path.begin(), path.end(), '\\') >= kMaxDepth) return nullptr;
  return WalkPath(this, path, [](RegKey* key, std::string_view name) {
    auto& slot = key->m_subKeys[std::string(name)];
    if (!slot) slot = std::make_unique<RegKey>();
    return slot.get();
  });
}

const RegValue* RegKey::Value(std::string_view name) const {
  const auto it = m_values.find(name);
  return it == m_values.end() ? nullptr : &it->second;
}

void RegKey::SetValue(std::string_view name, RegValue value) {
  m_values.insert_or_assign(std::string(name), std::move(value));
}

void RegKey::SetString(std::string_view name, std::string_view text) {
  SetValue(name, {REG_SZ, std::string(text) + '\0'});
}

std::unique_ptr<RegKey> MakeRegTree() {
  auto top = std::make_unique<RegKey>();
  for (std::string_view root : {kRegClassesRoot, kRegCurrentUser, kRegLocalMachine}) top->Create(root);
  return top;
}

std::unique_ptr<RegKey> ParseRegFile(std::string_view bytes) {
  auto top = MakeRegTree();
  const std::string text = DecodeFileText(bytes);
  const std::vector<std::string_view> lines = SplitLines(text);
  const std::string_view header = Trim(lines.front());
  const bool wideText = header == "Windows Registry Editor Version 5.00";
  if (!wideText && header != "REGEDIT4") return top;

  RegKey* key = nullptr;  // the current section's key; null while its values are to be skipped
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      key = line.size() >= 2 && line.back() == ']' ? OpenSection(*top, line.substr(1, line.size() - 2)) : nullptr;
      continue;
    }
    if (!key) continue;

    std::string name;  // empty for the default value, written @ or ""
    size_t pos = 0;
    if (line.front() == '@') pos = 1;
    else if (!ReadQuoted(line, pos, name)) continue;
    std::string_view rest = Trim(line.substr(pos));
    if (!rest.starts_with('=')) continue;
    std::string data(Trim(rest.substr(1)));
    // Hex data goes on over lines that end in a backslash.
    if (StartsWithNoCase(data, "hex"))
      while (data.ends_with('\\') && i + 1 < lines.size()) {
        const std::string_view next = Trim(lines[i + 1]);
        if (next.empty() || !std::isxdigit(static_cast<unsigned char>(next.front()))) break;
        data.pop_back();
        data += next;
        ++i;
      }
    RegValue value;
    if (ParseData(data, wideText, value)) key->SetValue(name, std::move(value));
  }
  return top;
}
