// The condition panel of every report window by the keyboard: a report opens on its first
// condition, its text selected; a word typed into the filter box opens its picker with every
// letter of it and Ctrl+Enter picks by the whole word; Enter goes through the conditions as
// Tab does and runs "统计" on the last one; Tab and Shift+Tab enter the radio group at its
// checked item and the arrows choose.
#include "KeyboardKit.h"
#include "ReportWindowHome.h"
#include "StatementFixture.h"
#include "TestSupport.h"

#include "organisation/AA_OneQuery.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "reports/RE_AC_ChargeDetail1.h"
#include "reports/RE_AL_MonthTotal1.h"
#include "reports/RE_SO_SODetail1.h"
#include "reports/RE_SO_SODetail2.h"
#include "reports/RE_SO_SOTotal1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/KVZ63Clt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Each entry's word is one whose letters after the first name another entry, listed first.
void MakePickerData()
{
    ExecData({
        "insert into aa_company(companyid,tablecode,name,namecode,customerflag,providerflag,useflag) values"
        "(10,'C10','甲客户','jkh',1,0,0),(11,'C11','乙客户','ykh',1,0,0),"
        "(12,'S12','丙工厂','bgc',0,1,0),(13,'S13','丁工厂','dgc',0,1,0)",
        // admin (1, "admin") is the shipped operator.
        "insert into aa_staff(staffid,tablecode,name,namecode,loginflag,ywy_flag,sjy_flag,useflag) values"
        "(14,'YG014','王大明','wdm',0,1,0,0)",
        "insert into aa_chargetype(chargetypeid,name,namecode,useflag) values(20,'银行','yh',0),(21,'现金银行','xyh',0)",
    });
}

// The report windows by their captions, opened for their kind.
TReportFrame *OpenReport(const QString &caption)
{
    TReportFrame *w = nullptr;
    if (caption == u"业务对账明细"_s || caption == u"外协对账明细"_s) {
        StatementKind = caption == u"业务对账明细"_s ? 0 : 1;
        w = new TFrm_RE_SO_SODetail1;
    } else if (caption == u"业务汇总统计"_s || caption == u"外协汇总统计"_s) {
        CompanyTotalsKind = caption == u"业务汇总统计"_s ? 0 : 1;
        w = new TFrm_RE_SO_SOTotal1;
    } else if (caption == u"员工业务统计"_s || caption == u"员工外协统计"_s) {
        StaffStatsKind = caption == u"员工业务统计"_s ? 0 : 1;
        w = new TFrm_RE_SO_SODetail2;
    } else if (caption == u"财务收支明细"_s) {
        w = new TFrm_RE_AC_ChargeDetail1;
    } else if (caption == u"月度汇总统计"_s) {
        w = new TFrm_RE_AL_MonthTotal1;
    }
    w = w ? ShowAndSettle(w) : nullptr;
    if (w && w->caption() != caption)
        qWarning("opened %s for %s", qPrintable(w->caption()), qPrintable(caption));
    return w;
}

TFrm_AA_TwoQuery *PickerOf(TReportFrame *w)
{
    return w->Frm_AA_TwoQuery1 ? w->Frm_AA_TwoQuery1 : w->Frm_AA_OneQuery1;
}

void FocusOn(QWidget *w)
{
    w->setFocus();
    QTRY_COMPARE(Focused(), w);
}

} // namespace

class TestReportConditions : public QObject
{
    Q_OBJECT

private:
    ReportWindowHome *m_home = nullptr;

private slots:
    void init()
    {
        // The image lists of 财务收支明细's groups.
        m_home = new ReportWindowHome(statement::Today, true);
        MakePickerData();
    }
    void cleanup()
    {
        delete m_home;
        m_home = nullptr;
    }

