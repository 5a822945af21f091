// The monthly totals window driven as an operator drives it: the year box and its calendar
// months, the statistic and "统计", "刷新", Esc, the export right and a failed load.
#include "KeyboardKit.h"
#include "MonthFixture.h"
#include "ReportWindowHome.h"
#include "StatementFixture.h"
#include "TestSupport.h"

#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "reports/MonthTotals.h"
#include "reports/RE_AL_MonthTotal1.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

using statement::Column;
using statement::SetToday;

// The result can be null when the window did not come up, so the tests check it with QVERIFY
// before touching it.
TFrm_RE_AL_MonthTotal1 *Open()
{
    return ShowAndSettle(new TFrm_RE_AL_MonthTotal1);
}

// Gives 0 for a year whose months were not yet ensured and 12 for a complete one. The tests use it
// to tell whether the window has written the calendar.
int MonthCount(int year)
{
    return DataScalar(QStringLiteral("select count(*) from re_month where curyear='%1'").arg(year)).toInt();
}

} // namespace

class TestMonthTotalWindow : public QObject
{
    Q_OBJECT

private:
    // Made by init and deleted by cleanup round each test. It also collects the messages shown to
    // the operator in infos, which the tests compare as a whole list.
    ReportWindowHome *m_home = nullptr;

private slots:
    void init()
    {
        // The home comes first because the fixture is written into its database. It also sets the
        // day to 31 May 2024, so the window opens on 2024 whatever the real date is.
        m_home = new ReportWindowHome({2024, 5, 31});
        months::MakeMonthData();
    }
    void cleanup()
    {
        delete m_home;
        m_home = nullptr;
    }

    void opensOnTheCurrentYearByOrder()
    {
        // No months exist before the window opens, so the twelve found further down were put there
        // by opening it.
        QCOMPARE(MonthCount(2024), 0);
        TFrm_RE_AL_MonthTotal1 *w = Open();
        QVERIFY(w);
        QCOMPARE(w->caption(), QString("月度汇总统计"));
        QCOMPARE(w->Label1->text(), QString("开单年度："));
        QVERIFY(!w->Box_Year->isEditable());
        // 2010 to 2049 makes 40 entries, and so the last index, 39, holds 2049.
        QCOMPARE(w->Box_Year->count(), 40);
        QCOMPARE(w->Box_Year->itemText(0), QString("2010"));
        QCOMPARE(w->Box_Year->itemData(39).toInt(), 2049);
        QCOMPARE(w->SelectedYear(), 2024);
        QCOMPARE(w->RadioGroup1->title(), QString("统计类型"));
        QCOMPARE(w->RadioItemIndex(), 0);
        QCOMPARE(w->RadioButtons->buttons().size(), 10);
        // No period, presets or filter.
        QVERIFY(!w->DateTimePicker1->isVisible() && !w->SpdSelDate->isVisible() && !w->FilterBox->isVisible()
                && !w->CheckBox6->isVisible());
        // The condition set at opening starts with a space, while the one set by "统计" does not.
        // This difference tells whether a count was asked for by the button.
        QCOMPARE(w->ReportCondition, QString(" 1=1"));
        QCOMPARE(MonthCount(2024), 12);
        QCOMPARE(w->GridName, QString("业务单月度汇总统计"));
        QCOMPARE(w->LB_Msg->text(), QString("按业务单"));
        QCOMPARE(Column(w->FDM_Master1, "by_curdate"), YearMonthTexts(2024));
        // January's 350 is the sum of the 100 and 250 that the fixture holds for that month's
        // salesmen.
        QCOMPARE(w->FDM_Master1.valueAt(0, "by_totalamt").toDouble(), 350.0);
        QVERIFY(w->cxGDBTV_M->groupFields().isEmpty());
        // The focus is compared through sourceRowAt(0), the source row shown first, because the
        // displayed order need not be that of the table.
        QCOMPARE(w->cxGDBTV_M->focusedSourceRow(), w->cxGDBTV_M->sourceRowAt(0));
    }

