// The file list's columns: one row per file, one column per fact of it.
// Adding a column means a line here and the code in AddFileRow
// (file_row.cpp) that computes its text; the dialog, the report and the
// tests follow this list.
#pragma once

#include "platform/win/codepage.h"
#include "platform/win/types.h"

class CListCtrl;

enum FileColumn : int {
  kNameColumn,     // the part of the path after its last backslash
  kVersionColumn,  // the file version, four numbers joined by dots
  kSizeColumn,     // the size in bytes, in decimal
  kDateColumn,     // the creation date in UTC, day/month/year
  kFileColumnCount
};

// The titles, in column order, in code page 1250.
inline constexpr LPCSTR kFileColumnTitles[kFileColumnCount] = {
    "Název souboru"_cp1250,
    "Verze souboru"_cp1250,
    "Velikost"_cp1250,
    "Datum"_cp1250,
};

// Gives an empty list its columns: the titles above, left-aligned, each
// without a width.
void InsertFileColumns(CListCtrl& list);

// Fits every column to its title and cells; the last fills the rest of the
// list's width. The column count is asked afresh before every comparison. A
// list whose window has gone (the dialog closed under a scan) has no header
// left, and nothing is fitted.
void FitColumns(CListCtrl& list);
