// The main window's commands: the right each one checks with its refusal text, the launches
// of the tools and help tabs, and the copy of an order into "业务开单".
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shell/ChildWindow.h"
#include "shell/Main.h"
#include "shell/MainCommands.h"
#include "shell/MainCommandsRun.h"
#include "shell/WindowOpeners.h"

#include "TestSupport.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The refusal of an operation right, written out as the operator reads it.
QString Refusal(const QString &module, const QString &operation)
{
    // Comparisons with this text are exact, so the \r\n breaks and the brackets count.
    // Refusal("业务开单", "浏览") ends in "员工资料->业务开单中添加【浏览】权限！".
    return u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->"_s + module
           + u"中添加【"_s + operation + u"】权限！"_s;
}

// Administrator-only commands have no module or operation to name, so their refusal is one fixed
// text.
const QString AdminRefusal =
    u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->员工资料中勾选管理员标志！"_s;

// Sets the global operator state directly, without a database. The rights are right codes joined
// by '-', such as "0101402-0101602". For an administrator the list is left empty and the argument
// ignored, so whatever is permitted then comes from the role alone.
void LogIn(bool admin, const QString &rights = QString())
{
    CurOperatorName = u"张三"_s;
    CurRole = admin ? AdminRoleText : OtherRoleText;
    CurRights = admin ? QString() : rights;
}

