/*
 * Turns one sheet into the bytes of a legacy .xls workbook: a BIFF8 record stream, then a compound
 * file around it. The cells are walked twice, because the string, format and XF tables come before
 * the cells that refer to them. The first walk fills those tables, and the second writes cell
 * records holding indexes into them. Positions known only later are patched in or worked out from
 * the output size so far. A refused sheet yields an empty array, which passes up through both
 * layers with the reason in the error argument.
 */
#include "platform/sheets/Biff8Writer.h"

#include "platform/sheets/CompoundFile.h"
#include "platform/sheets/XlsxWriter.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---- little-endian pieces ---------------------------------------------------------------------

void Put8(QByteArray &b, quint8 v) { b.append(char(v)); }
void Put16(QByteArray &b, quint16 v)
{
    char s[2];
    qToLittleEndian(v, s);
    b.append(s, 2);
}
void Put32(QByteArray &b, quint32 v)
{
    char s[4];
    qToLittleEndian(v, s);
    b.append(s, 4);
}
// The bits go through an integer so that the byte order can be fixed on any host.
void PutDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char s[8];
    qToLittleEndian(bits, s);
    b.append(s, 8);
}
// Writes bare code units, with no length and no terminator. A character outside the basic plane
// takes two units, which matches the QString::size() counts that callers write in front.
void PutUtf16(QByteArray &b, const QString &text)
{
    for (const QChar ch : text)
        Put16(b, ch.unicode());
}
// Overwrites four bytes in place and does not grow the array, so the placeholder must already have
// been written.
void Patch32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// ---- records ----------------------------------------------------------------------------------

constexpr int MaxRecordData = 8224;
// Besides being the format's limit for a cell, this keeps a string's length within the 16-bit
// field of the string table.
constexpr int MaxTextChars = 32767;

enum : quint16 {
    RT_BOF = 0x0809, RT_EOF = 0x000A, RT_INTERFACEHDR = 0x00E1, RT_MMS = 0x00C1,
    RT_INTERFACEEND = 0x00E2, RT_CODEPAGE = 0x0042, RT_WINDOW1 = 0x003D, RT_BACKUP = 0x0040,
    RT_HIDEOBJ = 0x008D, RT_DATEMODE = 0x0022, RT_PRECISION = 0x000E, RT_BOOKBOOL = 0x00DA,
    RT_FONT = 0x0031, RT_FORMAT = 0x041E, RT_XF = 0x00E0, RT_STYLE = 0x0293,
    RT_BOUNDSHEET = 0x0085, RT_SST = 0x00FC, RT_CONTINUE = 0x003C, RT_EXTSST = 0x00FF,
    RT_DIMENSIONS = 0x0200, RT_COLINFO = 0x007D, RT_LABELSST = 0x00FD, RT_NUMBER = 0x0203,
    RT_WINDOW2 = 0x023E,
};

// The length field has 16 bits and the data is not split here. WriteStringTable cuts its own
// content into CONTINUE records before it calls this.
void PutRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    Put16(out, type);
    Put16(out, quint16(data.size()));
    out.append(data);
}

QByteArray Bof(quint16 kind)
{
    QByteArray d;
    Put16(d, 0x0600);   // BIFF8
    Put16(d, kind);     // 0x0005 globals, 0x0010 worksheet
    Put16(d, 0x0DBB);   // build
    Put16(d, 0x07CC);   // year
    Put32(d, 0);        // history flags
    Put32(d, 0x06);     // lowest version that can read it
    return d;
}

QByteArray Font(bool bold)
{
    QByteArray d;
    Put16(d, 200);                   // height in twips (10 points)
    Put16(d, bold ? 0x0001 : 0);     // the old bold bit, which readers still look at
    Put16(d, 0x7FFF);                // automatic colour
    Put16(d, bold ? 700 : 400);      // weight
    Put16(d, 0);                     // no super- or subscript
    Put8(d, 0);                      // no underline
    Put8(d, 0);                      // family
    Put8(d, 0x86);                   // character set GB2312
    Put8(d, 0);
    const QString name = QStringLiteral("宋体");
    // The length counts UTF-16 units, not bytes: 2 for this name, followed by four bytes.
    Put8(d, quint8(name.size()));
    Put8(d, 0x01);                   // UTF-16
    PutUtf16(d, name);
    return d;
}

