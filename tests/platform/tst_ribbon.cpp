#include "platform/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

RibbonCommand Button(const QString &tab, int group, const QString &caption, const QString &handler,
                     RibbonItemKind kind = RibbonItemKind::Large)
{
    RibbonCommand c;
    c.tab = tab;
    c.group = group;
    c.caption = caption;
    c.handler = handler;
    c.kind = kind;
    return c;
}

RibbonCommand MenuItem(const QString &caption, const QString &handler, bool separatorBefore = false,
                       const QKeySequence &shortcut = {})
{
    RibbonCommand c;
    c.caption = caption;
    c.handler = handler;
    c.kind = RibbonItemKind::MenuItem;
    c.separatorBefore = separatorBefore;
    c.shortcut = shortcut;
    return c;
}

// Two tabs; the second tab's groups are given out of order and mix large and small buttons.
RibbonLayout SampleLayout()
{
    using K = RibbonItemKind;
    RibbonLayout layout;
    layout.applicationCaption = QStringLiteral("系统");
    layout.startTab = QStringLiteral("工具");
    layout.commands = {
        MenuItem("公司信息", "B_S_ConCfgClick"),
        MenuItem("系统设置", "B_S_SysSetClick", true),
        MenuItem("离开锁定", "B_S_LockClick", false, QKeySequence(Qt::Key_F12)),
        MenuItem("退出系统", "B_S_Close2Click", true),
        Button("基础数据", 0, "系统字典", "B_B_BaseListClick"),
        Button("基础数据", 0, "计量单位", "B_B_UnitListClick"),
        Button("基础数据", 1, "客户目录", "B_B_CustomerListClick"),
        Button("工具", 1, "我的设置", "B_T_WdszClick"),
        Button("工具", 0, "刷新主键值", "B_T_SxzjzClick", K::Small),
        Button("工具", 0, "刷新首拼码", "B_T_SxspmClick", K::Small),
        Button("工具", 0, "刷新电脑时间", "B_T_SxdnsjClick", K::Small),
        Button("工具", 0, "安装目录", "B_T_AzmlClick", K::Small),
        Button("工具", 0, "备份数据", "B_T_BfsjClick"),
        Button("工具", 0, "计算器", "B_T_JsqClick", K::Small),
    };
    // The letters of the key tips, as a host would give them (initials of the readings).
    layout.keyTipLetters = [](const QString &caption) {
        static const QHash<QString, QString> initials{
            {"系统", "XT"}, {"基础数据", "JCSJ"}, {"工具", "GJ"}, {"公司信息", "GSXX"},
            {"系统设置", "XTSZ"}, {"离开锁定", "LKSD"}, {"退出系统", "TCXT"},
            {"系统字典", "XTZD"}, {"计量单位", "JLDW"}, {"客户目录", "KHML"},
            {"我的设置", "WDSZ"}, {"刷新主键值", "SXZJZ"}, {"刷新首拼码", "SXSPM"},
            {"刷新电脑时间", "SXDNSJ"}, {"安装目录", "AZML"}, {"备份数据", "BFSJ"},
            {"计算器", "JSQ"}};
        return initials.value(caption);
    };
    return layout;
}

// A window holding the ribbon above a text box that has the focus, as the main window holds it
// above its children.
struct Host {
    QMainWindow window;
    Ribbon *ribbon = new Ribbon;
    QLineEdit *edit = new QLineEdit;
    Host()
    {
        ribbon->build(SampleLayout());
        window.setMenuWidget(ribbon);
        window.setCentralWidget(edit);
        window.resize(800, 400);
        window.show();
    }
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        edit->setFocus();
        return QApplication::focusWidget() == edit;
    }
};

// Keys go where the operator's keys go: the open popup menu, else the focused widget.
QWidget *KeyTarget()
{
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                             : QApplication::focusWidget();
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(KeyTarget(), key, modifiers);
}

// The tips drawn at the moment, in alphabetical order.
QStringList ShownTips(QWidget *over)
{
    QStringList tips;
    for (QLabel *l : over->findChildren<QLabel *>("RibbonKeyTip")) {
        if (l->isVisible())
            tips << l->text();
    }
    tips.sort();
    return tips;
}

