// The report-style list view and its header.
//
// The rows live in a model of our own over the list's data (ListRows), code
// page 1250 texts converted only for display. Appended rows reach the view
// in batches (a few times a second while rows keep coming), so that filling
// 100,000 rows one message at a time does not relayout the view for each.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/qt/listview.h"
#include "platform/qt/text.h"
#include "platform/win/commctrl.h"
#include "platform/win/list_messages.h"
#include "platform/win/styles.h"

namespace layer {
namespace {

constexpr int kPublishDelayMs = 30;

Qt::Alignment AlignmentOf(int fmt) {
  switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The list's data as the view's model. A thread other than the UI thread
// may add rows and fill their cells while they are not yet published
// (Answer), so everything here that such a thread touches is guarded by the
// model's lock; the columns and the count of published rows change on the
// UI thread only, under the lock, and that thread reads them without it.
class ListModel final : public QAbstractTableModel, public OwnThreadAnswers {
 public:
  // `askPublish` is called, under the lock, when rows wait to be published
  // and it was not called since the last publishing.
  ListModel(QObject* parent, std::function<void()> askPublish)
      : QAbstractTableModel(parent), m_askPublish(std::move(askPublish)) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_published; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : m_rows.ColumnCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= m_published) return {};
    if (role == Qt::DisplayRole) {
      std::lock_guard lock(m_mutex);
      return ToQString(m_rows.Cell(index.row(), index.column()));
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(m_rows.ColumnAt(index.column()).fmt));
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_rows.ColumnCount()) return {};
    if (role == Qt::DisplayRole) return ToQString(m_rows.ColumnAt(section).title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(m_rows.ColumnAt(section).fmt));
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // From here on, the UI thread's.
  int RowTotal() const {
    std::lock_guard lock(m_mutex);
    return m_rows.RowCount();
  }
  int ColumnTotal() const { return m_rows.ColumnCount(); }
  NewColumn ColumnFor(int column, const LVCOLUMNA& c) const { return ColumnToInsert(m_rows, column, c); }
  const ListRows::Column& ColumnAt(int i) const { return m_rows.ColumnAt(i); }
  std::string CellText(int row, int column) const {
    std::lock_guard lock(m_mutex);
    return std::string(::CellText(m_rows, row, column));
  }
  int Widest(int column) const {
    std::lock_guard lock(m_mutex);
    return m_rows.Widest(column);
  }

  // Rows appended since the last call reach the view.
  void Publish() {
    int total;
    {
      std::lock_guard lock(m_mutex);
      m_publishAsked = false;
      total = m_rows.RowCount();
    }
    if (m_published == total) return;
    beginInsertRows({}, m_published, total - 1);
    {
      std::lock_guard lock(m_mutex);
      m_published = total;
    }
    endInsertRows();
  }

  // LVM_INSERTITEMA and LVM_SETITEMTEXTA: the row's index, TRUE or a
  // failure; where the view shows the row, the view is told.
  int InsertItem(const LVITEMA& item) {
    if (const std::optional<int> row = InsertUnpublished(item)) return *row;
    Publish();
    const int row = std::clamp(item.iItem, 0, RowTotal());
    beginInsertRows({}, row, row);
    {
      std::lock_guard lock(m_mutex);
      m_rows.InsertRow(row, ItemText(item));
      ++m_published;
    }
    endInsertRows();
    return row;
  }
  BOOL SetItemText(int row, const LVITEMA& item, QWidget* viewport) {
    if (const std::optional<BOOL> done = SetUnpublishedText(row, item)) return *done;
    {
      std::lock_guard lock(m_mutex);
      SetText(row, item);
    }
    viewport->update();
    return TRUE;
  }

  void Clear() {
    beginResetModel();
    {
      std::lock_guard lock(m_mutex);
      m_rows.ClearRows();
      m_published = 0;
      m_publishAsked = false;  // the view's timer stops with them
    }
    endResetModel();
  }

  void InsertColumn(int column, std::string title, int fmt) {
    Publish();
    beginInsertColumns({}, column, column);
    {
      std::lock_guard lock(m_mutex);
      m_rows.InsertColumn(column, std::move(title), fmt);
    }
    endInsertColumns();
  }

  void SetAdvances(const std::array<int, 256>& advance) {
    std::lock_guard lock(m_mutex);
    m_rows.SetAdvances(advance);
  }

