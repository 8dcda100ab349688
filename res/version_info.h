// The executable's version block (VS_VERSION_INFO), as data the application
// can show: the fixed part, the Czech string table and the translation.
#pragma once

#include <span>

#include "platform/win/types.h"
#include "platform/win/version.h"

// The maker's copyright line: the About box shows it and the version block
// carries it, from this one definition.
inline constexpr char kLegalCopyright[] = "Copyright © 2026 ORVEL s.r.o.";

struct VersionStringResource {
  LPCSTR name;
  LPCSTR value;  // UTF-8
};

struct VersionInfoResource {
  VS_FIXEDFILEINFO fixed;
  LPCSTR stringBlock;  // language and code page in hex, as the block is named
  std::span<const VersionStringResource> strings;  // in the block's order
  WORD language;       // VarFileInfo\Translation
  WORD codePage;
};

extern const VersionInfoResource kVersionInfo;
