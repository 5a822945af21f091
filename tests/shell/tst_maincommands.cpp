/*
 * Checks the main window's command table from four sides: the table against its own rules,
 * selected rows against literal values, the ribbon built from the layout, and what a command does
 * to window kinds and setup values. The handler name ties these together: FindMainCommand looks a
 * row up by it, and the built ribbon uses it as the object name of the action. A change to the
 * captions or their order in the ribbon therefore has to be repeated in the expectations here. The
 * window-kind test writes to program-wide variables and sets them to 0 at its end.
 */
#include "shell/MainCommands.h"

#include "shared/KVZ63Clt.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

// These let the three enums serve as column types of the test data. The macro has to stand at
// global scope, outside the namespace below.
Q_DECLARE_METATYPE(RightCheck)
Q_DECLARE_METATYPE(OpenAs)
Q_DECLARE_METATYPE(WindowKind)

namespace {

// A tab's groups as "a,b|c,d", read from the ribbon as built.
QString GroupsText(const Ribbon &ribbon, const QString &tab)
{
    // findChildren searches the whole group and lists the buttons in the order of the object tree,
    // so the text shows their order as well as their captions. A group without buttons still adds
    // an empty part.
    QStringList groups;
    for (QWidget *group : ribbon.groups(tab)) {
        QStringList captions;
        for (QToolButton *b : group->findChildren<QToolButton *>())
            captions << b->text();
        groups << captions.join(',');
    }
    return groups.join('|');
}

} // namespace

class TestMainCommands : public QObject
{
    Q_OBJECT
private slots:
    void tableIsConsistent()
    {
        // Seven digits: 01, a three-digit module, then 02 or 03. In 0100902 the module is 009, in
        // 0103403 it is 034. The pattern admits modules 000 to 036, so it is the count after the
        // loop that fixes how many codes are in use.
        static const QRegularExpression operationCode(QStringLiteral("^01(0[0-2][0-9]|03[0-6])0[23]$"));
        QSet<QString> handlers, codes, childCaptions;
        for (const MainCommand &c : MainCommands()) {
            const QString name = c.handler.toString();
            QVERIFY2(!c.caption.isEmpty() && !name.isEmpty(), qPrintable(name));
            QVERIFY2(!handlers.contains(name), qPrintable("handler twice: " + name));
            handlers << name;
            // Compares addresses: the lookup has to return this very row, not a copy with equal
            // content. MainCommands() must therefore hand out the same storage on each call.
            QCOMPARE(FindMainCommand(c.handler), &c);

            // A menu item has no tab and a negative group; a row of another kind has a tab and a
            // group from 0 up. Comparing with inMenu tests both directions at once.
            const bool inMenu = c.kind == RibbonItemKind::MenuItem;
            QVERIFY2(inMenu == c.tab.isEmpty() && inMenu == (c.group < 0), qPrintable(name));

            // A right code and its module name go together, and only with an operation check.
            const bool operation = c.check == RightCheck::Operation;
            QVERIFY2(operation == !c.rightCode.isEmpty(), qPrintable(name));
            QVERIFY2(operation == !c.refusalName.isEmpty(), qPrintable(name));
            if (operation) {
                QVERIFY2(operationCode.match(c.rightCode).hasMatch(), qPrintable(name));
                QVERIFY2(!codes.contains(c.rightCode.toString()), qPrintable(name));
                codes << c.rightCode.toString();
            }

            // Children are found by caption, so each has its own, the one of its button.
            if (c.openAs == OpenAs::Child) {
                QCOMPARE(c.windowCaption, c.caption);
                QVERIFY2(!childCaptions.contains(c.windowCaption.toString()), qPrintable(name));
                childCaptions << c.windowCaption.toString();
            } else {
                QVERIFY2(c.windowCaption.isEmpty(), qPrintable(name));
                // Window kinds are set only when a child is created.
                QVERIFY2(c.windowKind == WindowKind::None, qPrintable(name));
            }
            // A window class is named exactly when the command opens a window. Setup values belong
            // to modal windows only; child windows get their variant through windowKind instead.
            QVERIFY2((c.openAs == OpenAs::Action) == c.window.isEmpty(), qPrintable(name));
            QVERIFY2(c.setup.isEmpty() || c.openAs == OpenAs::Modal, qPrintable(name));
        }
        QCOMPARE(codes.size(), 34); // modules 001 to 034
        QVERIFY(!FindMainCommand(u"B_B_NoSuchClick"));
        QVERIFY(!FindMainCommand(u""));
    }

