// The process entry point hands over to the class library's. Arguments are
// not passed on: the application takes no command line.
#include "platform/afx/winapp.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
