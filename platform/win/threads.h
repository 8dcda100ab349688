// Threads.
#pragma once

#include "platform/win/types.h"

struct SECURITY_ATTRIBUTES;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts `start(parameter)` on a new thread at once. The handle only names
// the thread; CloseHandle on it (or nothing) lets it run detached.
HANDLE CreateThread(SECURITY_ATTRIBUTES* security, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
[[noreturn]] void ExitThread(DWORD exitCode);

// How many threads started by CreateThread are still running.
int RunningThreadCount();
// Waits up to `timeoutMs` for every thread started by CreateThread to end;
// true when none runs any more.
bool WaitForThreads(int timeoutMs);
