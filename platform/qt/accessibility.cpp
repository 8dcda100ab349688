// What assistive technology sees of the layer's windows. Buttons and the
// list are the toolkit's own widgets and describe themselves; what they lack
// is added here: a static control tells its text (a static that tells its
// parent of clicks is a link, pressed as the mouse would press it), a dialog
// is a dialog, and the list is named after its columns.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>

#include "platform/qt/accessibility.h"
#include "platform/qt/button_static.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/gdi.h"
#include "platform/qt/listview.h"
#include "platform/qt/text.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

const char kNamedByColumns[] = "orvelNamedByColumns";

// The window text as the static draws it (button_static.cpp).
QString ShownText(const WindowRecord& w) {
  return ToQString((w.style & SS_NOPREFIX) ? w.text : StripPrefix(w.text));
}

class StaticAccessible final : public QAccessibleWidget {
 public:
  StaticAccessible(QWidget* widget, HWND window) : QAccessibleWidget(widget), m_window(window) {}

  QAccessible::Role role() const override {
    const WindowRecord* w = Find(m_window);
    if (!w) return QAccessible::StaticText;
    if ((w->style & SS_TYPEMASK) == SS_ICON) return QAccessible::Graphic;
    return IsLink(*w) ? QAccessible::Link : QAccessible::StaticText;
  }

  QString text(QAccessible::Text t) const override {
    const WindowRecord* w = Find(m_window);
    if (!w || (w->style & SS_TYPEMASK) == SS_ICON) return QAccessibleWidget::text(t);
    switch (t) {
      case QAccessible::Name: return ShownText(*w);
      case QAccessible::Value: return IsLink(*w) ? ShownText(*w) : QString();
      default: return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const WindowRecord* w = Find(m_window);
    if (w && IsLink(*w)) s.linked = true;
    if (w && (w->style & WS_DISABLED)) s.disabled = true;
    return s;
  }

  QStringList actionNames() const override {
    const WindowRecord* w = Find(m_window);
    if (!w || !IsLink(*w) || (w->style & WS_DISABLED)) return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action != pressAction()) return QAccessibleWidget::doAction(action);
    const WindowRecord* w = Find(m_window);
    if (!w || !IsLink(*w) || (w->style & WS_DISABLED) || !w->widget) return;
    // A press and a release at the middle, through the same path as the
    // mouse's, so that the control and its parent hear what a click says.
    // Posted: what the click starts (an open, an error box) must not hold
    // the assistive technology's call, as a mouse click holds no one.
    QPointer<QWidget> target = w->widget;
    QMetaObject::invokeMethod(
        target,
        [target] {
          const QPointF middle = QRectF(target->rect()).center();
          const QPointF global = target->mapToGlobal(middle);
          QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(target, &press);
          if (!target) return;  // the click destroyed it
          QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier);
          QCoreApplication::sendEvent(target, &release);
        },
        Qt::QueuedConnection);
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  static bool IsLink(const WindowRecord& w) { return (w.style & SS_NOTIFY) && (w.style & SS_TYPEMASK) != SS_ICON; }

  HWND m_window;
};

// The list has no caption of its own: its column titles name it, and keep
// naming it as columns come and go.
void NameByColumns(QAbstractItemView* view) {
  if (view->property(kNamedByColumns).toBool()) return;
  view->setProperty(kNamedByColumns, true);
  QAbstractItemModel* model = view->model();
  if (!model) return;
  auto rename = [view, model] {
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    view->setAccessibleName(titles.join(QStringLiteral(", ")));
  };
  rename();
  QObject::connect(model, &QAbstractItemModel::columnsInserted, view, rename);
  QObject::connect(model, &QAbstractItemModel::columnsRemoved, view, rename);
  QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, rename);
  QObject::connect(model, &QAbstractItemModel::modelReset, view, rename);
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  const WindowRecord* w = Find(WindowOfWidget(object));
  // Only the window's own widget; its inner parts describe themselves.
  if (!w || w->widget != widget) return nullptr;
  if (w->cls == &kStaticClass) return new StaticAccessible(widget, w->hwnd);
  if (w->cls == &kDialogClass) return new QAccessibleWidget(widget, QAccessible::Dialog);
  if (w->cls == &kListViewClass)
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) NameByColumns(view);
  return nullptr;  // the toolkit's own description
}

}  // namespace

void InstallAccessibility() {
  // Factories installed later are asked first: this one goes after the
  // toolkit's, which the application object installs.
  QAccessible::removeFactory(&Factory);
  QAccessible::installFactory(&Factory);
}

}  // namespace layer