// Yields the 20 bytes of one XF. The parent index sits in the upper twelve bits of the third
// field, so 0xFFF5 is parent 0xFFF with the style and locked bits, and 0x0001 is parent 0 with
// locked alone. In a cell XF, usedAttributes marks what differs from the parent style: 0x04 the
// number format, 0x08 the font.
QByteArray Xf(quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    QByteArray d;
    Put16(d, font);
    Put16(d, format);
    // Locked; style XFs have no parent (0xFFF), cell XFs the Normal style (0).
    Put16(d, style ? 0xFFF5 : 0x0001);
    Put8(d, 0x20);                   // general alignment, bottom
    Put8(d, 0);                      // no rotation
    Put8(d, 0);                      // no indent
    Put8(d, usedAttributes);
    Put32(d, 0);                     // no borders
    Put32(d, 0);
    Put16(d, 0x20C0);                // pattern colours: automatic foreground and background
    return d;
}

// These codes have fixed indexes in the format and need no FORMAT record. -1 tells the caller to
// allocate a custom index; "0.000", for example, gets one.
int BuiltInFormat(const QString &code)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    if (code == QLatin1String("0"))
        return 1;
    if (code == QLatin1String("0.00"))
        return 2;
    if (code == QLatin1String("#,##0"))
        return 3;
    if (code == QLatin1String("#,##0.00"))
        return 4;
    return -1;
}

// The shared string table: SST and CONTINUE records (a string's header never splits; its
// characters may, and the CONTINUE then starts with the flags byte again), then EXTSST.
void WriteStringTable(QByteArray &out, const QStringList &strings, int totalRefs)
{
    const int unique = int(strings.size());
    // Keeps EXTSST to at most 128 entries, so it fits one record. 1000 strings give buckets of 8,
    // while 2000 give (2000 + 127) / 128 = 16 and so 125 entries.
    const int perBucket = std::max(8, (unique + 127) / 128);
    QByteArray extsst;
    Put16(extsst, quint16(perBucket));

    QByteArray cur;
    quint16 curType = RT_SST;
    // The first count is of cells, the second of distinct strings: cells "a", "a", "b" give 3 and
    // 2.
    Put32(cur, quint32(totalRefs));
    Put32(cur, quint32(unique));
    // Writes the pending record under its own type; nextType names the record that starts after
    // it.
    auto flush = [&](quint16 nextType) {
        PutRecord(out, curType, cur);
        cur.clear();
        curType = nextType;
    };
    for (int i = 0; i < unique; ++i) {
        const QString &s = strings.at(i);
        // Reserves the three header bytes plus one character, so a record does not end right after
        // a header. With 8219 bytes pending the string still starts here (8224 in all); with 8220
        // it moves to a new record.
        const int firstPiece = s.isEmpty() ? 0 : 2;
        if (cur.size() + 3 + firstPiece > MaxRecordData)
            flush(RT_CONTINUE);
        // Must follow the flush above, or the entry would point into the previous record. The 4
        // stands for the record header, which is not in out yet: the first string has 8 bytes
        // before it, so its offset is 12. The absolute position holds because out begins at the
        // start of the stream.
        if (i % perBucket == 0) {
            const int inRecord = 4 + int(cur.size());
            Put32(extsst, quint32(out.size() + inRecord));
            Put16(extsst, quint16(inRecord));
            Put16(extsst, 0);
        }
        Put16(cur, quint16(s.size()));
        Put8(cur, 0x01);   // UTF-16, no rich text, no phonetic block
        int done = 0;
        while (done < s.size()) {
            // Whole characters only, so an odd last byte of a record stays unused. A first string
            // of 10000 characters is split into 4106, then 4111 after the repeated flags byte,
            // then 1783.
            const int room = int(MaxRecordData - cur.size()) / 2;
            if (room <= 0) {
                flush(RT_CONTINUE);
                Put8(cur, 0x01);
                continue;
            }
            const int take = std::min(room, int(s.size()) - done);
            PutUtf16(cur, s.mid(done, take));
            done += take;
        }
    }
    // Writes what is still pending, even the bare counts of an empty table. The CONTINUE type set
    // here is not used, since nothing follows.
    flush(RT_CONTINUE);
    PutRecord(out, RT_EXTSST, extsst);
}

} // namespace

