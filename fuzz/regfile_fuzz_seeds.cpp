// Writes the seed corpus of regfile_fuzz into the folder given: registry
// files of both headers with every kind of value, in UTF-8 and UTF-16.
#include <string>

#include "fuzz/seed_corpus.h"

using namespace std::string_literals;

namespace {

// ASCII text as UTF-16LE with a byte-order mark.
std::string Wide(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

const std::string kExample =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
    "\"CommonFilesDir\"=\"/opt/orvel/common\"\n\n"
    "; optional: what opens the support link when the desktop cannot\n"
    "[HKEY_CLASSES_ROOT\\.htm]\n@=\"htmlfile\"\n"
    "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\n"
    "@=\"\\\"/usr/bin/firefox\\\" \\\"%1\\\"\"\n";

const std::string kSeeds[] = {
    kExample,
    Wide(kExample),
    "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
    "[HKLM\\Software\\\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD]\r\n"
    "\"N\xC3\xA1zev\"=\"k\xC5\xAF\xC5\x88 \xE6\x97\xA5\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
    "\"Multi\"=hex(7):61,00,00,00,62,00,00,\\\r\n  00,00,00\r\n"
    "\"Bytes\"=hex:00,4a,ff\r\n",
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Typed]\n"
    "\"Expand\"=hex(2):25,41,25,00\n\"Empty\"=hex:\n@=\"default \\\\ \\\"quoted\\\"\"\n",
    "Windows Registry Editor Version 5.00\n\n"
    "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\n[HKEY_USERS\\Unknown]\n\"x\"=\"y\"\n"
    "[HKCR\\a\\\\b]\n\"open=\"unterminated\n\"n\"=dword:123456789\n\"h\"=hex(zz):00\n"
    "[HKCU\\" + std::string(40, 'k') + "\\" + std::string(40, 'k') + "]\n@=\"deep\"\n"s,
};

}  // namespace

int main(int argc, char** argv) { return WriteSeedCorpus(argc, argv, kSeeds); }
