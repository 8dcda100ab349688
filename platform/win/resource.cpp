/*
 * Looks up dialogs, icons and strings by id in the tables of GetModuleResources; strings come from
 * a converted copy kept until exit, so the pointers handed out stay valid.
 */
#include "platform/win/resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/win/codepage.h"

namespace {

// The string table converted to code page 1250 once, on first use.
const std::map<UINT, std::string>& StringTable() {
  static const std::map<UINT, std::string> table = [] {
    std::map<UINT, std::string> t;
    // When an id repeats, the last text wins, whereas FindById returns the first match.
    for (const StringResource& s : GetModuleResources().strings) t[s.id] = Cp1250FromUtf8(s.text);
    return t;
  }();
  return table;
}

template <class Resource>
const Resource* FindById(std::span<const Resource> resources, UINT id) {
  const auto it = std::ranges::find(resources, id, &Resource::id);
  return it == resources.end() ? nullptr : &*it;
}

}  // namespace

const DialogResource* FindDialogResource(UINT id) { return FindById(GetModuleResources().dialogs, id); }

const IconResource* FindIconResource(UINT id) { return FindById(GetModuleResources().icons, id); }

LPCSTR FindStringResource(UINT id) {
  const auto& table = StringTable();
  const auto it = table.find(id);
  return it == table.end() ? nullptr : it->second.c_str();
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
  const char* text = FindStringResource(id);
  // A bufferMax of 0 must stop here, or bufferMax - 1 would become a huge size_t.
  if (!text || !buffer || bufferMax <= 0) return 0;
  // With bufferMax 5, "Cancel" gives n = 4: "Canc" is copied and buffer[4] takes the NUL.
  const size_t n = std::min(std::strlen(text), size_t(bufferMax - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return int(n);
}
