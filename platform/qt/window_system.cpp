// Start and end of the windowing system, and the UI thread's loops.
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

bool SetAndNotEmpty(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Whether the X server that DISPLAY names completes a connection; the
// connection is handed to `keep` where given, else closed.
bool XServerAnswers(xcb_connection_t** keep) {
  if (!SetAndNotEmpty("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return false;
  }
  if (keep)
    *keep = connection;
  else
    xcb_disconnect(connection);
  return true;
}

// Whether a compositor takes a connection where a Wayland client connects:
// a socket handed down in WAYLAND_SOCKET, else WAYLAND_DISPLAY (wayland-0
// when unset), under XDG_RUNTIME_DIR unless it is a path of its own.
bool WaylandCompositorAnswers() {
  if (const char* handed = std::getenv("WAYLAND_SOCKET")) {
    char* end = nullptr;
    const long fd = std::strtol(handed, &end, 10);
    return end != handed && *end == '\0' && fd >= 0 && fd <= 0x7FFFFFFF && fcntl(int(fd), F_GETFD) != -1;
  }
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name) name = "wayland-0";
  if (!*name) return false;
  std::string path = name;
  if (path.front() != '/') {
    if (!SetAndNotEmpty("XDG_RUNTIME_DIR")) return false;
    path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answers;
}

// The platforms the toolkit tries, in its order: those QT_QPA_PLATFORM
// lists (each maybe followed by ":arguments"), else Wayland where the
// environment points at a Wayland session, then X11.
std::vector<std::string> PlatformsTried() {
  std::vector<std::string> names;
  if (SetAndNotEmpty("QT_QPA_PLATFORM")) {
    std::string_view list = std::getenv("QT_QPA_PLATFORM");
    while (!list.empty()) {
      const size_t end = std::min(list.find(';'), list.size());
      std::string name(list.substr(0, std::min(list.find(':'), end)));
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (!name.empty()) names.push_back(name);
      list.remove_prefix(std::min(end + 1, list.size()));
    }
    return names;
  }
  const char* session = std::getenv("XDG_SESSION_TYPE");
  if (std::getenv("WAYLAND_DISPLAY") || (session && std::string_view(session) == "wayland")) names.push_back("wayland");
  names.push_back("xcb");
  return names;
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

bool AnyDisplayAnswers(xcb_connection_t** keep) {
  for (const std::string& platform : PlatformsTried()) {
    if (platform == "xcb") {
      if (XServerAnswers(keep)) return true;
    } else if (platform.starts_with("wayland")) {
      if (WaylandCompositorAnswers()) return true;
    } else {
      return true;  // offscreen, a framebuffer, ...: nothing outside to ask beforehand
    }
  }
  return false;
}

}  // namespace

bool DisplayAnswers() { return AnyDisplayAnswers(nullptr); }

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

BOOL InitWindowSystem(LPCSTR programName) {
  if (!QApplication::instance()) {
    // A display that does not answer would make the toolkit abort. The X
    // connection of the look stays open until the toolkit has its own: an
    // X server whose last client leaves resets, refusing connections a
    // moment, and on a bare server the look is that last client.
    xcb_connection_t* look = nullptr;
    if (!AnyDisplayAnswers(&look)) return FALSE;
    // The toolkit sees the program name and nothing else.
    static std::string name = programName && *programName ? programName : "orvel-diag";
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    new QApplication(argc, argv);
    if (look) xcb_disconnect(look);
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
