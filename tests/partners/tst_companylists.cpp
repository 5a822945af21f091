// The customer and supplier lists: their conditions as tables for both roles, then the windows
// by the keyboard over a small set of companies: the first page, paging, the category subtree
// and the state, deletes with the reference refusals, export of the ticked rows, refused rights,
// an empty list, the editor writing into the grid, and the main window's commands.
#include "partners/AA_CustomerEdit1.h"
#include "partners/AA_CustomerList.h"
#include "organisation/AA_PatchEdit1.h"
#include "organisation/Clt_TreeList.h"
#include "partners/AA_ProviderList.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/Rights.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "PagedListKit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Customer categories 广告 (01) > 喷绘 (0101) > 灯箱 (010101) and 印刷 (02); supplier category
// 纸品. Customers 1-5 (4 stopped, 5 without a category), 3 is also a supplier, 6 a supplier only.
void makeFixture()
{
    // maxkey 6 matches the highest companyid, so the next company becomes 7, which the editor test
    // relies on. The doubled quote in O''Neil is SQL for one quote in the stored name. Customers
    // 1, 2, 3 and 5 are in use, which at three rows a page makes two pages.
    ExecData({u"insert into aa_customertype(customertypeid,name,parentid,levelcode,tablecode) values"
              " (1,'广告',-1,'01','01'),(2,'喷绘',1,'0101','0101'),(3,'灯箱',2,'010101','010101'),"
              " (4,'印刷',-1,'02','02')"_s,
              u"insert into aa_providertype(providertypeid,name,parentid,levelcode,tablecode) values"
              " (1,'纸品',-1,'01','01')"_s,
              u"insert into aa_company(companyid,tablecode,name,namecode,phone,adr,remark,customertypeid,"
              "providertypeid,useprice,useflag,customerflag,providerflag) values"
              " (1,'KH001','甲广告','JGG','111','东路','',1,0,7,0,1,0),"
              " (2,'KH002','乙喷绘','YPH','222','西路','',2,0,0,0,1,0),"
              " (3,'KH003','丙灯箱','BDX','333','南路','老客户',3,1,8,0,1,1),"
              " (4,'KH004','丁印刷','DYS','444','北路','',4,0,0,1,1,0),"
              " (5,'KH005','O''Neil','ON','555','中路','',0,0,0,0,1,0),"
              " (6,'WX001','戊纸业','WZY','666','东路','',0,1,0,0,0,1)"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_company',6)"_s});
}

// The order of the keys counts in the comparisons, so they check the sorting of the page along
// with its content.
QList<int> Keys(GridView *grid)
{
    return GridKeys(grid, u"companyid"_s);
}

// The entries of a menu, separators as "-".
QStringList MenuTexts(QMenu *menu)
{
    // QMenu::actions also returns hidden entries. A command that was merely hidden for one role
    // would therefore still show up in the comparison.
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? u"-"_s : a->text());
    return texts;
}

// "id:value" of the companies, by key, from the database.
QString Stored(const QString &column, const QString &keys)
{
    // The inner query sorts by key, so the text comes out in a fixed order whatever order was
    // asked for. A null becomes the word null, because joining text with a null gives null and
    // group_concat would drop that company. An empty text stays visible as "3:".
    return DataScalar(u"select group_concat(companyid||':'||ifnull(%1,'null')) from"
                      " (select * from aa_company where companyid in (%2) order by companyid)"_s.arg(column, keys))
        .toString();
}

} // namespace

class TestCompanyLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<PagedListHome> home;
    // A list may be deleted by its own window on Esc or by the test itself. The guarded pointer
    // turns null in both cases, so cleanup does not free it twice.
    QPointer<TCompanyList> list;

    // Puts the new window into list without freeing the one before. A test that opens a second
    // list therefore deletes the first and waits for its workers beforehand.
    TCompanyList *Open(CompanyRole role)
    {
        if (role == CompanyRole::Customer)
            list = new TFrm_AA_CustomerList;
        else
            list = new TFrm_AA_ProviderList;
        list->resize(1100, 600);
        return ShowPagedList(list.data());
    }

    // Waits for this list alone. Where the test goes on to read what a worker has written, or
    // deletes the window, WaitForAllWorkers follows.
    void Settle() { QTRY_VERIFY(Idle(list)); }

    void ChooseNode(const QString &text) { ChooseListNode(list, text); }
    void Search(int item, const QString &keyword) { SearchList(list, item, keyword); }

    void Tick(const QList<int> &positions) { TickGridRows(list->cxGDBTV_M, positions); }

