#include "platform/win/desktop_browser.h"
#include "platform/win/regfile.h"

// Used only when there is no registry file at all: enough for the inventory
// scan to find a Common Files folder on a plain installation, and for the
// link's fallback to find the desktop's web browser.
void AddBuiltInDefaults(RegKey& top) {
  if (RegKey* current = top.Create("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion"))
    current->SetString("CommonFilesDir", "/usr/local/share");

  const std::string browser = DefaultBrowserOpenCommand();
  if (browser.empty()) return;
  if (RegKey* htm = top.Create("HKEY_CLASSES_ROOT\\.htm")) htm->SetString("", "htmlfile");
  if (RegKey* command = top.Create("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command"))
    command->SetString("", browser);
}
