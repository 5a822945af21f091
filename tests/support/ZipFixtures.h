// Small zip packages made in the tests (QuaZip), for workbook shapes the fixture tools do not
// write, and byte-level damage to a zip's entries.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using ZipEntries = QList<QPair<QString, QByteArray>>;

inline bool WriteZip(const QString &path, const ZipEntries &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &[name, bytes] : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        if (f.getZipError() != 0)
            return false;
    }
    zip.close();
    return zip.getZipError() == 0;
}

inline QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Offsets of the central-directory records ("PK\1\2") and of the local headers ("PK\3\4").
inline QList<qsizetype> ZipRecordOffsets(const QByteArray &zip, const char *signature)
{
    QList<qsizetype> at;
    for (qsizetype i = zip.indexOf(signature); i >= 0; i = zip.indexOf(signature, i + 4))
        at << i;
    return at;
}

// Sets the uncompressed size an entry declares, in its central record and its local header.
inline bool SetDeclaredSize(QByteArray &zip, const QString &entry, quint32 size)
{
    bool found = false;
    const QByteArray name = entry.toUtf8();
    for (qsizetype at : ZipRecordOffsets(zip, "PK\x01\x02")) {
        if (at + 46 > zip.size())
            continue;
        const quint16 nameLength = qFromLittleEndian<quint16>(zip.constData() + at + 28);
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        qToLittleEndian<quint32>(size, zip.data() + at + 24);
        const quint32 local = qFromLittleEndian<quint32>(zip.constData() + at + 42);
        if (local + 30 <= quint32(zip.size()))
            qToLittleEndian<quint32>(size, zip.data() + local + 22);
        found = true;
    }
    return found;
}
