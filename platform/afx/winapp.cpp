#include "platform/afx/winapp.h"

#include <cstdio>

// Placeholder until the windowing layer and the application object exist.
int AfxWinMain(int, char**) {
  std::puts("orvel-diag: the main window is not built yet");
  return 0;
}
