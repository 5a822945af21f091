// "刷新电脑时间": the clock set from a time server. Every server here listens on 127.0.0.1:
// a fake one that answers as each case needs, and chrony's daemon unpacked into the build.
// The clock setter is the fixture's recorder, so the machine's clock is never touched.
#include "platform/SntpClient.h"
#include "shared/KVZ63Clt.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/ClockSync.h"
#include "shell/Main.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QNetworkDatagram>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QtConcurrent>
#include <QtEndian>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How the fake server answers a request.
struct Answer {
    // In seconds. packet() ignores it once fixedTime is set.
    qint64 offsetS = 0;        // server clock = ours + offset
    QString fixedTime;         // the server's clock stands at this UTC time instead
    // The defaults of this struct make a sound reply, so a test row names only what it changes. In
    // NTP a leap value of 3 means that the server's clock is not synchronised.
    int leap = 0;
    // 4 marks a server's packet, 3 a client's.
    int mode = 4;
    // Usable servers lie between 1 and 15. 0 and 16 both mean that the time must not be used.
    int stratum = 2;
    // Can only shorten the packet, since packet() builds it at full size and then cuts it.
    int size = Sntp::PacketSize;
    bool wrongOriginate = false;
    bool zeroTransmit = false;
    bool fromOtherPort = false; // the reply leaves from another port of the same host
    bool thenRealReply = false; // ... followed by a sound one from the server's port
    bool silent = false;
    bool hold = false;          // nothing until release()
};

// Binds a loopback port and points the environment variables at it, so the code under test finds
// this server by its normal route. Requests are served by the event loop of the creating thread,
// so a blocking query must run on another thread. The destructor unsets the variables for the
// tests that follow.
class FakeSntpServer : public QObject
{
public:
    Answer answer;
    // Counted on arrival, so held and unanswered requests are included.
    int requests = 0;

    FakeSntpServer()
    {
        // Port 0 lets the system pick a free port. localPort() is valid only after this bind.
        QVERIFY(m_socket.bind(QHostAddress::LocalHost, 0));
        QVERIFY(m_other.bind(QHostAddress::LocalHost, 0));
        connect(&m_socket, &QUdpSocket::readyRead, this, &FakeSntpServer::onReadyRead);
        qputenv("TERVOLA_TIMESERVER", "127.0.0.1");
        qputenv("TERVOLA_TIMESERVER_PORT", QByteArray::number(m_socket.localPort()));
    }
    ~FakeSntpServer() override
    {
        qunsetenv("TERVOLA_TIMESERVER");
        qunsetenv("TERVOLA_TIMESERVER_PORT");
    }

    // Answers the request kept by hold. If none has come yet, it only lifts the hold, and a later
    // request is answered at once. Only the last held request is remembered.
    void release()
    {
        answer.hold = false;
        if (!m_held.isNull())
            reply(m_held);
    }

private:
    void onReadyRead()
    {
        // All pending datagrams are drained, because readyRead is not emitted again while one is
        // left unread.
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_socket.receiveDatagram();
            ++requests;
            if (answer.hold)
                m_held = request;
            else
                reply(request);
        }
    }

    QByteArray packet(const QByteArray &request, const Answer &a) const
    {
        const qint64 nowNs = a.fixedTime.isEmpty()
                                 ? Sntp::SystemClockNs() + a.offsetS * 1'000'000'000LL
                                 : QDateTime::fromString(a.fixedTime, Qt::ISODate).toMSecsSinceEpoch() * 1'000'000;
        QByteArray p(Sntp::PacketSize, '\0');
        // The first byte holds leap in two bits, version 4 in three and mode in three. The
        // defaults give 0 + 32 + 4 = 36, and leap 3 gives 192 + 32 + 4 = 228.
        p[0] = char((a.leap << 6) | (4 << 3) | a.mode);
        p[1] = char(a.stratum);
        // The client's transmit time stands at byte 40 of its request, and a server returns it at
        // byte 24. This lets the client match a reply to its own request.
        quint64 originate = qFromBigEndian<quint64>(request.constData() + 40);
        // Bit 40 lies in the seconds half of the timestamp, so the flip moves it by 2^8 = 256
        // seconds and the value can never match.
        if (a.wrongOriginate)
            originate ^= quint64(1) << 40;
        qToBigEndian<quint64>(originate, p.data() + 24);
        // Receive and transmit time are the same instant, as if the server took no time to answer.
        qToBigEndian<quint64>(Sntp::UnixNsToNtp(nowNs), p.data() + 32);
        qToBigEndian<quint64>(a.zeroTransmit ? 0 : Sntp::UnixNsToNtp(nowNs), p.data() + 40);
        return p.left(a.size);
    }

    void reply(const QNetworkDatagram &request)
    {
        if (answer.silent)
            return;
        const QByteArray data = request.data();
        if (answer.fromOtherPort) {
            m_other.writeDatagram(packet(data, answer), request.senderAddress(), request.senderPort());
            // Sent after the odd one and built from a default Answer, so it is sound and carries
            // our own time.
            if (answer.thenRealReply)
                m_socket.writeDatagram(packet(data, Answer{}), request.senderAddress(), request.senderPort());
            return;
        }
        m_socket.writeDatagram(packet(data, answer), request.senderAddress(), request.senderPort());
    }

    QUdpSocket m_socket;
    QUdpSocket m_other;
    QNetworkDatagram m_held;
};

