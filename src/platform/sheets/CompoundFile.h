// Streams out of a compound file, the container of .xls workbooks: header, FAT with its
// DIFAT chain, directory and mini stream. Every chain is checked: one that loops, leaves the
// file or names a sector that is none makes the file damaged, never a crash.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// `units` UTF-16 code units stored little-endian, taken as they stand: a leading U+FEFF or
// U+FFFE is text of the cell or name, never a byte-order mark.
QString Utf16LeText(const char *data, qsizetype units);

class CompoundFile
{
public:
    enum Status { Ok, NotCompound, Damaged, TooLarge };

    // Reads the whole container (at most MaxFileBytes).
    Status open(const QString &path, QString *reason = nullptr);
    Status openBytes(QByteArray bytes);

    bool hasStream(const QString &name) const;
    // The stream's bytes; Damaged when its chain is broken or shorter than its size.
    Status stream(const QString &name, QByteArray *out) const;

    static constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

    // The allocation table's markers, for the reader and the .xls writer alike.
    static constexpr quint32 MaxRegular = 0xFFFFFFFA; // the last sector number that is one
    static constexpr quint32 DifatSector = 0xFFFFFFFC;
    static constexpr quint32 FatSector = 0xFFFFFFFD;
    static constexpr quint32 EndOfChain = 0xFFFFFFFE;
    static constexpr quint32 FreeSector = 0xFFFFFFFF;

private:
    struct Entry
    {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    bool chain(const QList<quint32> &table, quint32 start, qint64 limit, QList<quint32> *out) const;
    const Entry *find(const QString &name) const;
    qint64 sectorCount() const;

    QByteArray m_bytes;
    int m_sectorShift = 9;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QList<Entry> m_entries;
    QByteArray m_miniStream;
};
