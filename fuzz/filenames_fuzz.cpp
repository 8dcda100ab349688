// Names on disk and the code page 1250 names the file layer delivers for
// them, over any bytes. A delivered name that converts exactly turns back
// into the name on disk; one that does not shows a '?', which is what makes
// the layer look it up. In a real folder, through the file calls as the scan
// makes them: every entry is delivered in order, each delivered name opens
// the very file it stands for, and names that come out the same open none.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/filenames.h"
#include "platform/win/files.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view name = {}) {
  std::fprintf(stderr, "filenames_fuzz: %s", what);
  for (unsigned char c : name) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

void CheckDelivered(std::string_view onDisk) {
  bool exact = false;
  const std::string name = DeliveredName(onDisk, &exact);
  // Enumeration copies names into a 260-byte field that a 255-byte name on
  // disk must fit.
  if (name.size() > onDisk.size()) Fail("a delivered name longer than the name on disk", onDisk);
  for (unsigned char c : name)
    if (c == '\\' || c < 0x20 || c == 0x7F) Fail("a separator or control character delivered", onDisk);
  if (exact && Utf8FromCp1250(name) != onDisk) Fail("an exact name that does not turn back", onDisk);
  if (!exact && name.find('?') == std::string::npos) Fail("a replaced name without '?'", onDisk);
  if (CompareDeliveredNames(name, name) != 0) Fail("a name unequal to itself", onDisk);
}

// The folder the names are made in, on a memory file system where there is one.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/filenames-fuzz-XXXXXX" : "/tmp/filenames-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("no folder to work in");
    return pattern;
  }();
  return folder;
}

std::vector<std::string> g_made;  // what is in the folder now

void ClearFolder() {
  for (const std::string& name : g_made) unlinkat(AT_FDCWD, (Folder() + "/" + name).c_str(), 0);
  g_made.clear();
}

void RemoveFolder() {
  ClearFolder();
  rmdir(Folder().c_str());
}

// Makes the files, file i with i + 1 bytes, so that its size tells which it is.
void MakeFiles(std::string_view input) {
  for (std::size_t begin = 0; begin <= input.size() && g_made.size() < 16;) {
    std::size_t end = input.find_first_of(std::string_view("/\0", 2), begin);
    if (end == std::string_view::npos) end = input.size();
    const std::string name(input.substr(begin, std::min<std::size_t>(end - begin, 255)));
    begin = end + 1;
    if (name.empty() || name == "." || name == "..") continue;
    const int fd = open((Folder() + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) continue;  // the same name twice
    const bool sized = ftruncate(fd, off_t(g_made.size() + 1)) == 0;
    close(fd);
    g_made.push_back(name);
    if (!sized) Fail("cannot size a file", name);
  }
}

void CheckFolder() {
  std::vector<std::string> delivered;
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA((Folder() + "\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) Fail("the folder cannot be enumerated");
  do delivered.emplace_back(data.cFileName);
  while (FindNextFileA(search, &data));
  FindClose(search);

  if (delivered.size() != g_made.size() + 2 || delivered[0] != "." || delivered[1] != "..")
    Fail("entries lost or added");
  for (std::size_t i = 3; i < delivered.size(); ++i)
    if (CompareDeliveredNames(delivered[i - 1], delivered[i]) > 0) Fail("entries out of order", delivered[i]);

  // Each delivered name, with the sizes of the files it stands for.
  std::map<std::string, std::vector<std::uint32_t>> expected;
  for (std::size_t i = 0; i < g_made.size(); ++i) expected[DeliveredName(g_made[i], nullptr)].push_back(i + 1);
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 2; i < delivered.size(); ++i) ++seen[delivered[i]];
  for (const auto& [name, count] : seen) {
    const auto e = expected.find(name);
    if (e == expected.end() || e->second.size() != count) Fail("an entry not delivered as its name", name);

    SetLastError(0);
    const HANDLE file = CreateFileA((Folder() + "\\" + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (count > 1) {
      if (file != INVALID_HANDLE_VALUE) Fail("a name that two entries share opens a file", name);
      if (GetLastError() != DWORD(ERROR_INVALID_NAME)) Fail("a shared name refused for another reason", name);
      continue;
    }
    if (file == INVALID_HANDLE_VALUE) Fail("a delivered name does not open", name);
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL got = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!got || info.nFileSizeHigh != 0 || info.nFileSizeLow != e->second.front())
      Fail("a delivered name opens another file", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckDelivered(input);
  ClearFolder();
  MakeFiles(input);
  CheckFolder();
  return 0;
}
