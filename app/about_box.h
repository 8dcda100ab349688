// The About box: the icon, the product name with its description and the
// maker's copyright line, on template IDD_ABOUT. Everything it does is the
// dialog's standard behaviour.
#pragma once

#include "platform/afx/afxwin.h"
#include "res/resource.h"

class CAboutBox : public CDialog {
 public:
  CAboutBox();

  enum { IDD = IDD_ABOUT };

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
