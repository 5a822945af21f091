// The line statement window driven as an operator drives it: the period and its presets, the
// filter box, "统计", "刷新", the grouping, the grid menu, export and print rights, printing
// through a style, and two statements side by side.
#include "KeyboardKit.h"
#include "ReportTestKit.h"
#include "ReportWindowHome.h"
#include "StatementFixture.h"
#include "TestSupport.h"

#include "platform/DropDownBox.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "reports/LineStatement.h"
#include "reports/RE_SO_SODetail1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/Clt_GridCfg.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

namespace {

using statement::Column;

// The rows in the order the grid shows them.
QStringList Shown(const TFrm_RE_SO_SODetail1 *w, const QString &field)
{
    // Walks the grid's positions and maps each one to its dataset row, so the result follows the
    // grid's own order; Column reads the dataset itself and so gives the load order.
    QStringList out;
    for (int p = 0; p < w->cxGDBTV_M->dataRowCount(); ++p)
        out << w->FDM_Master1.valueAt(w->cxGDBTV_M->sourceRowAt(p), field).toString();
    return out;
}

// The global has to be set before the window is constructed, because the window takes its BillKind
// from it then. Callers check the result before using it.
TFrm_RE_SO_SODetail1 *Open(int kind)
{
    StatementKind = kind;
    return ShowAndSettle(new TFrm_RE_SO_SODetail1);
}

// Gives null when no popup is open, and also when the open popup is not a menu, so it serves for
// "no menu came up" checks too.
QMenu *ActiveMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Diverts print output for as long as it lives. The hook holds a pointer to this object, so a
// Capture must stay where it was built; the destructor puts the hooks back before that pointer
// goes stale.
struct Capture
{
    QList<PreparedReport> reports;
    Capture()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            // Copies the report, so the pages can still be read after the print call has returned.
            // Returning true reports the output as done.
            reports.append(*r.report);
            return true;
        };
    }
    ~Capture() { ReportOutput::resetHooks(); }
    QStringList texts(const QString &name) const
    {
        // Flattens all captured reports into one list in print order, report by report and page by
        // page. A test that prints twice sees both runs' texts together.
        QStringList out;
        for (const PreparedReport &r : reports)
            for (const PreparedPage &p : r.pages)
                out += TextsNamed(p, name);
        return out;
    }
};

// A statement style of the kind whose rows print number and product code.
int AddStatementStyle(int kind, const QString &name)
{
    // The kind here is the style's flag in pr_printcfg (6 or 7 in these tests), not the 0 or 1 of
    // StatementKind. The file is named after it, so a second style of the same kind would
    // overwrite the first one's template.
    ReportTemplate t = SheetTemplate(150, 100);
    t.bands = {Band(ReportBandKind::MasterData, 6,
                    {TextObject("Row", {0, 0, 80, 6}, "[frxDBDataset1.单据编号] [frxDBDataset1.编号]")},
                    "frxDBDataset1")};
    const QString file = QStringLiteral("statement%1.json").arg(kind);
    QDir(AppDir).mkpath("Print");
    t.saveFile(QDir(AppDir).filePath("Print/" + file));
    DbConnection c(DataConnDefName);
    const int id = NextTableKey("pr_printcfg", c);
    // The new id doubles as curno, and defaultstyle is 0, so the style is not a default one.
    c.exec("insert into pr_printcfg(printcfgid,stylename,PrintFile,curno,flag,defaultstyle) values(?,?,?,?,?,0)",
           {id, name, file, id, kind});
    return id;
}

// The saledetailid values of May in load order, by number and then product code: 3 is XS-001 CP3,
// 2 and 1 are XS-002 CP1 and CP2, 6 and 7 are XS-005 CP1 and CP2. That is why 2 comes before 1.
const QStringList MayRows = {"3", "2", "1", "6", "7"};

} // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the _data slots, which
// supply the rows for the test of the same name. Init and cleanup surround every test and every
// data row.
class TestStatementWindow : public QObject
{
    Q_OBJECT

private:
    ReportWindowHome *m_home = nullptr;

private slots:
    void init()
    {
        // The home is built with a fixed today, so the opening period and the presets do not
        // depend on the real date.
        m_home = new ReportWindowHome(statement::Today);
        statement::MakeStatementData();
    }
    void cleanup()
    {
        // Runs after a failed test as well, so the home does not outlive the test that needed it.
        delete m_home;
        m_home = nullptr;
    }