    // The word typed into the closed filter box: the drop-down opens on its first letter and
    // its search box holds the whole word; Ctrl+Enter picks the entry of that word, not the
    // one of the word without its first letter.
    void wordTypedIntoTheFilterBoxPicksByEveryLetter_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<qint64>("key");   // the company picked; 0 where the box keeps no key
        QTest::newRow("业务对账明细") << u"业务对账明细"_s << u"ykh"_s << u"乙客户"_s << qint64(11);
        QTest::newRow("业务对账明细, one letter") << u"业务对账明细"_s << u"y"_s << u"乙客户"_s << qint64(11);
        QTest::newRow("外协对账明细") << u"外协对账明细"_s << u"dg"_s << u"丁工厂"_s << qint64(13);
        QTest::newRow("业务汇总统计") << u"业务汇总统计"_s << u"ykh"_s << u"乙客户"_s << qint64(11);
        QTest::newRow("外协汇总统计") << u"外协汇总统计"_s << u"dg"_s << u"丁工厂"_s << qint64(13);
        QTest::newRow("员工业务统计") << u"员工业务统计"_s << u"wdm"_s << u"王大明"_s << qint64(0);
        QTest::newRow("员工外协统计") << u"员工外协统计"_s << u"wdm"_s << u"王大明"_s << qint64(0);
        QTest::newRow("财务收支明细") << u"财务收支明细"_s << u"xyh"_s << u"现金银行"_s << qint64(21);
    }
    void wordTypedIntoTheFilterBoxPicksByEveryLetter()
    {
        QFETCH(QString, report);
        QFETCH(QString, word);
        QFETCH(QString, picked);
        QFETCH(qint64, key);
        TReportFrame *w = OpenReport(report);
        QVERIFY(w);
        TFrm_AA_TwoQuery *picker = PickerOf(w);
        FocusOn(w->FilterBox);
        Type(word);
        QVERIFY(w->FilterBox->isDroppedDown());
        QCOMPARE(picker->Edit1->text(), word);
        QCOMPARE(Focused(), static_cast<QWidget *>(picker->Edit1));
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!w->FilterBox->isDroppedDown());
        QCOMPARE(w->FilterBox->text(), picked);
        QCOMPARE(w->FilterBox->tag(), key);
        QCOMPARE(Focused(), static_cast<QWidget *>(w->FilterBox));
    }

    // A report with nothing counted yet opens on its first condition, the period's first day,
    // with its year selected: 2023 typed at once replaces the year, month and day kept.
    void firstConditionOpensSelected_data()
    {
        QTest::addColumn<QString>("report");
        for (const char *report : {"业务对账明细", "外协对账明细", "业务汇总统计", "外协汇总统计", "员工业务统计",
                                   "员工外协统计", "财务收支明细"})
            QTest::newRow(report) << QString::fromUtf8(report);
    }
    void firstConditionOpensSelected()
    {
        QFETCH(QString, report);
        TReportFrame *w = OpenReport(report);
        QVERIFY(w);
        // Rows found at opening would take the focus to the grid.
        QCOMPARE(w->cxGDBTV_M->dataRowCount(), 0);
        QDateEdit *first = w->DateTimePicker1;
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(first));
        const QDate opened = first->date();
        QCOMPARE(opened, QDate(statement::Today.year(), statement::Today.month(), 1));
        Type(u"2023"_s);
        QCOMPARE(first->date(), QDate(2023, opened.month(), opened.day()));
        QCOMPARE(Focused(), static_cast<QWidget *>(first));
    }

    // Enter from the first condition, where a report with nothing counted yet opens: each box it enters has its text selected (what is typed
    // replaces it), and Enter on the last condition runs "统计" with what was typed.
    void enterGoesThroughTheConditions_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("chain");   // the conditions Enter enters, in order
        QTest::addColumn<QString>("condition");   // "统计"'s, after 2023 typed into each date
        const QString statement = u"1=1 and (b.billdate>='2023-05-01' and b.billdate<'2023-06-01')"_s;
        QTest::newRow("业务对账明细") << u"业务对账明细"_s
                                << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"CheckBox6"_s,
                                               u"Box_Company"_s, u"按客户名称"_s}
                                << statement;
        QTest::newRow("业务汇总统计, no radio group")
            << u"业务汇总统计"_s
            << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"CheckBox6"_s, u"Box_Company"_s} << statement;
        QTest::newRow("财务收支明细") << u"财务收支明细"_s
                                << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"CheckBox6"_s,
                                               u"Box_SKFS"_s, u"按开单日期"_s}
                                << u"1=1 and (a.billdate>='2023-05-01' and a.billdate<'2023-06-01')"_s;
        QTest::newRow("月度汇总统计, no period") << u"月度汇总统计"_s << QStringList{u"Box_Year"_s, u"按业务单"_s}
                                           << u"1=1"_s;
    }
    void enterGoesThroughTheConditions()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, chain);
        QFETCH(QString, condition);
        TReportFrame *w = OpenReport(report);
        QVERIFY(w);
        const QString opening = w->ReportCondition;
        QVERIFY(opening != condition);
        // A radio item by its caption, the rest by name.
        auto named = [](QWidget *focus) {
            auto *item = qobject_cast<QRadioButton *>(focus);
            return item ? item->text() : focus->objectName();
        };
        QWidget *first = w->findChild<QWidget *>(chain.first());
        QVERIFY(first);
        // With nothing counted at opening, the window opens on its first condition.
        if (w->cxGDBTV_M->dataRowCount() > 0)
            first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(Focused(), first);
        for (int i = 0; i < chain.size(); ++i) {
            QWidget *focus = Focused();
            QVERIFY(focus);
            QCOMPARE(named(focus), chain.at(i));
            // A date entered has its year selected: 2023 typed replaces it.
            if (auto *date = qobject_cast<QDateEdit *>(focus)) {
                Type(u"2023"_s);
                QCOMPARE(date->date().year(), 2023);
            }
            QCOMPARE(w->ReportCondition, opening);
            Press(Qt::Key_Return);
        }
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->ReportCondition, condition);
    }

    // Shift+Tab from "统计" and Tab from the filter box enter the radio group at its checked
    // item; the arrows choose the item they move to (down a column, then across).
    void radioGroupIsEnteredAtItsChoiceAndTheArrowsChoose()
    {
        TReportFrame *w = OpenReport(u"业务对账明细"_s);
        QVERIFY(w);
        QList<QAbstractButton *> items = w->RadioButtons->buttons();
        QCOMPARE(items.size(), 6);
        QCOMPARE(w->RadioItemIndex(), 0);
        FocusOn(w->SpeedButton3);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(0)));
        Press(Qt::Key_Down);
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(2)));
        QCOMPARE(w->RadioItemIndex(), 2);
        Press(Qt::Key_Right);
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(3)));
        QCOMPARE(w->RadioItemIndex(), 3);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(w->SpeedButton3));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(3)));
        FocusOn(w->FilterBox);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(items.at(3)));
        // The choice is what "统计" groups by.
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->LB_Msg->text(), u"按产品编号"_s);
    }
};

QTEST_MAIN(TestReportConditions)
#include "tst_reportconditions.moc"
