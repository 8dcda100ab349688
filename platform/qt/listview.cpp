// The report-style list view and its header.
//
// The rows live in a model of our own, as code page 1250 texts converted only
// for display, each row one string of its cells joined by NULs (a cell comes
// from a C string, so it holds none): a few dozen bytes a row, where a string
// for each cell took four times as much. Appended rows reach the view in batches (a few times a second
// while rows keep coming), so that filling 100,000 rows one message at a time
// does not relayout the view for each. Each column keeps the width of its
// widest text as cells are set, so that fitting it costs the same for any
// number of rows.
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
#include <deque>
#include <string_view>

#include "platform/qt/listview.h"
#include "platform/qt/text.h"
#include "platform/win/commctrl.h"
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

class ListModel final : public QAbstractTableModel {
 public:
  struct Column {
    std::string title;
    int fmt;
  };

  explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_published; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(m_columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    if (role == Qt::DisplayRole) return ToQString(Cell(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(m_columns.at(size_t(index.column())).fmt));
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size())) return {};
    if (role == Qt::DisplayRole) return ToQString(m_columns[size_t(section)].title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(m_columns[size_t(section)].fmt));
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  int RowTotal() const { return int(m_rows.size()); }
  int ColumnTotal() const { return int(m_columns.size()); }
  const Column& ColumnAt(int i) const { return m_columns.at(size_t(i)); }
  int Published() const { return m_published; }
  std::string_view Cell(int row, int column) const {
    const std::string& cells = m_rows[size_t(row)];
    const size_t begin = CellStart(cells, column);
    if (begin == std::string::npos) return {};
    return std::string_view(cells).substr(begin, cells.find('\0', begin) - begin);
  }

  // Rows appended since the last call reach the view.
  void Publish() {
    if (m_published == RowTotal()) return;
    beginInsertRows({}, m_published, RowTotal() - 1);
    m_published = RowTotal();
    endInsertRows();
  }

  // Inserts a row at `row` (0..RowTotal()); returns true when the view must
  // hear of it later.
  bool InsertRow(int row, std::string first) {
    if (row < m_published) {
      Publish();
      beginInsertRows({}, row, row);
      m_rows.insert(m_rows.begin() + row, std::move(first));
      ++m_published;
      endInsertRows();
      return false;
    }
    m_rows.insert(m_rows.begin() + row, std::move(first));
    return true;
  }

  void SetCell(int row, int column, std::string_view text) {
    std::string& cells = m_rows[size_t(row)];
    // Cells the row does not hold yet are empty ones before this one.
    size_t begin = 0;
    for (int c = 0; c < column; ++c) {
      size_t end = cells.find('\0', begin);
      if (end == std::string::npos) {
        end = cells.size();
        cells.push_back('\0');
      }
      begin = end + 1;
    }
    const size_t end = std::min(cells.find('\0', begin), cells.size());
    // Made afresh at its exact size: a string grown in place keeps up to twice
    // the room it needs.
    std::string updated;
    updated.reserve(cells.size() - (end - begin) + text.size());
    updated.append(cells, 0, begin).append(text).append(cells, end);
    cells.swap(updated);
  }

  void Clear() {
    beginResetModel();
    m_rows.clear();
    m_published = 0;
    endResetModel();
  }

  void InsertColumn(int column, std::string title, int fmt) {
    beginInsertColumns({}, column, column);
    m_columns.insert(m_columns.begin() + column, Column{std::move(title), fmt});
    for (std::string& cells : m_rows) {
      const size_t begin = CellStart(cells, column);
      if (begin != std::string::npos) cells.insert(begin, 1, '\0');
    }
    endInsertColumns();
  }

 private:
  // Where cell `column` of a row begins, or npos when the row holds fewer cells.
  static size_t CellStart(const std::string& cells, int column) {
    size_t begin = 0;
    for (int c = 0; c < column; ++c) {
      const size_t end = cells.find('\0', begin);
      if (end == std::string::npos) return std::string::npos;
      begin = end + 1;
    }
    return begin;
  }

  std::vector<Column> m_columns;
  // A deque grows without copying the rows it holds.
  std::deque<std::string> m_rows;
  int m_published = 0;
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
// list shows them.
class ListView final : public QTableView {
 public:
  ListView(QWidget* parent, DWORD style)
      : QTableView(parent), m_model(new ListModel(this)), m_delegate(new RowFocusDelegate(this)) {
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
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode((style & LVS_SINGLESEL) ? SingleSelection : ExtendedSelection);
    setFocusPolicy(Qt::StrongFocus);
    header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    header()->setSortIndicatorShown(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFrameShadow(QFrame::Plain);
    setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(kPublishDelayMs);
    QObject::connect(&m_publishTimer, &QTimer::timeout, this, [this] { m_model->Publish(); });
    MeasureFont();
  }

  QHeaderView* header() const { return horizontalHeader(); }
  ListModel& Model() { return *m_model; }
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
    for (int byte = 0; byte < 256; ++byte) {
      const char c = char(byte);
      m_advance[size_t(byte)] = metrics.horizontalAdvance(ToQString(std::string_view(&c, 1)));
    }
    m_widest.assign(size_t(m_model->ColumnTotal()), 0);
    for (int r = 0; r < m_model->RowTotal(); ++r)
      for (int c = 0; c < m_model->ColumnTotal(); ++c) NoteWidth(c, m_model->Cell(r, c));
  }

