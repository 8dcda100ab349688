#include "platform/afx/cstring.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/win/resource.h"

namespace {

// One conversion of a format: flags, width, length and the conversion.
struct Conversion {
  bool left = false, zeros = false;
  int width = 0;
  int longs = 0;  // how many 'l's
  char type = 0;
};

// Reads the conversion after a '%' at `p`; false for anything but the plain
// conversions FormatPlain writes (a precision, '*', '+', ' ', '#', 'h',
// floats, hex and the rest are vsnprintf's).
bool ParseConversion(LPCSTR& p, Conversion* c) {
  for (;; ++p) {
    if (*p == '-') c->left = true;
    else if (*p == '0') c->zeros = true;
    else break;
  }
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (c->width > 9999) return false;
    c->width = c->width * 10 + (*p - '0');
  }
  for (; *p == 'l' && c->longs < 2; ++p) ++c->longs;
  c->type = *p;
  switch (c->type) {
    case 'd': case 'i': case 'u': return true;
    case 's': case '%': return c->longs == 0 && !c->zeros;
    default: return false;
  }
}

// Where FormatPlain writes: a buffer that says when it is full.
class Output {
 public:
  bool Append(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() > size_t(kSize - m_used)) return false;
    std::memcpy(m_buffer + m_used, text.data(), text.size());
    m_used += int(text.size());
    return true;
  }
  bool Fill(size_t count, char ch) {
    if (count == 0) return true;
    if (count > size_t(kSize - m_used)) return false;
    std::memset(m_buffer + m_used, ch, count);
    m_used += int(count);
    return true;
  }
  std::string_view Text() const { return {m_buffer, size_t(m_used)}; }

 private:
  static constexpr int kSize = 256;
  char m_buffer[kSize];
  int m_used = 0;
};

bool Pad(Output& out, const Conversion& c, std::string_view sign, std::string_view text) {
  const size_t length = sign.size() + text.size();
  const size_t fill = size_t(c.width) > length ? size_t(c.width) - length : 0;
  if (c.left) return out.Append(sign) && out.Append(text) && out.Fill(fill, ' ');
  if (c.zeros) return out.Append(sign) && out.Fill(fill, '0') && out.Append(text);
  return out.Fill(fill, ' ') && out.Append(sign) && out.Append(text);
}

template <class Signed, class Unsigned>
bool AppendNumber(Output& out, const Conversion& c, va_list* args) {
  char digits[24];
  std::string_view sign;
  Unsigned magnitude;
  if (c.type == 'u') {
    magnitude = va_arg(*args, Unsigned);
  } else {
    const Signed value = va_arg(*args, Signed);
    magnitude = value < 0 ? Unsigned(0) - Unsigned(value) : Unsigned(value);
    if (value < 0) sign = "-";
  }
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  return Pad(out, c, sign, std::string_view(digits, size_t(end - digits)));
}

// Formats as vsnprintf does a format of plain conversions (%d, %i, %u with
// 'l' or "ll", %s, %%, with '-', '0' and a width) whose text fits `out`;
// false at the first other conversion, or when it does not fit. The
// arguments go by pointer: where va_list is a structure, a copy would not
// move on.
bool FormatPlain(Output& out, LPCSTR format, va_list* args) {
  for (LPCSTR p = format;; ++p) {
    const LPCSTR text = p;
    while (*p && *p != '%') ++p;
    if (!out.Append(std::string_view(text, size_t(p - text)))) return false;
    if (!*p) return true;
    Conversion c;
    if (!ParseConversion(++p, &c)) return false;
    bool fits;
    if (c.type == '%') {
      fits = out.Append("%");
    } else if (c.type == 's') {
      const char* s = va_arg(*args, const char*);
      fits = Pad(out, c, {}, s ? s : "(null)");  // as glibc prints a null text
    } else if (c.longs == 0) {
      fits = AppendNumber<int, unsigned>(out, c, args);
    } else if (c.longs == 1) {
      fits = AppendNumber<long, unsigned long>(out, c, args);
    } else {
      fits = AppendNumber<long long, unsigned long long>(out, c, args);
    }
    if (!fits) return false;
  }
}

}  // namespace

void CString::Format(LPCSTR format, ...) {
  // vsnprintf costs over a thousand instructions a call, and a scan formats
  // five texts for each file; the program's formats are plain ones.
  va_list args;
  va_start(args, format);
  Output out;
  const bool formatted = FormatPlain(out, format, &args);
  va_end(args);
  if (formatted) {
    m_str.assign(out.Text());
    return;
  }
  // Any other format is vsnprintf's, from the first argument again: once for
  // the length, once into the text.
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    m_str.clear();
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
