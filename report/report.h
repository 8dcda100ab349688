// The report: the file list as tab-separated text in code page 1250, a line
// of the column titles and then one line per row, every line ended by CR LF.
#pragma once

#include "platform/win/types.h"

class CListCtrl;
class CStdioFile;

// Writes the report of `list` to `file`, whatever columns and rows the list
// holds when it begins; the rows are counted afresh before each one.
void WriteReport(CListCtrl& list, CStdioFile& file);

// Saves the report of `list` at `lpszPath`, replacing a file there only once
// the whole report is written. A failure (a destination that cannot be
// written, a full disk) raises the class library's CFileException and
// leaves an earlier file as it was: in the window the message dispatch
// shows it as the class library's error box, the command line prints it.
void SaveReport(CListCtrl& list, LPCSTR lpszPath);
