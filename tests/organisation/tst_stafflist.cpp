// The staff list: its conditions as tables, then the window by the keyboard over a small
// staff: the first page at showing, paging, departments and status, searches, the tree's
// refresh, deletes with a refusal, a member added through the editor, a changed column set,
// refused rights, and the main window's command.
#include "organisation/AA_StaffEdit1.h"
#include "organisation/AA_StaffList.h"
#include "organisation/OrganisationOpeners.h"
#include "organisation/Staff.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/Rights.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "PagedListKit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Beside the shipped administrator (1, no department): 2-6, member 4 has left; a department
// with a quote; a stopped department.
void makeFixture()
{
    // Each row serves a case: five of the six members have useflag 0, sales holds 2, 4 and 6, and
    // only member 6 has a 139 phone. Staff refer to departments by name, so the names must match
    // in both tables. Setting maxkey to 6 makes the next added member number 7, which the editor
    // test expects.
    ExecData({u"insert into aa_department(departmentid,name,useflag) values"
              "(1,'销售部',0),(2,'财务部',0),(3,'O''Neil部',0),(4,'停用部',1)"_s,
              u"insert into aa_staff(staffid,tablecode,name,namecode,phone,adr,remark,department_name,"
              "useflag,loginflag) values"
              "(2,'YG002','张一','ZY','13800000002','东路','','销售部',0,1),"
              "(3,'YG003','李二','LE','13800000003','西路','组长','财务部',0,1),"
              "(4,'YG004','王三','WS','13800000004','南路','','销售部',1,0),"
              "(5,'YG005','赵四','ZS','13800000005','北路','','O''Neil部',0,1),"
              "(6,'YG006','钱五','QW','13900000006','东路','','销售部',0,1)"_s,
              u"update xt_tablekey set maxkey=6 where tablename='aa_staff'"_s});
}

QList<int> Keys(GridView *grid)
{
    return GridKeys(grid, u"staffid"_s);
}

} // namespace

// Qt Test calls init and cleanup around each test, and around every row of the table-driven one,
// so no test sees another's data. Window tests follow one pattern: act by button, key or node,
// wait until the list is idle, then compare the staffids in the grid.
class TestStaffList : public QObject
{
    Q_OBJECT

    std::unique_ptr<PagedListHome> home;
    // A QPointer turns null when the window is destroyed. The main window test relies on that to
    // see that closing really deleted the list.
    QPointer<TFrm_AA_StaffList> list;

    TFrm_AA_StaffList *Open()
    {
        list = new TFrm_AA_StaffList;
        list->resize(1100, 600);
        return ShowPagedList(list.data());
    }

    // Loads run on workers, so rows may be read only after this wait. On a timeout the macro
    // returns from Settle itself, and the calling test goes on to its next line.
    void Settle() { QTRY_VERIFY(Idle(list)); }

    void ChooseNode(const QString &text) { ChooseListNode(list, text); }

    void Search(const QString &item, const QString &keyword)
    {
        // The item is found by its text, so the searches don't depend on the order of the box.
        SearchList(list, list->ComboBox1->findText(item), keyword);
    }

private slots:
    void init()
    {
        // The home comes first, since the fixture needs its database. It also collects the
        // questions and messages that the tests compare later.
        home = std::make_unique<PagedListHome>();
        makeFixture();
    }

    void cleanup()
    {
        // The workers must end before the home they use goes away. The result is checked last
        // because a failing QVERIFY returns at once and would skip the reset.
        const bool workersEnded = FreeListAfterWorkers(list);
        home.reset();
        QVERIFY(workersEnded);
    }