    // Statistic 1 for 2024, month groups expanded.
    void byCustomerGroupsByMonth()
    {
        TFrm_RE_AL_MonthTotal1 *w = Open();
        QVERIFY(w);
        w->RadioButtons->button(1)->click();
        w->SpeedButton3->click();
        // The count finishes after the click has returned, so the grid may only be read once the
        // window is idle.
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->ReportCondition, QString("1=1"));
        QCOMPARE(w->GridName, QString("客户名称月度汇总统计"));
        // A month can have several customers, so this layout groups by month, whereas the
        // statistic by order has one row a month and no groups.
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"by_curdate"});
        QCOMPARE(w->LB_Msg->text(), QString("按客户名称"));
        QCOMPARE(w->FDM_Master1.recordCount(), months::Expected(1, 2024).size());
        // The footer covers the whole year, across the month groups.
        QCOMPARE(w->cxGDBTV_M->footerValue("by_totalamt").toDouble(), 730.0);
        w->resize(1100, 620);
        Screenshot(w, "monthtotal_by_customer");
    }

    // The keyboard: a year with the arrows ensures its months and reloads nothing; a statistic
    // with the arrows and "统计"; F5 with the year and statistic of that moment; Esc.
    void operatorByKeyboard()
    {
        TFrm_RE_AL_MonthTotal1 *w = Open();
        QVERIFY(w);
        // A QPointer becomes null when its object is destroyed, so the end of the test can watch
        // the window close without touching a dangling pointer.
        QPointer<TFrm_RE_AL_MonthTotal1> guard(w);
        // Kept to show further down that changing the year left the loaded totals alone.
        const QStringList year2024 = Column(w->FDM_Master1, "by_totalamt");

        w->Box_Year->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->Box_Year));
        // The arrow changes the closed box at once, from 2024 to 2023, without a list being
        // opened.
        Press(Qt::Key_Up);
        QCOMPARE(w->SelectedYear(), 2023);
        QCOMPARE(MonthCount(2023), 12);
        QVERIFY(Idle(w));
        // With no worker running as well, no load was started in the background that could still
        // replace the rows after the comparisons below.
        QCOMPARE(RunningWorkerCount(), 0);
        QCOMPARE(Column(w->FDM_Master1, "by_curdate"), YearMonthTexts(2024));
        QCOMPARE(Column(w->FDM_Master1, "by_totalamt"), year2024);

        // Tab to the statistics, then Right to "按客户名称" (two columns) and "统计".
        Press(Qt::Key_Tab);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->RadioButtons->button(0)));
        // The items lie in two columns, numbered across: Right goes from 0 to 1, and Down adds 2,
        // which later takes the choice from 1 to 3.
        Press(Qt::Key_Right);
        QVERIFY(w->RadioButtons->button(1)->isChecked());
        QCOMPARE(w->RadioItemIndex(), 1);
        w->SpeedButton3->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->SpeedButton3));
        Press(Qt::Key_Space);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->GridName, QString("客户名称月度汇总统计"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"by_curdate"});
        // One row for each month of 2023, so row 11 below is December.
        QCOMPARE(Column(w->FDM_Master1, "by_curdate"), YearMonthTexts(2023));
        QCOMPARE(w->FDM_Master1.valueAt(11, "by_companyname").toString(), QString("华美广告"));
        QCOMPARE(w->FDM_Master1.valueAt(11, "by_totalamt").toDouble(), 7000.0);

        // Back to 2024 and down to "按外协名称", then F5: that year and statistic, the old layout.
        w->Box_Year->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->Box_Year));
        Press(Qt::Key_Down);
        QCOMPARE(w->SelectedYear(), 2024);
        w->RadioButtons->button(1)->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->RadioButtons->button(1)));
        Press(Qt::Key_Down);
        QCOMPARE(w->RadioItemIndex(), 3);
        // F5 reads the year and statistic as they stand but keeps the column set and grouping of
        // the last "统计". The message and the rows therefore change to the outsourcing names while
        // GridName stays that of the customers.
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->LB_Msg->text(), QString("按外协名称"));
        QCOMPARE(w->GridName, QString("客户名称月度汇总统计"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"by_curdate"});
        QCOMPARE(w->FDM_Master1.recordCount(), months::Expected(3, 2024).size());
        // Row 1 is already February, so January has a single row under this statistic.
        QCOMPARE(w->FDM_Master1.valueAt(1, "by_curdate").toString(), QString("2024-02"));
        QCOMPARE(w->FDM_Master1.valueAt(1, "by_companyname").toString(), QString("星源喷绘"));
        QCOMPARE(w->FDM_Master1.valueAt(1, "by_totalamt").toDouble(), 60.0);
        QCOMPARE(w->FDM_Master1.valueAt(10, "by_companyname").toString(), QString("城东制作"));

        // Esc is pressed from within the grid, so the key has to reach the window from there and
        // not be used up by the grid.
        w->cxGDBTV_M->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(guard);
    }

    void currentYearOutsideTheList_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("count");
        // Both cases add two years to the usual 40: 2010 to 2051 and 2008 to 2049 each make 42.
        QTest::newRow("after") << 2051 << 42;
        QTest::newRow("before") << 2008 << 42;
    }
    void currentYearOutsideTheList()
    {
        QFETCH(int, year);
        QFETCH(int, count);
        // init has set the day to 2024. It must be changed before the window is opened, because
        // the year is chosen and its months are ensured while opening.
        SetToday({year, 3, 1});
        TFrm_RE_AL_MonthTotal1 *w = Open();
        QVERIFY(w);
        QCOMPARE(w->Box_Year->count(), count);
        QCOMPARE(w->SelectedYear(), year);
        QCOMPARE(w->Box_Year->currentText(), QString::number(year));
        QCOMPARE(MonthCount(year), 12);
        QCOMPARE(Column(w->FDM_Master1, "by_curdate"), YearMonthTexts(year));
    }

    void exportRefused()
    {
        TFrm_RE_AL_MonthTotal1 *w = Open();
        QVERIFY(w);
        // Role and rights are changed with the window already open, so the refusal shows that they
        // are looked at when export is clicked.
        CurRole = QStringLiteral("其他权限");
        CurRights = QStringLiteral("0103002");
        w->SpeedButton2->click();
        QCOMPARE(m_home->infos, QStringList{"操作被阻止！\r\n原因：您没有此项权限！\r\n"
                                            "建议：请联系管理员在员工目录->员工资料->月度汇总统计中添加【导出】权限！"});
    }

    void failingQueryTellsTheOperator()
    {
        TFrm_RE_AL_MonthTotal1 *w = Open();
        QVERIFY(w);
        // The window has loaded once by now. Renaming the order table makes just the next query
        // fail, with the earlier rows still in the grid.
        ExecData({"alter table ss_sale rename to ss_sale_gone"});
        w->SpeedButton3->click();
        // Both conditions are awaited together, so the test does not depend on whether the message
        // or the end of the load comes first.
        QTRY_VERIFY(Idle(w) && !m_home->infos.isEmpty());
        QCOMPARE(m_home->infos, QStringList{"数据加载失败！"});
        // The rows of the earlier load must be gone, or they would pass for the result of the
        // failed one.
        QCOMPARE(w->FDM_Master1.recordCount(), 0);
        // The operator must be able to go on working after the failure.
        QVERIFY(w->isEnabled());
    }
};

QTEST_MAIN(TestMonthTotalWindow)
#include "tst_monthtotalwindow.moc"
