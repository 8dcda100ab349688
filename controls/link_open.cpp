// Opening the link's target, and the error box when that fails.
#include <cstring>

#include "controls/link_label.h"
#include "platform/afx/afxmsg.h"
#include "platform/afx/cstring.h"
#include "platform/win/registry.h"
#include "platform/win/shell.h"

namespace {

const char kOpenCommandKey[] = "\\shell\\open\\command";
// Code page 1250 is single-byte, so the multibyte search for the quoted
// placeholder is a plain substring search.
const char kQuotedPlaceholder[] = "\"%1\"";
const char kPlaceholder[] = "%1";

struct OpenError {
  UINT code;
  LPCSTR text;
};

const OpenError kOpenErrors[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

UINT ResultCode(HINSTANCE result) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(result)); }

}  // namespace

HINSTANCE CLinkLabel::OpenLink(LPCSTR target, int show) {
  if (!target) target = "";

  const HINSTANCE result = ShellExecuteA(nullptr, "open", target, nullptr, nullptr, show);
  if (ResultCode(result) > 32) return result;

  // The fallback: the command registered for web pages, with the target in
  // place of its argument.
  char command[2 * MAX_PATH];
  if (ReadKeyDefault(HKEY_CLASSES_ROOT, ".htm", command) != ERROR_SUCCESS) return result;
  std::strcat(command, kOpenCommandKey);  // a type name of at most 259 characters leaves room
  if (ReadKeyDefault(HKEY_CLASSES_ROOT, command, command) != ERROR_SUCCESS) return result;

  char* placeholder = std::strstr(command, kQuotedPlaceholder);
  if (!placeholder) placeholder = std::strstr(command, kPlaceholder);
  if (placeholder) *placeholder = '\0';

  // A command line that would not fit the buffer is not run, cut or not:
  // the shell's own result stands.
  if (std::strlen(command) + 1 + std::strlen(target) >= sizeof command) return result;
  std::strcat(command, " ");
  std::strcat(command, target);
  return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(WinExec(command, UINT(show))));
}

LONG CLinkLabel::ReadKeyDefault(HKEY root, LPCSTR subKey, LPSTR out) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key);
  if (rc != ERROR_SUCCESS) return rc;

  char value[MAX_PATH] = {};
  LONG size = sizeof value;
  rc = RegQueryValueA(key, nullptr, value, &size);
  // A value without its terminating zero inside the buffer does not fit.
  const size_t length = strnlen(value, sizeof value);
  if (rc == ERROR_SUCCESS && length == sizeof value) rc = ERROR_MORE_DATA;
  if (rc != ERROR_SUCCESS) {
    RegCloseKey(key);
    return rc;
  }

  std::memcpy(out, value, length + 1);
  RegCloseKey(key);
  return ERROR_SUCCESS;
}

void CLinkLabel::ReportOpenError(int code) {
  CString text;
  text.Format("Unknown Error (%d) occurred.", code);
  for (const OpenError& e : kOpenErrors)
    if (e.code == static_cast<UINT>(code)) text = e.text;

  AfxMessageBox(CString("Unable to open hyperlink:\n\n") + text, MB_OK | MB_ICONEXCLAMATION, 0);
}
