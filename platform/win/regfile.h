// The registry's key tree and its reader for the registry-export text format.
// Names and texts in the tree are code page 1250, like every text inside the
// system; names compare without regard to case.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/types.h"

// Orders names as the registry matches them: case-insensitively, letters of
// code page 1250 included.
struct RegNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

struct RegValue {
  DWORD type = 0;
  // The bytes a query hands out; text types end with their NUL.
  std::string data;
  bool operator==(const RegValue&) const = default;
};

class RegKey {
 public:
  // The sub-key at a backslash-separated path, or null when there is none
  // (an empty path is this key; an empty name inside the path matches nothing).
  const RegKey* Find(std::string_view path) const;
  // The sub-key at the path, made with any missing keys on the way; null
  // when the path holds an empty name or nests keys too deeply.
  RegKey* Create(std::string_view path);

  const RegValue* Value(std::string_view name) const;
  void SetValue(std::string_view name, RegValue value);
  void SetString(std::string_view name, std::string_view text);

  using Values = std::map<std::string, RegValue, RegNameLess>;
  using SubKeys = std::map<std::string, std::unique_ptr<RegKey>, RegNameLess>;
  // The whole key, for checks of a tree.
  const Values& AllValues() const { return m_values; }
  const SubKeys& AllSubKeys() const { return m_subKeys; }

 private:
  Values m_values;
  SubKeys m_subKeys;
};

// The roots as they are named in the tree's top key.
inline constexpr std::string_view kRegClassesRoot = "HKEY_CLASSES_ROOT";
inline constexpr std::string_view kRegCurrentUser = "HKEY_CURRENT_USER";
inline constexpr std::string_view kRegLocalMachine = "HKEY_LOCAL_MACHINE";

// A top key holding the three roots, each present even when empty.
std::unique_ptr<RegKey> MakeRegTree();

// Reads a registry-export file (UTF-8, optionally with a BOM, or UTF-16LE with
// a BOM) into a new tree. Lines it cannot read are skipped; a file without
// the format's first line yields the empty tree.
std::unique_ptr<RegKey> ParseRegFile(std::string_view bytes);

// What the registry holds when there is no registry file at all.
void AddBuiltInDefaults(RegKey& top);
