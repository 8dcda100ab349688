#include "report/report.h"

#include "platform/afx/controls.h"
#include "platform/afx/stdiofile.h"

namespace {

// A tab, carriage return or line feed inside a cell would split its field
// or its line; it goes out as a blank so every line keeps one field per column.
CString FieldText(CString text) {
  LPSTR p = text.GetBuffer(0);
  for (; *p; ++p)
    if (*p == '\t' || *p == '\r' || *p == '\n') *p = ' ';
  text.ReleaseBuffer(text.GetLength());
  return text;
}

}  // namespace

void WriteReport(CListCtrl& list, CStdioFile& file) {
  CHeaderCtrl* pHeader = list.GetHeaderCtrl();
  const int nColumns = pHeader ? pHeader->GetItemCount() : 0;

  char szTitle[128];
  for (int i = 0; i < nColumns; ++i) {
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = szTitle;
    item.cchTextMax = sizeof szTitle;
    szTitle[0] = '\0';
    pHeader->GetItem(i, &item);
    file.WriteString(szTitle);
    if (i < nColumns - 1) file.WriteString("\t");
  }
  file.WriteString("\n");

  for (int nRow = 0; nRow < list.GetItemCount(); ++nRow) {
    for (int k = 0; k < nColumns; ++k) {
      file.WriteString(FieldText(list.GetItemText(nRow, k)));
      if (k < nColumns - 1) file.WriteString("\t");
    }
    file.WriteString("\n");
  }
}

void SaveReport(CListCtrl& list, LPCSTR lpszPath) {
  CStdioFile file;
  CFileException error(CFileException::none, 0, lpszPath, CFileException::opening);
  if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeText, &error)) throw error;
  WriteReport(list, file);
  file.Close();
}
