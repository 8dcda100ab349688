#include "app/file_check_dlg.h"

#include "app/about_box.h"
#include "platform/win/codepage.h"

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
  m_fileList.InsertColumn(0, "Název souboru"_cp1250, LVCFMT_LEFT, -1, -1);
  m_fileList.InsertColumn(1, "Verze souboru"_cp1250, LVCFMT_LEFT, -1, -1);
  m_fileList.InsertColumn(2, "Velikost"_cp1250, LVCFMT_LEFT, -1, -1);
  m_fileList.InsertColumn(3, "Datum"_cp1250, LVCFMT_LEFT, -1, -1);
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

// The column count is asked afresh before every comparison. A list whose
// window has gone (the dialog closed under a scan) has no header left.
void CFileCheckDlg::FitColumns(CListCtrl& list) {
  for (int i = 0;; ++i) {
    CHeaderCtrl* pHeader = list.GetHeaderCtrl();
    if (!pHeader || i >= pHeader->GetItemCount()) break;
    list.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
  }
}

HCURSOR CFileCheckDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