// SyncClockFromTimeServer on a worker thread while this thread serves the fake server.
void SyncOnWorker(int timeoutMs, QString &result, qint64 *elapsedMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // The sync blocks until it has an answer or times out. Run on this thread, it would keep the
    // fake server's onReadyRead from ever being called.
    QFuture<QString> future = QtConcurrent::run([timeoutMs] { return SyncClockFromTimeServer(timeoutMs); });
    // The waiting macro runs the event loop, which is what lets the server reply. On failure it
    // returns from this helper only and leaves `result` unset, so callers have to check
    // currentTestFailed().
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), timeoutMs + 10000);
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    result = future.result();
}

// Positive when b is the later one.
qint64 MsFrom(const QDateTime &a, const QDateTime &b) { return a.msecsTo(b); }

} // namespace

// Must stand at global scope. It lets Answer travel through the QVariant behind addColumn and
// QFETCH.
Q_DECLARE_METATYPE(Answer)

class TestClockSync : public QObject
{
    Q_OBJECT

private slots:
    void theServerComesFromTheEnvironment()
    {
        qunsetenv("TERVOLA_TIMESERVER");
        qunsetenv("TERVOLA_TIMESERVER_PORT");
        TimeServer s = TimeServerSetting();
        QCOMPARE(s.host, DefaultTimeServerHost);
        QCOMPARE(s.port, quint16(123));
        qputenv("TERVOLA_TIMESERVER", "ntp.example.test");
        // Above 65535. Squeezed into 16 bits it would become 70000 - 65536 = 4464, so the 123
        // below shows that the value is rejected and not wrapped, while the host is still taken.
        qputenv("TERVOLA_TIMESERVER_PORT", "70000"); // no such port: the default stays
        s = TimeServerSetting();
        QCOMPARE(s.host, u"ntp.example.test"_s);
        QCOMPARE(s.port, quint16(123));
        qputenv("TERVOLA_TIMESERVER_PORT", "12345");
        QCOMPARE(TimeServerSetting().port, quint16(12345));
        qunsetenv("TERVOLA_TIMESERVER");
        qunsetenv("TERVOLA_TIMESERVER_PORT");
    }

