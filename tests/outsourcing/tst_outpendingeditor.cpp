// The outsourcing editor's "待外协明细" worked by the keyboard: the supplier picked, the
// picker opened, two sales lines ticked and taken, priced by the supplier and computed by the
// editor; saving with the audit takes them out of the picker, un-auditing brings them back. A
// word typed where the picker opens takes the line it finds, or none.
#include "OutFixture.h"

#include "PagedListKit.h"
#include "documents/BillState.h"
#include "outsourcing/OT_OutDetail1.h"
#include "shared/DataAccess.h"
#include "shared/Workers.h"
#include "platform/grid/GridView.h"

#include <QCheckBox>
#include <QPushButton>

class TestOutPendingEditor : public QObject
{
    Q_OBJECT

    // "待外协明细" by the keyboard on the editor; `act` works the picker; the lines it listed.
    QList<int> RunPicker(TOrderEditor *e, const std::function<void(TFrm_OT_OutDetail1 *)> &act)
    {
        QList<int> listed;
        int runs = 0;
        QObject context;
        OnModal<TFrm_OT_OutDetail1>(&context, [&](TFrm_OT_OutDetail1 *p) {
            ++runs;
            listed = GridKeys(p->cxGDBTV_M, u"saledetailid"_s);
            [&] { QCOMPARE(p->CompanyId, FixtureSupplierId); }();
            act(p);
        });
        FocusOn(e->SpdBillCnt);
        Press(Qt::Key_Space);
        [&] { QTRY_COMPARE(runs, 1); }();
        [&] { QTRY_VERIFY(Idle(e)); }();
        // The keyboard is back in the editor's lines: their rows, where arrows and digits work.
        [&] { QTRY_VERIFY(e->isActiveWindow()); }();
        [&] { QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->cxGDBTV_D1->treeView())); }();
        return listed;
    }

private slots:
    void init()
    {
        LogInSeller();
        AllowNegativeAmount = false;
    }
    void cleanup() { QTRY_COMPARE(RunningWorkerCount(), 0); }

    void takeSaveAndAudit()
    {
        TestHome home;
        AddFixtureOutOrder();   // its pending order 901 holds sales line 801, which still waits
        ExecData({u"UPDATE ss_saledetail SET goodsid=91, d_width=2, d_height=1 WHERE saledetailid=801"_s,
                  u"UPDATE ss_saledetail SET goodsid=92, workcontent='裁切' WHERE saledetailid=802"_s});
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        PickSupplierByKeys(e, u"丙"_s);

        // Both waiting lines ticked with Shift and Down, Tab to "确定", Space.
        const QList<int> listed = RunPicker(e, [](TFrm_OT_OutDetail1 *p) {
            Press(Qt::Key_Down, Qt::ShiftModifier);
            for (int tabs = 0; tabs < 20 && Focused() != p->SpeedButton3; ++tabs)
                Press(Qt::Key_Tab);
            Press(Qt::Key_Space);
        });
        QCOMPARE(listed, (QList<int>{801, 802}));
        // The last ticked first, each priced by supplier 601 (P01 at 20, P02 at 12) with no
        // discount, and computed by the editor.
        const MemTable &t = e->FDM_Detail1;
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(ColumnTexts(t, u"referbillid"_s), (QStringList{u"802"_s, u"801"_s}));
        QCOMPARE(ColumnTexts(t, u"referbillcode"_s), (QStringList{u"XS-OLD-1"_s, u"XS-OLD-1"_s}));
        QCOMPARE(ColumnTexts(t, u"price"_s), (QStringList{u"12"_s, u"20"_s}));
        QCOMPARE(ColumnTexts(t, u"disc"_s), (QStringList{u"1"_s, u"1"_s}));
        QCOMPARE(ColumnTexts(t, u"workcontent"_s), (QStringList{u"裁切"_s, QString()}));
        QCOMPARE(ColumnTexts(t, u"amt"_s), (QStringList{u"12"_s, u"40"_s}));

        // Saved with the audit: the new order holds both lines and the state engine marks them.
        home.answers = {true};
        FocusOn(e->BitBtn1);
        Press(Qt::Key_Space);
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.isEmpty());
        const int outId = DataScalar(u"select outid from ot_out where outid<>901"_s).toInt();
        QCOMPARE(DataScalar(u"select billstate from ot_out where outid=%1"_s.arg(outId)).toInt(), 1);
        QCOMPARE(DataScalar(u"select sum(ot_flag) from ss_saledetail where saledetailid in (801, 802)"_s).toInt(), 2);
        QCOMPARE(DataScalar(u"select totalamt from ot_out where outid=%1"_s.arg(outId)).toDouble(), 52.0);

        // The next order's picker lists neither; Esc closes it.
        PickSupplierByKeys(e, u"丙"_s);
        QCOMPARE(RunPicker(e, [](TFrm_OT_OutDetail1 *) { Press(Qt::Key_Escape); }), QList<int>{});
        QVERIFY(e->FDM_Detail1.isEmpty());
        // Un-audited, the order gives them back.
        QCOMPARE(ChangeBillState(BillKind::Outsourcing, BillOperation::Unaudit, outId), QString());
        QCOMPARE(RunPicker(e, [](TFrm_OT_OutDetail1 *) { Press(Qt::Key_Escape); }), (QList<int>{801, 802}));
        QVERIFY(e->FDM_Detail1.isEmpty());
        e->close();
    }

    // A word typed where the picker's keys start (its list) is the keyword: Ctrl+Enter takes
    // the line it finds, not the first line ticked at opening, or none when it finds none; the
    // keys are back in the order's lines, where Down adds a line, and the line taken is saved.
    void typedWordTakesItsLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("product name") << u"写真"_s << QStringList{u"802"_s};
        QTest::newRow("found nowhere") << u"zzz"_s << QStringList();
    }
    void typedWordTakesItsLine()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, taken);
        TestHome home;
        AddFixtureOutOrder();   // sales lines 801 (first in the list) and 802 wait
        auto *e = OpenOutEditor();
        QVERIFY(e);
        e->CheckBox1->setChecked(false);
        PickSupplierByKeys(e, u"丙"_s);
        bool startedInList = false;
        int found = -1;
        const QList<int> listed = RunPicker(e, [&](TFrm_OT_OutDetail1 *p) {
            startedInList = Focused() == p->cxGDBTV_M->treeView();
            Type(typed);
            Press(Qt::Key_Return, Qt::ControlModifier);
            if (taken.isEmpty()) {
                QTRY_VERIFY(Idle(p));
                found = p->FDM_Master1.recordCount();
                QVERIFY(p->isVisible());
                Press(Qt::Key_Escape);
            }
        });
        QCOMPARE(listed, (QList<int>{801, 802}));
        QVERIFY(startedInList);
        MemTable &t = e->FDM_Detail1;
        QCOMPARE(ColumnTexts(t, u"referbillid"_s), taken);
        if (taken.isEmpty()) {
            QCOMPARE(found, 0);
            e->close();
            return;
        }
        QCOMPARE(ColumnTexts(t, u"tablecode"_s), QStringList{u"P02"_s});
        Press(Qt::Key_Down);
        QTRY_COMPARE(t.recordCount(), 2);

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.isEmpty());
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select group_concat(referbillid) from ot_outdetail where outid<>901"_s).toString(),
                 u"802"_s);
        e->close();
    }
};

QTEST_MAIN(TestOutPendingEditor)
#include "tst_outpendingeditor.moc"
