// Writes the demo setup the run command starts the application on: a
// registry file naming a Common Files folder whose "Dezadovu Shared" holds a
// few PE files of different versions, a file without a version resource and
// a subfolder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/pe_writer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = fs::absolute(argv[1]);
  const fs::path shared = root / "common" / "Dezadovu Shared";
  std::error_code ec;
  fs::create_directories(shared / "Doplňky", ec);

  struct Component {
    const char* name;
    bool pe32plus;
    std::array<std::uint16_t, 4> version;
  } components[] = {
      {"orvel-core.dll", false, {2, 4, 1, 310}},
      {"orvel-ui.dll", false, {2, 4, 0, 288}},
      {"orvel-net64.dll", true, {1, 9, 12, 5}},
      {"orvel-update.exe", false, {3, 0, 0, 17}},
      {"Tisk a náhledy.dll", false, {1, 0, 0, 0}},
  };
  bool ok = !ec;
  for (const Component& c : components) {
    PeImage pe;
    pe.pe32plus = c.pe32plus;
    pe.fileVersion = c.version;
    pe.productVersion = {c.version[0], c.version[1], 0, 0};
    ok = WritePeFile((shared / c.name).string(), pe) && ok;
  }
  std::ofstream(shared / "čtěte mě.txt") << "Sdílené součásti ORVEL.\n";
  std::ofstream(shared / "Doplňky" / "plugin.dll") << "never listed: it is in a subfolder\n";

  // The registry file's string escapes: backslash and double quote.
  std::string common;
  for (char c : (root / "common").string()) {
    if (c == '\\' || c == '"') common += '\\';
    common += c;
  }
  std::ofstream reg(root / "registry.reg");
  reg << "Windows Registry Editor Version 5.00\n\n"
      << "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
      << "\"CommonFilesDir\"=\"" << common << "\"\n";
  ok = ok && reg.good();
  if (!ok) std::fprintf(stderr, "%s: could not write the demo setup in %s\n", argv[0], root.c_str());
  return ok ? 0 : 1;
}