// Returns the globals substream followed by one worksheet substream, or an empty array with the
// reason in error. Success is never empty, which SheetToXls relies on.
QByteArray Biff8WorkbookStream(const SheetData &sheet, QString *error)
{
    const int columns = sheet.columnCount();
    // Checked before anything is built, because row and column numbers are later narrowed to 16
    // bits.
    if (sheet.rows.size() > Biff8MaxRows || columns > Biff8MaxColumns) {
        FailWriting(error, QStringLiteral("xls 工作表最多 %1 行、%2 列，请改用 xlsx 格式")
                        .arg(Biff8MaxRows).arg(Biff8MaxColumns));
        return {};
    }

    // Strings, number formats and cell formats the cells use.
    QStringList strings;
    // Maps a text to its position in strings. That list keeps first-seen order, and the string
    // table is written in the same order, so the position is the index a cell record needs.
    QHash<QString, int> stringIndex;
    int stringRefs = 0;
    QStringList customFormats;                 // from index 164
    QHash<QString, int> formatIndex;
    QList<QPair<int, bool>> cellXfs;           // (format index, bold) from XF 16
    // Finds the XF index for a cell and adds the format or XF if it is new. A sheet whose first
    // formatted cell is plain "0.000" gets format 164 and XF 16; the same format in bold then
    // reuses 164 but gets XF 17.
    auto xfOf = [&](const SheetCell &cell) -> int {
        int fmt = 0;
        if (cell.kind == SheetCell::Number && !cell.numberFormat.isEmpty()) {
            fmt = BuiltInFormat(cell.numberFormat);
            if (fmt < 0) {
                fmt = formatIndex.value(cell.numberFormat, -1);
                if (fmt < 0) {
                    customFormats << cell.numberFormat;
                    // Taken after the append, so the first custom format gets 163 + 1 = 164,
                    // matching the 164 + i of the FORMAT loop.
                    fmt = 163 + int(customFormats.size());
                    formatIndex.insert(cell.numberFormat, fmt);
                }
            }
        }
        // Plain cells in the General format share the default cell XF instead of adding one.
        if (fmt == 0 && !cell.bold)
            return 15;
        const QPair<int, bool> key(fmt, cell.bold);
        int i = int(cellXfs.indexOf(key));
        if (i < 0) {
            cellXfs << key;
            i = int(cellXfs.size()) - 1;
        }
        return 16 + i;
    };
    for (int r = 0; r < sheet.rows.size(); ++r) {
        for (const SheetCell &cell : sheet.rows.at(r)) {
            if (cell.isBlank())
                continue;
            // Called for its side effect: every format and XF must be known before the globals are
            // written.
            xfOf(cell);
            // NaN and infinity have no place in a NUMBER record, so such a cell is stored by its
            // text.
            if (cell.kind == SheetCell::Text || !std::isfinite(cell.number)) {
                const QString &t = cell.text;
                if (t.size() > MaxTextChars) {
                    FailWriting(error, QStringLiteral("第 %1 行的文本超过 %2 个字符").arg(r + 1).arg(MaxTextChars));
                    return {};
                }
                // Counts every reference, repeated texts included.
                ++stringRefs;
                if (!stringIndex.contains(t)) {
                    stringIndex.insert(t, int(strings.size()));
                    strings << t;
                }
            }
        }
    }

    // ---- workbook globals ----
    QByteArray out;
    PutRecord(out, RT_BOF, Bof(0x0005));
    { QByteArray d; Put16(d, 0x04B0); PutRecord(out, RT_INTERFACEHDR, d); }
    { QByteArray d; Put16(d, 0); PutRecord(out, RT_MMS, d); }
    PutRecord(out, RT_INTERFACEEND, {});
    { QByteArray d; Put16(d, 0x04B0); PutRecord(out, RT_CODEPAGE, d); }   // UTF-16
    {
        QByteArray d;
        Put16(d, 0x0168); Put16(d, 0x001E); Put16(d, 0x4000); Put16(d, 0x2000);
        Put16(d, 0x0038);   // horizontal and vertical scroll bars, sheet tabs
        Put16(d, 0); Put16(d, 0); Put16(d, 1); Put16(d, 0x0258);
        PutRecord(out, RT_WINDOW1, d);
    }
    { QByteArray d; Put16(d, 0); PutRecord(out, RT_BACKUP, d); }
    { QByteArray d; Put16(d, 0); PutRecord(out, RT_HIDEOBJ, d); }
    { QByteArray d; Put16(d, 0); PutRecord(out, RT_DATEMODE, d); }        // 1900 dates
    { QByteArray d; Put16(d, 1); PutRecord(out, RT_PRECISION, d); }
    { QByteArray d; Put16(d, 0); PutRecord(out, RT_BOOKBOOL, d); }
    // Fonts 0 to 3 (index 4 does not exist in the format), then the bold font 5.
    for (int i = 0; i < 4; ++i)
        PutRecord(out, RT_FONT, Font(false));
    PutRecord(out, RT_FONT, Font(true));
    for (int i = 0; i < customFormats.size(); ++i) {
        QByteArray d;
        Put16(d, quint16(164 + i));
        Put16(d, quint16(customFormats.at(i).size()));
        Put8(d, 0x01);
        PutUtf16(d, customFormats.at(i));
        PutRecord(out, RT_FORMAT, d);
    }
    // The fifteen style XFs and the default cell XF Excel expects, then ours.
    PutRecord(out, RT_XF, Xf(0, 0, true, 0));
    // Style XFs 1 to 4 name fonts 1 and 2, which look the same as font 0.
    for (int i = 1; i < 15; ++i)
        PutRecord(out, RT_XF, Xf(i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0xF4));
    // This is XF 15, after style XFs 0 to 14. xfOf and the column records refer to it by that
    // number, and our own XFs follow from 16, so the order and count here must not change.
    PutRecord(out, RT_XF, Xf(0, 0, false, 0));
    for (const auto &xf : cellXfs)
        PutRecord(out, RT_XF, Xf(xf.second ? 5 : 0, quint16(xf.first), false,
                              quint8((xf.first ? 0x04 : 0) | (xf.second ? 0x08 : 0))));
    { QByteArray d; Put16(d, 0x8000); Put8(d, 0); Put8(d, 0xFF); PutRecord(out, RT_STYLE, d); }
    int sheetOffsetAt = 0;
    {
        const QString name = SpreadsheetSheetName(sheet.name);
        QByteArray d;
        Put32(d, 0);        // stream position of the sheet's BOF, patched below
        Put8(d, 0);         // visible
        Put8(d, 0);         // worksheet
        Put8(d, quint8(name.size()));
        Put8(d, 0x01);
        PutUtf16(d, name);
        // Taken before the record is appended: the 4 skips its type and length and lands on the
        // position field. That field can be filled only after the globals are complete.
        sheetOffsetAt = int(out.size()) + 4;
        PutRecord(out, RT_BOUNDSHEET, d);
    }
    WriteStringTable(out, strings, stringRefs);
    PutRecord(out, RT_EOF, {});

    // ---- the worksheet ----
    Patch32(out, sheetOffsetAt, quint32(out.size()));
    PutRecord(out, RT_BOF, Bof(0x0010));
    {
        QByteArray d;
        const int rows = int(sheet.rows.size());
        // First row, last row plus one, then the same for columns: 3 rows by 2 columns give 0, 3,
        // 0, 2. A sheet without rows gives zeros.
        Put32(d, 0);
        Put32(d, quint32(rows));
        Put16(d, 0);
        Put16(d, quint16(rows > 0 ? columns : 0));
        Put16(d, 0);
        PutRecord(out, RT_DIMENSIONS, d);
    }
    for (int c = 0; c < sheet.columnWidths.size() && c < Biff8MaxColumns; ++c) {
        QByteArray d;
        Put16(d, quint16(c));
        Put16(d, quint16(c));
        // Widths are in 1/256 of a character, so 8.5 characters become 2176. The clamp keeps the
        // value within 16 bits.
        Put16(d, quint16(std::clamp(SheetColumnChars(sheet.columnWidths.at(c)) * 256.0, 0.0, 65535.0)));
        Put16(d, 15);
        Put16(d, 0);
        Put16(d, 0);
        PutRecord(out, RT_COLINFO, d);
    }
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QList<SheetCell> &row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const SheetCell &cell = row.at(c);
            if (cell.isBlank())
                continue;
            QByteArray d;
            Put16(d, quint16(r));
            Put16(d, quint16(c));
            // The XF table is already written, so this must find an entry from the first walk. A
            // new one added here would have no record behind it.
            Put16(d, quint16(xfOf(cell)));
            if (cell.kind == SheetCell::Number && std::isfinite(cell.number)) {
                PutDouble(d, cell.number);
                PutRecord(out, RT_NUMBER, d);
            } else {
                Put32(d, quint32(stringIndex.value(cell.text)));
                PutRecord(out, RT_LABELSST, d);
            }
        }
    }
    {
        QByteArray d;
        Put16(d, 0x06B6);   // grid lines, headings, zeros, default colours, outline, selected
        Put16(d, 0);        // top row
        Put16(d, 0);        // left column
        Put16(d, 0x40);     // heading colour
        Put16(d, 0);
        Put16(d, 0);        // page-break preview zoom
        Put16(d, 0);        // normal zoom (default)
        Put32(d, 0);
        PutRecord(out, RT_WINDOW2, d);
    }
    PutRecord(out, RT_EOF, {});
    return out;
}

