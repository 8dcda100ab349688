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

// Size in bytes of the file's version resource; 0 when it has none or
// cannot be read. `handle` receives 0.
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
// Copies the version resource into `data` (at most `size` bytes).
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// Looks up "\", "\StringFileInfo\<lang-codepage>\<name>" or
// "\VarFileInfo\Translation" in a block that GetFileVersionInfoA filled.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);
