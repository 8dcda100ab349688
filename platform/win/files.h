// Files: enumeration, opening for reading, information, times. Paths are
// code page 1250 with backslash separators; the layer maps them to the
// UTF-8, slash-separated names on disk.
#pragma once

#include "platform/win/types.h"

inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD OPEN_EXISTING = 3;

inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LONG ERROR_INVALID_NAME = 123;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};

static_assert(sizeof(FILETIME) == 8 && sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52);

struct SECURITY_ATTRIBUTES;

// Enumerates one folder: `pattern` is "<folder>\*.*" or "<folder>\*" (other
// masks: ERROR_INVALID_PARAMETER). "." and ".." come first, then every entry
// in a stable order: names upper-cased through code page 1250, in byte
// order, ties broken by the bytes themselves. Links are followed; a dangling
// link is a plain file. A name that 1250 cannot hold exactly (or a backslash,
// or a control character) is delivered with '?' in those places and opens
// the very file it stands for; where two entries come out the same, neither
// opens (ERROR_INVALID_NAME). The names are those the folder held at
// FindFirstFileA; an entry's attributes, times and size are as they are
// just before it is delivered, and an entry gone by then is skipped.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// Opens for reading only (GENERIC_READ, OPEN_EXISTING; other values:
// ERROR_INVALID_PARAMETER): the file is looked at without being opened, so
// nothing blocks and no pipe, socket or device is ever opened; only a
// regular file this user may read gives a handle (anything else:
// ERROR_ACCESS_DENIED). Every call looks afresh. Sharing modes are not
// enforced: Linux has no mandatory file locks.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
// The file as it was when the handle opened it. The creation time is the
// birth time, or the last-modification time where the file system records no
// birth time.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
// Closes a search, a file or a thread handle; FALSE with ERROR_INVALID_HANDLE
// for anything else.
BOOL CloseHandle(HANDLE handle);
// UTC; FALSE (ERROR_INVALID_PARAMETER) for values of 0x8000000000000000 and more.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);

// A Unix time as a FILETIME (100-ns intervals since 1601-01-01 UTC). A time
// that a FILETIME cannot hold (before 1601, or too far ahead) becomes
// 0xFFFFFFFFFFFFFFFF, which FileTimeToSystemTime refuses.
FILETIME FileTimeFromUnixTime(std::int64_t seconds, std::uint32_t nanoseconds);

// For the layer's own readers (the version API): a descriptor reading the
// file that CreateFileA would take for `path`, or -1 with the last error
// set; the caller closes it. The file is found without being opened and
// only a regular one is reopened, as that very file, through /proc/self/fd
// (without /proc, nothing opens), so a pipe, socket or device put in its
// place at any moment is never opened.
int OpenFileForReading(LPCSTR path);
