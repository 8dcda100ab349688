// What assistive technology sees of the main dialog, through the toolkit's
// accessibility interfaces on the widgets behind the windows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>

#include <cstdlib>
#include <ostream>

#include "app/file_check_dlg.h"
#include "platform/qt/windows.h"
#include "platform/win/styles.h"
#include "res/resource.h"
#include "tests/support/ui.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QString Q(const char16_t* text) { return QString::fromUtf16(text); }

class Accessibility : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_ACCESSIBILITY", "1", 1);
    StartWindowSystem();
  }
};

QAccessibleInterface* InterfaceOf(HWND window) {
  const layer::WindowRecord* w = layer::Find(window);
  if (!w || !w->widget) return nullptr;
  return QAccessible::queryAccessibleInterface(w->widget);
}

QString Name(QAccessibleInterface* iface) { return iface->text(QAccessible::Name); }

TEST_F(Accessibility, EveryControlOfTheMainDialogHasARoleAndAName) {
  CFileCheckDlg dlg;
  RunModalScript(dlg, {[&] {
    QAccessibleInterface* dialog = InterfaceOf(dlg.m_hWnd);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(Name(dialog), Q(u"ORVEL Diagnostika"));

    struct Case {
      int id;
      QAccessible::Role role;
      const char16_t* name;  // null: checked below
    };
    const Case cases[] = {
        {IDCANCEL, QAccessible::PushButton, u"Zavřít"},
        {IDC_SAVE, QAccessible::PushButton, u"Uložit"},
        {IDC_START_CHECK, QAccessible::PushButton, u"Zahájit kontrolu"},
        {IDC_STATIC, QAccessible::StaticText, nullptr},
        {IDC_FILE_LIST, QAccessible::Table, u"Název souboru, Verze souboru, Velikost, Datum"},
        {IDC_SUPPORT_LINK, QAccessible::Link, u"" ORVEL_SUPPORT_ADDRESS},
    };
    // The address is a link once its control tells of clicks (the link
    // label sees to that); plain text before.
    const HWND link = GetDlgItem(dlg.m_hWnd, IDC_SUPPORT_LINK);
    const bool linkNotifies = GetWindowLongA(link, GWL_STYLE) & SS_NOTIFY;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      QAccessibleInterface* iface = InterfaceOf(GetDlgItem(dlg.m_hWnd, c.id));
      ASSERT_NE(iface, nullptr);
      EXPECT_TRUE(iface->isValid());
      EXPECT_EQ(iface->role(), c.id == IDC_SUPPORT_LINK && !linkNotifies ? QAccessible::StaticText : c.role);
      if (c.name) {
        EXPECT_EQ(Name(iface), Q(c.name));
      }
      // Reachable from the dialog, as a screen reader walks it.
      EXPECT_GE(dialog->indexOfChild(iface), 0);
    }

    // The introduction reads as it is shown.
    const QString intro = Name(InterfaceOf(GetDlgItem(dlg.m_hWnd, IDC_STATIC)));
    EXPECT_TRUE(intro.startsWith(Q(u"Tento program"))) << intro.toStdString();
    EXPECT_TRUE(intro.endsWith(Q(u"na adresu:"))) << intro.toStdString();

    // The list is a table: its columns by their titles, as descriptions and
    // as header cells, and one row per file once rows are added, each cell
    // under its column's header.
    QAccessibleInterface* list = InterfaceOf(dlg.m_fileList.m_hWnd);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    const QString titles[] = {Q(u"Název souboru"), Q(u"Verze souboru"), Q(u"Velikost"), Q(u"Datum")};
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->rowCount(), 0);
    QStringList headers;
    for (int i = 0; i < list->childCount(); ++i)
      if (QAccessibleInterface* child = list->child(i); child && child->role() == QAccessible::ColumnHeader)
        headers << Name(child);
    EXPECT_EQ(headers, QStringList(std::begin(titles), std::end(titles)));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(table->columnDescription(c), titles[c]);

    const char* const rows[][4] = {{"a.dll", "1.0.0.1", "2048", "16.12.2026"}, {"b.txt", "", "0", "1.1.2000"}};
    for (int r = 0; r < 2; ++r) {
      dlg.m_fileList.InsertItem(r, rows[r][0]);
      for (int c = 1; c < 4; ++c) dlg.m_fileList.SetItemText(r, c, rows[r][c]);
    }
    ASSERT_TRUE(PumpUntil([&] { return table->rowCount() == 2; }));
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
        QAccessibleInterface* cell = table->cellAt(r, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(Name(cell), QString::fromLatin1(rows[r][c]));
        const QList<QAccessibleInterface*> header = cell->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(header.size(), 1);
        EXPECT_EQ(Name(header.front()), titles[c]);
        // The toolkit makes new header cells on each call and keeps none.
        for (QAccessibleInterface* h : header) QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(h));
      }
    dlg.EndDialog(IDCANCEL);
  }});
}

// A dialog on the main template that counts the clicks its address tells.
class LinkProbeDlg : public CDialog {
 public:
  LinkProbeDlg() : CDialog(IDD_MAIN) {}
  int clicks = 0;

 protected:
  afx_msg void OnLinkClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinkProbeDlg, CDialog)
  ON_STN_CLICKED(IDC_SUPPORT_LINK, OnLinkClicked)
END_MESSAGE_MAP()

TEST_F(Accessibility, AStaticThatTellsOfClicksIsALinkPressedAsByTheMouse) {
  LinkProbeDlg dlg;
  RunModalScript(dlg, {[&] {
    const HWND link = GetDlgItem(dlg.m_hWnd, IDC_SUPPORT_LINK);
    QAccessibleInterface* iface = InterfaceOf(link);
    ASSERT_NE(iface, nullptr);

    // Plain text until it tells of clicks; the interface follows the style.
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(PumpQueued());
    EXPECT_EQ(dlg.clicks, 0);

    SetWindowLongA(link, GWL_STYLE, GetWindowLongA(link, GWL_STYLE) | LONG(SS_NOTIFY));
    EXPECT_EQ(iface->role(), QAccessible::Link);
    EXPECT_EQ(Name(iface), Q(u"" ORVEL_SUPPORT_ADDRESS));
    EXPECT_TRUE(iface->state().linked);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press returns before the click is carried out, as a mouse click
    // holds no one while its handler runs (an error box, say).
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(dlg.clicks, 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.clicks == 1; }));

    // A disabled link offers no press and ignores one.
    EnableWindow(link, FALSE);
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(PumpQueued());
    EXPECT_EQ(dlg.clicks, 1);
    dlg.EndDialog(IDCANCEL);
  }});
}

TEST_F(Accessibility, ANameLeavesOutTheMnemonicMarks) {
  LinkProbeDlg dlg;
  RunModalScript(dlg, {[&] {
    const HWND text = GetDlgItem(dlg.m_hWnd, IDC_STATIC);
    struct Case {
      const char* text;
      bool noPrefix;
      const char16_t* name;
    };
    const Case cases[] = {
        {"&Soubor", false, u"Soubor"},
        {"A && B", false, u"A & B"},
        {"konec&", false, u"konec"},
        {"A && B", true, u"A && B"},
        {"", false, u""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      const LONG style = GetWindowLongA(text, GWL_STYLE);
      SetWindowLongA(text, GWL_STYLE, c.noPrefix ? style | LONG(SS_NOPREFIX) : style & ~LONG(SS_NOPREFIX));
      SetWindowTextA(text, c.text);
      EXPECT_EQ(Name(InterfaceOf(text)), Q(c.name));
    }
    dlg.EndDialog(IDCANCEL);
  }});
}

}  // namespace
