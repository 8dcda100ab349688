#include "platform/afx/stdiofile.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Files in `dir` other than the ones named: a partial or temporary file left behind.
int EntryCount(const std::string& dir) {
  return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

void WriteReport(const std::string& path, const std::string& text) {
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
  file.WriteString(text.c_str());
  file.Close();
}

TEST(StdioFile, TextModeWritesCrLfAndReplacesTheWholeFile) {
  TempDir dir;
  const std::string path = dir.Write("r.txt", std::string(1000, 'x'));
  chmod(path.c_str(), 0640);

  WriteReport(path, "a\tb\nc\n");

  EXPECT_EQ(ReadAll(path), "a\tb\r\nc\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the earlier file's permissions stay
  EXPECT_EQ(EntryCount(dir.path()), 1);  // nothing written beside it stays
}

TEST(StdioFile, WritingThroughASymlinkReplacesItsTarget) {
  TempDir dir;
  const std::string target = dir.Write("real.txt", "old");
  const std::string link = dir.path() + "/link.txt";
  ASSERT_EQ(symlink("real.txt", link.c_str()), 0);

  WriteReport(link, "new\n");

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "new\r\n");
}

TEST(StdioFile, ADestinationThatCannotBeOpenedIsExplained) {
  TempDir dir;
  dir.MakeDir("folder");
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.path() + "/missing/r.txt", "No such file or directory"},
      {dir.path() + "/folder", "Is a directory"},
  };
  for (const Case& c : cases) {
    CStdioFile file;
    CFileException error(CFileException::none, 0, "", CFileException::opening);
    EXPECT_FALSE(file.Open(c.path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText, &error));
    EXPECT_EQ(error.GetErrorMessage(), CString(("Cannot create " + c.path + ": " + c.reason).c_str()));
  }
  EXPECT_TRUE(fs::is_directory(dir.path() + "/folder"));
}

TEST(StdioFile, AnAbandonedFileLeavesTheEarlierOneUntouched) {
  TempDir dir;
  const std::string path = dir.Write("r.txt", "earlier");
  {
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    file.WriteString(std::string(200000, 'y').c_str());
  }  // destroyed without Close, as when an exception leaves the handler
  EXPECT_EQ(ReadAll(path), "earlier");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

// A real full disk: a 64 KiB tmpfs in a private mount namespace of a child
// process. Needs the right to mount, which CI has (it runs as root).
TEST(StdioFile, AFullDiskIsReportedAndLosesNothing) {
  TempDir dir;
  const std::string mountPoint = dir.MakeDir("small");
  const pid_t probe = fork();
  if (probe == 0) _exit(unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") == 0
                            ? 0
                            : 1);
  int status = 0;
  waitpid(probe, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "no right to mount a private tmpfs here";

  EXPECT_EXIT(
      {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
          _exit(2);
        const std::string path = mountPoint + "/r.txt";
        std::ofstream(path) << "earlier";
        CStdioFile file;
        if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText)) _exit(3);
        try {
          for (int i = 0; i < 1000; ++i) file.WriteString(std::string(1000, 'z').c_str());
          file.Close();
          _exit(4);  // a full disk went unnoticed
        } catch (const CFileException& e) {
          const bool told = e.GetErrorMessage() == CString(("Disk full while accessing " + path + ".").c_str());
          const bool kept = ReadAll(path) == "earlier" && EntryCount(mountPoint) == 1;
          _exit(told && kept ? 0 : 5);
        }
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