    void repliesOfAFakeServer_data()
    {
        QTest::addColumn<Answer>("answer");
        // What the clock setter returns. It is separate from setterAsked because a refusing setter
        // is called and the sync fails all the same.
        QTest::addColumn<bool>("setterAgrees");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("setterAsked");
        QTest::addColumn<bool>("waitsTheTimeOut");
        QTest::addColumn<QString>("expectedTime"); // UTC; empty: our clock + the offset

        auto row = [](const char *name, Answer a, bool agrees, bool ok, bool asked, bool waits,
                      const QString &at = QString()) {
            QTest::newRow(name) << a << agrees << ok << asked << waits << at;
        };
        row("in step", Answer{}, true, true, true, false);
        row("an hour ahead", Answer{.offsetS = 3600}, true, true, true, false);
        row("a day behind", Answer{.offsetS = -86400}, true, true, true, false);
        // NTP seconds count from 1900 in 32 bits and wrap in February 2036. This time is
        // 4417977600 seconds after 1900 and goes over the wire as 123010304, so the client has to
        // work out the right era.
        row("after 2036", Answer{.fixedTime = u"2040-01-01T00:00:00Z"_s}, true, true, true, false,
            u"2040-01-01T00:00:00Z"_s);
        row("refusing setter", Answer{}, false, false, true, false);
        // From here to the zero transmit time, the reply matches the request but declares itself
        // unusable. The sync fails at once, without waiting and without calling the setter.
        row("unsynchronised", Answer{.leap = 3}, true, false, false, false);
        row("stratum 0", Answer{.stratum = 0}, true, false, false, false);
        row("stratum 16", Answer{.stratum = 16}, true, false, false, false);
        row("client mode", Answer{.mode = 3}, true, false, false, false);
        row("zero transmit time", Answer{.zeroTransmit = true}, true, false, false, false);
        // A packet that does not count as the server's reply is dropped and the client keeps
        // listening, so these rows last the whole time-out.
        row("wrong originate time", Answer{.wrongOriginate = true}, true, false, false, true);
        row("from another port", Answer{.fromOtherPort = true}, true, false, false, true);
        // The stray packet must not end the wait, since the sound reply behind it still has to be
        // accepted.
        row("another port, then the server", Answer{.fromOtherPort = true, .thenRealReply = true},
            true, true, true, false);
        row("short packet", Answer{.size = Sntp::PacketSize - 1}, true, false, false, true);
        row("silence", Answer{.silent = true}, true, false, false, true);
    }

