#include "scan/file_version.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/version.h"

namespace {

CString VersionText(DWORD ms, DWORD ls) {
  CString text;
  text.Format("%u.%u.%u.%u", unsigned(HIWORD(ms)), unsigned(LOWORD(ms)), unsigned(HIWORD(ls)), unsigned(LOWORD(ls)));
  return text;
}

// Appends `text` to the query path without writing past its buffer.
void AppendBounded(char* buffer, size_t size, LPCSTR text) {
  if (!text) return;
  const size_t used = std::strlen(buffer);
  std::strncat(buffer, text, size - 1 - used);
}

}  // namespace

void CFileVersion::Read(LPCSTR lpszFileName, LPCSTR lpszLangCodePage, LPCSTR lpszValueName) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(lpszFileName, &handle);
  if (size == 0) return;

  void* block = std::malloc(size);
  if (!block) return;
  if (!GetFileVersionInfoA(lpszFileName, handle, size, block)) {
    std::free(block);
    return;
  }

  LPVOID pointer = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block, "\\", &pointer, &length) && pointer && length >= sizeof(VS_FIXEDFILEINFO)) {
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, pointer, sizeof fixed);
    m_strProductVersion = VersionText(fixed.dwProductVersionMS, fixed.dwProductVersionLS);
    m_strFileVersion = VersionText(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
  }

  if (lpszLangCodePage || lpszValueName) {
    // A language and name too long for the path buffer are cut, never
    // written past it; the query then simply finds nothing.
    char path[500] = "\\StringFileInfo\\";
    AppendBounded(path, sizeof path, lpszLangCodePage);
    AppendBounded(path, sizeof path, "\\");
    AppendBounded(path, sizeof path, lpszValueName);
    if (VerQueryValueA(block, path, &pointer, &length) && pointer) m_strValue = static_cast<LPCSTR>(pointer);
  }

  std::free(block);
}
