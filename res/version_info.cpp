#include "res/version_info.h"

namespace {

// The release comes from the build (the project's version): the file version
// is the whole of it, the product version its first three parts.
#define ORVEL_TEXT(x) #x
#define ORVEL_VERSION_TEXT(a, b, c, d) ORVEL_TEXT(a) ", " ORVEL_TEXT(b) ", " ORVEL_TEXT(c) ", " ORVEL_TEXT(d)

constexpr VersionStringResource kStrings[] = {
    {"Comments", ""},
    {"CompanyName", "ORVEL s.r.o."},
    {"FileDescription", "ORVEL Diagnostika"},
    {"FileVersion", ORVEL_VERSION_TEXT(ORVEL_VERSION_MAJOR, ORVEL_VERSION_MINOR, ORVEL_VERSION_PATCH,
                                        ORVEL_VERSION_BUILD)},
    {"InternalName", "Orvel Diagnostika"},
    {"LegalCopyright", kLegalCopyright},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "orvel-diag"},
    {"PrivateBuild", ""},
    {"ProductName", "ORVEL Diagnostika"},
    {"ProductVersion", ORVEL_VERSION_TEXT(ORVEL_VERSION_MAJOR, ORVEL_VERSION_MINOR, ORVEL_VERSION_PATCH, 0)},
    {"SpecialBuild", ""},
};

// Version numbers are two 16-bit halves per double word.
constexpr DWORD Pair(WORD high, WORD low) { return DWORD(high) << 16 | low; }

}  // namespace

constinit const VersionInfoResource kVersionInfo = {
    {
        0xFEEF04BD,       // signature
        Pair(1, 0),       // structure version 1.0
        Pair(ORVEL_VERSION_MAJOR, ORVEL_VERSION_MINOR),  // file version
        Pair(ORVEL_VERSION_PATCH, ORVEL_VERSION_BUILD),
        Pair(ORVEL_VERSION_MAJOR, ORVEL_VERSION_MINOR),  // product version
        Pair(ORVEL_VERSION_PATCH, 0),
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
