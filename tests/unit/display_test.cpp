// Whether the display the environment names can show windows, asked before
// the toolkit starts (which aborts the program when none of its platforms
// can). A listening socket stands in for a live compositor; a socket nobody
// listens on any more, for one that has gone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/qt/window_system.h"
#include "tests/support/tempdir.h"

namespace {

// SetUp, TearDown and the loop over the cases all work from this list. A variable that a new case
// sets must be added here, or its value stays for the cases and tests after it.
const char* const kVariables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                  "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"};

// A Unix socket at `path`, listening while the object lives unless told
// to stop at once (which leaves the file of a compositor that has gone).
class SocketAt {
 public:
  // The path and its closing NUL must fit into sun_path, which is a short fixed array. bind
  // creates the socket file and close does not remove it, so with listening false the file stays
  // behind and connecting to it is refused.
  SocketAt(const std::string& path, bool listening) {
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    // Nothing here ever accepts. The kernel completes a connection to a listening Unix socket by
    // itself and queues it, which is enough to look like a live compositor.
    EXPECT_EQ(listen(m_fd, 4), 0);
    if (!listening) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~SocketAt() {
    if (m_fd >= 0) close(m_fd);
  }
  // A copy would hold the same descriptor and close it a second time, perhaps after the number had
  // been given to something else.
  SocketAt(const SocketAt&) = delete;
  SocketAt& operator=(const SocketAt&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd = -1;
};

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      // The value is copied into a string before unsetenv, since the pointer from getenv need not
      // stay valid once the environment changes.
      if (const char* value = getenv(name)) m_saved[name] = value;
      unsetenv(name);
    }
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : kVariables) {
      // A name missing from m_saved was not set before the test and is unset again. One that was
      // set but empty is in the map and comes back empty, so the two states stay distinct.
      if (const auto it = m_saved.find(name); it != m_saved.end()) {
        setenv(name, it->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

  TempDir m_dir;
  std::map<std::string, std::string> m_saved;
};

// A display number no X server has taken.
std::string DisplayOfNoServer() {
  // Both the socket and the lock file must be absent, as either one may mark a number as taken.
  // With neither present for 90 the answer is ":90"; if one exists, 91 is tried next, with no
  // upper limit.
  for (int n = 90;; ++n) {
    const std::string number = std::to_string(n);
    if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 && access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
      return ":" + number;
  }
}

TEST_F(Display, AnswersOnlyWhereAPlatformTheToolkitTriesCanShowWindows) {
  // The three sockets must outlive the loop below, since the destructor stops a live one from
  // listening.
  const SocketAt live(m_dir.path() + "/wayland-live", true);
  const SocketAt gone(m_dir.path() + "/wayland-gone", false);
  const SocketAt liveDefault(m_dir.path() + "/wayland-0", true);
  const std::string nothing = DisplayOfNoServer();
  // The bare number works as a handed-down socket because the check runs in this same process. The
  // check must leave the descriptor open: later cases still connect to wayland-live.
  const std::string handed = std::to_string(live.fd());

  struct Case {
    const char* what;
    // Variables not named here are unset for the case, except XDG_RUNTIME_DIR, which then points
    // to the folder with the sockets.
    std::map<std::string, std::string> environment;
    bool answers;
  };
  // QT_QPA_PLATFORM is a list tried in order. "Wayland-EGL:option;xcb" splits at the semicolon,
  // loses its arguments after the colon and matches whatever its case, so the live compositor
  // answers. With "xcb;wayland" the X server fails first and the second entry decides. The
  // offscreen platform needs no display, so it answers even beside a DISPLAY without a server.
  const Case cases[] = {
      // wayland-0 listens, but nothing says that this is a Wayland session.
      {"nothing named", {}, false},
      {"an empty DISPLAY", {{"DISPLAY", ""}}, false},
      {"DISPLAY at no server", {{"DISPLAY", nothing}}, false},
      {"X11 asked for, DISPLAY at no server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", nothing}}, false},
      {"a compositor that has gone", {{"WAYLAND_DISPLAY", "wayland-gone"}}, false},
      {"a compositor that has gone, DISPLAY at no server",
       {{"WAYLAND_DISPLAY", "wayland-gone"}, {"DISPLAY", nothing}},
       false},
      {"a compositor socket that does not exist", {{"WAYLAND_DISPLAY", "wayland-none"}}, false},
      {"a gone compositor by its path", {{"WAYLAND_DISPLAY", m_dir.path() + "/wayland-gone"}}, false},
      {"an empty WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", ""}}, false},
      {"WAYLAND_DISPLAY without a runtime folder", {{"WAYLAND_DISPLAY", "wayland-live"}, {"XDG_RUNTIME_DIR", ""}}, false},
      // A socket handed down is used instead of WAYLAND_DISPLAY's.
      {"a handed-down descriptor that is not open",
       {{"WAYLAND_SOCKET", "987654"}, {"WAYLAND_DISPLAY", "wayland-live"}},
       false},
      {"Wayland asked for, its compositor gone",
       {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-gone"}},
       false},

      {"a live compositor", {{"WAYLAND_DISPLAY", "wayland-live"}}, true},
      {"a live compositor, DISPLAY at no server", {{"WAYLAND_DISPLAY", "wayland-live"}, {"DISPLAY", nothing}}, true},
      {"a live compositor by its path", {{"WAYLAND_DISPLAY", m_dir.path() + "/wayland-live"}}, true},
      {"a Wayland session on the default socket", {{"XDG_SESSION_TYPE", "wayland"}}, true},
      {"a handed-down compositor socket", {{"WAYLAND_SOCKET", handed}, {"WAYLAND_DISPLAY", "wayland-gone"}}, true},
      {"Wayland asked for with arguments, then X11",
       {{"QT_QPA_PLATFORM", "Wayland-EGL:option;xcb"}, {"WAYLAND_DISPLAY", "wayland-live"}, {"DISPLAY", nothing}},
       true},
      {"X11 asked for, then Wayland",
       {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"WAYLAND_DISPLAY", "wayland-live"}, {"DISPLAY", nothing}},
       true},
      {"offscreen, nothing named", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {"offscreen, DISPLAY at no server", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", nothing}}, true},
      {"X11 asked for, then offscreen", {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", nothing}}, true},
  };
  for (const Case& c : cases) {
    // The previous case's variables are cleared first. XDG_RUNTIME_DIR is skipped because the next
    // statement overwrites it anyway, undoing a case that had emptied it. The case's own values
    // come last so that they can replace that default.
    for (const char* name : kVariables) {
      if (std::strcmp(name, "XDG_RUNTIME_DIR") != 0) unsetenv(name);
    }
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    for (const auto& [name, value] : c.environment) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(layer::DisplayAnswers(), c.answers) << c.what;
  }
}

}  // namespace
