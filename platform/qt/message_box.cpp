// Message boxes shown by the UI thread.
//
// A box asked for by another thread is opened without a loop of its own,
// over its owner, and the asking thread waits for the answer; so boxes and
// other modal dialogs can end in any order. A box asked for by the UI thread
// runs its own loop, as the class library's do. A box whose owner is
// destroyed closes, answering 0. The desktop's beep goes with them.
#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <vector>

#include "platform/qt/message_box.h"
#include "platform/qt/text.h"
#include "platform/qt/ui_calls.h"
#include "platform/qt/windows.h"
#include "platform/win/msgbox.h"

namespace layer {
namespace {

struct OpenBox {
  HWND owner;
  QPointer<QMessageBox> box;
  bool ownerGone = false;
};
std::vector<OpenBox*> g_open;

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Builds the box; null when its owner is gone.
QMessageBox* MakeBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  QWidget* parent = nullptr;
  if (owner) {
    WindowRecord* w = Find(TopLevelOf(owner));
    if (!w || w->destroying || !IsWindow(owner)) return nullptr;
    parent = w->widget;
  }
  auto* box = new QMessageBox(parent);
  box->setWindowTitle(ToQString(caption ? caption : "Error"));
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(text));
  box->setIcon(IconOf(type));
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box->setStandardButtons(QMessageBox::Ok); break;
  }
  // Modal to the whole application even with an owner: every window of the
  // program is its main window's or below it, so no more is blocked. A box
  // modal to its owner alone loses the keyboard when it opens over another
  // modal window: on X11 the toolkit then hands the focus to the owner,
  // which takes no keys, and without a window manager it stays there.
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

int AnswerOf(const OpenBox& open, int qtResult) {
  if (open.ownerGone) return 0;
  switch (qtResult) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;  // Esc on a box with OK alone answers OK
  }
}

// Once a box has gone the keyboard goes where input goes now: to another
// modal window still open (a box, Save As), else to the owner or, while a
// modal dialog has disabled the owner, to that dialog. Without a window
// manager nothing else would give it back.
void PassKeyboardOn(const OpenBox& open) {
  if (open.ownerGone) return;
  QWidget* next = QApplication::activeModalWidget();
  if (!next)
    if (WindowRecord* w = Find(WindowTakingInputFor(TopLevelOf(open.owner)))) next = w->widget;
  if (next && next->isVisible()) next->activateWindow();
}

int ShowBoxAndWait(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  QMessageBox* box = MakeBox(owner, text, caption, type);
  if (!box) return 0;
  OpenBox open{owner, box};
  g_open.push_back(&open);
  const int result = box->exec();
  std::erase(g_open, &open);
  delete box;
  PassKeyboardOn(open);
  return AnswerOf(open, result);
}

// A box for another thread: opened now, answered when it is closed.
struct BoxCall final : UiCall {
  HWND owner;
  LPCSTR text;
  LPCSTR caption;
  UINT type;
  int answer = 0;
  BoxCall(HWND o, LPCSTR t, LPCSTR c, UINT ty) : owner(o), text(t), caption(c), type(ty) {}

  void Run() override {
    QMessageBox* box = MakeBox(owner, text, caption, type);
    if (!box) {
      Complete();
      return;
    }
    auto* open = new OpenBox{owner, box};
    g_open.push_back(open);
    QObject::connect(box, &QMessageBox::finished, box, [this, open](int result) {
      answer = AnswerOf(*open, result);
      std::erase(g_open, open);
      PassKeyboardOn(*open);
      open->box->deleteLater();
      delete open;
      Complete();
    });
    box->show();  // open() would make it modal to its owner alone
  }
};

int QtMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (IsUiThread()) return ShowBoxAndWait(owner, text, caption, type);
  BoxCall call(owner, text, caption, type);
  const bool shown = owner ? RunOnUiThreadFor(owner, call) : RunOnUiThread(call);
  return shown ? call.answer : 0;
}

}  // namespace

void InstallMessageBoxHandler() { SetMessageBoxHandler(&QtMessageBox); }

void CloseBoxesOwnedBy(HWND window) {
  const std::vector<OpenBox*> open = g_open;
  for (OpenBox* box : open) {
    if (TopLevelOf(box->owner) != window && box->owner != window) continue;
    box->ownerGone = true;
    if (box->box) box->box->done(0);
  }
}

}  // namespace layer

namespace {

BOOL DesktopBeep(UINT) {
  QApplication::beep();
  return TRUE;
}

std::atomic<MessageBeepHandler> g_beep{&DesktopBeep};

}  // namespace

BOOL MessageBeep(UINT type) {
  return layer::UiThreadOnly([&] { return g_beep.load()(type); });
}

MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler) {
  return g_beep.exchange(handler ? handler : &DesktopBeep);
}