  // Any thread: rows added and filled while the view does not show them yet
  // need nothing of the UI thread.
  bool Answer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
    switch (message) {
      case LVM_GETITEMCOUNT: *result = RowTotal(); return true;
      case LVM_INSERTITEMA:
        if (!item) return false;
        if (const std::optional<int> row = InsertUnpublished(*item)) *result = *row;
        else return false;
        return true;
      case LVM_SETITEMTEXTA:
        if (!item) return false;
        if (const std::optional<BOOL> done = SetUnpublishedText(int(wParam), *item)) *result = *done;
        else return false;
        return true;
      default: return false;
    }
  }

 private:
  // The row's index where it is added among the rows not yet published (or
  // fails), nothing where the view must hear of it.
  std::optional<int> InsertUnpublished(const LVITEMA& item) {
    std::lock_guard lock(m_mutex);
    const int row = RowToInsert(m_rows, item);
    if (row < 0) return -1;
    if (row < m_published) return std::nullopt;
    m_rows.InsertRow(row, ItemText(item));
    if (!std::exchange(m_publishAsked, true)) m_askPublish();
    return row;
  }

  // TRUE where the text went into a row not yet published, FALSE where it
  // fails, nothing where the row is one the view shows.
  std::optional<BOOL> SetUnpublishedText(int row, const LVITEMA& item) {
    std::lock_guard lock(m_mutex);
    if (!CellExists(m_rows, row, item.iSubItem)) return FALSE;
    if (row < m_published) return std::nullopt;
    SetText(row, item);
    return TRUE;
  }

  // LVM_SETITEMTEXTA takes the text whatever the mask says; under the lock.
  void SetText(int row, const LVITEMA& item) { m_rows.SetCell(row, item.iSubItem, GivenText(item.pszText)); }

  mutable std::mutex m_mutex;
  const std::function<void()> m_askPublish;
  ListRows m_rows;
  int m_published = 0;
  bool m_publishAsked = false;
};

// Asks the list's view to publish its rows, from another thread.
struct PublishCall final : UiCall {
  HWND list;
  explicit PublishCall(HWND window) : list(window) {}
  void Run() override;
  void Cancel() override { delete this; }
};

// Cells without a focus frame of their own: a list with full-row selection
// frames the whole row (ListView::paintEvent).
class RowFocusDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool wholeRow = false;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (wholeRow) option->state &= ~QStyle::State_HasFocus;
  }
};

// A table view, so that assistive technology sees a table with its column
// headers; rows of uniform height, no grid and no row headers, as a report
// list shows them. What the view does by default (no sorting, columns that
// stay in place, the last one not stretched) is what the list wants.
class ListView final : public QTableView {
 public:
  ListView(QWidget* parent, DWORD style)
      : QTableView(parent),
        m_model(new ListModel(this, [this] { AskPublish(); })),
        m_delegate(new RowFocusDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    header()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode((style & LVS_SINGLESEL) ? SingleSelection : ExtendedSelection);
    header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    header()->setMinimumSectionSize(0);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFrameShadow(QFrame::Plain);
    setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(kPublishDelayMs);
    QObject::connect(&m_publishTimer, &QTimer::timeout, this, [this] { m_model->Publish(); });
    MeasureFont();
  }

  QHeaderView* header() const { return horizontalHeader(); }
  ListModel& Model() { return *m_model; }
  HWND window{};
  HWND headerWindow{};
  DWORD exStyle = 0;

