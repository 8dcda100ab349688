#include "platform/win/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/filenames.h"
#include "platform/win/version.h"
#include "tests/support/tempdir.h"

namespace {

constexpr DWORD kNormal = FILE_ATTRIBUTE_NORMAL;
constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;

// The folder's path as the system writes it: 1250, backslash-separated.
std::string Win(const TempDir& dir) { return Cp1250FromUtf8(dir.path()); }

std::vector<WIN32_FIND_DATAA> FindAll(const std::string& pattern) {
  std::vector<WIN32_FIND_DATAA> found;
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do found.push_back(data);
  while (FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return found;
}

std::vector<std::string> Names(const std::vector<WIN32_FIND_DATAA>& found) {
  std::vector<std::string> names;
  for (const WIN32_FIND_DATAA& f : found) names.emplace_back(f.cFileName);
  return names;
}

// What OpenFileForReading finds behind a 1250 path; nothing when it does not open.
std::optional<std::string> Contents(const std::string& path) {
  const int fd = OpenFileForReading(path.c_str());
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) contents.append(buffer, size_t(n));
  close(fd);
  return contents;
}

std::uint64_t Ticks(const FILETIME& t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

TEST(FileNames, UpperCaseFollowsTheCodePagesLetterPairs) {
  // The C library's Unicode case mapping is the oracle for the table.
  ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
  int letters = 0;
  for (int byte = 0; byte < 256; ++byte) {
    int expected = byte;
    const char32_t cp = UnicodeFromCp1250(static_cast<unsigned char>(byte));
    if (cp != 0xFFFD) {
      const int upper = Cp1250FromUnicode(char32_t(std::towupper(wint_t(cp))));
      if (upper >= 0) expected = upper;
    }
    letters += expected != byte;
    EXPECT_EQ(Cp1250Upper(static_cast<unsigned char>(byte)), expected) << std::hex << byte;
  }
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(letters, 26 + 40);
}

TEST(FindFiles, DeliversDotsThenEveryEntryInStableOrderAndEachNameOpensItsFile) {
  TempDir dir;
  // In delivery order. `onDisk` names a regular file whose contents are its
  // own name; null for the rest, set up below.
  struct Entry {
    const char* delivered;
    DWORD attributes;
    const char* onDisk;
  } const expected[] = {
      {".", kFolder, nullptr},
      {"..", kFolder, nullptr},
      {".hidden", kHidden, ".hidden"},
      {"??.txt", kNormal, "日本.txt"},
      {"?bad", kNormal, "\xFF" "bad"},
      {"alfa", kNormal, "alfa"},
      {"B", kNormal, "B"},
      {"b", kNormal, "b"},
      {"back?slash", kNormal, "back\\slash"},
      {"dangling", kNormal, nullptr},
      {"fifo", kNormal, nullptr},
      {"link", kFolder, nullptr},
      {"sub", kFolder, nullptr},
      {"tab?here", kNormal, "tab\there"},
      {"Zeta", kNormal, "Zeta"},
      {"_x", kNormal, "_x"},
      {"\x9Aum", kNormal, "šum"},
      {"\xC1" "bel", kNormal, "Ábel"},
      {"\xE8" "aj", kNormal, "čaj"},
  };
  for (const Entry& e : expected)
    if (e.onDisk) dir.Write(e.onDisk, e.onDisk);
  dir.Write("sub/inner", "inner");
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("nowhere", (dir.path() + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir.path() + "/link").c_str()), 0);

  const std::vector<WIN32_FIND_DATAA> found = FindAll(Win(dir) + "\\*.*");
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    const Entry& e = expected[i];
    const WIN32_FIND_DATAA& f = found[i];
    SCOPED_TRACE(e.delivered);
    EXPECT_STREQ(f.cFileName, e.delivered);
    EXPECT_EQ(f.dwFileAttributes, e.attributes);
    if (!e.onDisk) continue;
    EXPECT_EQ(f.nFileSizeLow, std::strlen(e.onDisk));
    // The delivered name opens that very file, whatever its name on disk.
    EXPECT_EQ(Contents(Win(dir) + "\\" + e.delivered), e.onDisk);
  }
  EXPECT_EQ(Names(FindAll(Win(dir) + "\\*")), Names(found));
  // Neither the pipe nor the dangling link opens, and nothing blocks.
  for (const char* name : {"fifo", "dangling"}) EXPECT_EQ(Contents(Win(dir) + "\\" + name), std::nullopt) << name;
}

