/*
 * Puts .reg text into a temporary file, points ORVEL_REGISTRY at it and checks what the registry
 * calls return. The fixture's UseFile writes the text; ReadValue and Default then go through the
 * API and hand back raw bytes for comparison. Later opens see a newly written file, while keys
 * already open keep the old content, so a test can swap files midway. File text is UTF-8 or
 * UTF-16, but names and values cross the API as Windows-1250 bytes, hence the hex escapes in
 * expected strings.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "tests/support/tempdir.h"

namespace {

const char* const kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
// Ends in CRLF, while many bodies appended to it use bare LF, so one file may mix both line ends.
const std::string kV5 = "Windows Registry Editor Version 5.00\r\n\r\n";

// Adds no byte order mark, since the encoding name fixes the byte order; callers prepend FF FE
// themselves. Twice the input size is enough: one to three UTF-8 bytes become two bytes, and four
// become four.
std::string Utf16le(const std::string& utf8) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  std::string src = utf8, out(utf8.size() * 2 + 2, '\0');
  char* ip = src.data();
  char* op = out.data();
  size_t il = src.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
  iconv_close(cd);
  // iconv leaves the count of unused output bytes in ol, so this cuts the string to what was
  // written.
  out.resize(out.size() - ol);
  return out;
}

// When the open itself fails, type is REG_NONE and data is empty, so rc alone does not tell a
// missing key from a missing value.
struct Read {
  LONG rc;
  DWORD type;
  std::string data;  // what the query wrote, NUL included
};

// Opens root\path and queries one value into a buffer of `size` bytes.
Read ReadValue(HKEY root, const char* path, const char* name, DWORD size = MAX_PATH) {
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return {rc, REG_NONE, {}};
  // Filled with a byte other than NUL, so a terminator the query failed to write cannot pass for
  // one.
  std::string buffer(size, '\x7F');
  DWORD type = REG_NONE;
  // size goes in as the buffer's capacity and comes back as the byte count, to which the buffer is
  // cut below.
  const LONG q = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  // Closed before the result is looked at, so a failed query leaves no key open either.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  if (q != ERROR_SUCCESS) return {q, type, {}};
  buffer.resize(size);
  return {q, type, buffer};
}

// Reads a key's unnamed value. Failure gives an empty string, so callers that care about the
// reason check *rc; on success the text includes its NUL.
std::string Default(HKEY root, const char* subKey, LONG* rc, LONG size = MAX_PATH) {
  std::string buffer(size, '\x7F');
  *rc = RegQueryValueA(root, subKey, buffer.data(), &size);
  return *rc == ERROR_SUCCESS ? buffer.substr(0, size) : "";
}

class Registry : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a path left set would reach the next test
  // after its folder is gone.
  void TearDown() override { unsetenv("ORVEL_REGISTRY"); }
  void UseFile(const std::string& contents) {
    // setenv copies the path, so the temporary string may end with this statement. Each call
    // reuses the same file name, replacing the earlier contents.
    setenv("ORVEL_REGISTRY", dir.Write("registry.reg", contents).c_str(), 1);
  }
  TempDir dir;
};

TEST_F(Registry, ReadsCommonFilesDirInEveryFileForm) {
  const std::string body =
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
      "\"CommonFilesDir\"=\"/srv/Společné soubory\"\r\n"
      "\"Quoted\"=\"C:\\\\Program Files\\\\ \\\"x\\\"\"\r\n";
  std::string shortRoot = kV5 + body;
  // 18 is the length of HKEY_LOCAL_MACHINE; only the root's spelling changes.
  shortRoot.replace(shortRoot.find("HKEY_LOCAL_MACHINE"), 18, "HKLM");
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"version 5", kV5 + body},
      {"UTF-8 BOM", "\xEF\xBB\xBF" + kV5 + body},
      {"UTF-16LE", "\xFF\xFE" + Utf16le(kV5 + body)},
      {"REGEDIT4, LF", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                       "\"CommonFilesDir\"=\"/srv/Společné soubory\"\n"
                       "\"Quoted\"=\"C:\\\\Program Files\\\\ \\\"x\\\"\"\n"},
      {"HKLM", shortRoot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseFile(c.file);
    const Read r = ReadValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir");
    EXPECT_EQ(r.rc, ERROR_SUCCESS);
    EXPECT_EQ(r.type, REG_SZ);
    // The file's two-byte UTF-8 letters come back as single bytes: č as E8 and é as E9.
    EXPECT_EQ(r.data, std::string("/srv/Spole\xE8n\xE9 soubory") + '\0');
    // Inside quotes the file doubles each backslash and puts one before a quote; the value read
    // back has them undone.
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "Quoted").data, std::string("C:\\Program Files\\ \"x\"") + '\0');
  }
}

TEST_F(Registry, AUtf16CharacterTheCodePageLacksIsOneQuestionMark) {
  // Beyond the BMP a character takes two UTF-16 units; a lone high surrogate
  // (before the closing quote) stands for no character at all.
  const std::string loneHigh("\x3D\xD8", 2);
  // U+1F600 becomes the pair D83D DE00 and must give one question mark, not two; the lone D83D
  // gives the second one in "a?b?".
  UseFile("\xFF\xFE" + Utf16le(kV5 + "[HKLM\\Software\\X]\r\n\"V\"=\"a\U0001F600b") + loneHigh + Utf16le("\"\r\n"));
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, "Software\\X", "V").data, std::string("a?b?") + '\0');
}

TEST_F(Registry, NamesIgnoreCaseCzechLettersIncluded) {
  UseFile(kV5 + "[HKLM\\Software\\Čeština]\n\"Žluťoučký\"=\"kůň\"\n");
  // The literal is split after \xC8 because the following E is a hex digit and would be taken into
  // the escape.
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\\xC8" "E\x8ATINA", "ZLUTOUCKY").rc, ERROR_FILE_NOT_FOUND)
      << "letters with and without their marks are different letters";
  // Upper-case bytes must find lower-case names: 8E matches 9E (Ž), 8D matches 9D (Ť), C8 matches
  // E8 (Č) and DD matches FD (Ý).
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\\xC8" "E\x8ATINA", "\x8ELU\x8DOU\xC8K\xDD").data,
            std::string("k\xF9\xF2") + '\0');
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, "software\\\xE8" "e\x9Atina", "\x9Elu\x9Dou\xE8k\xFD").rc, ERROR_SUCCESS);
}

TEST_F(Registry, QueryResultCodesAndSizes) {
  UseFile(kV5 + "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"/opt/common\"\n");
  const std::string value = std::string("/opt/common") + '\0';  // 12 bytes
  const struct {
    const char* path;
    const char* name;
    DWORD size;
    // The code expected from the open if that fails, otherwise from the query.
    LONG rc;
  } cases[] = {
      {kCurrentVersion, "CommonFilesDir", 12, ERROR_SUCCESS},
      {kCurrentVersion, "CommonFilesDir", 11, ERROR_MORE_DATA},
      {kCurrentVersion, "CommonFilesDir", 0, ERROR_MORE_DATA},
      {kCurrentVersion, "ProgramFilesDir", MAX_PATH, ERROR_FILE_NOT_FOUND},
      {kCurrentVersion, nullptr, MAX_PATH, ERROR_FILE_NOT_FOUND},  // no default value
      {"Software\\Microsoft\\Windows\\Missing", "CommonFilesDir", MAX_PATH, ERROR_FILE_NOT_FOUND},
      {"Software\\\\Microsoft", "x", MAX_PATH, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << (c.name ? c.name : "(default)") << " " << c.size);
    // Starts non-null, so the check below proves that a failed open clears the handle.
    HKEY key = reinterpret_cast<HKEY>(1);
    const LONG open = RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &key);
    // A missing key, or a path with an empty component between two backslashes, already fails
    // here.
    if (open != ERROR_SUCCESS) {
      EXPECT_EQ(open, c.rc);
      EXPECT_EQ(key, nullptr);
      continue;
    }
    // Larger than the size claimed to the query, so a write past that size shows up in the
    // comparison instead of overrunning memory.
    std::string buffer(MAX_PATH, '\x7F');
    DWORD size = c.size, type = REG_NONE;
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size), c.rc);
    if (c.rc == ERROR_SUCCESS) {
      EXPECT_EQ(buffer.substr(0, size), value);
      EXPECT_EQ(type, REG_SZ);
    }
    // With 11 bytes offered for a 12-byte value, size comes back as 12 and not even a partial
    // value is written.
    if (c.rc == ERROR_MORE_DATA) {
      EXPECT_EQ(size, value.size());
      EXPECT_EQ(buffer, std::string(MAX_PATH, '\x7F'));
    }
    size = 0;
    // A null buffer succeeds where a real buffer of size 0 gets ERROR_MORE_DATA, though both
    // report 12.
    if (c.rc != ERROR_FILE_NOT_FOUND) {  // no buffer: the size alone
      EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
      EXPECT_EQ(size, value.size());
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
}

TEST_F(Registry, BadHandlesAreRefusedNotFollowed) {
  UseFile(kV5 + "[HKLM\\Software]\n\"x\"=\"1\"\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The variable keeps its value after the close, which makes it the stale handle of the loop
  // below.
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Going through LONG sign-extends the value when LONG has 32 bits and pointers have 64, giving
  // FFFFFFFF80000003.
  const HKEY users = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000003)));
  int local = 0;
  // The address of a local is readable memory but no key, so a handle must be recognised before
  // anything is read through it.
  for (HKEY bad : {key, HKEY(nullptr), users, reinterpret_cast<HKEY>(&local)}) {
    HKEY sub = nullptr;
    DWORD size = MAX_PATH;
    char buffer[MAX_PATH];
    LONG lsize = MAX_PATH;
    // A null sub-key leaves no path to look up, so only the handle can be at fault.
    EXPECT_EQ(RegOpenKeyExA(bad, nullptr, 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueA(bad, nullptr, buffer, &lsize), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
  }
  // Closing a predefined root succeeds, unlike closing the handles above.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

TEST_F(Registry, DefaultValuesUnderClassesRoot) {
  // Both @ and an empty quoted name set the default value.
  UseFile(kV5 +
          "[HKEY_CLASSES_ROOT\\.htm]\n@=\"htmlfile\"\n"
          "[HKCR\\htmlfile\\shell\\open\\command]\n@=\"\\\"/usr/bin/prohlížeč\\\" \\\"%1\\\"\"\n"
          "[HKCR\\quoted]\n\"\"=\"empty name is the default\"\n"
          "[HKCR\\nodefault]\n\"other\"=\"x\"\n"
          "[HKCR\\numeric]\n@=dword:00000001\n");
  LONG rc = -1;
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, ".htm", &rc), std::string("htmlfile") + '\0');
  EXPECT_EQ(rc, ERROR_SUCCESS);
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, "HTMLFILE\\shell\\open\\command", &rc),
            std::string("\"/usr/bin/prohl\xED\x9E" "e\xE8\" \"%1\"") + '\0');
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, "quoted", &rc), std::string("empty name is the default") + '\0');

  // Open the key, then ask for its own default, as the link's fallback does.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".htm", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(Default(key, nullptr, &rc), std::string("htmlfile") + '\0');
  EXPECT_EQ(Default(key, "", &rc), std::string("htmlfile") + '\0');
  // One byte short: "htmlfile" needs 8 characters and a NUL, so the query must ask for 9 and leave
  // the Z bytes alone.
  char small[8];
  std::memset(small, 'Z', sizeof small);
  LONG size = sizeof small;
  EXPECT_EQ(RegQueryValueA(key, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 9);
  EXPECT_EQ(std::string(small, 8), "ZZZZZZZZ");
  EXPECT_EQ(RegQueryValueA(key, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 9);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Four different causes share one code: no default, a default that is not text, no key, and no
  // such child of an existing key.
  for (const char* missing : {"nodefault", "numeric", "missing", ".htm\\missing"}) {
    Default(HKEY_CLASSES_ROOT, missing, &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND) << missing;
  }
}

// The built-in defaults would answer this query with success, so ERROR_FILE_NOT_FOUND shows that
// they are not consulted once something exists at the path, however damaged.
TEST_F(Registry, AnExistingFileIsTheWholeTruth) {
  const struct {
    const char* what;
    std::string file;
    LONG rc;
  } cases[] = {
      {"other values only", kV5 + "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"ProgramFilesDir\"=\"/opt\"\n",
       ERROR_FILE_NOT_FOUND},
      {"header only", kV5, ERROR_FILE_NOT_FOUND},
      {"empty file", "", ERROR_FILE_NOT_FOUND},
      {"truncated header", "Windows Registry Ed", ERROR_FILE_NOT_FOUND},
      {"no header", "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"/x\"\n",
       ERROR_FILE_NOT_FOUND},
      {"binary junk", std::string("\x00\xFF\xFE\x01\x80[\"\\\n\n\xC3", 11), ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseFile(c.file);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir").rc, c.rc);
  }
  // A folder where the file should be is there, but unreadable: still no defaults.
  setenv("ORVEL_REGISTRY", dir.MakeDir("folder.reg").c_str(), 1);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir").rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, WithoutAFileTheBuiltInDefaultsHold) {
  // Set directly, because UseFile would create the file.
  setenv("ORVEL_REGISTRY", (dir.path() + "/absent.reg").c_str(), 1);
  const Read r = ReadValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir");
  EXPECT_EQ(r.rc, ERROR_SUCCESS);
  EXPECT_EQ(r.type, REG_SZ);
  EXPECT_EQ(r.data, std::string("/usr/local/share") + '\0');
}

TEST_F(Registry, BadLinesAreSkippedAndTheRestIsRead) {
  const std::string huge(1 << 20, 'x');
  std::string deep = "[HKLM\\Software";
  // Over a million path components, so handling that recursed once per level would risk exhausting
  // the stack.
  for (int i = 0; i < (1 << 20); ++i) deep += "\\a";
  // "b" follows only key lines that must be refused, so finding it in Good would mean it leaked
  // into the previous key. The deletion line must not remove "a" either. "h6" ends in a
  // continuation whose next line is a value of its own: "h6" is dropped but "after" survives. "t"
  // has a continuation cut off by the end of the file.
  UseFile(kV5 + "not a registry line\n\"Orphan\"=\"before any key\"\n" + deep + "]\n\"b\"=\"too deep\"\n"
          "[HKLM\\Software\\Good]\n\"a\"=\"1\"\n"
          "[HKLM\\Software\\Broken\n\"b\"=\"lands nowhere\"\n"
          "[HKEY_USERS\\x]\n\"b\"=\"unknown root\"\n"
          "[HKLM\\Software\\Good\\]\n\"b\"=\"empty name\"\n"
          "[-HKLM\\Software\\Good]\n\"b\"=\"deletion\"\n"
          "[HKLM\\Software\\Good]\n" +
          huge + "\n\"" + huge + "\n" +
          std::string("\x00\xFF\xFE\x01\x80\"\\\x1B", 8) + "\n"
          "\"u1=\"x\"\n\"u2\"=\"no closing quote\n\"u3\"=\"x\" trailing\n\"u4\"\n\"u5\"=\n\"u6\"=-\n"
          "\"d1\"=dword:xyz\n\"d2\"=dword:123456789\n\"d3\"=dword:\n"
          "\"h1\"=hex:zz,01\n\"h2\"=hex(2:00\n\"h3\"=hex:0100\n\"h4\"=hex:01,,02\n\"h5\"=hex(zz):01\n"
          "\"h6\"=hex:01,\\\n\"after\"=\"2\"\n"
          "\"big\"=\"" + huge + "\"\n"
          "=\n@\n\"\n[]\n[\n;\"c\"=\"comment\"\n"
          "\"t\"=hex:01,\\");
  HKEY good = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Good", 0, KEY_READ, &good), ERROR_SUCCESS);
  // Asks for the size only, so even the 1 MiB value needs no buffer.
  const auto query = [&](const char* name, DWORD* size) {
    return RegQueryValueExA(good, name, nullptr, nullptr, nullptr, size);
  };
  DWORD size = 0;
  EXPECT_EQ(query("a", &size), ERROR_SUCCESS);
  EXPECT_EQ(query("after", &size), ERROR_SUCCESS);
  EXPECT_EQ(query("big", &size), ERROR_SUCCESS);
  EXPECT_EQ(size, huge.size() + 1);
  for (const char* gone : {"b", "Orphan", "u1", "u2", "u3", "u4", "u5", "u6", "d1", "d2", "d3", "h1", "h2", "h3",
                           "h4", "h5", "h6", "c", "t"})
    EXPECT_EQ(query(gone, &size), ERROR_FILE_NOT_FOUND) << gone;
  EXPECT_EQ(RegCloseKey(good), ERROR_SUCCESS);
  // ReadValue gives the same code whether the key was never made or merely lacks the value; either
  // is accepted.
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, "Software\\Broken", "b").rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, HexAndDwordValuesKeepTheirTypes) {
  // In a version 5 file, hex data of the text types is UTF-16LE: 0d,01 is U+010D and reads back as
  // the single byte E8. "Unended" has no terminator in the file, yet reads back with one.
  UseFile(kV5 +
          "[HKLM\\Software\\Typed]\r\n"
          "\"Expand\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,\\\r\n"
          "  00,25,00,5c,00,0d,01,00,00\r\n"
          "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
          "\"Unended\"=hex(1):61,00\r\n"
          "\"Bin\"=hex:01,02,FF\r\n"
          "\"Empty\"=hex:\r\n"
          "\"Num\"=dword:0000abcd\r\n"
          "\"Qword\"=hex(b):01,00,00,00,00,00,00,80\r\n");
  const struct {
    const char* name;
    DWORD type;
    // Built with explicit lengths where the data holds NULs, which would otherwise end the literal
    // early. The dword 0000abcd is expected low byte first, as CD AB 00 00.
    std::string data;
  } cases[] = {
      {"Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\\xE8\0", 15)},
      {"Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
      {"Unended", REG_SZ, std::string("a\0", 2)},
      {"Bin", REG_BINARY, "\x01\x02\xFF"},
      {"Empty", REG_BINARY, ""},
      {"Num", REG_DWORD, std::string("\xCD\xAB\0\0", 4)},
      {"Qword", 0xB, std::string("\x01\0\0\0\0\0\0\x80", 8)},
  };
  for (const auto& c : cases) {
    const Read r = ReadValue(HKEY_LOCAL_MACHINE, "Software\\Typed", c.name);
    EXPECT_EQ(r.rc, ERROR_SUCCESS) << c.name;
    EXPECT_EQ(r.type, c.type) << c.name;
    EXPECT_EQ(r.data, c.data) << c.name;
  }
  // REGEDIT4 files hold text in hex data as single bytes.
  UseFile("REGEDIT4\n[HKLM\\Software\\Typed]\n\"Expand\"=hex(2):25,41,25,00\n");
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, "Software\\Typed", "Expand").data, std::string("%A%\0", 4));
}

TEST_F(Registry, OpenedKeysKeepTheirSnapshotAndOpenRelative) {
  UseFile(kV5 + "[HKLM\\Software]\n@=\"sw\"\n[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                "\"CommonFilesDir\"=\"/first\"\n");
  HKEY software = nullptr, current = nullptr, self = nullptr, missing = reinterpret_cast<HKEY>(1);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(software, "Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &current), ERROR_SUCCESS);
  // Windows exists only below Microsoft, and a relative open does not search deeper levels.
  EXPECT_EQ(RegOpenKeyExA(software, "Windows", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);

  // Replaces the file while software and current are open, and leaves out the default value "sw".
  UseFile(kV5 + "[HKLM\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"/second\"\n");
  char buffer[MAX_PATH];
  DWORD size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(current, "CommonFilesDir", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "/first");
  EXPECT_STREQ(ReadValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir").data.c_str(), "/second");

  // A null or empty sub-key opens the key itself, as a handle of its own.
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_EQ(RegOpenKeyExA(software, none, 0, KEY_READ, &self), ERROR_SUCCESS);
    EXPECT_NE(self, software);
    LONG rc = -1;
    // The new file has no "sw", so a key opened through an old handle takes its content from that
    // handle's snapshot.
    EXPECT_EQ(Default(self, nullptr, &rc), std::string("sw") + '\0');
    EXPECT_EQ(RegCloseKey(self), ERROR_SUCCESS);
  }
  EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
  // The earlier query left 7 here, the length of "/first" with its NUL, so the full capacity is
  // restored.
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(current, "CommonFilesDir", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_SUCCESS)
      << "a key outlives the key it was opened from";
  EXPECT_EQ(RegCloseKey(current), ERROR_SUCCESS);
}

}  // namespace
