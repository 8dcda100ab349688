// The window runs in a program of its own, so that the command line starts
// without the toolkit and the libraries of a display.
#pragma once

// Replaces this process with the window program, given the same arguments
// and environment. Returns only when that program cannot be started: the exit
// status 1, with the reason on standard error.
int RunWindowProgram(char** argv);
