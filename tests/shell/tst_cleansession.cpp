// A whole session on the shipped databases, as an operator runs it: log in, the main window's
// load, lock and unlock, exit. Nothing of it may write an error-log record: every table the
// start reads is declared.
#include "platform/IdleSource.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

#include "TestSupport.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestCleanSession : public QObject
{
    Q_OBJECT

private slots:
    void aSessionWritesNoErrorRecord()
    {
        TestHome home;
        const QDate day(2024, 3, 5);
        Prompts::handlers().now = [day] { return QDateTime(day, QTime(9, 0)); };
        IdleSource::SetSource([] { return qint64(0); });
        ClearWindowOpeners();
        RegisterShellOpeners(); // the welcome page's figures are part of the start
        QList<int> logins;
        TFrm_Main::SetLoginRunner([&logins](int mode) {
            logins << mode;
            return true;   // the operator comes back
        });
        int terminated = 0;
        TFrm_Main::SetProgramTerminator([&terminated] { ++terminated; });

        LoginState state;
        QCOMPARE(PerformLogin(LoginMode::Startup, u"admin"_s, QString(), false, &state), QString());
        ApplyLoginState(state);
        auto *main = new TFrm_Main;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY(main->LockTM->isActive());
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(main->FindChildWindow(WelcomeCaption));
        QVERIFY(QFile::exists(home.file(u"Navigator/index.html"_s)));

        main->RunCommand(u"B_S_LockClick"_s);
        QCOMPARE(logins, QList<int>{LoginMode::Lock});
        QVERIFY(WaitForAllWorkers(5000));

        main->StartExitThread();
        QTRY_COMPARE(terminated, 1);
        QVERIFY(WaitForAllWorkers(5000));
        delete main;
        TFrm_Main::SetLoginRunner({});
        TFrm_Main::SetProgramTerminator({});
        IdleSource::SetSource({});
        LoginSucceeded = false;

        QCOMPARE(ReadErrorLogRecords(ErrorLogFilePath(day)), QStringList());
        QVERIFY(home.infos.isEmpty());
    }
};

QTEST_MAIN(TestCleanSession)
#include "tst_cleansession.moc"
