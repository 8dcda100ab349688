// The class library's entry point.
#pragma once

int AfxWinMain(int argc, char** argv);