private slots:
    void init()
    {
        home = std::make_unique<PagedListHome>();
        makeFixture();
    }

    // The list and its workers go before the home they use. The result is kept and checked last,
    // so that the home is released even when a worker did not end in time; a failed check leaves
    // the function at once.
    void cleanup()
    {
        const bool workersEnded = FreeListAfterWorkers(list);
        home.reset();
        QVERIFY(workersEnded);
    }

    void searchConditions_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("condition");   // "-" for none
        // The expected text for O'N: the quote is doubled inside the SQL literal, and the C++ text
        // '\\' is a single backslash in the statement. The fuzzy search covers name, pinyin, code,
        // contact, phone and address. The remark is not among them and has its own entry.
        const QString fuzzy = u" ((a.name like '%O''N%' escape '\\' or a.namecode like '%O''N%' escape '\\') or a.tablecode like '%O''N%' escape '\\' or"
                              " a.linkman like '%O''N%' escape '\\' or a.phone like '%O''N%' escape '\\' or a.adr like '%O''N%' escape '\\')"_s;
        // Sixteen rows a role: eight entries with a keyword and the same eight without one. The
        // only difference between the roles is the word 客户 or 外协 in two captions; the conditions
        // are the same.
        for (int role : {0, 1}) {
            const QString who = role == 0 ? u"客户"_s : u"外协"_s;
            const QByteArray r = role == 0 ? "customer " : "supplier ";
            QTest::newRow(r + "fuzzy, a quote") << role << 0 << u"模糊查询"_s << u"O'N"_s << fuzzy;
            QTest::newRow(r + "code") << role << 1 << u"按%1编号查询"_s.arg(who) << u"KH"_s << u" a.tablecode like '%KH%' escape '\\'"_s;
            QTest::newRow(r + "name") << role << 2 << u"按%1名称查询"_s.arg(who) << u"甲"_s
                                      << u" (a.name like '%甲%' escape '\\' or a.namecode like '%甲%' escape '\\')"_s;
            QTest::newRow(r + "contact") << role << 3 << u"按联系人查询"_s << u"张"_s << u" (a.linkman like '%张%' escape '\\')"_s;
            QTest::newRow(r + "phone") << role << 4 << u"按联系电话查询"_s << u"13"_s << u" (a.phone like '%13%' escape '\\')"_s;
            QTest::newRow(r + "address") << role << 5 << u"按地址查询"_s << u"东"_s << u" a.adr like '%东%' escape '\\'"_s;
            QTest::newRow(r + "remark") << role << 6 << u"按备注查询"_s << u"老"_s << u" a.remark like '%老%' escape '\\'"_s;
            // "显示全部" gives no condition at all when a keyword stands in the box, which is told
            // apart from the condition 1=1 that an empty keyword gives.
            QTest::newRow(r + "show all with a keyword") << role << 7 << u"显示全部"_s << u"x"_s << u"-"_s;
            for (int i = 0; i < 8; ++i)
                QTest::newRow(r + "empty keyword " + QByteArray::number(i)) << role << i << QString() << QString()
                                                                           << u" 1=1"_s;
        }
    }

    void searchConditions()
    {
        QFETCH(int, role);
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QString, keyword);
        QFETCH(QString, condition);
        const QList<ListSearchItem> &items = CompanySearchItems(CompanyRole(role));
        QCOMPARE(items.size(), 8);
        // The rows with an empty keyword carry no caption, so the caption is compared in the other
        // half of the rows.
        if (!text.isEmpty())
            QCOMPARE(items.at(item).text, text);
        // The entry is looked up by its caption, as it stands in the combo box. A missing
        // condition is turned into "-" so that it can be compared as text.
        const std::optional<QString> got = ListKeywordCondition(items, items.at(item).text, keyword);
        QCOMPARE(got.value_or(u"-"_s), condition);
    }

    void wholeConditions_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("levelCode");
        QTest::addColumn<QString>("where");
        QTest::newRow("customers, all") << 0 << int(ListState::All) << QString() << u"1=1 and a.customerflag=1"_s;
        // The parts follow a fixed order: the base condition, the state, the category, then the
        // role's flag. The pattern '0101%' takes the node and everything below it, because a
        // child's level code starts with that of its parent. State "all" and an empty level code
        // add nothing.
        QTest::newRow("customers, normal, node")
            << 0 << int(ListState::Normal) << u"0101"_s
            << u"1=1 and a.useflag=0 and b.levelcode like '0101%' and a.customerflag=1"_s;
        QTest::newRow("suppliers, stopped") << 1 << int(ListState::Stopped) << QString()
                                            << u"1=1 and a.useflag=1 and a.providerflag=1"_s;
        QTest::newRow("suppliers, all, node") << 1 << int(ListState::All) << u"02"_s
                                              << u"1=1 and b.levelcode like '02%' and a.providerflag=1"_s;
    }

    void wholeConditions()
    {
        QFETCH(int, role);
        QFETCH(int, state);
        QFETCH(QString, levelCode);
        QFETCH(QString, where);
        // Compares the text of the condition without running it. "1=1" stands in for what the
        // keyword part would give.
        QCOMPARE(BuildCompanyListWhere(CompanyRole(role), u"1=1"_s, ListState(state), levelCode), where);
    }

    void firstPagePagerAndCategories()
    {
        // The list opens with the state 正常, so customer 4, who is stopped, is missing from the
        // pages until the state is changed.
        QVERIFY(Open(CompanyRole::Customer));
        QCOMPARE(list->windowTitle(), u"客户目录"_s);
        QCOMPARE(list->ComboBox1->currentText(), u"模糊查询"_s);
        QVERIFY(list->RadioButton2->isChecked());
        QCOMPARE(list->RadioButton2->text(), u"正常"_s);
        QTreeWidgetItem *root = list->TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), u"全部"_s);
        QCOMPARE(root->childCount(), 2);
        QVERIFY(root->isExpanded());
        // 喷绘, two levels below the root. Only the root is unfolded at the start, so this node
        // shows whether "展开" reaches deeper levels.
        QTreeWidgetItem *middle = root->child(0)->child(0);
        QCOMPARE(middle->text(0), u"喷绘"_s);
        QVERIFY(!middle->isExpanded());
        list->MenuItem16->trigger();   // "展开"
        QVERIFY(middle->isExpanded());
        Screenshot(list, u"customerlist"_s);

        // The first row is focused and ticked; the price rule shows its caption.
        GridView *grid = list->cxGDBTV_M;
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        QCOMPARE(Focused(), grid->treeView());
        QCOMPARE(grid->focusedSourceRow(), grid->sourceRowAt(0));
        // The first row counts as ticked from the moment the page is shown, so a command works on
        // it without a click. Tests that want nothing ticked have to clear the selection.
        QCOMPARE(grid->selectedRowCount(), 1);
        QVERIFY(grid->isSourceRowSelected(grid->sourceRowAt(0)));
        const GridColumn *price = grid->column(u"useprice"_s);
        QVERIFY(price);
        QCOMPARE(price->imageItems.size(), 9);
        QCOMPARE(price->imageItems.at(7).description, u"客户产品价格"_s);
        QVERIFY(price->images.isEmpty());
        // Proves that the price rule column is shown. Its cell is looked up by the header caption,
        // since the position among the shown fields need not be the column of the view's model.
        const int priceColumn = grid->shownFields().indexOf(u"useprice"_s);
        QAbstractItemModel *model = grid->treeView()->model();
        QString shown;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == u"使用价格"_s)
                shown = model->index(0, c).data().toString();
        QVERIFY(priceColumn >= 0);
        // Company 1 stores useprice 7. The cell has to show the caption of item 7 and not the
        // number.
        QCOMPARE(shown, u"客户产品价格"_s);
        QVERIFY(grid->isFooterVisible());
        QCOMPARE(PagerPanels(list->Pager), u"总记录：4 总页数：2 当前页：1"_s);
        // The first two digits are the buttons leading back, the next two those leading on, the
        // last one "all". On page 1 the way back is off: 00111. On the last page the way on is
        // off: 11001. With everything on one page the five are off: 00000.
        QCOMPARE(PagerButtonStates(list->Pager), u"00111"_s);

        list->Pager->SpBtNext->click();
        Settle();
        QCOMPARE(Keys(grid), QList<int>{5});
        QCOMPARE(PagerButtonStates(list->Pager), u"11001"_s);
        QCOMPARE(list->CurrentPage(), 2);
        list->Pager->SpBtPrior->click();
        Settle();
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        QCOMPARE(PagerButtonStates(list->Pager), u"00111"_s);
        list->Pager->SpBtLast->click();
        Settle();
        QCOMPARE(Keys(grid), QList<int>{5});
        QCOMPARE(list->PagerAction(), PagerAction::Last);
        // Loads the four customers in use into one page. That mode has to survive F5 below; a
        // reload in paged mode would cut the list back to three rows.
        list->Pager->SpBtAll->click();
        Settle();
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3, 5}));
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        QCOMPARE(list->LoadMode(), int(PagedMode::AllRowsCounted));
        // F5 keeps the members: still every row.
        grid->treeView()->setFocus();
        Press(Qt::Key_F5);
        Settle();
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3, 5}));
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);

        // A node takes its whole subtree; one page leaves every pager button off.
        ChooseNode(u"喷绘"_s);
        // 喷绘 has the code 0101 and 灯箱 below it 010101, so customers 2 and 3 both match. Customer 1
        // sits on the parent 01 and is left out.
        QCOMPARE(Keys(grid), (QList<int>{2, 3}));
        QCOMPARE(PagerButtonStates(list->Pager), u"00000"_s);
        // Choosing a node starts again at page 1 and ends the "all" mode set before.
        QCOMPARE(list->PagerAction(), PagerAction::First);
        ChooseNode(u"印刷"_s);
        // Customer 4 is the one company in 印刷 and is stopped, so the node is empty under 正常 and
        // shows that customer once the stopped state is chosen.
        QCOMPARE(Keys(grid), QList<int>{});
        list->RadioButton3->click();
        Settle();
        QCOMPARE(Keys(grid), QList<int>{4});
        // The root applies no category: the customer without one shows again.
        list->RadioButton1->click();
        ChooseNode(u"全部"_s);
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        // The page shows three rows but the total is 5: the stopped customer counts under "全部",
        // and customer 5, who has no category, is no longer filtered out by a node.
        QCOMPARE(list->Pager->ListTotalRows, 5);

        // Searches keep the state and the category; a quote is searched literally.
        Search(0, u"O'N"_s);
        QCOMPARE(Keys(grid), QList<int>{5});
        ChooseNode(u"广告"_s);
        // The keyword stays in its box but no longer filters: 广告 shows its three customers, none
        // of whom matches O'N.
        QCOMPARE(list->Edit1->text(), u"O'N"_s);
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        Search(3, QString());
        QCOMPARE(list->BaseCondition, u" 1=1"_s);
        // The search keeps the chosen node and adds the role. The state part is missing because
        // "全部" is the state in force.
        QCOMPARE(list->ListCondition, u" 1=1 and b.levelcode like '01%' and a.customerflag=1"_s);
        // "显示全部" reloads page 1 at once; with it "查询" loads nothing.
        Search(2, u"丙"_s);
        QCOMPARE(Keys(grid), QList<int>{3});
        list->ComboBox1->setFocus();
        list->ComboBox1->setCurrentIndex(7);
        // Setting the index from code does not emit activated, which Qt sends for a choice by the
        // user. Emitting it by hand makes the list react as it would to the operator.
        emit list->ComboBox1->activated(7);
        Settle();
        QCOMPARE(list->BaseCondition, u"1=1"_s);
        // The name search for 丙 is gone, but the node 广告 still applies, so these are its three
        // customers and not the first page of the five.
        QCOMPARE(Keys(grid), (QList<int>{1, 2, 3}));
        list->SpeedButton3->click();
        // Checked right after the click, with no wait between: a load would have left a worker
        // running.
        QCOMPARE(RunningWorkerCount(list), 0);
    }

    void bothListsShowTheCompanyOfBothRoles()
    {
        QVERIFY(Open(CompanyRole::Supplier));
        Screenshot(list, u"providerlist"_s);
        QCOMPARE(list->windowTitle(), u"外协目录"_s);
        QCOMPARE(list->ComboBox1->itemText(1), u"按外协编号查询"_s);
        QCOMPARE(list->TreeView1->topLevelItem(0)->child(0)->text(0), u"纸品"_s);
        // Company 3 carries both flags and so belongs to either list; company 6 is a supplier
        // alone.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{3, 6}));
        QCOMPARE(list->FDM_Master1.valueAt(0, u"by_providertype"_s).toString(), u"纸品"_s);
        list->RadioButton3->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
        list->RadioButton2->click();
        ChooseNode(u"纸品"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{3, 6}));
        // The focused first row counts as ticked: "删除" takes it after the question.
        list->cxGDBTV_M->treeView()->setFocus();
        list->SpBtDelete->click();
        Settle();
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(home->questions, QStringList{u"是否确定删除？"_s});
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{6});
        QCOMPARE(DataScalar(u"select count(*) from aa_company where companyid=3"_s).toInt(), 0);
        // The second list replaces the first in the same member, so the first is freed here and
        // its workers are waited for before anything new opens.
        delete list.data();
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(Open(CompanyRole::Customer));
        // The company was deleted as a supplier and is gone as a customer too, since both lists
        // read one table. Customer 5 moves up from the second page to fill the place.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 5}));
    }

    void deleteWithAReference()
    {
        // Ties customer 2 to a sale, so of the three ticked rows the middle one has to stay.
        ExecData({u"insert into ss_sale(saleid,billcode,companyid) values (1,'XS001',2)"_s});
        QVERIFY(Open(CompanyRole::Customer));
        Tick({0, 1, 2});
        QString failures;
        // Set up before the delete, because the dialog appears while the command is still being
        // worked off. Esc closes it again, and its text is kept for the checks.
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            failures = dialog->Memo1->toPlainText();
            Press(Qt::Key_Escape);
        });
        list->SpBtDelete->click();
        // The deletes run in the background, so the text arrives some time after the click.
        QTRY_VERIFY(!failures.isEmpty());
        Settle();
        // The number is the row's place on the page counted from 1, not the company's key; here
        // both happen to be 2.
        QCOMPARE(failures, u"序号2：该客户/外协已被业务单据引用，不能删除！"_s);
        // Deleted rows are taken out of the page without a reload: customer 5 is still in the
        // table but does not move up.
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{2});
        QCOMPARE(DataScalar(u"select group_concat(companyid) from aa_company where customerflag=1"_s).toString(),
                 u"2,4,5"_s);

        // Nothing ticked: no question, nothing happens.
        home->clearQuestions();
        // The focused row counts as ticked, so the selection has to be cleared explicitly to get
        // to the case without rows.
        list->cxGDBTV_M->clearRowSelection();
        list->SpBtDelete->click();
        Settle();
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(home->questions, QStringList{});
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{2});
    }

    void referenceAnswers_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("answer");
        // Three kinds of document, each with its own answer. Company 6 has none of them in the
        // fixture, so the last row, without a document, is the one that deletes it.
        QTest::newRow("sales order") << u"insert into ss_sale(saleid,companyid) values (1,6)"_s
                                     << u"该客户/外协已被业务单据引用，不能删除！"_s;
        QTest::newRow("outsourcing order") << u"insert into ot_out(outid,companyid) values (1,6)"_s
                                           << u"该客户/外协已被外协单据引用，不能删除！"_s;
        QTest::newRow("receipt") << u"insert into ac_charge(chargeid,companyid) values (1,6)"_s
                                 << u"该客户/外协已被收付款单据引用，不能删除！"_s;
        QTest::newRow("none") << QString() << QString();
    }

    void referenceAnswers()
    {
        QFETCH(QString, document);
        QFETCH(QString, answer);
        if (!document.isEmpty())
            ExecData({document});
        // An empty answer means that the record was deleted. With any other answer the record must
        // still be there, which the count confirms.
        QCOMPARE(DeleteRecord(u"aa_company"_s, u"companyid=6"_s), answer);
        QCOMPARE(DataScalar(u"select count(*) from aa_company where companyid=6"_s).toInt(), answer.isEmpty() ? 0 : 1);
    }

    void exportWritesTheTickedRows()
    {
        QVERIFY(Open(CompanyRole::Customer));
        Tick({0, 2});
        // Takes the place of the file dialog and returns a path inside the test's home.
        Prompts::handlers().saveFile = [&](QWidget *, const QString &, const QString &, const QString &) {
            return home->file(u"客户.txt"_s);
        };
        list->N8->trigger();
        // Read straight after the command: the export has written its file by the time trigger
        // returns.
        QFile file(home->file(u"客户.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(u"KH001"_s));
        QVERIFY(text.contains(u"KH003"_s));
        // The row between the two ticked ones must be missing, otherwise the export would have
        // written the page and not the selection.
        QVERIFY(!text.contains(u"KH002"_s));
    }

    void refusedRightsAndAnEmptyList()
    {
        CurRole = OtherRoleText;
        // With this one code the list still opens, but the four commands tried below are refused.
        CurRights = u"0100902"_s;
        QVERIFY(Open(CompanyRole::Customer));
        list->SpBtAdd->click();
        list->SpBtEdit->click();
        list->SpBtDelete->click();
        list->N8->trigger();
        const QString refusal = u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->客户目录中添加【%1】权限！"_s;
        // One message for each command, in the order of the clicks, with the name of the command
        // filled in for %1. No question was asked, so the refusal comes before the delete
        // question.
        QCOMPARE(home->infos, (QStringList{refusal.arg(u"新增"_s), refusal.arg(u"修改"_s), refusal.arg(u"删除"_s),
                                           refusal.arg(u"导出"_s)}));
        QVERIFY(home->questions.isEmpty());
        QCOMPARE(DataScalar(u"select count(*) from aa_company"_s).toInt(), 6);

        // With the rights, an empty list: "修改" and "删除" do nothing.
        home->infos.clear();
        // The role changes while the window stays open, so the rights have to be looked up when a
        // command runs and not just when the list is built.
        CurRole = AdminRoleText;
        ChooseNode(u"印刷"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
        list->SpBtEdit->click();
        list->SpBtDelete->click();
        QVERIFY(home->infos.isEmpty());
        QVERIFY(home->questions.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void theEditorWritesIntoTheGrid()
    {
        QVERIFY(Open(CompanyRole::Customer));
        // The chosen node becomes the category of the new customer. It is empty under 正常, which
        // makes the added row the only one on the page.
        ChooseNode(u"印刷"_s);
        QString preset;
        // Runs while the click further down is still waiting for the modal editor, so preset may
        // be captured by reference. Alt+A is the mnemonic of 保存退出.
        OnModal<TFrm_AA_CustomerEdit1>(this, [&preset](TFrm_AA_CustomerEdit1 *editor) {
            preset = editor->Box_Goodstype->text();
            Type(u"新客户"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        list->SpBtAdd->click();
        Settle();
        QCOMPARE(preset, u"印刷"_s);
        // 7 follows the maxkey 6 of the fixture. The row is in the grid although the page was not
        // reloaded by the test.
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{7});
        QCOMPARE(list->FDM_Master1.valueAt(0, u"by_customertype"_s).toString(), u"印刷"_s);
        QCOMPARE(DataScalar(u"select customertypeid from aa_company where companyid=7"_s).toInt(), 4);

        // Enter on the focused row edits it; the editor rewrites the row in place.
        QTRY_VERIFY(list->isActiveWindow());
        list->cxGDBTV_M->treeView()->setFocus();
        QString opened;
        OnModal<TFrm_AA_CustomerEdit1>(this, [&opened](TFrm_AA_CustomerEdit1 *editor) {
            opened = editor->Edit1->text();
            editor->Edit4->setFocus();
            Type(u"888"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        Press(Qt::Key_Return);
        Settle();
        QCOMPARE(opened, u"新客户"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{7});
        // The grid and the database are checked separately, since the editor writes the row of the
        // opener as well as the record.
        QCOMPARE(list->FDM_Master1.valueAt(0, u"phone"_s).toString(), u"888"_s);
        QCOMPARE(DataScalar(u"select phone from aa_company where companyid=7"_s).toString(), u"888"_s);
    }


    // A customer added by 保存新增 (the editor stays for the next one, Esc then closes it) or by
    // 保存退出 is counted in 总记录 at once, on an empty page and on a page of a longer list;
    // so is one added by 保存新增 in the editor that 修改 (Enter on a row) opened.
    void theCountFollowsAnAddedRow_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("edit");   // the editor opened by Enter on the focused row
        QTest::addColumn<bool>("stay");
        QTest::addColumn<QString>("panels");
        // An empty node goes from 0 to 1. The whole list goes from the 4 customers in use to 5,
        // still two pages at three rows a page. 喷绘 holds customers 2 and 3 and goes to 3, which
        // just fills one page.
        QTest::newRow("empty category, 保存新增") << u"印刷"_s << false << true << u"总记录：1 总页数：1 当前页：1"_s;
        QTest::newRow("empty category, 保存退出") << u"印刷"_s << false << false << u"总记录：1 总页数：1 当前页：1"_s;
        QTest::newRow("whole list, 保存新增") << u"全部"_s << false << true << u"总记录：5 总页数：2 当前页：1"_s;
        QTest::newRow("whole list, 保存退出") << u"全部"_s << false << false << u"总记录：5 总页数：2 当前页：1"_s;
        QTest::newRow("a category, 修改 then 保存新增") << u"喷绘"_s << true << true << u"总记录：3 总页数：1 当前页：1"_s;
        QTest::newRow("whole list, 修改 then 保存新增") << u"全部"_s << true << true << u"总记录：5 总页数：2 当前页：1"_s;
    }
    void theCountFollowsAnAddedRow()
    {
        QFETCH(QString, node);
        QFETCH(bool, edit);
        QFETCH(bool, stay);
        QFETCH(QString, panels);
        QVERIFY(Open(CompanyRole::Customer));
        ChooseNode(node);
        OnModal<TFrm_AA_CustomerEdit1>(this, [stay, edit](TFrm_AA_CustomerEdit1 *editor) {
            if (edit) {
                // A copy of the opened customer under a number of its own.
                editor->Edit3->setFocus();
                QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Edit3));
                Press(Qt::Key_A, Qt::ControlModifier);
                Press(Qt::Key_Delete);
            }
            editor->Edit1->setFocus();
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(editor->Edit1));
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(u"新客户"_s);
            Press(stay ? Qt::Key_S : Qt::Key_A, Qt::AltModifier);
            if (stay) {
                // An idle editor with an empty name has stored the record and is ready for the
                // next one. Esc sent earlier could meet a save in progress or text that counts as
                // unsaved.
                QTRY_VERIFY(Idle(editor) && editor->Edit1->text().isEmpty());
                Press(Qt::Key_Escape);
            }
        });
        if (edit) {
            QTRY_VERIFY(list->isActiveWindow());
            list->cxGDBTV_M->treeView()->setFocus();
            Press(Qt::Key_Return);
        } else {
            list->SpBtAdd->click();
        }
        Settle();
        // Makes sure the expected total comes from one stored customer and not from a counter
        // raised without a record.
        QCOMPARE(DataScalar(u"select count(*) from aa_company where name='新客户'"_s).toInt(), 1);
        QCOMPARE(PagerPanels(list->Pager), panels);
    }

    // ---- batch updates ---------------------------------------------------------------------

    // Chooses the entry of that text in the value picker by the keyboard; Enter moves to
    // "确定(&O)", Enter again confirms. prompt receives the label, preselected the entry shown
    // at opening.
    void PickValue(const QString &text, QString *prompt = nullptr, QString *preselected = nullptr)
    {
        // Only arranges what happens once the picker opens; the command is triggered afterwards by
        // RunBatch. The text is therefore captured by value, and the strings behind prompt and
        // preselected have to live until the batch has run.
        OnModal<TFrm_AA_PatchEdit1>(this, [text, prompt, preselected](TFrm_AA_PatchEdit1 *picker) {
            if (prompt)
                *prompt = picker->Label4->text();
            QComboBox *box = picker->BoxGoodsFlag;
            if (preselected)
                *preselected = box->currentText();
            if (picker->PatchMode == -12)
                Screenshot(picker, u"patchedit_pricerule"_s);
            QCOMPARE(Focused(), box);
            const int index = box->findText(text);
            QVERIFY(index >= 0);
            // Starts from the first entry whatever was preselected, so that as many presses of
            // Down as the entry's index lead to it.
            Press(Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                Press(Qt::Key_Down);
            QCOMPARE(box->currentIndex(), index);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), picker->BitBtn2);
            Press(Qt::Key_Return);
        });
    }

    // Chooses the category of that text in the category picker by Enter.
    void PickCategory(const QString &text, QStringList *seen = nullptr)
    {
        // Like PickValue, this must be called before the command that opens the picker, and seen
        // has to outlive that command.
        OnModal<TFrm_Clt_TreeList>(this, [text, seen](TFrm_Clt_TreeList *picker) {
            // The picker shares its window with the category management. Pick mode means that the
            // pick button is visible while the four editing buttons and N2 are hidden; one of them
            // showing is enough to report manage mode.
            if (seen)
                *seen << picker->windowTitle()
                      << (picker->SpBtPick->isVisible() && !picker->SpBtAddSame->isVisible()
                                  && !picker->SpBtAddChild->isVisible() && !picker->SpBtEdit->isVisible()
                                  && !picker->SpBtDelete->isVisible() && !picker->N2->isVisible()
                              ? u"pick mode"_s
                              : u"manage mode"_s);
            // The node may sit at any depth, and the text has to match exactly one, or Enter would
            // pick a category by chance.
            const auto found = picker->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            picker->TreeView1->setFocus();
            picker->TreeView1->setCurrentItem(found.first());
            Press(Qt::Key_Return);
        });
    }

    // The picker closes before trigger returns, but the rows are updated in the background. Both
    // waits are needed before the grid and the table are compared.
    void RunBatch(QAction *command)
    {
        command->trigger();
        Settle();
        QVERIFY(WaitForAllWorkers(5000));
    }

    void batchCommandsInThePopupsAndAStoppedRowStays()
    {
        QVERIFY(Open(CompanyRole::Customer));
        // Customers have four update commands. Suppliers have neither area nor price rule, and for
        // them N3 and N4 must not exist, not just be missing from the menu.
        QCOMPARE(MenuTexts(list->PopupMenu1),
                 (QStringList{u"刷新"_s, u"-"_s, u"更新客户类别"_s, u"更新客户区域"_s, u"更新使用价格"_s,
                              u"更新客户标志"_s, u"-"_s, u"导出数据"_s, u"-"_s, u"表格列配置"_s}));
        QTreeView *rows = list->cxGDBTV_M->treeView();
        list->PopupMenu1->popup(rows->viewport()->mapToGlobal(rows->visualRect(rows->model()->index(1, 2)).center()));
        QTRY_VERIFY(list->PopupMenu1->isVisible());
        Screenshot(list->PopupMenu1, u"customerlist_batchmenu_popup"_s);
        list->PopupMenu1->close();
        delete list.data();
        QVERIFY(WaitForAllWorkers(5000));

        QVERIFY(Open(CompanyRole::Supplier));
        QCOMPARE(MenuTexts(list->PopupMenu1),
                 (QStringList{u"刷新"_s, u"-"_s, u"更新外协类别"_s, u"更新外协标志"_s, u"-"_s, u"导出数据"_s,
                              u"-"_s, u"表格列配置"_s}));
        QVERIFY(!list->N3 && !list->N4);

        // Stopping both suppliers under "正常": they stay on the page showing the new flag,
        // still ticked, until the next load.
        QCOMPARE(list->RadioButton2->text(), u"正常"_s);
        QVERIFY(list->RadioButton2->isChecked());
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{3, 6}));
        Tick({0, 1});
        QString prompt, preselected;
        PickValue(u"停用"_s, &prompt, &preselected);
        RunBatch(list->N2);
        // The wording says 客户 in the supplier list as well.
        QCOMPARE(prompt, u"更新客户停用标志为："_s);
        QCOMPARE(preselected, u"停用"_s);
        QCOMPARE(Stored(u"useflag"_s, u"3,6"_s), u"3:1,6:1"_s);
        // Both rows now fail the condition of the state 正常 but are not removed by the batch. The
        // F5 at the end runs the condition again, and then the page is empty.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{3, 6}));
        QCOMPARE(list->FDM_Master1.valueAt(0, u"useflag"_s).toInt(), 1);
        QCOMPARE(list->FDM_Master1.valueAt(1, u"useflag"_s).toInt(), 1);
        QCOMPARE(list->cxGDBTV_M->selectedRowCount(), 2);
        QVERIFY(home->infos.isEmpty());
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
    }

    // A category writes its id and name, the root 0 and an empty name; one time and the
    // operator's name (a quote in it) on every row of a batch; the rows stay ticked.
    void categoryBatchAndTheRoot()
    {
        CurOperatorName = u"O'Brien"_s;
        // Every call of the clock is an hour later: a time per row would show.
        auto calls = std::make_shared<std::atomic<int>>(0);
        Prompts::handlers().now = [calls] {
            return QDateTime(QDate(2026, 3, 1), QTime(9, 0)).addSecs(3600 * ++*calls);
        };
        QVERIFY(Open(CompanyRole::Customer));
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        Tick({0, 1});
        QStringList seen;
        PickCategory(u"印刷"_s, &seen);
        RunBatch(list->N20);
        QCOMPARE(seen, (QStringList{u"客户分类"_s, u"pick mode"_s}));
        // Company 3 was on the page but not ticked, and keeps category 3. Its updateop is still an
        // empty text and its updatetime null, so the batch did not touch the row at all.
        QCOMPARE(Stored(u"customertypeid"_s, u"1,2,3"_s), u"1:4,2:4,3:3"_s);
        QCOMPARE(Stored(u"updateop"_s, u"1,2,3"_s), u"1:O'Brien,2:O'Brien,3:"_s);
        // One distinct time for the two rows means that the clock was read once for the batch. A
        // reading per row would give two times an hour apart.
        QCOMPARE(DataScalar(u"select count(distinct updatetime) from aa_company where companyid in (1,2)"_s).toInt(), 1);
        // The first reading is 10:00. Comparing up to the first digit of the hour leaves room for
        // up to ten readings before this one, 10:00 to 19:00, in case other code asks for the time
        // too.
        QVERIFY(DataScalar(u"select updatetime from aa_company where companyid=1"_s).toString().startsWith(u"2026-03-01 1"_s));
        QVERIFY(DataScalar(u"select updatetime from aa_company where companyid=3"_s).isNull());
        MemTable &rows = list->FDM_Master1;
        QCOMPARE(rows.valueAt(0, u"by_customertype"_s).toString(), u"印刷"_s);
        QCOMPARE(rows.valueAt(1, u"customertypeid"_s).toInt(), 4);
        QCOMPARE(rows.valueAt(2, u"by_customertype"_s).toString(), u"灯箱"_s);
        // The ticks survive, so a second command can follow on the same rows; the next step relies
        // on that and ticks nothing.
        QCOMPARE(list->cxGDBTV_M->selectedRowCount(), 2);
        QVERIFY(list->cxGDBTV_M->isSourceRowSelected(list->cxGDBTV_M->sourceRowAt(1)));
        QCOMPARE(list->BatchKind, -20);
        QCOMPARE(list->BatchNameColumn, u"by_customertype"_s);

        // The root "全部" takes the rows out of every category.
        PickCategory(u"全部"_s);
        // The root has id 0 and stands for no category, so the name column is emptied instead of
        // showing 全部.
        RunBatch(list->N20);
        QCOMPARE(Stored(u"customertypeid"_s, u"1,2,3"_s), u"1:0,2:0,3:3"_s);
        QCOMPARE(rows.valueAt(0, u"by_customertype"_s).toString(), QString());
        QCOMPARE(rows.valueAt(1, u"customertypeid"_s).toInt(), 0);
        QCOMPARE(list->BatchValueId, 0);
        QVERIFY(home->infos.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        // The supplier list picks from its own tree.
        delete list.data();
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(Open(CompanyRole::Supplier));
        Tick({1});
        seen.clear();
        PickCategory(u"纸品"_s, &seen);
        RunBatch(list->N20);
        // The title tells that the supplier categories were opened and not those of the customers.
        QCOMPARE(seen.value(0), u"外协分类"_s);
        QCOMPARE(Stored(u"providertypeid"_s, u"3,6"_s), u"3:1,6:1"_s);
        QCOMPARE(list->FDM_Master1.valueAt(1, u"by_providertype"_s).toString(), u"纸品"_s);
    }

    // The area, the price rule and the stop flag, on the first two rows of every customer.
    void valueBatches_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");   // companies 1 and 2
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("preselected");
        QTest::newRow("area with a quote") << u"N3"_s << u"O'Hara区"_s << u"carea_name"_s << u"1:O'Hara区,2:O'Hara区"_s
                                           << u"更新客户区域为："_s << QString();
        QTest::newRow("the empty area") << u"N3"_s << QString() << u"carea_name"_s << u"1:,2:"_s
                                        << u"更新客户区域为："_s << QString();
        // The price rule is stored as the entry's position: 客户最新历史价 is 8 and 单价1 is 0. The picker
        // opens on the first entry, 单价1, and not on the 3 the rows hold.
        QTest::newRow("price rule 8") << u"N4"_s << u"客户最新历史价"_s << u"useprice"_s << u"1:8,2:8"_s
                                      << u"更新客户使用价格为："_s << u"单价1"_s;
        QTest::newRow("price rule 0") << u"N4"_s << u"单价1"_s << u"useprice"_s << u"1:0,2:0"_s
                                      << u"更新客户使用价格为："_s << u"单价1"_s;
        // For the stop flag the picker opens on 停用, stored as 1. 启用 is stored as 0.
        QTest::newRow("stopped") << u"N2"_s << u"停用"_s << u"useflag"_s << u"1:1,2:1"_s
                                 << u"更新客户停用标志为："_s << u"停用"_s;
        QTest::newRow("in use") << u"N2"_s << u"启用"_s << u"useflag"_s << u"1:0,2:0"_s
                                << u"更新客户停用标志为："_s << u"停用"_s;
    }

    void valueBatches()
    {
        QFETCH(QString, command);
        QFETCH(QString, pick);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, prompt);
        QFETCH(QString, preselected);
        // Gives both rows an area, a rule and a flag to start from, so that writing an empty area
        // or a 0 is a visible change. The quote in the area name tests the SQL text built from the
        // picked value.
        ExecData({u"insert into aa_carea(careaid,name,useflag) values (1,'O''Hara区',0),(2,'北区',0),(3,'旧区',1)"_s,
                  u"update aa_company set carea_name='东区',useprice=3,useflag=1 where companyid in (1,2)"_s});
        QVERIFY(Open(CompanyRole::Customer));
        // The rows were just marked as stopped and would be missing under the state the list opens
        // with.
        list->RadioButton1->click();   // "全部": the stopped rows show as well
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        Tick({0, 1});
        QString shownPrompt, shownFirst;
        PickValue(pick, &shownPrompt, &shownFirst);
        // The data rows are built before any list exists, so they carry the object name of the
        // command, which is looked up here.
        RunBatch(list->findChild<QAction *>(command));
        QCOMPARE(shownPrompt, prompt);
        QCOMPARE(shownFirst, preselected);
        QCOMPARE(Stored(column, u"1,2"_s), stored);
        // The grid shows the same; the third row keeps its own.
        const QString shown = u"1:"_s + list->FDM_Master1.valueAt(0, column).toString() + u",2:"_s
                              + list->FDM_Master1.valueAt(1, column).toString();
        QCOMPARE(shown, stored);
        QCOMPARE(Stored(u"updateop"_s, u"3"_s), u"3:"_s);
        QVERIFY(home->infos.isEmpty());
        // The area's id is kept nowhere: only its name was written.
        QCOMPARE(list->BatchNameColumn, command == u"N3"_s ? u"carea_name"_s : QString());
    }

    // A row deleted meanwhile is listed and the others update; nothing ticked runs over no row
    // without a dialog; a cancelled picker, a refused right and an empty list change nothing.
    void refusedRowsCancelsAndRights()
    {
        QVERIFY(Open(CompanyRole::Customer));
        Tick({0, 1, 2});
        // Removed behind the list's back after the ticking: the grid still shows the row, and its
        // update finds no record.
        ExecData({u"delete from aa_company where companyid=2"_s});
        QString failures;
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            failures = dialog->Memo1->toPlainText();
            Press(Qt::Key_Escape);
        });
        // Two handlers now wait, for different dialog classes: the picker comes first, and the
        // report follows when the batch has ended.
        PickValue(u"单价3"_s);
        RunBatch(list->N4);
        QTRY_VERIFY(!failures.isEmpty());
        QCOMPARE(failures, u"序号：2：保存失败！该资料不存在！"_s);
        // 单价3 is position 2. The failing row in the middle did not stop the one after it or undo
        // the one before it.
        QCOMPARE(Stored(u"useprice"_s, u"1,3"_s), u"1:2,3:2"_s);
        QCOMPARE(list->FDM_Master1.valueAt(1, u"useprice"_s).toInt(), 0);   // kept its old value
        QCOMPARE(list->FDM_Master1.valueAt(2, u"useprice"_s).toInt(), 2);
        QTRY_VERIFY(list->isActiveWindow());

        // Nothing ticked: the picker, then the wait window over no row, no dialog.
        const QString before = Stored(u"updatetime"_s, u"1,3,4,5,6"_s);
        list->cxGDBTV_M->clearRowSelection();
        PickValue(u"单价6"_s);
        RunBatch(list->N4);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Stored(u"updatetime"_s, u"1,3,4,5,6"_s), before);

        // Cancelled pickers: Esc, "取消(&C)".
        Tick({0});
        OnModal<TFrm_AA_PatchEdit1>(this, [](TFrm_AA_PatchEdit1 *) { Press(Qt::Key_Escape); });
        RunBatch(list->N2);
        OnModal<TFrm_AA_PatchEdit1>(this, [](TFrm_AA_PatchEdit1 *p) { p->BitBtn3->click(); });
        RunBatch(list->N3);
        OnModal<TFrm_Clt_TreeList>(this, [](TFrm_Clt_TreeList *) { Press(Qt::Key_Escape); });
        RunBatch(list->N20);
        QCOMPARE(Stored(u"updatetime"_s, u"1,3,4,5,6"_s), before);
        QVERIFY(home->infos.isEmpty());

        // A refused right and an empty list open no picker (one would stay open: the guard
        // below closes it and tells).
        QObject guard;
        QStringList opened;
        OnModal<QDialog>(&guard, [&opened](QDialog *d) {
            opened << d->objectName();
            d->reject();
        });
        CurRole = OtherRoleText;
        CurRights = u"0100902"_s;
        for (QAction *command : {list->N20, list->N3, list->N4, list->N2})
            command->trigger();
        const QString refusal =
            u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->客户目录中添加【修改】权限！"_s;
        // The four commands give the same text, since they all need the right to edit.
        QCOMPARE(home->infos, QStringList(4, refusal));
        CurRole = AdminRoleText;
        ChooseNode(u"印刷"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
        for (QAction *command : {list->N20, list->N3, list->N4, list->N2})
            command->trigger();
        // Still the four messages from before: on an empty list the commands end without saying
        // anything.
        QCOMPARE(home->infos.size(), 4);
        QVERIFY(opened.isEmpty());
        QCOMPARE(RunningWorkerCount(list), 0);
        QCOMPARE(Stored(u"updatetime"_s, u"1,3,4,5,6"_s), before);
    }

    // An exception in the loop ends the batch with its line; the rows before stay updated.
    void anExceptionEndsTheBatch()
    {
        // Without its record, the fourth ticked row fails as missing. Together with the exception
        // thrown for key 2, this puts both kinds of failure into one batch.
        ExecData({u"delete from aa_company where companyid=5"_s});
        TickedRowKeys ticked;
        ticked.positions = {0, 1, 2, 3};
        // Pairs each grid position with a company's key. Position 3 holds key 5 and is reported as
        // row 4, since the report counts from 1.
        ticked.keys = {{0, 1}, {1, 2}, {2, 3}, {3, 5}};
        QList<qint64> updated;
        const QString lines = UpdateTickedRows(ticked, u"aa_company"_s, u"companyid"_s, u"useprice=5"_s,
                                               [&updated](qint64 key) {
                                                   // Called after the row has been written: company 2
                                                   // has the new price although its callback throws. A
                                                   // row whose record is missing does not get the call,
                                                   // so 5 is not in the list.
                                                   updated << key;
                                                   if (key == 2)
                                                       throw std::runtime_error("database is locked");
                                               });
        QCOMPARE(lines, u"序号：4：保存失败！该资料不存在！\r\n更新失败：database is locked！\r\n"_s);
        // The rows are worked off from the last to the first: 5 is missing, 3 is updated, 2 is
        // updated and then throws. Company 1 is not reached and keeps its price rule 7.
        QCOMPARE(updated, (QList<qint64>{3, 2}));
        QCOMPARE(Stored(u"useprice"_s, u"1,2,3"_s), u"1:7,2:5,3:5"_s);
    }

    void theMainWindowsCommandsAndTheKeyboard()
    {
        // The openers are global to the program, so entries of other tests are dropped before
        // these two are registered, and these two are dropped at the end.
        ClearWindowOpeners();
        RegisterChildOpener(u"TFrm_AA_CustomerList"_s, [](QWidget *p) -> QWidget * { return new TFrm_AA_CustomerList(p); });
        RegisterChildOpener(u"TFrm_AA_ProviderList"_s, [](QWidget *p) -> QWidget * { return new TFrm_AA_ProviderList(p); });
        auto main = std::make_unique<TFrm_Main>();
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // The command name belongs to the menu entry, the caption is the title by which the child
        // window is found. Both lists have to pass the same steps.
        for (const auto &[command, caption] : {std::pair{u"B_B_CustomerListClick"_s, u"客户目录"_s},
                                               std::pair{u"B_B_HouseListClick"_s, u"外协目录"_s}}) {
            main->RunCommand(command);
            QMdiSubWindow *sub = main->FindChildWindow(caption);
            QVERIFY(sub);
            // The pointer is null if the child window holds something other than a company list.
            // From here the same member serves as in the other tests, so Settle works on this
            // window.
            list = qobject_cast<TCompanyList *>(sub->widget());
            QVERIFY(list);
            Settle();
            QVERIFY(WaitForAllWorkers(5000));
            // Choosing a field moves to the keyword, so does Enter in the field choice; Enter
            // in the keyword searches.
            for (int item : {1, 2}) {
                list->ComboBox1->setFocus();
                Press(Qt::Key_Down);
                QCOMPARE(list->ComboBox1->currentIndex(), item);
                QCOMPARE(Focused(), list->Edit1);
            }
            list->ComboBox1->setFocus();
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), list->Edit1);
            // The choice stands at the name search by now. Company 3 is both customer and
            // supplier, so the same keyword finds the same row in either list.
            Type(u"丙"_s);
            Press(Qt::Key_Return);
            Settle();
            QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{3});
            QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
            // Changed directly in the table. The grid can show the new name only if F5 reads the
            // rows again; the key reaches the list because the search has left the focus in the
            // grid.
            ExecData({u"update aa_company set name='丙灯箱二' where companyid=3"_s});
            Press(Qt::Key_F5);
            Settle();
            QCOMPARE(list->FDM_Master1.valueAt(0, u"name"_s).toString(), u"丙灯箱二"_s);
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!main->FindChildWindow(caption));
            QTRY_VERIFY(!list);
            // The second round searches and expects the same company, so its original name is put
            // back.
            ExecData({u"update aa_company set name='丙灯箱' where companyid=3"_s});
        }
        ClearWindowOpeners();
    }
};

QTEST_MAIN(TestCompanyLists)
#include "tst_companylists.moc"
