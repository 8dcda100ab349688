// "Uložit": the file list as a tab-separated report in code page 1250.
#include "app/file_check_dlg.h"
#include "platform/afx/stdiofile.h"
#include "platform/win/codepage.h"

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

void CFileCheckDlg::OnSave() {
  CFileDialog dlgSave(FALSE, "txt", "orvel-diag", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                      "Textové soubory (*.txt)||"_cp1250, this);
  if (dlgSave.DoModal() != IDOK) return;

  const CString strPath = dlgSave.GetPathName();
  CStdioFile file;
  CFileException error(CFileException::none, 0, strPath, CFileException::opening);
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeText, &error)) {
    // Never silent: the user learns the report was not saved, and why.
    error.ReportError(MB_ICONSTOP);
    return;
  }

  CHeaderCtrl* pHeader = m_fileList.GetHeaderCtrl();
  const int nColumns = pHeader->GetItemCount();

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

  for (int nRow = 0; nRow < m_fileList.GetItemCount(); ++nRow) {
    for (int k = 0; k < nColumns; ++k) {
      file.WriteString(FieldText(m_fileList.GetItemText(nRow, k)));
      if (k < nColumns - 1) file.WriteString("\t");
    }
    file.WriteString("\n");
  }

  file.Close();
}
