#include "platform/Ribbon.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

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
    return layout;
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
};

QTEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
