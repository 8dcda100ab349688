#include "scan/file_row.h"

#include <cstring>

#include "platform/afx/afxwin.h"
#include "platform/win/files.h"
#include "scan/file_columns.h"
#include "scan/file_version.h"

void AddFileRow(CListCtrl* pList, LPCSTR lpszPath) {
  CFileVersion version;

  // Code page 1250 is single-byte: the last backslash byte is the separator.
  LPCSTR lastBackslash = std::strrchr(lpszPath, '\\');
  if (!lastBackslash) return;
  LPCSTR name = lastBackslash + 1;

  const int row = pList->InsertItem(LVIF_TEXT, pList->GetItemCount(), name, 0, 0, 0, 0);

  version.Read(lpszPath, nullptr, nullptr);
  if (!version.m_strFileVersion.IsEmpty()) pList->SetItemText(row, kVersionColumn, version.m_strFileVersion);

  HANDLE hFile = CreateFileA(lpszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL haveInfo = GetFileInformationByHandle(hFile, &info);
  CloseHandle(hFile);
  // A failed read leaves size and date empty rather than showing garbage.
  if (!haveInfo) return;

  // The whole 64-bit size: a file of 2 GiB or more must not show a negative
  // or wrapped number.
  CString text;
  text.Format("%llu", static_cast<unsigned long long>((ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow));
  pList->SetItemText(row, kSizeColumn, text);

  SYSTEMTIME created;
  if (!FileTimeToSystemTime(&info.ftCreationTime, &created)) return;
  text.Format("%02d/%02d/%d", created.wDay, created.wMonth, created.wYear);
  pList->SetItemText(row, kDateColumn, text);
}