// An add window as the sales subsystem makes it: the kind it was made with, and its popup
// menu "Pop_CopyData" with the item "复制单据".
class FakeAddWindow : public TChildForm
{
public:
    // The argument is kept in kindAtCreation, so later changes of the global NewBillKind don't
    // touch it. The dynamic property "NewBillKind" is not set here: a 1 read from it must have
    // been put there by the code that opens the window.
    explicit FakeAddWindow(int kind)
        : TChildForm(kind == 0 ? u"业务开单"_s : u"外协开单"_s), kindAtCreation(kind)
    {
        // The window owns the menu as its QObject parent. This class is local to the test, so the
        // menu's object name and the item's text are what the shell has to find the copy command
        // by.
        auto *menu = new QMenu(this);
        menu->setObjectName(u"Pop_CopyData"_s);
        // An unconnected first item: code that simply triggered the first entry would leave copies
        // at 0 and fail the test.
        menu->addAction(u"其他"_s);
        // The text carries the mnemonic "(&C)", so it does not equal the plain "复制单据" and has to
        // be matched by more than simple equality.
        connect(menu->addAction(u"复制单据(&C)"_s), &QAction::triggered, this, [this] { ++copies; });
    }
    int kindAtCreation;
    int copies = 0;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The tests share the global operator and the registered window openers, which
// cleanup() resets after every row.
class TestCommandRights : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        LogIn(false);
        // The opener registered in the copy test captures a local list by reference. Left
        // registered, it would point to a list that is gone once that test has returned.
        ClearWindowOpeners();
    }

    void rightOfEveryCommand_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("code");      // "" none, "admin" administrator only
        QTest::addColumn<QString>("refusal");   // for an operator without any right

        // The last two digits of a code go with the operation: 02 with 浏览, 03 with 新增. The digits
        // before them count the rows, from 01001 to 01034, so "0100703" is the seventh row with
        // 新增. A new row has to keep code and operation in step, because the expected refusal is
        // built from the module and operation given here.
        const struct { const char16_t *handler, *code, *module, *operation; } operations[] = {
            {u"B_B_BaseListClick", u"0100102", u"系统字典", u"浏览"},
            {u"B_B_UnitListClick", u"0100202", u"计量单位", u"浏览"},
            {u"B_B_DepartmentListClick", u"0100302", u"部门目录", u"浏览"},
            {u"B_B_StaffListClick", u"0100402", u"员工目录", u"浏览"},
            {u"B_B_ChargeTypeClick", u"0100502", u"产品分类", u"浏览"},
            {u"B_B_ChargeListClick", u"0100602", u"产品目录", u"浏览"},
            {u"dxBarLargeButton1Click", u"0100703", u"导入产品", u"新增"},
            {u"B_B_CustomerTypeClick", u"0100802", u"客户分类", u"浏览"},
            {u"B_B_CustomerListClick", u"0100902", u"客户目录", u"浏览"},
            {u"B_B_CustomerInputClick", u"0101003", u"导入客户", u"新增"},
            {u"B_B_GoodsTypeClick", u"0101102", u"外协分类", u"浏览"},
            {u"B_B_HouseListClick", u"0101202", u"外协目录", u"浏览"},
            {u"B_B_Input_GoodsClick", u"0101303", u"导入外协", u"新增"},
            {u"B_Y_NewShdClick", u"0101402", u"业务开单", u"浏览"},
            {u"B_Y_BillCxClick", u"0101502", u"业务查询", u"浏览"},
            {u"B_Y_BillMxTjClick", u"0101602", u"外协开单", u"浏览"},
            {u"B_Y_BillHzTjClick", u"0101702", u"外协查询", u"浏览"},
            {u"dxBarLargeButton2Click", u"0101802", u"业务收款", u"浏览"},
            {u"dxBarLargeButton4Click", u"0101902", u"外协付款", u"浏览"},
            {u"dxBarLargeButton6Click", u"0102002", u"收入单", u"浏览"},
            {u"dxBarLargeButton7Click", u"0102102", u"开支单", u"浏览"},
            {u"dxBarLargeButton3Click", u"0102202", u"收付款查询", u"浏览"},
            {u"dxBarLargeButton5Click", u"0102302", u"业务对账明细", u"浏览"},
            {u"dxBarLargeButton10Click", u"0102402", u"业务汇总统计", u"浏览"},
            {u"dxBarLargeButton12Click", u"0102502", u"员工业务统计", u"浏览"},
            {u"dxBarLargeButton8Click", u"0102602", u"外协对账明细", u"浏览"},
            {u"dxBarLargeButton11Click", u"0102702", u"外协汇总统计", u"浏览"},
            {u"dxBarLargeButton13Click", u"0102802", u"员工外协统计", u"浏览"},
            {u"dxBarLargeButton9Click", u"0102902", u"财务收支明细", u"浏览"},
            {u"dxBarLargeButton14Click", u"0103002", u"月度汇总统计", u"浏览"},
            {u"B_T_DypzClick", u"0103102", u"打印配置", u"浏览"},
            {u"B_T_BfsjClick", u"0103203", u"备份数据", u"新增"},
            {u"B_T_HfsjClick", u"0103303", u"数据恢复", u"新增"},
            {u"B_T_YssjClick", u"0103403", u"数据压缩", u"新增"},
        };
        for (const auto &o : operations) {
            const QString handler = QString::fromUtf16(o.handler);
            QTest::newRow(qPrintable(handler)) << handler << QString::fromUtf16(o.code)
                                               << Refusal(QString::fromUtf16(o.module),
                                                          QString::fromUtf16(o.operation));
        }
        // The marker "admin" stands where the others have a digit code. No list of rights can meet
        // it, which the test checks by skipping the granted-code step for these rows.
        for (const char *handler : {"B_S_ConCfgClick", "B_S_SysSetClick", "B_S_SysLogClick"})
            QTest::newRow(handler) << QString::fromLatin1(handler) << u"admin"_s << AdminRefusal;
        // Commands open to everyone: an empty code and an empty expected refusal, so the same
        // comparisons demand that nothing is refused even with no rights at all.
        for (const char *handler :
             {"B_S_EditMyPWDClick", "B_S_ChangeOPClick", "B_S_LockClick", "B_S_Close2Click",
              "B_B_Close1Click", "B_T_WdszClick", "B_T_SxzjzClick", "B_T_SxspmClick",
              "B_T_SxdnsjClick", "B_T_AzmlClick", "B_T_CwrzClick", "B_T_JsqClick",
              "B_W_CascadeClick", "B_W_TileClick", "B_W_ArrangeIconsClick", "B_W_CloseAllClick",
              "B_W_MinimizeAllClick", "B_M_UpdateClick", "B_M_UpdatelogClick", "B_M_ZswjClick",
              "B_M_URLClick", "B_M_AboutClick"})
            QTest::newRow(handler) << QString::fromLatin1(handler) << QString() << QString();
    }

    void rightOfEveryCommand()
    {
        QFETCH(QString, handler);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        const MainCommand *command = FindMainCommand(handler);
        // Stops the row when the handler is unknown, before the pointer is dereferenced below.
        QVERIFY(command);

        LogIn(false);
        QCOMPARE(CommandRefusalText(*command), refusal);
        // Holding every other right changes nothing.
        QStringList others;
        // Collects the code of every command except those equal to the one under test. For
        // "0100102" the list starts with the other codes and lacks that one, so a check that
        // accepted any non-empty list, or a code merely similar to its own, would show up here.
        for (const MainCommand &c : MainCommands()) {
            if (!c.rightCode.isEmpty() && c.rightCode != code)
                others << c.rightCode.toString();
        }
        LogIn(false, others.join(u'-'));
        QCOMPARE(CommandRefusalText(*command), refusal);
        // The wanted code is put second, after "0100001", which no row of the table uses. A check
        // that looked at the first entry alone, or compared the whole list with the code, would
        // still refuse.
        if (!code.isEmpty() && code != u"admin") {
            LogIn(false, u"0100001-"_s + code);
            QCOMPARE(CommandRefusalText(*command), QString());
        }
        // LogIn(true) leaves the rights empty, so the role by itself has to lift each of the three
        // kinds of refusal.
        LogIn(true);
        QCOMPARE(CommandRefusalText(*command), QString());
    }

    // rightOfEveryCommand looks up the handlers it lists and would not notice an extra command.
    // The sum, 34 with a right, 3 for administrators and 22 free, makes 59; adding a command means
    // adding its row and raising the matching number.
    void everyCommandIsInTheTable()
    {
        // The table above covers every command of the ribbon and the menu.
        QCOMPARE(MainCommands().size(), std::size_t(34 + 3 + 22));
    }

    void launches_data()
    {
        // An empty target has two meanings, told apart by the program column: the installation
        // folder itself when false, no fixed expectation when true.
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("target");   // relative to the installation folder, or a URL
        QTest::addColumn<bool>("program");
        QTest::newRow("安装目录") << "B_T_AzmlClick" << "" << false;
        QTest::newRow("错误日志") << "B_T_CwrzClick" << "ErrorLog" << false;
        QTest::newRow("自述文件") << "B_M_ZswjClick" << "自述文件.txt" << false;
        QTest::newRow("官方网站") << "B_M_URLClick" << WebSiteText << false;
        QTest::newRow("计算器") << "B_T_JsqClick" << "" << true;
    }

    void launches()
    {
        QFETCH(QString, handler);
        QFETCH(QString, target);
        QFETCH(bool, program);
        TestHome home(false);
        LogIn(false);   // no right needed
        QStringList opened, started;
        // Both launch channels are replaced and report success, so nothing real is opened and each
        // call is recorded. Keeping two lists shows that a command used the right channel and left
        // the other alone.
        Prompts::handlers().openUrl = [&](const QString &u) { opened << u; return true; };
        Prompts::handlers().startProgram = [&](const QString &p, const QStringList &) {
            started << p;
            return true;
        };
        TFrm_Main main;
        main.RunCommand(handler);
        QVERIFY(home.infos.isEmpty());
        // The row does not fix the calculator's program name; exactly one start with a non-empty
        // name is enough.
        if (program) {
            QVERIFY(opened.isEmpty());
            QCOMPARE(started.size(), 1);
            QVERIFY(!started.first().isEmpty());
            return;
        }
        // A target beginning with "http" is expected unchanged, an empty one becomes the home
        // folder, and any other is joined to it: "ErrorLog" becomes the home path followed by
        // "/ErrorLog".
        const QString expected = target.startsWith(u"http") ? target
                                 : target.isEmpty()         ? home.path()
                                                            : QDir(home.path()).filePath(target);
        QCOMPARE(opened, QStringList{expected});
        QVERIFY(started.isEmpty());
    }

    void launchFailuresAreTold_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("message");   // its start; the target follows
        QTest::newRow("安装目录") << "B_T_AzmlClick" << "无法打开安装目录：";
        QTest::newRow("错误日志") << "B_T_CwrzClick" << "无法打开错误日志文件夹：";
        QTest::newRow("自述文件") << "B_M_ZswjClick" << "无法打开自述文件：";
        // Here the target is known beforehand, so it is part of the expected start and nothing
        // needs to follow it.
        QTest::newRow("官方网站") << "B_M_URLClick" << "无法打开官方网站：" + WebSiteText;
        QTest::newRow("计算器") << "B_T_JsqClick" << "无法打开计算器：";
    }

    void launchFailuresAreTold()
    {
        QFETCH(QString, handler);
        QFETCH(QString, message);
        TestHome home(false);
        LogIn(false);
        // Returning false is how a handler reports that the launch failed; the command must turn
        // that into exactly one message.
        Prompts::handlers().openUrl = [](const QString &) { return false; };
        Prompts::handlers().startProgram = [](const QString &, const QStringList &) { return false; };
        TFrm_Main main;
        main.RunCommand(handler);
        QCOMPARE(home.infos.size(), 1);
        QVERIFY2(home.infos.first().startsWith(message), qPrintable(home.infos.first()));
        // Except for the website, the message must be longer than its expected start, which proves
        // that a target follows the colon. The website row already ends in its target and may
        // match in full.
        QVERIFY(home.infos.first().size() > message.size() || message.endsWith(WebSiteText));
    }

    void laterWindowsAreNotAvailableYet_data()
    {
        QTest::addColumn<QString>("handler");
        for (const char *h : {"B_M_UpdatelogClick", "B_M_AboutClick", "B_T_WdszClick",
                              "B_S_EditMyPWDClick", "B_S_SysLogClick", "dxBarLargeButton6Click"})
            QTest::newRow(h) << QString::fromLatin1(h);
    }

    void laterWindowsAreNotAvailableYet()
    {
        QFETCH(QString, handler);
        TestHome home(false);
        // An administrator passes every right check. B_S_SysLogClick and dxBarLargeButton6Click
        // would otherwise answer with a refusal instead of NotAvailableText.
        LogIn(true);
        TFrm_Main main;
        main.RunCommand(handler);
        QCOMPARE(home.infos, QStringList{NotAvailableText});
        QVERIFY(main.ChildWindows().isEmpty());
    }

    void copyIntoTheSalesWindowWhateverWasOpenedAfter()
    {
        TestHome home(false);
        // Rights for both sides: 0101402 opens the sales window, 0101602 the outsourcing one.
        LogIn(false, u"0101402-0101602"_s);
        QList<FakeAddWindow *> made;
        // NewBillKind is read when the opener is called, not when it is registered. One opener
        // therefore serves both kinds, and kindAtCreation shows what the global held at that
        // moment.
        RegisterChildOpener(u"TFrm_AA_ModalAdd1"_s, [&made](QWidget *) {
            made << new FakeAddWindow(NewBillKind);
            return made.last();
        });
        TFrm_Main main;
        main.resize(1200, 800);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // No sales window yet: one is made (it copies by itself), nothing is clicked.
        main.OpenSaleBillForCopy(false);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0]->kindAtCreation, 0);
        QCOMPARE(made[0]->property("NewBillKind").toInt(), 0);
        QCOMPARE(made[0]->copies, 0);
        QVERIFY(!main.SaleWindowExisted);

        // An outsourcing window opened after it.
        main.RunCommand(u"B_Y_BillMxTjClick"_s);
        QCOMPARE(made.size(), 2);
        QCOMPARE(made[1]->property("NewBillKind").toInt(), 1);
        // The global now says outsourcing while the sales window is still open. The next copy must
        // therefore tell the windows apart by their own property; going by the global would pick
        // made[1].
        QCOMPARE(NewBillKind, 1);

        // The open sales window is brought forward and told to copy; it is still the sales side.
        main.OpenSaleBillForCopy(false);
        // Still two windows: the existing one was reused. Its copies count goes to 1 through the
        // menu item, and the outsourcing window, although opened later, stays at 0.
        QCOMPARE(made.size(), 2);
        QVERIFY(main.SaleWindowExisted);
        QCOMPARE(made[0]->copies, 1);
        QCOMPARE(made[1]->copies, 0);
        QCOMPARE(made[0]->property("NewBillKind").toInt(), 0);
        QCOMPARE(main.MdiArea->currentSubWindow()->widget(), made[0]);

        // The flag set does nothing.
        main.OpenSaleBillForCopy(true);
        QCOMPARE(made[0]->copies, 1);

        // Without the right the copy is refused like the command.
        LogIn(false, u"0101602"_s);
        main.OpenSaleBillForCopy(false);
        // The list holds exactly one message, so none of the earlier steps prompted either. The
        // right left to the operator, 0101602, does not stand in for the missing 0101402.
        QCOMPARE(home.infos, QStringList{Refusal(u"业务开单"_s, u"浏览"_s)});
        QCOMPARE(made[0]->copies, 1);
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCommandRights)
#include "tst_commandrights.moc"
