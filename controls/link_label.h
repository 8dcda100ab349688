// The hyperlink label: a static text control that looks and acts as a link,
// and the opening of its target.
#pragma once

#include "platform/afx/controls.h"
#include "platform/win/types.h"

class CLinkLabel : public CStatic {
 public:
  // Opens the target through the shell, else through the command registered
  // for web pages; above 32 (unsigned) means success.
  static HINSTANCE OpenLink(LPCSTR target, int show);
  // The default value of root\subKey into `out` (260 bytes); subKey and out
  // may be the same buffer.
  static LONG ReadKeyDefault(HKEY root, LPCSTR subKey, LPSTR out);
  // Tells the user why an open failed.
  static void ReportOpenError(int code);
};
