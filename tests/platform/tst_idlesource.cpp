// The desktop's idle time from an X server of its own (Xvfb), moved by xdotool.
#include "platform/IdleSource.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Starts a private Xvfb server and checks that the idle time read from it rises while nothing
// happens, falls after a key press, and comes back as -1 with a reason for a display that does not
// answer. initTestCase picks the display and starts the server, so it has to run before the tests
// that use the shared display name; cleanupTestCase stops the server. A missing tool skips tests
// instead of failing them.
class TestIdleSource : public QObject
{
    Q_OBJECT

    QProcess server;
    QByteArray display;

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed: no X server to ask");
        // A socket or a lock file alone is enough to rule a number out: with 171 taken and 172
        // free, the display becomes :172.
        int n = 171;
        while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
               || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            ++n;
        display = ":" + QByteArray::number(n);
        // -noreset: the server would otherwise start afresh, idle time and all, whenever
        // its last client leaves.
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(xvfb, {QString::fromLatin1(display), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("640x480x24")});
        QVERIFY(server.waitForStarted(5000));
        // A started process is not yet a listening server; clients can connect only once its
        // socket exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)), 10000);
    }

    void cleanupTestCase()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
    }

    void idleGrowsAndDropsAfterAKey()
    {
        QString why;
        const qint64 first = IdleSource::X11IdleMilliseconds(display, &why);
        if (first < 0)
            QSKIP(qPrintable(why));
        // Grows while nothing happens.
        QTRY_VERIFY_WITH_TIMEOUT(IdleSource::X11IdleMilliseconds(display) >= first + 600, TestWaitMs);

        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed: no key to press");
        // Read afresh, since the idle time has grown to at least 600 ms by now. The key restarts
        // the count: with 700 here, a reading of 50 afterwards passes.
        const qint64 before = IdleSource::X11IdleMilliseconds(display);
        QProcess key;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        key.setProcessEnvironment(env);
        key.start(xdotool, {QStringLiteral("key"), QStringLiteral("shift")});
        QVERIFY(key.waitForFinished(10000));
        QCOMPARE(key.exitCode(), 0);
        QVERIFY(IdleSource::X11IdleMilliseconds(display) < before);
    }

    void noDisplayIsTold()
    {
        QString why;
        QCOMPARE(IdleSource::X11IdleMilliseconds(":9999", &why), qint64(-1));
        QVERIFY(!why.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIdleSource)
#include "tst_idlesource.moc"
