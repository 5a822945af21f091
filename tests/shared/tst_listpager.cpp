#include "shared/ListPager.h"

#include "platform/grid/MemTable.h"
#include "shared/KVZ63Clt.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

Q_DECLARE_METATYPE(PagerButtons)

namespace {
// first, previous, next, last, all as a five-letter picture: "-" off, the initial on.
QString Picture(const PagerButtons &b)
{
    return QString("%1%2%3%4%5")
        .arg(b.first ? 'F' : '-')
        .arg(b.previous ? 'P' : '-')
        .arg(b.next ? 'N' : '-')
        .arg(b.last ? 'L' : '-')
        .arg(b.all ? 'A' : '-');
}
} // namespace

class TestListPager : public QObject
{
    Q_OBJECT
private slots:
    void enablingRule_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<QString>("buttons");
        using A = int;
        QTest::newRow("new filter, no rows") << 1 << 0 << A(PagerAction::First) << 1 << "-----";
        QTest::newRow("new filter, one page") << 1 << 1 << A(PagerAction::First) << 1 << "-----";
        QTest::newRow("new filter, several pages") << 1 << 4 << A(PagerAction::First) << 1 << "--NLA";
        QTest::newRow("上一页 back to page 1") << 1 << 4 << A(PagerAction::Previous) << 1 << "--NLA";
        QTest::newRow("上一页 to a middle page") << 2 << 4 << A(PagerAction::Previous) << 2 << "FPNLA";
        QTest::newRow("下一页 to a middle page") << 2 << 4 << A(PagerAction::Next) << 2 << "FPNLA";
        QTest::newRow("下一页 to the last page") << 4 << 4 << A(PagerAction::Next) << 4 << "FP--A";
        QTest::newRow("下一页 beyond rows gone meanwhile") << 4 << 3 << A(PagerAction::Next) << 3 << "FP--A";
        QTest::newRow("下一页 with every row gone") << 2 << 0 << A(PagerAction::Next) << 1 << "-----";
        QTest::newRow("尾页") << 4 << 4 << A(PagerAction::Last) << 4 << "FP--A";
        QTest::newRow("尾页 of one page") << 1 << 1 << A(PagerAction::Last) << 1 << "-----";
        QTest::newRow("尾页 with every row gone") << 1 << 0 << A(PagerAction::Last) << 1 << "-----";
        QTest::newRow("上一页 with every row gone") << 1 << 0 << A(PagerAction::Previous) << 1 << "-----";
        QTest::newRow("全部") << 1 << 1 << A(PagerAction::All) << 1 << "-----";
        QTest::newRow("全部 without rows") << 1 << 0 << A(PagerAction::All) << 1 << "-----";
    }
    void enablingRule()
    {
        QFETCH(int, page);
        QFETCH(int, pageCount);
        QFETCH(int, action);
        QFETCH(int, shownPage);
        QFETCH(QString, buttons);
        const PagerButtons b = PagerButtonsAfterLoad(page, pageCount, action);
        QCOMPARE(b.page, shownPage);
        QCOMPARE(Picture(b), buttons);
    }

    // The members each action sets, and the page never going below 1.
    void actionsSetPageModeAndAction()
    {
        ListPagerState s;
        s.Start(PagerAction::First);
        QCOMPARE(s.Loaded({true, 3, 70}), PagerButtonsAfterLoad(1, 3, PagerAction::First));
        QCOMPARE(s.ListTotalRows, 70);
        s.Start(PagerAction::Next);
        QCOMPARE(s.CurrentPage, 2);
        QCOMPARE(s.PageAction, PagerAction::Next);
        s.Start(PagerAction::Last);
        QCOMPARE(s.CurrentPage, 3);
        QCOMPARE(s.PagedMode, PagedMode::OnePage);
        s.Start(PagerAction::Previous);
        QCOMPARE(s.CurrentPage, 2);
        s.Start(PagerAction::All);
        QCOMPARE(s.CurrentPage, 1);
        QCOMPARE(s.PagedMode, PagedMode::AllRowsCounted);
        QCOMPARE(s.PageAction, PagerAction::All);
        s.Start(PagerAction::Previous);
        QCOMPARE(s.CurrentPage, 1);
        QCOMPARE(s.PagedMode, PagedMode::OnePage);
        // Every row gone meanwhile: "尾页" still asks for page 1, and the pager shows 1.
        s.Loaded({true, 0, 0});
        s.Start(PagerAction::Last);
        QCOMPARE(s.CurrentPage, 1);
        s.CurrentPage = 5;
        s.Start(PagerAction::Next);
        QCOMPARE(s.Loaded({true, 0, 0}).page, 1);
        QCOMPARE(s.CurrentPage, 1);
    }

    // Rows the window added to its table or deleted from it without a load: the total and the
    // page count follow by the difference from the rows shown. Added rows stay only where the
    // page has room and is the last (a new row comes last); the page shown stays unless it lost
    // every row, which asks for it again, or for the last page when it was beyond. Three rows
    // a page.
    void rowsChangedFollowTheCount_data()
    {
        QTest::addColumn<int>("action");   // the load before: First, Next (page 2) or All
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("rowsNow");
        QTest::addColumn<int>("newTotal");
        QTest::addColumn<int>("newPages");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("page");      // the page shown, or asked for on a reload
        QTest::addColumn<bool>("reload");
        QTest::addColumn<QString>("buttons");
        using A = int;
        QTest::newRow("two added to an empty list")
            << A(PagerAction::First) << 0 << 0 << 0 << 2 << 2 << 1 << 2 << 1 << false << "-----";
        QTest::newRow("one added to a full page")
            << A(PagerAction::First) << 1 << 3 << 3 << 4 << 4 << 2 << 3 << 1 << false << "--NLA";
        QTest::newRow("one added to the first of many")
            << A(PagerAction::First) << 3 << 9 << 3 << 4 << 10 << 4 << 3 << 1 << false << "--NLA";
        QTest::newRow("one added to a first page short of rows")
            << A(PagerAction::First) << 3 << 8 << 2 << 3 << 9 << 3 << 2 << 1 << false << "--NLA";
        QTest::newRow("two added to the last page with room for one")
            << A(PagerAction::Next) << 2 << 5 << 2 << 4 << 7 << 3 << 3 << 2 << false << "FPNLA";
        QTest::newRow("the last page's only row deleted")
            << A(PagerAction::Next) << 2 << 4 << 1 << 0 << 3 << 1 << 0 << 1 << true << "-----";
        QTest::newRow("every row of a middle page deleted")
            << A(PagerAction::Next) << 3 << 9 << 3 << 0 << 6 << 2 << 0 << 2 << true << "FP--A";
        QTest::newRow("one of the last page's rows deleted")
            << A(PagerAction::Next) << 2 << 5 << 2 << 1 << 4 << 2 << 1 << 2 << false << "FP--A";
        QTest::newRow("every row of the only page deleted")
            << A(PagerAction::First) << 1 << 2 << 2 << 0 << 0 << 0 << 0 << 1 << false << "-----";
        QTest::newRow("two of 全部 deleted")
            << A(PagerAction::All) << 1 << 5 << 5 << 3 << 3 << 1 << 3 << 1 << false << "-----";
        QTest::newRow("two added to 全部") << A(PagerAction::All) << 1 << 3 << 3 << 5 << 5 << 1 << 5 << 1 << false
                                        << "-----";
        QTest::newRow("every row of 全部 deleted")
            << A(PagerAction::All) << 1 << 2 << 2 << 0 << 0 << 0 << 0 << 1 << false << "-----";
    }
    void rowsChangedFollowTheCount()
    {
        QFETCH(int, action);
        QFETCH(int, pageCount);
        QFETCH(int, total);
        QFETCH(int, shown);
        QFETCH(int, rowsNow);
        QFETCH(int, newTotal);
        QFETCH(int, newPages);
        QFETCH(int, kept);
        QFETCH(int, page);
        QFETCH(bool, reload);
        QFETCH(QString, buttons);
        ListPagerState s;
        s.CurrentPage = action == PagerAction::Next ? 1 : 0;
        s.ListPageCount = pageCount;
        s.Start(action);
        s.Loaded({true, pageCount, total});
        s.RowsShown = shown;
        const PagerRowsFollowed f = s.RowsChanged(rowsNow, 3);
        QCOMPARE(Picture(f.buttons), buttons);
        QCOMPARE(f.rowsKept, kept);
        QCOMPARE(f.reload, reload);
        QCOMPARE(s.ListTotalRows, newTotal);
        QCOMPARE(s.ListPageCount, newPages);
        QCOMPARE(s.RowsShown, kept);
        QCOMPARE(s.CurrentPage, page);
        if (reload) {
            // The reload shows the page it asked for, or the last one when rows went meanwhile.
            QCOMPARE(s.PagedMode, PagedMode::OnePage);
            QCOMPARE(s.Loaded({true, newPages - 1, newTotal - 3}).page, qMin(page, qMax(newPages - 1, 1)));
        }
    }

    // The widget: the counts of the load in the panels, the buttons as the rule says, and a
    // button press that sets the members before asking for the load.
    void widgetShowsTheLoadAndAsksForPages()
    {
        TListPager pager;
        QSignalSpy requested(&pager, &TListPager::pageRequested);
        pager.Start(PagerAction::First);
        pager.ShowLoad({true, 3, 61}, 30);
        QCOMPARE(pager.StatusPanel1->text(), QString("总记录：61"));
        QCOMPARE(pager.StatusPanel2->text(), QString("总页数：3"));
        QCOMPARE(pager.StatusPanel3->text(), QString("当前页：1"));
        QCOMPARE(pager.StatusPanel1->width(), 105);
        QVERIFY(!pager.SpBtFirst->isEnabled());
        QVERIFY(!pager.SpBtPrior->isEnabled());
        QVERIFY(pager.SpBtNext->isEnabled());
        QVERIFY(pager.SpBtLast->isEnabled());
        QVERIFY(pager.SpBtAll->isEnabled());
        QCOMPARE(pager.SpBtFirst->text(), QString("首页"));
        QCOMPARE(pager.SpBtAll->text(), QString("全部"));

        pager.SpBtLast->click();
        QCOMPARE(requested.size(), 1);
        QCOMPARE(pager.CurrentPage, 3);
        pager.ShowLoad({true, 3, 61}, 1);
        QCOMPARE(pager.StatusPanel3->text(), QString("当前页：3"));
        QVERIFY(pager.SpBtFirst->isEnabled());
        QVERIFY(!pager.SpBtNext->isEnabled());

        pager.SpBtAll->click();
        QCOMPARE(pager.PagedMode, PagedMode::AllRowsCounted);
        pager.ShowLoad({true, 1, 61}, 61);
        for (QToolButton *b : {pager.SpBtFirst, pager.SpBtPrior, pager.SpBtNext, pager.SpBtLast, pager.SpBtAll})
            QVERIFY(!b->isEnabled());
        QCOMPARE(pager.StatusPanel2->text(), QString("总页数：1"));
        QCOMPARE(requested.size(), 2);
        // A row deleted from the list: the panels follow, no load is asked for.
        MemTable rows;
        rows.addField(QStringLiteral("id"), MemFieldType::Integer);
        QVERIFY(rows.open());
        for (int i = 1; i <= 60; ++i) {
            QVERIFY(rows.append());
            rows.setValue(QStringLiteral("id"), i);
            QVERIFY(rows.post());
        }
        pager.FollowRows(rows);
        QCOMPARE(pager.StatusPanel1->text(), QString("总记录：60"));
        QCOMPARE(pager.StatusPanel2->text(), QString("总页数：1"));
        QCOMPARE(requested.size(), 2);
    }

    // The window's table as the pager leaves it: a row saved into a full page leaves it, and
    // a page that lost its last row asks for the page there is.
    void widgetKeepsThePageToItsRows()
    {
        const int pageSize = PageSize;
        PageSize = 3;
        const auto restore = qScopeGuard([pageSize] { PageSize = pageSize; });
        MemTable rows;
        rows.addField(QStringLiteral("id"), MemFieldType::Integer);
        QVERIFY(rows.open());
        const auto add = [&rows](int id) {
            QVERIFY(rows.append());
            rows.setValue(QStringLiteral("id"), id);
            QVERIFY(rows.post());
        };
        for (int id : {1, 2, 3})
            add(id);
        TListPager pager;
        QSignalSpy requested(&pager, &TListPager::pageRequested);
        pager.Start(PagerAction::First);
        pager.ShowLoad({true, 1, 3}, 3);
        add(4);
        pager.FollowRows(rows);
        QCOMPARE(rows.recordCount(), 3);
        QCOMPARE(rows.valueAt(2, 0).toInt(), 3);
        QCOMPARE(pager.StatusPanel1->text(), QString("总记录：4"));
        QCOMPARE(pager.StatusPanel2->text(), QString("总页数：2"));
        QCOMPARE(pager.StatusPanel3->text(), QString("当前页：1"));
        QVERIFY(pager.SpBtNext->isEnabled());
        QCOMPARE(requested.size(), 0);

        // Page 2 holds the new row; deleted, page 1 is asked for.
        pager.SpBtNext->click();
        QCOMPARE(requested.size(), 1);
        QCOMPARE(pager.CurrentPage, 2);
        QVERIFY(rows.moveTo(0));
        while (rows.recordCount() > 1)
            QVERIFY(rows.deleteRecord());
        pager.ShowLoad({true, 2, 4}, 1);
        QVERIFY(rows.deleteRecord());
        pager.FollowRows(rows);
        QCOMPARE(requested.size(), 2);
        QCOMPARE(pager.CurrentPage, 1);
        QCOMPARE(pager.StatusPanel1->text(), QString("总记录：3"));
        QCOMPARE(pager.StatusPanel2->text(), QString("总页数：1"));
        QCOMPARE(pager.StatusPanel3->text(), QString("当前页：1"));
        QVERIFY(!pager.SpBtPrior->isEnabled());
    }
};

QTEST_MAIN(TestListPager)
#include "tst_listpager.moc"
