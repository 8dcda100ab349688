// What a click on "Zahájit kontrolu" hands to the scan worker.
#pragma once

#include "platform/win/types.h"

class CFileCheckDlg;
class CListCtrl;

struct ScanRequest {
  CFileCheckDlg* m_pDialog;
  CListCtrl* m_pList;
};

// The worker thread's entry point; takes ownership of a heap ScanRequest.
DWORD ScanThreadProc(LPVOID pParam);