// An empty stream means the sheet was refused and error is already set. "Workbook" is the stream
// name under which readers look for BIFF8.
QByteArray SheetToXls(const SheetData &sheet, QString *error)
{
    const QByteArray stream = Biff8WorkbookStream(sheet, error);
    if (stream.isEmpty())
        return {};
    return CompoundFileWithStream(QStringLiteral("Workbook"), stream);
}

// ---- the compound file ------------------------------------------------------------------------

namespace {

constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int IdsPerSector = SectorSize / 4;   // 128
// FAT sector numbers that fit in the header: 76 bytes of fields plus 109 * 4 make 512.
constexpr int HeaderDifat = 109;

// Yields exactly 128 bytes, four to a sector. The name is cut to 31 units so that its terminator
// fits the 64-byte field, and its length is in bytes with the terminator: 18 for "Workbook", 0 for
// an unused entry.
QByteArray DirectoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    QByteArray n;
    PutUtf16(n, name.left(31));
    if (!name.isEmpty())
        Put16(n, 0);
    const int nameBytes = int(n.size());
    n.append(QByteArray(64 - n.size(), '\0'));
    e.append(n);
    Put16(e, quint16(nameBytes));
    Put8(e, type);                       // 0 unused, 2 stream, 5 root
    Put8(e, type == 0 ? 0 : 1);          // black
    Put32(e, NoStream);                  // left sibling
    Put32(e, NoStream);                  // right sibling
    Put32(e, child);
    e.append(QByteArray(16, '\0'));      // class id
    Put32(e, 0);                         // state bits
    e.append(QByteArray(16, '\0'));      // creation and modification times
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);                         // high half of the size (version 3)
    return e;
}

} // namespace

