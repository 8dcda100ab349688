// Device contexts, fonts, brushes, icons and system metrics.
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>
#include <unordered_set>

#include "platform/qt/gdi.h"
#include "platform/qt/geometry.h"
#include "platform/qt/text.h"
#include "platform/win/icon_image.h"
#include "platform/win/resource.h"

namespace layer {
namespace {

// The face every dialog face of the original platform becomes: its metrics
// keep the dialogs' layout.
constexpr char kDialogFace[] = "DejaVu Sans";
// MakeFont compares whole names without regard to case, so "tahoma" is mapped to kDialogFace while
// "Tahoma Bold" keeps its own name.
constexpr const char* kDialogFaces[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif",
                                        "Tahoma", "System", ""};

// The virtual destructor lets DeleteObject delete through this base, and makes the type
// polymorphic, which the dynamic_casts that tell fonts from brushes need.
struct GdiObject {
  virtual ~GdiObject() = default;
  // DeleteObject reports success for a stock object but keeps it, since its handle is shared.
  bool stock = false;
};
struct FontObject final : GdiObject {
  // Kept beside the font made from it, so that GetObjectA gives back the face asked for rather
  // than the one MakeFont put in its place.
  LOGFONTA description{};
  QFont font;
};
struct BrushObject final : GdiObject {
  COLORREF color = 0;
  // FillRect succeeds with a hollow brush but neither paints nor changes the context's `filled`.
  bool hollow = false;
};
struct IconObject {
  QImage image;  // what DrawIcon draws
  QIcon icon;    // every image, for the desktop to choose from
};

// The state behind an HDC. `painter` is null unless BeginPaint ran inside a paint event; the
// drawing functions then still check, measure and return their results, but paint nothing. The
// font and brush are borrowed handles, which outlive the context.
struct DeviceContext {
  HWND window{};
  std::unique_ptr<QPainter> painter;
  HFONT font{};
  HBRUSH brush{};
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  std::optional<COLORREF> filled;  // the last colour FillRect painted
};

// Live objects, so that a bad handle is refused rather than followed. Never
// destroyed: shared objects (stock objects, icons) live as long as the process.
auto& g_objects = *new std::unordered_set<const void*>;
// DeleteObject also walks this set, to take a dying font or brush out of the contexts that still
// hold it.
auto& g_dcs = *new std::unordered_set<const void*>;
auto& g_icons = *new std::unordered_set<const void*>;

// The address is looked up before anything behind it is read, so a stale or made-up handle gives
// null without being dereferenced.
GdiObject* ObjectOf(const void* handle) {
  return g_objects.count(handle) ? static_cast<GdiObject*>(const_cast<void*>(handle)) : nullptr;
}
FontObject* FontObjectOf(const void* handle) { return dynamic_cast<FontObject*>(ObjectOf(handle)); }
BrushObject* BrushObjectOf(const void* handle) { return dynamic_cast<BrushObject*>(ObjectOf(handle)); }
DeviceContext* DcOf(HDC dc) { return g_dcs.count(dc) ? reinterpret_cast<DeviceContext*>(dc) : nullptr; }
IconObject* IconOf(HICON icon) { return g_icons.count(icon) ? reinterpret_cast<IconObject*>(icon) : nullptr; }

// T needs GdiObject as its first base: the set holds bare addresses, and ObjectOf turns one
// straight back into a GdiObject pointer.
template <class T>
T* Register(T* object) {
  g_objects.insert(object);
  return object;
}

// A context for `window` (the screen for null), in the default font.
DeviceContext* NewDc(HWND window) {
  // The context lives until ReleaseDC deletes it, so every handle given out needs that call, or
  // EndPaint, which makes it.
  auto* dc = new DeviceContext;
  dc->window = window;
  dc->font = DefaultGuiFont();
  g_dcs.insert(dc);
  return dc;
}

QFont MakeFont(const LOGFONTA& lf) {
  // One byte longer than the field and zeroed, so that a name filling the whole field is still
  // terminated.
  char face[sizeof lf.lfFaceName + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
  const bool dialogFace = std::any_of(std::begin(kDialogFaces), std::end(kDialogFaces),
                                      [&](const char* f) { return strcasecmp(f, face) == 0; });
  QFont font(dialogFace ? QString(kDialogFace) : QString::fromLatin1(face));
  // A negative height is the character height, a positive one the cell's.
  int pixels = 11;
  if (lf.lfHeight < 0) pixels = -lf.lfHeight;
  // A cell height of 20 gives 20 * 85 / 100 = 17 pixels. A height of 1 would round down to 0 and
  // is raised to 1. A height of zero leaves the 11 pixels set above.
  if (lf.lfHeight > 0) pixels = std::max(1, int(lf.lfHeight) * 85 / 100);
  font.setPixelSize(std::clamp(pixels, 1, 1000));
  // A weight of zero or less leaves QFont's default weight in place.
  if (lf.lfWeight > 0) font.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
  font.setItalic(lf.lfItalic);
  font.setUnderline(lf.lfUnderline);
  font.setStrikeOut(lf.lfStrikeOut);
  return font;
}

// Made once, on first use, and shared from then on: it is the font of a new context, the fallback
// of FontOf, and what replaces a deleted font. Its height of -11 means 11 pixels, and its face is
// one that MakeFont maps to kDialogFace.
FontObject* StockFont() {
  static FontObject* font = [] {
    auto* f = Register(new FontObject);
    f->stock = true;
    f->description.lfHeight = -11;
    f->description.lfWeight = FW_NORMAL;
    f->description.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(f->description.lfFaceName, "MS Shell Dlg");
    f->font = MakeFont(f->description);
    return f;
  }();
  return font;
}

// Makes a new brush on each call, which DeleteObject will not free, so callers must keep the
// result and reuse it, as GetStockObject and GetSysColorBrush do.
BrushObject* StockBrush(COLORREF color, bool hollow) {
  auto* b = Register(new BrushObject);
  b->stock = true;
  b->color = color;
  b->hollow = hollow;
  return b;
}

// An icon image of the resources as a picture; nothing for a malformed one
// (a PNG image that does not read, or is not of the size it claims, included).
std::optional<QImage> IconImage(const IconImageResource& resource) {
  if (!resource.png.empty()) {
    QImage image;
    const auto side = [](int n) { return n >= 1 && n <= kMaxIconSide; };
    // The order matters: the byte count is checked before it is narrowed to int, and the claimed
    // sides before anything is decoded. The decoded size can be compared only at the end.
    if (resource.png.size() > size_t(INT_MAX) || !side(resource.width) || !side(resource.height) ||
        !image.loadFromData(resource.png.data(), int(resource.png.size()), "PNG") ||
        image.size() != QSize(resource.width, resource.height))
      return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32);
  }
  const std::optional<IconPixels> pixels = DecodeIconImage(resource);
  if (!pixels) return std::nullopt;
  QImage image(pixels->width, pixels->height, QImage::Format_ARGB32);
  // The pixels are stored row by row from the top: in an image 32 wide, x = 3, y = 2 is element 2
  // * 32 + 3 = 67.
  for (int y = 0; y < pixels->height; ++y)
    for (int x = 0; x < pixels->width; ++x) image.setPixel(x, y, pixels->argb[size_t(y) * size_t(pixels->width) + size_t(x)]);
  return image;
}

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& c) {
  auto channel = [](int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so white has luminance 1 and black 0, the values ReadableOn passes to
  // Contrast for them.
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
// The order of the arguments does not matter. The ratio runs from 1 for equal luminances to 1.05 /
// 0.05 = 21 for black and white.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Programs choose text colours for the light background they were made on.
// On a dark background (one where white reads better than black) a colour
// that does not read at 4.5:1 is mixed with white, as little as it takes,
// which keeps its hue; on a light background every colour is drawn as given.
QColor ReadableOn(const QColor& text, const QColor& background) {
  constexpr double kMinimum = 4.5;
  const double back = Luminance(background);
  // White reads better than black below a background luminance of about 0.179. At that point both
  // contrasts are about 4.58, so on the backgrounds that pass this test white itself meets the
  // minimum.
  if (Contrast(1.0, back) <= Contrast(0.0, back) || Contrast(Luminance(text), back) >= kMinimum) return text;
  for (int step = 1; step < 255; ++step) {
    // Moves a channel step/255 of the way to white, rounded to nearest: 100 at step 51 becomes 100
    // + (155 * 51 + 127) / 255 = 131.
    auto mix = [&](int v) { return v + ((255 - v) * step + 127) / 255; };
    const QColor lighter(mix(text.red()), mix(text.green()), mix(text.blue()));
    // Text darker than the background first comes closer to it as it is lightened, then passes it.
    // Only a colour on the light side is taken.
    if (Luminance(lighter) > back && Contrast(Luminance(lighter), back) >= kMinimum) return lighter;
  }
  return Qt::white;
}

// What text drawn without a background of its own stands on: what was last
// filled in the same device context, else the window's own background.
QColor BackgroundOf(const DeviceContext& dc) {
  if (dc.bkMode == OPAQUE) return ToQColor(dc.bkColor);
  if (dc.filled) return ToQColor(*dc.filled);
  const WindowRecord* w = Find(dc.window);
  if (w && w->widget) return w->widget->palette().color(w->widget->backgroundRole());
  return QApplication::palette().color(QPalette::Window);
}


// The lines DT_WORDBREAK makes (platform/win/gdi.h).
std::vector<std::string> BreakLines(const QFont& font, const std::string& text, int width) {
  const QFontMetrics metrics(font);
  auto measure = [&](size_t from, size_t to) { return metrics.horizontalAdvance(ToQString(text.substr(from, to - from))); };
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    // Without a further newline find gives npos, which min turns into the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    size_t paragraphEnd = end;
    if (paragraphEnd > start && text[paragraphEnd - 1] == '\r') --paragraphEnd;
    // An empty paragraph still takes a line: "a\n" gives "a" and an empty line, and empty text
    // gives one empty line.
    if (start == paragraphEnd) lines.emplace_back();
    for (size_t pos = start; pos < paragraphEnd;) {
      // The longest run of whole words that fits.
      size_t fit = pos;
      for (size_t scan = pos; scan < paragraphEnd;) {
        size_t wordEnd = scan;
        while (wordEnd < paragraphEnd && text[wordEnd] == ' ') ++wordEnd;
        while (wordEnd < paragraphEnd && text[wordEnd] != ' ') ++wordEnd;
        // Measured from the start of the line, not word by word. With "aa bb cc" and room for "aa
        // bb", the scan stops at 2, then 5, and finds 8 too wide: the line is "aa bb" and the next
        // starts at "cc".
        if (measure(pos, wordEnd) > width) break;
        fit = scan = wordEnd;
      }
      // A word wider than the line alone: as many characters as fit, one at least.
      if (fit == pos) {
        // Taking one character even when it does not fit moves `pos` forward, so the loop ends for
        // a zero or negative width too.
        fit = pos + 1;
        while (fit < paragraphEnd && text[fit] != ' ' && measure(pos, fit + 1) <= width) ++fit;
      }
      // Blanks at the end of a line are cut, so they do not shift centred or right-aligned text.
      size_t lineEnd = fit;
      while (lineEnd > pos && text[lineEnd - 1] == ' ') --lineEnd;
      lines.push_back(text.substr(pos, lineEnd - pos));
      // The blanks where a line breaks are dropped.
      pos = fit;
      while (pos < paragraphEnd && text[pos] == ' ') ++pos;
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

int DrawText(DeviceContext& d, LPCSTR text, int length, LPRECT rect, UINT format) {
  // A negative length means text up to its terminator. Otherwise the length is an upper limit, and
  // a terminator before it still ends the text.
  std::string s = length < 0 ? std::string(text) : std::string(text, strnlen(text, size_t(length)));
  // Done before breaking and measuring, so that the marks take up no width.
  if (!(format & DT_NOPREFIX)) s = StripPrefix(s);
  const QFont& font = FontOf(d.font);
  const QFontMetrics metrics(font);
  const int width = rect->right - rect->left;
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    lines.push_back(s);
  } else if (format & DT_WORDBREAK) {
    lines = BreakLines(font, s, width);
  } else {
    for (size_t start = 0;;) {
      const size_t end = std::min(s.find('\n', start), s.size());
      lines.push_back(s.substr(start, end - start));
      if (end >= s.size()) break;
      start = end + 1;
    }
  }
  const int lineHeight = metrics.height();
  const int height = lineHeight * int(lines.size());
  // Without a painter the call still serves to measure: the height is that of all lines, even
  // those the rectangle would cut off.
  if (!d.painter) return height;
  QPainter& p = *d.painter;
  // The clip, font and pen set below are undone by restore, so they do not affect later drawing in
  // the same context.
  p.save();
  p.setClipRect(QRect(rect->left, rect->top, width, rect->bottom - rect->top));
  p.setFont(font);
  int y = rect->top;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y += (rect->bottom - rect->top - lineHeight) / 2;
  for (const std::string& line : lines) {
    const QString q = ToQString(line);
    const int w = metrics.horizontalAdvance(q);
    int x = rect->left;
    if (format & DT_CENTER) x += (width - w) / 2;
    // Comes after the centring, so DT_RIGHT wins when both flags are set.
    if (format & DT_RIGHT) x = rect->right - w;
    // Fills behind the text alone, not the whole width of the rectangle.
    if (d.bkMode == OPAQUE) p.fillRect(QRect(x, y, w, lineHeight), ToQColor(d.bkColor));
    p.setPen(ReadableOn(ToQColor(d.textColor), BackgroundOf(d)));
    // drawText takes the baseline, while y is the top of the line, hence the ascent.
    p.drawText(QPoint(x, y + metrics.ascent()), q);
    y += lineHeight;
  }
  p.restore();
  return height;
}

// The thread rule (platform/qt/ui_calls.h) for a function of a device
// context: fn(context) on the UI thread where the context lives, else `failed`.
template <class R, class F>
R WithDc(R failed, HDC dc, F&& fn, const CallSite& where = CallSite::Current()) {
  return UiThreadOnly(
      failed,
      [&] {
        // Looked up on the UI thread, in the same call that uses it. ReleaseDC goes through here
        // as well, so it cannot delete the context between the look-up and fn.
        DeviceContext* d = DcOf(dc);
        return d ? R(fn(*d)) : failed;
      },
      where);
}

}  // namespace

// The reference points into the font object and ends with it: do not keep it across a DeleteObject
// of that font. The stock font's stays good.
const QFont& FontOf(HFONT font) {
  FontObject* f = FontObjectOf(font);
  return f ? f->font : StockFont()->font;
}

HFONT DefaultGuiFont() { return reinterpret_cast<HFONT>(StockFont()); }

SIZE BaseUnitsOf(HFONT font) {
  const QFontMetrics metrics(FontOf(font));
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average width of the 52 letters, rounded to nearest: a width of 338 gives 338 / 26 = 13,
  // then (13 + 1) / 2 = 7, for an exact 6.5.
  return {(width / 26 + 1) / 2, metrics.height()};
}

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QIcon IconToQIcon(HICON icon) {
  IconObject* i = IconOf(icon);
  return i ? i->icon : QIcon();
}

std::string StripPrefix(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '&' stands for the character after it ("&&" thus for "&"); a last one for nothing.
    if (text[i] == '&') ++i;
    // In "&Save&" the last "&" moves i to the end of the text, where there is nothing left to add;
    // the result is "Save".
    if (i < text.size()) out += text[i];
  }
  return out;
}

}  // namespace layer

using namespace layer;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  return UiThreadOnly(window, [&](WindowRecord& w) -> HDC {
    if (!paint) return nullptr;
    // To be ended with EndPaint before the paint event returns, since a QPainter on a widget may
    // not outlive that event.
    DeviceContext* dc = NewDc(window);
    // Only inside its paint event may a widget be drawn on.
    if (w.widget->testAttribute(Qt::WA_WState_InPaintEvent)) {
      dc->painter = std::make_unique<QPainter>(w.widget);
      // Callers draw in client coordinates, so (0, 0) has to fall on the client area's corner
      // rather than the widget's.
      dc->painter->translate(ClientOrigin(w));
    }
    *paint = {};
    paint->hdc = reinterpret_cast<HDC>(dc);
    paint->fErase = TRUE;
    // Reports the whole client area, whatever part the paint event is for.
    GetClientRect(window, &paint->rcPaint);
    return paint->hdc;
  });
}

