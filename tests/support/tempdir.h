// A temporary folder for one test, removed with everything in it.
#pragma once

#include <map>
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
  // Everything under the folder by relative path, hidden entries included: a
  // file's bytes, "<folder>" for a folder, "<not a file>" for anything else
  // (a FIFO, say). Two of them compare a folder before and after, leftovers
  // and all.
  std::map<std::string, std::string> Contents() const;

 private:
  std::string m_path;
};
