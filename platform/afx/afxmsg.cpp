/*
 * Supplies message boxes with their defaults: the owner is an atomic handle that threads share
 * without a lock, the caption the executable's stem, computed once and kept so its pointer stays
 * valid.
 */
#include "platform/afx/afxmsg.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

std::atomic<HWND> g_mainHwnd{nullptr};

}  // namespace

std::string AfxExecutablePath() {
  char path[4096];
  // readlink writes no NUL, so n gives the length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string("orvel-diag");
}

LPCSTR AfxGetAppTitle() {
  static const std::string title = std::filesystem::path(AfxExecutablePath()).stem().string();
  return title.c_str();
}

HWND AfxGetMainHwnd() { return g_mainHwnd.load(); }
void AfxSetMainHwnd(HWND window) { g_mainHwnd.store(window); }

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  return MessageBoxA(AfxGetMainHwnd(), text, AfxGetAppTitle(), type);
}