// The window is not looked at: the context in `paint` is enough. Deleting it destroys its painter,
// which ends the painting on the widget.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) { return paint && ReleaseDC(nullptr, paint->hdc); }

HDC GetDC(HWND window) {
  return UiThreadOnly([&]() -> HDC {
    // Null asks for the screen and is accepted; any other window must be known. The context gets
    // no painter, so it serves for measuring.
    if (window && !Find(window)) return nullptr;
    return reinterpret_cast<HDC>(NewDc(window));
  });
}

int ReleaseDC(HWND, HDC dc) {
  return WithDc(0, dc, [](DeviceContext& d) {
    // Out of the set first, so that the handle is refused from here on. The selected font and
    // brush are not deleted with the context.
    g_dcs.erase(&d);
    delete &d;
    return 1;
  });
}

HGDIOBJ GetStockObject(int index) {
  return UiThreadOnly([&]() -> HGDIOBJ {
    static BrushObject* hollow = StockBrush(0, true);
    static BrushObject* white = StockBrush(RGB(255, 255, 255), false);
    switch (index) {
      case NULL_BRUSH: return reinterpret_cast<HGDIOBJ>(hollow);
      case WHITE_BRUSH: return reinterpret_cast<HGDIOBJ>(white);
      case DEFAULT_GUI_FONT: return reinterpret_cast<HGDIOBJ>(StockFont());
      default: return nullptr;
    }
  });
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  return WithDc(HGDIOBJ(), dc, [&](DeviceContext& d) -> HGDIOBJ {
    // The object's kind decides which slot it goes into. The handle it replaces is returned, so
    // that the caller can select it again; the brush slot starts out null.
    if (FontObjectOf(object))
      return reinterpret_cast<HGDIOBJ>(std::exchange(d.font, reinterpret_cast<HFONT>(object)));
    if (BrushObjectOf(object))
      return reinterpret_cast<HGDIOBJ>(std::exchange(d.brush, reinterpret_cast<HBRUSH>(object)));
    return nullptr;
  });
}

