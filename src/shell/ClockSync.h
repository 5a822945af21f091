// "刷新电脑时间": the computer's clock set from a time server, on a worker behind the main
// window's wait window.
#pragma once

#include "platform/SntpClient.h"

#include <QString>

class TFrm_Main;

// The time server: a public host on port 123 unless the environment names another
// (TERVOLA_TIMESERVER host, TERVOLA_TIMESERVER_PORT port).
struct TimeServer {
    QString host;
    quint16 port = Sntp::DefaultPort;
};
TimeServer TimeServerSetting();

inline const QString DefaultTimeServerHost = QStringLiteral("pool.ntp.org");
inline const QString ClockSyncWaitText = QStringLiteral("正在刷新，请稍候......");
inline const QString ClockSyncSucceededText = QStringLiteral("刷新成功！");
inline const QString ClockSyncFailedText = QStringLiteral("刷新失败！");

// Asks the time server and sets the clock through Prompts::setClock. "刷新成功！" only when a
// valid reply came and the clock was set; otherwise "刷新失败！". Raises nothing.
QString SyncClockFromTimeServer(int timeoutMs = Sntp::DefaultTimeoutMs);

// The command: starts the worker and returns at once.
void StartClockSync(TFrm_Main *main);
// The worker's body: ShowMainWait with the wait text, the query, the wait taken down, then
// ShowMainMessage with the answer.
void RunClockSync(TFrm_Main *main);
