/*
 * Runs the program's start from the file checks to the closing of the main window, mostly by
 * calling RunStartup() inside the test process. That call blocks in its own event loops, so
 * whoever plays the operator has to be set up beforehand and acts from timers. The last test
 * starts the built program as separate processes instead, because an instance lock shows its
 * effect only between processes. The lock, the login globals and the window openers are shared by
 * the whole process, so the temp folder is redirected first and the lock released last.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/Clt_DM2.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "platform/DropDownBox.h"
#include "shared/Workers.h"
#include "shell/WindowOpeners.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

TFrm_Clt_LoginUser *openLoginDialog()
{
    // A login dialog that exists but is hidden does not count, as an operator could not use it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<TFrm_Clt_LoginUser *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Plays the operator while the start-up runs its own loops: logs in as `name` once the login
// dialog has loaded, and closes the main window once it shows.
class Operator : public QObject
{
public:
    // name empty: the operator only presses Return where the focus is.
    explicit Operator(const QString &name) : m_name(name)
    {
        connect(&m_timer, &QTimer::timeout, this, &Operator::step);
        // The timer fires in whichever loop RunStartup() is running, so an Operator has to exist
        // before that call.
        m_timer.start(20);
    }
    bool loggedIn = false;
    bool mainWindowSeen = false;
    QString focusAtStart;   // the focused widget's name when Return was pressed

private:
    void step()
    {
        if (TFrm_Clt_LoginUser *d = openLoginDialog()) {
            // An enabled dialog with no worker left has finished loading. Acting earlier could
            // meet fields that are not filled yet.
            if (!loggedIn && d->isEnabled() && RunningWorkerCount(d) == 0) {
                // Set before the click, which may run loops of its own: a further tick would
                // otherwise log in a second time.
                loggedIn = true;
                if (m_name.isEmpty()) {
                    // Noted before Return is pressed, since the key may close the dialog or move
                    // the focus.
                    focusAtStart = d->focusWidget() ? d->focusWidget()->objectName() : QString();
                    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                    return;
                }
                d->Box_LoginUser->setText(m_name);
                d->BitBtn1->click();
            }
            // While the login dialog shows, the main window is not looked for.
            return;
        }
        if (TFrm_Main *main = TFrm_Main::instance(); main && main->isVisible()) {
            mainWindowSeen = true;
            // Closing the window ends the main loop and lets RunStartup() return to the test.
            main->close();
        }
    }
    QString m_name;
    QTimer m_timer;
};

// The process id a lock file names (its first line); 0 when there is none.
qint64 lockOwner(const QString &lockFile)
{
    // A missing file, an empty one or a first line that is no number all give 0, which is no
    // running program's id.
    QFile f(lockFile);
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
}

// A child process draws offscreen and gets a temp and a runtime folder of its own, so it cannot
// meet the lock of this test process. The home variable is removed, which leaves --home on the
// command line as the one that counts.
QProcessEnvironment childEnvironment(const QString &tempDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", tempDir);
    env.insert("XDG_RUNTIME_DIR", tempDir);
    env.remove("TERVOLA_HOME");
    return env;
}

// Cancels the login dialog once it is up and enabled, trying again until then.
void cancelLoginWhenUp()
{
    // The function arms itself again every 20 ms and stops after the one click.
    TFrm_Clt_LoginUser *d = openLoginDialog();
    if (d && d->isEnabled())
        d->BitBtn2->click();
    else
        QTimer::singleShot(20, &cancelLoginWhenUp);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The instance lock of these tests lives apart from any real run's.
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        // Shows that Qt has taken up the changed variable before any test relies on it.
        QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).absolutePath());
    }

    void cleanupTestCase()
    {
        ReleaseSingleInstance();   // before the folder of its lock goes
    }

    void missingFileEndsTheStart_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("message");
        // A single message is expected even when several files are missing. The order is business
        // data, grid defaults, upgrade scripts: with the last two gone, only the grid message
        // appears.
        QTest::newRow("business data") << QStringList{DataDbFileName()} << "数据文件丢失！";
        QTest::newRow("grid defaults") << QStringList{GridDbFileName()} << "表格文件丢失！";
        QTest::newRow("upgrade scripts") << QStringList{UpdateDbFileName()} << "更新文件丢失！";
        QTest::newRow("grid and upgrade: first only") << QStringList{GridDbFileName(), UpdateDbFileName()}
                                                     << "表格文件丢失！";
        QTest::newRow("all three") << QStringList{DataDbFileName(), GridDbFileName(), UpdateDbFileName()}
                                   << "数据文件丢失！";
    }
    void missingFileEndsTheStart()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, message);
        TestHome home;
        for (const QString &file : missing)
            QVERIFY(QFile::remove(home.file(file)));
        // The list is laid out like argv, with the program's name first.
        QCOMPARE(RunStartup(*qApp, {"tervola", "--home", home.path()}), StartupExit::CheckFailed);
        QCOMPARE(home.infos, QStringList{message});
        QVERIFY(!LoginSucceeded);
    }

    void fileThatIsNoDatabase()
    {
        TestHome home;
        QFile f(home.file(DataDbFileName()));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 26 bytes repeated 200 times make 5200, well beyond SQLite's 100-byte header. The file
        // exists and is not empty, so the check for missing files passes and it is the contents
        // that fail.
        f.write(QByteArray("not a database, just text\n").repeated(200));
        f.close();
        QCOMPARE(RunStartup(*qApp, {"tervola", "--home", home.path()}), StartupExit::CheckFailed);
        QCOMPARE(home.infos, QStringList{"当前操作系统未安装数据库引擎！"});
        QVERIFY(Clt_DM1);   // the data module came before the probe
    }

    void cancelledLoginEndsTheStart()
    {
        TestHome home;
        // Cancel as soon as the dialog is up; the question is answered yes.
        QTimer::singleShot(0, this, &cancelLoginWhenUp);
        // The timer had to be set before this line, because the call returns only after the login
        // is cancelled.
        QCOMPARE(RunStartup(*qApp, {"tervola", "--home", home.path()}), StartupExit::Normal);
        QCOMPARE(home.questions, QStringList{"是否确定退出系统？"});
        QVERIFY(!LoginSucceeded);
        QVERIFY(!TFrm_Main::instance());
    }

    void shippedAdministratorReachesTheMainWindow_data()
    {
        // A statement that changes the company row before the start; empty leaves the row as
        // shipped. The last two rows show that a missing row or an unreadable table skips the
        // question without stopping the start.
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("asked");
        QTest::newRow("factory name") << "" << true;
        QTest::newRow("brand word inside") << "update xt_userinfo set username='我的Tervola店'" << true;
        QTest::newRow("own name") << "update xt_userinfo set username='某某广告'" << false;
        QTest::newRow("no company row") << "delete from xt_userinfo" << false;
        QTest::newRow("company table unreadable") << "alter table xt_userinfo rename to xt_userinfo_away" << false;
    }
    void shippedAdministratorReachesTheMainWindow()
    {
        QFETCH(QString, company);
        QFETCH(bool, asked);
        TestHome home;
        if (!company.isEmpty())
            ExecData({company});
        // The company dialog as its opener would make it; it records how it was set up.
        int companyDialogs = 0;
        QString caption, button;
        QVariant fromMenu;
        // Starts as true, so the check for a missing close button cannot pass unless the dialog
        // was really looked at.
        bool closeBox = true;
        RegisterModalOpener("TFrm_Clt_UserInfo", [&](QWidget *parent) {
            auto *dialog = new QDialog(parent);
            auto *declined = new QPushButton("退出(&C)", dialog);
            declined->setObjectName("BitBtn1");
            connect(declined, &QPushButton::clicked, dialog, &QDialog::reject);
            // The opener only makes the dialog; its caller sets it up afterwards. The delay of 0
            // moves these checks to the first turn of the event loop, when caption, button text,
            // property and flags are in place. With the dialog as context, the call is dropped if
            // the dialog goes first.
            QTimer::singleShot(0, dialog, [&, dialog, declined] {
                ++companyDialogs;
                QVERIFY(!TFrm_Main::instance());   // before the main window
                QVERIFY(!dialog->parentWidget());
                caption = dialog->windowTitle();
                button = declined->text();
                fromMenu = dialog->property("FromMenu");
                closeBox = dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                declined->click();                 // "下次再说": the start goes on
            });
            return dialog;
        });
        Operator op("admin");
        const int code = RunStartup(*qApp, {"tervola", "--home", home.path()});
        // The opener refers to local variables of this function, so it is replaced by an empty one
        // before the function can end. This stands ahead of the checks because a failing QCOMPARE
        // returns at once.
        RegisterModalOpener("TFrm_Clt_UserInfo", {});
        QCOMPARE(code, 0);
        QVERIFY(op.loggedIn);
        QVERIFY(op.mainWindowSeen);
        QCOMPARE(companyDialogs, asked ? 1 : 0);
        if (asked) {
            QCOMPARE(caption, QStringLiteral("请填写您的公司或个人信息"));
            QCOMPARE(button, QStringLiteral("下次再说(&C)"));
            QCOMPARE(fromMenu, QVariant(false));
            QVERIFY(!closeBox);
        }
        // The login globals keep their values after the main window is gone, so they can still be
        // read here.
        QCOMPARE(CurOperatorName, QStringLiteral("admin"));
        QCOMPARE(CurRole, AdminRoleText);
        QVERIFY(home.infos.isEmpty());
        QVERIFY(!TFrm_Main::instance());   // freed after the loop
    }

    void rememberedLoginStartsWithReturnAlone()
    {
        TestHome home;
        // A company name of its own keeps the company question from coming up, so Return in the
        // login dialog is the only key needed.
        ExecData({"update xt_userinfo set username='某某广告'",
                  "update xt_userloginpwd set name='admin',pwd=" + SqlQuoted(RememberToken(QVariant(), "admin"))});
        // Braces are needed: with round brackets this line would declare a function called op
        // instead of making an object.
        Operator op{QString()};
        QCOMPARE(RunStartup(*qApp, {"tervola", "--home", home.path()}), 0);
        QVERIFY(op.loggedIn);
        // The focus must already be on the login button, the same one the Operator clicks when it
        // has a name.
        QCOMPARE(op.focusAtStart, QStringLiteral("BitBtn1"));
        QVERIFY(op.mainWindowSeen);
        QCOMPARE(CurOperatorName, QStringLiteral("admin"));
        QVERIFY(home.infos.isEmpty());
    }

    void instanceLockIsTheUsersOwn()
    {
        // Each user's runtime folder holds a lock of its own.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QVERIFY(!runtime.isEmpty());
        // The folder holding the lock file is compared with the runtime folder itself, both as
        // absolute paths.
        QCOMPARE(QFileInfo(SingleInstanceLockPath()).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    }

    void companyQuestionRule_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asked");
        // Both conditions have to hold: the administrator's role, and the brand word anywhere in
        // the name. The remaining rows each break one of them.
        QTest::newRow("administrator, factory name") << "管理员权限" << "Tervola广告公司管理软件" << true;
        QTest::newRow("word in the middle") << "管理员权限" << "某Tervola公司" << true;
        QTest::newRow("other operator") << "其他权限" << "Tervola广告公司管理软件" << false;
        QTest::newRow("own name") << "管理员权限" << "某某广告" << false;
        QTest::newRow("empty name") << "管理员权限" << "" << false;
    }
    void companyQuestionRule()
    {
        QFETCH(QString, role);
        QFETCH(QString, name);
        QFETCH(bool, asked);
        QCOMPARE(CompanyQuestionNeeded(role, name), asked);
    }

    void secondInstanceEndsAtOnce()
    {
        TestHome home;
        QTemporaryDir temp;
        const QString program = QDir(TERVOLA_BUILD_HOME).filePath("tervola");
        // The children use the same file name for their lock, but in the folder their own
        // environment names.
        const QString lockFile = QDir(temp.path()).filePath(QFileInfo(SingleInstanceLockPath()).fileName());
        const auto start = [&](QProcess &p) {
            p.setProcessEnvironment(childEnvironment(temp.path()));
            p.start(program, {"--home", home.path()});
            QVERIFY(p.waitForStarted(10000));
        };

        QProcess first;
        start(first);
        // The first instance holds the lock file once it has got past the instance check.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile), 15000);

        QProcess second;
        QElapsedTimer clock;
        clock.start();
        start(second);
        // The second instance has to end by itself, with code 0 and without a word on either
        // output.
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);   // still waiting at its login dialog

        // A lock left by an instance that died does not keep the next one out.
        first.kill();
        // A killed process cannot tidy up, so its lock file stays behind with the id of a process
        // that no longer runs.
        QVERIFY(first.waitForFinished(10000));
        QProcess third;
        start(third);
        // That the file exists would prove nothing here, as the old one is still there. Only the
        // new process id in it shows that the third instance took the lock over.
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(lockFile), third.processId(), 15000);
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        // Waiting for the end keeps the process from outliving the two folders it works in.
        QVERIFY(third.waitForFinished(10000));
    }

private:
    // A member, so the folder lasts through all tests and is removed only with the test object,
    // after cleanupTestCase() has released the lock in it.
    QTemporaryDir m_temp;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
