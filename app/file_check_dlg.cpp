#include "app/file_check_dlg.h"

#include "app/about_box.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/threads.h"
#include "report/report.h"
#include "scan/file_columns.h"
#include "scan/scan_thread.h"

namespace {

// The scan worker's word that it is done.
constexpr UINT WM_SCAN_ENDED = WM_APP + 1;

}  // namespace

CFileCheckDlg::CFileCheckDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINICON);
}

void CFileCheckDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FILE_LIST, m_fileList);
  DDX_Control(pDX, IDC_SUPPORT_LINK, m_supportLink);
}

BEGIN_MESSAGE_MAP(CFileCheckDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDC_START_CHECK, OnStartCheck)
  ON_BN_CLICKED(IDC_SAVE, OnSave)
  ON_MESSAGE(WM_SCAN_ENDED, OnScanEnded)
END_MESSAGE_MAP()

BOOL CFileCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The About entry at the end of the system menu.
  CMenu* pSysMenu = GetSystemMenu(FALSE);
  if (pSysMenu != nullptr) {
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUT_ITEM);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, ID_SYS_ABOUT, strAboutMenu);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_fileList.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  InsertFileColumns(m_fileList);
  FitColumns(m_fileList);

  // The label keeps showing the bare address.
  m_supportLink.SetTarget(CString("mailto:" ORVEL_SUPPORT_ADDRESS));
  return TRUE;
}

void CFileCheckDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == ID_SYS_ABOUT) {
    CAboutBox dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

// Minimised, the dialog draws its icon centred; otherwise it paints as usual.
void CFileCheckDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = CentredIconOffset(rect.Width(), cxIcon);
    const int y = CentredIconOffset(rect.Height(), cyIcon);

    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR CFileCheckDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// "Zahájit kontrolu": a worker scans into the list and announces its end in
// a box owned by this dialog. One scan at a time: a click while a scan runs,
// its completion box included, is ignored, so rows of two scans never mix.
// The worker runs detached; should the dialog close under it, it stops at
// the next file and the application gives it a second (threads.h).
void CFileCheckDlg::OnStartCheck() {
  if (m_bScanning) return;
  ScanRequest* pRequest = new ScanRequest{&m_fileList, m_hWnd, WM_SCAN_ENDED};
  DWORD dwThreadId = 0;
  HANDLE hThread = CreateThread(nullptr, 0, ScanThreadProc, pRequest, 0, &dwThreadId);
  if (!hThread) {
    delete pRequest;
    return;
  }
  m_bScanning = true;
  CloseHandle(hThread);
}

LRESULT CFileCheckDlg::OnScanEnded(WPARAM, LPARAM) {
  m_bScanning = false;
  return 0;
}

// "Uložit": the list as a report at the path chosen in Save As. A failure
// reaches the user as the class library's error box (report.h).
void CFileCheckDlg::OnSave() {
  CFileDialog dlgSave(FALSE, "txt", "orvel-diag", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                      "Textové soubory (*.txt)||"_cp1250, this);
  if (dlgSave.DoModal() != IDOK) return;
  SaveReport(m_fileList, dlgSave.GetPathName());
}
