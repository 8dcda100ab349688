// Menus: a window's system menu, the items appended to it, and the popup that
// shows it (the desktop's own window menu cannot be extended).
#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <unordered_set>

#include "platform/qt/menus.h"
#include "platform/qt/text.h"
#include "platform/qt/windows.h"
#include "platform/win/codepage.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

struct MenuItem {
  UINT flags;
  UINT_PTR id;
  std::string text;  // code page 1250
};
struct MenuObject {
  std::vector<MenuItem> items;
};

// A menu handle is the address of its MenuObject. Handles are looked up here by value before being
// dereferenced, so a null, foreign or already destroyed one is refused without touching memory.
std::unordered_set<const void*> g_menus;

MenuObject* MenuOf(HMENU menu) {
  return g_menus.count(menu) ? reinterpret_cast<MenuObject*>(menu) : nullptr;
}

// By position, separators count as entries; by id they are skipped, and the first of several
// entries with the same id wins. The result points into the vector, so it must not be kept across
// an AppendMenuA, which may move the items.
const MenuItem* ItemOf(HMENU menu, UINT item, UINT flags) {
  MenuObject* m = MenuOf(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
  const auto it = std::find_if(m->items.begin(), m->items.end(),
                               [&](const MenuItem& i) { return !(i.flags & MF_SEPARATOR) && i.id == item; });
  return it == m->items.end() ? nullptr : &*it;
}

}  // namespace

// The platform's own entry of a dialog's system menu.
HMENU CreateSystemMenu() {
  auto* menu = new MenuObject{{{MF_STRING, SC_CLOSE, "Zavřít"_cp1250}}};
  g_menus.insert(menu);
  return reinterpret_cast<HMENU>(menu);
}

void DestroyMenuObject(HMENU menu) {
  if (MenuObject* m = MenuOf(menu)) {
    g_menus.erase(m);
    delete m;
  }
}

void ShowSystemMenu(HWND window, QPoint globalPos, bool byKeyboard) {
  WindowRecord* w = Find(window);
  // A popup already on screen keeps its place and this request is dropped.
  if (!w || !w->widget || QApplication::activePopupWidget()) return;
  // Creates the menu on first use; a window without WS_SYSMENU gives null and shows nothing.
  MenuObject* m = MenuOf(GetSystemMenu(window, FALSE));
  if (!m) return;
  auto* popup = new QMenu(w->widget);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuItem& item : m->items) {
    if (item.flags & MF_SEPARATOR) {
      popup->addSeparator();
      continue;
    }
    // The access key is marked with '&' here as there.
    QAction* action = popup->addAction(ToQString(item.text));
    action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    const WPARAM command = item.id;
    // Each coordinate keeps its low 16 bits, x in the low word: (-10, 20) travels as 0x0014FFF6,
    // so a receiver must sign-extend to get -10 back.
    const LPARAM where = MAKELPARAM(WORD(globalPos.x()), WORD(globalPos.y()));
    // Queued, so that the command (the About box's modal loop) runs after the
    // popup has gone; a window destroyed meanwhile answers nothing.
    QObject::connect(action, &QAction::triggered, qApp, [window, command, where] {
      QMetaObject::invokeMethod(
          qApp, [=] { SendMessageA(window, WM_SYSCOMMAND, command, where); }, Qt::QueuedConnection);
    });
  }
  // Never empty: the menu keeps its Close entry.
  popup->popup(globalPos);
  // popup() returns at once, so the highlight is set on a menu already showing. Greyed entries and
  // separators are passed over.
  if (byKeyboard)
    for (QAction* action : popup->actions())
      if (action->isEnabled() && !action->isSeparator()) {
        popup->setActiveAction(action);
        break;
      }
}

}  // namespace layer

using namespace layer;

HMENU GetSystemMenu(HWND window, BOOL revert) {
  return UiThreadOnly(window, [&](WindowRecord& w) -> HMENU {
    if (!(w.style & WS_SYSMENU)) return nullptr;
    if (revert) {
      DestroyMenuObject(w.systemMenu);
      // Without this reset the next call would hand out the deleted menu. Cleared, it builds a new
      // one holding Close alone, the appended entries gone.
      w.systemMenu = nullptr;
      return nullptr;
    }
    if (!w.systemMenu) w.systemMenu = CreateSystemMenu();
    return w.systemMenu;
  });
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  return UiThreadOnly([&]() -> BOOL {
    MenuObject* m = MenuOf(menu);
    if (!m) return FALSE;
    // The text is copied, so the caller may reuse its buffer. A separator or a null text is stored
    // as an empty string.
    m->items.push_back({flags, idNewItem, (flags & MF_SEPARATOR) || !newItem ? std::string() : std::string(newItem)});
    return TRUE;
  });
}

int GetMenuItemCount(HMENU menu) {
  return UiThreadOnly(-1, [&] {
    MenuObject* m = MenuOf(menu);
    return m ? int(m->items.size()) : -1;
  });
}

UINT GetMenuItemID(HMENU menu, int position) {
  return UiThreadOnly(UINT(-1), [&] {
    const MenuItem* item = position < 0 ? nullptr : ItemOf(menu, UINT(position), MF_BYPOSITION);
    if (!item) return UINT(-1);
    // A separator answers 0, a position outside the menu 0xFFFFFFFF.
    return (item->flags & MF_SEPARATOR) ? 0 : UINT(item->id);
  });
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  return UiThreadOnly(UINT(-1), [&] {
    const MenuItem* i = ItemOf(menu, item, flags);
    // The flags come back as they were appended. Close has MF_STRING, which is 0, so 0 is a valid
    // state and not a failure.
    return i ? i->flags : UINT(-1);
  });
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags) {
  return UiThreadOnly([&] {
    const MenuItem* i = ItemOf(menu, item, flags);
    if (!i) return 0;
    // Without a buffer the answer is the length in bytes, terminator excluded: 6 for "Zavřít".
    if (!buffer || bufferMax <= 0) return int(i->text.size());
    return int(CopyToBuffer(i->text, buffer, size_t(bufferMax)));
  });
}
