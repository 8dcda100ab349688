#include "res/version_info.h"

namespace {

constexpr VersionStringResource kStrings[] = {
    {"Comments", ""},
    {"CompanyName", "ORVEL s.r.o."},
    {"FileDescription", "ORVEL Diagnostika"},
    {"FileVersion", "1, 0, 0, 12002"},
    {"InternalName", "Orvel Diagnostika"},
    {"LegalCopyright", kLegalCopyright},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "orvel-diag"},
    {"PrivateBuild", ""},
    {"ProductName", "ORVEL Diagnostika"},
    {"ProductVersion", "1, 0, 0, 0"},
    {"SpecialBuild", ""},
};

// Version numbers are two 16-bit halves per double word.
constexpr DWORD Pair(WORD high, WORD low) { return DWORD(high) << 16 | low; }

}  // namespace

constinit const VersionInfoResource kVersionInfo = {
    {
        0xFEEF04BD,       // signature
        Pair(1, 0),       // structure version 1.0
        Pair(1, 0),       // file version 1.0.0.12002
        Pair(0, 12002),
        Pair(1, 0),       // product version 1.0.0.0
        Pair(0, 0),
        0x3F,             // flags mask
        0,                // flags
        0x4,              // VOS__WINDOWS32
        0x1,              // VFT_APP
        0,                // subtype
        0,                // date
        0,
    },
    "040504b0",  // Czech, Unicode
    kStrings,
    0x0405,
    0x04B0,
};
