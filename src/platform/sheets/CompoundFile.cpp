/*
 * Loads a compound file into memory and serves named streams from it. openBytes checks the header,
 * then builds the tables in the order they depend on each other: the FAT's sector ids, the FAT,
 * the directory, and last the mini stream with its mini FAT. stream finds a name in the directory
 * and gathers its sectors through chain, which walks either allocation table. Call stream only
 * after an open that answered Ok, since a failed one can leave the tables partly filled.
 */
#include "platform/sheets/CompoundFile.h"

#include <QFile>
#include <QtEndian>

namespace {

// Neither this nor U32 checks its offset: the caller must know that the bytes lie inside the
// array. The offset need not be aligned.
quint16 U16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 U32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

// The bulk conversion only swaps bytes where the host needs it and decodes nothing, which is why a
// leading mark survives. A negative count gives an empty text.
QString Utf16LeText(const char *data, qsizetype units)
{
    QString text(qMax<qsizetype>(units, 0), Qt::Uninitialized);
    qFromLittleEndian<quint16>(data, text.size(), text.data());
    return text;
}

CompoundFile::Status CompoundFile::open(const QString &path, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return Damaged;
    }
    // Tested before readAll, so an oversized file is never loaded.
    if (file.size() > MaxFileBytes)
        return TooLarge;
    return openBytes(file.readAll());
}

qint64 CompoundFile::sectorCount() const
{
    // The header fills one sector-sized block and a partial last sector counts as one. With
    // 512-byte sectors, 1636 bytes give (1636 - 512 + 511) / 512 = 3: two whole sectors and one of
    // 100 bytes.
    const qint64 size = qint64(1) << m_sectorShift;
    return (m_bytes.size() - size + size - 1) / size;
}

bool CompoundFile::chain(const QList<quint32> &table, quint32 start, qint64 limit, QList<quint32> *out) const
{
    // limit is the first sector number that is out of range; a negative one turns that test off.
    // Starting at EndOfChain is a valid, empty chain. After a false answer, out holds the part
    // walked so far.
    out->clear();
    quint32 at = start;
    while (at != CompoundFile::EndOfChain) {
        // A chain longer than the table has sectors loops.
        if (at > CompoundFile::MaxRegular || at >= quint32(table.size()) || out->size() >= table.size()
            || (limit >= 0 && at >= limit))
            return false;
        out->append(at);
        at = table.at(at);
    }
    return true;
}

