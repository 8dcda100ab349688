// Start and end of the windowing system, and the UI thread's loops.
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/qt/accessibility.h"
#include "platform/qt/gdi.h"
#include "platform/qt/input.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_calls.h"
#include "platform/qt/window_system.h"
#include "platform/qt/windows.h"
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

// The window a property of type WINDOW names, or none.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return XCB_WINDOW_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// A running window manager names its check window on the root window, and
// the check window names itself (one left behind by a manager that ended
// does not).
bool X11WindowManagerRuns(xcb_connection_t* connection) {
  static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, sizeof kCheck - 1, kCheck);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return false;
  const xcb_window_t check = WindowProperty(connection, screen->root, atom->atom);
  return check != XCB_WINDOW_NONE && WindowProperty(connection, check, atom->atom) == check;
}

}  // namespace

void InstallToolkitTranslation(const QLocale& locale) {
  static QTranslator translator;
  if (translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
  else
    QCoreApplication::removeTranslator(&translator);
}

bool DesktopPlacesWindows() {
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    return x11->connection() && X11WindowManagerRuns(x11->connection());
  // Wayland's compositor always does; the offscreen test platform has no desktop.
  return QGuiApplication::platformName() != QLatin1String("offscreen");
}

}  // namespace layer

using namespace layer;

namespace {

BOOL StartWindowSystem(LPCSTR programName) {
  if (!QApplication::instance()) {
    // The toolkit sees the program name and nothing else.
    static std::string name = programName && *programName ? programName : "orvel-diag";
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    new QApplication(argc, argv);
  }
  // The Wayland app_id: a desktop shell finds the program's entry by it.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVEL_APP_ID));
  InstallToolkitTranslation(QLocale::system());
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setFont(FontOf(DefaultGuiFont()));
  MarkUiThread();
  StartUiCallPump();
  InstallInputFilter();
  InstallAccessibility();
  InstallMessageBoxHandler();
  return TRUE;
}

}  // namespace

BOOL InitWindowSystem(LPCSTR programName) {
  if (!QApplication::instance() && !HaveDisplay()) return FALSE;
  return StartWindowSystem(programName);
}

BOOL InitOffscreenWindowSystem(LPCSTR programName) {
  if (!QApplication::instance()) {
    // Whatever the session offers: no display is opened, and no desktop's
    // theme, which could look for one, is loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    // Nothing is shown, so the toolkit's remarks about its surroundings (no
    // runtime folder, say) concern nobody; its failures still go out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
      if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    });
  }
  return StartWindowSystem(programName);
}

void EndWindowSystem() {
  UiThreadOnly([] {
    if (!QApplication::instance()) return;
    SetMessageBoxHandler(nullptr);
    DestroyAllWindows();
    StopUiCallPump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete QApplication::instance();
  });
}

int RunMessageLoop() {
  return UiThreadOnly(-1, [] {
    if (!g_quitPosted) {
      QEventLoop loop;
      g_mainLoop = &loop;
      loop.exec();
      g_mainLoop = nullptr;
    }
    g_quitPosted = false;
    return g_quitCode;
  });
}

void PostQuitMessage(int exitCode) {
  UiThreadOnly([&] {
    g_quitPosted = true;
    g_quitCode = exitCode;
    if (g_mainLoop) g_mainLoop->quit();
  });
}

void PumpWaitingMessages(int waitMs) {
  UiThreadOnly([&] {
    QCoreApplication::processEvents();
    if (waitMs <= 0) return;
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.start(waitMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  });
}
