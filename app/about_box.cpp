/*
 * The message map is empty, so messages fall through to CDialog.
 */
#include "app/about_box.h"

CAboutBox::CAboutBox() : CDialog(IDD) {}

void CAboutBox::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
END_MESSAGE_MAP()