  void MeasureFont() {
    // Every row as high as one line of text in an item.
    QStyleOptionViewItem item;
    item.initFrom(this);
    item.font = font();
    item.text = QStringLiteral("Ag");
    item.features = QStyleOptionViewItem::HasDisplay;
    verticalHeader()->setDefaultSectionSize(
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), this).height());
    const QFontMetrics metrics(font());
    std::array<int, 256> advance;
    for (int byte = 0; byte < 256; ++byte) {
      const char c = char(byte);
      advance[size_t(byte)] = metrics.horizontalAdvance(ToQString(std::string_view(&c, 1)));
    }
    m_model->SetAdvances(advance);
  }

  // Rows wait to be published: they reach the view a little later, with
  // those that follow them meanwhile.
  void AskPublish() {
    if (IsUiThread()) {
      if (!m_publishTimer.isActive()) m_publishTimer.start();
      return;
    }
    auto* call = new PublishCall(window);
    if (!PostToUiThread(call)) delete call;
  }

  void DeleteAll() {
    m_publishTimer.stop();
    m_model->Clear();
  }

  int InsertColumn(int column, const LVCOLUMNA& c) {
    NewColumn added = m_model->ColumnFor(column, c);
    m_model->InsertColumn(added.column, std::move(added.title), added.fmt);
    header()->resizeSection(added.column, added.width);
    return added.column;
  }

  BOOL SetColumnWidth(int column, int width) {
    if (column < 0 || column >= m_model->ColumnTotal()) return FALSE;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
      const bool useHeader = width == LVSCW_AUTOSIZE_USEHEADER;
      width = CellsWidth(column);
      if (useHeader) width = std::max(width, header()->sectionSizeHint(column));
      // The last column fills what the others leave of the list.
      if (useHeader && column == m_model->ColumnTotal() - 1) {
        int rest = ColumnsAreaWidth();
        for (int c = 0; c < column; ++c) rest -= header()->sectionSize(c);
        width = std::max(width, rest);
      }
    }
    header()->resizeSection(column, std::max(width, 0));
    return TRUE;
  }

  void SetExtendedStyle(DWORD style) {
    exStyle = style;
    m_delegate->wholeRow = style & LVS_EX_FULLROWSELECT;
    header()->setSectionsMovable(style & LVS_EX_HEADERDRAGDROP);
    viewport()->update();
  }

  // A report list moves between rows: Left and Right scroll it sideways,
  // Home and End go to the first and the last row.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    switch (action) {
      case MoveLeft:
      case MoveRight:
        horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
        return currentIndex();
      case MoveHome:
      case MoveEnd: return QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
      default: return QTableView::moveCursor(action, modifiers);
    }
  }

  void paintEvent(QPaintEvent* event) override {
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!m_delegate->wholeRow || !hasFocus() || !current.isValid()) return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = RowArea(current.row());
    frame.backgroundColor = palette().color(selectionModel()->isRowSelected(current.row(), {}) ? QPalette::Highlight
                                                                                              : QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }

  // The focus frame moves with the current row, whole rows at a time.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableView::currentChanged(current, previous);
    for (const QModelIndex& index : {previous, current})
      if (index.isValid()) viewport()->update(RowArea(index.row()));
  }

  // A row's rectangle in the list's client coordinates, or false.
  bool RowRect(int row, RECT& rect) {
    if (row < 0 || row >= m_model->RowTotal()) return false;
    m_model->Publish();
    const QRect r = RowArea(row).translated(viewport()->pos() - contentsRect().topLeft());
    rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
  }

 private:
  // A row's rectangle in the viewport.
  QRect RowArea(int row) const {
    QRect area;
    for (int c = 0; c < m_model->ColumnTotal(); ++c) area |= visualRect(m_model->index(row, c));
    return area;
  }

  int CellsWidth(int column) const {
    const int widest = m_model->Widest(column);
    if (widest == 0) return 0;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return widest + 2 * margin + 2;
  }

  // The width the columns may fill: the list's inside, less the vertical
  // scroll bar when the rows need one.
  int ColumnsAreaWidth() {
    const int frame = 2 * frameWidth();
    int width = this->width() - frame;
    if (m_model->RowTotal() > 0) {
      m_model->Publish();
      const int rowsHeight = m_model->RowTotal() * std::max(verticalHeader()->defaultSectionSize(), 1);
      const int viewHeight = height() - frame - header()->sizeHint().height();
      if (rowsHeight > viewHeight && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    }
    return width;
  }

  ListModel* m_model;
  RowFocusDelegate* m_delegate;
  QTimer m_publishTimer;
};


// A list's widget is the view its class made; the class says so without a
// dynamic_cast, which a report pays for in every cell.
ListView* ViewOf(HWND window) {
  WindowRecord* w = Find(window);
  return w && w->cls == &kListViewClass ? static_cast<ListView*>(w->widget.data()) : nullptr;
}

void PublishCall::Run() {
  if (ListView* view = ViewOf(list)) view->AskPublish();
  delete this;
}

