// The main window's session: the load after login, the idle lock, the change of operator
// and the exit with its backup.
#include "platform/IdleSource.h"
#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/Backup.h"
#include "shell/ChildWindow.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"
#include "TypedWorkWindows.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The clock stub reports this date, and several literals depend on it: the weekday and lunar text
// of the status bar, the 20240305 in the backup's name and the error log file that is read back.
// Move it and those literals must move too.
const QDate Day(2024, 3, 5);

// Builds a login state in memory, without a password or a database row. Staff id is 1 for whoever
// is built, so two operators made here differ in name, role and minutes only. Minutes left at 0
// mean no idle lock.
LoginState Operator(const QString &name, bool admin, int idleMinutes = 0)
{
    LoginState s;
    s.operatorName = name;
    s.role = admin ? AdminRoleText : OtherRoleText;
    s.staffId = 1;
    s.idleLockMinutes = idleMinutes;
    return s;
}

// Returns the captions in tab order, so one comparison checks the number and the order of the open
// pages as well as their texts.
QStringList TabTexts(const TFrm_Main &main)
{
    QStringList texts;
    for (int i = 0; i < main.cxPageControl1->count(); ++i)
        texts << main.cxPageControl1->tabText(i);
    return texts;
}

} // namespace

// Each test runs on its own installation folder with the clock, idle time, login dialog and
// program end replaced by lambdas that read or write the fields below. That lets a test lock,
// unlock or exit at once and count what happened. The window itself is made by the test, mostly
// through openMain, because several tests must change data or login state before it exists.
class TestMainSession : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    TFrm_Main *main = nullptr;
    // Read by the idle stub at each call, so a test can change the reported idle time while the
    // window is running.
    qint64 idleMs = 0;
    QList<int> loginModes;          // modes the login dialog was shown in
    // Runs parallel to loginModes: entry n tells whether the idle timer was active when login n
    // was asked for.
    QList<bool> lockTimerDuringLogin;
    // Decides the outcome of a login: true is a successful one, false a cancelled one. It gets the
    // mode and may change state before it answers.
    std::function<bool(int)> loginAnswer;
    // A count instead of a flag, so that a program end requested twice would be noticed.
    int terminated = 0;
    // Tells a first load from a repeated one, since only the first may open the welcome page.
    int welcomeMade = 0;

    // Makes and shows the main window, as start-up does after the login, and waits for the
    // load to end.
    void openMain()
    {
        main = new TFrm_Main;
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The load switches the idle timer on, so an active timer shows that the load came
        // through. Waiting for the workers alone could succeed before one had even started.
        QTRY_VERIFY(main->LockTM->isActive());
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(main->isEnabled());
    }

