#include "scan/scan_thread.h"

#include "platform/afx/controls.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "platform/win/threads.h"
#include "scan/file_columns.h"
#include "scan/file_row.h"
#include "scan/registry_key_guard.h"

ScanOutcome ListSharedFolder(CListCtrl& list) {
  ScanOutcome outcome;
  list.DeleteAllItems();

  CRegistryKeyGuard keyGuard;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return outcome;
  keyGuard.m_hOpenKey = hKey;

  char szDirectory[264];
  DWORD dwSize = MAX_PATH;
  DWORD dwType = 0;
  if (RegQueryValueExA(hKey, "CommonFilesDir", nullptr, &dwType, reinterpret_cast<LPBYTE>(szDirectory), &dwSize) !=
      ERROR_SUCCESS)
    return outcome;
  // A value stored without its terminating NUL still ends where its data does.
  szDirectory[dwSize < MAX_PATH ? dwSize : MAX_PATH] = '\0';

  // Paths are CStrings: a long folder or file name is neither cut nor overrun.
  outcome.strFolder = szDirectory;
  outcome.strFolder += "\\Dezadovu Shared";
  outcome.result = ScanOutcome::kNoFolder;
  CString strPattern;
  strPattern.Format("%s\\*.*", static_cast<LPCSTR>(outcome.strFolder));

  WIN32_FIND_DATAA findData;
  HANDLE hFind = FindFirstFileA(strPattern, &findData);
  if (hFind == INVALID_HANDLE_VALUE) return outcome;
  outcome.result = ScanOutcome::kListed;

  // Every result is examined, the first one too: "." and ".." carry the
  // directory bit like every subfolder, so none of them yields a row.
  CString strPath;
  do {
    // The dialog has closed: stop touching its list.
    if (!IsWindow(list.GetSafeHwnd())) break;
    if (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    strPath.Format("%s\\%s", static_cast<LPCSTR>(outcome.strFolder), findData.cFileName);
    AddFileRow(&list, strPath);
  } while (FindNextFileA(hFind, &findData));
  FindClose(hFind);
  return outcome;
}

DWORD ScanThreadProc(LPVOID pParam) {
  if (ScanRequest* pRequest = static_cast<ScanRequest*>(pParam)) {
    const ScanRequest request = *pRequest;
    delete pRequest;
    // Only a folder that could be listed is announced, even an empty one.
    if (ListSharedFolder(*request.m_pList).result == ScanOutcome::kListed) {
      FitColumns(*request.m_pList);
      MessageBoxA(request.m_hOwner, "Prohledávání souborů bylo dokončeno"_cp1250, "Informace",
                  MB_OK | MB_ICONINFORMATION);
    }
    PostMessageA(request.m_hOwner, request.m_nEndedMessage, 0, 0);
  }
  ExitThread(0);
}
