// "在线升级" against a small HTTP server on the loopback address: the information file, the
// question, the download with its checks, the launch and the close without the exit question.
#include "platform/Prompts.h"
#include "shared/AutoUpgrader.h"
#include "shared/Clt_DM2.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// How the server answers one path.
struct Route {
    // The defaults let a test write just status and body, as in {200, setup}, and get a complete
    // answer. Silent never answers, CutShort sends half the body, Slow answers late.
    int status = 200;
    QByteArray body;
    enum Mode { Whole, Silent, CutShort, Slow } mode = Whole;
};

// Shorter than the 500 ms time limit set in init, yet long enough for a 10 ms timer to fire many
// times.
constexpr int SlowAnswerMs = 400;

// Answers GET requests on 127.0.0.1 from a table of routes; 404 for any other path.
class LoopbackServer : public QObject
{
public:
    QHash<QByteArray, Route> routes;
    QList<QByteArray> asked;

    // Listening without a port number lets the system pick a free one, so parallel runs do not
    // collide; base() reads the port back.
    LoopbackServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken. The
            // sockets become children of this object and live until it is deleted.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    QString base() const { return u"http://127.0.0.1:%1/mirror"_s.arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers. A GET has no body to wait for.
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line is the path: "GET /a HTTP/1.1" gives "/a".
        const QByteArray path = request.split(' ').value(1);
        asked << path;
        const Route route = routes.value(path, Route{404, "not found"});
        // The connection stays open without an answer, so the client can only end the wait by its
        // own time limit.
        if (route.mode == Route::Silent)
            return;
        if (route.mode == Route::Slow) {
            // A slow server: the answer comes a while later.
            QTimer::singleShot(SlowAnswerMs, socket, [this, socket, route] { answer(socket, route); });
            return;
        }
        answer(socket, route);
    }

    // Content-Length always states the full body, even when half is sent. With CutShort a body of
    // 300000 bytes is announced as such but ends after 150000, which is how the client can notice
    // the break.
    void answer(QTcpSocket *socket, const Route &route)
    {
        const QByteArray reason = route.status == 200 ? "OK" : "Not Found";
        socket->write("HTTP/1.1 " + QByteArray::number(route.status) + " " + reason + "\r\nContent-Length: "
                      + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(route.mode == Route::CutShort ? route.body.left(route.body.size() / 2) : route.body);
        // Closes only after the bytes still waiting have been written, so a large body is not
        // lost.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The pattern runs 0, 7, 14 and so on, and repeats after 251 bytes. It includes zero bytes and
// values above 127, so any handling of the download as text would damage it.
QByteArray SetupBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 % 251);
    return bytes;
}

// Size and hash are computed from the bytes passed in. The file therefore fits the setup unless a
// test serves something else.
QByteArray InfoText(int version, const QByteArray &setup)
{
    return "# newest\nversion=" + QByteArray::number(version) + "\nsize=" + QByteArray::number(setup.size())
           + "\nsha256=" + QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex() + "\n";
}

const QByteArray InfoPath = "/mirror/down/upload/soft/x86/6.3/c/clt.inf";
const QByteArray SetupPath = "/mirror/down/upload/soft/x86/6.3/c/cltupdate.exe";
const QString ExitQuestion = u"是否确定退出系统？"_s;

} // namespace

class TestOnlineUpdate : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    TClt_DM1 *module = nullptr;
    TFrm_Main *main = nullptr;
    LoopbackServer *server = nullptr;
    QTemporaryDir *temp = nullptr;
    QByteArray oldTemp;
    // Counts calls of the replacement terminator, which lets a test see the program's end without
    // the test process ending.
    int terminated = 0;
    QList<QPair<QString, QByteArray>> launched; // program and its bytes when started

