// The product picker over a host line table with stub post hooks: the order of the lines,
// a code already on a line in another letter case, "连续选择", nothing ticked, the prices of
// both modes, a failed look-up, a host that refuses a line; then the list by the keyboard.
#include "partners/AA_GoodsEdit1.h"
#include "partners/Clt_GoodsSel1.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"

#include "KeyboardKit.h"
#include "PagedListKit.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Products 1-10 (CP01 ... CP10) in category 广告 (01) or its child 喷绘 (0101); 11 stopped.
// Customer 1 has a price for product 1, supplier 3 one for product 2.
void makeFixture()
{
    QStringList goods;
    // Chained arg() calls fill the lowest marker left, so their order is the order of the markers,
    // and the first call fills each %1. Product 9 becomes CP09 with name code CP9, category 1,
    // price 90, price2 91 and useflag 0.
    for (int i = 1; i <= 11; ++i)
        goods << u"(%1,'CP%2','产品%1','CP%1',1,%3,%4,%5,1.5,'自定%1',%6)"_s.arg(i)
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(i % 2 ? 1 : 2)
                     .arg(i * 10)
                     .arg(i * 10 + 1)
                     .arg(i == 11 ? 1 : 0);
    // Product 1 has two prices for customer 1, 5.5 under key 1 and 9 under key 2, so a test can
    // tell which row is taken.
    ExecData({u"insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode) values"
              " (1,'广告',-1,'01','01'),(2,'喷绘',1,'0101','0101')"_s,
              u"insert into aa_unit(unitid,name,calcformula) values (1,'平方米','数量*单价')"_s,
              u"insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodstypeid,price,price2,costprice,"
              "suserdef1,useflag) values "_s + goods.join(u','),
              u"update aa_goods set myprocessflag=1 where goodsid=1"_s,
              u"insert into aa_company(companyid,tablecode,name,customerflag,providerflag,useprice) values"
              " (1,'KH001','甲客户',1,0,7),(3,'WX001','丙外协',0,1,0)"_s,
              u"insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price) values (1,1,1,5.5),(2,1,1,9)"_s,
              u"insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price) values (1,2,3,3)"_s});
}

// The order editor's line table: the line columns and hooks that count the posts.
struct HostLines {
    MemTable table;
    // Completed posts only: a refused post never reaches the after-post hook that counts.
    int posts = 0;
    int refuseAt = 0;   // the post (1-based) that the before-post check refuses
    // Points at the picker's own product table, set by Open. It is valid only as long as that
    // picker lives.
    const MemTable *products = nullptr;
    int checksWithControlsOff = 0;   // before-post checks that found both tables' controls off
    HostLines()
    {
        for (const char *f : {"saledetailid", "goodsid", "unitid"})
            table.addField(f, MemFieldType::Integer);
        for (const char *f : {"tablecode", "name", "by_goodsunit", "by_calcformula", "goodsmodal", "texture_name",
                              "craftwork_name", "bind_name", "parea_name", "brand_name", "color_name", "suserdef1",
                              "suserdef2", "suserdef3", "suserdef4", "suserdef5", "suserdef6"})
            table.addField(f, MemFieldType::Text);
        for (const char *f : {"qty", "price", "costprice", "d_width", "d_height", "disc", "taxrate"})
            table.addField(f, MemFieldType::Double);
        table.addField("myprocessflag", MemFieldType::Boolean);
        table.open();
        // The hooks capture this, so the object must stay where it was built; the test class holds
        // it through a unique_ptr.
        table.setBeforePost([this](MemTable &) {
            if (table.controlsDisabled() && products && products->controlsDisabled())
                ++checksWithControlsOff;
            // posts + 1 is the number of the post being tried. With refuseAt 2 the first passes,
            // and the second is refused while posts is 1; with 0 nothing is refused.
            if (refuseAt && posts + 1 == refuseAt)
                throw MemTable::Abort("数量不能为空");
        });
        table.setAfterPost([this](MemTable &) { ++posts; });
    }
    // Gives the lines in table order as code and quantity, for example "CP09x1".
    QStringList codes() const
    {
        QStringList c;
        for (int r = 0; r < table.recordCount(); ++r)
            c << table.valueAt(r, u"tablecode"_s).toString() + u'x' + table.valueAt(r, u"qty"_s).toString();
        return c;
    }
};

} // namespace

