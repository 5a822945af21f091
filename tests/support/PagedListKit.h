// Driving a paged list (TPagedMasterList) as an operator does: the keys of the rows on show,
// the pager's panels and buttons, a tree node chosen by Enter, a search typed into the boxes.
#pragma once

#include "KeyboardKit.h"
#include "TestSupport.h"
#include "organisation/PagedMasterList.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/Workers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

// The installation a list test runs in: the administrator signed in, three rows a page so
// that a few rows make several pages; the operator and the page size are put back after.
struct PagedListHome : TestHome
{
    PagedListHome()
    {
        CurRole = AdminRoleText;
        CurOperatorName = QStringLiteral("admin");
        PageSize = 3;
    }
    ~PagedListHome()
    {
        PageSize = 30;
        CurRole.clear();
        CurRights.clear();
        CurStaffId = 0;
    }
};

// Shows a list the test made and waits until the loads it starts beside each other (tree and
// first page) have ended; null when it never settled.
template <typename List>
List *ShowPagedList(List *list)
{
    if (!ShowAndSettle(list) || !WaitForAllWorkers(5000))
        return nullptr;
    return list;
}

// Frees a list once every worker has ended (a load still running reads its members); false
// when they did not end in time.
template <typename List>
bool FreeListAfterWorkers(QPointer<List> &list)
{
    const bool ended = WaitForAllWorkers(10000);
    delete list.data();
    return ended;
}

// The keys of the rows in the grid's order.
inline QList<int> GridKeys(GridView *grid, const QString &keyField)
{
    QList<int> keys;
    for (int p = 0; p < grid->dataRowCount(); ++p)
        keys << grid->table()->valueAt(grid->sourceRowAt(p), keyField).toInt();
    return keys;
}

// Ticks exactly the rows at these grid positions, as the tick boxes do.
inline void TickGridRows(GridView *grid, const QList<int> &positions)
{
    grid->clearRowSelection();
    for (int p : positions)
        grid->setSourceRowSelected(grid->sourceRowAt(p), true);
}

// The grid positions of the ticked rows.
inline QList<int> TickedGridRows(GridView *grid)
{
    QList<int> positions;
    for (int p = 0; p < grid->dataRowCount(); ++p)
        if (grid->isSourceRowSelected(grid->sourceRowAt(p)))
            positions << p;
    return positions;
}

// "总记录：n 总页数：n 当前页：n".
inline QString PagerPanels(TListPager *p)
{
    return p->StatusPanel1->text() + QLatin1Char(' ') + p->StatusPanel2->text() + QLatin1Char(' ')
           + p->StatusPanel3->text();
}

// "首页", "上一页", "下一页", "尾页", "全部" as 1 (on) or 0 (off).
inline QString PagerButtonStates(TListPager *p)
{
    QString s;
    for (QToolButton *b : {p->SpBtFirst, p->SpBtPrior, p->SpBtNext, p->SpBtLast, p->SpBtAll})
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Selects the tree node of that text by the keyboard and waits for the load.
inline void ChooseListNode(TPagedMasterList *list, const QString &text)
{
    const auto found = list->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    // The keyboard is back in the list, also after an editor.
    QTRY_VERIFY(list->isActiveWindow());
    list->TreeView1->setFocus();
    list->TreeView1->setCurrentItem(found.first());
    Press(Qt::Key_Return);
    QTRY_VERIFY(Idle(list));
}

// Chooses the field item, moves on by Enter, types the keyword, searches by Enter and waits.
inline void SearchList(TPagedMasterList *list, int item, const QString &keyword)
{
    list->ComboBox1->setCurrentIndex(item);
    list->ComboBox1->setFocus();
    Press(Qt::Key_Return);
    QCOMPARE(Focused(), list->Edit1);
    list->Edit1->selectAll();
    Press(Qt::Key_Delete);
    Type(keyword);
    Press(Qt::Key_Return);
    QTRY_VERIFY(Idle(list));
}
