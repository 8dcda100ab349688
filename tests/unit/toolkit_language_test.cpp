// The toolkit's own dialogs speak the desktop's language: the Save As
// dialog and its replace prompt are Czech on a Czech desktop and English on
// any desktop whose language the toolkit has no texts for.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <ostream>

#include "platform/qt/window_system.h"
#include "platform/win/commdlg.h"
#include "tests/support/tempdir.h"
#include "tests/support/ui.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QString Shown(QString text) { return text.remove(u'&'); }

// What the user reads in the Save As dialog and in its replace prompt.
struct Seen {
  QString title;
  QString nameLabel;
  QString acceptButton;
  QString rejectButton;
  QString prompt;
  QStringList promptButtons;
};

QAbstractButton* ButtonWithRole(QDialogButtonBox* box, QDialogButtonBox::ButtonRole role) {
  for (QAbstractButton* button : box->buttons())
    if (box->buttonRole(button) == role) return button;
  return nullptr;
}

// Opens Save As on an existing file, reads the dialog, saves (which asks
// whether to replace the file), reads the prompt, answers No and cancels.
Seen SaveAsOverExistingFile() {
  TempDir dir;
  const std::string existing = dir.Write("zprava.txt", "x");
  char file[4096];
  std::snprintf(file, sizeof file, "%s", existing.c_str());
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_OVERWRITEPROMPT;

  Seen seen;
  int step = 0;
  QElapsedTimer clock;
  clock.start();
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* prompt = qobject_cast<QMessageBox*>(modal);
    if (clock.elapsed() > 10000) {  // fail rather than hang
      if (modal) modal->close();
      return;
    }
    if (step == 0 && dialog) {
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
      QAbstractButton* accept = buttons ? ButtonWithRole(buttons, QDialogButtonBox::AcceptRole) : nullptr;
      QAbstractButton* reject = buttons ? ButtonWithRole(buttons, QDialogButtonBox::RejectRole) : nullptr;
      seen.title = dialog->windowTitle();
      if (label) seen.nameLabel = Shown(label->text());
      if (reject) seen.rejectButton = Shown(reject->text());
      if (!accept) return dialog->reject();
      seen.acceptButton = Shown(accept->text());
      step = 1;
      // Later: the prompt runs a loop of its own, and this timer would not
      // fire inside its own call.
      QTimer::singleShot(0, accept, &QAbstractButton::click);
    } else if (step == 1 && prompt) {
      seen.prompt = prompt->text();
      for (QAbstractButton* button : prompt->buttons()) seen.promptButtons << Shown(button->text());
      step = 2;
      if (QAbstractButton* no = prompt->button(QMessageBox::No))
        QTimer::singleShot(0, no, &QAbstractButton::click);
      else
        prompt->reject();
    } else if (step == 2 && dialog) {
      step = 3;
      dialog->reject();
    }
  });
  driver.start(20);
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(step, 3) << "the dialog did not go through Save, the prompt and Cancel";
  return seen;
}

class ToolkitLanguage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWindowSystem(); }
  static void TearDownTestSuite() { layer::InstallToolkitTranslation(QLocale::c()); }
};

TEST_F(ToolkitLanguage, SaveAsAndItsReplacePromptFollowTheDesktopsLanguage) {
  struct Case {
    const char* locale;
    const char16_t* title;
    const char16_t* nameLabel;
    const char16_t* accept;
    const char16_t* reject;
    const char16_t* promptPart;
    const char16_t* yes;
  } const cases[] = {
      {"cs_CZ", u"Uložit jako", u"Název souboru:", u"Uložit", u"Zrušit", u"již existuje", u"Ano"},
      {"C", u"Save As", u"File name:", u"Save", u"Cancel", u"already exists", u"Yes"},
      // A language the toolkit has no texts for reads English, not the last one loaded.
      {"cs_CZ", u"Uložit jako", u"Název souboru:", u"Uložit", u"Zrušit", u"již existuje", u"Ano"},
      {"tlh", u"Save As", u"File name:", u"Save", u"Cancel", u"already exists", u"Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    layer::InstallToolkitTranslation(QLocale(QString::fromLatin1(c.locale)));
    const Seen seen = SaveAsOverExistingFile();
    EXPECT_EQ(seen.title, QString::fromUtf16(c.title));
    EXPECT_EQ(seen.nameLabel, QString::fromUtf16(c.nameLabel));
    EXPECT_EQ(seen.acceptButton, QString::fromUtf16(c.accept));
    EXPECT_EQ(seen.rejectButton, QString::fromUtf16(c.reject));
    EXPECT_TRUE(seen.prompt.contains(QString::fromUtf16(c.promptPart))) << seen.prompt.toStdString();
    EXPECT_TRUE(seen.promptButtons.contains(QString::fromUtf16(c.yes))) << seen.promptButtons.join(u',').toStdString();
  }
}

}  // namespace
