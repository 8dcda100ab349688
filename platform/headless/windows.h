// The windows of the window system without a display (windows.cpp): a
// record behind each handle, and the classes that exist there.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/win/window.h"

namespace headless {

// What a class keeps of a window beyond its record (a list's rows).
struct ClassData {
  virtual ~ClassData() = default;
};

struct WindowClass {
  const char* name;
  WNDPROC proc;
  // Gives a new window its class's data and children; under the lock.
  void (*create)(HWND window);
};
// A list view and its header (list_view.cpp).
extern const WindowClass kListViewClass;
extern const WindowClass kHeaderClass;

struct WindowRecord {
  const WindowClass* windowClass;
  WNDPROC proc;  // the class's, until a program's procedure replaces it
  HWND parent;   // a child's parent, a top-level window's owner
  DWORD style;
  DWORD exStyle;
  LONG_PTR id;
  LONG_PTR userData;
  std::string text;
  std::unique_ptr<ClassData> data;
};

// Held while a record is read or changed and while a procedure runs, so
// that a window answers one message at a time; recursive, as a procedure
// sends messages of its own.
std::recursive_mutex& WindowLock();
// The record of a window that exists, under the lock; null otherwise.
WindowRecord* Find(HWND window);
// A new window of `windowClass`, under the lock.
HWND CreateWindowRecord(const WindowClass& windowClass, DWORD style, LPCSTR text, HWND parent);
// Every window still there is destroyed (the window system ends).
void DestroyAllWindows();

}  // namespace headless
