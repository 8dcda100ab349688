#include "platform/win/msgbox.h"

#include <atomic>
#include <cstdio>

#include "platform/win/window.h"

namespace {

// Without a windowing layer (a command-line test), the box goes to stderr.
int PrintMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  return IDOK;
}

std::atomic<MessageBoxHandler> g_handler{&PrintMessageBox};

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // A destroyed window owns no new box.
  if (owner && !IsWindow(owner)) return 0;
  return g_handler.load()(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return g_handler.exchange(handler ? handler : &PrintMessageBox);
}