CompoundFile::Status CompoundFile::openBytes(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_miniStream.clear();
    // The 512-byte minimum covers every header read below, the last FAT id slot ending at 76 + 4 *
    // 109 = 512.
    if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return NotCompound;
    const quint16 major = U16(m_bytes, 26);
    m_sectorShift = U16(m_bytes, 30);
    // Only the pairs version 3 with 512-byte and version 4 with 4096-byte sectors pass. The value
    // 6 fixes mini sectors at 1 << 6 = 64 bytes, the size stream() counts on.
    if (U16(m_bytes, 28) != 0xFFFE || !((major == 3 && m_sectorShift == 9) || (major == 4 && m_sectorShift == 12))
        || U16(m_bytes, 32) != 6)
        return Damaged;
    const qint64 sectorSize = qint64(1) << m_sectorShift;
    const qint64 sectors = sectorCount();
    if (sectors < 1)
        return Damaged;
    const quint32 fatSectors = U32(m_bytes, 44);
    const quint32 firstDir = U32(m_bytes, 48);
    m_miniCutoff = U32(m_bytes, 56);
    const quint32 firstMiniFat = U32(m_bytes, 60);
    quint32 difat = U32(m_bytes, 68);
    // Bounds the id list and the FAT's reserve by the real size of the file.
    if (fatSectors > quint32(sectors))
        return Damaged;

    // The + 1 steps over the header block. The last sector may come back short, so code that reads
    // at fixed offsets has to check the size first.
    auto sectorData = [&](quint32 s) { return m_bytes.mid((qint64(s) + 1) * sectorSize, sectorSize); };
    auto inFile = [&](quint32 s) { return s <= CompoundFile::MaxRegular && qint64(s) < sectors; };

    // The FAT's own sectors: 109 in the header, the rest along the DIFAT chain.
    QList<quint32> fatIds;
    for (int i = 0; i < 109 && quint32(fatIds.size()) < fatSectors; ++i)
        fatIds << U32(m_bytes, 76 + 4 * i);
    qint64 difatSteps = 0;
    // Each DIFAT sector ends in the number of the next one, leaving 127 ids in 512 bytes. For 200
    // FAT sectors the header gives 109 and one DIFAT sector the other 91. The step count stops a
    // looping chain.
    while (quint32(fatIds.size()) < fatSectors) {
        if (!inFile(difat) || ++difatSteps > sectors)
            return Damaged;
        const QByteArray d = sectorData(difat);
        if (d.size() < sectorSize)
            return Damaged;
        const int perSector = int(sectorSize / 4) - 1;
        for (int i = 0; i < perSector && quint32(fatIds.size()) < fatSectors; ++i)
            fatIds << U32(d, 4 * i);
        difat = U32(d, sectorSize - 4);
    }
    m_fat.reserve(qsizetype(fatSectors) * (sectorSize / 4));
    for (quint32 id : std::as_const(fatIds)) {
        if (!inFile(id))
            return Damaged;
        // A FAT entry's index is its sector number, so a short sector here would shift every entry
        // after it.
        const QByteArray d = sectorData(id);
        if (d.size() < sectorSize)
            return Damaged;
        for (qint64 i = 0; i < sectorSize / 4; ++i)
            m_fat << U32(d, 4 * i);
    }

    // Directory entries of 128 bytes.
    QList<quint32> dirChain;
    if (!chain(m_fat, firstDir, sectors, &dirChain))
        return Damaged;
    for (quint32 s : std::as_const(dirChain)) {
        const QByteArray d = sectorData(s);
        for (qint64 at = 0; at + 128 <= d.size(); at += 128) {
            // A name is at most 32 UTF-16 units with its terminator; a longer or odd length
            // is no sound entry, and FreeXL would read past the entry on it.
            const int nameBytes = U16(d, at + 64);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                return Damaged;
            Entry e;
            e.type = quint8(d.at(at + 66));
            // Skipped slots are not stored, so an index in m_entries is not a directory id. Only
            // the root's place matters: it must be the first entry kept.
            if (e.type != 1 && e.type != 2 && e.type != 5)
                continue;
            const int chars = std::max(0, nameBytes / 2 - 1);
            e.name = Utf16LeText(d.constData() + at, chars);
            e.start = U32(d, at + 116);
            // Version 3 takes only the low 32 bits of the size field.
            e.size = major == 3 ? U32(d, at + 120) : qFromLittleEndian<quint64>(d.constData() + at + 120);
            m_entries << e;
        }
    }
    if (m_entries.isEmpty() || m_entries.first().type != 5)
        return Damaged;

    // The mini stream lives in the root entry's chain; the mini FAT in its own chain.
    const Entry &root = m_entries.first();
    if (root.size > 0) {
        QList<quint32> rootChain;
        if (!chain(m_fat, root.start, sectors, &rootChain) || root.size > quint64(rootChain.size()) * sectorSize)
            return Damaged;
        m_miniStream.reserve(qsizetype(root.size));
        for (quint32 s : std::as_const(rootChain))
            m_miniStream += sectorData(s);
        m_miniStream.truncate(qsizetype(root.size));
        QList<quint32> miniFatChain;
        if (firstMiniFat != CompoundFile::EndOfChain && firstMiniFat != CompoundFile::FreeSector) {
            if (!chain(m_fat, firstMiniFat, sectors, &miniFatChain))
                return Damaged;
            for (quint32 s : std::as_const(miniFatChain)) {
                const QByteArray d = sectorData(s);
                for (qint64 i = 0; i + 4 <= d.size(); i += 4)
                    m_miniFat << U32(d, i);
            }
        }
    }
    return Ok;
}

const CompoundFile::Entry *CompoundFile::find(const QString &name) const
{
    // Searches a flat list without regard to storages; the first stream with the name wins. The
    // pointer holds until the next open.
    for (const Entry &e : m_entries)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool CompoundFile::hasStream(const QString &name) const
{
    return find(name) != nullptr;
}

CompoundFile::Status CompoundFile::stream(const QString &name, QByteArray *out) const
{
    out->clear();
    const Entry *e = find(name);
    if (!e)
        return Damaged;
    // Checked before the reserve below, so a false size cannot ask for more memory than the file
    // itself takes.
    if (e->size > quint64(m_bytes.size()))
        return Damaged;
    const bool mini = e->size < m_miniCutoff;
    const qint64 sectorSize = mini ? 64 : qint64(1) << m_sectorShift;
    QList<quint32> sectors;
    // An empty stream needs no chain, so its start sector is not looked at.
    if (e->size == 0)
        return Ok;
    if (!chain(mini ? m_miniFat : m_fat, e->start, mini ? m_miniStream.size() / 64 : sectorCount(), &sectors)
        || e->size > quint64(sectors.size()) * sectorSize)
        return Damaged;
    out->reserve(qsizetype(e->size));
    for (quint32 s : std::as_const(sectors)) {
        const QByteArray &from = mini ? m_miniStream : m_bytes;
        // Mini sectors count from the start of the mini stream, file sectors from behind the
        // header. The limit given to chain keeps this offset inside the data; a last sector cut
        // short is caught by the size test after the loop.
        const qint64 at = mini ? qint64(s) * 64 : (qint64(s) + 1) * sectorSize;
        out->append(from.constData() + at, qsizetype(std::min<qint64>(sectorSize, from.size() - at)));
    }
    if (quint64(out->size()) < e->size)
        return Damaged;
    out->truncate(qsizetype(e->size));
    return Ok;
}
