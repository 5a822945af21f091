// The welcome page: its figures of the day, the page written from them, and its links to the
// main window's commands.
#include "platform/ActivityIndicator.h"
#include "platform/report/PageView.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"
#include "shell/XT_Welcome.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiSubWindow>
#include <QStringDecoder>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The day of the fixture. init makes the program's clock return it, so "today" does not depend on
// when the tests run.
const QDate Day(2024, 3, 5);

// What the page shows, as a reader sees it.
QString PlainText(const QString &html)
{
    // Tags, scripts and styles drop out this way, so a caption counts only where it would be read,
    // not where it stands in the source.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// The shipped "Navigator" folder (style sheet, script, pictures) copied into the home.
void CopyNavigator(const TestHome &home)
{
    const QDir from(QStringLiteral(TERVOLA_BUILD_HOME "/Navigator"));
    QVERIFY(from.exists());
    // The iterator returns files only, from all levels; their folders are made below from each
    // target path.
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = home.file(u"Navigator/"_s + from.relativeFilePath(source));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        // QFile::copy refuses to overwrite, so the home must not have these files yet.
        QVERIFY(QFile::copy(source, target));
    }
}

// Figures of a fixture: companies with running totals, sales orders and receipts of every
// state and kind, today and around it.
void FillFixture()
{
    // Each row that must not count has an amount of its own, so a wrong total shows which one
    // slipped in: 1119.5 instead of 120.5 would be the pending order of 999.
    ExecData({
        u"insert into aa_company (companyid,name,t_s_amt,t_f_amt) values (1,'甲',100.25,null)"_s,
        u"insert into aa_company (companyid,name,t_s_amt,t_f_amt) values (2,'乙',null,30)"_s,
        u"insert into aa_company (companyid,name,t_s_amt,t_f_amt) values (3,'丙',12.5,0.5)"_s,
        // Sales orders: two audited today count; pending, void, yesterday's and tomorrow's do not.
        u"insert into ss_sale (saleid,billdate,billstate,factamt) values (1,'2024-03-05',1,100.5)"_s,
        u"insert into ss_sale (saleid,billdate,billstate,factamt) values (2,'2024-03-05',1,20)"_s,
        u"insert into ss_sale (saleid,billdate,billstate,factamt) values (3,'2024-03-05',0,999)"_s,
        u"insert into ss_sale (saleid,billdate,billstate,factamt) values (4,'2024-03-05',2,888)"_s,
        u"insert into ss_sale (saleid,billdate,billstate,factamt) values (5,'2024-03-04',1,777)"_s,
        u"insert into ss_sale (saleid,billdate,billstate,factamt) values (6,'2024-03-06',1,666)"_s,
        // Receipts: audited receipts against orders today count; a pending one, a payment, a
        // free income voucher and yesterday's receipt do not.
        u"insert into ac_charge (chargeid,billdate,billtype,referbilltype,billstate,s_amt)"
        " values (1,'2024-03-05',0,2,1,50)"_s,
        u"insert into ac_charge (chargeid,billdate,billtype,referbilltype,billstate,s_amt)"
        " values (2,'2024-03-05',0,2,1,25.25)"_s,
        u"insert into ac_charge (chargeid,billdate,billtype,referbilltype,billstate,s_amt)"
        " values (3,'2024-03-05',0,2,0,1000)"_s,
        u"insert into ac_charge (chargeid,billdate,billtype,referbilltype,billstate,s_amt)"
        " values (4,'2024-03-05',1,3,1,500)"_s,
        u"insert into ac_charge (chargeid,billdate,billtype,referbilltype,billstate,s_amt)"
        " values (5,'2024-03-05',0,0,1,400)"_s,
        u"insert into ac_charge (chargeid,billdate,billtype,referbilltype,billstate,s_amt)"
        " values (6,'2024-03-04',0,2,1,300)"_s,
    });
}

// The eleven command links, the handler each runs and its caption on the page.
struct LinkCase {
    // The address in the page's link, compared with upper and lower case kept apart.
    const char *target;
    // The name under which the main window keeps the command's action; it cannot be derived from
    // the address.
    const char *handler;
};
// One table serves three uses: openWelcome replaces these actions, the page text is searched for
// these links, and linksRunTheirCommands follows each of them.
const LinkCase CommandLinkCases[] = {
    {"ShowForm_CPML", "B_B_ChargeListClick"},  {"ShowForm_KHML", "B_B_CustomerListClick"},
    {"ShowForm_WXML", "B_B_HouseListClick"},   {"ShowForm_YWKD", "B_Y_NewShdClick"},
    {"ShowForm_YWSK", "dxBarLargeButton2Click"}, {"ShowForm_YWCX", "B_Y_BillCxClick"},
    {"ShowForm_WXKD", "B_Y_BillMxTjClick"},    {"ShowForm_YWDZMX", "dxBarLargeButton5Click"},
    {"ShowForm_XTSZ", "B_S_SysSetClick"},      {"ShowForm_WDSZ", "B_T_WdszClick"},
    {"ShowForm_DYPZ", "B_T_DypzClick"},
};

} // namespace

