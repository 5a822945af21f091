/*
 * Formats a record as one tab-separated line and appends it, encoded by hand as UTF-16LE, to the
 * file of the current day.
 */
#include "shared/ErrorLog.h"

#include "platform/FileWrites.h"
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {
// One record holds at most this many UTF-16 units; longer messages are cut.
constexpr int MaxRecordUnits = 65279;
QMutex logMutex;
} // namespace

QString ErrorLogRecordText(int opflag, int actid, int opid, const QString &code, const QString &message)
{
    const QString time = Prompts::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The message is joined on afterwards instead of passing through arg(), so a "%1" inside it
    // stays as it is.
    QString head = QStringLiteral("opflag：%1\tactid：%2\topid：%3\toptime：[%4]\tcode：%5\tmsg：")
                       .arg(opflag).arg(actid).arg(opid).arg(time, code);
    const QString tail = QStringLiteral("\r\n");
    // The limit covers the whole record: with a head of 79 units and the 2 of the line end, 65198
    // remain for the message.
    const int room = MaxRecordUnits - head.size() - tail.size();
    return head + (message.size() > room ? message.left(qMax(0, room)) : message) + tail;
}

QString ErrorLogFilePath(const QDate &day)
{
    return QDir(AppPath(QStringLiteral("ErrorLog"))).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + ".txt");
}

void WriteErrorLog(int opflag, int actid, int opid, const QString &code, const QString &message)
{
    const QString text = ErrorLogRecordText(opflag, actid, opid, code, message);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        // Low byte first: U+221A goes out as 1A 22.
        bytes.append(char(u >> 8));
    }
    QMutexLocker lock(&logMutex);
    const QString path = ErrorLogFilePath(Prompts::today());
    QDir().mkpath(QFileInfo(path).absolutePath());
    AppendToFile(path, bytes);
}
