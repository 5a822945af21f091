// The product editor driven by the keyboard: the Enter path and the drop-downs, the price
// rows and their company cell, the checks before a save, 保存新增 from an opened product, the
// rights of the buttons, the editor behind the two-column picker's add button, and Esc over
// typed work.
#include "organisation/AA_OneQuery.h"
#include "partners/AA_GoodsEdit1.h"
#include "partners/GoodsOpeners.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridView.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/UnsavedWork.h"

#include "GoodsTestKit.h"
#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Two companies, a unit, a category, a dictionary entry; product 1 "CP0007" with one
// customer price and one supplier price.
void makeFixture()
{
    ExecData({u"insert into aa_company(companyid,tablecode,name,customerflag,providerflag) values"
              " (1,'KH0001','甲公司',1,0),(2,'WX0001','乙外协',0,1)"_s,
              u"insert into aa_unit(unitid,name) values (1,'张')"_s,
              u"insert into aa_texture(textureid,name) values (1,'PVC')"_s,
              u"insert into aa_goodstype(goodstypeid,name,parentid,levelcode,tablecode) values (3,'写真',-1,'01','01')"_s,
              u"insert into aa_goods(goodsid,tablecode,name,namecode,unitid,goodstypeid,price,costprice,"
              "updatetime,updateop) values (1,'CP0007','户外写真','HWXZ',1,3,10,5,'2026-01-02 03:04:05','李四')"_s,
              u"insert into aa_goodscprice(goodscpriceid,goodsid,companyid,price,remark) values (1,1,1,9,'c')"_s,
              u"insert into aa_goodspprice(goodsppriceid,goodsid,companyid,price,remark) values (1,1,2,4,'p')"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_goods',1),('aa_goodscprice',1),"
              "('aa_goodspprice',1)"_s});
}

} // namespace

class TestGoodsEdit : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    QWidget *hostWindow = nullptr;
    GridView *host = nullptr;
    MemTable hostTable;
    QPointer<TFrm_AA_GoodsEdit1> editor;

    // The editor over the host's product 1 (openMode 1) or a new one, shown and settled.
    bool open(int openMode)
    {
        editor = new TFrm_AA_GoodsEdit1(hostWindow);
        editor->OpenMode = openMode;
        editor->SetHost(host);
        editor->PresetTypeId = 3;
        editor->PresetTypeName = u"写真"_s;
        editor->show();
        return QTest::qWaitForWindowActive(editor)
               && QTest::qWaitFor([this] { return Idle(editor); }, TestWaitMs);
    }
    // Opens the company cell of a new row of the customer prices and picks the first company.
    void addCustomerPrice(bool pick)
    {
        editor->PageControl1->setCurrentIndex(1);
        editor->SpBtAdd1->click();
        QTRY_VERIFY(editor->cxGDBTV_D1->isPopupOpen());
        QTRY_VERIFY(!editor->Frm_AA_TwoQuery2->isLoading());
        QTRY_VERIFY(editor->Frm_AA_TwoQuery2->Edit1->hasFocus());
        if (pick)
            Press(Qt::Key_Return, Qt::ControlModifier);
        else
            Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor->cxGDBTV_D1->isPopupOpen());
    }