// init and cleanup run around every test and every row of its table, so each starts with a new
// home, clock, operator and main window. Tests of the bare functions never call openWelcome and
// leave the main window null.
class TestWelcome : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // Made by openWelcome and deleted in cleanup, so it also goes away when a test stops at a
    // failed check.
    TFrm_Main *main = nullptr;
    QStringList ran; // handlers whose action ran, in order

    // The main window with the welcome page made by its tab reset, as the first load makes it.
    TFrm_XT_Welcome *openWelcome()
    {
        // Failures are returned as a null pointer, which each caller checks first. Data and files
        // that the page should show must be in place before the call, because the page is loaded
        // in it.
        main = new TFrm_Main;
        main->resize(1200, 800);
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            return nullptr;
        for (const LinkCase &c : CommandLinkCases) {
            const QString handler = QString::fromLatin1(c.handler);
            // The real commands would open windows, so each is replaced by one that only notes its
            // name. The lambda keeps its own copy of the name, as the loop's variable is gone when
            // the action runs.
            main->SetCommandAction(handler, [this, handler] { ran << handler; });
        }
        main->ResetChildTabs();
        QMdiSubWindow *sub = main->FindChildWindow(WelcomeCaption);
        // The figures are loaded by a worker; once it has ended the page is complete, or its
        // failure has been logged. A window that is missing or not maximized counts as a failure
        // before any waiting.
        if (!sub || !sub->isMaximized() || !WaitForAllWorkers(5000))
            return nullptr;
        return qobject_cast<TFrm_XT_Welcome *>(sub->widget());
    }

