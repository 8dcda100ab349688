// Fonts, colours and icons as the toolkit's (gdi.cpp).
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>

#include <string>

#include "platform/win/gdi.h"

namespace layer {

const QFont& FontOf(HFONT font);  // the default font for null or a bad handle
HFONT DefaultGuiFont();
SIZE BaseUnitsOf(HFONT font);
QColor ToQColor(COLORREF color);
QIcon IconToQIcon(HICON icon);

// Text as shown without DT_NOPREFIX: "&" marks the next character, "&&"
// stands for "&".
std::string StripPrefix(const std::string& text);

}  // namespace layer
