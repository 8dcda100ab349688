/*
 * Checks how the desktop's choice of web browser becomes a registered open command. A table first
 * drives the translation of Exec lines by itself and splits each result again. The fixture then
 * points the XDG variables into a temporary folder, where tests write .desktop entries and
 * mimeapps.list files and ask for the default browser's command. The last test reads the same
 * command through the registry calls, where it shows up only while the named registry file is
 * absent. The environment belongs to the whole process, so these tests depend on SetUp and
 * TearDown around them and cannot run in parallel threads.
 */
#include "platform/win/desktop_browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/win/registry.h"
#include "platform/win/shell.h"
#include "tests/support/tempdir.h"

namespace {

using Words = std::vector<std::string>;

TEST(OpenCommandFromExec, WritesTheExecLineAsARegisteredCommand) {
  struct Case {
    const char* exec;
    const char* command;
    Words words;  // what the command line splits into again
  };
  // A field code standing alone becomes a quoted "%1", while one inside a word is replaced in
  // place, so --url=%u gives --url=%1. Codes with no counterpart vanish: a word made only of them
  // is dropped, but --class=%c%k keeps its --class= part. Backslashes are reduced twice inside
  // quotes: four in the file become two by the file's escapes, then one by the Exec quoting.
  const Case cases[] = {
      {"web %u", R"(web "%1")", {"web", "%1"}},
      {"/usr/bin/web --new-window %U --private", R"(/usr/bin/web --new-window "%1" --private)",
       {"/usr/bin/web", "--new-window", "%1", "--private"}},
      {R"("/opt/web browser/web" %f)", R"("/opt/web browser/web" "%1")", {"/opt/web browser/web", "%1"}},
      {"web %i %c %k %F", R"(web "%1")", {"web", "%1"}},
      {"web --class=%c%k %u", R"(web --class= "%1")", {"web", "--class=", "%1"}},
      {"web --url=%u", "web --url=%1", {"web", "--url=%1"}},
      {"web 100%% %u", R"(web 100% "%1")", {"web", "100%", "%1"}},
      // The file's escapes, then the Exec line's quoting, then the platform's.
      {R"(web "a b\\\\c" %u)", R"(web "a b\c" "%1")", {"web", R"(a b\c)", "%1"}},
      {R"(web "say \\"hi\\"" %u)", R"(web "say \"hi\"" "%1")", {"web", R"(say "hi")", "%1"}},
      {R"(web "ends with\\\\")", R"(web "ends with\\")", {"web", R"(ends with\)"}},
      {R"(web trailing\\)", R"(web trailing\)", {"web", R"(trailing\)"}},
      {R"(web "")", R"(web "")", {"web", ""}},
      {"web", "web", {"web"}},
      // Nothing to run, or a program the platform's rules cannot carry.
      {"", "", {}},
      {"%i %c", "", {}},
      {R"("/opt/we\\"b" %u)", "", {}},
      {R"(/opt/we\\\\b %u)", "", {}},
  };
  for (const Case& c : cases) {
    const std::string command = OpenCommandFromExec(c.exec);
    EXPECT_EQ(command, c.command) << c.exec;
    // Splitting the command again proves that its quoting survives the platform's own parser,
    // which comparing the text alone would not show. A refused line gives an empty command, and
    // that must split into no words.
    EXPECT_EQ(SplitCommandLine(command), c.words) << c.exec;
  }
}

// A desktop of its own: every XDG folder inside a temporary one.
class DefaultBrowser : public ::testing::Test {
 protected:
  // Set puts the temporary folder before the start of a value only, so the second folder of
  // XDG_DATA_DIRS has to be spelled out in full. XDG_CURRENT_DESKTOP holds names and no path,
  // hence the plain setenv.
  void SetUp() override {
    Set("HOME", "home");
    Set("XDG_CONFIG_HOME", "config");
    Set("XDG_CONFIG_DIRS", "etc-xdg");
    Set("XDG_DATA_HOME", "data");
    Set("XDG_DATA_DIRS", "share1:" + m_dir.path() + "/share2");
    setenv("XDG_CURRENT_DESKTOP", "ORVEL:GNOME", 1);
  }
  void TearDown() override {
    // ORVEL_REGISTRY is cleared too, although SetUp does not set it: the registry test does, and
    // its value would otherwise carry over into later tests.
    for (const char* name :
         {"ORVEL_REGISTRY", "HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
      unsetenv(name);
  }
  void Set(const char* name, const std::string& relative) {
    setenv(name, (relative.starts_with('/') ? relative : m_dir.path() + "/" + relative).c_str(), 1);
  }
  void Write(const std::string& relative, const std::string& text) { m_dir.Write(relative, text); }
  // The Exec text goes into the file unchanged, so a caller must write any escapes the desktop
  // file format needs. Using the same folder and id again replaces the entry, which the code page
  // test relies on.
  void App(const std::string& folder, const std::string& id, const std::string& exec) {
    Write(folder + "/applications/" + id, "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec + "\n");
  }
  // The text/html line is a decoy: an answer of other.desktop would mean that the wrong key was
  // read. The spaces around the second equals sign check that they are not taken as part of the
  // key or the handler.
  static std::string List(const std::string& handlers) {
    return "[Default Applications]\ntext/html=other.desktop\nx-scheme-handler/http = " + handlers + "\n";
  }

  TempDir m_dir;
};

TEST_F(DefaultBrowser, FirstInstalledHandlerOfTheUsersList) {
  App("share2", "web.desktop", "/usr/bin/web %u");
  App("data", "other.desktop", "other %u");
  // Several wrong answers are on offer before the right one. The added association does not count
  // as a default, missing.desktop is not installed, and the third name is a path instead of an id.
  // Only web.desktop is left, found in the last data folder.
  Write("config/mimeapps.list", "[Added Associations]\nx-scheme-handler/http=other.desktop;\n" +
                                    List("missing.desktop;../data/applications/other.desktop;web.desktop;"));
  EXPECT_EQ(DefaultBrowserOpenCommand(), R"(/usr/bin/web "%1")");
}

// The lists are added from the weakest to the strongest and none is removed, so the answer changes
// only if the new list outranks those already there: data folder, system configuration, user
// configuration, then the user's list for the current desktop.
TEST_F(DefaultBrowser, ListsAreConsultedInTheDesktopsOrder) {
  App("share1", "a.desktop", "a %u");
  App("share1", "b.desktop", "b %u");
  App("share1", "c.desktop", "c %u");
  App("share1", "d.desktop", "d %u");
  Write("share2/applications/mimeapps.list", List("d.desktop"));
  EXPECT_EQ(DefaultBrowserOpenCommand(), R"(d "%1")");
  Write("etc-xdg/mimeapps.list", List("c.desktop"));
  EXPECT_EQ(DefaultBrowserOpenCommand(), R"(c "%1")");
  Write("config/mimeapps.list", List("b.desktop"));
  EXPECT_EQ(DefaultBrowserOpenCommand(), R"(b "%1")");
  // The prefix is the second name in ORVEL:GNOME, in lower case. No list exists for the first
  // name, so the search has to go on to the next one.
  Write("config/gnome-mimeapps.list", List("a.desktop"));
  EXPECT_EQ(DefaultBrowserOpenCommand(), R"(a "%1")");
}

TEST_F(DefaultBrowser, NoneWithoutAnInstalledHandler) {
  EXPECT_EQ(DefaultBrowserOpenCommand(), "");
  Write("config/mimeapps.list", List("missing.desktop"));
  EXPECT_EQ(DefaultBrowserOpenCommand(), "");
  Write("config/mimeapps.list", "[Added Associations]\nx-scheme-handler/http=web.desktop;\n");
  App("share1", "web.desktop", "web %u");
  EXPECT_EQ(DefaultBrowserOpenCommand(), "");
}

TEST_F(DefaultBrowser, TheCommandIsInCodePage1250OrNone) {
  Write("config/mimeapps.list", List("web.desktop"));
  App("share1", "web.desktop", "/opt/prohlížeč/web %u");
  // These bytes are í, ž and č in code page 1250. The literal is split after \x9E because the
  // following e is a hexadecimal digit and would be read as part of the escape.
  EXPECT_EQ(DefaultBrowserOpenCommand(), "/opt/prohl\xED\x9E" "e\xE8/web \"%1\"");
  // Code page 1250 has no such characters, so the whole command is given up instead of being
  // returned with substitutes that name another path.
  App("share1", "web.desktop", "/opt/浏览器/web %u");
  EXPECT_EQ(DefaultBrowserOpenCommand(), "");
}

// The default value of HKEY_CLASSES_ROOT\subKey, or "(none)".
std::string ClassesDefault(const char* subKey) {
  char value[MAX_PATH];
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, subKey, value, &size) != ERROR_SUCCESS) return "(none)";
  // On success size counts the closing NUL: "htmlfile" gives 9, of which 8 characters are kept.
  // The check for zero keeps the subtraction from going negative and turning into a huge length.
  return std::string(value, size_t(size > 0 ? size - 1 : 0));
}

TEST_F(DefaultBrowser, IsTheRegistrysWebPageCommandOnlyWhenThereIsNoRegistryFile) {
  Write("config/mimeapps.list", List("web.desktop"));
  App("share1", "web.desktop", "\"/opt/web browser/web\" --new-window %u");

  setenv("ORVEL_REGISTRY", (m_dir.path() + "/absent.reg").c_str(), 1);
  EXPECT_EQ(ClassesDefault(".htm"), "htmlfile");
  EXPECT_EQ(ClassesDefault("htmlfile\\shell\\open\\command"), R"("/opt/web browser/web" --new-window "%1")");

  // A registry file that exists is used alone: .htm is gone although web.desktop is still the
  // default browser.
  setenv("ORVEL_REGISTRY", m_dir.Write("registry.reg", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.txt]\n@=\"txtfile\"\n").c_str(), 1);
  EXPECT_EQ(ClassesDefault(".htm"), "(none)");
  EXPECT_EQ(ClassesDefault(".txt"), "txtfile");

  // No browser, no ".htm".
  setenv("ORVEL_REGISTRY", (m_dir.path() + "/absent.reg").c_str(), 1);
  Write("config/mimeapps.list", List("missing.desktop"));
  EXPECT_EQ(ClassesDefault(".htm"), "(none)");
  EXPECT_EQ(ClassesDefault("htmlfile\\shell\\open\\command"), "(none)");
}

}  // namespace
