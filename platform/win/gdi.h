// Painting, fonts, brushes, icons and system metrics (qt/gdi.cpp).
// UI thread only (see window.h), but GetSysColor and GetSystemMetrics: any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[32];
};
static_assert(sizeof(LOGFONTA) == 60);

inline constexpr LONG FW_NORMAL = 400;
inline constexpr BYTE DEFAULT_CHARSET = 1;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Painting a window: inside its WM_PAINT the context draws on the window;
// elsewhere it only measures.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// Copies the description of a font (a LOGFONTA); returns the bytes copied.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
// "MS Sans Serif" and the other faces of the original dialogs are drawn with
// DejaVu Sans, which keeps their layout; the description keeps the name asked for.
HFONT CreateFontIndirectA(const LOGFONTA* description);

inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// What SetTextColor and SetBkColor answer for a bad context.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOPREFIX = 0x0800;
// Draws text into `rect`; returns its height.
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
// The lines that DT_WORDBREAK makes of `text` in `width` pixels, with the
// font selected into `dc`: breaks at blanks (dropped), within a word only
// when it alone is too wide, and at line feeds.
std::vector<std::string> BreakTextLines(HDC dc, const std::string& text, int width);

// Icons of the executable's resources, shared, never destroyed. DrawIcon
// draws the image of the large-icon size (else the first); a window given the
// icon (WM_SETICON) offers the desktop all of its images.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
int GetSystemMetrics(int index);

inline int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = (denominator < 0 ? -denominator : denominator) / 2;
  const long long rounded = (product < 0) != (denominator < 0) ? product - half : product + half;
  return static_cast<int>(rounded / denominator);
}