    void keywordConditions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("condition");   // "-" for none
        // The quote in O'N is doubled to keep the SQL literal closed. The outer brackets hold the
        // or-chain together when status and department are appended with "and".
        QTest::newRow("fuzzy") << "模糊查询" << "O'N"
            << " ((a.name like '%O''N%' escape '\\' or a.namecode like '%O''N%' escape '\\') or a.tablecode like '%O''N%' escape '\\'"
               " or a.phone like '%O''N%' escape '\\' or a.adr like '%O''N%' escape '\\' or a.remark like '%O''N%' escape '\\')";
        // "%" and "_" are found as typed, no wildcards.
        QTest::newRow("code") << "按员工编号查询" << "YG_0%" << " a.tablecode like '%YG\\_0\\%%' escape '\\'";
        QTest::newRow("name") << "按员工姓名查询" << "张" << " (a.name like '%张%' escape '\\' or a.namecode like '%张%' escape '\\')";
        QTest::newRow("phone") << "按联系电话查询" << "138" << " (a.phone like '%138%' escape '\\')";
        QTest::newRow("address") << "按地址查询" << "东'路" << " (a.adr like '%东''路%' escape '\\')";
        QTest::newRow("remark") << "按备注查询" << "组长" << " a.remark like '%组长%' escape '\\'";
        QTest::newRow("show all with a keyword") << "显示全部" << "x" << "-";
        // An empty keyword gives the neutral " 1=1" instead of a like '%%', which would drop rows
        // whose column is null.
        for (const ListSearchItem &i : StaffSearchItems())
            QTest::newRow(qPrintable(u"empty keyword, "_s + i.text)) << i.text << "" << " 1=1";
    }

    void keywordConditions()
    {
        QFETCH(QString, item);
        QFETCH(QString, keyword);
        QFETCH(QString, condition);
        // No condition at all differs from one that matches everything, so the missing optional is
        // mapped to "-", which no real condition equals.
        const std::optional<QString> got = ListKeywordCondition(StaffSearchItems(), item, keyword);
        QCOMPARE(got.value_or(u"-"_s), condition);
    }

    void fullConditions()
    {
        // The keyword condition goes first and unchanged, leading space included, then status,
        // then department. StaffStatus::All and an empty department add nothing; OnJob means
        // useflag 0 and Left means 1.
        QCOMPARE(BuildStaffListCondition(u"1=1"_s, StaffStatus::All, QString()), u"1=1"_s);
        QCOMPARE(BuildStaffListCondition(u" 1=1"_s, StaffStatus::OnJob, QString()), u" 1=1 and a.useflag=0"_s);
        QCOMPARE(BuildStaffListCondition(u"1=1"_s, StaffStatus::Left, u"销售部"_s),
                 u"1=1 and a.useflag=1 and a.department_name='销售部'"_s);
        QCOMPARE(BuildStaffListCondition(u" a.remark like '%x%'"_s, StaffStatus::All, u"O'Neil部"_s),
                 u" a.remark like '%x%' and a.department_name='O''Neil部'"_s);
    }

    void atShowingThePageOfTheStaffOnTheJob()
    {
        QVERIFY(Open());
        Screenshot(list, u"stafflist"_s);
        QCOMPARE(list->windowTitle(), u"员工目录"_s);
        QCOMPARE(list->ComboBox1->currentText(), u"模糊查询"_s);
        QCOMPARE(list->ComboBox1->count(), 7);
        QVERIFY(list->RadioButton2->isChecked());
        QTreeWidgetItem *root = list->TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), u"全部"_s);
        QCOMPARE(root->childCount(), 3);   // not the stopped one
        QVERIFY(root->isExpanded());
        // With no node selected there is no department filter, which is why the administrator, who
        // has no department, is in the first page.
        QVERIFY(list->TreeView1->selectedItems().isEmpty());
        QCOMPARE(list->cxGDBTV_M->shownFields().mid(0, 3), (QStringList{u"tablecode"_s, u"name"_s, u"namecode"_s}));
        // The key staffid is loaded first although it isn't among the leading shown columns; the
        // tests identify rows by it.
        QVERIFY(list->FieldList.startsWith(u"staffid,tablecode,name,namecode,sex,"_s));
        QCOMPARE(list->cxGDBTV_M->toolTip(), u"单击右键更多操作......"_s);
        // Pages hold three rows here. Member 4 has left, so five members match: 1, 2, 3 on the
        // first page and 5, 6 on the second.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：5 总页数：2 当前页：1"_s);
        QCOMPARE(Focused(), list->cxGDBTV_M->treeView());
        QVERIFY(list->Pager->SpBtNext->isEnabled());
        QVERIFY(!list->Pager->SpBtPrior->isEnabled());

        list->Pager->SpBtNext->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{5, 6}));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：5 总页数：2 当前页：2"_s);

        // "全部": every matching row on one page, no paging button left.
        list->Pager->SpBtAll->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3, 5, 6}));
        QCOMPARE(PagerPanels(list->Pager), u"总记录：5 总页数：1 当前页：1"_s);
        for (QToolButton *b : {list->Pager->SpBtFirst, list->Pager->SpBtPrior, list->Pager->SpBtNext,
                               list->Pager->SpBtLast, list->Pager->SpBtAll})
            QVERIFY(!b->isEnabled());
        // Without a match the page count falls to 0 while the current page stays at 1.
        Search(u"按员工姓名查询"_s, u"没有"_s);
        QCOMPARE(PagerPanels(list->Pager), u"总记录：0 总页数：0 当前页：1"_s);
        QVERIFY(!list->Pager->SpBtAll->isEnabled());
    }

    void departmentsStatusAndSearches()
    {
        QVERIFY(Open());
        ChooseNode(u"销售部"_s);
        // Member 4 is in sales too, but the status still stands at on the job.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{2, 6}));
        Search(u"模糊查询"_s, u"钱"_s);
        // The search is combined with the chosen department and status, and doesn't replace them.
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{6});
        // A status drops the keyword condition; the box keeps its text and the node holds.
        list->RadioButton3->click();
        Settle();
        QCOMPARE(list->Edit1->text(), u"钱"_s);
        QCOMPARE(list->BaseCondition, u"1=1"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{4});
        list->RadioButton1->click();
        Settle();
        // RadioButton1 lifts the status filter, so sales shows its member who left as well.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{2, 4, 6}));
        ChooseNode(u"O'Neil部"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{5});
        QCOMPARE(list->ListCondition, u"1=1 and a.department_name='O''Neil部'"_s);

        // "显示全部" chosen in the box resets the search; with it "查询" does nothing.
        Search(u"按联系电话查询"_s, u"139"_s);
        // Member 5, the only one in this department, has a 138 number, so the search for 139 finds
        // nothing.
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
        ChooseNode(u"全部"_s);
        // Choosing a node drops the keyword condition as well; otherwise only member 6 would be
        // listed. All six match now, and the first three fill the page.
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        Search(u"按联系电话查询"_s, u"139"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{6});
        list->ComboBox1->setFocus();
        // setCurrentIndex doesn't emit activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand. Index 6 is the last of the seven items.
        list->ComboBox1->setCurrentIndex(6);
        emit list->ComboBox1->activated(6);
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        list->SpeedButton3->click();
        // Checked straight after the click, without settling: a load started by the button would
        // still count as a running worker.
        QCOMPARE(RunningWorkerCount(list), 0);

        // The tree's refresh keeps the rows; the next load filters by no department.
        ChooseNode(u"销售部"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{2, 4, 6}));
        list->MenuItem13->trigger();
        // The tree's refresh is waited for through all workers, so that the comparison below sees
        // its final effect and not the state before it.
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{2, 4, 6}));
        QVERIFY(list->TreeView1->selectedItems().isEmpty());
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_F5);
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        // All six count: neither the department nor a status or keyword filters any longer.
        QCOMPARE(list->Pager->ListTotalRows, 6);
    }

    void deletingTickedRowsWithARefusal()
    {
        // The trigger makes the database itself refuse member 3, so one delete of the three fails
        // while the others go through.
        ExecData({u"create trigger keep3 before delete on aa_staff when old.staffid=3"
                  " begin select raise(abort,'kept'); end"_s});
        QVERIFY(Open());
        GridView *grid = list->cxGDBTV_M;
        for (int p : {0, 1, 2})
            grid->setSourceRowSelected(grid->sourceRowAt(p), true);
        QString failures;
        // The handler must be in place before the click, as the dialog is modal and has to be
        // closed from within. It copies the text first, and the filled string then tells the test
        // that the dialog came.
        OnModal<TFrm_Clt_ShowBillInfo>(this, [&](TFrm_Clt_ShowBillInfo *dialog) {
            failures = dialog->Memo1->toPlainText();
            dialog->close();
        });
        list->SpBtDelete->click();
        QTRY_VERIFY(!failures.isEmpty());
        Settle();
        QCOMPARE(home->questions, QStringList{u"是否确定删除？"_s});
        QCOMPARE(failures, u"序号3：删除失败！"_s);
        // The deleted rows are taken out without a reload, so 5 and 6 don't move up from the
        // second page. The refused row stays, and stays ticked.
        QCOMPARE(Keys(grid), QList<int>{3});
        QCOMPARE(grid->selectedRowCount(), 1);
        QCOMPARE(DataScalar(u"select count(*) from aa_staff where staffid in (1,2,3)"_s).toInt(), 1);
    }

    void editorsWriteIntoTheGrid()
    {
        QVERIFY(Open());
        list->RadioButton3->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{4});
        ChooseNode(u"财务部"_s);
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{});
        // Added while the filter excludes it: shown until the next load.
        OnModal<TFrm_AA_StaffEdit1>(this, [](TFrm_AA_StaffEdit1 *editor) {
            QCOMPARE(editor->OpenMode, 0);
            // The editor takes the department from the chosen node. The typing below needs no
            // focus call, because the editor opens with the name field focused.
            QCOMPARE(editor->Box_Department->text(), u"财务部"_s);
            Type(u"新人"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        list->SpBtAdd->click();
        Settle();
        QCOMPARE(Keys(list->cxGDBTV_M), QList<int>{7});
        QCOMPARE(list->FDM_Master1.valueAt(0, u"name"_s).toString(), u"新人"_s);

        // Enter on the focused row edits it; the editor rewrites the row.
        ChooseNode(u"销售部"_s);
        GridView *grid = list->cxGDBTV_M;
        QCOMPARE(Keys(grid), QList<int>{4});
        grid->setFocusedSourceRow(grid->sourceRowAt(0));
        grid->treeView()->setFocus();
        QString opened;
        OnModal<TFrm_AA_StaffEdit1>(this, [&opened](TFrm_AA_StaffEdit1 *editor) {
            opened = editor->Edit1->text();
            editor->Edit4->setFocus();
            // The cursor goes to the end without selecting, so the typed 9 is appended:
            // 13800000004 becomes 138000000049, both in the grid row and in the table.
            editor->Edit4->end(false);
            Type(u"9"_s);
            Press(Qt::Key_A, Qt::AltModifier);
        });
        Press(Qt::Key_Return);
        Settle();
        QCOMPARE(opened, u"王三"_s);
        QCOMPARE(list->FDM_Master1.valueAt(grid->sourceRowAt(0), u"phone"_s).toString(), u"138000000049"_s);
        QCOMPARE(DataScalar(u"select phone from aa_staff where staffid=4"_s).toString(), u"138000000049"_s);
        // Focus can be compared only once the list is the active window again after the editor
        // closes.
        QTRY_VERIFY(list->isActiveWindow());
        QCOMPARE(Focused(), grid->treeView());

        Press(Qt::Key_F5);
        Settle();
        QCOMPARE(Keys(grid), QList<int>{4});
        QCOMPARE(list->Pager->ListTotalRows, 1);
    }

    void aChangedColumnSetRebuildsAndReloads()
    {
        QVERIFY(Open());
        CurStaffId = 1;
        // The rows belong to staffid 1, the CurStaffId set above. They are inserted after opening,
        // so the window starts with its default columns and has to rebuild them.
        ExecData({u"insert into aa_stafflvcfg(staffid,gridname,s_truecolname,d_colcaption,m_colcaption,"
                  "m_colwidth,m_colno,m_showflag) values"
                  "(1,'员工目录主项','name','员工姓名','姓名',100,0,1),"
                  "(1,'员工目录主项','phone','联系电话','电话',120,1,1),"
                  "(1,'员工目录主项','adr','地址','地址',120,2,0)"_s});
        list->FDM_Master1.moveTo(0);
        list->StartStaffGridSetup();   // as after the column dialog saved a change
        Settle();
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(list->cxGDBTV_M->shownFields(), (QStringList{u"name"_s, u"phone"_s}));
        // The column with m_showflag 0 is neither shown nor loaded, whereas staffid is added
        // although the set doesn't name it. That makes three fields for two shown columns.
        QCOMPARE(list->FieldList, u"staffid,name,phone"_s);
        QCOMPARE(list->FDM_Master1.fieldCount(), 3);
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
    }

    void refusedRightsDoNothing()
    {
        CurRole = OtherRoleText;
        CurRights = u"0100402"_s;
        QVERIFY(Open());
        list->SpBtAdd->click();
        QTreeView *tree = list->cxGDBTV_M->treeView();
        // Item views receive the mouse on their viewport, and visualRect uses its coordinates. The
        // double click stands for the edit command.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                           tree->visualRect(tree->model()->index(0, 1)).center());
        list->SpBtDelete->click();
        list->N8->trigger();
        // One refusal for each attempt, in the order made: add, edit, delete, export. The right is
        // tested before the delete question, so no question is recorded.
        QCOMPARE(home->infos, (QStringList{RightRefusedText(u"员工目录"_s, u"新增"_s, BaseDataRightsPath),
                                           RightRefusedText(u"员工目录"_s, u"修改"_s, BaseDataRightsPath),
                                           RightRefusedText(u"员工目录"_s, u"删除"_s, BaseDataRightsPath),
                                           RightRefusedText(u"员工目录"_s, u"导出"_s, BaseDataRightsPath)}));
        QVERIFY(home->questions.isEmpty());
        QCOMPARE(DataScalar(u"select count(*) from aa_staff"_s).toInt(), 6);
    }

    void theMainWindowsCommand()
    {
        // The openers are shared by the whole process, so they are cleared before and after;
        // RunCommand needs them registered first.
        ClearWindowOpeners();
        RegisterOrganisationOpeners();
        auto main = std::make_unique<TFrm_Main>();
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->RunCommand(u"B_B_StaffListClick"_s);
        QMdiSubWindow *sub = main->FindChildWindow(u"员工目录"_s);
        QVERIFY(sub);
        // The main window created this list, so the pointer is taken from its sub-window. Settle
        // and cleanup then work as in the other tests.
        list = qobject_cast<TFrm_AA_StaffList *>(sub->widget());
        QVERIFY(list);
        Settle();
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(Keys(list->cxGDBTV_M), (QList<int>{1, 2, 3}));
        list->cxGDBTV_M->treeView()->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!main->FindChildWindow(u"员工目录"_s));
        QTRY_VERIFY(!list);
        ClearWindowOpeners();
    }
};

// The class with Q_OBJECT stands in a .cpp, so its moc file has to be included here, after the
// class.
QTEST_MAIN(TestStaffList)
#include "tst_stafflist.moc"
