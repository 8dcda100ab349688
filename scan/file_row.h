// One row of the file list per file.
#pragma once

#include "platform/win/types.h"

class CListCtrl;

// Appends the row of the file at `lpszPath` (a full path with backslashes):
// name, file version, size and creation date, each cell as far as the file
// yields it.
void AddFileRow(CListCtrl* pList, LPCSTR lpszPath);