private slots:
    void init()
    {
        home = new TestHome;
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(17, 30)); };
        // Stands for the start-up login. It comes before any window is made, because without a
        // login the window does not load its session.
        ApplyLoginState(Operator(u"admin"_s, true));
        // These globals are written by a load and outlive the window. Without the reset, a page
        // size of 50 loaded by one test would still stand in another that expects 30.
        PageSize = 30;
        SoftName.clear();
        DefaultReceiver.clear();
        idleMs = 0;
        IdleSource::SetSource([this] { return idleMs; });
        loginModes.clear();
        lockTimerDuringLogin.clear();
        loginAnswer = [](int) { return false; };
        // Records the mode and the timer before asking loginAnswer, so a cancelled login leaves
        // its trace too. It reads main, so it can run only while a window exists.
        TFrm_Main::SetLoginRunner([this](int mode) {
            loginModes << mode;
            lockTimerDuringLogin << main->LockTM->isActive();
            return loginAnswer(mode);
        });
        terminated = 0;
        // Counting takes the place of ending the process, which has to live on for the remaining
        // tests.
        TFrm_Main::SetProgramTerminator([this] { ++terminated; });
        ClearWindowOpeners();
        welcomeMade = 0;
        // Openers are looked up by class name. Plain child windows stand in for the real pages, so
        // the tests see captions and tabs without the pages' own data work.
        RegisterChildOpener(u"TFrm_XT_Welcome"_s, [this](QWidget *) {
            ++welcomeMade;
            return new TChildForm(WelcomeCaption);
        });
        RegisterChildOpener(u"TFrm_AA_CustomerList"_s,
                            [](QWidget *) { return new TChildForm(u"客户目录"_s); });
        RegisterChildOpener(u"TFrm_AA_GoodsList"_s,
                            [](QWidget *) { return new TChildForm(u"产品目录"_s); });
    }

    void cleanup()
    {
        // The order matters: workers end before the window they report to is deleted, the window
        // goes before the stubs it calls, and the home goes last because the database files lie in
        // its folder.
        QVERIFY(WaitForAllWorkers(5000));
        delete main;
        main = nullptr;
        TFrm_Main::SetLoginRunner({});
        TFrm_Main::SetProgramTerminator({});
        IdleSource::SetSource({});
        ClearWindowOpeners();
        // A global that would otherwise carry this test's login into the next one.
        LoginSucceeded = false;
        delete home;
        home = nullptr;
    }

    void loadSetsCaptionStatusAndLock_data()
    {
        QTest::addColumn<QString>("softname");
        QTest::addColumn<QString>("caption");
        QTest::newRow("product title") << "" << u"Tervola广告公司管理软件标准版6.3"_s;
        // Two blanks count as no name at all, so the setting has to be trimmed before it is tested
        // for being empty.
        QTest::newRow("blank softname") << "  " << u"Tervola广告公司管理软件标准版6.3"_s;
        QTest::newRow("softname") << "蓝天广告" << u"蓝天广告"_s;
    }

    void loadSetsCaptionStatusAndLock()
    {
        QFETCH(QString, softname);
        QFETCH(QString, caption);
        // Settings and staff are written before the window is made, because the load reads them
        // once and the checks below look at what it found.
        ExecData({u"update xt_accountset set cfgvalues='%1' where cfgkey='softname'"_s.arg(softname)});
        ExecData({u"update xt_accountset set cfgvalues='50' where cfgkey='pagesize'"_s});
        // A staff row with sk_flag 1 becomes the default receiver. Where no such row is added, the
        // other tests find the operator's own name there.
        ExecData({u"insert into aa_staff (staffid,name,sk_flag) values (20,'收款员',1)"_s});

        openMain();
        QCOMPARE(main->windowTitle(), caption);
        QCOMPARE(main->StatusPanel(0)->text(), u"就绪"_s);
        QCOMPARE(main->StatusPanel(1)->text(), u"安装目录："_s + home->path());
        // The lunar day can be counted by hand: the year of the dragon began on 10 February 2024,
        // so 29 February is its 20th day and 5 March its 25th, written 廿五.
        QCOMPARE(main->StatusPanel(2)->text(), u"今天是：2024-03-05 星期二 甲辰年(龙) 正月廿五"_s);
        QCOMPARE(main->StatusPanel(3)->text(), u"admin[管理员权限]"_s);
        QCOMPARE(main->StatusPanel(4)->text(), u"官方网站："_s + WebSiteText);
        QCOMPARE(PageSize.load(), 50);
        QCOMPARE(DefaultReceiver, u"收款员"_s);
        // The first load opens the welcome page with its tab.
        QCOMPARE(welcomeMade, 1);
        QCOMPARE(TabTexts(*main), QStringList({WelcomeCaption}));
        QVERIFY(home->infos.isEmpty());
    }

    void badValuesDoNotStopTheLoad()
    {
        // The page size is text that is no number, while the title changed next is valid. Finding
        // the new title later proves that one bad setting does not keep the others from being
        // read.
        ExecData({u"update xt_accountset set cfgvalues='三十' where cfgkey='pagesize'"_s});
        ExecData({u"update xt_accountset set cfgvalues='蓝天' where cfgkey='softname'"_s});
        ExecData({u"update aa_staff set idlemin='abc' where name='admin'"_s});
        LoginState state;
        // The real login routine is used here because it is what reads idlemin from the staff row.
        // An empty return text means success, and the unreadable minutes must arrive as 0.
        QCOMPARE(PerformLogin(LoginMode::Lock, u"admin"_s, QString(), false, &state), QString());
        ApplyLoginState(state);
        QCOMPARE(IdleLockMinutes, 0);

        openMain();
        QCOMPARE(main->windowTitle(), u"蓝天"_s);
        QCOMPARE(main->StatusPanel(3)->text(), u"admin[管理员权限]"_s);
        QCOMPARE(PageSize.load(), 30);
        const QStringList log = ReadErrorLogRecords(ErrorLogFilePath(Day));
        // The page size stays at the 30 set in init, and the bad value is reported in one record,
        // not once per use.
        QCOMPARE(log.filter(u"pagesize"_s).size(), 1);
    }

    void creationResetsTheGridColumns()
    {
        DbConnection grid(GridConnDefName);
        // All three pairs differ in this row: the caption 名称 against 改过, the width 120 against 1
        // and the show flag 1 against 0. A reset that forgot one of them would still be counted.
        grid.exec(u"insert into xt_gridcfg (gridname,s_truecolname,d_colcaption,m_colcaption,"
                  "d_colwidth,m_colwidth,d_showflag,m_showflag) values"
                  " ('cxGDBTV_M','name','名称','改过',120,1,1,0)"_s);
        // Counts the rows in which a user's m_ value departs from its d_ default; 0 means that
        // every column stands at its default again.
        const auto changed = [&grid] {
            return grid.scalar(u"select count(*) from xt_gridcfg where m_colcaption<>d_colcaption"
                               " or m_colwidth<>d_colwidth or m_showflag<>d_showflag"_s).toInt();
        };
        QVERIFY(changed() > 0);
        // The window is never shown, so the reset has to come from the constructor and not from
        // the load.
        main = new TFrm_Main;
        QCOMPARE(changed(), 0);
    }

    void noLoadWithoutALogin()
    {
        // Undoes the login made in init. The window may still appear, but no worker starts and the
        // idle timer stays off.
        LoginSucceeded = false;
        main = new TFrm_Main;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(RunningWorkerCount(main), 0);
        QVERIFY(!main->LockTM->isActive());
    }

    void idleLockAfterTheOperatorsMinutes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("idleSeconds");
        QTest::addColumn<bool>("locks");
        // The two rows around the limit differ by one second: five minutes are 300 s, and reaching
        // the limit is already enough to lock.
        QTest::newRow("5 min, 299 s") << 5 << qint64(299) << false;
        QTest::newRow("5 min, 300 s") << 5 << qint64(300) << true;
        QTest::newRow("5 min, a day") << 5 << qint64(86400) << true;
        QTest::newRow("0 min") << 0 << qint64(86400) << false;
        // Minutes below zero switch the lock off just as 0 does, even after a whole day without
        // input.
        QTest::newRow("negative") << -1 << qint64(86400) << false;
    }

    void idleLockAfterTheOperatorsMinutes()
    {
        QFETCH(int, minutes);
        QFETCH(qint64, idleSeconds);
        QFETCH(bool, locks);
        openMain();
        IdleLockMinutes = minutes;
        // The extra 999 ms must not be rounded up. For 299 s this gives 299999 ms, one short of
        // the 300000 that make five minutes; for 300 s it gives 300999 ms.
        idleMs = idleSeconds * 1000 + 999;
        // Calls the timer's handler directly, so the test need not wait for a real tick and sees
        // the result as soon as the call returns.
        main->LockTMTimer();
        QCOMPARE(loginModes, locks ? QList<int>{LoginMode::Lock} : QList<int>{});
        // A cancelled lock leaves the timer off (the lock dialog itself starts the exit).
        QCOMPARE(main->LockTM->isActive(), !locks);
    }

    void theTimerLocksAndAnUnlockLoadsAgain()
    {
        openMain();
        // The real interval of ten seconds is checked first and then shortened to 10 ms, so that
        // the timer fires on its own within the test.
        QCOMPARE(main->LockTM->interval(), 10000);
        main->LockTM->setInterval(10);
        IdleLockMinutes = 1;
        // One second past the single minute set above, so the next tick locks.
        idleMs = 61000;
        // Changed after the first load has ended, so only a second load can bring this title into
        // the window.
        ExecData({u"update xt_accountset set cfgvalues='解锁后' where cfgkey='softname'"_s});
        ExecData({u"insert into aa_staff (staffid,name,sk_flag) values (20,'收款员',1)"_s});
        loginAnswer = [this](int) {
            // Without this the timer, on again after the unlock and ticking every 10 ms, would
            // find 61 s of idle time and lock at once.
            idleMs = 0;   // the operator typed the password
            return true;
        };
        QTRY_COMPARE(loginModes, QList<int>{LoginMode::Lock});
        // No second dialog stacks on the first: the timer was off while it was open.
        QCOMPARE(lockTimerDuringLogin, QList<bool>{false});
        // Marks the load that follows as a repeated one, which renews the title but leaves the
        // default receiver and the tabs alone.
        QCOMPARE(main->Relogin, 1);
        QTRY_COMPARE(main->windowTitle(), u"解锁后"_s);
        QTRY_VERIFY(main->LockTM->isActive());
        QVERIFY(WaitForAllWorkers(5000));
        // Defaults and tabs are the first start's only.
        QCOMPARE(DefaultReceiver, u"admin"_s);
        QCOMPARE(welcomeMade, 1);
        QCOMPARE(loginModes.size(), 1);
    }

    void changeOfOperator()
    {
        openMain();   // the welcome page is open
        main->RunCommand(u"B_B_CustomerListClick"_s);
        // The welcome page counts as a child window, so the customer list makes two.
        QCOMPARE(main->ChildWindows().size(), 2);

        // Two children: refused, no dialog, the lock stays on.
        main->RunCommand(u"B_S_ChangeOPClick"_s);
        QCOMPARE(home->infos, QStringList{u"请先关闭除【导航窗口】外的所有子窗口！"_s});
        QVERIFY(loginModes.isEmpty());
        QVERIFY(main->LockTM->isActive());

        // One child: the dialog; cancelled, the idle lock comes back on.
        main->FindChildWindow(u"客户目录"_s)->close();
        // Retried because a closed child window need not leave the list within the close call
        // itself.
        QTRY_COMPARE(main->ChildWindows().size(), 1);
        main->RunCommand(u"B_S_ChangeOPClick"_s);
        QCOMPARE(loginModes, QList<int>{LoginMode::ChangeOperator});
        QCOMPARE(lockTimerDuringLogin, QList<bool>{false});
        QVERIFY(main->LockTM->isActive());
        QCOMPARE(main->Relogin, 0);

        // Logged in as another operator: the session loads again for him.
        loginAnswer = [](int) {
            // The stub applies the new state itself before it reports success, and the reload then
            // shows that operator's name and role in the status bar.
            ApplyLoginState(Operator(u"张三"_s, false));
            return true;
        };
        main->RunCommand(u"B_S_ChangeOPClick"_s);
        QCOMPARE(main->Relogin, 1);
        QTRY_COMPARE(main->StatusPanel(3)->text(), u"张三[其他权限]"_s);
        QTRY_VERIFY(main->LockTM->isActive());
        // Still the one refusal from the start: neither the cancelled nor the successful change
        // showed a message.
        QCOMPARE(home->infos.size(), 1);
    }

    void dictionariesAndSettingsReloadAfterwards()
    {
        openMain();
        QCOMPARE(DefaultReceiver, u"admin"_s);
        // Each dialog closes as soon as it runs; the settings dialog says it saved.
        RegisterModalOpener(u"TFrm_AA_BaseList"_s, [](QWidget *parent) {
            auto *d = new QDialog(parent);
            // The zero timer fires inside the dialog's own event loop, so the modal call returns
            // without anyone pressing a key.
            QTimer::singleShot(0, d, &QDialog::reject);
            return d;
        });
        RegisterModalOpener(u"TFrm_Clt_SysCfg"_s, [](QWidget *parent) {
            auto *d = new QDialog(parent);
            // The main window learns from this property that settings were saved, and answers with
            // a new load.
            d->setProperty("Saved", true);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        ExecData({u"insert into aa_staff (staffid,name,sk_flag) values (20,'收款员',1)"_s});
        ExecData({u"update xt_accountset set cfgvalues='新标题' where cfgkey='softname'"_s});

        main->RunCommand(u"B_B_BaseListClick"_s);
        QCOMPARE(DefaultReceiver, u"收款员"_s);   // at once, on the window thread
        // The receiver is already new at this point and no worker runs, so the dictionaries are
        // read again within the command itself, unlike the settings below.
        QCOMPARE(RunningWorkerCount(main), 0);

        main->RunCommand(u"B_S_SysSetClick"_s);
        QCOMPARE(main->Relogin, 1);
        QTRY_COMPARE(main->windowTitle(), u"新标题"_s);
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(welcomeMade, 1);
    }

    void refusedCommandOpensNothing()
    {
        ApplyLoginState(Operator(u"张三"_s, false));
        // Set after the state is applied, because that state carries no rights of its own.
        CurRights = u"0100602"_s;
        openMain();
        main->RunCommand(u"B_B_CustomerListClick"_s);
        // Despite its name this handler opens the 产品目录 window, as the tab list below shows. The
        // rights given allow it, so only the customer list is refused.
        main->RunCommand(u"B_B_ChargeListClick"_s);
        QCOMPARE(home->infos,
                 QStringList{u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->客户目录中添加【浏览】权限！"_s});
        QCOMPARE(TabTexts(*main), QStringList({WelcomeCaption, u"产品目录"_s}));

        // None of the three administrator commands is reachable.
        RegisterChildOpener(u"TFrm_Clt_SysLog"_s, [](QWidget *) { return new TChildForm(u"系统日志"_s); });
        // The openers only count. A command that showed its refusal but still opened the dialog
        // would be caught by this number.
        int dialogs = 0;
        for (const char *cls : {"TFrm_Clt_UserInfo", "TFrm_Clt_SysCfg"})
            RegisterModalOpener(QString::fromLatin1(cls), [&dialogs](QWidget *) {
                ++dialogs;
                return new QDialog;
            });
        home->infos.clear();
        for (const char *handler : {"B_S_ConCfgClick", "B_S_SysSetClick", "B_S_SysLogClick"})
            main->RunCommand(QString::fromLatin1(handler));
        const QString adminRefusal =
            u"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->员工资料中勾选管理员标志！"_s;
        QCOMPARE(home->infos, QStringList({adminRefusal, adminRefusal, adminRefusal}));
        QCOMPARE(dialogs, 0);
        QVERIFY(!main->FindChildWindow(u"系统日志"_s));
    }

    void exitAskedNoKeepsTheSession()
    {
        openMain();
        home->answers = {false};
        // close() returns false when the window rejects the close event, which is what the answer
        // no has to lead to.
        QVERIFY(!main->close());
        QCOMPARE(home->questions, QStringList{u"是否确定退出系统？"_s});
        QVERIFY(main->LockTM->isActive());
        QVERIFY(!main->ExitStarted());
        QVERIFY(main->isVisible());
        QCOMPARE(terminated, 0);
    }

    void exitMakesTheBackupAndEnds_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("withoutAsking");
        // The first two rows run different commands into the same exit. The last has no handler:
        // it goes through CloseForUpdate, which asks nothing.
        QTest::newRow("退出系统 tab") << "B_B_Close1Click" << false;
        QTest::newRow("退出系统 menu") << "B_S_Close2Click" << false;
        QTest::newRow("after the updater") << "" << true;
    }

    void exitMakesTheBackupAndEnds()
    {
        QFETCH(QString, handler);
        QFETCH(bool, withoutAsking);
        openMain();
        // A folder inside Tmp makes sure that the exit removes the whole tree, which a plain
        // removal of an empty folder would not manage.
        QVERIFY(QDir().mkpath(home->file(u"Tmp/sub"_s)));
        // Another connection stays open through the exit.
        DbConnection other(DataConnDefName);
        // The select makes the connection a used one. The exit backup has to succeed beside it,
        // since it does not wait for sole access to the file.
        other.scalar(u"select count(*) from aa_staff"_s);

        if (withoutAsking)
            main->CloseForUpdate();
        else
            main->RunCommand(handler);
        QCOMPARE(home->questions.size(), withoutAsking ? 0 : 1);
        QVERIFY(main->ExitStarted());
        QVERIFY(!main->LockTM->isActive());
        // The end comes only after the worker has made the backup, so it is awaited, while
        // ExitStarted is already true when the command returns.
        QTRY_COMPARE(terminated, 1);
        QVERIFY(!main->isEnabled());
        QCOMPARE(RunningWorkerCount(), 0);

        const QString copy = home->file(u"自动备份数据/6.3_admin_退出备份_20240305_data.bak"_s);
        QVERIFY(QFile::exists(copy));
        QVERIFY(!QDir(home->file(u"Tmp"_s)).exists());
        // A second close while exiting does nothing more.
        main->close();
        main->RunCommand(u"B_S_LockClick"_s);
        // Gives a second exit or a lock dialog that was queued by mistake the time to show up
        // before the counts are checked.
        QTest::qWait(20);
        QCOMPARE(terminated, 1);
        QVERIFY(loginModes.isEmpty());
    }

    void aFailedBackupStillEnds()
    {
        openMain();
        const QString copy = ExitBackupFilePath(u"admin"_s, Day);
        // A folder under the temporary name keeps the copy's file from being created, so the
        // backup fails without touching the database.
        QVERIFY(QDir().mkpath(copy + u".part"_s));
        main->StartExitThread();
        QTRY_COMPARE(terminated, 1);
        QVERIFY(!QFile::exists(copy));
    }

    void theEndWaitsForEveryWorker()
    {
        openMain();
        QSemaphore release;
        QObject other;
        // The semaphore starts empty, so this worker blocks until it is released. It belongs to
        // another owner than the main window, so waiting for the window's own workers would not be
        // enough.
        RunWorker(&other, [&release] { release.acquire(); });
        main->StartExitThread();
        // The other worker ends a while after the exit work is done.
        int endedBefore = -1;
        QTimer::singleShot(100, this, [&] {
            // Notes the count just before the release: 0 proves that the program had not ended
            // while the worker ran, and the initial -1 would show that this timer never fired.
            endedBefore = terminated;
            release.release();
        });
        QTRY_COMPARE(terminated, 1);
        QCOMPARE(endedBefore, 0);
    }

    void theExitBackupHoldsASaveStillRunning()
    {
        openMain();
        QSemaphore release;
        QObject editor;
        RunWorker(&editor, [&release] {
            // Holds the insert back until the exit has begun. If the backup did not wait for this
            // worker, row 77 would be missing from the copy.
            release.acquire();
            ExecData({u"insert into aa_staff(staffid,name,loginflag,useflag) values(77,'late',1,0)"_s});
        });
        main->StartExitThread();
        // The save ends only once the exit is under way behind its wait window.
        QTRY_VERIFY(!main->isEnabled());
        release.release();
        QTRY_COMPARE(terminated, 1);

        const QString copy = ExitBackupFilePath(u"admin"_s, Day);
        QVERIFY(QFile::exists(copy));
        {
            // The copy is read through a plain Qt connection. The inner block destroys the query
            // and the handle before removeDatabase, which must not be called while either is still
            // in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"exitcopy"_s);
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery q(u"select name from aa_staff where staffid=77"_s, db);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), u"late"_s);
        }
        QSqlDatabase::removeDatabase(u"exitcopy"_s);
    }

    void leavingTheLockDialogExits()
    {
        openMain();
        // The real dialog: "取消(&C)" answered yes starts the exit.
        TFrm_Main::SetLoginRunner({});
        // Queued before the command, because RunCommand does not return while the modal dialog is
        // up; the timer then fires in the dialog's event loop.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<TFrm_Clt_LoginUser *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->LoginMode, LoginMode::Lock);
            dialog->BitBtn2Click();
        });
        main->RunCommand(u"B_S_LockClick"_s);
        // No answer was queued for this question and the exit still goes ahead, so the test home
        // answers an unprepared question with yes.
        QCOMPARE(home->questions, QStringList{u"是否确定退出系统？"_s});
        QVERIFY(main->ExitStarted());
        QTRY_COMPARE(terminated, 1);
    }

    // Leaving the program from the lock dialog while a window holds typed work asks after
    // the exit question, the windows still locked behind the dialog: 否 stays in the dialog
    // (the operator can only type the password or leave), 是 exits. Typed work in a child
    // window or in a window of its own (a modal editor) alike.
    void leavingTheLockDialogAsksForTypedWork_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<bool>("answer");
        for (bool child : {true, false})
            for (bool answer : {false, true})
                QTest::addRow("%s, %s", child ? "child window" : "own window", answer ? "是" : "否")
                    << child << answer;
    }
    void leavingTheLockDialogAsksForTypedWork()
    {
        QFETCH(bool, child);
        QFETCH(bool, answer);
        // Replaces the plain customer list from init by a form with a text box, so that there is a
        // place to type into.
        RegisterChildOpener(u"TFrm_AA_CustomerList"_s,
                            [](QWidget *) { return new TypedChildForm(u"客户目录"_s); });
        openMain();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        // A guarded pointer, because the box belongs to a window whose end the test does not
        // control; it would become null instead of dangling.
        QPointer<QLineEdit> box;
        // Destroyed when the test function returns, before cleanup deletes main, its parent, so
        // the dialog is not deleted twice.
        std::unique_ptr<TypedEditorDialog> own;
        if (child) {
            main->RunCommand(u"B_B_CustomerListClick"_s);
            QMdiSubWindow *sub = main->FindChildWindow(u"客户目录"_s);
            QVERIFY(sub);
            box = static_cast<TypedChildForm *>(sub->widget())->box;
        } else {
            own = std::make_unique<TypedEditorDialog>(main);
            own->show();
            QVERIFY(QTest::qWaitForWindowActive(own.get()));
            box = own->box;
        }
        box->setFocus();
        // Keys go to the focused widget, and focus arrives with the event loop; typing earlier
        // could miss the box.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
        Type(u"未存"_s);

        TFrm_Main::SetLoginRunner({});
        bool stayed = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TFrm_Clt_LoginUser *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->LoginMode, LoginMode::Lock);
            // Esc must reach the dialog, so the test waits until the focus lies inside it and not
            // still in the box typed into before.
            QTRY_VERIFY(dialog->isActiveWindow() && Focused() && dialog->isAncestorOf(Focused()));
            // Esc is the dialog's 取消(&C).
            home->answers = {true, answer};
            QTest::keyClick(Focused(), Qt::Key_Escape);
            QCOMPARE(home->questions, QStringList({u"是否确定退出系统？"_s, DiscardUnsavedText}));
            if (answer)
                return;
            // Kept in a variable and compared only after the command has returned, for the reason
            // given further down.
            stayed = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
            QVERIFY(!main->ExitStarted());
            // Leaving it once more, the work dropped.
            home->answers = {true, true};
            QTest::keyClick(Focused(), Qt::Key_Escape);
        });
        main->RunCommand(u"B_S_LockClick"_s);
        QCOMPARE(stayed, !answer);
        // Each attempt to leave asks two questions, the exit and the discard. Yes ends after one
        // attempt; no needs the second one, which makes four.
        QCOMPARE(home->questions.size(), answer ? 2 : 4);
        // The discard question's default keeps the work (checked here: a check failing in the
        // dialog's turn would leave the dialog up).
        QCOMPARE(home->questionDefaults.value(1), Prompts::Answer::No);
        QVERIFY(main->ExitStarted());
        QTRY_COMPARE(terminated, 1);
        // The exit drops typed work only by ending the program; it does not clear the box.
        QCOMPARE(box->text(), u"未存"_s);
    }

    void inputResetsTheIdleTime()
    {
        // Takes the stub from init away, so that the real source, fed by watched input events, is
        // the one measured.
        IdleSource::SetSource({});
        IdleSource::StartWatching();
        QWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Margins wide enough that a busy machine pausing this thread cannot tip them.
        QTest::qWait(300);
        QVERIFY(IdleSource::IdleMilliseconds() >= 300);
        QElapsedTimer sinceKey;
        // Started before the key is sent, so the elapsed time is an upper limit for the idle time.
        // Had the key not reset it, at least the 300 ms waited above would still be counted.
        sinceKey.start();
        QTest::keyClick(&w, Qt::Key_A);
        // Counted from the key, however long this thread was paused since (a millisecond for
        // the two clocks' rounding).
        QVERIFY2(IdleSource::IdleMilliseconds() <= sinceKey.elapsed() + 1,
                 qPrintable(QString::number(IdleSource::IdleMilliseconds())));
    }
};

QTEST_MAIN(TestMainSession)
#include "tst_mainsession.moc"
