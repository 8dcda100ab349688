/*
 * Finds the program the desktop opens web addresses with and returns it as a Windows-style open
 * command in code page 1250. DefaultBrowserOpenCommand takes the XDG folders from the environment,
 * asks their mimeapps.list files in order for the http handler, and uses the first handler whose
 * desktop file exists. That file's Exec line is unescaped, split into words and put together again
 * under the platform's quoting rules, with %1 where the address goes. Nothing is kept between
 * calls, and an empty string means that no usable command was found.
 */
#include "platform/win/desktop_browser.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/win/codepage.h"

namespace {

// A variable that is set but empty counts as unset.
std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::vector<std::string> Split(std::string_view list, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are dropped: "a;;b;" gives a and b. After the last part `start` lies one past the
  // end, which stops the loop.
  while (start <= list.size()) {
    size_t end = list.find(separator, start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) parts.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The value of `key` in `group` of a desktop-entry style file.
std::optional<std::string> ReadKey(const std::string& path, std::string_view group, std::string_view key) {
  if (!IsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  bool inGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view l = Trim(line);
    if (l.starts_with('[')) {
      // The name must fill the brackets exactly, so a group whose name merely begins with `group`
      // does not match.
      inGroup = l.size() == group.size() + 2 && l.ends_with(']') && l.substr(1, group.size()) == group;
      continue;
    }
    // Only the first = divides, so a value may hold more of them. The first matching line wins,
    // and a key with a language suffix such as Name[cs] is a different key.
    const size_t eq = l.find('=');
    if (inGroup && eq != std::string_view::npos && Trim(l.substr(0, eq)) == key)
      return std::string(Trim(l.substr(eq + 1)));
  }
  return std::nullopt;
}

struct XdgDirs {
  std::vector<std::string> config;  // most important first
  std::vector<std::string> data;
};

XdgDirs Dirs() {
  const std::string home = Env("HOME", "");
  XdgDirs d;
  d.config.push_back(Env("XDG_CONFIG_HOME", home + "/.config"));
  for (std::string& dir : Split(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) d.config.push_back(std::move(dir));
  d.data.push_back(Env("XDG_DATA_HOME", home + "/.local/share"));
  for (std::string& dir : Split(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
    d.data.push_back(std::move(dir));
  return d;
}

// The mimeapps.list files in the order the desktop consults them.
std::vector<std::string> MimeappsLists(const XdgDirs& dirs) {
  std::vector<std::string> desktops = Split(Env("XDG_CURRENT_DESKTOP", ""), ':');
  for (std::string& name : desktops)
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> folders = dirs.config;
  for (const std::string& dir : dirs.data) folders.push_back(dir + "/applications");

  std::vector<std::string> lists;
  for (const std::string& folder : folders) {
    // In each folder the desktop's own file comes before the general one: for KDE,
    // kde-mimeapps.list and then mimeapps.list.
    for (const std::string& desktop : desktops) lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
  }
  return lists;
}

std::optional<std::string> FindDesktopFile(const XdgDirs& dirs, const std::string& id) {
  // An id with a slash is refused, so the lookup stays directly inside the applications folders.
  if (!id.ends_with(".desktop") || id.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& dir : dirs.data) {
    const std::string path = dir + "/applications/" + id;
    if (IsRegularFile(path)) return path;
  }
  return std::nullopt;
}

// A value's own escapes: \s \n \t \r \\.
std::string UnescapeValue(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, because ExecWords has escapes of its own to undo
      // afterwards: \" must reach it whole.
      default: out += '\\', out += v[i];
    }
  }
  return out;
}

// The Exec line's words: blanks separate, double quotes group, and inside
// them a backslash escapes " ` $ and itself.
std::vector<std::string> ExecWords(std::string_view exec) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    // Quotes may begin in mid-word: a"b c"d is the single word ab cd. An empty pair gives an empty
    // word, and an unclosed quote runs to the end of the line.
    while (i < exec.size() && exec[i] != ' ') {
      if (exec[i] != '"') {
        word += exec[i++];
        continue;
      }
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) ++i;
        word += exec[i];
      }
      if (i < exec.size()) ++i;  // the closing quote
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string QuoteArgument(std::string_view word) {
  // An empty word needs quotes too, or it would vanish from the command line.
  if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) return std::string(word);
  std::string q = "\"";
  size_t slashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes are plain except before a quote, where n of them become 2n+1: one backslash and
    // a quote turn into three backslashes and the quote.
    q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    q += c;
  }
  // Those at the end are doubled, so that the closing quote is not read as escaped.
  q.append(slashes * 2, '\\');
  return q + '"';
}

}  // namespace

// Example: browser --new %u becomes browser --new "%1". A word that is just %i disappears, while
// --icon=%i leaves --icon= behind. A % at the end of a word stays as it is.
std::string OpenCommandFromExec(std::string_view exec) {
  std::string command;
  for (const std::string& word : ExecWords(UnescapeValue(exec))) {
    std::string out;
    bool dropped = false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%' || i + 1 == word.size()) {
        out += word[i];
        continue;
      }
      const char code = word[++i];
      if (code == '%')
        out += '%';
      else if (std::strchr("uUfF", code))
        out += "%1";
      else
        dropped = true;
    }
    if (out.empty() && dropped) continue;  // a word made only of dropped field codes

    if (command.empty()) {
      // The program: blanks need quotes around it; a quote or a backslash in
      // it cannot be carried by the platform's rules for the program.
      if (out.empty() || out.find_first_of("\"\\") != std::string::npos) return "";
      command = out.find_first_of(" \t") == std::string::npos ? out : "\"" + out + "\"";
    } else {
      command += ' ';
      // A lone %1 holds no blank for QuoteArgument to see, but what replaces it may, so it is
      // quoted here.
      command += out == "%1" ? "\"%1\"" : QuoteArgument(out);
    }
  }
  return command;
}

std::string DefaultBrowserOpenCommand() {
  const XdgDirs dirs = Dirs();
  for (const std::string& list : MimeappsLists(dirs)) {
    const auto handlers = ReadKey(list, "Default Applications", "x-scheme-handler/http");
    if (!handlers) continue;
    for (const std::string& id : Split(*handlers, ';')) {
      const auto desktopFile = FindDesktopFile(dirs, std::string(Trim(id)));
      if (!desktopFile) continue;
      const auto exec = ReadKey(*desktopFile, "Desktop Entry", "Exec");
      bool exact = false;
      const std::string command = Cp1250FromUtf8(OpenCommandFromExec(exec.value_or("")), &exact);
      // The first handler with a desktop file decides, even if its Exec line gives no command. A
      // name that 1250 cannot hold would carry '?' and mean another program, so the answer is then
      // empty.
      return exact ? command : "";
    }
  }
  return "";
}