private slots:
    void initTestCase()
    {
        // Straight to the loopback server, whatever the environment says about proxies.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        oldTemp = qgetenv("TMPDIR");
    }

    // The order matters: the server must be listening before its address goes into the
    // environment, and the address must be there before the module is created, whose upgrader then
    // already holds the complete addresses.
    void init()
    {
        home = new TestHome;
        server = new LoopbackServer;
        temp = new QTemporaryDir;
        qputenv("TMPDIR", QFile::encodeName(temp->path()));
        // The added slash checks the joining: "/mirror/" must still give "/mirror/down/...",
        // without a double slash, as addresses() compares.
        qputenv("TERVOLA_UPDATE_URL", server->base().toUtf8() + "/");
        module = new TClt_DM1;
        Clt_DM1 = module;
        // Keeps the rows with a silent server short, as each of them has to wait for this limit to
        // run out.
        module->AutoUpgrader1.TimeoutMs = 500;
        LoginState s;
        s.operatorName = u"admin"_s;
        s.role = AdminRoleText;
        s.staffId = 1;
        ApplyLoginState(s);
        TFrm_Main::SetLoginRunner([](int) { return false; });
        terminated = 0;
        TFrm_Main::SetProgramTerminator([this] { ++terminated; });
        launched.clear();
        // Nothing is really started. The file is read at the moment of the launch, so the test
        // compares what would have run; a file that cannot be opened is recorded with no bytes and
        // fails that comparison.
        Prompts::handlers().startProgram = [this](const QString &program, const QStringList &) {
            QFile f(program);
            launched.append({program, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
            return true;
        };
        ClearWindowOpeners();
        main = new TFrm_Main;
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Lets the window's start-up come to rest, with LockTM running and no worker left, so that
        // later waits concern only the update.
        QTRY_VERIFY(main->LockTM->isActive());
        QVERIFY(WaitForAllWorkers(5000));
    }

    void cleanup()
    {
        // Workers must be finished before the window and the module they may still use are
        // deleted. The window goes before the module, and the global pointer is cleared so it does
        // not dangle.
        QVERIFY(WaitForAllWorkers(10000));
        delete main;
        main = nullptr;
        TFrm_Main::SetLoginRunner({});
        TFrm_Main::SetProgramTerminator({});
        LoginSucceeded = false;
        delete module;
        module = nullptr;
        Clt_DM1 = nullptr;
        qunsetenv("TERVOLA_UPDATE_URL");
        qputenv("TMPDIR", oldTemp);
        delete temp;
        delete server;
        delete home;
    }

    void addresses()
    {
        const TAutoUpgrader &u = module->AutoUpgrader1;
        // The running version is 8, which the other tests build on: 9 is newer, 8 the same and 7
        // older.
        QCOMPARE(u.VersionNumber, 8);
        // mid(7) cuts off the leading "/mirror", seven characters that base() already ends with.
        QCOMPARE(u.InfoFileURL, server->base() + QString::fromLatin1(InfoPath.mid(7)));
        QCOMPARE(u.UpdateFileURLs, QStringList{server->base() + QString::fromLatin1(SetupPath.mid(7))});
        qunsetenv("TERVOLA_UPDATE_URL");
        QCOMPARE(UpdateInfoAddress(UpdateBaseAddress()),
                 WebSiteText + u"/down/upload/soft/x86/6.3/c/clt.inf"_s);
        // The setup never goes to the installation's Tmp, which the exit clears.
        QCOMPARE(QFileInfo(u.SetupFilePath()).absolutePath(), QDir(temp->path()).absolutePath());
        // The setup path is worked out at each call, so it follows the changed TMPDIR. Even with
        // the temporary folder pointing at Tmp, it must lie elsewhere.
        qputenv("TMPDIR", QFile::encodeName(home->file(u"Tmp"_s)));
        QVERIFY(!u.SetupFilePath().startsWith(home->file(u"Tmp"_s)));
    }

    void newerVersionConfirmed()
    {
        const QByteArray setup = SetupBytes();
        server->routes[InfoPath] = {200, InfoText(9, setup)};
        server->routes[SetupPath] = {200, setup};
        home->answers = {true};
        main->RunCommand(u"B_M_UpdateClick"_s);
        QVERIFY(WaitForAllWorkers(20000));
        QCOMPARE(home->questions, QStringList{UpdateAskText});
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].second, setup);
        QCOMPARE(QFileInfo(launched[0].first).absolutePath(), QDir(temp->path()).absolutePath());
        QVERIFY(home->infos.isEmpty());
        // The program closes without the exit question.
        QVERIFY(main->CloseWithoutAsking);
        QVERIFY(main->ExitStarted());
        // The end of the program comes from a later event, so it is polled. The questions are
        // compared again afterwards to show that closing added none.
        QTRY_COMPARE(terminated, 1);
        QCOMPARE(home->questions, QStringList{UpdateAskText});
        QVERIFY(main->isEnabled() || terminated == 1);
    }

    // The check runs on a worker: the command returns at once, and the window's timers go on
    // firing while a slow server answers.
    void windowRespondsDuringTheTransfer()
    {
        // The same version as the running one, so only the information file is fetched and the run
        // ends with a message, without a question.
        server->routes[InfoPath] = {200, InfoText(8, SetupBytes()), Route::Slow};
        // Raised well above the delay of the slow answer, so that a busy machine does not turn the
        // test into a timeout.
        module->AutoUpgrader1.TimeoutMs = 30000;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        main->RunCommand(u"B_M_UpdateClick"_s);
        // No event loop ran inside the command.
        QCOMPARE(ticks, 0);
        QVERIFY(WaitForAllWorkers(20000));
        QCOMPARE(home->infos, QStringList{UpdateNoneText});
        // The 400 ms delay leaves room for about 40 ticks, but one is enough, which keeps the test
        // independent of the machine's speed.
        QVERIFY2(ticks > 0, "no timer fired during the transfer");
        QVERIFY(main->isEnabled());
    }

    // Every case in which nothing starts: the program goes on and keeps its exit question.
    void nothingStarts_data()
    {
        QTest::addColumn<QByteArray>("info");
        // The modes are the Route values as plain numbers; -1 means that no route is entered, so
        // the server answers 404.
        QTest::addColumn<int>("infoMode");
        QTest::addColumn<int>("setupMode");
        QTest::addColumn<QByteArray>("served");      // the setup as served
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("message");        // start of the one message; empty: none
        const QByteArray setup = SetupBytes();
        const QByteArray info = InfoText(9, setup);
        const QStringList asked{UpdateAskText};
        QTest::newRow("declined") << info << int(Route::Whole) << int(Route::Whole) << setup
                                  << QStringList{UpdateAskText} << QString();
        QTest::newRow("same version") << InfoText(8, setup) << int(Route::Whole) << int(Route::Whole)
                                      << setup << QStringList() << UpdateNoneText;
        QTest::newRow("older version") << InfoText(7, setup) << int(Route::Whole) << int(Route::Whole)
                                       << setup << QStringList() << UpdateNoneText;
        QTest::newRow("no information file") << QByteArray() << -1 << int(Route::Whole) << setup
                                             << QStringList() << UpdateNoInfoText;
        QTest::newRow("malformed") << QByteArray("version=nine\nsize=10\n") << int(Route::Whole)
                                   << int(Route::Whole) << setup << QStringList() << UpdateBadInfoText;
        QTest::newRow("no hash") << QByteArray("version=9\nsize=10\n") << int(Route::Whole)
                                 << int(Route::Whole) << setup << QStringList() << UpdateBadInfoText;
        QTest::newRow("server silent") << info << int(Route::Silent) << int(Route::Whole) << setup
                                       << QStringList() << UpdateNoInfoText;
        QTest::newRow("download cut short") << info << int(Route::Whole) << int(Route::CutShort) << setup
                                            << asked << UpdateDownloadFailedText;
        QTest::newRow("download silent") << info << int(Route::Whole) << int(Route::Silent) << setup
                                         << asked << UpdateDownloadFailedText;
        QByteArray other = setup;
        // Flips the lowest bit of one byte, here 223 to 222. The length stays as stated, so only
        // the hash can reveal the change.
        other[1000] = char(other[1000] ^ 1);
        QTest::newRow("hash does not match") << info << int(Route::Whole) << int(Route::Whole) << other
                                             << asked << UpdateDownloadFailedText;
        // Serves 300004 bytes where the information file says 300000.
        QTest::newRow("longer than said") << info << int(Route::Whole) << int(Route::Whole)
                                          << setup + "tail" << asked << UpdateDownloadFailedText;
        QTest::newRow("setup missing") << info << int(Route::Whole) << -1 << setup << asked
                                       << UpdateDownloadFailedText;
    }

    void nothingStarts()
    {
        QFETCH(QByteArray, info);
        QFETCH(int, infoMode);
        QFETCH(int, setupMode);
        QFETCH(QByteArray, served);
        QFETCH(QStringList, questions);
        QFETCH(QString, message);
        if (infoMode >= 0)
            server->routes[InfoPath] = {200, info, Route::Mode(infoMode)};
        if (setupMode >= 0)
            server->routes[SetupPath] = {200, served, Route::Mode(setupMode)};
        // The first answer is no only for the "declined" row, which has a question but no message.
        // The failing downloads need a yes to get as far as the download. The second answer
        // declines any further question.
        home->answers = {questions.isEmpty() || message != QString(), false};
        main->RunCommand(u"B_M_UpdateClick"_s);
        QVERIFY(WaitForAllWorkers(20000));
        QCOMPARE(home->questions, questions);
        if (message.isEmpty()) {
            QVERIFY(home->infos.isEmpty());
        } else {
            QCOMPARE(home->infos.size(), 1);
            // Only the start is compared, so a message may go on with details of the failure.
            QVERIFY2(home->infos[0].startsWith(message), qPrintable(home->infos[0]));
        }
        QVERIFY(launched.isEmpty());
        QVERIFY(!main->CloseWithoutAsking);
        QVERIFY(main->isEnabled());
        // Nothing is left in the temporary folder.
        QCOMPARE(QDir(temp->path()).entryList(QDir::Files), QStringList());
        // The close still asks (no), and the program goes on.
        home->answers = {false};
        // CloseWithoutAsking is still false after a failed or declined update, so closing asks as
        // usual, and the no keeps the window from starting its exit.
        main->close();
        QCOMPARE(home->questions.last(), ExitQuestion);
        QVERIFY(!main->ExitStarted());
        QCOMPARE(terminated, 0);
    }
};

QTEST_MAIN(TestOnlineUpdate)
#include "tst_onlineupdate.moc"
