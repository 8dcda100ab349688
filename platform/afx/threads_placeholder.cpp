// Stand-ins until the threads module is linked in: without CreateThread no
// worker can run, so there is none to wait for. The module's own (strong)
// definitions replace these.
#include "platform/win/threads.h"

__attribute__((weak)) int RunningThreadCount() { return 0; }
__attribute__((weak)) bool WaitForThreads(int) { return true; }