TEST(FindFiles, ABackslashInANameIsNoSeparator) {
  TempDir dir;
  dir.Write("a\\b", "the file a\\b");
  dir.Write("a/b", "the file b in the folder a");
  EXPECT_EQ(Names(FindAll(Win(dir) + "\\*.*")), (std::vector<std::string>{".", "..", "a", "a?b"}));
  EXPECT_EQ(Contents(Win(dir) + "\\a?b"), "the file a\\b");
  EXPECT_EQ(Contents(Win(dir) + "\\a\\b"), "the file b in the folder a");
}

TEST(FindFiles, NamesThatComeOutTheSameOpenNeitherFile) {
  const struct {
    std::vector<std::string> onDisk;
    std::string delivered;
  } cases[] = {
      {{"a?b", "a\\b"}, "a?b"},
      {{"日.txt", "本.txt", "\xFF.txt"}, "?.txt"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const std::string& name : c.onDisk) dir.Write(name, name);
    dir.Write("other", "other");
    std::vector<std::string> expected = {".", ".."};
    expected.insert(expected.end(), c.onDisk.size(), c.delivered);
    expected.push_back("other");
    EXPECT_EQ(Names(FindAll(Win(dir) + "\\*.*")), expected);
    EXPECT_EQ(Contents(Win(dir) + "\\" + c.delivered), std::nullopt) << c.delivered;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    const HANDLE file = CreateFileA((Win(dir) + "\\" + c.delivered).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, kNormal, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Contents(Win(dir) + "\\other"), "other");
  }
}

TEST(FindFiles, AFolderThatCannotBeEnumeratedGivesNoSearch) {
  TempDir dir;
  dir.Write("file", "x");
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  const struct {
    std::string pattern;
    DWORD error;
  } cases[] = {
      {Win(dir) + "\\missing\\*.*", ERROR_PATH_NOT_FOUND},
      {Win(dir) + "\\file\\*.*", ERROR_PATH_NOT_FOUND},
      {Win(dir) + "\\fifo\\*.*", ERROR_PATH_NOT_FOUND},
      {Win(dir) + "\\*.txt", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(GetLastError(), c.error) << c.pattern;
  }
  dir.MakeDir("empty");
  EXPECT_EQ(Names(FindAll(Win(dir) + "\\empty\\*.*")), (std::vector<std::string>{".", ".."}));
}

TEST(FindFiles, AFolderOfManyLongNamesDeliversEachEntryWithItsOwnData) {
  // Far more name bytes than a search keeps together in one piece, names of
  // many lengths up to nearly the longest, and every seventh one delivered
  // with a '?' for a name on disk of other bytes; the larger folder is looked
  // at by two threads.
  for (const int files : {600, 2400}) {
    TempDir dir;
    std::vector<std::string> delivered;
    for (int i = 0; i < files; ++i) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "f%04d", i);
      const std::string tail((size_t(i) * 37) % 240, 'x');
      const bool replaced = i % 7 == 0;
      dir.Write(prefix + std::string(replaced ? "日" : "") + tail, std::string(size_t(i), 'c'));
      delivered.push_back(prefix + std::string(replaced ? "?" : "") + tail);
    }
    const std::vector<WIN32_FIND_DATAA> found = FindAll(Win(dir) + "\\*");
    ASSERT_EQ(found.size(), size_t(files) + 2);
    for (int i = 0; i < files; ++i) {
      const WIN32_FIND_DATAA& f = found[size_t(i) + 2];
      ASSERT_EQ(f.cFileName, delivered[size_t(i)]);
      EXPECT_EQ(f.dwFileAttributes, kNormal) << i;
      EXPECT_EQ(f.nFileSizeLow, DWORD(i)) << i;
      if (i % 7 == 0) {
        EXPECT_EQ(Contents(Win(dir) + "\\" + delivered[size_t(i)]), std::string(size_t(i), 'c')) << i;
      }
    }
  }
}

