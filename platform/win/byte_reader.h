// Bounded little-endian reads for the readers of PE images and version
// blocks: a read names its offset and width, and yields nothing, touching no
// byte, when its source does not hold all of it.
#pragma once

#include <cstring>
#include <optional>

#include "platform/win/lasterror.h"
#include "platform/win/types.h"

// Byte, Word and Dword for a Source whose Read(offset, size, out) const
// copies exactly `size` bytes or fails.
template <class Source>
struct BoundedReads {
  std::optional<BYTE> Byte(std::uint64_t offset) const { return Get<BYTE>(offset); }
  std::optional<WORD> Word(std::uint64_t offset) const { return Get<WORD>(offset); }
  std::optional<DWORD> Dword(std::uint64_t offset) const { return Get<DWORD>(offset); }
  template <class T>
  std::optional<T> Get(std::uint64_t offset) const {
    T value;
    if (!static_cast<const Source&>(*this).Read(offset, sizeof value, &value)) return std::nullopt;
    return value;
  }
};

// `size` bytes in memory from `data`.
class ByteReader : public BoundedReads<ByteReader> {
 public:
  ByteReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}
  // The same bytes cut at `end`: offsets keep their meaning.
  ByteReader Until(std::uint64_t end) const { return {m_data, end < m_size ? std::size_t(end) : m_size}; }
  bool Read(std::uint64_t offset, std::size_t size, void* out) const {
    if (offset > m_size || size > m_size - offset) return false;
    std::memcpy(out, m_data + offset, size);
    return true;
  }

 private:
  const BYTE* m_data;
  std::size_t m_size;
};
