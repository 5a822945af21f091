// A refused save of an order editor hosted in the main window, told in the real message box:
// closed by Enter or by Esc, the keys go on to the box the message names, in the same window.
#include "MainWindowKit.h"
#include "OutFixture.h"
#include "SalesFixture.h"

#include "frames/OrderHosts.h"
#include "outsourcing/OT_OutInfo1.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AA_TwoQuery.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

enum class Refusal { Party, Lines, NegativeActual };

} // namespace

Q_DECLARE_METATYPE(Refusal)

class TestRefusalFocus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        RegisterSalesOpeners();
        RegisterOutsourcingOpeners();
    }
    void cleanup()
    {
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    void orderRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("message");
        for (const auto &[kind, party] : {std::pair{0, u"客户名称"_s}, std::pair{1, u"外协名称"_s}}) {
            const QList<std::tuple<const char *, Refusal, QString>> refusals = {
                {"no party", Refusal::Party, party + u"不能为空，请重新选择！"_s},
                {"no lines", Refusal::Lines, u"明细不能为空，请新增！"_s},
                {"negative actual", Refusal::NegativeActual, u"实际金额不能为负数！"_s}};
            for (const auto &[name, refusal, message] : refusals) {
                QTest::addRow("%s, %s", kind == 0 ? "sales" : "outsourcing", name)
                    << kind << refusal << message;
            }
        }
    }
    // Alt+S refused while the operator stands in another box; the box is closed by Enter, then
    // again by Esc: each time the named box holds the focus in the active order window, and
    // the next key reaches it.
    void orderRefusals()
    {
        QFETCH(int, kind);
        QFETCH(Refusal, refusal);
        QFETCH(QString, message);
        TestHome home;
        AddSuppliersAndProducts();
        // The real box, closed by keys.
        Prompts::handlers().info = nullptr;
        TFrm_Main main;
        QVERIFY(ShowMain(main));

        main.RunCommand(kind == 0 ? u"B_Y_NewShdClick"_s : u"B_Y_BillMxTjClick"_s);
        QMdiSubWindow *sub = main.MdiArea->currentSubWindow();
        QVERIFY(sub);
        auto *host = qobject_cast<TFrm_AA_ModalAdd1 *>(sub->widget());
        QVERIFY(host);
        QTRY_VERIFY(Idle(host));
        TOrderEditor *e = host->editor();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        if (refusal != Refusal::Party)
            SetFixtureParty(e, kind);
        if (refusal == Refusal::NegativeActual) {
            QVERIFY(PostFixtureLine(e));
            TypeInto(e->Edit8, u"50"_s);
        }
        QWidget *named = e->Edit8;
        if (refusal == Refusal::Party)
            named = e->Box_Company;
        else if (refusal == Refusal::Lines)
            named = e->cxGDBTV_D1->treeView();

        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // The operator stands in the contact box when saving.
            FocusOn(e->Edit5);
            QString shown;
            CloseNextBox(this, key, &shown);
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(shown, message);
            QTRY_COMPARE(Focused(), named);
            QCOMPARE(QApplication::activeWindow(), &main);
            QCOMPARE(main.MdiArea->activeSubWindow(), sub);

            switch (refusal) {
            case Refusal::Party:
                // Down drops the customer picker down; Esc puts it away again.
                Press(Qt::Key_Down);
                QTRY_VERIFY(e->Box_Company->isDroppedDown());
                Press(Qt::Key_Escape);
                QTRY_VERIFY(!e->Box_Company->isDroppedDown());
                QTRY_COMPARE(Focused(), named);
                break;
            case Refusal::Lines:
                // Down in the empty grid starts the first line (after the last round: the
                // order must stay without lines until then).
                if (key == Qt::Key_Escape) {
                    Press(Qt::Key_Down);
                    QTRY_COMPARE(e->FDM_Detail1.recordCount(), 1);
                }
                break;
            case Refusal::NegativeActual:
                // The discount is typed over.
                Type(u"60"_s);
                QCOMPARE(e->Edit8->text(), u"60"_s);
                break;
            }
        }
        QCOMPARE(DataScalar(kind == 0 ? u"select count(*) from ss_sale"_s : u"select count(*) from ot_out"_s).toInt(),
                 0);
    }
};

QTEST_MAIN(TestRefusalFocus)
#include "tst_refusalfocus.moc"
