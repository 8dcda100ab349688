// The executable's resources, as the layer reads them. The resource script
// in res/ holds them as tables; its texts are UTF-8 source and reach the
// system as code page 1250, as a resource compiler would store them.
#pragma once

#include <span>

#include "platform/win/types.h"

struct DialogItemResource {
  int id;             // control number; -1 for IDC_STATIC
  LPCSTR className;   // "button", "static", "SysListView32", ...
  LPCSTR text;        // UTF-8; for SS_ICON the icon's number as "#128"
  DWORD style;        // the whole style value
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
};

struct DialogResource {
  UINT id;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
  LPCSTR caption;      // UTF-8
  WORD pointSize;
  LPCSTR typeface;
  std::span<const DialogItemResource> items;
};

struct StringResource {
  UINT id;
  LPCSTR text;  // UTF-8
};

// One image of an icon: pixel art in a readable text form, one string per
// pixel row, one character per pixel ('0'..'9', 'A'..'F' index the standard
// 16-colour palette, '.' is transparent); or, with no rows, a PNG file of
// width × height pixels, as icon files hold their large images.
struct IconImageResource {
  int width;
  int height;
  std::span<const LPCSTR> rows;
  std::span<const BYTE> png = {};
};

struct IconResource {
  UINT id;
  std::span<const IconImageResource> images;
};

struct ResourceModule {
  std::span<const DialogResource> dialogs;
  std::span<const StringResource> strings;
  std::span<const IconResource> icons;
};

// Defined by the executable's resource script (res/).
const ResourceModule& GetModuleResources();

// Look-ups; null when the module has no such resource.
const DialogResource* FindDialogResource(UINT id);
const IconResource* FindIconResource(UINT id);
// The string's text in code page 1250.
LPCSTR FindStringResource(UINT id);

// Copies string `id` (code page 1250) into `buffer`, cut to bufferMax - 1
// characters; returns the characters copied, 0 when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
