#include "platform/afx/stdiofile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/win/filenames.h"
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

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 4321;

// Gives root up for good in a child: root ignores permissions.
bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

// Puts the calling child in a mount namespace of its own with a tmpfs of
// `options` over `folder`; both end with the child.
bool MountPrivateTmpfs(const std::string& folder, const char* options) {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
}

// Whether a child may mount a private tmpfs over `folder` (root may; CI runs as root).
bool CanMountPrivately(const std::string& folder) {
  const pid_t probe = fork();
  if (probe == 0) _exit(MountPrivateTmpfs(folder, "size=64k") ? 0 : 1);
  int status = 0;
  waitpid(probe, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where two Contents() of a folder differ, one line per entry.
std::string Differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
  const auto show = [](const std::map<std::string, std::string>& m, const std::string& key) {
    const auto it = m.find(key);
    if (it == m.end()) return std::string("nothing");
    return std::to_string(it->second.size()) + " bytes \"" + it->second.substr(0, 20) + "\"";
  };
  std::map<std::string, std::string> all = expected;
  all.insert(actual.begin(), actual.end());
  std::string text;
  for (const auto& entry : all) {
    const auto e = expected.find(entry.first), a = actual.find(entry.first);
    if (e == expected.end() || a == actual.end() || e->second != a->second)
      text += "  " + entry.first + ": expected " + show(expected, entry.first) + ", found " +
              show(actual, entry.first) + "\n";
  }
  return text;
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

// A path handed out in 1250 opens exactly the file it stands for, never the
// one whose name its text also spells, nor one an earlier text stood for.
TEST(StdioFile, ADeliveredPathOpensExactlyItsFile) {
  TempDir dir;
  dir.Write("c?d.txt", "unrelated");
  dir.Write("?/r.txt", "unrelated");
  dir.Write("a?b.txt", "unrelated");
  dir.Write("t?b.txt", "unrelated");
  dir.MakeDir("日");
  const struct {
    std::string name;
    std::string delivered;
  } cases[] = {
      {"c日d.txt", "c?d.txt"},
      {"日/r.txt", "?/r.txt"},
      {"a\\b.txt", "a?b.txt"},
      {"t\tb.txt", "t?b.txt"},
      {"c?d.txt", "c?d.txt"},  // exactly this name, after c日d.txt was delivered as it
  };
  for (const auto& c : cases) {
    const std::string text = DeliverPath(dir.path() + "/" + c.name);
    EXPECT_EQ(text, dir.path() + "/" + c.delivered);
    auto expected = dir.Contents();
    WriteReport(text, c.name + "\n");
    expected[c.name] = c.name + "\r\n";
    EXPECT_EQ(dir.Contents(), expected) << c.name;
  }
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

// A device or a FIFO named as the destination (/dev/null, /dev/stdout, a
// named pipe) is written to, never replaced by a file: the report reaches
// the pipe's reader, and the folder holds the same entries, of the same kinds.
TEST(StdioFile, ADeviceOrFifoIsWrittenToNeverReplaced) {
  TempDir dir;
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const std::string fifo = dir.path() + "/fifo", stdoutLink = dir.path() + "/stdout";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(pipeEnds[1])).c_str(), stdoutLink.c_str()), 0);
  std::vector<std::string> destinations = {fifo, stdoutLink};
  if (geteuid() == 0 && mknod((dir.path() + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    destinations.push_back(dir.path() + "/null");
  // The FIFO's reader is this thread, which reads what arrived afterwards.
  const int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifoReader, 0);
  for (const std::string& path : destinations) {
    WriteReport(path, "a\n");
    const int readEnd = path == fifo ? fifoReader : path == stdoutLink ? pipeEnds[0] : -1;
    if (readEnd >= 0) {
      char got[8] = {};
      EXPECT_EQ(read(readEnd, got, sizeof got), 3) << path;
      EXPECT_STREQ(got, "a\r\n") << path;
    }
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_FALSE(S_ISREG(st.st_mode)) << path << " was replaced by a file";
  }
  EXPECT_EQ(EntryCount(dir.path()), int(destinations.size()));
  close(fifoReader);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// A save by an unprivileged user onto a folder and a file that root set up,
// each case on a tmpfs of its own in a private mount namespace.
enum class How { kTold, kReplaced, kInPlace };
// What else the folder holds: the disk filled or made read-only; r2.txt, a
// second name of the report; r.txt a link owned by someone else to
// target.txt (the saving user's own file, or nothing); r.txt one's own link
// to nothing.
enum class Then { kAsIs, kFull, kReadOnly, kSecondName, kPlantedLink, kPlantedDanglingLink, kOwnDanglingLink };
struct SaveCase {
  const char* what;
  const char* tmpfs;  // the folder's mount options
  uid_t owner;        // of the earlier report
  gid_t group;
  mode_t mode;        // of the earlier report (S_IFIFO: a FIFO); 0: there is none
  Then then;
  How how;
  const char* told;  // %s stands for the path
};

// Runs in a child: sets the case up, saves as nobody and compares the whole
// folder before and after. Returns the exit status; tells what went wrong.
int SaveAsNobody(const TempDir& dir, const SaveCase& c) {
  const std::string path = dir.path() + "/r.txt";
  if (!MountPrivateTmpfs(dir.path(), c.tmpfs)) return 10;
  if (S_ISFIFO(c.mode) ? mkfifo(path.c_str(), 0) != 0 : c.mode && !(std::ofstream(path) << "earlier report"))
    return 11;
  if (c.mode) {
    if (chown(path.c_str(), c.owner, c.group) != 0 || chmod(path.c_str(), c.mode & 07777) != 0) return 11;
  }
  if (c.then == Then::kSecondName && link(path.c_str(), (dir.path() + "/r2.txt").c_str()) != 0) return 11;
  if (c.then == Then::kPlantedLink || c.then == Then::kPlantedDanglingLink || c.then == Then::kOwnDanglingLink) {
    const std::string target = dir.path() + "/target.txt";
    if (c.then == Then::kPlantedLink &&
        (!(std::ofstream(target) << "the user's own file") || chown(target.c_str(), kNobody, kNobody) != 0))
      return 11;
    const uid_t linkOwner = c.then == Then::kOwnDanglingLink ? kNobody : kSomeoneElse;
    if (symlink("target.txt", path.c_str()) != 0 || lchown(path.c_str(), linkOwner, linkOwner) != 0) return 11;
  }
  if (c.then == Then::kFull) {
    const int fd = open((dir.path() + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    if (fd < 0 || close(fd) != 0) return 12;
  }
  if (c.then == Then::kReadOnly && mount("tmpfs", dir.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    return 13;
  if (!BecomeNobody()) return 14;

  std::string report, written;
  for (int i = 0; i < 400; ++i) report += "row of the report\n";
  for (char ch : report) written += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

  struct stat old = {};
  stat(path.c_str(), &old);
  const auto before = dir.Contents();
  std::string told;
  {
    CStdioFile file;
    CFileException error(CFileException::none, 0, "", CFileException::opening);
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText, &error)) {
      told = error.GetErrorMessage();
    } else {
      try {
        file.WriteString(report.c_str());
        file.Close();
      } catch (const CFileException& e) {
        told = e.GetErrorMessage();
      }
    }
  }

  std::string problems;
  std::string expectedTold = c.told;
  if (const auto at = expectedTold.find("%s"); at != std::string::npos) expectedTold.replace(at, 2, path);
  if (told != expectedTold) problems += "told \"" + told + "\", expected \"" + expectedTold + "\"\n";
  auto expected = before;
  if (c.how != How::kTold) expected["r.txt"] = written;
  if (c.how != How::kTold && c.then == Then::kSecondName) expected["r2.txt"] = written;
  const auto after = dir.Contents();
  if (after != expected) problems += "the folder differs:\n" + Differences(expected, after);
  struct stat now = {};
  stat(path.c_str(), &now);
  if (c.how != How::kReplaced && c.mode &&
      (now.st_ino != old.st_ino || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
       now.st_mode != old.st_mode || now.st_nlink != old.st_nlink))
    problems += "the earlier file's inode, owner, group, mode or names changed\n";
  if (c.how == How::kReplaced && (now.st_ino == old.st_ino || (now.st_mode & 07777) != c.mode ||
                                  now.st_uid != old.st_uid || now.st_gid != old.st_gid))
    problems += "not replaced with the earlier owner, group and permissions\n";
  if (!problems.empty()) std::fprintf(stderr, "%s:\n%s", c.what, problems.c_str());
  return problems.empty() ? 0 : 1;
}

// Each save is told, or done (by replacing the file, or in place where the
// folder lets no file be replaced), and nothing else in the folder changes.
TEST(StdioFile, AnUnprivilegedSaveIsToldOrDoneAndChangesNothingElse) {
  TempDir dir;
  if (geteuid() != 0 || !CanMountPrivately(dir.path()))
    GTEST_SKIP() << "needs root, to mount a private tmpfs and to give files to other users";
  const SaveCase cases[] = {
      {"a disk without free inodes or blocks", "size=64k,nr_inodes=3,mode=0755,uid=65534,gid=65534", kNobody,
       kNobody, 0644, Then::kFull, How::kTold, "Disk full while accessing %s."},
      {"a full disk in a folder that refuses new files", "size=64k,mode=0755", kNobody, kNobody, 0644, Then::kFull,
       How::kTold, "Disk full while accessing %s."},
      {"a read-only report in one's own folder", "mode=0755,uid=65534,gid=65534", kNobody, kNobody, 0444,
       Then::kAsIs, How::kTold, "Cannot create %s: Permission denied"},
      {"a read-only file system", "mode=0755,uid=65534,gid=65534", kNobody, kNobody, 0644, Then::kReadOnly,
       How::kTold, "Cannot create %s: Read-only file system"},
      {"another user's writable report in a sticky folder", "mode=1777", kSomeoneElse, kSomeoneElse, 0666,
       Then::kAsIs, How::kInPlace, ""},
      {"another user's writable report in a group-writable folder", "mode=0770,uid=4321,gid=65534", kSomeoneElse,
       kNobody, 0660, Then::kAsIs, How::kInPlace, ""},
      {"another user's read-only report in a sticky folder", "mode=1777", kSomeoneElse, kSomeoneElse, 0644,
       Then::kAsIs, How::kTold, "Cannot create %s: Permission denied"},
      {"another user's FIFO without a reader in a sticky folder", "mode=1777", kSomeoneElse, kSomeoneElse,
       S_IFIFO | 0666, Then::kAsIs, How::kTold, "Cannot create %s: No such device or address"},
      {"one's own report in a sticky folder", "mode=1777", kNobody, kNobody, 0640, Then::kAsIs, How::kReplaced, ""},
      {"one's own report with a second name", "mode=0755,uid=65534,gid=65534", kNobody, kNobody, 0640,
       Then::kSecondName, How::kInPlace, ""},
      {"a writable report in a folder that refuses new files", "mode=0755", kNobody, kNobody, 0644, Then::kAsIs,
       How::kInPlace, ""},
      {"no report in a folder that refuses new files", "mode=0755", 0, 0, 0, Then::kAsIs, How::kTold,
       "Cannot create %s: Permission denied"},
      {"another user's link to one's own file in a sticky folder", "mode=1777", 0, 0, 0, Then::kPlantedLink,
       How::kTold, "Cannot create %s: Permission denied"},
      {"another user's link to nothing in a sticky folder", "mode=1777", 0, 0, 0, Then::kPlantedDanglingLink,
       How::kTold, "Cannot create %s: Permission denied"},
      {"one's own link to nothing", "mode=0755,uid=65534,gid=65534", 0, 0, 0, Then::kOwnDanglingLink, How::kTold,
       "Cannot create %s: File exists"},
  };
  for (const SaveCase& c : cases) EXPECT_EXIT(_exit(SaveAsNobody(dir, c)), ::testing::ExitedWithCode(0), "") << c.what;
}

}  // namespace