// Each test opens the picker on the host's table, ticks rows by position, clicks ToolButton1 to
// take them and then looks at the host's lines, the remaining ticks and the messages collected in
// home->infos.
class TestGoodsSel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    // A QPointer turns null by itself if the window is deleted elsewhere, so cleanup cannot be
    // left with a dangling pointer.
    QPointer<TFrm_Clt_GoodsSel1> picker;
    std::unique_ptr<HostLines> host;

    // Mode, company and host table are set before the window is shown and its list loaded. host
    // must already exist, which init sees to.
    TFrm_Clt_GoodsSel1 *Open(int selMode = 0, int companyId = 0)
    {
        picker = new TFrm_Clt_GoodsSel1;
        picker->SelMode = selMode;
        picker->CompanyId = companyId;
        picker->HostTable = &host->table;
        host->products = &picker->FDM_Master1;
        return ShowPagedList(picker.data());
    }

    // Positions are zero-based rows of the grid, not product keys: position 2 is product 3 while
    // the full list is shown.
    void Tick(const QList<int> &positions) { TickGridRows(picker->cxGDBTV_M, positions); }

    QList<int> Ticked() { return TickedGridRows(picker->cxGDBTV_M); }

private slots:
    // These globals are shared by the whole program, so each test and each data row sets them
    // anew. The administrator role keeps rights out of the way until the keyboard test drops it.
    void init()
    {
        home = std::make_unique<TestHome>();
        CurRole = AdminRoleText;
        CurOperatorName = u"admin"_s;
        CurCustomerUsePrice = 0;
        CurCustomerDisc = 1.0;
        TaxRate = 0.13;
        makeFixture();
        host = std::make_unique<HostLines>();
    }

    void cleanup()
    {
        // The order matters. The picker points at the host's table and its workers may still be
        // reading, so it goes first, then the host, and the test home last.
        const bool workersEnded = FreeListAfterWorkers(picker);
        host.reset();
        CurRole.clear();
        CurRights.clear();
        TaxRate = 0;
        home.reset();
        // Checked at the very end, because a failing QVERIFY returns at once and would skip the
        // releases above.
        QVERIFY(workersEnded);
    }

    void tickedRowsAreAppendedLastToFirst()
    {
        QVERIFY(Open());
        QCOMPARE(picker->windowTitle(), u"批量选择产品"_s);
        // Product 11 is stopped and therefore missing.
        QCOMPARE(GridKeys(picker->cxGDBTV_M, u"goodsid"_s), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QVERIFY(!picker->ToolButton7->isVisible());
        QVERIFY(!picker->CheckBox1->isChecked());
        Screenshot(picker, u"goodssel"_s);
        Tick({1, 4, 8});
        picker->ToolButton1->click();
        // Positions 1, 4 and 8 are products 2, 5 and 9, and they arrive in reverse.
        QCOMPARE(host->codes(), (QStringList{u"CP09x1"_s, u"CP05x1"_s, u"CP02x1"_s}));
        QCOMPARE(host->posts, 3);
        // Each of the three posts found the controls of both tables off; the next check makes sure
        // they are on again afterwards.
        QCOMPARE(host->checksWithControlsOff, 3);
        QVERIFY(!host->table.controlsDisabled() && !picker->FDM_Master1.controlsDisabled());
        // The window closes after a successful step because CheckBox1 is not checked.
        QVERIFY(!picker->isVisible());
        // Rule 0 takes the first price level; the line's columns in full.
        const MemTable &t = host->table;
        // Product 9 has 9 * 10 = 90 as its first price.
        QCOMPARE(t.valueAt(0, u"price"_s).toDouble(), 90.0);
        QCOMPARE(t.valueAt(0, u"costprice"_s).toDouble(), 1.5);
        QCOMPARE(t.valueAt(0, u"by_goodsunit"_s).toString(), u"平方米"_s);
        QCOMPARE(t.valueAt(0, u"by_calcformula"_s).toString(), u"数量*单价"_s);
        QCOMPARE(t.valueAt(0, u"suserdef1"_s).toString(), u"自定9"_s);
        QCOMPARE(t.valueAt(0, u"taxrate"_s).toDouble(), 0.13);
        QCOMPARE(t.valueAt(0, u"d_width"_s).toDouble(), 0.0);
        QCOMPARE(Ticked(), QList<int>{});
    }

    void aCodeOnALineRaisesItsQuantity()
    {
        // The line is stored in lower case, with a quantity and a price that differ from what the
        // picker would bring.
        host->table.append();
        host->table.setValue("tablecode", u"cp03"_s);
        host->table.setValue("qty", 2);
        host->table.setValue("price", 7);
        host->table.post();
        // The post of the prepared line was counted too, so the count starts over.
        host->posts = 0;
        QVERIFY(Open());
        picker->CheckBox1->click();
        Tick({2});
        picker->ToolButton1->click();
        // The quantity goes from 2 to 3 on the existing line. The line keeps its own spelling of
        // the code and its price of 7, not the product's 30.
        QCOMPARE(host->codes(), QStringList{u"cp03x3"_s});
        QCOMPARE(host->table.valueAt(0, u"price"_s).toDouble(), 7.0);
        QCOMPARE(host->posts, 1);
        // "连续选择": the window stays, the row is unticked, the same product again.
        QVERIFY(picker->isVisible());
        QCOMPARE(Ticked(), QList<int>{});
        // The first click appends CP01 with quantity 1 and the second finds that line and raises
        // it to 2, so lines added by the picker itself are matched as well.
        Tick({0});
        picker->ToolButton1->click();
        Tick({0});
        picker->ToolButton1->click();
        QCOMPARE(host->codes(), (QStringList{u"cp03x3"_s, u"CP01x2"_s}));
        // Nothing ticked: the message, the window stays.
        picker->ToolButton1->click();
        QCOMPARE(home->infos, QStringList{u"请先勾选！"_s});
        QVERIFY(picker->isVisible());
    }

    void prices_data()
    {
        QTest::addColumn<int>("selMode");
        QTest::addColumn<int>("companyId");
        QTest::addColumn<int>("usePrice");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("price");   // "" for an empty price
        QTest::addColumn<bool>("salesColumns");
        // Rule 7 takes the customer's own price, and of the two rows the one with the lowest key:
        // 5.5, not 9.
        QTest::newRow("sales, rule 7, lowest key") << 0 << 1 << 7 << 0 << u"5.5"_s << true;
        // Rule 1 takes price2, which is 1 * 10 + 1 = 11 for product 1.
        QTest::newRow("sales, rule 1") << 0 << 1 << 1 << 0 << u"11"_s << true;
        // A price that cannot be looked up stays empty, whereas a rule out of range, in the next
        // row, gives 0.
        QTest::newRow("sales, rule 7 without a customer") << 0 << 0 << 7 << 0 << u""_s << true;
        QTest::newRow("sales, rule out of range") << 0 << 1 << 12 << 0 << u"0"_s << true;
        // Position 1 is product 2, the one supplier 3 has a price for.
        QTest::newRow("outsourcing") << 1 << 3 << 0 << 1 << u"3"_s << false;
        QTest::newRow("outsourcing without a supplier") << 1 << 0 << 0 << 1 << u""_s << false;
    }

    void prices()
    {
        QFETCH(int, selMode);
        QFETCH(int, companyId);
        QFETCH(int, usePrice);
        QFETCH(int, position);
        QFETCH(QString, price);
        QFETCH(bool, salesColumns);
        // Without an editor's own values the picker takes the last picked customer's.
        CurCustomerUsePrice = usePrice;
        CurCustomerDisc = 0.9;
        QVERIFY(Open(selMode, companyId));
        Tick({position});
        picker->ToolButton1->click();
        QCOMPARE(host->table.recordCount(), 1);
        const QVariant got = host->table.valueAt(0, u"price"_s);
        QCOMPARE(got.isNull() ? QString() : QString::number(got.toDouble()), price);
        QCOMPARE(host->table.valueAt(0, u"disc"_s).toDouble(), 0.9);
        // Outsourcing leaves the cost price and the process flag null on the line; sales fills
        // both.
        QCOMPARE(!host->table.valueAt(0, u"costprice"_s).isNull(), salesColumns);
        QCOMPARE(!host->table.valueAt(0, u"myprocessflag"_s).isNull(), salesColumns);
    }

    void anEditorsOwnCustomerAndAFailedLookUp()
    {
        // With the table renamed, the query for customer prices fails when the product is taken.
        ExecData({u"alter table aa_goodscprice rename to aa_goodscprice_gone"_s});
        QVERIFY(Open());
        // The picker's own customer wins over the globals. Their rule 0 would have given price 10
        // and discount 1; here rule 7 runs into the failed look-up and the discount is 0.8.
        picker->Customer = PriceCustomer{1, 7, 0.8};
        Tick({0});
        picker->ToolButton1->click();
        QCOMPARE(host->table.recordCount(), 1);
        // The line is added all the same, with an empty price. The failure goes to the day's error
        // log as one record, and no message is shown.
        QVERIFY(host->table.valueAt(0, u"price"_s).isNull());
        QCOMPARE(host->table.valueAt(0, u"disc"_s).toDouble(), 0.8);
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().contains(u"A_10000"_s));
        QVERIFY(home->infos.isEmpty());
    }

    void aRefusedLineStopsTheStep()
    {
        // The rows are taken from the last to the first: CP03 is posted, CP02 is refused and CP01
        // is not reached.
        host->refuseAt = 2;
        QVERIFY(Open());
        picker->CheckBox1->click();
        Tick({0, 1, 2});
        picker->ToolButton1->click();
        QCOMPARE(host->codes(), QStringList{u"CP03x1"_s});
        // The refused line must not stay half entered, or the host's table would be left in edit
        // state.
        QVERIFY(!host->table.isEditing());
        QCOMPARE(home->infos, QStringList{u"操作失败：数量不能为空！"_s});
        // The refused post is included, because the hook counts before it throws.
        QCOMPARE(host->checksWithControlsOff, 2);
        QVERIFY(!host->table.controlsDisabled() && !picker->FDM_Master1.controlsDisabled());
        // The refused product and those not reached keep their ticks; the one taken lost its.
        QCOMPARE(Ticked(), (QList<int>{0, 1}));
        QVERIFY(picker->isVisible());
        // The kept ticks are taken by the next step.
        host->refuseAt = 0;
        // The step starts again with CP02 and CP01, so the refusal loses nothing and adds nothing
        // twice.
        picker->ToolButton1->click();
        QCOMPARE(host->codes(), (QStringList{u"CP03x1"_s, u"CP02x1"_s, u"CP01x1"_s}));
        QCOMPARE(Ticked(), QList<int>{});
    }

    void theListByTheKeyboard()
    {
        QVERIFY(Open());
        // Stopped products never show; a category takes its subtree.
        ChooseListNode(picker, u"喷绘"_s);
        // The even products belong to the child category, whose level code 0101 becomes the prefix
        // in the condition below.
        QCOMPARE(GridKeys(picker->cxGDBTV_M, u"goodsid"_s), (QList<int>{2, 4, 6, 8, 10}));
        QCOMPARE(picker->ListCondition, u"1=1 and b.levelcode like '0101%' and a.useflag=0"_s);
        ChooseListNode(picker, u"全部"_s);
        QCOMPARE(PagerPanels(picker->Pager), u"总记录：10 总页数：1 当前页：1"_s);
        picker->Edit1->setFocus();
        Type(u"cp1"_s);
        Press(Qt::Key_Return);
        // The list loads in the background, so the test waits until the picker is idle before it
        // reads the grid.
        QTRY_VERIFY(Idle(picker));
        // "cp1" finds product 1 through its name code CP1, as its code is CP01, and product 10
        // through CP10. Product 11 would match too but is stopped.
        QCOMPARE(GridKeys(picker->cxGDBTV_M, u"goodsid"_s), (QList<int>{1, 10}));
        QCOMPARE(Focused(), picker->cxGDBTV_M->treeView());
        // The change is made behind the picker's back; F5 has to read the database again and drop
        // product 10.
        ExecData({u"update aa_goods set useflag=1 where goodsid=10"_s});
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(picker));
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(GridKeys(picker->cxGDBTV_M, u"goodsid"_s), QList<int>{1});
        // 新增 without the right opens nothing.
        CurRole = OtherRoleText;
        CurRights.clear();
        picker->N3->trigger();
        QCOMPARE(home->infos,
                 QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->产品目录中添加【新增】权限！"_s});
        // Escape goes to the widget with the focus, so the list gets it first. Closing this way
        // takes no product.
        picker->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!picker->isVisible());
        QVERIFY(host->table.isEmpty());
    }
};

QTEST_MAIN(TestGoodsSel)
#include "tst_goodssel.moc"
