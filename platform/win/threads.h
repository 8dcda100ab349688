// Threads.
#pragma once

#include "platform/win/types.h"

struct SECURITY_ATTRIBUTES;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts `start(parameter)` on a new thread at once (creation flags must be
// 0). The handle only names the thread while it runs: it lasts until
// CloseHandle or the thread's end, whichever comes first, and the thread runs
// detached either way.
HANDLE CreateThread(SECURITY_ATTRIBUTES* security, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
[[noreturn]] void ExitThread(DWORD exitCode);

// How many threads started by CreateThread are still running: a thread
// counts until its routine returns or it calls ExitThread.
int RunningThreadCount();
// Waits up to `timeoutMs` for every thread started by CreateThread to end;
// true when none runs any more.
bool WaitForThreads(int timeoutMs);