BOOL DeleteObject(HGDIOBJ object) {
  return UiThreadOnly([&]() -> BOOL {
    GdiObject* o = ObjectOf(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    // Contexts may still have the object selected. They fall back to the default font or to no
    // brush, so none keeps a handle whose address a later object could be given.
    for (const void* dc : g_dcs) {
      auto* d = static_cast<DeviceContext*>(const_cast<void*>(dc));
      if (d->font == reinterpret_cast<HFONT>(object)) d->font = DefaultGuiFont();
      if (d->brush == reinterpret_cast<HBRUSH>(object)) d->brush = nullptr;
    }
    g_objects.erase(o);
    delete o;
    return TRUE;
  });
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  return UiThreadOnly([&] {
    FontObject* f = FontObjectOf(object);
    if (!f) return 0;
    // A null buffer asks for the size needed. Objects other than fonts give 0.
    if (!buffer) return int(sizeof(LOGFONTA));
    // Copies no more than the caller has room for; a negative size copies nothing and returns 0.
    const int n = std::clamp(size, 0, int(sizeof(LOGFONTA)));
    std::memcpy(buffer, &f->description, size_t(n));
    return n;
  });
}

HFONT CreateFontIndirectA(const LOGFONTA* description) {
  return UiThreadOnly([&]() -> HFONT {
    if (!description) return nullptr;
    auto* f = Register(new FontObject);
    f->description = *description;
    // Terminates a name that fills the field, for MakeFont and for those who read the description
    // back through GetObjectA.
    f->description.lfFaceName[sizeof f->description.lfFaceName - 1] = '\0';
    f->font = MakeFont(f->description);
    return reinterpret_cast<HFONT>(f);
  });
}

DWORD GetSysColor(int index) {
  return AnyThread([&] {
    const QPalette palette = QApplication::palette();
    QColor c;
    switch (index) {
      case COLOR_WINDOWTEXT: c = palette.color(QPalette::WindowText); break;
      case COLOR_HIGHLIGHT: c = palette.color(QPalette::Highlight); break;
      case COLOR_BTNFACE: c = palette.color(QPalette::Window); break;
      case COLOR_GRAYTEXT: c = palette.color(QPalette::Disabled, QPalette::WindowText); break;
      default: c = Qt::black; break;
    }
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
  });
}

HBRUSH GetSysColorBrush(int index) {
  return UiThreadOnly([&] {
    static auto& brushes = *new std::map<int, BrushObject*>;
    // A reference into the map, so the brush made on the next line is stored for later calls with
    // this index.
    BrushObject*& brush = brushes[index];
    if (!brush) brush = StockBrush(0, false);
    // Set again on each call, so the handle stays the same while its colour follows the current
    // palette.
    brush->color = GetSysColor(index);
    return reinterpret_cast<HBRUSH>(brush);
  });
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // Stored as given; DrawText adjusts it for a dark background only while drawing.
  return WithDc(CLR_INVALID, dc, [&](DeviceContext& d) { return std::exchange(d.textColor, color); });
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  return WithDc(CLR_INVALID, dc, [&](DeviceContext& d) { return std::exchange(d.bkColor, color); });
}

int SetBkMode(HDC dc, int mode) {
  return WithDc(0, dc, [&](DeviceContext& d) {
    // Any other mode is refused with 0 and leaves the current one unchanged.
    return mode == TRANSPARENT || mode == OPAQUE ? std::exchange(d.bkMode, mode) : 0;
  });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return WithDc(0, dc, [&](DeviceContext& d) {
    BrushObject* b = BrushObjectOf(brush);
    if (!rect || !b) return 0;
    if (b->hollow) return 1;
    // Noted even without a painter: BackgroundOf judges transparent text against this colour,
    // wherever in the context the fill was.
    d.filled = b->color;
    if (d.painter)
      d.painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                          ToQColor(b->color));
    return 1;
  });
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  return WithDc(FALSE, dc, [&](DeviceContext& d) -> BOOL {
    // Null text is accepted with a length of 0, and measures as zero wide and one line high.
    if (!size || (!text && length > 0) || length < 0) return FALSE;
    const QFontMetrics metrics(FontOf(d.font));
    // Exactly `length` bytes are read, so the text needs no terminator but must be that long. "&"
    // is measured like any other character.
    size->cx = metrics.horizontalAdvance(ToQString(std::string(text ? text : "", size_t(length))));
    size->cy = metrics.height();
    return TRUE;
  });
}

