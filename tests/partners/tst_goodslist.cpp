// The product list: its conditions as tables, then the window by the keyboard over a small
// set of products: pages, categories, searches by unit and pinyin, the two price tabs (also a
// price load that answers after the cursor moved on), deletes with one failing, an empty
// table, refused rights, the editor and the main window's command.
#include "organisation/AA_PatchEdit1.h"
#include "organisation/Clt_TreeList.h"
#include "partners/AA_GoodsEdit1.h"
#include "partners/AA_GoodsList.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/ListPager.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "PagedListKit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Categories 广告 (01) > 喷绘 (0101), and 印刷 (02); units 平方米 and 张. Products 1-5, 4
// stopped, 5 without a category; prices for product 1 (a customer and a supplier) and 2.
void makeFixture()
{
    // Level codes nest by prefix: 0101 begins with 01, so a filter on '01%' takes 广告 and 喷绘 but
    // not 印刷, whose code is 02. The counter row for aa_goods holds 5, the highest product id
    // inserted here, and the editor test relies on this when it expects its new product to get id
    // 6. Product 3 is stored as O'Neil布; the doubled quote is only SQL spelling.
    ExecData({u"insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode) values"
              " (1,'广告',-1,'01','01'),(2,'喷绘',1,'0101','0101'),(3,'印刷',-1,'02','02')"_s,
              u"insert into aa_unit(unitid,name) values (1,'平方米'),(2,'张')"_s,
              u"insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodstypeid,goodsmodal,remark,useflag)"
              " values (1,'CP001','写真纸','XZZ',1,1,'A4',''  ,0),"
              " (2,'CP002','喷绘布','PHB',1,2,'',''  ,0),"
              " (3,'CP003','O''Neil布','ON',2,3,'','进口',0),"
              " (4,'CP004','旧卡纸','JKZ',2,0,'','',1),"
              " (5,'CP005','名片','MP',2,0,'','',0)"_s,
              u"insert into aa_company(companyid,tablecode,name,customerflag,providerflag) values"
              " (1,'KH001','甲客户',1,0),(2,'KH002','乙客户',1,0),(3,'WX001','丙外协',0,1)"_s,
              u"insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price) values (1,1,1,5.5),(2,2,2,8)"_s,
              u"insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price) values (1,1,3,3)"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_goods',5)"_s});
}

QList<int> Keys(GridView *grid)
{
    return GridKeys(grid, u"goodsid"_s);
}

// "company:price" of the rows a price table shows; "closed" when it is closed.
QString PriceRowsShown(const MemTable &t)
{
    // An open table without rows gives an empty string, so the tests can tell "no prices for this
    // product" from "no product, table closed".
    if (!t.isActive())
        return u"closed"_s;
    QStringList rows;
    // Rows keep the table's order and are joined by commas; one customer price reads "甲客户:5.5".
    for (int r = 0; r < t.recordCount(); ++r)
        rows << t.valueAt(r, u"by_companyname"_s).toString() + u':' + t.valueAt(r, u"price"_s).toString();
    return rows.join(u',');
}

} // namespace

// Qt Test runs the private slots, with init and cleanup around each run; the methods above them
// are helpers and are not run as tests. Tests share only home and list, and whatever creates the
// window has to store it in list, because Settle, Tick and cleanup reach it there.
class TestGoodsList : public QObject
{
    Q_OBJECT

    std::unique_ptr<PagedListHome> home;
    // A QPointer, because the window can be destroyed by its own closing: it then turns null by
    // itself, which the last test checks.
    QPointer<TFrm_AA_GoodsList> list;

    // The window goes into the member before it is shown, so cleanup can still find it when
    // showing fails. Callers wrap the call in QVERIFY to stop on a null result.
    TFrm_AA_GoodsList *Open()
    {
        list = new TFrm_AA_GoodsList;
        list->resize(1100, 700);
        return ShowPagedList(list.data());
    }

    // Call this after each action that may start a load, before reading the grid or the tables. A
    // failing check in here returns only from this helper: the test is marked as failed, yet its
    // next lines still run.
    void Settle()
    {
        QTRY_VERIFY(Idle(list));
        QVERIFY(WaitForAllWorkers(5000));
    }

    // Positions count from 0 on the page shown and are not product ids: on a page with products 1,
    // 2 and 3, Tick({1}) means product 2.
    void Tick(const QList<int> &positions) { TickGridRows(list->cxGDBTV_M, positions); }

private slots:
    // Also runs before each row of a data-driven test. The fixture inserts fixed ids, so it needs
    // the home to be set up first and its tables to hold none of those ids.
    void init()
    {
        home = std::make_unique<PagedListHome>();
        makeFixture();
    }

    // QVERIFY returns at once when it fails, so the result is kept and checked last; otherwise a
    // worker that did not end would leave the home standing for the next test. The list goes
    // before the home it runs in.
    void cleanup()
    {
        const bool workersEnded = FreeListAfterWorkers(list);
        home.reset();
        QVERIFY(workersEnded);
    }

    // Each row names an entry of the search box by index, its caption, a keyword and the exact SQL
    // expected. The comparison is by character, so the leading, doubled and trailing spaces in the
    // expected texts matter.
    void searchConditions_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("condition");   // "-" for none
        // The quote in O'N comes out doubled, so it stays inside the SQL string. The two
        // backslashes are C++ spelling for the single escape character the SQL gets.
        QTest::newRow("fuzzy, a quote")
            << 0 << u"模糊查询"_s << u"O'N"_s
            << u" (a.tablecode like '%O''N%' escape '\\' or (a.name like '%O''N%' escape '\\' or a.namecode like '%O''N%' escape '\\') or"
               " a.goodsmodal like '%O''N%' escape '\\'  or a.texture_name like '%O''N%' escape '\\' or a.craftwork_name like '%O''N%' escape '\\' or"
               " a.bind_name like '%O''N%' escape '\\' or a.parea_name like '%O''N%' escape '\\' or a.brand_name like '%O''N%' escape '\\' or"
               " a.color_name like '%O''N%' escape '\\' or c.name like '%O''N%' escape '\\' or a.remark like '%O''N%' escape '\\')"_s;
        QTest::newRow("code") << 1 << u"按产品编号查询"_s << u"CP"_s << u" a.tablecode like '%CP%' escape '\\'"_s;
        // A name search also looks in namecode, which is how pinyin initials find a product.
        QTest::newRow("name") << 2 << u"按产品名称查询"_s << u"纸"_s
                              << u" (a.name like '%纸%' escape '\\' or a.namecode like '%纸%' escape '\\')"_s;
        QTest::newRow("model") << 3 << u"按规格型号查询"_s << u"A4"_s << u" a.goodsmodal like '%A4%' escape '\\'"_s;
        QTest::newRow("remark") << 4 << u"按备注查询"_s << u"进口"_s << u" a.remark like '%进口%' escape '\\' "_s;
        // With a keyword, this entry gives no condition at all, which is different from the " 1=1"
        // that an empty keyword gives.
        QTest::newRow("show all with a keyword") << 5 << u"显示全部"_s << u"x"_s << u"-"_s;
        // An empty keyword gives " 1=1" for all six entries, the last one included. The empty
        // caption tells the test to skip its caption check for these rows.
        for (int i = 0; i < 6; ++i)
            QTest::newRow("empty keyword " + QByteArray::number(i)) << i << QString() << QString() << u" 1=1"_s;
    }

    void searchConditions()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QString, keyword);
        QFETCH(QString, condition);
        const QList<ListSearchItem> &items = GoodsSearchItems();
        // Checked first, because a failure ends the test before at() is called with an index up to
        // 5.
        QCOMPARE(items.size(), 6);
        if (!text.isEmpty())
            QCOMPARE(items.at(item).text, text);
        // The builder returns an optional; "-" stands in for the empty one so that both outcomes
        // fit one text column.
        QCOMPARE(ListKeywordCondition(items, items.at(item).text, keyword).value_or(u"-"_s), condition);
    }

    // The base condition is passed through unchanged, even its leading space. The state adds
    // useflag=0 or useflag=1, or nothing for All, and a level code adds a prefix match; an empty
    // code adds none.
    void wholeConditions()
    {
        QCOMPARE(BuildGoodsListWhere(u"1=1"_s, ListState::All, QString()), u"1=1"_s);
        QCOMPARE(BuildGoodsListWhere(u"1=1"_s, ListState::Normal, u"0101"_s),
                 u"1=1 and a.useflag=0 and b.levelcode like '0101%'"_s);
        QCOMPARE(BuildGoodsListWhere(u" 1=1"_s, ListState::Stopped, QString()), u" 1=1 and a.useflag=1"_s);
    }

    // One long walk in which each step starts from the state the one before left: page, category,
    // state button and search all carry over, so moving a block changes what the later ones should
    // find.
    void pagesCategoriesSearchesAndPriceTabs()
    {
        QVERIFY(Open());
        QCOMPARE(list->windowTitle(), u"产品目录"_s);
        QCOMPARE(list->ComboBox1->count(), 6);
        QVERIFY(list->RadioButton2->isChecked());
        QCOMPARE(list->PageControl2->tabText(0), u"客户价格"_s);
        QCOMPARE(list->PageControl2->tabText(1), u"外协价格"_s);
        GridView *grid = list->cxGDBTV_M;
        // The window starts on the normal state. Products 1, 2, 3 and 5 qualify, and a page holds
        // three rows, so 5 waits on the second page.
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        QVERIFY(!grid->isFooterVisible());
        // Four products in pages of three make two pages; the stopped product 4 is not counted.
        QCOMPARE(PagerPanels(list->Pager), u"总记录：4 总页数：2 当前页：1"_s);
        // One digit for each button. Across the checks here, the first two are 1 when there is a
        // page before, the next two when there is a page after, and the fifth while the list is
        // split into pages. The first of two pages gives 00111, the last 11001, and a list shown
        // whole 00000.
        QCOMPARE(PagerButtonStates(list->Pager), u"00111"_s);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"by_goodsunit"_s).toString(), u"平方米"_s);

        // The first row's customer prices; the other tab loads when shown.
        QVERIFY(list->ListLoaded);
        QCOMPARE(list->CurGoodsId, 1);
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), u"甲客户:5.5"_s);
        QVERIFY(list->cxGDBTV_D1->column(u"by_companyname"_s));
        QVERIFY(list->cxGDBTV_D2->column(u"by_companyname"_s));
        list->PageControl2->setCurrentIndex(1);
        Settle();
        QCOMPARE(PriceRowsShown(list->FDM_Detail2), u"丙外协:3"_s);
        Screenshot(list, u"goodslist"_s);
        // Down to product 2: only the shown tab follows.
        grid->treeView()->setFocus();
        Press(Qt::Key_Down);
        Settle();
        QCOMPARE(list->CurGoodsId, 2);
        // Product 2 has no supplier price: the table is open and empty, not closed.
        QCOMPARE(PriceRowsShown(list->FDM_Detail2), QString());
        // The hidden tab still holds product 1's rows at this point; showing it below is what
        // loads those of product 2.
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), u"甲客户:5.5"_s);
        list->PageControl2->setCurrentIndex(0);
        Settle();
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), u"乙客户:8"_s);

        list->Pager->SpBtNext->click();
        Settle();
        QCOMPARE(Keys(grid), QList<int>{5});
        QCOMPARE(PagerButtonStates(list->Pager), u"11001"_s);
        list->Pager->SpBtAll->click();
        Settle();
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3, 5}));
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);

        // A category takes its subtree; the root drops the category.
        ChooseListNode(list, u"广告"_s);
        // Product 1 has code 01 and product 2 has 0101, so both match '01%'. Product 3 is under 02
        // and product 5 has no category.
        QCOMPARE(Keys(grid), (QList<int>{1, 2}));
        ChooseListNode(list, u"喷绘"_s);
        QCOMPARE(Keys(grid), QList<int>{2});
        ChooseListNode(list, u"全部"_s);
        // Choosing a node goes back to pages: three rows again, not the four that were on show
        // after SpBtAll.
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        list->RadioButton3->click();
        Settle();
        QCOMPARE(Keys(grid), QList<int>{4});
        // Back to all states, so that the searches below can also find the stopped product 4.
        list->RadioButton1->click();
        Settle();

        // The fuzzy search finds the unit's name, the pinyin initials and a quote.
        SearchList(list, 0, u"张"_s);
        // None of these three has 张 in its own name; they match through their unit, and product 4
        // is among them because all states are on show.
        QCOMPARE(Keys(grid), (QList<int>{3, 4, 5}));
        SearchList(list, 0, u"phb"_s);
        // The stored code is PHB; the match ignores the case of Latin letters.
        QCOMPARE(Keys(grid), QList<int>{2});
        SearchList(list, 0, u"O'N"_s);
        QCOMPARE(Keys(grid), QList<int>{3});
        SearchList(list, 4, u"进口"_s);
        QCOMPARE(Keys(grid), QList<int>{3});
        SearchList(list, 3, u"A4"_s);
        QCOMPARE(Keys(grid), QList<int>{1});
        // "显示全部" with "查询" loads nothing; choosing it resets and reloads.
        list->ComboBox1->setCurrentIndex(5);
        list->SpeedButton3->click();
        QCOMPARE(RunningWorkerCount(list), 0);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // choice has to be signalled by hand.
        emit list->ComboBox1->activated(5);
        Settle();
        QCOMPARE(list->BaseCondition, u"1=1"_s);
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
    }

    void anEmptyTable()
    {
        // Emptied before the window opens, so that already the first load finds no product.
        ExecData({u"delete from aa_goods"_s});
        QVERIFY(Open());
        // With no rows there are zero pages, yet the current page still reads 1.
        QCOMPARE(PagerPanels(list->Pager), u"总记录：0 总页数：0 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), u"closed"_s);
        QCOMPARE(PriceRowsShown(list->FDM_Detail2), u"closed"_s);
        list->SpBtEdit->click();
        list->SpBtDelete->click();
        // Without a product under the cursor, delete must stop before it asks for confirmation.
        QVERIFY(home->questions.isEmpty());
    }

    // Products saved by the editor join the page and deleted ones leave it without a load: the
    // count on show is always the list's, and a page holds no more than its rows. A product
    // saved into a full page waits on the next one; a page that lost its last row loads the
    // page there is.
    void theCountFollowsTheRowsAddedAndDeleted()
    {
        ExecData({u"delete from aa_goods"_s});
        QVERIFY(Open());
        // The callback is set up before the key press that opens the editor, since it has to act
        // while the modal dialog is up. It types at once, so it relies on the name field having
        // the focus when the editor opens.
        const auto add = [this](const QString &name) {
            OnModal<TFrm_AA_GoodsEdit1>(this, [name](TFrm_AA_GoodsEdit1 *editor) {
                Type(name);
                QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
            });
            // Keys go to the active window, so the list must have become active again after the
            // previous editor closed.
            QTRY_VERIFY(list->isActiveWindow());
            list->SpBtAdd->setFocus();
            Press(Qt::Key_Return);
            Settle();
        };
        const auto press = [this](QWidget *button) {
            button->setFocus();
            Press(Qt::Key_Return);
            Settle();
        };
        const auto names = [this] {
            QStringList shown;
            for (int r = 0; r < list->FDM_Master1.recordCount(); ++r)
                shown << list->FDM_Master1.valueAt(r, list->FDM_Master1.fieldIndex(u"name"_s)).toString();
            return shown;
        };
        add(u"写真纸"_s);
        add(u"喷绘布"_s);
        QCOMPARE(list->FDM_Master1.recordCount(), 2);
        QCOMPARE(PagerPanels(list->Pager), u"总记录：2 总页数：1 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        add(u"名片"_s);
        add(u"卡纸"_s);
        // The page is full with three rows, so 卡纸 shows up only in the totals: four products, two
        // pages.
        QCOMPARE(names(), (QStringList{u"写真纸"_s, u"喷绘布"_s, u"名片"_s}));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：4 总页数：2 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00111"_s);
        // 下一页 shows the new product, once.
        press(list->Pager->SpBtNext);
        QCOMPARE(names(), QStringList{u"卡纸"_s});
        QCOMPARE(PagerPanels(list->Pager), u"总记录：4 总页数：2 当前页：2"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"11001"_s);

        // The last page's only product deleted: the page before, now the last, loads.
        Tick({0});
        press(list->SpBtDelete);
        // Three products are left and fill exactly one page, so page 2 no longer exists.
        QCOMPARE(names(), (QStringList{u"写真纸"_s, u"喷绘布"_s, u"名片"_s}));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：3 总页数：1 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);

        Tick({0, 2});
        press(list->SpBtDelete);
        // Positions 0 and 2 were 写真纸 and 名片, so the middle row is what remains.
        QCOMPARE(names(), QStringList{u"喷绘布"_s});
        QCOMPARE(PagerPanels(list->Pager), u"总记录：1 总页数：1 当前页：1"_s);
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        // A load counts the same.
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        Settle();
        // The panel was brought to 1 without a load; the database and the reload must agree with
        // it.
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 1);
        QCOMPARE(PagerPanels(list->Pager), u"总记录：1 总页数：1 当前页：1"_s);
    }

    void aLatePriceLoadIsDropped()
    {
        // Shared with the worker, and opened on every way out of the test, so that a failing
        // check never leaves a load hanging or its semaphore freed under it.
        const auto release = std::make_shared<QSemaphore>();
        const auto unblock = qScopeGuard([release] { release->release(); });
        // Built by hand instead of through Open, because the loader has to be replaced before
        // showing the window starts the first price load.
        list = new TFrm_AA_GoodsList;
        list->resize(1100, 700);
        const auto real = list->PriceLoader;
        // Only product 1 waits, for at most ten seconds, so even a lost release cannot hold the
        // worker for good. Other products load at once through the real loader.
        list->PriceLoader = [release, real](MemTable *t, int which, int goodsId) {
            if (goodsId == 1)
                release->tryAcquire(1, 10000);
            return real(t, which, goodsId);
        };
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list.data()));
        // The load of product 1 hangs meanwhile; the page's own worker ends on its own time.
        QTRY_VERIFY(list->ListLoaded && list->isEnabled() && list->CurGoodsId == 1);
        // One worker left means that product 1's load is the one still waiting.
        QTRY_COMPARE(RunningWorkerCount(list), 1);
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Down);
        // Product 2's prices must arrive while the older load still hangs, so a new load does not
        // queue behind it.
        QTRY_COMPARE(PriceRowsShown(list->FDM_Detail1), u"乙客户:8"_s);
        // Still one worker: the old load has not answered yet, so its answer is certain to come
        // after the rows now shown.
        QTRY_COMPARE(RunningWorkerCount(list), 1);
        release->release();
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(list->CurGoodsId, 2);
        // Product 1's answer would have read 甲客户:5.5; it must not replace the rows of the product
        // now under the cursor.
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), u"乙客户:8"_s);
    }

    void deletesWithOneFailing()
    {
        // The trigger makes the database refuse product 2 alone, so one delete out of three fails.
        ExecData({u"create trigger keep_goods before delete on aa_goods when old.goodsid=2"
                  " begin select raise(abort, 'kept'); end"_s});
        QVERIFY(Open());
        Tick({0, 1, 2});
        QString failures;
        // The text is copied while the dialog is open, then Escape closes it. The wait below uses
        // the copied text as the sign that the dialog appeared.
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            failures = dialog->Memo1->toPlainText();
            Press(Qt::Key_Escape);
        });
        list->SpBtDelete->click();
        QTRY_VERIFY(!failures.isEmpty());
        Settle();
        QCOMPARE(home->questions, QStringList{u"是否确定删除？"_s});
        QCOMPARE(failures, u"序号2：删除失败！"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{2});
        // The row that could not be deleted stays ticked.
        QVERIFY(list->cxGDBTV_M->isSourceRowSelected(list->cxGDBTV_M->sourceRowAt(0)));
        // Products 1 and 3 are gone; 4 and 5 were never ticked.
        QCOMPARE(DataScalar(u"select group_concat(goodsid) from (select goodsid from aa_goods order by 1)"_s).toString(), u"2,4,5"_s);
        // Price rows stay. The page's last row going loads the page again, with the rows that
        // moved up into it; the list's last row going closes both price tables.
        QCOMPARE(DataScalar(u"select count(*) from aa_goodscprice"_s).toInt(), 2);
        // Product 2 can be deleted from here on.
        ExecData({u"drop trigger keep_goods"_s});
        Tick({0});
        list->SpBtDelete->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{5});   // 4 is stopped
        QCOMPARE(PagerPanels(list->Pager), u"总记录：1 总页数：1 当前页：1"_s);
        Tick({0});
        list->SpBtDelete->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
        QCOMPARE(PagerPanels(list->Pager), u"总记录：0 总页数：0 当前页：1"_s);
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), u"closed"_s);
        QCOMPARE(PriceRowsShown(list->FDM_Detail2), u"closed"_s);
    }

    // The first field decides what is written. With 2 it is the key (unitid=5, the name 张 left
    // out), with 0 the name instead of the key (texture_name, the 3 left out), and with -10 or the
    // category value the number again. Time and operator always follow, and quotes are doubled in
    // both names and operators.
    void batchSetTextsAndRows()
    {
        QCOMPARE(GoodsBatchSetText({2, 5, u"unitid"_s, u"张"_s, u"by_goodsunit"_s}, u"T"_s, u"O'P"_s),
                 u"unitid=5,updatetime='T',updateop='O''P'"_s);
        QCOMPARE(GoodsBatchSetText({0, 3, u"textureid"_s, u"O'R"_s, u"texture_name"_s}, u"T"_s, u"op"_s),
                 u"texture_name='O''R',updatetime='T',updateop='op'"_s);
        QCOMPARE(GoodsBatchSetText({-10, 1, u"useflag"_s, u"停用"_s, QString()}, u"T"_s, u"op"_s),
                 u"useflag=1,updatetime='T',updateop='op'"_s);
        QCOMPARE(GoodsBatchSetText({GoodsCategoryBatch, 0, u"goodstypeid"_s, QString(), u"by_goodstype"_s}, u"T"_s,
                                   u"op"_s),
                 u"goodstypeid=0,updatetime='T',updateop='op'"_s);
    }

    void batchUpdates()
    {
        ExecData({u"insert into aa_texture(textureid,name) values (1,'O''Reilly纸')"_s});
        QVERIFY(Open());
        // Must be called before the menu action is triggered. It moves down the given number of
        // entries and presses Return twice, after which the dialog should be gone.
        auto pick = [this](int downs) {
            OnModal<TFrm_AA_PatchEdit1>(this, [downs](TFrm_AA_PatchEdit1 *) {
                for (int i = 0; i < downs; ++i)
                    Press(Qt::Key_Down);
                Press(Qt::Key_Return);
                Press(Qt::Key_Return);
            });
        };
        // The unit: its key and its name, one time for every row, the rows stay ticked.
        Tick({0, 1, 2});
        // Two steps down reach 张, the second unit; further below, one step reaches the only
        // texture.
        pick(2);
        list->N9->trigger();
        Settle();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(DataScalar(u"select group_concat(unitid) from aa_goods where goodsid<=3"_s).toString(), u"2,2,2"_s);
        // A single distinct time shows that the three rows were stamped alike, not each with its
        // own clock reading.
        QCOMPARE(DataScalar(u"select count(distinct updatetime) from aa_goods where goodsid<=3"_s).toInt(), 1);
        // Products 4 and 5 were not ticked and keep an empty updatetime.
        QCOMPARE(DataScalar(u"select count(*) from aa_goods where updatetime is null"_s).toInt(), 2);
        for (int r = 0; r < 3; ++r) {
            // The table on show must carry both the new key and the new name, since the grid
            // displays the name while later edits use the key.
            QCOMPARE(list->FDM_Master1.valueAt(r, u"unitid"_s).toInt(), 2);
            QCOMPARE(list->FDM_Master1.valueAt(r, u"by_goodsunit"_s).toString(), u"张"_s);
        }
        QCOMPARE(list->cxGDBTV_M->selectedRowCount(), 3);
        QCOMPARE(list->CurGoodsId, 1);

        // A name with a quote, stored and shown as it is.
        Tick({1});
        pick(1);
        list->N4->trigger();
        Settle();
        QCOMPARE(DataScalar(u"select texture_name from aa_goods where goodsid=2"_s).toString(), u"O'Reilly纸"_s);
        QCOMPARE(list->FDM_Master1.valueAt(1, u"texture_name"_s).toString(), u"O'Reilly纸"_s);

        // The root category takes the products out of every category.
        Tick({0, 1});
        QString title;
        OnModal<TFrm_Clt_TreeList>(this, [&title](TFrm_Clt_TreeList *w) {
            title = w->windowTitle();
            // The category window opens here for choosing: the pick button is visible and the add
            // button hidden.
            QVERIFY(w->SpBtPick->isVisible());
            QVERIFY(!w->SpBtAddSame->isVisible());
            // The first top-level item is the root, which stands for no category and is stored as
            // 0.
            w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0));
            Press(Qt::Key_Return);
        });
        list->N20->trigger();
        Settle();
        QCOMPARE(title, u"产品分类"_s);
        QCOMPARE(DataScalar(u"select group_concat(goodstypeid) from aa_goods where goodsid<=2"_s).toString(), u"0,0"_s);
        QCOMPARE(list->FDM_Master1.valueAt(0, u"by_goodstype"_s).toString(), QString());
        QCOMPARE(list->FDM_Master1.valueAt(0, u"goodstypeid"_s).toInt(), 0);

        // A product deleted meanwhile: its line, the others updated.
        ExecData({u"delete from aa_goods where goodsid=2"_s});
        // The list has not reloaded, so the deleted product 2 still has a row that can be ticked.
        Tick({0, 1, 2});
        QString failures;
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            failures = dialog->Memo1->toPlainText();
            Press(Qt::Key_Escape);
        });
        pick(0);   // "停用" is preselected
        list->N21->trigger();
        QTRY_VERIFY(!failures.isEmpty());
        Settle();
        QCOMPARE(failures, u"序号：2：保存失败！该资料不存在！"_s);
        QCOMPARE(DataScalar(u"select group_concat(useflag) from aa_goods where goodsid in (1,3)"_s).toString(), u"1,1"_s);
        QCOMPARE(list->FDM_Master1.valueAt(2, u"useflag"_s).toInt(), 1);
        // Rows stay in place after the batch, even though 1 and 3 are now stopped and 2 no longer
        // exists; only a load would drop them.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));

        // Nothing ticked: the picker, then nothing written and no dialog.
        list->cxGDBTV_M->clearRowSelection();
        pick(0);
        list->N15->trigger();
        Settle();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(DataScalar(u"select count(*) from aa_goods where myprocessflag=1"_s).toInt(), 0);
    }

    void refusedRights()
    {
        // The role and the rights are set before the window opens. This one right is enough to
        // open the list, but not for any of the five actions tried below.
        CurRole = OtherRoleText;
        CurRights = u"0100602"_s;
        QVERIFY(Open());
        list->SpBtAdd->click();
        list->SpBtEdit->click();
        list->SpBtDelete->click();
        list->N8->trigger();
        list->N9->trigger();
        const QString refusal =
            u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->产品目录中添加【%1】权限！"_s;
        // One message for each action, in the order they were tried. The batch change N9 asks for
        // the same right as the edit button, so 修改 appears twice.
        QCOMPARE(home->infos, (QStringList{refusal.arg(u"新增"_s), refusal.arg(u"修改"_s), refusal.arg(u"删除"_s),
                                           refusal.arg(u"导出"_s), refusal.arg(u"修改"_s)}));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(home->questions.isEmpty());
    }

    void theEditorAddsUnderTheCategoryAndReloadsThePrices()
    {
        QVERIFY(Open());
        // The category chosen in the tree is what the editor should offer for the new product.
        ChooseListNode(list, u"印刷"_s);
        QString preset;
        OnModal<TFrm_AA_GoodsEdit1>(this, [&preset](TFrm_AA_GoodsEdit1 *editor) {
            preset = editor->Box_Goodstype->text();
            Type(u"新品"_s);
            QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        });
        list->SpBtAdd->click();
        Settle();
        QCOMPARE(preset, u"印刷"_s);
        // The new product gets id 6, the next after the counter's 5, and joins product 3 because
        // it was saved under 印刷.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{3, 6}));
        QCOMPARE(list->CurGoodsId, 6);
        // The cursor has moved to the new product, so its prices replace those of product 3: an
        // open table with no rows.
        QCOMPARE(PriceRowsShown(list->FDM_Detail1), QString());
        QCOMPARE(DataScalar(u"select goodstypeid from aa_goods where goodsid=6"_s).toInt(), 3);
    }

    void theMainWindowsCommandAndTheKeyboard()
    {
        // Starts from an empty registry, so the command can reach only the opener registered here.
        ClearWindowOpeners();
        RegisterChildOpener(u"TFrm_AA_GoodsList"_s, [](QWidget *p) -> QWidget * { return new TFrm_AA_GoodsList(p); });
        auto main = std::make_unique<TFrm_Main>();
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->RunCommand(u"B_B_ChargeListClick"_s);
        QMdiSubWindow *sub = main->FindChildWindow(u"产品目录"_s);
        QVERIFY(sub);
        // The main window made this list, so it is stored in the member by hand; Settle works on
        // that member.
        list = qobject_cast<TFrm_AA_GoodsList *>(sub->widget());
        QVERIFY(list);
        Settle();
        QTRY_VERIFY(list->isActiveWindow());
        list->ComboBox1->setFocus();
        Press(Qt::Key_Return);
        // Return leads from the search box to the keyword field, and from there it searches and
        // hands the focus to the grid.
        QCOMPARE(Focused(), list->Edit1);
        Type(u"名片"_s);
        Press(Qt::Key_Return);
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{5});
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
        // Changed behind the window's back, so the new name can appear only if F5 really reads the
        // database again.
        ExecData({u"update aa_goods set name='名片二' where goodsid=5"_s});
        Press(Qt::Key_F5);
        Settle();
        QCOMPARE(list->FDM_Master1.valueAt(0, u"name"_s).toString(), u"名片二"_s);
        // Enter (as the double click) edits the focused row; Esc leaves the editor.
        QString opened;
        OnModal<TFrm_AA_GoodsEdit1>(this, [&opened](TFrm_AA_GoodsEdit1 *editor) {
            // The editor loads its product first; its name field is read only after that.
            QTRY_VERIFY(Idle(editor));
            opened = editor->Edit1->text();
            Press(Qt::Key_Escape);
        });
        Press(Qt::Key_Return);
        QTRY_COMPARE(opened, u"名片二"_s);
        Settle();
        QTRY_VERIFY(list->isActiveWindow());
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main->FindChildWindow(u"产品目录"_s));
        // Closing must also destroy the window, not just hide it; the QPointer turns null when
        // that happens.
        QTRY_VERIFY(!list);
        // The registry outlives this test, so its opener is taken out again.
        ClearWindowOpeners();
    }
};

// Creates the application object and runs the tests. The moc include below is needed because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestGoodsList)
#include "tst_goodslist.moc"
