// The version API over an arbitrary file: size, block, and the queries a
// caller makes. Every pointer handed back is read over its whole length, so
// the sanitizers see any that points outside the block.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/version.h"

namespace {

volatile unsigned g_sink;

void Query(const std::vector<BYTE>& block, LPCSTR path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path, &value, &length)) return;
  const auto* bytes = static_cast<const BYTE*>(value);
  unsigned sum = 0;
  for (UINT i = 0; i < length; ++i) sum += bytes[i];
  if (std::strncmp(path, "\\StringFileInfo", 15) == 0) sum += unsigned(std::strlen(static_cast<LPCSTR>(value)));
  g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("version_fuzz", MFD_CLOEXEC);
  static const std::string file = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  if (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)) return 0;

  DWORD handle = 0;
  const DWORD blockSize = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (blockSize == 0) return 0;
  // Once with the token, then reading afresh into blocks smaller than asked for.
  for (DWORD bytes : {blockSize, blockSize / 2, DWORD(40)}) {
    std::vector<BYTE> block(bytes);
    if (!GetFileVersionInfoA(file.c_str(), bytes == blockSize ? handle : 0, bytes, block.data())) continue;
    for (LPCSTR path : {"\\", "\\StringFileInfo\\040504b0\\CompanyName", "\\StringFileInfo\\040504B0\\FileDescription",
                        "\\VarFileInfo\\Translation", "\\StringFileInfo", "\\\\VarFileInfo\\"})
      Query(block, path);
  }
  return 0;
}
