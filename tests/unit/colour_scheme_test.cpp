// The support link on the desktop's colour scheme, as painted: on a light
// scheme exactly the label's colours; on a dark one colours of the same
// hues that read at 4.5:1 at least. Keeps a picture of the dark scheme in
// the artefact folder (colour_scheme_dark.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "app/file_check_dlg.h"
#include "platform/qt/windows.h"
#include "res/resource.h"
#include "tests/support/ui.h"

namespace {

double Luminance(QRgb c) {
  auto channel = [](int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
QRgb FromColorref(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
std::string Hex(QRgb c) { return QColor(c).name().toStdString(); }

// A picture of the dialog as it is painted now.
QImage Picture(HWND dialog) { return layer::Find(dialog)->widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The label's rectangle in the dialog's picture.
QRect LabelRect(HWND dialog, HWND label) {
  const QWidget* d = layer::Find(dialog)->widget;
  const QWidget* l = layer::Find(label)->widget;
  return QRect(l->mapTo(d, QPoint(0, 0)), l->size());
}

// The colour the link is drawn in: its underline, the longest run of one
// colour other than the background on one row of the label.
QRgb LinkColour(const QImage& picture, const QRect& label, QRgb background) {
  QRgb best = background;
  int bestCount = 0;
  for (int y = label.top(); y <= label.bottom(); ++y) {
    std::map<QRgb, int> counts;
    for (int x = label.left(); x <= label.right(); ++x) ++counts[picture.pixel(x, y) & 0xFFFFFF];
    for (const auto& [colour, count] : counts)
      if (colour != (background & 0xFFFFFF) && count > bestCount) {
        best = colour;
        bestCount = count;
      }
  }
  EXPECT_GE(bestCount, label.width() / 2) << "no underline found";
  return best | 0xFF000000;
}

struct Painted {
  QRgb link, visited, hover;
};

// The dialog on `palette`: the link's colour unvisited, visited and under
// the pointer; the picture of the last is kept at `keep` when given.
Painted PaintLinkOn(const QPalette& palette, const std::string& keep = {}) {
  const QPalette before = QApplication::palette();
  QApplication::setPalette(palette);
  Painted painted{};
  CFileCheckDlg dlg;  // the label reads the highlight colour now
  RunModalScript(dlg, {[&] {
    const HWND dialog = dlg.m_hWnd;
    const HWND label = dlg.m_supportLink.m_hWnd;
    const QRect rect = LabelRect(dialog, label);
    const QRgb background = palette.color(QPalette::Window).rgb();
    painted.link = LinkColour(Picture(dialog), rect, background);
    dlg.m_supportLink.SetVisited(TRUE);
    painted.visited = LinkColour(Picture(dialog), rect, background);
    // A move over the label: hovering, as the pointer makes it.
    SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    const QImage hovered = Picture(dialog);
    painted.hover = LinkColour(hovered, rect, background);
    if (!keep.empty()) {
      std::filesystem::create_directories(std::filesystem::path(keep).parent_path());
      EXPECT_TRUE(hovered.save(QString::fromStdString(keep)));
    }
    SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(-1), WORD(-1)));
    dlg.EndDialog(IDCANCEL);
  }});
  QApplication::setPalette(before);
  return painted;
}

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
  p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  p.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
  p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
  p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  p.setColor(QPalette::Button, QColor(0x35, 0x33, 0x33));
  p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
  p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  return p;
}

class ColourScheme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
};

// The light scheme keeps the label's colours to the bit, the hover colour's
// low contrast included.
TEST_F(ColourScheme, OnALightSchemeTheLinkHasExactlyTheLabelsColours) {
  QPalette light = QApplication::palette();
  light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
  light.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  const Painted painted = PaintLinkOn(light);
  EXPECT_EQ(Hex(painted.link), Hex(FromColorref(0x00EE0000)));
  EXPECT_EQ(Hex(painted.visited), Hex(FromColorref(0x008B1A55)));
  EXPECT_EQ(Hex(painted.hover), "#308cc6");
}

// On a dark scheme each state keeps its hue and reads at 4.5:1 at least,
// and the three stay apart.
TEST_F(ColourScheme, OnADarkSchemeTheLinkReadsInTheSameThreeHues) {
  const QPalette dark = DarkPalette();
  const QRgb background = dark.color(QPalette::Window).rgb();
  const Painted painted = PaintLinkOn(dark, ORVEL_ARTEFACTS_DIR "/colour_scheme_dark.png");
  struct Case {
    const char* state;
    QRgb painted;
    QRgb labelColour;
  } const cases[] = {
      {"link", painted.link, FromColorref(0x00EE0000)},
      {"visited", painted.visited, FromColorref(0x008B1A55)},
      {"hover", painted.hover, dark.color(QPalette::Highlight).rgb()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_GE(Contrast(c.painted, background), 4.5) << Hex(c.painted) << " on " << Hex(background);
    EXPECT_LT(Contrast(c.painted, background), 5.0) << Hex(c.painted) << " is lighter than it needs to be";
    EXPECT_NEAR(QColor(c.painted).hsvHue(), QColor(c.labelColour).hsvHue(), 4) << Hex(c.painted);
  }
  EXPECT_NE(painted.link, painted.visited);
  EXPECT_NE(painted.link, painted.hover);
  EXPECT_NE(painted.visited, painted.hover);
}

}  // namespace
