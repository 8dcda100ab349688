// Start and end of the windowing system, and the UI thread's loops.
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "platform/qt/layer.h"
#include "platform/win/msgbox.h"

namespace layer {
namespace {

QEventLoop* g_mainLoop = nullptr;
bool g_quitPosted = false;
int g_quitCode = 0;

bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace
}  // namespace layer

using namespace layer;

BOOL InitWindowSystem(LPCSTR programName) {
  if (!QApplication::instance()) {
    if (!HaveDisplay()) return FALSE;
    // The toolkit sees the program name and nothing else.
    static std::string name = programName && *programName ? programName : "orvel-diag";
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    new QApplication(argc, argv);
  }
  // The Wayland app_id: a desktop shell finds the program's entry by it.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVEL_APP_ID));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setFont(FontOf(DefaultGuiFont()));
  MarkUiThread();
  StartUiCallPump();
  InstallInputFilter();
  InstallAccessibility();
  InstallMessageBoxHandler();
  return TRUE;
}

void EndWindowSystem() {
  if (!QApplication::instance()) return;
  SetMessageBoxHandler(nullptr);
  DestroyAllWindows();
  StopUiCallPump();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete QApplication::instance();
}

int RunMessageLoop() {
  if (!IsUiThread()) return -1;
  if (!g_quitPosted) {
    QEventLoop loop;
    g_mainLoop = &loop;
    loop.exec();
    g_mainLoop = nullptr;
  }
  g_quitPosted = false;
  return g_quitCode;
}

void PostQuitMessage(int exitCode) {
  if (!IsUiThread()) return;
  g_quitPosted = true;
  g_quitCode = exitCode;
  if (g_mainLoop) g_mainLoop->quit();
}

void PumpWaitingMessages(int waitMs) {
  if (!IsUiThread()) return;
  QCoreApplication::processEvents();
  if (waitMs <= 0) return;
  QTimer timeout;
  timeout.setSingleShot(true);
  timeout.start(waitMs);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
