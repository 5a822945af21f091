/*
 * Sets the computer's clock from a time server on a worker and tells the main window how it went;
 * the answer text says failure from the start and changes only once the clock has really been set.
 */
#include "shell/ClockSync.h"

#include "platform/Prompts.h"
#include "shared/Workers.h"
#include "shell/Main.h"

#include <QDateTime>

TimeServer TimeServerSetting()
{
    TimeServer server;
    const QString host = qEnvironmentVariable("TERVOLA_TIMESERVER").trimmed();
    server.host = host.isEmpty() ? DefaultTimeServerHost : host;
    bool ok = false;
    const uint port = qEnvironmentVariable("TERVOLA_TIMESERVER_PORT").trimmed().toUInt(&ok);
    // Text that is no number, 0, or a value above 65535 such as 70000 leaves the default port in
    // place.
    if (ok && port >= 1 && port <= 65535)
        server.port = quint16(port);
    return server;
}

QString SyncClockFromTimeServer(int timeoutMs)
{
    QString answer = ClockSyncFailedText;
    ProtectedWork([&] {
        const TimeServer server = TimeServerSetting();
        const Sntp::Result result = Sntp::Query(server.host, server.port, timeoutMs);
        if (!result.ok)
            return;
        // The offset is applied to our clock as it reads now, not when the reply came.
        const qint64 nowNs = Sntp::SystemClockNs() + result.offsetNs;
        // Nanoseconds are cut to whole milliseconds: 1500000 ns becomes 1 ms.
        const QDateTime corrected = QDateTime::fromMSecsSinceEpoch(nowNs / 1000000, Qt::UTC);
        if (Prompts::setClock(corrected))
            answer = ClockSyncSucceededText;
    });
    return answer;
}

void RunClockSync(TFrm_Main *main)
{
    QString answer = ClockSyncFailedText;
    WorkBehindWait([main](bool show, const QString &text) { main->ShowMainWait(show, text); },
                   ClockSyncWaitText, [&] { answer = SyncClockFromTimeServer(); });
    SyncStep([&] { main->ShowMainMessage(answer); });
}

void StartClockSync(TFrm_Main *main)
{
    RunWorker(main, [main] { RunClockSync(main); });
}