    void opensOnThisMonthGroupedByCustomer()
    {
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        QCOMPARE(w->caption(), QString("业务对账明细"));
        // No minimum size of its own: smaller than the order windows' 835 x 500.
        QVERIFY(w->minimumWidth() < MinFormWidth && w->minimumHeight() < MinFormHeight);
        // CheckBox1 is ticked and locked. CheckBox6 decides whether the customer in the filter box
        // enters the condition, and it starts off.
        QVERIFY(w->CheckBox1->isChecked() && !w->CheckBox1->isEnabled());
        QVERIFY(!w->CheckBox6->isChecked());
        QCOMPARE(w->DateTimePicker1->date(), QDate(2024, 5, 1));
        QCOMPARE(w->DateTimePicker2->date(), statement::Today);
        // The text is compared literally, outer spaces included. This opening condition lacks the
        // "1=1 and" that a preset or "统计" puts in front.
        QCOMPARE(w->ReportCondition, QString(" (b.billdate>='2024-05-01' and b.billdate<'2024-06-01') "));
        // The restriction to billstate 1 is added when the query is built and is not part of
        // ReportCondition.
        QCOMPARE(w->StatementWhere(), w->ReportCondition + " and b.billstate=1");
        QCOMPARE(w->LB_Msg->text(), QString("按客户名称"));
        QCOMPARE(w->cxGDBTV_M->toolTip(), QString("单击右键更多操作......"));
        QCOMPARE(w->FilterBox->objectName(), QString("Box_Company"));
        QCOMPARE(w->FilterBox->placeholderText(), QString("下拉选择"));
        QCOMPARE(w->SpdSelDate->toolTip(), QString("点击快捷选择日期范围"));
        QStringList presets;
        // Text and object name are checked as pairs, which also fixes the order. The keyboard test
        // counts on 上月 being sixth.
        for (QAction *a : w->PM_SelDate->actions())
            presets << a->text() + "/" + a->objectName();
        QCOMPARE(presets, (QStringList{"今日/N6", "昨日/N7", "本周/N8", "上周/N9", "本月/N10", "上月/N11", "本季/N14",
                                       "上季/N15", "今年/N12", "去年/N13"}));
        QStringList menu;
        for (QAction *a : w->AutoResfreshPop1->actions())
            menu << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(menu, (QStringList{"刷新", "-", "收拢", "展开", "-", "表格列配置"}));
        QCOMPARE(w->Refresh1->shortcut(), QKeySequence(Qt::Key_F5));

        // Audited lines of the period, in number and code order, grouped by customer; the lines
        // are read with the shown columns only.
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), MayRows);
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"by_companyname"});
        QVERIFY(w->FDM_Master1.fieldIndex("qty") >= 0);
        QCOMPARE(w->FDM_Master1.fieldIndex("f1"), -1);
        QCOMPARE(w->cxGDBTV_M->footerText("billdate"), QString("合计"));
        QCOMPARE(w->cxGDBTV_M->footerValue("amt").toDouble(), 150.0);
        // The first row has the focus.
        QCOMPARE(w->cxGDBTV_M->focusedSourceRow(), w->cxGDBTV_M->sourceRowAt(0));
        QVERIFY(!w->cxGDBTV_M->rowCheckBoxesVisible());
        w->resize(1280, 560);
        Screenshot(w, "statement_by_customer");
        // The summed columns at the right.
        QScrollBar *across = w->cxGDBTV_M->treeView()->horizontalScrollBar();
        across->setValue(across->maximum());
        Screenshot(w, "statement_by_customer_sums");
    }

    void firstOfTheMonthIsThatDay()
    {
        // Today has to move before the window opens, since the opening period is worked out from
        // it then. Start and end are the same day here, and the two lines of that day must still
        // be found.
        statement::SetToday({2024, 5, 1});
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        QCOMPARE(w->DateTimePicker1->date(), QDate(2024, 5, 1));
        QCOMPARE(w->DateTimePicker2->date(), QDate(2024, 5, 1));
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), (QStringList{"2", "1"}));
    }

    // The keyboard: a preset from the menu, a customer from the filter box, "统计", F5, Esc.
    void operatorByKeyboard()
    {
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        // Esc at the end closes the window, after which w must not be used. The QPointer turns
        // null when the window is deleted.
        QPointer<TFrm_RE_SO_SODetail1> guard(w);

        // "开单日期", then 上月 (the sixth item) with the arrows and Enter.
        w->SpdSelDate->setFocus();
        // Focus can arrive only after events have been processed, so it is awaited before the key
        // is sent.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->SpdSelDate));
        Press(Qt::Key_Space);
        QTRY_VERIFY(ActiveMenu() == w->PM_SelDate);
        // The first Down selects the first entry, 今日, so six presses end on 上月.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(ActiveMenu(), Qt::Key_Down);
        QCOMPARE(w->PM_SelDate->activeAction()->text(), QString("上月"));
        QTest::keyClick(ActiveMenu(), Qt::Key_Return);
        // The preset loads by itself; "统计" is not pressed.
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->DateTimePicker1->date(), QDate(2024, 4, 1));
        QCOMPARE(w->DateTimePicker2->date(), QDate(2024, 4, 30));
        // The upper bound is the day after the end date and is exclusive: 30 April becomes
        // billdate<'2024-05-01', which keeps bills with a time of day on the 30th.
        QCOMPARE(w->ReportCondition, QString("1=1 and (b.billdate>='2024-04-01' and b.billdate<'2024-05-01')"));
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), QStringList{"9"});
        QVERIFY(!w->CheckBox6->isChecked());
        QVERIFY(w->FilterBox->text().isEmpty());

        // Back to May, then a customer through the filter box.
        w->DateTimePicker1->setDate({2024, 5, 1});
        // Changing the dates by hand loads nothing yet; they enter the condition when "统计" is
        // pressed further down.
        w->DateTimePicker2->setDate(statement::Today);
        w->FilterBox->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->FilterBox));
        Press(Qt::Key_Down);
        QVERIFY(w->FilterBox->isDroppedDown());
        // The list is filled in the background. The loading state is checked along with the count,
        // so that a count left from an earlier load is not taken for the result.
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 2);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->Frm_AA_TwoQuery1->Edit1));
        Type("天达");
        // Enter runs the search, narrowing two customers to one; Ctrl+Enter then takes the row and
        // closes the list.
        Press(Qt::Key_Return);
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 1);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->FilterBox->text(), QString("天达文印"));
        // The tag carries the customer's id, which becomes b.companyid=2 in the condition below.
        QCOMPARE(w->FilterBox->tag(), qint64(2));
        QVERIFY(!w->FilterBox->isDroppedDown());

        // Ticked and "统计" pressed: that customer's lines.
        w->CheckBox6->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->CheckBox6));
        Press(Qt::Key_Space);
        QVERIFY(w->CheckBox6->isChecked());
        w->SpeedButton3->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->SpeedButton3));
        Press(Qt::Key_Space);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->ReportCondition,
                 QString("1=1 and (b.billdate>='2024-05-01' and b.billdate<'2024-06-01') and b.companyid=2"));
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), (QStringList{"3", "6", "7"}));

        // Another grouping item, then F5: the heading follows, the grouping and condition stay.
        QAbstractButton *byCode = w->RadioButtons->button(2);
        byCode->setFocus();
        Press(Qt::Key_Space);
        QVERIFY(byCode->isChecked());
        // Saved before the start date is changed, so the comparison after F5 shows that a refresh
        // reuses the last condition and does not read the pickers.
        const QString condition = w->ReportCondition;
        w->DateTimePicker1->setDate({2024, 4, 1});
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(w));
        // F5 brings the heading up to date but leaves the grouping, so the two differ until "统计"
        // or a rebuild of the grid.
        QCOMPARE(w->LB_Msg->text(), QString("按单据编号"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"by_companyname"});
        QCOMPARE(w->ReportCondition, condition);
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), (QStringList{"3", "6", "7"}));

        // Esc closes the window.
        w->cxGDBTV_M->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(guard);
    }

    // A column set saved in the dialog rebuilds the grid and reloads.
    void changedColumnSetRunsBothWorkers()
    {
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        w->RadioButtons->button(5)->setChecked(true);
        w->DateTimePicker1->setDate({2024, 4, 1});
        // Must be arranged before the trigger, because the dialog blocks there until it is closed.
        // It is rejected with Changed set: the window goes by that flag and not by the dialog's
        // result.
        OnModal<TFrm_Clt_GridCfg>(this, [](TFrm_Clt_GridCfg *d) {
            d->Changed = true;
            d->reject();
        });
        w->N5->trigger();
        QTRY_VERIFY(Idle(w));
        // The rebuild picks up the grouping item chosen beforehand, unlike F5, which keeps the old
        // grouping.
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"texture_name"});
        QCOMPARE(w->LB_Msg->text(), QString("按材料类型"));
        // The load keeps the condition of the last "统计" (here the opening one).
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), MayRows);

        // Refused without the right: no rebuild.
        CurRole.clear();
        // A different item is chosen so that an unwanted rebuild would show: the grouping would
        // move from texture_name to tablecode.
        w->RadioButtons->button(3)->setChecked(true);
        w->N5->trigger();
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"texture_name"});
        QVERIFY(m_home->infos.last().contains("表格列配置中添加【新增】权限！"));
    }

    void twoStatementsSideBySide()
    {
        TFrm_RE_SO_SODetail1 *sales = Open(0);
        TFrm_RE_SO_SODetail1 *outs = Open(1);
        QVERIFY(sales && outs);
        // Opening the second window changed the global to 1, yet the first still has its own kind.
        QCOMPARE(sales->BillKind, 0);
        QCOMPARE(outs->BillKind, 1);
        QCOMPARE(outs->caption(), QString("外协对账明细"));
        // Column sets are stored under the grid name, so each kind keeps its own.
        QCOMPARE(outs->GridName, QString("外协对账明细统计"));
        QCOMPARE(sales->GridName, QString("业务对账明细统计"));
        QCOMPARE(outs->Label12->text(), QString("外协名称："));
        QCOMPARE(sales->Label12->text(), QString("客户名称："));
        QCOMPARE(outs->RadioButtons->button(0)->text(), QString("按外协名称"));
        QCOMPARE(outs->RadioButtons->buttons().size(), 6);
        QCOMPARE(outs->LB_Msg->text(), QString("按外协名称"));
        QCOMPARE(Column(outs->FDM_Master1, "outdetailid"), (QStringList{"2", "1"}));
        QCOMPARE(Column(sales->FDM_Master1, "saledetailid"), MayRows);
        // The outsourcing picker lists suppliers.
        outs->FilterBox->showPopup();
        QTRY_VERIFY(!outs->Frm_AA_TwoQuery1->isLoading() && outs->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 1);
        QCOMPARE(outs->Frm_AA_TwoQuery1->FDM_Pop.valueAt(0, "name").toString(), QString("星源喷绘"));
        outs->FilterBox->closePopup();
        // A later StatementKind leaves an open window's kind alone.
        StatementKind = 0;
        // Run again while the global says 0: the window must query by its own BillKind and still
        // find the outsourcing lines.
        outs->SpeedButton3->click();
        QTRY_VERIFY(Idle(outs));
        QCOMPARE(Column(outs->FDM_Master1, "outdetailid"), (QStringList{"2", "1"}));
    }

    void rightsRefused_data()
    {
        QTest::addColumn<int>("kind");
        // True presses the print button, false the export button. The last column holds the
        // closing line of the message; the lines before it are the same in all cases.
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("last");
        QTest::newRow("sales export") << 0 << false << "建议：请联系管理员在员工目录->员工资料->业务对账明细中添加【导出】权限！";
        QTest::newRow("outsourcing export") << 1 << false
                                            << "建议：请联系管理员在员工目录->员工资料->外协对账明细中添加【导出】权限！";
        QTest::newRow("sales print") << 0 << true << "建议：请联系管理员在员工目录->员工资料->业务对账明细中添加【打印】权限！";
        QTest::newRow("outsourcing print") << 1 << true
                                           << "建议：请联系管理员在员工目录->员工资料->外协对账明细中添加【打印】权限！";
    }
    void rightsRefused()
    {
        QFETCH(int, kind);
        QFETCH(bool, print);
        QFETCH(QString, last);
        TFrm_RE_SO_SODetail1 *w = Open(kind);
        QVERIFY(w);
        CurRole = QStringLiteral("其他权限");
        // The other right does not help.
        const StatementKindTexts k = StatementKindOf(kind);
        // Grants the opposite right: the print rows get the export right and the export rows the
        // print right. A button that accepted either one would fail here.
        CurRights = print ? k.exportRight : k.printRight;
        (print ? w->SpeedButton1 : w->SpeedButton2)->click();
        // The whole list is compared, so the message must come exactly once.
        QCOMPARE(m_home->infos, QStringList{"操作被阻止！\r\n原因：您没有此项权限！\r\n" + last});
        QVERIFY(!ActiveMenu());
    }

    // The style menu lists the kind's styles, defaults first; a style prints the rows of the last
    // load, whatever the pickers say since; an empty grid prints nothing.
    void printing()
    {
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        // Flag 6 belongs to the sales statement and 7 to the outsourcing one, so the style added
        // next must not appear in this window's menu.
        const int style = AddStatementStyle(6, "月结对账");
        AddStatementStyle(7, "外协对账");
        Capture capture;

        w->SpeedButton1->click();
        // Held in a QPointer because the next click on the button deletes this menu and builds a
        // new one.
        QPointer<QMenu> menu = ActiveMenu();
        QVERIFY(menu);
        QCOMPARE(menu, w->PM_Print);
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->objectName() + "/" + a->text();
        // The object name carries the style's id. The existing style 7 comes first, and the added
        // one follows because it is not a default.
        QCOMPARE(items, (QStringList{"DefaultName_7/业务对账单", "DefaultName_" + QString::number(style) + "/月结对账"}));
        menu->close();

        w->DateTimePicker1->setDate({2024, 4, 1});
        // The pickers now say April but nothing is loaded, so the print below must still contain
        // the May lines.
        w->DateTimePicker2->setDate({2024, 4, 30});
        w->SpeedButton1->click();
        QPointer<QMenu> rebuilt = ActiveMenu();
        QVERIFY(rebuilt && !menu);
        rebuilt->actions().at(1)->trigger();
        // One trigger gives one report. Its rows are sorted for printing: XS-002 comes before
        // XS-001, although the load order starts with XS-001.
        QCOMPARE(capture.reports.size(), 1);
        // By customer, number and product code.
        QCOMPARE(capture.texts("Row"), (QStringList{"XS-002 CP1", "XS-002 CP2", "XS-001 CP3", "XS-005 CP1", "XS-005 CP2"}));
        rebuilt->close();
        // Statements are never counted.
        QCOMPARE(DataScalar("select sum(printqty) from ss_sale").toInt(), 0);

        // An empty period: the style can be chosen, nothing prints.
        w->ApplyDatePreset("去年");
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->FDM_Master1.recordCount(), 0);
        // Called directly, without the menu. The report count stays at 1 and no message appears,
        // so an empty statement is skipped silently.
        w->PrintStatementWithTemplate(style);
        QCOMPARE(capture.reports.size(), 1);
        QVERIFY(m_home->infos.isEmpty());
    }

    void failingQueryTellsTheOperator()
    {
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        // Renamed only after the window is open, so that the opening load succeeds and the failure
        // falls on "统计".
        ExecData({"alter table ss_sale rename to ss_sale_gone"});
        w->SpeedButton3->click();
        // Waits for the message as well, since the window could be idle before it has been
        // recorded.
        QTRY_VERIFY(Idle(w) && !m_home->infos.isEmpty());
        QCOMPARE(m_home->infos, QStringList{"数据加载失败！"});
        // The lines of the opening load must not stay on screen as if they answered the failed
        // query.
        QCOMPARE(w->FDM_Master1.recordCount(), 0);
        QVERIFY(w->isEnabled());
    }

    // Each grouping item groups by its field; group sums add up to the footer.
    void grouping_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("groups");
        // The counts are the distinct values among the five May lines: two customers, and three
        // numbers, XS-001, XS-002 and XS-005.
        QTest::newRow("customer") << 0 << "by_companyname" << 2;
        QTest::newRow("date") << 1 << "billdate" << 3;
        QTest::newRow("number") << 2 << "billcode" << 3;
        QTest::newRow("product code") << 3 << "tablecode" << 3;
        QTest::newRow("product name") << 4 << "name" << 3;
        QTest::newRow("material") << 5 << "texture_name" << 3;
    }
    void grouping()
    {
        QFETCH(int, item);
        QFETCH(QString, field);
        QFETCH(int, groups);
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        w->RadioButtons->button(item)->setChecked(true);
        // "统计" applies the chosen item; ticking the radio button alone does not regroup.
        w->SpeedButton3->click();
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{field});
        GridModel *model = w->cxGDBTV_M->gridModel();
        // Taken after the load, because plain model indexes do not survive a model reset. Nothing
        // below reloads the grid, so they stay usable to the end.
        const QModelIndexList groupRows = model->groupIndexes();
        QCOMPARE(int(groupRows.size()), groups);
        for (const QString &summed : {QString("qty"), QString("amt")}) {
            const int column = model->columnOfField(summed);
            double sum = 0;
            for (const QModelIndex &g : groupRows)
                sum += model->groupSummaryValue(g, column).toDouble();
            // QCOMPARE compares doubles with a tolerance, so small rounding differences from
            // adding up the groups do not matter.
            QCOMPARE(sum, w->cxGDBTV_M->footerValue(summed).toDouble());
        }
        // A fixed total, because group sums and footer could also agree on a wrong figure.
        QCOMPARE(w->cxGDBTV_M->footerValue("qty").toDouble(), 15.0);

        // "收拢" and "展开".
        QTreeView *tree = w->cxGDBTV_M->treeView();
        // Asks the tree anew at each call, so the same lambda serves before and after collapsing.
        auto expanded = [&] {
            int n = 0;
            for (const QModelIndex &g : groupRows)
                n += tree->isExpanded(g) ? 1 : 0;
            return n;
        };
        QCOMPARE(expanded(), groups);
        w->N2->trigger();
        QCOMPARE(expanded(), 0);
        w->N3->trigger();
        QCOMPARE(expanded(), groups);
    }

    // The operator's own set without the grouping field: no group level, the rows all there.
    void setWithoutTheFieldStaysUngrouped()
    {
        // Stored before the window opens, under the exact GridName of the sales statement;
        // otherwise the window would not find the set. It names two columns, and by_companyname is
        // not one of them.
        ExecData({"insert into aa_stafflvcfg(staffid,gridname,s_truecolname,m_colcaption,m_colno,m_showflag,d_footer,"
                  "d_totalfooterkind) values(1,'业务对账明细统计','billcode','单据编号',0,1,0,4),"
                  "(1,'业务对账明细统计','qty','数量',1,1,1,5)"});
        TFrm_RE_SO_SODetail1 *w = Open(0);
        QVERIFY(w);
        QVERIFY(w->cxGDBTV_M->groupFields().isEmpty());
        QCOMPARE(w->cxGDBTV_M->shownFields(), (QStringList{"billcode", "qty"}));
        QCOMPARE(Column(w->FDM_Master1, "saledetailid"), MayRows);
        // With no group level the grid shows the load order, so XS-001 comes first.
        QCOMPARE(Shown(w, "billcode"), (QStringList{"XS-001", "XS-002", "XS-002", "XS-005", "XS-005"}));
        QCOMPARE(w->cxGDBTV_M->footerValue("qty").toDouble(), 15.0);
        // The grouping field is read all the same, for the grouping the window asks for.
        QVERIFY(w->FDM_Master1.fieldIndex("by_companyname") >= 0);
    }
};

// The moc include below has to stay: the Q_OBJECT class is defined in this source file, and its
// generated code must be compiled along with it.
QTEST_MAIN(TestStatementWindow)
#include "tst_statementwindow.moc"
