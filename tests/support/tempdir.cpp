/*
 * Creates a uniquely named folder, fills it on request and captures its whole tree as a map for
 * comparison.
 */
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  m_path = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of throwing from the destructor.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& contents) const {
  const fs::path p = fs::path(m_path) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contents;
  return p.string();
}

std::string TempDir::MakeDir(const std::string& relative) const {
  const fs::path p = fs::path(m_path) / relative;
  fs::create_directories(p);
  return p.string();
}

std::map<std::string, std::string> TempDir::Contents() const {
  std::map<std::string, std::string> contents;
  std::error_code ec;
  // A walk error ends the loop and is recorded below, so a partial listing does not pass for a
  // full one.
  for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string relative = fs::relative(it->path(), m_path).string();
    if (it->is_directory()) {
      contents[relative] = "<folder>";
      continue;
    }
    if (!it->is_regular_file()) {  // never opened: a FIFO would block
      contents[relative] = "<not a file>";
      continue;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file gives an empty string; one that failed to open is marked instead.
    contents[relative] = in ? bytes : "<unreadable>";
  }
  if (ec) contents["<error>"] = ec.message();
  return contents;
}