    void repliesOfAFakeServer()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, setterAgrees);
        QFETCH(bool, succeeds);
        QFETCH(bool, setterAsked);
        QFETCH(bool, waitsTheTimeOut);
        QFETCH(QString, expectedTime);
        TestHome home(false);
        home.allowClockSet = setterAgrees;
        FakeSntpServer server;
        server.answer = answer;

        // A reply that should end the wait gets all the time a loaded machine needs; a wait that
        // should last the time-out gets a short one.
        const int timeoutMs = waitsTheTimeOut ? 600 : TestWaitMs;
        qint64 elapsed = 0;
        QString result;
        SyncOnWorker(timeoutMs, result, &elapsed);
        // A failed wait inside SyncOnWorker does not end this function by itself.
        if (QTest::currentTestFailed())
            return;
        const QDateTime expected = expectedTime.isEmpty()
            ? QDateTime::currentDateTimeUtc().addSecs(answer.offsetS)
            : QDateTime::fromString(expectedTime, Qt::ISODate);

        QCOMPARE(result, succeeds ? ClockSyncSucceededText : ClockSyncFailedText);
        // One sync sends one request, even when the reply is bad or never comes.
        QCOMPARE(server.requests, 1);
        QCOMPARE(home.clockSets.size(), setterAsked ? 1 : 0);
        // The time set was reckoned during the sync, at most `elapsed` before `expected`.
        if (setterAsked)
            QVERIFY2(qAbs(MsFrom(expected, home.clockSets.first())) < 500 + elapsed,
                     qPrintable(home.clockSets.first().toString(Qt::ISODateWithMs)));
        // The 20 ms allow for timers that fire slightly early.
        if (waitsTheTimeOut)
            QVERIFY2(elapsed >= timeoutMs - 20, qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed < timeoutMs, qPrintable(QString::number(elapsed)));
    }

    // Chrony's daemon, unpacked by the setup script, serving its own clock at stratum 8.
    void aRealServerOnLoopback()
    {
        const QString chronyd = QStringLiteral(TERVOLA_CHRONYD);
        QVERIFY2(QFile::exists(chronyd), qPrintable(chronyd + u" missing: run scripts/setup.sh"_s));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        quint16 port = 0;
        {
            // The inner block closes the probe before the daemon starts, otherwise the port would
            // still be taken.
            QUdpSocket probe; // a free loopback port, handed on to the daemon
            QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
            port = probe.localPort();
        }
        const QString conf = dir.filePath(u"chrony.conf"_s);
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "local stratum 8" makes the daemon answer as synchronised without any source of its own,
        // and "allow" is needed because it serves no clients by default. The last lines switch off
        // its command port and socket and keep the pid file in the temporary folder.
        file.write(QStringLiteral("port %1\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 8\n"
                                  "cmdport 0\nbindcmdaddress /\npidfile %2\n")
                       .arg(port).arg(dir.filePath(u"chronyd.pid"_s)).toUtf8());
        file.close();

        const passwd *user = getpwuid(geteuid());
        QVERIFY(user);
        // -x: never touch the clock; -U: no root needed; -u: stay the current user.
        QStringList args{u"-d"_s, u"-x"_s, u"-f"_s, conf, u"-u"_s, QString::fromLocal8Bit(user->pw_name)};
        if (geteuid() != 0)
            args << u"-U"_s;
        QProcess daemon;
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(chronyd, args);
        QVERIFY2(daemon.waitForStarted(5000), qPrintable(daemon.errorString()));
        // Runs on every way out, including a failed check, and before `dir` is removed because it
        // is declared later. The final wait keeps the QProcess from being destroyed while the
        // daemon still runs.
        auto stop = qScopeGuard([&daemon] {
            daemon.terminate();
            if (!daemon.waitForFinished(5000))
                daemon.kill();
            daemon.waitForFinished(5000);
        });

        // Bounded: the daemon answers as synchronised within a few queries.
        bool ready = false;
        QElapsedTimer waited;
        waited.start();
        // Each try lasts at most 250 ms. The loop also ends when the daemon dies, and its output
        // then becomes the failure message.
        while (!ready && waited.elapsed() < 15000 && daemon.state() == QProcess::Running)
            ready = Sntp::Query(u"127.0.0.1"_s, port, 250).ok;
        QVERIFY2(ready, daemon.readAll().constData());

        TestHome home(false);
        home.allowClockSet = true;
        qputenv("TERVOLA_TIMESERVER", "127.0.0.1");
        qputenv("TERVOLA_TIMESERVER_PORT", QByteArray::number(port));
        auto unset = qScopeGuard([] {
            qunsetenv("TERVOLA_TIMESERVER");
            qunsetenv("TERVOLA_TIMESERVER_PORT");
        });
        // Can be called on this thread, unlike with the fake server, because the daemon is a
        // process of its own.
        QCOMPARE(SyncClockFromTimeServer(2000), ClockSyncSucceededText);
        const QDateTime local = QDateTime::currentDateTimeUtc();
        QCOMPARE(home.clockSets.size(), 1);
        // The daemon serves this machine's clock, so the time handed to the setter must be close
        // to the present.
        QVERIFY2(qAbs(MsFrom(local, home.clockSets.first())) < 500,
                 qPrintable(home.clockSets.first().toString(Qt::ISODateWithMs)));
    }

    void theCommand_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        // The held reply keeps the query open, so the test can look at the windows in the middle
        // of it.
        QTest::newRow("success") << Answer{.hold = true} << ClockSyncSucceededText;
        QTest::newRow("failure") << Answer{.leap = 3, .hold = true} << ClockSyncFailedText;
    }

    void theCommand()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        TestHome home(false);
        home.allowClockSet = true;
        CurOperatorName = u"张三"_s;
        // A role other than administrator, with empty rights: the command has to work for such an
        // operator too.
        CurRole = OtherRoleText;
        CurRights = QString();
        FakeSntpServer server;
        server.answer = answer;
        TFrm_Main main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        main.RunCommand(u"B_T_SxdnsjClick"_s);
        // While the query waits for its answer: the wait window up, the main window disabled.
        QTRY_COMPARE(server.requests, 1);
        // The request has arrived but no reply has left, so this state cannot pass before it is
        // checked.
        QVERIFY(!main.isEnabled());
        QVERIFY(SharedWaitWindow()->isVisible());
        QCOMPARE(SharedWaitWindow()->LB_Content->text(), ClockSyncWaitText);
        QVERIFY(home.infos.isEmpty());

        server.release();
        QTRY_COMPARE(home.infos, QStringList{message});
        // The message may appear before the worker has finished, so the final state of the windows
        // is checked only after this.
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(main.isEnabled());
        QVERIFY(!SharedWaitWindow()->isVisible());
        QCOMPARE(home.clockSets.size(), message == ClockSyncSucceededText ? 1 : 0);
    }
};

// Needs a full QApplication, unlike a guiless test, because theCommand shows real windows.
QTEST_MAIN(TestClockSync)
#include "tst_clocksync.moc"
