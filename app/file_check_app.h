// The application object.
#pragma once

#include "platform/afx/afxwin.h"

class CFileCheckApp : public CWinApp {
 public:
  CFileCheckApp();
  BOOL InitInstance() override;

  // The map routes ID_HELP to an inherited OnHelp; none is declared here.
  DECLARE_MESSAGE_MAP()
};