private slots:
    void init()
    {
        home = new TestHome;
        // Both the figures of the day and the name of the error log's file follow this clock.
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(9, 15)); };
        // The operator starts as administrator, so that no command is refused for lack of rights;
        // the test of refusals changes the role itself.
        ApplyLoginState([] {
            LoginState s;
            s.operatorName = u"admin"_s;
            s.role = AdminRoleText;
            s.staffId = 1;
            return s;
        }());
        ClearWindowOpeners();
        RegisterShellOpeners();
        ran.clear();
    }

    void cleanup()
    {
        // Workers may still be delivering to the window, so they have to end before it is deleted.
        QVERIFY(WaitForAllWorkers(5000));
        // The main window goes before the home, which holds the files and data it works on.
        // Deleting null is harmless for tests that made no window.
        delete main;
        main = nullptr;
        // Undoes what changeOfOperatorKeepsThePage sets, as the runner is static and would
        // otherwise stay for the next test.
        TFrm_Main::SetLoginRunner({});
        ClearWindowOpeners();
        LoginSucceeded = false;
        delete home;
        home = nullptr;
    }

    void pageTextForFigures_data()
    {
        QTest::addColumn<double>("receivable");
        QTest::addColumn<double>("payable");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("receipts");
        QTest::addColumn<QStringList>("shown");
        // In binary 0.1 + 0.2 is slightly more than 0.3; the page must show the rounded "0.3" and
        // not the trailing digits. Large amounts have no thousands separators.
        QTest::newRow("figures") << 12.5 << -30.0 << 3 << 1234567.89 << 0.1 + 0.2
                                 << QStringList{u"应收款合计(12.5)"_s, u"应付款合计(-30)"_s, u"今日订单数(3)"_s,
                                                u"今日订单额(1234567.89)"_s, u"今日收款额(0.3)"_s};
        // Zeros are written as "0", not left empty.
        QTest::newRow("no audited order today") << 0.0 << 0.0 << 0 << 0.0 << 0.0
                                                << QStringList{u"应收款合计(0)"_s, u"今日订单数(0)"_s,
                                                               u"今日订单额(0)"_s, u"今日收款额(0)"_s};
        // These rows mark where the notation changes: fifteen digits are written out but 1e15 is
        // not, and 0.00001 is written out but 1.5e-7 is not.
        QTest::newRow("large and small") << 1e15 << 0.00001 << 12 << 123456789012345.0 << 1.5e-7
                                         << QStringList{u"应收款合计(1E15)"_s, u"应付款合计(0.00001)"_s,
                                                        u"今日订单数(12)"_s, u"今日订单额(123456789012345)"_s,
                                                        u"今日收款额(1.5E-7)"_s};
    }

    void pageTextForFigures()
    {
        QFETCH(double, receivable);
        QFETCH(double, payable);
        QFETCH(int, count);
        QFETCH(double, amount);
        QFETCH(double, receipts);
        QFETCH(QStringList, shown);
        const QString html = WelcomePageText({receivable, payable, count, amount, receipts});
        // A placeholder that was not replaced would still show this beginning.
        QVERIFY(!html.contains(u"$xt_warn"_s));
        // The page has to name the encoding its file is written in; fileIsGbkWithCrLf checks the
        // bytes.
        QVERIFY(html.contains(u"charset=gb2312"_s));
        const QString text = PlainText(html);
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));
        QVERIFY(text.contains(u"系统提醒"_s));
        // The eleven commands with their captions, each once.
        for (const QString &caption : {u"产品目录"_s, u"客户目录"_s, u"外协目录"_s, u"业务开单"_s, u"业务收款"_s,
                                       u"业务查询"_s, u"外协开单"_s, u"业务对账明细"_s, u"系统设置"_s,
                                       u"我的设置"_s, u"打印配置"_s})
            QCOMPARE(text.count(caption), 1);
        // Links do not show in the plain text, so they are counted in the HTML. The quotes are
        // part of the search, so a longer address cannot match by its beginning.
        for (const LinkCase &c : CommandLinkCases)
            QCOMPARE(html.count(u"href=\"%1\""_s.arg(QLatin1String(c.target))), 1);
    }

    void figuresOfTheDay_data()
    {
        QTest::addColumn<bool>("fixture");
        QTest::addColumn<QList<double>>("figures");
        // Receivable is 100.25 + 12.5 and payable 30 + 0.5, with nulls adding nothing; two orders
        // make 100.5 + 20; the receipts are 50 + 25.25.
        QTest::newRow("fixture") << true << QList<double>{112.75, 30.5, 2, 120.5, 75.25};
        // Sums over no row read 0.
        QTest::newRow("nothing to sum") << false << QList<double>{0, 0, 0, 0, 0};
    }

    void figuresOfTheDay()
    {
        QFETCH(bool, fixture);
        QFETCH(QList<double>, figures);
        if (fixture)
            FillFixture();
        // Filled with other values first, so that a 0 in the result must have been written by the
        // call.
        WelcomeTotals t{1, 2, 3, 4, 5};
        QVERIFY(LoadWelcomeTotals(t));
        // The amounts are multiples of a quarter, which binary holds exactly, so the sums need no
        // tolerance. The extra brackets keep the commas of the list from splitting the macro's
        // arguments.
        QCOMPARE((QList<double>{t.ReceivableTotal, t.PayableTotal, double(t.TodayOrderCount), t.TodayOrderAmount,
                                t.TodayReceiptAmount}),
                 figures);
    }

    void fileIsGbkWithCrLf()
    {
        const QString path = home->file(u"Navigator/index.html"_s);
        // The text has LF between its lines and none at its end; writing adds the CRs and the last
        // line end.
        const QString text = WelcomePageText({12.5, 0, 0, 0, 0});
        QVERIFY(SaveWelcomePage(path, text));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Every line ends in CR LF, the last one too; no bare LF or CR.
        QVERIFY(bytes.endsWith("</html>\r\n"));
        // A text with n line feeds has n + 1 lines, and each of them ends in CR LF in the file.
        QCOMPARE(bytes.count("\r\n"), text.count(u'\n') + 1);
        // With as many LFs, and below as many CRs, as there are pairs, none can stand alone.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        // GBK bytes of "系统提醒", not UTF-8.
        QVERIFY(bytes.contains(QByteArray::fromHex("cfb5cdb3cce1d0d1")));
        QVERIFY(!bytes.contains(u"系统提醒"_s.toUtf8()));
        QStringDecoder fromGbk("GBK");
        QString back = fromGbk.decode(bytes);
        // A character lost in GBK or cut in two would show here or in the comparison with the
        // text.
        QVERIFY(!fromGbk.hasError());
        back.replace(u"\r\n"_s, u"\n"_s);
        QCOMPARE(back, text + u'\n');

        // Written again: the file is replaced, not appended to.
        QVERIFY(SaveWelcomePage(path, u"<html>\n</html>"_s));
        // The file was still open from the first reading; it is opened again so that the new
        // contents are read from their start.
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<html>\r\n</html>\r\n"));
    }

    void windowShowsThePage()
    {
        // Pictures and data come before the window, which reads both while it opens.
        CopyNavigator(*home);
        FillFixture();
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        QCOMPARE(welcome->windowTitle(), WelcomeCaption);
        QVERIFY(!welcome->AID_Tree->isVisible());
        QCOMPARE(welcome->Totals.TodayOrderCount, 2);
        // The view is at the file's own address, which is what relative links and picture names
        // are resolved against.
        QCOMPARE(welcome->CppWebBrowser1->pageUrl(), QUrl::fromLocalFile(WelcomePagePath()));
        const QString text = welcome->CppWebBrowser1->toPlainText();
        for (const QString &s : {u"应收款合计(112.75)"_s, u"应付款合计(30.5)"_s, u"今日订单数(2)"_s,
                                 u"今日订单额(120.5)"_s, u"今日收款额(75.25)"_s})
            QVERIFY2(text.contains(s), qPrintable(s));
        // The icons are read through the image readers, not the fallback picture.
        welcome->grab();
        const QImage icon = welcome->CppWebBrowser1->document()
                                ->resource(QTextDocument::ImageResource, QUrl(u"images/cpml.ico"_s))
                                .value<QImage>();
        // The size tells the real icon from the fallback picture.
        QCOMPARE(icon.size(), QSize(48, 48));
        QVERIFY(home->infos.isEmpty());
    }

    void failuresLeaveTheViewAsItWas()
    {
        // A failed select: no page, no message, the failure logged.
        ExecData({u"drop table ac_charge"_s});
        // Only the receipts table is gone and the other figures could still be read, yet one
        // failed select is enough to withhold the whole page.
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        QVERIFY(welcome->CppWebBrowser1->pageUrl().isEmpty());
        QVERIFY(welcome->CppWebBrowser1->toPlainText().isEmpty());
        QVERIFY(!QFile::exists(WelcomePagePath()));
        QVERIFY(!welcome->AID_Tree->isVisible());
        QVERIFY(home->infos.isEmpty());
        // The record is looked for in the log of the fixed day, and the failure must be written
        // once, not once per figure.
        QCOMPARE(ReadErrorLogRecords(ErrorLogFilePath(Day)).filter(u"A_10000"_s).size(), 1);

        // A failed write: the page shown stays.
        welcome->Totals.TodayOrderCount = 7;
        // Rendering uses only the figures in Totals and asks the database nothing, so it works
        // although the table is still missing.
        QVERIFY(welcome->RenderWelcomePage());
        QVERIFY(welcome->CppWebBrowser1->toPlainText().contains(u"今日订单数(7)"_s));
        QVERIFY(QFile::remove(WelcomePagePath()));
        // A folder of the same name makes the write fail for every user, which taking away
        // permissions would not.
        QVERIFY(QDir().mkpath(WelcomePagePath())); // a folder where the file goes
        welcome->Totals.TodayOrderCount = 8;
        QVERIFY(!welcome->RenderWelcomePage());
        // The old count of 7 shows that the view is changed only after the file has been written.
        QVERIFY(welcome->CppWebBrowser1->toPlainText().contains(u"今日订单数(7)"_s));
    }

    void linksRunTheirCommands_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("runs");
        for (const LinkCase &c : CommandLinkCases)
            QTest::newRow(c.target) << QString::fromLatin1(c.target) << QStringList{QString::fromLatin1(c.handler)};
        // These links stand on the figures. They are accepted silently: no command, no message and
        // no other page.
        for (const char *figure : {"ShowForm_YSK", "ShowForm_YFK", "ShowForm_DDS", "ShowForm_DDE", "ShowForm_SKE"})
            QTest::newRow(figure) << QString::fromLatin1(figure) << QStringList();
        // A handler's name is not an address, so a link cannot reach a command by it.
        QTest::newRow("other name") << u"B_B_ChargeListClick"_s << QStringList();
        QTest::newRow("lower case") << u"showform_cpml"_s << QStringList();
        // Only the last part of the path decides, so a folder in front does not hide the command.
        QTest::newRow("command in a folder") << u"sub/ShowForm_KHML"_s
                                             << QStringList{u"B_B_CustomerListClick"_s};
    }

    void linksRunTheirCommands()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, runs);
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        // Address and text are noted before the click, because a view that moved could still show
        // a similar page.
        const QUrl page = welcome->CppWebBrowser1->pageUrl();
        const QString before = welcome->CppWebBrowser1->toPlainText();
        // followLink returns true when it opens a page, as in anotherPageOpens. Commands, figures
        // and unknown names all give false.
        QVERIFY(!welcome->CppWebBrowser1->followLink(QUrl(link)));
        QCOMPARE(ran, runs);
        // None of them moves the view.
        QCOMPARE(welcome->CppWebBrowser1->pageUrl(), page);
        QCOMPARE(welcome->CppWebBrowser1->toPlainText(), before);
        QVERIFY(home->infos.isEmpty());
    }

    void anotherPageOpens()
    {
        QVERIFY(QDir().mkpath(home->file(u"Navigator"_s)));
        QFile other(home->file(u"Navigator/help.html"_s));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("<html><body>help page</body></html>");
        // Closed before the link is followed, so that the bytes are in the file when the view
        // reads it.
        other.close();
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        // The name is relative and is found beside the welcome page. A link that is no command is
        // treated as a page to show.
        QVERIFY(welcome->CppWebBrowser1->followLink(QUrl(u"help.html"_s)));
        QCOMPARE(welcome->CppWebBrowser1->pageUrl(), QUrl::fromLocalFile(home->file(u"Navigator/help.html"_s)));
        QVERIFY(welcome->CppWebBrowser1->toPlainText().contains(u"help page"_s));
        QVERIFY(ran.isEmpty());
    }

    void systemSettingsRefusedToOthers()
    {
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        // The role changes after the page was made: the right is checked when a link is followed,
        // not when the page is written.
        CurRole = OtherRoleText;
        CurRights = u"0100602"_s;
        welcome->CppWebBrowser1->followLink(QUrl(u"ShowForm_XTSZ"_s));
        QVERIFY(ran.isEmpty());
        // The refusal is a single message, and the action behind the link is not reached.
        QCOMPARE(home->infos, QStringList{AdminRefusedText});
        // A command the operator holds runs.
        welcome->CppWebBrowser1->followLink(QUrl(u"ShowForm_CPML"_s));
        QCOMPARE(ran, QStringList{u"B_B_ChargeListClick"_s});
    }

    void keyboardOnThePage()
    {
        CopyNavigator(*home);
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        TPageView *view = welcome->CppWebBrowser1;
        // The page takes the keyboard as it opens.
        QTRY_VERIFY(view->hasFocus());
        // The first link of the flow is "产品目录"; Enter on it runs its command.
        QTest::keyClick(view, Qt::Key_Tab);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(ran, QStringList{u"B_B_ChargeListClick"_s});
        // Esc leaves the page open.
        QTest::keyClick(view, Qt::Key_Escape);
        // Sent to the window as well as to the view, since either could handle the key. Pending
        // events are then processed, so a close that was only queued would have happened before
        // the check.
        QTest::keyClick(welcome, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QMdiSubWindow *sub = main->FindChildWindow(WelcomeCaption);
        QVERIFY(sub);
        // The same object must still be there, not a new page with the same caption.
        QCOMPARE(sub->widget(), welcome);
        QVERIFY(welcome->isVisible());
    }

    void changeOfOperatorKeepsThePage()
    {
        FillFixture();
        // No login runs in this test, so the flag is set by hand; cleanup takes it back.
        LoginSucceeded = true;
        TFrm_XT_Welcome *welcome = openWelcome();
        QVERIFY(welcome);
        QVERIFY(WaitForAllWorkers(5000));
        const QString before = welcome->CppWebBrowser1->toPlainText();
        QVERIFY(before.contains(u"今日订单数(2)"_s));

        // One more audited order for today: a page that was loaded again would count 3 and sum
        // 121.5.
        ExecData({u"insert into ss_sale (saleid,billdate,billstate,factamt) values (9,'2024-03-05',1,1)"_s});
        // Takes the place of the login dialog: another operator with another role is applied, and
        // true reports that the login succeeded.
        TFrm_Main::SetLoginRunner([](int) {
            LoginState s;
            s.operatorName = u"张三"_s;
            s.role = OtherRoleText;
            s.staffId = 2;
            ApplyLoginState(s);
            return true;
        });
        main->B_S_ChangeOPClick();
        QCOMPARE(main->Relogin, 1);
        QVERIFY(WaitForAllWorkers(5000));
        QTRY_VERIFY(main->LockTM->isActive());
        // The pointer is compared, so a page closed and made anew would fail even with equal text.
        QCOMPARE(main->FindChildWindow(WelcomeCaption)->widget(), welcome);
        // Still 2 although the table now has three such orders: a change of operator does not load
        // the figures again.
        QCOMPARE(welcome->Totals.TodayOrderCount, 2);
        QCOMPARE(welcome->CppWebBrowser1->toPlainText(), before);
    }
};

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
