// The class library's 8-bit string: code page 1250 bytes, value semantics.
#pragma once

#include <string>

#include "platform/win/types.h"

class CString {
 public:
  CString() = default;
  CString(LPCSTR text) : m_str(text ? text : "") {}
  CString(LPCSTR text, int length) : m_str(text ? text : "", text ? size_t(length) : 0) {}

  int GetLength() const { return int(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  operator LPCSTR() const { return m_str.c_str(); }

  CString& operator=(LPCSTR text) {
    m_str = text ? text : "";
    return *this;
  }
  CString& operator+=(const CString& other) {
    m_str += other.m_str;
    return *this;
  }
  CString& operator+=(LPCSTR text) {
    if (text) m_str += text;
    return *this;
  }
  CString& operator+=(char ch) {
    m_str += ch;
    return *this;
  }

  friend CString operator+(const CString& a, const CString& b) { return CString(a) += b; }
  friend CString operator+(const CString& a, LPCSTR b) { return CString(a) += b; }
  friend CString operator+(const CString& a, char b) { return CString(a) += b; }
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, LPCSTR b) { return a.m_str == (b ? b : ""); }

  // printf-style formatting; replaces the contents.
  void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
  // Loads a string of the executable's string table; false (and the string
  // left as it was) when there is no such string.
  BOOL LoadString(UINT id);

  // Direct access to a buffer of at least `minLength` characters, as the
  // class library lends it; ReleaseBuffer(-1) takes the length from the NUL.
  LPSTR GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

  const std::string& str() const { return m_str; }

 private:
  std::string m_str;
};
