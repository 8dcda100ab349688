// The version API: the version resource of a PE file, read from the file.
#pragma once

#include "platform/win/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The file has no resources at all.
inline constexpr LONG ERROR_RESOURCE_DATA_NOT_FOUND = 1812;

// Size in bytes of the block that GetFileVersionInfoA fills for this file:
// the version resource (the first resource of type 16, its first language,
// at most 64 KiB of it), then room for the code page 1250 copies of its
// texts that VerQueryValueA makes, so about twice the resource's size.
// 0 with the last error set when the file is no PE image, has no version
// resource or cannot be read. The file is opened as CreateFileA opens it:
// never blocking, regular files only.
// `handle` receives a token that names the resource this call has read: a
// GetFileVersionInfoA given the same path and token gets that very read,
// once, so a file changed in between still gives one whole block, the
// earlier one. Any other token (0 included) reads the file anew, and so
// does one of the oldest of more than 64 reads that were never taken.
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
// Fills `data` with the version resource and the room after it. Writes at
// most `size` bytes; a smaller block than asked for holds a cut resource.
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// Looks up, in a block that GetFileVersionInfoA filled (keys compared
// without case for ASCII letters):
//   "\"  the VS_FIXEDFILEINFO, when the block holds a whole one, and its
//        length in bytes;
//   "\StringFileInfo\<lang-codepage>\<name>"  the value as code page 1250
//        text ('?' for what 1250 lacks), NUL-terminated, kept inside the block
//        and valid as long as it is; the length counts the characters and
//        the NUL (0 for an empty value);
//   "\VarFileInfo\Translation"  the translation DWORDs and their length in bytes.
// The block's texts are converted in place, so the block must be writable.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);
