// Threads.
#pragma once

#include "platform/win/types.h"

struct SECURITY_ATTRIBUTES;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts `start(parameter)` on a new thread at once (creation flags must be
// 0). The handle only names the thread while it runs: it lasts until
// CloseHandle or the thread's end, whichever comes first, and the thread runs
// detached either way.
// A thread's end of life: when the application's main window has closed,
// the class library gives threads still running a second to end, carrying
// out their calls to the UI thread meanwhile, and then ends the process at
// once with status 0, without its exit-time destruction, which they could
// still reach (AfxEndWorkers, winapp.h). What a thread uses must live that
// long; a window it uses answers 0 once destroyed.
HANDLE CreateThread(SECURITY_ATTRIBUTES* security, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
[[noreturn]] void ExitThread(DWORD exitCode);

// How many threads started by CreateThread are still running: a thread
// counts until its routine returns or it calls ExitThread.
int RunningThreadCount();
// Waits up to `timeoutMs` for every thread started by CreateThread to end;
// true when none runs any more.
bool WaitForThreads(int timeoutMs);
