// The scan: a worker that empties the file list, finds the shared-component
// folder through the registry and adds one row per file, then fits the
// columns and tells the user.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/win/types.h"

class CListCtrl;

// What a click on "Zahájit kontrolu" hands to the scan worker. The worker
// runs detached and uses the list until its end: the one who starts it keeps
// the list alive that long (the class library waits for workers before the
// main dialog goes, threads.h).
struct ScanRequest {
  CListCtrl* m_pList;       // where the rows go
  HWND m_hOwner;            // owns the completion box
  UINT m_nEndedMessage;     // posted to m_hOwner once the worker is done, the box dismissed
};

// The worker thread's entry point; takes ownership of a heap ScanRequest.
DWORD ScanThreadProc(LPVOID pParam);

// Where the scan looked, and whether it could list the folder.
struct ScanOutcome {
  enum Result { kNoFolderValue, kNoFolder, kListed };
  Result result = kNoFolderValue;
  CString strFolder;  // the folder's path, once the registry gave it
};

// The scan's steps from emptying the list to the last row, on the calling
// thread; every early return ends them silently, with the list emptied.
// The window's worker and the command line both list a folder through this.
ScanOutcome ListSharedFolder(CListCtrl& list);