// Where the tip is drawn, in the coordinates of what it is drawn on.
QRect TipRect(QWidget *over, const QString &tip)
{
    for (QLabel *l : over->findChildren<QLabel *>("RibbonKeyTip")) {
        if (l->isVisible() && l->text() == tip)
            return l->geometry();
    }
    return {};
}

QStringList Captions(const QList<QToolButton *> &buttons)
{
    QStringList captions;
    for (QToolButton *b : buttons)
        captions << b->text();
    return captions;
}

} // namespace

class TestRibbon : public QObject
{
    Q_OBJECT
private slots:
    void tabsAndGroupsFollowTheCommandOrder()
    {
        Ribbon ribbon;
        ribbon.build(SampleLayout());
        QCOMPARE(ribbon.tabCaptions(), QStringList({"基础数据", "工具"}));
        QCOMPARE(ribbon.currentTab(), QStringLiteral("工具"));

        const QList<QWidget *> basic = ribbon.groups("基础数据");
        QCOMPARE(basic.size(), 2);
        QCOMPARE(Captions(basic[0]->findChildren<QToolButton *>()), QStringList({"系统字典", "计量单位"}));
        QCOMPARE(Captions(basic[1]->findChildren<QToolButton *>()), QStringList({"客户目录"}));

        // Group 0 of 工具 comes first although its first command is listed later.
        const QList<QWidget *> tools = ribbon.groups("工具");
        QCOMPARE(tools.size(), 2);
        QCOMPARE(Captions(tools[0]->findChildren<QToolButton *>()),
                 QStringList({"刷新主键值", "刷新首拼码", "刷新电脑时间", "安装目录", "备份数据", "计算器"}));
        QCOMPARE(Captions(tools[1]->findChildren<QToolButton *>()), QStringList({"我的设置"}));
        QVERIFY(ribbon.groups("帮助").isEmpty());
    }

    void largeAndSmallButtons()
    {
        Ribbon ribbon;
        ribbon.build(SampleLayout());
        QToolButton *large = ribbon.button("B_T_BfsjClick");
        QVERIFY(large);
        QCOMPARE(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(large->iconSize().height() > 16);
        QVERIFY(!large->icon().isNull());
        // The button keeps the control's name, the action the handler's.
        QCOMPARE(large->objectName(), QStringLiteral("B_T_Bfsj"));
        QCOMPARE(large->defaultAction(), ribbon.action("B_T_BfsjClick"));

        // Small buttons stack three to a column; a large button ends the column.
        auto column = [&](const char *handler) { return ribbon.button(handler)->parentWidget(); };
        QCOMPARE(ribbon.button("B_T_SxzjzClick")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(column("B_T_SxspmClick"), column("B_T_SxzjzClick"));
        QCOMPARE(column("B_T_SxdnsjClick"), column("B_T_SxzjzClick"));
        QVERIFY(column("B_T_AzmlClick") != column("B_T_SxzjzClick"));
        QVERIFY(column("B_T_JsqClick") != column("B_T_AzmlClick"));
        QCOMPARE(large->parentWidget(), ribbon.groups("工具")[0]);

        ribbon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
        const QWidget *smallColumn = column("B_T_SxzjzClick");
        QVERIFY(ribbon.button("B_T_SxspmClick")->y() > ribbon.button("B_T_SxzjzClick")->y());
        QVERIFY(ribbon.button("B_T_AzmlClick")->parentWidget()->x() > smallColumn->x());
        QCOMPARE(ribbon.button("B_T_AzmlClick")->y(), ribbon.button("B_T_SxzjzClick")->y());
    }

    void applicationMenu()
    {
        Ribbon ribbon;
        ribbon.build(SampleLayout());
        QCOMPARE(ribbon.applicationButton()->text(), QStringLiteral("系统"));
        QCOMPARE(ribbon.applicationButton()->menu(), ribbon.applicationMenu());

        QStringList items;
        for (QAction *a : ribbon.applicationMenu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"公司信息", "-", "系统设置", "离开锁定", "-", "退出系统"}));
        QVERIFY(!ribbon.button("B_S_LockClick")); // menu items have no ribbon button
        QCOMPARE(ribbon.applicationMenu()->actions().at(3), ribbon.action("B_S_LockClick"));
    }

    void triggeringReachesTheHandlerName()
    {
        Ribbon ribbon;
        ribbon.build(SampleLayout());
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);

