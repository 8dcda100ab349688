#include "platform/afx/cstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/win/resource.h"

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Most texts fit a small buffer, and are then formatted once.
  char small[256];
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) {
    m_str.clear();
  } else if (size_t(length) < sizeof small) {
    m_str.assign(small, size_t(length));
  } else {
    m_str.resize(size_t(length) + 1);
    std::vsnprintf(m_str.data(), m_str.size(), format, args);
    m_str.resize(size_t(length));
  }
  va_end(args);
}

BOOL CString::LoadString(UINT id) {
  const char* text = FindStringResource(id);
  if (!text) return FALSE;
  m_str = text;
  return TRUE;
}

LPSTR CString::GetBuffer(int minLength) {
  if (minLength > 0 && size_t(minLength) > m_str.size()) m_str.resize(size_t(minLength));
  return m_str.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = int(std::strlen(m_str.c_str()));
  m_str.resize(size_t(newLength));
}
