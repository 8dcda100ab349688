// Until the scan worker arrives, a click on "Zahájit kontrolu" does nothing.
#include "app/file_check_dlg.h"

void CFileCheckDlg::OnStartCheck() {}