        auto *byName = ribbon.findChild<QAction *>("B_B_CustomerListClick");
        QVERIFY(byName);
        QCOMPARE(byName, ribbon.action("B_B_CustomerListClick"));
        byName->trigger();
        ribbon.findChild<QAction *>("B_S_Close2Click")->trigger();

        ribbon.show();
        ribbon.setCurrentTab("基础数据");
        QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
        QTest::mouseClick(ribbon.button("B_B_UnitListClick"), Qt::LeftButton);

        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("B_B_CustomerListClick"));
        QCOMPARE(spy[1][0].toString(), QStringLiteral("B_S_Close2Click"));
        QCOMPARE(spy[2][0].toString(), QStringLiteral("B_B_UnitListClick"));
    }

    void shortcutWorksAnywhereInTheHostWindow()
    {
        QMainWindow window;
        auto *ribbon = new Ribbon;
        ribbon->build(SampleLayout());
        window.setMenuWidget(ribbon);
        auto *child = new QWidget;
        child->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(child);
        QSignalSpy spy(ribbon, &Ribbon::commandTriggered);

        QAction *lock = ribbon->action("B_S_LockClick");
        QCOMPARE(lock->shortcut(), QKeySequence(Qt::Key_F12));
        QCOMPARE(lock->shortcutContext(), Qt::WindowShortcut);

        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        child->setFocus();
        QTest::keyClick(child, Qt::Key_F12);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("B_S_LockClick"));
    }

    void rebuildReplacesEverything()
    {
        Ribbon ribbon;
        ribbon.build(SampleLayout());
        QPointer<QAction> old = ribbon.action("B_B_CustomerListClick");

        RibbonLayout other;
        other.commands = {Button("帮助", 0, "关于我们", "B_M_AboutClick"),
                          Button("帮助", 0, "重复", "B_M_AboutClick")};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("named twice"));
        ribbon.build(other);
        QVERIFY(old.isNull());
        QCOMPARE(ribbon.tabCaptions(), QStringList({"帮助"}));
        QCOMPARE(ribbon.currentTab(), QStringLiteral("帮助")); // no start tab: the first
        QCOMPARE(ribbon.findChildren<QAction *>("B_M_AboutClick").size(), 1);
        QCOMPARE(ribbon.action("B_M_AboutClick")->text(), QStringLiteral("关于我们"));
        QVERIFY(ribbon.applicationButton()->isHidden());
        QVERIFY(ribbon.applicationMenu()->isEmpty());
    }

    void assignKeyTips_data()
    {
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QStringList>("tips");
        QTest::newRow("first letters differ")
            << QStringList{"XT", "JCSJ", "YW", "ZK"} << QStringList{"X", "J", "Y", "Z"};
        // Sharing a first letter: both get two letters, so that typing it decides nothing.
        QTest::newRow("shared first letter")
            << QStringList{"CPFL", "CPML", "KHML", "DRCP", "DRKH"}
            << QStringList{"CP", "CM", "K", "DR", "DK"};
        QTest::newRow("same letters throughout")
            << QStringList{"AB", "AB", "AB"} << QStringList{"AB", "AA", "AC"};
        QTest::newRow("one letter only") << QStringList{"A", "A"} << QStringList{"AA", "AB"};
        QTest::newRow("case and signs") << QStringList{"a-b", "c d"} << QStringList{"A", "C"};
        QTest::newRow("digits count") << QStringList{"1A", "1B"} << QStringList{"1A", "1B"};
        // Nothing to go by: a letter no other item starts with.
        QTest::newRow("no letters")
            << QStringList{"", "ABC", "计算"} << QStringList{"B", "A", "C"};
        QTest::newRow("empty level") << QStringList{} << QStringList{};
    }

    void assignKeyTips()
    {
        QFETCH(QStringList, letters);
        QFETCH(QStringList, tips);
        QCOMPARE(AssignKeyTips(letters), tips);
    }

    void altShowsTipsAndTipsRunCommands()
    {
        Host host;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QVERIFY(ShownTips(&ribbon).isEmpty());

        Key(Qt::Key_Alt);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        QCOMPARE(ShownTips(&ribbon), QStringList({"G", "J", "X"}));
        QVERIFY(ribbon.isAncestorOf(QApplication::focusWidget()));
        // Each tip is drawn over its own item.
        QTabBar *bar = ribbon.findChild<QTabBar *>();
        const QRect firstTab(bar->mapTo(&ribbon, bar->tabRect(0).topLeft()), bar->tabRect(0).size());
        QVERIFY(firstTab.intersects(TipRect(&ribbon, "J")));
        QVERIFY(!firstTab.intersects(TipRect(&ribbon, "G")));
        const QRect appButton = ribbon.applicationButton()->geometry();
        QVERIFY(qAbs(TipRect(&ribbon, "X").center().x() - appButton.center().x()) <= 1);
        // Captions stay as they are.
        QCOMPARE(ribbon.tabCaptions(), QStringList({"基础数据", "工具"}));
        QCOMPARE(ribbon.applicationButton()->text(), QStringLiteral("系统"));

        Key(Qt::Key_J);
        QCOMPARE(ribbon.currentTab(), QStringLiteral("基础数据"));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Buttons);
        QCOMPARE(ShownTips(&ribbon), QStringList({"J", "K", "X"}));
        QCOMPARE(ribbon.button("B_B_UnitListClick")->text(), QStringLiteral("计量单位"));
        QToolButton *unit = ribbon.button("B_B_UnitListClick");
        QVERIFY(QRect(unit->mapTo(&ribbon, QPoint()), unit->size()).contains(TipRect(&ribbon, "J").center()));
        Key(Qt::Key_K);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("B_B_CustomerListClick"));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QVERIFY(ShownTips(&ribbon).isEmpty());
        QCOMPARE(QApplication::focusWidget(), host.edit);

        // Two-letter tips: the first letter leaves only the tips it starts, the second runs.
        Key(Qt::Key_Alt);
        Key(Qt::Key_G);
        QCOMPARE(ShownTips(&ribbon).size(), 7);
        Key(Qt::Key_S);
        QCOMPARE(ShownTips(&ribbon), QStringList({"SD", "SS", "SX"}));
        Key(Qt::Key_Q); // no tip: back to every tip of the level
        QCOMPARE(ShownTips(&ribbon).size(), 7);
        Key(Qt::Key_S);
        Key(Qt::Key_D);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[1][0].toString(), QStringLiteral("B_T_SxdnsjClick"));
        QCOMPARE(QApplication::focusWidget(), host.edit);

        // A disabled command stays disabled for the keys too.
        ribbon.action("B_T_WdszClick")->setEnabled(false);
        Key(Qt::Key_Alt);
        Key(Qt::Key_G);
        Key(Qt::Key_W);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
    }

    void onlyAnAltAloneOrF10ShowsTips()
    {
        Host host;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;

        // Alt held for another key is a modifier, not a tap.
        QTest::keyPress(host.edit, Qt::Key_Alt);
        QTest::keyClick(host.edit, Qt::Key_Down, Qt::AltModifier);
        QTest::keyRelease(host.edit, Qt::Key_Alt);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QTest::keyClick(host.edit, Qt::Key_X, Qt::AltModifier);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        host.edit->clear();

        Key(Qt::Key_F10);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        Key(Qt::Key_F10);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), host.edit);
        Key(Qt::Key_Alt);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        Key(Qt::Key_Alt);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), host.edit);

        // Typed text does not leak into the box while the tips show.
        Key(Qt::Key_Alt);
        Key(Qt::Key_Q);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        QCOMPARE(host.edit->text(), QString());
    }

    // A window's own Alt+letter (a label's buddy, a tick box) takes the key before any widget
    // sees it pressed: Alt was no tap, no tips show, and the next key reaches the control. The
    // letter may be a tab's tip as well ("X" is the menu's, "J" a tab's).
    void windowsAltLetterShowsNoTips_data()
    {
        QTest::addColumn<int>("letter");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::newRow("label's buddy") << int(Qt::Key_J) << "buddy" << "5";
        QTest::newRow("tick box") << int(Qt::Key_X) << "tick" << "x";
    }
    void windowsAltLetterShowsNoTips()
    {
        QFETCH(int, letter);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        Host host;
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *label = new QLabel("优惠金额(&J)：");
        auto *buddy = new QLineEdit("0");
        buddy->setObjectName("buddy");
        label->setBuddy(buddy);
        auto *tick = new QCheckBox("打印单据(&X)");
        tick->setObjectName("tick");
        layout->addWidget(label);
        layout->addWidget(buddy);
        layout->addWidget(tick);
        auto *box = new QLineEdit;
        layout->addWidget(box);
        host.window.setCentralWidget(page); // in place of the host's own box
        host.edit = box;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);
        auto *target = page->findChild<QWidget *>(control);

        // Alt down, the letter down and up, Alt up: four events, as the desktop sends them.
        QTest::keyPress(host.edit, Qt::Key_Alt);
        QTest::keyPress(host.edit, Qt::Key(letter), Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(letter), Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QVERIFY(ShownTips(&ribbon).isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), target);
        if (target == tick)
            QTRY_VERIFY(tick->isChecked());

        Key(Qt::Key(typed.at(0).toUpper().unicode()));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QVERIFY(!ribbon.applicationMenu()->isVisible());
        QVERIFY(spy.isEmpty());
        QCOMPARE(QApplication::focusWidget(), target);
        if (target == buddy)
            QCOMPARE(buddy->text(), typed);

        // Alt alone afterwards is a tap again.
        Key(Qt::Key_Alt);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        Key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), target);
    }

    void escStepsBackAndGivesTheFocusBack()
    {
        Host host;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);

        Key(Qt::Key_Alt);
        Key(Qt::Key_G);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Buttons);
        Key(Qt::Key_Escape);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        QCOMPARE(ShownTips(&ribbon), QStringList({"G", "J", "X"}));
        Key(Qt::Key_Escape);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QVERIFY(ShownTips(&ribbon).isEmpty());
        QCOMPARE(QApplication::focusWidget(), host.edit);
        QVERIFY(spy.isEmpty());

        // Typing goes to the box again.
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        QCOMPARE(host.edit->text(), QStringLiteral("ab"));

        // A click ends the tips as well.
        Key(Qt::Key_Alt);
        QTest::mouseClick(host.edit, Qt::LeftButton);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QVERIFY(ShownTips(&ribbon).isEmpty());
    }

    // The box left for the tips, its caret after the text or part of it selected: leaving the
    // tips by Esc or by a command gives it back as it was, so the next key goes on after the
    // text, or replaces only what was selected.
    void leavingTheTipsGivesTheBoxBackAsItWasLeft_data()
    {
        QTest::addColumn<bool>("command");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected");
        for (const bool command : {false, true}) {
            const char *way = command ? "a command" : "Esc";
            QTest::addRow("%s, caret after the text", way) << command << false << "abcXk";
            QTest::addRow("%s, part selected", way) << command << true << "akX";
        }
    }
    void leavingTheTipsGivesTheBoxBackAsItWasLeft()
    {
        QFETCH(bool, command);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        Host host;
        QVERIFY(host.ready());
        QTest::keyClicks(host.edit, "abcX");
        if (selected) {
            Key(Qt::Key_Left);
            Key(Qt::Key_Left, Qt::ShiftModifier);
            Key(Qt::Key_Left, Qt::ShiftModifier);
        }
        QSignalSpy spy(host.ribbon, &Ribbon::commandTriggered);
        Key(Qt::Key_Alt);
        QCOMPARE(host.ribbon->keyTipLevel(), KeyTipLevel::Tabs);
        if (command) {
            Key(Qt::Key_J);
            Key(Qt::Key_K);
            QCOMPARE(spy.size(), 1);
        } else {
            Key(Qt::Key_Escape);
        }
        QCOMPARE(host.ribbon->keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), host.edit);
        QCOMPARE(host.edit->selectedText(), selected ? QStringLiteral("bc") : QString());
        Key(Qt::Key_K);
        QCOMPARE(host.edit->text(), expected);
    }

    // The box that held the focus went while the tips showed (a cell editor closes when the
    // focus leaves it): leaving the tips gives the focus to its owner, never to nothing.
    void leavingTheTipsFocusesTheOwnerOfAGoneBox()
    {
        Host host;
        QVERIFY(host.ready());
        auto *cell = new QWidget;
        cell->setFocusPolicy(Qt::StrongFocus);
        auto *editor = new QLineEdit(cell);
        host.window.setCentralWidget(cell);
        QTRY_VERIFY(editor->isVisible());
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        Key(Qt::Key_Alt);
        QCOMPARE(host.ribbon->keyTipLevel(), KeyTipLevel::Tabs);
        delete editor;
        Key(Qt::Key_Escape);
        QCOMPARE(host.ribbon->keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), cell);
    }

    void arrowsTabAndEnter()
    {
        Host host;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);
        const auto focused = [] {
            auto *b = qobject_cast<QToolButton *>(QApplication::focusWidget());
            return b ? b->defaultAction()->objectName() : QString();
        };

        Key(Qt::Key_Alt);
        QCOMPARE(ribbon.currentTab(), QStringLiteral("工具"));
        Key(Qt::Key_Right); // wraps round to the first tab
        QCOMPARE(ribbon.currentTab(), QStringLiteral("基础数据"));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        Key(Qt::Key_Left);
        QCOMPARE(ribbon.currentTab(), QStringLiteral("工具"));

        Key(Qt::Key_Return); // into the tab's buttons
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Buttons);
        QCOMPARE(focused(), QStringLiteral("B_T_SxzjzClick"));
        Key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("B_T_SxspmClick"));
        // The focused button is drawn raised, the others flat.
        QVERIFY(!ribbon.button("B_T_SxspmClick")->autoRaise());
        QVERIFY(ribbon.button("B_T_SxzjzClick")->autoRaise());
        Key(Qt::Key_Backtab);
        Key(Qt::Key_Backtab); // wraps round to the last
        QCOMPARE(focused(), QStringLiteral("B_T_WdszClick"));
        QVERIFY(spy.isEmpty());
        Key(Qt::Key_Return);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("B_T_WdszClick"));
        QCOMPARE(QApplication::focusWidget(), host.edit);
        QVERIFY(ribbon.button("B_T_WdszClick")->autoRaise());

        // Left and Right on the buttons go to the next tab's buttons; Space runs.
        Key(Qt::Key_Alt);
        Key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("B_T_SxzjzClick"));
        Key(Qt::Key_Right);
        QCOMPARE(ribbon.currentTab(), QStringLiteral("基础数据"));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Buttons);
        QCOMPARE(ShownTips(&ribbon), QStringList({"J", "K", "X"}));
        Key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("B_B_UnitListClick"));
        Key(Qt::Key_Space);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[1][0].toString(), QStringLiteral("B_B_UnitListClick"));
        QCOMPARE(QApplication::focusWidget(), host.edit);
        // The buttons stay out of the window's own Tab chain.
        QCOMPARE(ribbon.button("B_B_UnitListClick")->focusPolicy(), Qt::NoFocus);
    }

    void applicationMenuByTips()
    {
        Host host;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);
        QMenu *menu = ribbon.applicationMenu();

        Key(Qt::Key_Alt);
        Key(Qt::Key_X);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Menu);
        QVERIFY(menu->isVisible());
        QCOMPARE(ShownTips(menu), QStringList({"G", "L", "T", "X"}));
        Key(Qt::Key_Escape); // back to the tabs, the menu closed
        QVERIFY(!menu->isVisible());
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::Tabs);
        QCOMPARE(ShownTips(&ribbon), QStringList({"G", "J", "X"}));

        Key(Qt::Key_X);
        Key(Qt::Key_T);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("B_S_Close2Click"));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QTRY_COMPARE(QApplication::focusWidget(), host.edit);

        // The menu's own keys go on working: Down to an item and Enter runs it.
        Key(Qt::Key_Alt);
        Key(Qt::Key_X);
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(spy.size(), 2);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QTRY_COMPARE(QApplication::focusWidget(), host.edit);
    }

    void shortcutWorksWhileTipsShow()
    {
        Host host;
        QVERIFY(host.ready());
        Ribbon &ribbon = *host.ribbon;
        QSignalSpy spy(&ribbon, &Ribbon::commandTriggered);
        Key(Qt::Key_Alt);
        Key(Qt::Key_G);
        Key(Qt::Key_F12);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("B_S_LockClick"));
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), host.edit);
        Key(Qt::Key_F12);
        QCOMPARE(spy.size(), 2);

        // A command run by other means (a click made from Enter elsewhere) ends the tips too.
        Key(Qt::Key_Alt);
        Key(Qt::Key_G);
        ribbon.button("B_T_JsqClick")->click();
        QCOMPARE(spy.size(), 3);
        QCOMPARE(ribbon.keyTipLevel(), KeyTipLevel::None);
        QCOMPARE(QApplication::focusWidget(), host.edit);
    }
};

QTEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