private slots:
    void init()
    {
        home = new TestHome;
        CurRole = AdminRoleText;
        CurOperatorName = u"张三"_s;
        makeFixture();
        QVERIFY(LoadPagedData(&hostTable, 0, GoodsSelectFrom, GoodsSelectFields, u"a.goodsid asc"_s,
                              false, u"goodsid"_s, 1, QString()).ok);
        hostWindow = new QWidget;
        auto *layout = new QVBoxLayout(hostWindow);
        host = new GridView(hostWindow);
        layout->addWidget(host);
        host->setTable(&hostTable);
        QVERIFY(hostTable.first());
        hostWindow->show();
    }

    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        // No load, pick or save of the editor fails behind the operator's back.
        QCOMPARE(QDir(home->file(u"ErrorLog"_s)).entryList(QDir::Files), QStringList{});
        delete editor;
        host->setTable(nullptr);
        delete hostWindow;
        hostTable.close();
        delete home;
        home = nullptr;
        CurRole.clear();
        CurRights.clear();
        AllowNegativeAmount = false;
        RegisterEditorOpener(EditorKind::Product, {});
    }

    void rightsEnableTheButtons_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("addAndStay");
        QTest::addColumn<bool>("saveAndClose");
        QTest::newRow("add only") << u"0100603"_s << true << false;
        QTest::newRow("change only") << u"0100604"_s << false << true;
        QTest::newRow("both") << u"0100603-0100604"_s << true << true;
    }
    // Whatever the open mode; Enter from 自定义6 lands on the first enabled button.
    void rightsEnableTheButtons()
    {
        QFETCH(QString, rights);
        QFETCH(bool, addAndStay);
        QFETCH(bool, saveAndClose);
        CurRole = OtherRoleText;
        CurRights = rights;
        QVERIFY(open(1));
        QCOMPARE(editor->BitBtn1->isEnabled(), addAndStay);
        QCOMPARE(editor->BitBtn2->isEnabled(), saveAndClose);
        editor->Edit21->setFocus();
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), addAndStay ? editor->BitBtn1 : editor->BitBtn2);
    }

    // The opened product shown, its price lists loaded, the update label; the new one empty.
    void openedAndNewProduct()
    {
        QVERIFY(open(1));
        QCOMPARE(editor->GoodsId, 1);
        QCOMPARE(editor->Edit1->text(), u"户外写真"_s);
        QCOMPARE(editor->Edit3->text(), u"CP0007"_s);
        QCOMPARE(editor->Box_Unit->text(), u"张"_s);
        QCOMPARE(editor->Box_Unit->tag(), qint64(1));
        QCOMPARE(editor->Box_Goodstype->text(), u"写真"_s);
        QCOMPARE(editor->Edit10->text(), u"10"_s);
        QCOMPARE(editor->LB_UpdateLog->text(), u"李四最后更新于2026-01-02 03:04:05"_s);
        QCOMPARE(editor->FDM_Detail1.recordCount(), 1);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"by_companyname"_s).toString(), u"甲公司"_s);
        QCOMPARE(editor->FDM_Detail2.recordCount(), 1);
        QCOMPARE(Focused(), editor->Edit1);
        // The labels keep their captions through the product list's default set.
        const auto labels = editor->GridPanel2->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        for (QLabel *l : labels)
            QVERIFY2(l == editor->LB_UpdateLog || !l->text().isEmpty(), qPrintable(l->objectName()));
        delete editor;

        QVERIFY(open(0));
        QCOMPARE(editor->GoodsId, 0);
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit14->text(), u"0"_s);
        QCOMPARE(editor->Box_Goodstype->text(), u"写真"_s);
        QCOMPARE(editor->Box_Goodstype->tag(), qint64(3));
        QVERIFY(editor->LB_UpdateLog->isHidden());
        QCOMPARE(editor->FDM_Detail1.recordCount(), 0);
        QVERIFY(editor->FDM_Detail1.isActive());
    }

    // Enter walks name to 自定义6 (the unit box turning to "基本信息"); Down drops the boxes;
    // the pinyin fills on leaving the name; Esc closes.
    void keyboardFlow()
    {
        QVERIFY(open(0));
        QCOMPARE(Focused(), editor->Edit1);
        Type(u"户外"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit2);
        QCOMPARE(editor->Edit2->text(), u"HW"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit3);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Box_Unit);
        editor->PageControl1->setCurrentIndex(2);
        Press(Qt::Key_Return);
        QCOMPARE(editor->PageControl1->currentIndex(), 0);
        const QList<QWidget *> path = {editor->Box_Goodstype, editor->Edit4, editor->Box_Texture,
                                       editor->Box_Craftwork, editor->Box_Bind, editor->Box_Parea,
                                       editor->Box_Brand, editor->Box_Color, editor->Edit10,
                                       editor->Edit8, editor->Edit9, editor->Edit11, editor->Edit12,
                                       editor->Edit13, editor->Edit14, editor->Edit16, editor->Edit17,
                                       editor->Edit18, editor->Edit19, editor->Edit20, editor->Edit21,
                                       editor->BitBtn1};
        for (QWidget *w : path) {
            QCOMPARE(Focused(), w);
            if (w != editor->BitBtn1)
                Press(Qt::Key_Return);
        }
        for (QLineEdit *e : editor->PriceEdits())
            QCOMPARE(e->text(), u"0"_s);

        // The unit: Down drops the picker, Ctrl+Enter picks the first unit.
        editor->Box_Unit->setFocus();
        Press(Qt::Key_Down);
        QVERIFY(editor->Box_Unit->isDroppedDown());
        QTRY_VERIFY(!editor->Frm_AA_TwoQuery1->isLoading());
        QTRY_VERIFY(editor->Frm_AA_TwoQuery1->Edit1->hasFocus());
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!editor->Box_Unit->isDroppedDown());
        QCOMPARE(editor->Box_Unit->text(), u"张"_s);
        QCOMPARE(editor->Box_Unit->tag(), qint64(1));

        // The category: the root clears the box, a node fills it; focus then to 规格型号.
        editor->Box_Goodstype->setFocus();
        Press(Qt::Key_Down);
        QVERIFY(editor->Box_Goodstype->isDroppedDown());
        QTRY_COMPARE(Focused(), editor->TreeView1);
        editor->TreeView1->setCurrentItem(editor->TreeView1->topLevelItem(0));
        Press(Qt::Key_Return);
        QCOMPARE(editor->Box_Goodstype->text(), QString());
        QCOMPARE(editor->Box_Goodstype->tag(), qint64(0));
        QCOMPARE(Focused(), editor->Edit4);
        editor->Box_Goodstype->setFocus();
        Press(Qt::Key_Down);
        QTRY_COMPARE(Focused(), editor->TreeView1);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QCOMPARE(editor->Box_Goodstype->text(), u"写真"_s);
        QCOMPARE(editor->Box_Goodstype->tag(), qint64(3));
        QTRY_COMPARE(Focused(), editor->Edit4);
        // Tab from the tree reaches the drop-down's 清空数据 and 退出; Enter presses them.
        editor->Box_Goodstype->setFocus();
        Press(Qt::Key_Down);
        QTRY_COMPARE(Focused(), editor->TreeView1);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->SpBtTreeClear);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), editor->SpBtTreeClose);
        Press(Qt::Key_Backtab);
        Press(Qt::Key_Return);
        QTRY_VERIFY(!editor->Box_Goodstype->isDroppedDown());
        QCOMPARE(editor->Box_Goodstype->text(), QString());
        QCOMPARE(editor->Box_Goodstype->tag(), qint64(0));
        QTRY_COMPARE(Focused(), editor->Box_Goodstype);

        // A dictionary: the name alone.
        editor->Box_Texture->setFocus();
        Press(Qt::Key_Down);
        QVERIFY(editor->Box_Texture->isDroppedDown());
        QTRY_VERIFY(!editor->Frm_AA_OneQuery1->isLoading());
        QTRY_VERIFY(editor->Frm_AA_OneQuery1->Edit1->hasFocus());
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(editor->Box_Texture->text(), u"PVC"_s);

        QPointer<TFrm_AA_GoodsEdit1> guard = editor.data();
        editor->Edit4->setFocus();
        Press(Qt::Key_Escape);
        QVERIFY(!guard->isVisible());
    }

    // The company cell writes the key and the name; a row left without one stops the save
    // with its row number; Enter in the grid moves to the next cell.
    void companyCellAndRowChecks()
    {
        QVERIFY(open(0));
        Type(u"新品"_s);
        addCustomerPrice(true);
        QCOMPARE(editor->FDM_Detail1.recordCount(), 1);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"companyid"_s).toInt(), 1);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"by_companyname"_s).toString(), u"甲公司"_s);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"price"_s).toDouble(), 0.0);
        // The pick moved on to the price cell; Enter goes on to the remark.
        QTRY_COMPARE(editor->cxGDBTV_D1->treeView()->currentIndex().column(), 1);
        Press(Qt::Key_Return);
        QTRY_COMPARE(editor->cxGDBTV_D1->treeView()->currentIndex().column(), 2);

        addCustomerPrice(false);
        QCOMPARE(editor->FDM_Detail1.recordCount(), 2);
        editor->BitBtn1->setFocus();
        Press(Qt::Key_Space);
        QCOMPARE(home->infos, QStringList{u"请删除第(2)行，客户名称为空的客户价格！"_s});
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 1);

        // 删除(&D) asks first; the row without a company goes and the save passes.
        home->answers = {true};
        editor->SpBtDelete1->click();
        QCOMPARE(home->questions, QStringList{u"是否确定删除数据？"_s});
        QCOMPARE(editor->FDM_Detail1.recordCount(), 1);
        // A price still in its cell editor when the shortcut saves is saved with the row.
        QVERIFY(editor->cxGDBTV_D1->editCell(0, u"price"_s));
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(u"12.5"_s);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(editor->Saved == 1 && Idle(editor));
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 2), QStringList{u"1:12.5:"_s});
        QCOMPARE(hostTable.recordCount(), 2);
        QCOMPARE(hostTable.valueAt(1, u"name"_s).toString(), u"新品"_s);
        QCOMPARE(home->infos.size(), 1);
    }

    void pricesNormalized_data()
    {
        QTest::addColumn<bool>("negatives");
        QTest::addColumn<QString>("typed");      // into 单价2
        QTest::addColumn<QString>("refusal");    // empty when saved
        QTest::addColumn<double>("price2");
        QTest::newRow("amtminus off") << false << u"-5"_s << QString() << 0.0;
        QTest::newRow("amtminus on") << true << u"-5"_s << QString() << -5.0;
        QTest::newRow("grouped") << false << u"1,234.5"_s << QString() << 1234.5;
        QTest::newRow("grouped, blanks around") << false << u" 12,345 "_s << QString() << 12345.0;
        QTest::newRow("no number") << false << u"abc"_s << u"单价2不是有效的数字，请重新输入！"_s << 0.0;
        QTest::newRow("a dot too many") << false << u"1.2.3"_s << u"单价2不是有效的数字，请重新输入！"_s << 0.0;
    }
    // A grouped number is read; "-5" becomes 0 unless negative amounts are allowed; a text
    // that is no number refuses the save with the box's caption, focus on it, nothing written.
    void pricesNormalized()
    {
        QFETCH(bool, negatives);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(double, price2);
        AllowNegativeAmount = negatives;
        QVERIFY(open(0));
        Type(u"纸"_s);
        editor->Edit10->setFocus();
        editor->Edit10->selectAll();
        Type(u"7"_s);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), editor->Edit8);
        editor->Edit8->selectAll();
        Type(typed);
        editor->Edit9->setFocus();   // the box left for another
        editor->PageControl1->setCurrentIndex(1);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(home->infos, QStringList{refusal});
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->PageControl1->currentIndex(), 0);
            QCOMPARE(Focused(), editor->Edit8);
            QCOMPARE(editor->Edit8->text(), typed);
            QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 1);
            return;
        }
        QTRY_VERIFY(editor->Saved == 1 && Idle(editor));
        QCOMPARE(home->infos, QStringList{});
        QCOMPARE(DataScalar(u"select max(goodsid) from aa_goods"_s).toInt(), 2);
        QCOMPARE(DataScalar(u"select price from aa_goods where goodsid=2"_s).toDouble(), 7.0);
        QCOMPARE(DataScalar(u"select price2 from aa_goods where goodsid=2"_s).toDouble(), price2);
        QCOMPARE(DataScalar(u"select tablecode from aa_goods where goodsid=2"_s).toString(), u"CP0008"_s);
        QCOMPARE(DataScalar(u"select goodstypeid from aa_goods where goodsid=2"_s).toInt(), 3);
    }

    // On a price tab Alt+A adds a row (it also stands for 保存退出 on the first tab); the
    // company cell takes no typing: the text goes to the picker's search box and the row keeps
    // the company picked; Enter in the price cell commits once and moves to the remark.
    void priceGridByTheKeyboard()
    {
        QVERIFY(open(0));
        Type(u"新品"_s);
        editor->PageControl1->setCurrentIndex(1);
        editor->cxGDBTV_D1->treeView()->setFocus();
        QVERIFY(PressMnemonic(editor->SpBtAdd1, Qt::Key_A));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->FDM_Detail1.recordCount(), 1);
        QTRY_VERIFY(editor->cxGDBTV_D1->isPopupOpen());
        QTRY_VERIFY(!editor->Frm_AA_TwoQuery2->isLoading());
        QTRY_VERIFY(editor->Frm_AA_TwoQuery2->Edit1->hasFocus());
        Press(Qt::Key_Return, Qt::ControlModifier);   // 甲公司
        QTRY_VERIFY(!editor->cxGDBTV_D1->isPopupOpen());
        QTRY_COMPARE(editor->cxGDBTV_D1->treeView()->currentIndex().column(), 1);

        // The price: typed, Enter; the value stays in its cell and the focus on the remark.
        Type(u"12.5"_s);
        Press(Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"price"_s).toDouble(), 12.5);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"remark"_s).toString(), QString());
        QCOMPARE(editor->cxGDBTV_D1->treeView()->currentIndex().column(), 2);

        // Back on the company cell, typing drops the picker down and searches it (its box
        // takes no keys while it loads); the row keeps 甲公司.
        QTreeView *tree = editor->cxGDBTV_D1->treeView();
        tree->setFocus();
        tree->setCurrentIndex(tree->model()->index(0, 0));
        Type(u"假"_s);
        QTRY_VERIFY(editor->cxGDBTV_D1->isPopupOpen());
        QTRY_VERIFY(!editor->Frm_AA_TwoQuery2->isLoading());
        QTRY_VERIFY(editor->Frm_AA_TwoQuery2->Edit1->hasFocus());
        Type(u"公司"_s);
        QVERIFY(editor->Frm_AA_TwoQuery2->Edit1->text().endsWith(u"公司"_s));
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"by_companyname"_s).toString(), u"甲公司"_s);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"by_companyname"_s).toString(), u"甲公司"_s);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!editor->cxGDBTV_D1->isPopupOpen());
        auto *cell = tree->findChild<GridPopupEdit *>();
        QVERIFY(!cell || cell->text() == u"甲公司"_s);
        QCOMPARE(editor->FDM_Detail1.valueAt(0, u"companyid"_s).toInt(), 1);

        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(editor->Saved == 1 && Idle(editor));
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 2), QStringList{u"1:12.5:"_s});
        QCOMPARE(home->infos, QStringList{});
    }

    // 保存新增 on an opened product: the kept code is refused and everything stays; a free code
    // inserts a new product with the shown price rows, appends it to the host and leaves an
    // empty new product; a following 保存退出 inserts again; Saved stays 1 after a cancel.
    void saveNewFromAnOpenedProduct()
    {
        QVERIFY(open(1));
        editor->Edit4->setFocus();
        Type(u"大"_s);
        addCustomerPrice(true);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_COMPARE(home->infos, QStringList{ProductCodeTakenText});
        QTRY_VERIFY(Idle(editor));
        QCOMPARE(Focused(), editor->Edit1);
        QCOMPARE(editor->Edit4->text(), u"大"_s);
        QCOMPARE(editor->FDM_Detail1.recordCount(), 2);
        QCOMPARE(editor->Saved, 0);

        editor->Edit3->setFocus();
        editor->Edit3->selectAll();
        Type(u"CP0100"_s);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(editor->Saved == 1 && Idle(editor));
        QCOMPARE(home->infos.size(), 1);
        QCOMPARE(editor->OpenMode, 0);
        QCOMPARE(editor->GoodsId, 0);
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit3->text(), QString());
        QCOMPARE(editor->Box_Goodstype->text(), u"写真"_s);
        QCOMPARE(editor->FDM_Detail1.recordCount(), 0);
        QVERIFY(!editor->FDM_Detail1.hasChanges());
        QCOMPARE(editor->FDM_Detail2.recordCount(), 0);
        QCOMPARE(Focused(), editor->Edit1);
        QCOMPARE(hostTable.recordCount(), 2);
        QCOMPARE(hostTable.valueAt(1, u"tablecode"_s).toString(), u"CP0100"_s);
        QCOMPARE(hostTable.valueAt(1, u"goodsmodal"_s).toString(), u"大"_s);
        QCOMPARE(hostTable.valueAt(1, u"by_goodsunit"_s).toString(), u"张"_s);
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 2), (QStringList{u"1:0:"_s, u"1:9:c"_s}));
        QCOMPARE(priceRows(u"aa_goodspprice"_s, 2), QStringList{u"2:4:p"_s});
        QCOMPARE(priceRows(u"aa_goodscprice"_s, 1), QStringList{u"1:9:c"_s});
        QCOMPARE(DataScalar(u"select goodsmodal from aa_goods where goodsid=1"_s).toString(), QString());

        Type(u"再来"_s);
        // On the price tabs Alt+A is also 添加(&A).
        editor->PageControl1->setCurrentIndex(0);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY_CLOSED(editor);
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), 3);
        QCOMPARE(DataScalar(u"select name from aa_goods where goodsid=3"_s).toString(), u"再来"_s);
        QCOMPARE(hostTable.recordCount(), 3);
        QCOMPARE(editor->Saved, 1);
    }

    // An opened product saved with 保存退出 updates its host row.
    void updateAndCancel()
    {
        QVERIFY(open(1));
        editor->Edit1->end(false);
        Type(u"X"_s);
        QVERIFY(PressMnemonic(editor->BitBtn2, Qt::Key_A));
        QTRY_VERIFY_CLOSED(editor);
        QCOMPARE(hostTable.recordCount(), 1);
        QCOMPARE(hostTable.valueAt(0, u"name"_s).toString(), u"户外写真X"_s);
        QCOMPARE(DataScalar(u"select updateop from aa_goods where goodsid=1"_s).toString(), u"张三"_s);
        delete editor;

        // A cancel after a 保存新增 keeps Saved.
        QVERIFY(open(0));
        Type(u"一"_s);
        QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(editor->Saved == 1 && Idle(editor));
        QVERIFY(PressMnemonic(editor->BitBtn3, Qt::Key_C));
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->Saved, 1);
        QCOMPARE(home->infos, QStringList{});
    }

    // Esc over typed work asks first: the default answer (否) keeps the editor, what was typed
    // and the focus; 是 closes it with nothing stored. An editor as it was filled (opened, new,
    // ready for the next product after 保存新增, or a price written over as the same number)
    // closes at once.
    void escAsksForTypedWork_data()
    {
        QTest::addColumn<int>("openMode");
        QTest::addColumn<QString>("work");   // "": none, "name", "same price", "saved"
        QTest::addColumn<bool>("answer");
        QTest::newRow("new, untouched") << 0 << QString() << true;
        QTest::newRow("opened, untouched") << 1 << QString() << true;
        QTest::newRow("opened, same price") << 1 << u"same price"_s << true;
        QTest::newRow("new, saved and stayed") << 0 << u"saved"_s << true;
        for (bool answer : {false, true}) {
            const char *a = answer ? "是" : "否";
            QTest::addRow("new, name typed, %s", a) << 0 << u"name"_s << answer;
            QTest::addRow("opened, name typed, %s", a) << 1 << u"name"_s << answer;
        }
    }
    void escAsksForTypedWork()
    {
        QFETCH(int, openMode);
        QFETCH(QString, work);
        QFETCH(bool, answer);
        QVERIFY(open(openMode));
        QCOMPARE(Focused(), editor->Edit1);
        const QString name = editor->Edit1->text();
        const int stored = DataScalar(u"select count(*) from aa_goods"_s).toInt();
        QWidget *escFrom = editor->Edit1;
        if (work == u"name"_s || work == u"saved"_s)
            Type(u"丁"_s);
        if (work == u"saved"_s) {
            QVERIFY(PressMnemonic(editor->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(editor->Saved == 1 && Idle(editor));
            QCOMPARE(Focused(), editor->Edit1);
        }
        if (work == u"same price"_s) {
            editor->PageControl1->setCurrentIndex(0);
            escFrom = editor->Edit10;
            escFrom->setFocus();
            QTRY_COMPARE(Focused(), escFrom);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(u"10.00"_s);
        }
        const bool typed = work == u"name"_s;
        QCOMPARE(editor->HoldsUnsavedWork(), typed);

        home->answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home->questions, typed ? QStringList{DiscardUnsavedText} : QStringList());
        QCOMPARE(home->questionDefaults, NoByDefault(home->questions.size()));
        if (typed && !answer) {
            QVERIFY(editor->isVisible());
            QCOMPARE(Focused(), escFrom);
            QCOMPARE(editor->Edit1->text(), name + u"丁"_s);
            // 取消退出 asks the same; 是 lets it go.
            home->answers = {true};
            QVERIFY(PressMnemonic(editor->BitBtn3, Qt::Key_C));
            QCOMPARE(home->questions.size(), 2);
        }
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), stored + (work == u"saved"_s ? 1 : 0));
        QCOMPARE(DataScalar(u"select count(*) from aa_goods where name like '%丁'"_s).toInt(),
                 work == u"saved"_s ? 1 : 0);
    }

    // The two-column picker's add button on products: the saved product joins its list.
    void addedFromTheTwoColumnPicker()
    {
        RegisterGoodsOpeners();
        CurRole = OtherRoleText;
        CurRights = u"0100603"_s;
        TFrm_AA_TwoQuery frame;
        PrepareTwoQuery(&frame, 0, nullptr, nullptr, nullptr, QString(), nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, GoodsSelectFrom, u"goodsid"_s, GoodsSelectFields,
                        QString(), QString());
        QTRY_VERIFY(!frame.isLoading());
        QCOMPARE(frame.FDM_Pop.recordCount(), 1);
        bool shown = false;
        OnModal<TFrm_AA_GoodsEdit1>(this, [&shown](TFrm_AA_GoodsEdit1 *e) {
            shown = true;
            QCOMPARE(e->OpenMode, 0);
            QCOMPARE(e->Box_Goodstype->text(), QString());
            QVERIFY(!e->BitBtn2->isEnabled());
            Type(u"picked"_s);
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(e->Saved == 1 && Idle(e));
            Press(Qt::Key_Escape);
        });
        frame.SpBtAdd->click();
        QVERIFY(shown);
        QCOMPARE(frame.FDM_Pop.recordCount(), 2);
        QCOMPARE(frame.FDM_Pop.valueAt(1, u"name"_s).toString(), u"picked"_s);
        QCOMPARE(frame.FDM_Pop.valueAt(1, u"tablecode"_s).toString(), u"CP0008"_s);
    }
};

QTEST_MAIN(TestGoodsEdit)
#include "tst_goodsedit.moc"
