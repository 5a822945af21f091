// Memory and input figures of this process, for the tests and benchmarks that show a read
// stays small.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Resident and peak resident memory of this process in KB ("VmRSS:", "VmHWM:").
inline qint64 StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Bytes this process has read from files and pipes so far ("rchar:" of /proc/self/io).
inline qint64 ReadBytesSoFar()
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Lets the next peak be measured from the current resident size.
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