// Whether a thread sleeps in an open() (openat is system call 257). A
// FIFO's writer waiting there is made runnable the moment a reader opens the
// FIFO, before that open returns: no wait tells it apart.
bool SleepingInOpen(pid_t thread) {
  const std::string task = "/proc/self/task/" + std::to_string(thread);
  std::ifstream call(task + "/syscall");
  std::string number;
  if (!(call >> number) || number != "257") return false;
  std::ifstream stat(task + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t nameEnd = line.rfind(')');  // the state follows the name
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

// A writer that waits in open() for a FIFO's reader: an open of the FIFO
// for reading lets it through.
class WaitingWriter {
 public:
  explicit WaitingWriter(std::string fifo) : m_fifo(std::move(fifo)) {
    m_thread = std::thread([this] {
      m_tid = pid_t(gettid());
      const int fd = open(m_fifo.c_str(), O_WRONLY | O_CLOEXEC);
      m_through = true;
      if (fd >= 0) close(fd);
    });
    while (m_tid == 0 || !SleepingInOpen(m_tid)) std::this_thread::yield();
  }
  ~WaitingWriter() { ReleaseByReading(); }
  // Whether it has been let through, or is on its way.
  bool Through() const { return m_through || !SleepingInOpen(m_tid); }
  // Opens the FIFO for reading and waits for the writer to come through:
  // true when it does, so it had been waiting.
  bool ReleaseByReading() {
    if (!m_thread.joinable()) return m_through;
    const int reader = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_thread.join();
    if (reader >= 0) close(reader);
    return m_through;
  }

 private:
  std::string m_fifo;
  std::atomic<pid_t> m_tid{0};
  std::atomic<bool> m_through{false};
  std::thread m_thread;
};

// A pipe in the folder is never opened, nor is one put in a listed file's
// place after the listing; what is not a regular file does not open.
TEST(FindFiles, OpeningWhatASearchDeliveredNeverOpensAPipe) {
  TempDir dir;
  const std::string pipe = dir.path() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  dir.Write("a.dll", "a");
  dir.Write("b.dll", "b");
  dir.Write("c.dll", "c");
  WaitingWriter writer(pipe);

  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA((Win(dir) + "\\*.*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The folder changes after the listing: b.dll becomes a pipe, c.dll a folder.
  ASSERT_EQ(unlink((dir.path() + "/b.dll").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.path() + "/b.dll").c_str(), 0600), 0);
  ASSERT_EQ(unlink((dir.path() + "/c.dll").c_str()), 0);
  ASSERT_EQ(mkdir((dir.path() + "/c.dll").c_str(), 0700), 0);
  std::vector<std::string> opened;
  while (FindNextFileA(search, &data)) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string path = Win(dir) + "\\" + data.cFileName;
    SetLastError(0);
    if (const auto contents = Contents(path)) opened.push_back(*contents);
    else EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << data.cFileName;
    // Right after a regular file was delivered, the pipe's own path.
    if (std::string(data.cFileName) == "a.dll") {
      EXPECT_EQ(Contents(Win(dir) + "\\pipe"), std::nullopt);
    }
  }
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(opened, std::vector<std::string>{"a"});
  EXPECT_FALSE(writer.Through());
  EXPECT_TRUE(writer.ReleaseByReading());
}

// What a scan does with each file it lists (its version read, then its
// size and date) never opens a pipe or a device, whatever was put in a
// listed file's place after the listing: a FIFO whose writer waits for a
// reader, a link to a device. The writer stays blocked and the device sees
// no open.
TEST(FindFiles, APipeOrDeviceSwappedInAfterTheListingIsNeverOpened) {
  TempDir dir;
  for (const char* name : {"a.dll", "fifo.dll", "dev.dll"}) dir.Write(name, "data");
  const std::string device = "/dev/full";  // nobody else opens it in a test run
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, device.c_str(), IN_OPEN), 0);

  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA((Win(dir) + "\\*.*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  const std::string fifo = dir.path() + "/fifo.dll";
  ASSERT_EQ(unlink(fifo.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(unlink((dir.path() + "/dev.dll").c_str()), 0);
  ASSERT_EQ(symlink(device.c_str(), (dir.path() + "/dev.dll").c_str()), 0);
  WaitingWriter writer(fifo);

  std::vector<std::string> opened;
  while (FindNextFileA(search, &data)) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string path = Win(dir) + "\\" + data.cFileName;
    DWORD token = 0;
    GetFileVersionInfoSizeA(path.c_str(), &token);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr);
    if (file != INVALID_HANDLE_VALUE) opened.emplace_back(data.cFileName);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (Contents(path)) opened.emplace_back(data.cFileName);
  }
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(opened, (std::vector<std::string>{"a.dll", "a.dll"}));
  EXPECT_FALSE(writer.Through()) << "the FIFO was opened";
  inotify_event event;
  EXPECT_LT(read(watch, &event, sizeof event), 0) << "the device was opened";
  close(watch);
  EXPECT_TRUE(writer.ReleaseByReading());
}

// A child made by fork() reads its own files: the descriptors it reopens
// are its own, not its parent's.
TEST(FileOpen, AChildMadeByForkReadsItsOwnFiles) {
  GTEST_FLAG_SET(death_test_style, "fast");  // a fork of this very process
  TempDir dir;
  const std::string parent = dir.Write("parent.dll", "parent"), child = dir.Write("child.dll", "child");
  ASSERT_EQ(Contents(parent), "parent");
  EXPECT_EXIT(_exit(Contents(child) == "child" && Contents(parent) == "parent" ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
}

TEST(CreateFile, OpensRegularFilesForReadingOnly) {
  TempDir dir;
  const std::string file = Win(dir) + "\\" + Cp1250FromUtf8("soubor.dll");
  dir.Write("soubor.dll", "data");
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    DWORD access, creation, error;
  } cases[] = {
      {file, GENERIC_READ, OPEN_EXISTING, 0},
      {file, GENERIC_WRITE, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
      {file, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
      {file, GENERIC_READ, 2 /* CREATE_ALWAYS */, ERROR_INVALID_PARAMETER},
      {Win(dir) + "\\missing", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {Win(dir) + "\\fifo", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {Win(dir), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"/dev/null", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    const HANDLE h = CreateFileA(c.path.c_str(), c.access, 0, nullptr, c.creation, kNormal, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.error == 0) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // The version reader's open agrees.
    if (c.access == GENERIC_READ && c.creation == OPEN_EXISTING) {
      EXPECT_EQ(Contents(c.path).has_value(), c.error == 0) << c.path;
    }
  }
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// A file this user may not read fails as its open would, in CreateFileA and
// in the version reader's open alike. Root reads everything, so the checks
// run in a child that has given its rights up.
TEST(CreateFile, AFileThisUserMayNotReadIsRefused) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string readable = dir.Write("readable.dll", "data");
  const std::string secret = dir.Write("secret.dll", "data");
  ASSERT_EQ(chmod(secret.c_str(), 0200), 0);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
          _exit(2);
        const HANDLE open = CreateFileA(readable.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr);
        if (open == INVALID_HANDLE_VALUE || !CloseHandle(open) || !Contents(readable)) _exit(3);
        SetLastError(0);
        if (CreateFileA(secret.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr) !=
                INVALID_HANDLE_VALUE ||
            GetLastError() != ERROR_ACCESS_DENIED)
          _exit(4);
        _exit(Contents(secret) ? 5 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The row builder reads a file's version and opens it right after: that open
// takes the file the path names now, never the one the reader had.
TEST(CreateFile, RightAfterAnOpenForReadingTheFileIsTakenAsItIsNow) {
  const struct {
    const char* change;
    std::function<void(const TempDir&, const std::string&)> make;
    std::uint64_t size;  // of the file opened
    DWORD error;
  } cases[] = {
      {"none", [](const TempDir&, const std::string&) {}, 4, 0},
      {"grown in place", [](const TempDir&, const std::string& path) { std::ofstream(path, std::ios::app) << "+more"; },
       9, 0},
      {"replaced", [](const TempDir& dir, const std::string& path) {
         ASSERT_EQ(rename(dir.Write("new", "other").c_str(), path.c_str()), 0);
       }, 5, 0},
      {"removed", [](const TempDir&, const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, 0,
       ERROR_FILE_NOT_FOUND},
      {"replaced by a pipe", [](const TempDir&, const std::string& path) {
         ASSERT_EQ(unlink(path.c_str()), 0);
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       }, 0, ERROR_ACCESS_DENIED},
      {"replaced by a folder", [](const TempDir&, const std::string& path) {
         ASSERT_EQ(unlink(path.c_str()), 0);
         ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
       }, 0, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Write("soubor.dll", "data");
    ASSERT_EQ(Contents(path), "data");
    c.make(dir, path);
    SetLastError(0);
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr);
    EXPECT_EQ(GetLastError(), c.error) << c.change;
    if (c.error != 0) {
      EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.change;
      continue;
    }
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.change;
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_TRUE(CloseHandle(h));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(info.nFileSizeLow, c.size) << c.change;
    EXPECT_EQ((std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow, std::uint64_t(st.st_ino)) << c.change;
  }
}

// A file made unreadable right after it was opened for reading no longer
// opens; as the user 65534 when run as root, who would read anything.
TEST(CreateFile, AFileMadeUnreadableRightAfterAnOpenForReadingIsRefused) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string path = dir.Write("soubor.dll", "data");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
          _exit(2);
        if (Contents(path) != "data" || chmod(path.c_str(), 0200) != 0) _exit(3);
        SetLastError(0);
        if (CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr) !=
                INVALID_HANDLE_VALUE ||
            GetLastError() != ERROR_ACCESS_DENIED)
          _exit(4);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FileInformation, SizesOf4GiBAndMoreSplitIntoHighAndLow) {
  const struct {
    std::uint64_t size;
    DWORD high, low;
  } cases[] = {
      {0, 0, 0},
      {4096, 0, 4096},
      {0xFFFFFFFF, 0, 0xFFFFFFFF},
      {0x100000000, 1, 0},
      {5 * 0x40000000ull + 123, 1, 0x4000007B},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Write("sparse", "");
    ASSERT_EQ(truncate(path.c_str(), off_t(c.size)), 0);
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(info.nFileSizeHigh, c.high) << c.size;
    EXPECT_EQ(info.nFileSizeLow, c.low) << c.size;
    const std::vector<WIN32_FIND_DATAA> found = FindAll(Win(dir) + "\\*.*");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].nFileSizeHigh, c.high) << c.size;
    EXPECT_EQ(found[2].nFileSizeLow, c.low) << c.size;
  }
}

TEST(FileInformation, CreationTimeIsTheBirthTimeElseTheLastWrite) {
  TempDir dir;
  const std::string path = dir.Write("file", "x");
  const std::time_t before = std::time(nullptr);
  // Last written and accessed 5 March 2002, 10:00 UTC.
  const timespec times[2] = {{1015322400, 0}, {1015322400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  EXPECT_TRUE(CloseHandle(h));
  SYSTEMTIME written;
  ASSERT_TRUE(FileTimeToSystemTime(&info.ftLastWriteTime, &written));
  EXPECT_EQ((std::vector<int>{written.wDay, written.wMonth, written.wYear, written.wHour}),
            (std::vector<int>{5, 3, 2002, 10}));

  struct statx sx;
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx), 0);
  if (sx.stx_mask & STATX_BTIME) {
    // Born during this test, whatever the last write says.
    const std::uint64_t born = Ticks(info.ftCreationTime);
    EXPECT_GE(born, Ticks(FileTimeFromUnixTime(before - 60, 0)));
    EXPECT_LE(born, Ticks(FileTimeFromUnixTime(std::time(nullptr) + 60, 0)));
  } else {
    EXPECT_EQ(Ticks(info.ftCreationTime), Ticks(info.ftLastWriteTime));
  }
  const std::vector<WIN32_FIND_DATAA> found = FindAll(Win(dir) + "\\*.*");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(Ticks(found[2].ftCreationTime), Ticks(info.ftCreationTime));
  EXPECT_EQ(Ticks(found[2].ftLastWriteTime), Ticks(info.ftLastWriteTime));
}

TEST(FileTime, UnixTimesOutsideTheFileTimeRangeAreRefused) {
  const struct {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    std::uint64_t ticks;
  } cases[] = {
      {0, 0, 116444736000000000},  // 1970-01-01
      {-11644473600, 0, 0},        // 1601-01-01
      {1, 999999999, 116444736019999999},
      {-11644473601, 999999999, ~0ull},
      {INT64_MIN, 0, ~0ull},
      {910692730085, 477580700, 0x7FFFFFFFFFFFFFFF},
      {910692730085, 477580800, ~0ull},
      {INT64_MAX, 0, ~0ull},
  };
  for (const auto& c : cases) {
    const FILETIME t = FileTimeFromUnixTime(c.seconds, c.nanoseconds);
    EXPECT_EQ(Ticks(t), c.ticks) << c.seconds;
    SYSTEMTIME s;
    EXPECT_EQ(FileTimeToSystemTime(&t, &s), c.ticks != ~0ull) << c.seconds;
  }
}

TEST(FileTime, SplitsIntoTheUtcCalendar) {
  const struct {
    int year, month, day, hour, minute, second, millisecond, dayOfWeek;
  } cases[] = {
      {1601, 1, 1, 0, 0, 0, 0, 1},
      {1900, 3, 1, 0, 0, 0, 0, 4},  // 1900 has no 29 February
      {2000, 2, 29, 0, 0, 0, 0, 2},
      {2002, 3, 5, 12, 34, 56, 789, 2},
      {2002, 12, 25, 23, 59, 59, 999, 3},
      {2024, 2, 29, 6, 0, 0, 0, 4},
  };
  for (const auto& c : cases) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    const std::uint64_t ticks =
        std::uint64_t(timegm(&tm) + 11644473600) * 10'000'000 + std::uint64_t(c.millisecond) * 10'000 + 9999;
    const FILETIME t{DWORD(ticks), DWORD(ticks >> 32)};
    SYSTEMTIME s;
    ASSERT_TRUE(FileTimeToSystemTime(&t, &s)) << c.year;
    EXPECT_EQ((std::vector<int>{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds, s.wDayOfWeek}),
              (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, c.dayOfWeek}));
  }
  const FILETIME last{0xFFFFFFFF, 0x7FFFFFFF};
  SYSTEMTIME s;
  ASSERT_TRUE(FileTimeToSystemTime(&last, &s));
  EXPECT_EQ((std::vector<int>{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds, s.wDayOfWeek}),
            (std::vector<int>{30828, 9, 14, 2, 48, 5, 477, 4}));
  for (const FILETIME& refused : {FILETIME{0, 0x80000000}, FILETIME{0xFFFFFFFF, 0xFFFFFFFF}}) {
    EXPECT_FALSE(FileTimeToSystemTime(&refused, &s));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
}

TEST(Handles, GarbageAndClosedHandlesAreRefused) {
  TempDir dir;
  const std::string path = dir.Write("file", "x");
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA((Win(dir) + "\\*.*").c_str(), &data);
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNormal, nullptr);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  // Each kind refuses the other's calls, and stays usable.
  EXPECT_FALSE(GetFileInformationByHandle(search, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindNextFileA(file, &data));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(file));
  EXPECT_TRUE(FindNextFileA(search, &data));
  EXPECT_TRUE(GetFileInformationByHandle(file, &info));
  EXPECT_TRUE(CloseHandle(search));
  EXPECT_TRUE(CloseHandle(file));

  int local = 0;
  for (const HANDLE h : {HANDLE(nullptr), INVALID_HANDLE_VALUE, HANDLE(0x1234), HANDLE(&local), search, file}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  }
}

}  // namespace
