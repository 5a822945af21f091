// The main window's ribbon by keyboard alone: Alt, a tab's key tip, a button's key tip.
#include "platform/Prompts.h"
#include "platform/Ribbon.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/MainCommands.h"
#include "shell/SettingsDialogs.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Keys go where the operator's keys go: the open popup menu, else the focused widget.
QWidget *KeyTarget()
{
    // The popup is asked first because opening a menu need not move the widget focus, so
    // focusWidget() alone could name a widget behind it. With neither a popup nor a focused widget
    // the result is null, which openMain() rules out before its tests type.
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                             : QApplication::focusWidget();
}

void Key(Qt::Key key)
{
    // The target is looked up anew for each key, since the key before may have opened a menu or
    // moved the focus.
    QTest::keyClick(KeyTarget(), key);
}

// Alt alone: a press and a release with nothing between.
void Alt()
{
    Key(Qt::Key_Alt);
}

// A tip typed letter by letter.
void TypeTip(const QString &tip)
{
    // The cast works because Qt gives the keys A to Z the codes of the capital letters: 'Y' is
    // 0x59 and so is Qt::Key_Y. A tip in small letters would match no letter key.
    for (const QChar c : tip)
        Key(Qt::Key(c.unicode()));
}

// The tips of the first level and of each tab and of the menu, as they were assigned.
QList<QStringList> TipLevels(const Ribbon &ribbon)
{
    // The order is fixed: the first level, then one list per tab in the order of tabCaptions(),
    // then the menu. tipsAreUniquePerLevel() counts on it.
    QList<QStringList> levels;
    QStringList top{ribbon.applicationKeyTip()};
    for (const QString &tab : ribbon.tabCaptions())
        top << ribbon.tabKeyTip(tab);
    levels << top;
    QHash<QString, QStringList> byTab;
    QStringList menu;
    for (const MainCommand &c : MainCommands()) {
        // A command without a tab sits in the application menu.
        if (c.tab.isEmpty())
            menu << ribbon.keyTip(c.handler.toString());
        else
            byTab[c.tab.toString()] << ribbon.keyTip(c.handler.toString());
    }
    // The hash has no order, so the captions are walked again. A tab without commands still adds
    // an empty list, which keeps the count at tabs plus two.
    for (const QString &tab : ribbon.tabCaptions())
        levels << byTab.value(tab);
    levels << menu;
    return levels;
}

// The state is put together by hand, so a test can be either kind of operator without going
// through the login dialog.
LoginState Operator(bool admin)
{
    LoginState s;
    s.operatorName = admin ? u"admin"_s : u"张三"_s;
    s.role = admin ? AdminRoleText : OtherRoleText;
    s.staffId = 1;
    return s;
}

