// The order editor's own Alt keys in the main window, whose ribbon watches Alt everywhere: each
// reaches its control and wakes no key tips, so the next key goes where the operator types
// (a discount typed after Alt+Y is the one saved); Alt and F10 alone still show the tips.
#include "MainWindowKit.h"
#include "OutFixture.h"
#include "SalesFixture.h"

#include "frames/OrderHosts.h"
#include "platform/DropDownBox.h"
#include "platform/Ribbon.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AA_TwoQuery.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

namespace {

bool TipsShown(const Ribbon *ribbon)
{
    if (ribbon->keyTipLevel() != KeyTipLevel::None || ribbon->applicationMenu()->isVisible())
        return true;
    for (const QLabel *tip : ribbon->findChildren<QLabel *>(u"RibbonKeyTip"_s))
        if (tip->isVisible())
            return true;
    return false;
}

} // namespace

class TestEditorAltKeys : public QObject
{
    Q_OBJECT

    TFrm_Main *main = nullptr;
    TOrderEditor *e = nullptr;

    // The new sales order window of the main window, with its customer and one line of 20.
    void openSalesWindow()
    {
        main = new TFrm_Main;
        QVERIFY(ShowMain(*main));
        main->RunCommand(u"B_Y_NewShdClick"_s);
        QMdiSubWindow *sub = main->MdiArea->currentSubWindow();
        QVERIFY(sub);
        auto *host = qobject_cast<TFrm_AA_ModalAdd1 *>(sub->widget());
        QVERIFY(host);
        QTRY_VERIFY(Idle(host));
        e = host->editor();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        SetFixtureParty(e, 0);
        QVERIFY(PostFixtureLine(e));
        // Printing after the save is not what is tried here.
        e->CheckBox1->setChecked(false);
        FocusOn(e->Edit5);
    }

private slots:
    void init()
    {
        LogInSeller();
        RegisterSalesOpeners();
    }
    void cleanup()
    {
        delete main;
        main = nullptr;
        e = nullptr;
        ClearWindowOpeners();
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    // Alt+Y puts the operator in 优惠金额 (Y is also the tip of the ribbon's 业务 tab): the
    // digits typed next are the discount, and Alt+S saves it.
    void discountTypedAfterAltY()
    {
        TestHome home;
        AddFixtureOrder();
        openSalesWindow();
        Ribbon *ribbon = main->dxRibbon1;
        QVERIFY(ribbon->tabKeyTip(u"业务"_s) == u"Y"_s);

        Press(Qt::Key_Y, Qt::AltModifier);
        QVERIFY(!TipsShown(ribbon));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit8));
        Type(u"5"_s);
        QVERIFY(!TipsShown(ribbon));
        QCOMPARE(e->Edit8->text(), u"5"_s);

        home.answers = {false};   // not audited
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && !e->isSaving());
        QVERIFY(!TipsShown(ribbon));
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(DataScalar(u"select discamt from ss_sale where saleid<>%1"_s.arg(FixtureOrderId)).toDouble(),
                 5.0);
        QCOMPARE(DataScalar(u"select factamt from ss_sale where saleid<>%1"_s.arg(FixtureOrderId)).toDouble(),
                 15.0);
    }

    // 打印单据 and 打印样式 by their keys: reached, and a letter typed next runs no ribbon
    // command (X is the tip of the application menu).
    void printKeysShowNoTips_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::newRow("打印单据 Alt+P") << int(Qt::Key_P) << u"CheckBox1"_s;
        QTest::newRow("打印样式 Alt+T") << int(Qt::Key_T) << u"BoxPrintStyle"_s;
    }
    void printKeysShowNoTips()
    {
        QFETCH(int, key);
        QFETCH(QString, control);
        TestHome home;
        AddFixtureOrder();
        openSalesWindow();
        Ribbon *ribbon = main->dxRibbon1;
        QWidget *target = e->findChild<QWidget *>(control);
        QVERIFY(target);

        Press(Qt::Key(key), Qt::AltModifier);
        QVERIFY(!TipsShown(ribbon));
        QTRY_COMPARE(Focused(), target);
        if (target == e->CheckBox1)
            QTRY_VERIFY(e->CheckBox1->isChecked());
        Press(Qt::Key_X);
        QVERIFY(!TipsShown(ribbon));
        QCOMPARE(Focused(), target);
        QCOMPARE(QApplication::activeWindow(), main);
    }

    // Alt alone and F10 alone show the tips over the order window and put them away again;
    // the focus comes back where it was.
    void altOrF10AloneShowTips_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("F10") << int(Qt::Key_F10);
    }
    void altOrF10AloneShowTips()
    {
        QFETCH(int, key);
        TestHome home;
        AddFixtureOrder();
        openSalesWindow();
        Ribbon *ribbon = main->dxRibbon1;
        Press(Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit8));

        Press(Qt::Key(key));
        QCOMPARE(ribbon->keyTipLevel(), KeyTipLevel::Tabs);
        QVERIFY(TipsShown(ribbon));
        Press(Qt::Key(key));
        QVERIFY(!TipsShown(ribbon));
        QCOMPARE(Focused(), static_cast<QWidget *>(e->Edit8));
        Type(u"3"_s);
        QCOMPARE(e->Edit8->text(), u"3"_s);
    }
};

QTEST_MAIN(TestEditorAltKeys)
#include "tst_editoraltkeys.moc"
