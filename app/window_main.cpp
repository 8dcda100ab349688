// The window program's entry: the class library runs the main dialog. The
// command line (main.cpp) starts this program whenever a window is asked for.
#include "platform/afx/winapp.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
