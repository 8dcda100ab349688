// A temporary folder for one test, removed with everything in it.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // Writes a file under the folder (creating parent folders) and returns its path.
  std::string Write(const std::string& relative, const std::string& contents) const;
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string m_path;
};