// Lays out the header, then stream, directory, FAT and DIFAT sectors, each group contiguous.
// Sector numbers start after the header, so sector 0 is at byte 512.
QByteArray CompoundFileWithStream(const QString &streamName, const QByteArray &stream)
{
    QByteArray data = stream;
    // Streams below 4096 bytes would belong in the mini stream, which is not written here, so
    // short ones are padded up to that size. Others are rounded up to whole sectors: 5000 bytes
    // become 5120. The directory records the padded size.
    const int padded = std::max<int>(4096, int((data.size() + SectorSize - 1) / SectorSize) * SectorSize);
    data.append(QByteArray(padded - data.size(), '\0'));
    const int streamSectors = padded / SectorSize;
    const int dirSectors = 1;

    // FAT sectors must map themselves and the DIFAT sectors too.
    int fatSectors = 1, difatSectors = 0;
    // Adding FAT sectors enlarges the file they must map, so the count is raised until it
    // suffices. 127 stream sectors plus directory and one FAT sector make 129, which needs 2; the
    // total is then 130, and 2 is enough.
    for (;;) {
        // A DIFAT sector holds 127 numbers and a link to the next one, so 110 FAT sectors need one
        // and 237 need two.
        difatSectors = fatSectors > HeaderDifat ? (fatSectors - HeaderDifat + 126) / 127 : 0;
        const int total = streamSectors + dirSectors + fatSectors + difatSectors;
        const int need = (total + IdsPerSector - 1) / IdsPerSector;
        if (need <= fatSectors)
            break;
        fatSectors = need;
    }
    const quint32 dirStart = quint32(streamSectors);
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);

    // Entries past the last used sector keep the free mark.
    QList<quint32> fat(fatSectors * IdsPerSector, CompoundFile::FreeSector);
    // Each sector points to the next: with 8 sectors, 0 leads to 1 and so on, and 7 ends the
    // chain.
    for (int i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? quint32(i + 1) : CompoundFile::EndOfChain;
    fat[dirStart] = CompoundFile::EndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = CompoundFile::FatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = CompoundFile::DifatSector;

    QByteArray out;
    // Header.
    out.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.append(QByteArray(16, '\0'));
    Put16(out, 0x003E);                  // minor version
    Put16(out, 0x0003);                  // major version 3
    Put16(out, 0xFFFE);                  // little-endian
    Put16(out, 9);                       // 512-byte sectors
    Put16(out, 6);                       // 64-byte mini sectors
    out.append(QByteArray(6, '\0'));
    Put32(out, 0);                       // directory sectors (0 in version 3)
    Put32(out, quint32(fatSectors));
    Put32(out, dirStart);
    Put32(out, 0);                       // transactions
    Put32(out, 4096);                    // mini stream cut-off
    Put32(out, CompoundFile::EndOfChain);              // no mini FAT
    Put32(out, 0);
    Put32(out, difatSectors ? difatStart : CompoundFile::EndOfChain);
    Put32(out, quint32(difatSectors));
    for (int i = 0; i < HeaderDifat; ++i)
        Put32(out, i < fatSectors ? fatStart + quint32(i) : CompoundFile::FreeSector);

    // Stream, directory, FAT, DIFAT.
    out.append(data);
    QByteArray dir;
    // Child 1 is the directory index of the stream entry appended next. The root has no mini
    // stream, hence the ended chain and size 0.
    dir.append(DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, CompoundFile::EndOfChain, 0));
    dir.append(DirectoryEntry(streamName, 2, NoStream, 0, quint32(padded)));
    // Two unused entries fill the directory up to the one sector counted for it.
    dir.append(DirectoryEntry(QString(), 0, NoStream, 0, 0));
    dir.append(DirectoryEntry(QString(), 0, NoStream, 0, 0));
    out.append(dir);
    for (quint32 id : fat)
        Put32(out, id);
    // Goes on where the header's list stopped and runs across all DIFAT sectors. Slots past the
    // last FAT sector are marked free.
    int nextFat = HeaderDifat;
    for (int s = 0; s < difatSectors; ++s) {
        for (int i = 0; i < 127; ++i, ++nextFat)
            Put32(out, nextFat < fatSectors ? fatStart + quint32(nextFat) : CompoundFile::FreeSector);
        Put32(out, s + 1 < difatSectors ? difatStart + quint32(s + 1) : CompoundFile::EndOfChain);
    }
    return out;
}