// Empty when no child window is current, so a comparison with a caption fails with a message
// instead of following a null pointer.
QString CurrentChild(const TFrm_Main &main)
{
    QMdiSubWindow *sub = main.MdiArea->currentSubWindow();
    return sub && sub->widget() ? sub->widget()->windowTitle() : QString();
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// row gets a new home folder and a new set of window openers. Tests that need the main window call
// openMain() themselves.
class TestRibbonKeys : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // Null in tests that never call openMain(); deleting it in cleanup() then does nothing.
    TFrm_Main *main = nullptr;
    QLineEdit *childEdit = nullptr; // the text box of the stand-in "客户目录"

    // Logs in, makes and shows the main window as start-up does, and waits for its load.
    void openMain(bool admin)
    {
        // The login state is set before the window is made, so that the constructor and the load
        // already find the operator.
        ApplyLoginState(Operator(admin));
        main = new TFrm_Main;
        main->resize(1200, 800);
        main->show();
        // Until the window is active, focusWidget() may be null and the keys would have no target.
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTRY_VERIFY(main->LockTM->isActive());
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(main->isEnabled());
        QVERIFY(KeyTarget() && KeyTarget()->window() == main);
    }

private slots:
    void init()
    {
        home = new TestHome;
        // Clearing comes before registering, or it would take the settings dialogs away again.
        ClearWindowOpeners();
        RegisterSettingsDialogs();
        // The list and query windows live in higher folders; stand-ins with their captions.
        const struct { const char16_t *windowClass, *caption; } children[] = {
            {u"TFrm_XT_Welcome", u"导航窗口"},
            {u"TFrm_AA_ModalAdd1", u"业务开单"},
            {u"TFrm_SS_SaleQuery1", u"业务查询"},
            {u"TFrm_AC_ChargeQuery1", u"业务收款"},
            {u"TFrm_AC_ChargeQuery2", u"收付款查询"},
            {u"TFrm_RE_AL_MonthTotal1", u"月度汇总统计"},
        };
        for (const auto &c : children) {
            const QString caption = QString::fromUtf16(c.caption);
            // The caption is captured by value because the opener runs long after this loop has
            // ended.
            RegisterChildOpener(QString::fromUtf16(c.windowClass),
                                [caption](QWidget *) { return new TChildForm(caption); });
        }
        // The text box of the test before was deleted with its window, so the pointer must not
        // carry over.
        childEdit = nullptr;
        RegisterChildOpener(u"TFrm_AA_CustomerList"_s, [this](QWidget *) {
            auto *form = new TChildForm(u"客户目录"_s);
            childEdit = new QLineEdit(form);
            (new QVBoxLayout(form))->addWidget(childEdit);
            return form;
        });
    }

    void cleanup()
    {
        // Workers have to end before the main window they may report to is deleted, and the window
        // goes before the home folder.
        QVERIFY(WaitForAllWorkers(5000));
        delete main;
        main = nullptr;
        ClearWindowOpeners();
        // This global outlives the window and would otherwise tell the next test that someone is
        // logged in.
        LoginSucceeded = false;
        delete home;
        home = nullptr;
    }

    // Every command of the ribbon, by its two tips alone.
    void everyCommandByTips_data()
    {
        // The row name joins caption and handler, so a failing row points at one command even
        // where two share a caption.
        QTest::addColumn<QString>("handler");
        for (const MainCommand &c : MainCommands())
            QTest::newRow(qUtf8Printable(c.caption.toString() + u' ' + c.handler.toString()))
                << c.handler.toString();
    }

    void everyCommandByTips()
    {
        QFETCH(QString, handler);
        const MainCommand *command = FindMainCommand(handler);
        QMainWindow window;
        // The ribbon stands in a bare window here. The spy catches the signal, and no command has
        // to open anything.
        auto *ribbon = new Ribbon;
        ribbon->build(MainRibbonLayout());
        window.setMenuWidget(ribbon);
        auto *edit = new QLineEdit;
        window.setCentralWidget(edit);
        window.resize(1200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The text box gets the focus first, so the last check can see it come back.
        edit->setFocus();
        QSignalSpy spy(ribbon, &Ribbon::commandTriggered);

        // A menu command is reached through the application tip, any other through the tip of its
        // tab.
        const QString first = command->tab.isEmpty() ? ribbon->applicationKeyTip()
                                                     : ribbon->tabKeyTip(command->tab.toString());
        const QString second = ribbon->keyTip(handler);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        Alt();
        TypeTip(first);
        QCOMPARE(ribbon->keyTipLevel(),
                 command->tab.isEmpty() ? KeyTipLevel::Menu : KeyTipLevel::Buttons);
        TypeTip(second);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), handler);
        QCOMPARE(ribbon->keyTipLevel(), KeyTipLevel::None);
        // Retried instead of asked once, so that a focus which returns through the event loop also
        // passes.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    void tipsAreUniquePerLevel()
    {
        Ribbon ribbon;
        ribbon.build(MainRibbonLayout());
        const QList<QStringList> levels = TipLevels(ribbon);
        // With the seven tabs expected at the end of this test, that is 7 + 2 = 9 lists: the first
        // level, seven tabs and the menu.
        QCOMPARE(levels.size(), ribbon.tabCaptions().size() + 2);
        for (const QStringList &tips : levels) {
            for (const QString &tip : tips) {
                QVERIFY2(tip.size() == 1 || tip.size() == 2, qUtf8Printable(tips.join(u',')));
                // Unique, and none the start of another, so each is whole once typed.
                for (const QString &other : tips) {
                    // Addresses are compared, not texts: a tip is left out only against itself,
                    // and two equal tips still fail because each starts with the other. "Y" beside
                    // "YW" in one list would fail too, as "Y" would already be complete before the
                    // W.
                    if (&other != &tip)
                        QVERIFY2(!other.startsWith(tip), qUtf8Printable(tips.join(u',')));
                }
            }
        }
        // The first level: the application menu, then the tabs, each from its reading.
        QCOMPARE(levels.first(), QStringList({"X", "J", "Y", "Z", "T", "G", "C", "B"}));
    }

    // From the main window after the login, as an operator opens the windows of a day.
    void windowsOpenByTips_data()
    {
        // The tips are written out here instead of being asked of the ribbon, so a changed
        // assignment shows up as a failure. Levels are independent of each other: "Y" is a tab's
        // tip in the first row and a button's tip in the third.
        QTest::addColumn<QString>("tabTip");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("caption");
        QTest::newRow("业务开单") << "Y" << "YW" << u"业务开单"_s;
        QTest::newRow("业务查询") << "Y" << "YC" << u"业务查询"_s;
        QTest::newRow("业务收款") << "Z" << "Y" << u"业务收款"_s;
        QTest::newRow("收付款查询") << "Z" << "SF" << u"收付款查询"_s;
        QTest::newRow("月度汇总统计") << "T" << "YD" << u"月度汇总统计"_s;
    }

    void windowsOpenByTips()
    {
        QFETCH(QString, tabTip);
        QFETCH(QString, tip);
        QFETCH(QString, caption);
        openMain(true);
        Ribbon *ribbon = main->dxRibbon1;
        Alt();
        TypeTip(tabTip);
        TypeTip(tip);
        QCOMPARE(ribbon->keyTipLevel(), KeyTipLevel::None);
        // The window must be the one in front, not just open somewhere in the area.
        QCOMPARE(CurrentChild(*main), caption);
        QVERIFY(main->FindChildWindow(caption));
        // An administrator must get through without any message.
        QVERIFY(home->infos.isEmpty());
    }

    void systemSettingsOpensByTips()
    {
        openMain(true);
        QString title;
        // The handler has to be in place before the tips are typed, because the last letter does
        // not return while the dialog is open. Escape is what ends the dialog and lets the test go
        // on.
        OnModal<QDialog>(this, [&](QDialog *dialog) {
            title = dialog->windowTitle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        Alt();
        TypeTip(u"X"_s);
        QVERIFY(main->dxRibbon1->applicationMenu()->isVisible());
        TypeTip(u"XT"_s); // returns once the dialog has closed
        QCOMPARE(title, u"系统设置"_s);
        QCOMPARE(main->dxRibbon1->keyTipLevel(), KeyTipLevel::None);
        QVERIFY(!main->dxRibbon1->applicationMenu()->isVisible());
    }

    // The keys check the operator's rights and say so exactly as a click does.
    void refusalsAsAClick()
    {
        openMain(false);
        Alt();
        TypeTip(u"Y"_s);
        // The same two tips open the query window for an administrator in windowsOpenByTips();
        // here only the operator differs.
        TypeTip(u"YC"_s);
        QCOMPARE(home->infos,
                 QStringList(u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->"
                             u"员工资料->业务查询中添加【浏览】权限！"_s));
        QVERIFY(!main->FindChildWindow(u"业务查询"_s));
        // Alt has to work again straight after a refusal. The messages add up in the home, so the
        // second one is at index 1.
        Alt();
        TypeTip(u"X"_s);
        TypeTip(u"XT"_s);
        QCOMPARE(home->infos.size(), 2);
        QCOMPARE(home->infos[1],
                 u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->"
                 u"员工资料中勾选管理员标志！"_s);
    }

    void escGivesTheFocusBack()
    {
        openMain(true);
        Alt();
        // The tips are asked of the ribbon here because this test is about the focus, not about
        // the letters.
        TypeTip(main->dxRibbon1->tabKeyTip(u"基础数据"_s));
        TypeTip(main->dxRibbon1->keyTip(u"B_B_CustomerListClick"_s));
        QVERIFY(childEdit);
        QTRY_COMPARE(CurrentChild(*main), u"客户目录"_s);
        childEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), childEdit);

        Alt();
        // Alt has taken the focus out of the text box and into the ribbon; otherwise the Escape
        // below would prove nothing.
        QVERIFY(main->dxRibbon1->isAncestorOf(QApplication::focusWidget()));
        Key(Qt::Key_Escape);
        QCOMPARE(main->dxRibbon1->keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), childEdit);

        // Two levels down, two steps back.
        Alt();
        TypeTip(u"T"_s);
        // A Tab in between must neither add a step nor cost one: the first Escape goes from the
        // buttons to the tabs, the second leaves the tips.
        Key(Qt::Key_Tab);
        Key(Qt::Key_Escape);
        QCOMPARE(main->dxRibbon1->keyTipLevel(), KeyTipLevel::Tabs);
        Key(Qt::Key_Escape);
        QCOMPARE(main->dxRibbon1->keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), childEdit);
        // Typing shows that the text box really takes keys again, beyond being named as the
        // focused widget.
        QTest::keyClicks(QApplication::focusWidget(), "ok");
        QCOMPARE(childEdit->text(), u"ok"_s);
    }

    // Pictures of the tips on the main window, kept for a look by eye.
    void picturesOfTheTips()
    {
        openMain(true);
        // The file names are fixed, so each run replaces the pictures of the last. Only the saving
        // is checked, not what the pictures show.
        const QDir dir(QDir::tempPath());
        Alt();
        QVERIFY(main->grab().save(dir.filePath(u"ribbon-keytips-tabs.png"_s)));
        TypeTip(u"T"_s);
        QVERIFY(main->grab().save(dir.filePath(u"ribbon-keytips-buttons.png"_s)));
        // One Escape goes back to the level of the tabs, where X is read as the tip of the
        // application menu.
        Key(Qt::Key_Escape);
        TypeTip(u"X"_s);
        QMenu *menu = main->dxRibbon1->applicationMenu();
        QVERIFY(menu->isVisible());
        QVERIFY(menu->grab().save(dir.filePath(u"ribbon-keytips-menu.png"_s)));
        // The first Escape leaves the menu, the second the level of the tabs.
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        QCOMPARE(main->dxRibbon1->keyTipLevel(), KeyTipLevel::None);
    }
};

QTEST_MAIN(TestRibbonKeys)
#include "tst_ribbonkeys.moc"
