// The desktop's beep.
#include <QApplication>

#include <atomic>

#include "platform/win/msgbox.h"
#include "platform/win/window.h"

namespace {

// Routes MessageBeep through a replaceable handler held in an atomic; setting null puts back the
// desktop's beep, which sounds only on the UI thread.
BOOL DesktopBeep(UINT) {
  if (!IsUiThread()) return FALSE;
  QApplication::beep();
  return TRUE;
}

std::atomic<MessageBeepHandler> g_beep{&DesktopBeep};

}  // namespace

BOOL MessageBeep(UINT type) { return g_beep.load()(type); }

MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler) {
  return g_beep.exchange(handler ? handler : &DesktopBeep);
}
