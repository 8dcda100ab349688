// The scan: a click starts a worker that empties the file list, finds the
// shared-component folder through the registry and adds one row per file.
#include "scan/scan_request.h"

#include "app/file_check_dlg.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "platform/win/threads.h"
#include "scan/file_row.h"
#include "scan/registry_key_guard.h"

namespace {

// Steps 4 to 11 of a scan; every early return ends it silently.
void RunScan(CFileCheckDlg* pDialog, CListCtrl* pList, CRegistryKeyGuard& keyGuard) {
  pList->DeleteAllItems();

  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return;
  keyGuard.m_hOpenKey = hKey;

  char szDirectory[264];
  DWORD dwSize = MAX_PATH;
  DWORD dwType = 0;
  if (RegQueryValueExA(hKey, "CommonFilesDir", nullptr, &dwType, reinterpret_cast<LPBYTE>(szDirectory), &dwSize) !=
      ERROR_SUCCESS)
    return;
  // A value stored without its terminating NUL still ends where its data does.
  szDirectory[dwSize < MAX_PATH ? dwSize : MAX_PATH] = '\0';

  // Paths are CStrings: a long folder or file name is neither cut nor overrun.
  CString strFolder = szDirectory;
  strFolder += "\\Dezadovu Shared";
  CString strPattern;
  strPattern.Format("%s\\*.*", static_cast<LPCSTR>(strFolder));

  WIN32_FIND_DATAA findData;
  HANDLE hFind = FindFirstFileA(strPattern, &findData);
  if (hFind == INVALID_HANDLE_VALUE) return;

  // Every result is examined, the first one too: "." and ".." carry the
  // directory bit like every subfolder, so none of them yields a row.
  CString strPath;
  do {
    // The dialog has closed: stop touching its list.
    if (!IsWindow(pList->GetSafeHwnd())) break;
    if (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    strPath.Format("%s\\%s", static_cast<LPCSTR>(strFolder), findData.cFileName);
    AddFileRow(pList, strPath);
  } while (FindNextFileA(hFind, &findData));
  FindClose(hFind);

  CFileCheckDlg::FitColumns(*pList);
  pDialog->MessageBox("Prohledávání souborů bylo dokončeno"_cp1250, "Informace", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CFileCheckDlg::OnStartCheck() {
  // One scan at a time: a click while a scan runs, its completion box
  // included, is ignored, so rows of two scans never mix.
  if (m_bScanning.exchange(true)) return;

  ScanRequest* pRequest = new ScanRequest{this, &m_fileList};
  DWORD dwThreadId = 0;
  HANDLE hThread = CreateThread(nullptr, 0, ScanThreadProc, pRequest, 0, &dwThreadId);
  if (!hThread) {
    delete pRequest;
    m_bScanning = false;
    return;
  }
  CloseHandle(hThread);  // the thread runs detached
}

DWORD ScanThreadProc(LPVOID pParam) {
  CRegistryKeyGuard keyGuard;
  if (ScanRequest* pRequest = static_cast<ScanRequest*>(pParam)) {
    CFileCheckDlg* pDialog = pRequest->m_pDialog;
    CListCtrl* pList = pRequest->m_pList;
    delete pRequest;
    RunScan(pDialog, pList, keyGuard);
    pDialog->m_bScanning = false;
  }
  keyGuard.Close();
  ExitThread(0);
}
