// The staff statistics, the company totals and the income and expense details windows driven
// as an operator drives them: the grouping chosen with the arrow keys and "统计", the staff and
// method pickers from the keyboard, F5 and Esc, the kinds side by side, the rights, the
// heading and profit line, the image groups and the operator's own column sets.
#include "KeyboardKit.h"
#include "ReportWindowHome.h"
#include "TestSupport.h"
#include "TotalsFixture.h"

#include "organisation/AA_OneQuery.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "reports/RE_AC_ChargeDetail1.h"
#include "reports/RE_SO_SODetail2.h"
#include "reports/RE_SO_SOTotal1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/Clt_DM2.h"
#include "shared/KVZ63Clt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

using statement::Column;

template <typename T> T *Open(int *kindGlobal = nullptr, int kind = 0)
{
    if (kindGlobal)
        *kindGlobal = kind;
    return ShowAndSettle(new T);
}

// Presses a focused button with the space bar, as the keyboard does, and waits for the load.
void PressButton(TReportFrame *w, QAbstractButton *button)
{
    button->setFocus();
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(button));
    Press(Qt::Key_Space);
    QTRY_VERIFY(Idle(w));
}

// Moves the radio choice with the arrow keys from the checked item to `item`, over the two
// columns of the group.
void ChooseRadio(TReportFrame *w, int item)
{
    QAbstractButton *checked = w->RadioButtons->checkedButton();
    checked->setFocus();
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(checked));
    const int from = w->RadioItemIndex();
    for (int r = from / 2; r != item / 2; r += r < item / 2 ? 1 : -1)
        Press(r < item / 2 ? Qt::Key_Down : Qt::Key_Up);
    if (from % 2 != item % 2)
        Press(item % 2 ? Qt::Key_Right : Qt::Key_Left);
    QCOMPARE(w->RadioItemIndex(), item);
}

QStringList PickerNames(TFrm_AA_TwoQuery *picker)
{
    QStringList names = Column(picker->FDM_Pop, "name");
    names.sort();
    return names;
}

// The operator's own column set: the fields given, shown in that order.
void OwnColumnSet(const QString &grid, const QStringList &fields)
{
    QStringList values;
    for (int i = 0; i < fields.size(); ++i)
        values << QString("(1,'%1','%2','%2',%3,1,0,4)").arg(grid, fields.at(i)).arg(i);
    ExecData({"insert into aa_stafflvcfg(staffid,gridname,s_truecolname,m_colcaption,m_colno,m_showflag,d_footer,"
              "d_totalfooterkind) values" + values.join(",")});
}

} // namespace

class TestTotalsWindows : public QObject
{
    Q_OBJECT

private:
    ReportWindowHome *m_home = nullptr;

private slots:
    void init()
    {
        // The image lists of the receipt and payment groups.
        m_home = new ReportWindowHome(totals::Today, true);
        totals::MakeTotalsData();
    }
    void cleanup()
    {
        delete m_home;
        m_home = nullptr;
    }

