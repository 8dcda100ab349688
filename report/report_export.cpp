// The report export comes with its own task; until then "Uložit" does nothing.
#include "app/file_check_dlg.h"

void CFileCheckDlg::OnSave() {}