std::vector<std::string> BreakTextLines(HDC dc, const std::string& text, int width) {
  return UiThreadOnly([&] {
    const DeviceContext* d = DcOf(dc);
    // A null or bad context still gives lines, in the default font. DrawText strips "&" marks
    // before it breaks, so text has to be stripped first for the lines to match.
    return BreakLines(FontOf(d ? d->font : nullptr), text, width);
  });
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  return WithDc(0, dc, [&](DeviceContext& d) { return rect && text ? DrawText(d, text, length, rect, format) : 0; });
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  return UiThreadOnly([&]() -> HICON {
    if (!IS_INTRESOURCE(name)) return nullptr;
    const UINT id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    // One icon per id, kept for good, so repeated loads return the same handle. Failures are not
    // stored and are tried again.
    static auto& loaded = *new std::map<UINT, IconObject*>;
    if (const auto it = loaded.find(id); it != loaded.end()) return reinterpret_cast<HICON>(it->second);
    const IconResource* resource = FindIconResource(id);
    if (!resource) return nullptr;
    // DrawIcon draws the image of the large-icon size, else the first; the
    // desktop is offered all of them. A malformed image is left out.
    auto* icon = new IconObject;
    bool large = false;
    for (const IconImageResource& entry : resource->images) {
      std::optional<QImage> image = IconImage(entry);
      if (!image) continue;
      const bool isLarge = image->size() == QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
      // For images of 16, 32, 32 and 48 pixels, the 16 is taken first, the first 32 replaces it,
      // and the rest change nothing.
      if (icon->image.isNull() || (isLarge && !large)) {
        icon->image = *image;
        large = isLarge;
      }
      // The image is moved from here, so its size and the copy for DrawIcon have to be taken
      // before.
      icon->icon.addPixmap(QPixmap::fromImage(std::move(*image)));
    }
    // No image could be read, so there is no icon to register.
    if (icon->image.isNull()) {
      delete icon;
      return nullptr;
    }
    loaded[id] = icon;
    g_icons.insert(icon);
    return reinterpret_cast<HICON>(icon);
  });
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return WithDc(FALSE, dc, [&](DeviceContext& d) -> BOOL {
    IconObject* i = IconOf(icon);
    if (!i) return FALSE;
    // A valid icon counts as drawn even when the context has no painter.
    if (d.painter) d.painter->drawImage(QPoint(x, y), i->image);
    return TRUE;
  });
}

int GetSystemMetrics(int index) {
  // Fixed sizes, whatever the display; LoadIconA picks its large image by them. An index not
  // listed gives 0.
  return AnyThread([&] {
    switch (index) {
      case SM_CXICON:
      case SM_CYICON: return 32;
      case SM_CXSMICON:
      case SM_CYSMICON: return 16;
      default: return 0;
    }
  });
}