    // Sales staff: a designer picked by the keyboard, the item chosen with the arrows, "统计",
    // then another item and F5, then Esc.
    void staffStatisticsByKeyboard()
    {
        auto *w = Open<TFrm_RE_SO_SODetail2>(&StaffStatsKind, 0);
        QVERIFY(w);
        QPointer<TFrm_RE_SO_SODetail2> guard(w);
        QCOMPARE(w->caption(), QString("员工业务统计"));
        QCOMPARE(w->GridName, QString("员工业务统计"));
        QCOMPARE(w->Label12->text(), QString("员工："));
        QCOMPARE(w->FilterBox->objectName(), QString("Box_SJY"));
        QCOMPARE(w->RadioGroup1->title(), QString("统计类型"));
        QVERIFY(!w->SpeedButton1);
        QCOMPARE(w->ReportCondition, QString(" (a.billdate>='2024-05-01' and a.billdate<'2024-06-01') "));
        QCOMPARE(w->LB_Msg->text(), QString("按开单人"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"op_name"});
        QCOMPARE(Column(w->FDM_Master1, "billcode"), (QStringList{"XS-001", "XS-002", "XS-005", "XS-006"}));
        QCOMPARE(w->cxGDBTV_M->footerValue("totalamt").toDouble(), 600.5);

        // Down opens the staff picker: operators, salespeople and designers, not 刘强.
        w->FilterBox->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->FilterBox));
        Press(Qt::Key_Down);
        QVERIFY(w->FilterBox->isDroppedDown());
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 6);
        QCOMPARE(PickerNames(w->Frm_AA_TwoQuery1), (QStringList{"admin", "张伟", "李娜", "王芳", "赵'六", "陈静"}));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->Frm_AA_TwoQuery1->Edit1));
        Type("李娜");
        Press(Qt::Key_Return);
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 1);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->FilterBox->text(), QString("李娜"));
        QVERIFY(!w->FilterBox->isDroppedDown());

        // Ticked, "按设计员" by the arrows, "统计": her orders, grouped by designer.
        w->CheckBox6->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->CheckBox6));
        Press(Qt::Key_Space);
        ChooseRadio(w, 2);
        PressButton(w, w->SpeedButton3);
        QCOMPARE(w->ReportCondition,
                 QString("1=1 and (a.billdate>='2024-05-01' and a.billdate<'2024-06-01') and a.sjy_name='李娜'"));
        QCOMPARE(w->LB_Msg->text(), QString("按设计员"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"sjy_name"});
        QCOMPARE(Column(w->FDM_Master1, "billcode"), (QStringList{"XS-001", "XS-002"}));

        // Back to the issuer and F5: the heading follows, the test and the grouping stay.
        ChooseRadio(w, 0);
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->LB_Msg->text(), QString("按开单人"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"sjy_name"});
        QCOMPARE(Column(w->FDM_Master1, "billcode"), (QStringList{"XS-001", "XS-002"}));

        // "统计" now tests the issuer's column: nobody issued under 李娜.
        PressButton(w, w->SpeedButton3);
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"op_name"});
        QCOMPARE(w->FDM_Master1.recordCount(), 0);

        w->cxGDBTV_M->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(guard);
    }

    // Outsourcing staff: two items, a picker of operators and salespeople, ot_out alone.
    void outsourcingStaffStatistics()
    {
        auto *sales = Open<TFrm_RE_SO_SODetail2>(&StaffStatsKind, 0);
        auto *w = Open<TFrm_RE_SO_SODetail2>(&StaffStatsKind, 1);
        QVERIFY(sales && w);
        QCOMPARE(w->BillKind, 1);
        QCOMPARE(w->caption(), QString("员工外协统计"));
        QCOMPARE(w->GridName, QString("员工外协统计"));
        QCOMPARE(w->RadioButtons->buttons().size(), 2);
        QCOMPARE(w->RadioButtons->button(1)->text(), QString("按业务员"));
        QCOMPARE(Column(w->FDM_Master1, "billcode"), (QStringList{"WXD-001", "WXD-003"}));
        QCOMPARE(w->FDM_Master1.fieldIndex("sjy_name"), -1);
        w->FilterBox->showPopup();
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 4);
        QCOMPARE(PickerNames(w->Frm_AA_TwoQuery1), (QStringList{"admin", "张伟", "王芳", "赵'六"}));
        w->FilterBox->closePopup();

        // A salesperson whose name holds a quote.
        w->FilterBox->setText("赵'六");
        w->CheckBox6->setChecked(true);
        ChooseRadio(w, 1);
        PressButton(w, w->SpeedButton3);
        QCOMPARE(Column(w->FDM_Master1, "billcode"), QStringList{"WXD-003"});
        QCOMPARE(w->cxGDBTV_M->groupFields(), QStringList{"ywy_name"});
        // The sales window beside it kept its own kind and rows.
        QCOMPARE(sales->BillKind, 0);
        QCOMPARE(sales->FDM_Master1.recordCount(), 4);
    }

    // The company totals: no radio group, no heading, footers without groups.
    void companyTotals()
    {
        auto *w = Open<TFrm_RE_SO_SOTotal1>(&CompanyTotalsKind, 0);
        QVERIFY(w);
        QPointer<TFrm_RE_SO_SOTotal1> guard(w);
        QCOMPARE(w->caption(), QString("业务汇总统计"));
        QCOMPARE(w->Label12->text(), QString("客户名称："));
        QCOMPARE(w->FilterBox->objectName(), QString("Box_Company"));
        QVERIFY(!w->RadioGroup1 && !w->SpeedButton1);
        QVERIFY(w->LB_Msg->text().isEmpty());
        QCOMPARE(Column(w->FDM_Master1, "by_companyname"), (QStringList{"", "天达文印", "华美广告"}));
        QVERIFY(!w->cxGDBTV_M->isGrouped());
        QCOMPARE(w->cxGDBTV_M->footerText("by_companyname"), QString("合计"));
        QCOMPARE(w->cxGDBTV_M->footerValue("by_totalamt").toDouble(), 600.5);
        QCOMPARE(w->cxGDBTV_M->footerValue("by_cnt").toInt(), 4);

        // One customer from the picker, by the keyboard.
        w->FilterBox->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->FilterBox));
        Press(Qt::Key_Down);
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 3);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->Frm_AA_TwoQuery1->Edit1));
        Type("华美");
        Press(Qt::Key_Return);
        QTRY_VERIFY(!w->Frm_AA_TwoQuery1->isLoading() && w->Frm_AA_TwoQuery1->FDM_Pop.recordCount() == 1);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->FilterBox->tag(), qint64(1));
        w->CheckBox6->setChecked(true);
        PressButton(w, w->SpeedButton3);
        QCOMPARE(w->ReportCondition,
                 QString("1=1 and (b.billdate>='2024-05-01' and b.billdate<'2024-06-01') and b.companyid=1"));
        QCOMPARE(Column(w->FDM_Master1, "by_billdate"), QStringList{"2024-05-31"});
        QVERIFY(w->LB_Msg->text().isEmpty());

        // The outsourcing kind beside it.
        auto *outs = Open<TFrm_RE_SO_SOTotal1>(&CompanyTotalsKind, 1);
        QVERIFY(outs);
        QCOMPARE(outs->caption(), QString("外协汇总统计"));
        QCOMPARE(outs->Label12->text(), QString("外协名称："));
        QCOMPARE(Column(outs->FDM_Master1, "by_companyname"), QStringList{"星源喷绘"});

        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(outs));
        QCOMPARE(Column(outs->FDM_Master1, "by_cnt"), QStringList{"2"});
        w->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == w);
        w->cxGDBTV_M->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(guard);
    }

    void exportRefused_data()
    {
        QTest::addColumn<int>("window");   // 0 staff, 1 totals
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("name");
        QTest::newRow("员工业务统计") << 0 << 0 << "0102506" << "员工业务统计";
        QTest::newRow("员工外协统计") << 0 << 1 << "0102806" << "员工外协统计";
        QTest::newRow("业务汇总统计") << 1 << 0 << "0102406" << "业务汇总统计";
        QTest::newRow("外协汇总统计") << 1 << 1 << "0102706" << "外协汇总统计";
        QTest::newRow("财务收支明细") << 2 << 0 << "0102906" << "财务收支明细";
    }
    void exportRefused()
    {
        QFETCH(int, window);
        QFETCH(int, kind);
        QFETCH(QString, right);
        QFETCH(QString, name);
        TReportFrame *w = window == 0   ? static_cast<TReportFrame *>(Open<TFrm_RE_SO_SODetail2>(&StaffStatsKind, kind))
                          : window == 1 ? static_cast<TReportFrame *>(Open<TFrm_RE_SO_SOTotal1>(&CompanyTotalsKind, kind))
                                        : static_cast<TReportFrame *>(Open<TFrm_RE_AC_ChargeDetail1>());
        QVERIFY(w);
        CurRole = QStringLiteral("其他权限");
        // The other kind's right does not help.
        QStringList others = {"0102506", "0102806", "0102406", "0102706", "0102906"};
        others.removeAll(right);
        CurRights = others.join("-");
        w->SpeedButton2->click();
        QCOMPARE(m_home->infos, QStringList{"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->" + name
                                            + "中添加【导出】权限！"});
    }

    // The income and expense details: the profit line, two group levels with the receipt and
    // payment images, the method picker by the keyboard, another grouping, F5 and Esc.
    void chargeDetailByKeyboard()
    {
        auto *w = Open<TFrm_RE_AC_ChargeDetail1>();
        QVERIFY(w);
        QPointer<TFrm_RE_AC_ChargeDetail1> guard(w);
        QCOMPARE(w->caption(), QString("财务收支明细"));
        QCOMPARE(w->Label12->text(), QString("收支方式："));
        QCOMPARE(w->FilterBox->objectName(), QString("Box_SKFS"));
        QVERIFY(w->Frm_AA_OneQuery1 && !w->Frm_AA_TwoQuery1);
        QCOMPARE(w->RadioGroup1->title(), QString("分组类型"));
        QCOMPARE(w->RadioButtons->buttons().size(), 4);
        QCOMPARE(w->ReportCondition, QString(" (a.billdate>='2024-05-01' and a.billdate<'2024-06-01') "));
        QCOMPARE(w->LB_Msg->text(), QString("按开单日期【盈利：900.5】"));
        QCOMPARE(w->TotalReceived, 1200.5);
        QCOMPARE(w->TotalPaid, 300.0);
        QCOMPARE(Column(w->FDM_Master1, "billcode"), (QStringList{"FK-001", "FK-002", "SK-001", "SK-002"}));
        QCOMPARE(w->cxGDBTV_M->groupFields(), (QStringList{"billtype", "billdate"}));

        // The outer groups: 收款 and 付款 with their images.
        GridModel *model = w->cxGDBTV_M->gridModel();
        QCOMPARE(model->rowCount(), 2);
        QStringList outer;
        for (int r = 0; r < 2; ++r) {
            const QModelIndex g = model->index(r, 0);
            const int type = g.data(GridModel::GroupValueRole).toInt();
            outer << g.data().toString().section("  (", 0, 0);
            QCOMPARE(g.data(Qt::DecorationRole).value<QImage>(), Clt_DM1->cxImgs_BillStatus.at(9 + type));
        }
        outer.sort();
        QCOMPARE(outer, (QStringList{"收付类型 : 付款", "收付类型 : 收款"}));

        // Down opens the method picker, the method with a quote is typed and picked.
        w->FilterBox->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->FilterBox));
        Press(Qt::Key_Down);
        QVERIFY(w->FilterBox->isDroppedDown());
        QTRY_VERIFY(!w->Frm_AA_OneQuery1->isLoading() && w->Frm_AA_OneQuery1->FDM_Pop.recordCount() == 3);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->Frm_AA_OneQuery1->Edit1));
        Type("老王");
        Press(Qt::Key_Return);
        QTRY_VERIFY(!w->Frm_AA_OneQuery1->isLoading() && w->Frm_AA_OneQuery1->FDM_Pop.recordCount() == 1);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->FilterBox->text(), QString("老王's钱包"));

        // Ticked, "按收支项目" by the arrows, "统计".
        w->CheckBox6->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(w->CheckBox6));
        Press(Qt::Key_Space);
        ChooseRadio(w, 1);
        PressButton(w, w->SpeedButton3);
        QCOMPARE(w->ReportCondition, QString("1=1 and (a.billdate>='2024-05-01' and a.billdate<'2024-06-01') and "
                                             "a.skfs_name='老王''s钱包'"));
        QCOMPARE(Column(w->FDM_Master1, "billcode"), QStringList{"FK-002"});
        QCOMPARE(w->LB_Msg->text(), QString("按收支项目【盈利：0】"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), (QStringList{"billtype", "jskm_name"}));

        // Unticked, grouped by item, over every method; the picture of the report.
        w->CheckBox6->setChecked(false);
        PressButton(w, w->SpeedButton3);
        QCOMPARE(w->LB_Msg->text(), QString("按收支项目【盈利：900.5】"));
        w->resize(1280, 560);
        Screenshot(w, "chargedetail_by_item");

        // Another item and F5: the profit line takes it, the grouping stays.
        ChooseRadio(w, 3);
        Press(Qt::Key_F5);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->LB_Msg->text(), QString("按客户名称【盈利：900.5】"));
        QCOMPARE(w->cxGDBTV_M->groupFields(), (QStringList{"billtype", "jskm_name"}));

        w->cxGDBTV_M->setFocus();
        Press(Qt::Key_Escape);
        QTRY_VERIFY_CLOSED(guard);
    }

    // A column set without billtype groups by the chosen field alone; without the chosen
    // field, by receipt or payment alone. The profit counts every loaded row either way.
    void chargeDetailHiddenGroupColumns_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("without billtype") << QStringList{"billcode", "billdate", "s_amt"} << QStringList{"billdate"};
        QTest::newRow("without the date") << QStringList{"billcode", "billtype", "f_amt"} << QStringList{"billtype"};
        QTest::newRow("neither") << QStringList{"billcode"} << QStringList{};
    }
    void chargeDetailHiddenGroupColumns()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, groups);
        OwnColumnSet("财务收支明细统计", fields);
        auto *w = Open<TFrm_RE_AC_ChargeDetail1>();
        QVERIFY(w);
        QCOMPARE(w->cxGDBTV_M->shownFields(), fields);
        QCOMPARE(w->cxGDBTV_M->groupFields(), groups);
        QCOMPARE(w->FDM_Master1.recordCount(), 4);
        QCOMPARE(w->LB_Msg->text(), QString("按开单日期【盈利：900.5】"));
    }

    // A failed load tells the operator so, and writes no profit of 0.
    void chargeDetailFailedLoad()
    {
        auto *w = Open<TFrm_RE_AC_ChargeDetail1>();
        QVERIFY(w);
        ExecData({"alter table ac_charge rename to ac_charge_gone"});
        w->SpeedButton3->click();
        QTRY_VERIFY(Idle(w) && !m_home->infos.isEmpty());
        QCOMPARE(m_home->infos, QStringList{"数据加载失败！"});
        QVERIFY(w->LB_Msg->text().isEmpty());
        QCOMPARE(w->FDM_Master1.recordCount(), 0);
    }
};

QTEST_MAIN(TestTotalsWindows)
#include "tst_totalswindows.moc"