  // A text's width in the list's font, by the advance of each character: no
  // narrower than the text drawn.
  int TextWidth(std::string_view text) const {
    int width = 0;
    for (const unsigned char byte : text) width += m_advance[byte];
    return width;
  }

  void NoteWidth(int column, std::string_view text) {
    if (size_t(column) < m_widest.size()) m_widest[size_t(column)] = std::max(m_widest[size_t(column)], TextWidth(text));
  }

  void RowsChanged(bool appended, int row) {
    if (appended) {
      if (!m_publishTimer.isActive()) m_publishTimer.start();
    } else if (row < m_model->Published()) {
      viewport()->update();
    }
  }

  int InsertItem(const LVITEMA& item) {
    if (item.iSubItem != 0) return -1;
    const int row = std::clamp(item.iItem, 0, m_model->RowTotal());
    const std::string_view text = (item.mask & LVIF_TEXT) ? TextOf(item.pszText) : std::string_view();
    NoteWidth(0, text);
    RowsChanged(m_model->InsertRow(row, std::string(text)), row);
    return row;
  }

  BOOL SetItemText(int row, const LVITEMA& item) {
    if (row < 0 || row >= m_model->RowTotal() || item.iSubItem < 0 ||
        item.iSubItem >= std::max(m_model->ColumnTotal(), 1))
      return FALSE;
    // LVM_SETITEMTEXTA takes the text whatever the mask says.
    const std::string_view text = TextOf(item.pszText);
    NoteWidth(item.iSubItem, text);
    m_model->SetCell(row, item.iSubItem, text);
    RowsChanged(false, row);
    return TRUE;
  }

  void DeleteAll() {
    m_publishTimer.stop();
    m_model->Clear();
    std::fill(m_widest.begin(), m_widest.end(), 0);
  }

  int InsertColumn(int column, const LVCOLUMNA& c) {
    column = std::clamp(column, 0, m_model->ColumnTotal());
    std::string title = (c.mask & LVCF_TEXT) && c.pszText && c.pszText != LPSTR_TEXTCALLBACKA ? c.pszText : "";
    // The first column is always left-aligned.
    const int fmt = (c.mask & LVCF_FMT) && column > 0 ? c.fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
    m_model->Publish();
    m_model->InsertColumn(column, std::move(title), fmt);
    m_widest.insert(m_widest.begin() + column, 0);
    header()->resizeSection(column, (c.mask & LVCF_WIDTH) ? std::max(c.cx, 0) : 0);
    return column;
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
  static std::string_view TextOf(LPCSTR text) {
    if (!text || text == LPSTR_TEXTCALLBACKA) return {};
    return text;
  }

  // A row's rectangle in the viewport.
  QRect RowArea(int row) const {
    QRect area;
    for (int c = 0; c < m_model->ColumnTotal(); ++c) area |= visualRect(m_model->index(row, c));
    return area;
  }

  int CellsWidth(int column) const {
    const int widest = m_widest.at(size_t(column));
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
  std::array<int, 256> m_advance{};
  std::vector<int> m_widest;
};

ListView* ViewOf(HWND window) {
  WindowRecord* w = Find(window);
  return w ? dynamic_cast<ListView*>(w->widget.data()) : nullptr;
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
  MapClientWidget(view->viewport(), w.hwnd);
  view->headerWindow = CreateWindowRecord(&kHeaderClass, 0, "", WS_CHILD | WS_VISIBLE, {}, w.hwnd, 0);
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListView* view = ViewOf(window);
  if (!view) return DefWindowProcA(window, message, wParam, lParam);
  auto* item = reinterpret_cast<LVITEMA*>(lParam);
  ListModel& model = view->Model();
  switch (message) {
    case LVM_GETITEMCOUNT: return model.RowTotal();
    case LVM_INSERTITEMA: return item ? view->InsertItem(*item) : -1;
    case LVM_SETITEMTEXTA: return item ? view->SetItemText(int(wParam), *item) : FALSE;
    case LVM_GETITEMTEXTA: {
      if (!item || item->cchTextMax <= 0) return 0;
      const int row = int(wParam);
      const bool valid = row >= 0 && row < model.RowTotal() && item->iSubItem >= 0;
      return LRESULT(CopyToBuffer(valid ? model.Cell(row, item->iSubItem) : std::string_view(), item->pszText,
                                  size_t(item->cchTextMax)));
    }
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
      const auto& c = model.ColumnAt(column);
      if ((item->mask & HDI_TEXT) && item->cchTextMax > 0) CopyToBuffer(c.title, item->pszText, size_t(item->cchTextMax));
      if (item->mask & HDI_WIDTH) item->cxy = view->header()->sectionSize(column);
      if (item->mask & HDI_FORMAT) item->fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
      if (item->mask & HDI_LPARAM) item->lParam = 0;
      return TRUE;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

const WindowClass kListViewClass = {WC_LISTVIEWA, &ListViewProc, &CreateListView};
const WindowClass kHeaderClass = {WC_HEADERA, &HeaderProc, &CreateHeader};

}  // namespace layer
