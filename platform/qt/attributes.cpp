// What a window is and how it relates to others: its longs, its parent,
// owner, children and siblings (platform/win/window.h; the narrower calls
// over the longs and the text: win/window_text.cpp).
#include <algorithm>

#include "platform/qt/windows.h"

using namespace layer;

// Reads and changes what a window's record holds by running a lambda on that record through
// AnyThread; PassOnMessages alone goes through UiThreadOnly. Relations are kept as handles, so a
// parent or child is looked up with Find before its record is used. An index or relation that is
// not handled gives 0 or null.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  return AnyThread(window, [&](WindowRecord& w) -> LONG_PTR {
    switch (index) {
      case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w.proc);
      case GWLP_ID: return w.id;
      case GWL_STYLE: return LONG(w.style);
      case GWL_EXSTYLE: return LONG(w.exStyle);
      case GWLP_USERDATA: return w.userData;
      default: return 0;
    }
  });
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return AnyThread(window, [&](WindowRecord& w) -> LONG_PTR {
    LONG_PTR old = 0;
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w.proc);
        // A null procedure is not stored; the call then only reads the current one.
        if (value) {
          w.proc = reinterpret_cast<WNDPROC>(value);
          // The flag is true when the class's own procedure is back in place, which tells the end
          // of a replacement from its start.
          ProcedureReplaced(window, w.proc == w.cls->proc);
        }
        return old;
      case GWLP_ID: old = w.id; w.id = int(value); return old;
      case GWLP_USERDATA: old = w.userData; w.userData = value; return old;
      case GWL_STYLE:
      case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? w.style : w.exStyle;
        // Styles are 32 bits wide: the old value is sign-extended on return, so one with WS_POPUP
        // (0x80000000) comes back negative.
        old = LONG(std::exchange(field, DWORD(value)));
        // Sent after the field has changed, so that the procedure reads the new style.
        SendMessageA(window, WM_STYLECHANGED, WPARAM(index), 0);
        return old;
      }
      default: return 0;
    }
  });
}

HWND GetParent(HWND window) {
  return AnyThread(window, [&](WindowRecord& w) -> HWND {
    return (w.style & WS_CHILD) ? w.parent : w.owner;
  });
}

HWND GetWindow(HWND window, UINT relation) {
  return AnyThread(window, [&](WindowRecord& w) -> HWND {
    if (relation == GW_CHILD) return w.children.empty() ? nullptr : w.children.front();
    WindowRecord* parent = Find(w.parent);
    if (!parent) return nullptr;
    const auto& siblings = parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), window);
    if (it == siblings.end()) return nullptr;
    if (relation == GW_HWNDNEXT) return std::next(it) == siblings.end() ? nullptr : *std::next(it);
    return nullptr;
  });
}

HWND GetDlgItem(HWND dialog, int id) {
  return AnyThread(dialog, [&](WindowRecord& w) -> HWND {
    // Direct children only; of several with the same id, the first wins.
    for (HWND child : w.children)
      if (WindowRecord* c = Find(child); c && c->id == id) return child;
    return nullptr;
  });
}

BOOL PassOnMessages(HWND window, UINT first, UINT last) {
  return UiThreadOnly(window, [&](WindowRecord&) -> BOOL {
    ProcedurePassesOn(window, {first, last});
    return TRUE;
  });
}
