#include "platform/win/regfile.h"

// Used only when there is no registry file at all: enough for the inventory
// scan to find a Common Files folder on a plain installation.
void AddBuiltInDefaults(RegKey& top) {
  if (RegKey* current = top.Create("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion"))
    current->SetString("CommonFilesDir", "/usr/local/share");
}