    void ribbonLayout_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("groups");
        // The order counts: moving a button within its group, or to another group, changes the
        // text expected here.
        QTest::newRow("基础数据") << "基础数据"
            << "系统字典,计量单位|部门目录,员工目录|产品分类,产品目录,导入产品"
               "|客户分类,客户目录,导入客户|外协分类,外协目录,导入外协|退出系统";
        QTest::newRow("业务") << "业务" << "业务开单,业务查询|外协开单,外协查询";
        QTest::newRow("账款") << "账款" << "业务收款,外协付款,收入单,开支单|收付款查询";
        QTest::newRow("统计") << "统计"
            << "业务对账明细,业务汇总统计,员工业务统计|外协对账明细,外协汇总统计,员工外协统计"
               "|财务收支明细,月度汇总统计";
        QTest::newRow("工具") << "工具"
            << "我的设置,打印配置|备份数据,恢复数据,压缩数据|刷新主键值,刷新首拼码,刷新电脑时间"
               "|安装目录,错误日志,计算器";
        QTest::newRow("窗口") << "窗口" << "层叠,平铺,排列图标,全部关闭,全部最小化";
        QTest::newRow("帮助") << "帮助" << "在线升级,升级日志,自述文件|官方网站|关于我们";
    }
    void ribbonLayout()
    {
        QFETCH(QString, tab);
        QFETCH(QString, groups);
        Ribbon ribbon;
        ribbon.build(MainRibbonLayout());
        // The tab list does not depend on the data row. It also catches a tab that was added to
        // the layout without a row above.
        QCOMPARE(ribbon.tabCaptions(),
                 QStringList({"基础数据", "业务", "账款", "统计", "工具", "窗口", "帮助"}));
        QCOMPARE(GroupsText(ribbon, tab), groups);
        // property() gives an invalid value for a name that was not set, and that converts to an
        // empty string. A group passes with an empty caption as well as with none.
        for (QWidget *group : ribbon.groups(tab))
            QCOMPARE(group->property("groupCaption").toString(), QString());
    }

    void builtRibbon()
    {
        Ribbon ribbon;
        ribbon.build(MainRibbonLayout());
        QCOMPARE(ribbon.currentTab(), QStringLiteral("基础数据"));
        QCOMPARE(ribbon.applicationButton()->text(), QStringLiteral("系统"));
        // The actions are found by the ending Click of their object names. Buttons and menu items
        // both count, so a command that the layout leaves out or adds twice changes the number.
        QCOMPARE(ribbon.findChildren<QAction *>(QRegularExpression("Click$")).size(),
                 qsizetype(MainCommands().size()));

        // A dash stands for each separator, so the comparison covers the grouping of the menu and
        // not just its items.
        QStringList menu;
        for (QAction *a : ribbon.applicationMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, QStringList({"公司信息", "-", "系统设置", "系统日志", "-", "更改登陆密码",
                                    "更换操作员", "离开锁定", "-", "退出系统"}));

        // Only the lock has a key.
        for (QAction *a : ribbon.findChildren<QAction *>(QRegularExpression("Click$"))) {
            QCOMPARE(a->shortcut(), a->objectName() == "B_S_LockClick" ? QKeySequence(Qt::Key_F12)
                                                                       : QKeySequence());
        }
        // 退出系统 is both a button and a menu item, with a handler each.
        QCOMPARE(ribbon.action("B_B_Close1Click")->text(), QStringLiteral("退出系统"));
        QCOMPARE(ribbon.action("B_S_Close2Click")->text(), QStringLiteral("退出系统"));
        QCOMPARE(ribbon.button("B_T_CwrzClick")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(ribbon.button("B_B_CustomerListClick")->toolButtonStyle(),
                 Qt::ToolButtonTextUnderIcon);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<RightCheck>("check");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<OpenAs>("openAs");
        QTest::addColumn<QString>("window");
        using R = RightCheck;
        using O = OpenAs;
        // Rows with an operation check carry a code and a refusal name. Rows with no check or an
        // administrator check leave both empty, as tableIsConsistent demands.
        QTest::newRow("客户目录") << "B_B_CustomerListClick" << "客户目录" << R::Operation
            << "0100902" << "客户目录" << O::Child << "TFrm_AA_CustomerList";
        QTest::newRow("外协目录") << "B_B_HouseListClick" << "外协目录" << R::Operation
            << "0101202" << "外协目录" << O::Child << "TFrm_AA_ProviderList";
        QTest::newRow("系统字典") << "B_B_BaseListClick" << "系统字典" << R::Operation
            << "0100102" << "系统字典" << O::Modal << "TFrm_AA_BaseList";
        QTest::newRow("产品分类") << "B_B_ChargeTypeClick" << "产品分类" << R::Operation
            << "0100502" << "产品分类" << O::Modal << "TFrm_Clt_TreeList";
        QTest::newRow("导入产品") << "dxBarLargeButton1Click" << "导入产品" << R::Operation
            << "0100703" << "导入产品" << O::Modal << "TFrm_AA_InputData1";
        // This command and the next open the same window class. The window kind tells them apart,
        // 0 here and 1 for 外协开单, which windowKinds checks.
        QTest::newRow("业务开单") << "B_Y_NewShdClick" << "业务开单" << R::Operation
            << "0101402" << "业务开单" << O::Child << "TFrm_AA_ModalAdd1";
        QTest::newRow("外协开单") << "B_Y_BillMxTjClick" << "外协开单" << R::Operation
            << "0101602" << "外协开单" << O::Child << "TFrm_AA_ModalAdd1";
        QTest::newRow("开支单") << "dxBarLargeButton7Click" << "开支单" << R::Operation
            << "0102102" << "开支单" << O::Modal << "TFrm_AC_ChargeEdit2";
        QTest::newRow("月度汇总统计") << "dxBarLargeButton14Click" << "月度汇总统计"
            << R::Operation << "0103002" << "月度汇总统计" << O::Child << "TFrm_RE_AL_MonthTotal1";
        QTest::newRow("备份数据") << "B_T_BfsjClick" << "备份数据" << R::Operation
            << "0103203" << "备份数据" << O::Action << "";
        // The refusal name is a field of its own: here and in the next row it has the caption's
        // words in another order.
        QTest::newRow("恢复数据") << "B_T_HfsjClick" << "恢复数据" << R::Operation
            << "0103303" << "数据恢复" << O::Action << "";
        QTest::newRow("压缩数据") << "B_T_YssjClick" << "压缩数据" << R::Operation
            << "0103403" << "数据压缩" << O::Action << "";
        QTest::newRow("我的设置") << "B_T_WdszClick" << "我的设置" << R::None
            << "" << "" << O::Modal << "TFrm_Clt_MyCfg";
        QTest::newRow("刷新电脑时间") << "B_T_SxdnsjClick" << "刷新电脑时间" << R::None
            << "" << "" << O::Action << "";
        QTest::newRow("升级日志") << "B_M_UpdatelogClick" << "升级日志" << R::None
            << "" << "" << O::Child << "TFrm_Clt_UpdateLog";
        QTest::newRow("公司信息") << "B_S_ConCfgClick" << "公司信息" << R::Administrator
            << "" << "" << O::Modal << "TFrm_Clt_UserInfo";
        QTest::newRow("系统设置") << "B_S_SysSetClick" << "系统设置" << R::Administrator
            << "" << "" << O::Modal << "TFrm_Clt_SysCfg";
        QTest::newRow("系统日志") << "B_S_SysLogClick" << "系统日志" << R::Administrator
            << "" << "" << O::Child << "TFrm_Clt_SysLog";
        QTest::newRow("离开锁定") << "B_S_LockClick" << "离开锁定" << R::None
            << "" << "" << O::Action << "";
    }
    void commands()
    {
        QFETCH(QString, handler);
        QFETCH(QString, caption);
        QFETCH(RightCheck, check);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        QFETCH(OpenAs, openAs);
        QFETCH(QString, window);
        const MainCommand *c = FindMainCommand(handler);
        QVERIFY(c);
        QCOMPARE(c->caption.toString(), caption);
        QCOMPARE(c->check, check);
        QCOMPARE(c->rightCode.toString(), code);
        QCOMPARE(c->refusalName.toString(), refusal);
        QCOMPARE(c->openAs, openAs);
        QCOMPARE(c->window.toString(), window);
    }

    // The welcome page calls these handlers by name.
    void welcomePageHandlersExist()
    {
        const std::pair<const char16_t *, const char16_t *> links[] = {
            {u"B_B_ChargeListClick", u"产品目录"}, {u"B_B_CustomerListClick", u"客户目录"},
            {u"B_B_HouseListClick", u"外协目录"}, {u"B_Y_NewShdClick", u"业务开单"},
            {u"dxBarLargeButton2Click", u"业务收款"}, {u"B_Y_BillCxClick", u"业务查询"},
            {u"B_Y_BillMxTjClick", u"外协开单"}, {u"dxBarLargeButton5Click", u"业务对账明细"},
            {u"B_S_SysSetClick", u"系统设置"}, {u"B_T_WdszClick", u"我的设置"},
            {u"B_T_DypzClick", u"打印配置"},
        };
        // The caption is checked along with the handler, since a handler that now stood for a
        // different command would send the link to the wrong place.
        for (const auto &[handler, caption] : links) {
            const MainCommand *c = FindMainCommand(QStringView(handler));
            QVERIFY2(c, qPrintable(QStringView(handler).toString()));
            QCOMPARE(c->caption, QStringView(caption));
        }
    }

    void windowKinds_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<int>("value");
        // In these pairs 0 stands for the 业务 side and 1 for the 外协 side, so two commands can share
        // a window kind. The last row covers a command without one.
        QTest::newRow("业务开单") << "B_Y_NewShdClick" << WindowKind::NewBill << 0;
        QTest::newRow("外协开单") << "B_Y_BillMxTjClick" << WindowKind::NewBill << 1;
        QTest::newRow("业务收款") << "dxBarLargeButton2Click" << WindowKind::ChargeQuery << 0;
        QTest::newRow("外协付款") << "dxBarLargeButton4Click" << WindowKind::ChargeQuery << 1;
        QTest::newRow("外协对账明细") << "dxBarLargeButton8Click" << WindowKind::Statement << 1;
        QTest::newRow("业务汇总统计") << "dxBarLargeButton10Click" << WindowKind::CompanyTotals << 0;
        QTest::newRow("外协汇总统计") << "dxBarLargeButton11Click" << WindowKind::CompanyTotals << 1;
        QTest::newRow("员工外协统计") << "dxBarLargeButton13Click" << WindowKind::StaffStats << 1;
        QTest::newRow("财务收支明细") << "dxBarLargeButton9Click" << WindowKind::None << 0;
    }
    void windowKinds()
    {
        QFETCH(QString, handler);
        QFETCH(WindowKind, kind);
        QFETCH(int, value);
        const MainCommand *c = FindMainCommand(handler);
        QVERIFY(c);
        QCOMPARE(c->windowKind, kind);

        // The variables are program-wide. They are filled with 7 because no row expects that
        // value, so an untouched one can be told from one set to 0 or 1.
        int *all[] = {&NewBillKind, &ChargeQueryKind, &StatementKind, &CompanyTotalsKind,
                      &StaffStatsKind};
        for (int *v : all)
            *v = 7;
        ApplyWindowKind(*c);
        // Only the variable that belongs to the kind may change. For 外协开单 the target of NewBill
        // becomes 1 and the other four stay at 7.
        for (int *v : all)
            QCOMPARE(*v, v == WindowKindTarget(kind) ? value : 7);
        for (int *v : all)
            *v = 0;
    }

    void setupOfModalWindows()
    {
        // Here the whole map is compared, so a missing, changed or additional key fails. The
        // checks after it look at one key each.
        const QMap<QString, QString> tree = SetupValues(*FindMainCommand(u"B_B_CustomerTypeClick"));
        QCOMPARE(tree, (QMap<QString, QString>{{"PickMode", "0"},
                                               {"KeyFieldName", "customertypeid"},
                                               {"TableName", "aa_customertype"},
                                               {"Caption", "客户分类"}}));
        QCOMPARE(SetupValues(*FindMainCommand(u"B_B_GoodsTypeClick")).value("TableName"),
                 QStringLiteral("aa_providertype"));
        QCOMPARE(SetupValues(*FindMainCommand(u"dxBarLargeButton6Click")).value("BillType"),
                 QStringLiteral("0"));
        QCOMPARE(SetupValues(*FindMainCommand(u"dxBarLargeButton7Click")).value("BillType"),
                 QStringLiteral("1"));
        QVERIFY(SetupValues(*FindMainCommand(u"B_B_CustomerListClick")).isEmpty());

        // The three imports differ by kind only, and pause the idle lock.
        const char16_t *imports[] = {u"dxBarLargeButton1Click", u"B_B_CustomerInputClick",
                                     u"B_B_Input_GoodsClick"};
        // The position in the array is the expected kind, so the order of the three names matters.
        // It is compared as text because setup values are strings.
        for (int i = 0; i < 3; ++i) {
            const MainCommand *c = FindMainCommand(QStringView(imports[i]));
            QCOMPARE(SetupValues(*c).value("ImportKind"), QString::number(i));
            QVERIFY(c->pausesIdleLock);
        }
        // Adds up the flag over the whole table, 1 for each command that has it. As the three
        // imports have it, a total of 3 shows that no other command does.
        int pausing = 0;
        for (const MainCommand &c : MainCommands())
            pausing += c.pausesIdleLock;
        QCOMPARE(pausing, 3);

        QCOMPARE(FindMainCommand(u"B_B_BaseListClick")->after, AfterClose::LoadDefaultValues);
        QCOMPARE(FindMainCommand(u"B_S_ConCfgClick")->after, AfterClose::ReloginWhenSaved);
        QVERIFY(FindMainCommand(u"B_S_ConCfgClick")->applicationOwned);
        // Both settings windows ask for a new login after saving but differ in applicationOwned,
        // so neither field can be derived from the other.
        QCOMPARE(FindMainCommand(u"B_S_SysSetClick")->after, AfterClose::ReloginWhenSaved);
        QVERIFY(!FindMainCommand(u"B_S_SysSetClick")->applicationOwned);
    }
};

// The tests build a Ribbon with tool buttons and a menu, and widgets need the QApplication that
// QTEST_MAIN creates.
QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