void CreateHeader(WindowRecord& w, QWidget* parent) {
  auto* view = dynamic_cast<ListView*>(parent);
  if (!view) return;
  w.ownsWidget = false;
  w.widget = view->header();
  MapClientWidget(view->header()->viewport(), w.hwnd);
}

void CreateListView(WindowRecord& w, QWidget* parent) {
  auto* view = new ListView(parent, w.style);
  if (w.exStyle & WS_EX_CLIENTEDGE) {
    view->setFrameShape(QFrame::StyledPanel);
    view->setFrameShadow(QFrame::Sunken);
  }
  w.widget = view;
  view->window = w.hwnd;
  MapClientWidget(view->viewport(), w.hwnd);
  view->headerWindow = CreateWindowRecord(&kHeaderClass, 0, "", WS_CHILD | WS_VISIBLE, {}, w.hwnd, 0);
  SetOwnThreadAnswers(w.hwnd, &view->Model());
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListView* view = ViewOf(window);
  if (!view) return DefWindowProcA(window, message, wParam, lParam);
  auto* item = reinterpret_cast<LVITEMA*>(lParam);
  ListModel& model = view->Model();
  switch (message) {
    case LVM_GETITEMCOUNT: return model.RowTotal();
    case LVM_INSERTITEMA: return item ? model.InsertItem(*item) : -1;
    case LVM_SETITEMTEXTA: return item ? model.SetItemText(int(wParam), *item, view->viewport()) : FALSE;
    case LVM_GETITEMTEXTA:
      if (!item || item->cchTextMax <= 0) return 0;
      return LRESULT(CopyToBuffer(model.CellText(int(wParam), item->iSubItem), item->pszText, size_t(item->cchTextMax)));
    case LVM_DELETEALLITEMS: view->DeleteAll(); return TRUE;
    case LVM_INSERTCOLUMNA: {
      auto* column = reinterpret_cast<LVCOLUMNA*>(lParam);
      return column ? view->InsertColumn(int(wParam), *column) : -1;
    }
    case LVM_SETCOLUMNWIDTH: return view->SetColumnWidth(int(wParam), SHORT(LOWORD(DWORD_PTR(lParam))));
    case LVM_GETCOLUMNWIDTH: {
      const int column = int(wParam);
      return column >= 0 && column < model.ColumnTotal() ? view->header()->sectionSize(column) : 0;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(view->headerWindow);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = view->exStyle;
      const DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
      view->SetExtendedStyle((old & ~mask) | (DWORD(lParam) & mask));
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return view->exStyle;
    case LVM_GETNEXTITEM: {
      model.Publish();
      const int flags = int(LOWORD(DWORD_PTR(lParam)));
      for (int row = std::max(int(wParam) + 1, 0); row < model.RowTotal(); ++row) {
        const bool selected = view->selectionModel()->isRowSelected(row, {});
        const bool focused = view->currentIndex().row() == row;
        if ((!(flags & LVNI_SELECTED) || selected) && (!(flags & LVNI_FOCUSED) || focused)) return row;
      }
      return -1;
    }
    case LVM_GETITEMSTATE: {
      const int row = int(wParam);
      if (row < 0 || row >= model.RowTotal()) return 0;
      model.Publish();
      UINT state = 0;
      if (view->selectionModel()->isRowSelected(row, {})) state |= LVIS_SELECTED;
      if (view->currentIndex().row() == row) state |= LVIS_FOCUSED;
      return state & UINT(lParam);
    }
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      return rect && view->RowRect(int(wParam), *rect);
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: {
      const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      view->MeasureFont();
      return result;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = Find(window);
  ListView* view = w ? ViewOf(w->parent) : nullptr;
  if (!view) return DefWindowProcA(window, message, wParam, lParam);
  ListModel& model = view->Model();
  switch (message) {
    case HDM_GETITEMCOUNT: return model.ColumnTotal();
    case HDM_GETITEMA: {
      auto* item = reinterpret_cast<HDITEMA*>(lParam);
      const int column = int(wParam);
      if (!item || column < 0 || column >= model.ColumnTotal()) return FALSE;
      DescribeColumn(model.ColumnAt(column), view->header()->sectionSize(column), *item);
      return TRUE;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

const WindowClass kListViewClass = {WC_LISTVIEWA, &ListViewProc, &CreateListView};
const WindowClass kHeaderClass = {WC_HEADERA, &HeaderProc, &CreateHeader};

}  // namespace layer
