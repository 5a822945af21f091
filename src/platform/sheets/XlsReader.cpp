// The .xls form of the workbook reader. FreeXL gives the plain cells; what it leaves out, the
// cached results of formulas and the logical and error cells, is read from the workbook
// stream's own records, which our compound-file reader takes out of the container. The
// container and the records are checked before FreeXL sees the file.
#include "platform/sheets/CompoundFile.h"
#include "platform/sheets/WorkbookSource.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <freexl.h>

#include <cmath>
#include <cstring>

namespace {

enum Record : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecFilePass = 0x002F,
    RecDateMode = 0x0022,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecLabel = 0x0204,
    RecXf = 0x00E0,
    RecDimensions = 0x0200,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecBof = 0x0809,
    RecFormat = 0x041E,
};

// The sheet size of BIFF8; BIFF5 sheets are held to the same bounds, being no larger.
constexpr int Biff8MaxRows = 65536;
constexpr int Biff8MaxColumns = 256;

struct RecordView
{
    quint16 type = 0;
    qint64 at = 0; // offset of the data
    int length = 0;
};

// Walks the records of a stream from an offset; false at the end or when a record runs past
// the stream (then damaged() is true).
class RecordReader
{
public:
    // Holds a reference, so the stream must outlive the reader. A copy has its own position, which
    // lets a caller look ahead without moving the original.
    RecordReader(const QByteArray &stream, qint64 from) : m_s(stream), m_at(from) {}

    bool next(RecordView *r)
    {
        // A record is a four-byte head, type and length, then the data: with length 16 at offset 0
        // the data starts at 4 and the next record at 20. Stopping exactly at the stream's end is
        // no damage; one to three leftover bytes are a cut-off head.
        if (m_at + 4 > m_s.size()) {
            m_damaged = m_at != m_s.size();
            return false;
        }
        r->type = qFromLittleEndian<quint16>(m_s.constData() + m_at);
        r->length = qFromLittleEndian<quint16>(m_s.constData() + m_at + 2);
        r->at = m_at + 4;
        if (r->at + r->length > m_s.size()) {
            m_damaged = true;
            return false;
        }
        m_at = r->at + r->length;
        return true;
    }
    bool damaged() const { return m_damaged; }
    qint64 position() const { return m_at; }
    void seek(qint64 at) { m_at = at; }

private:
    const QByteArray &m_s;
    qint64 m_at;
    bool m_damaged = false;
};

// A record and the CONTINUE records after it, read as one run of bytes; a string's
// characters that go on in the next record start it with their own flags byte.
class SpanCursor
{
public:
    // `after` is a copy, so gathering the CONTINUE records does not move the caller's reader,
    // which meets them again and passes over them. Only offsets are kept, not bytes.
    SpanCursor(const QByteArray &stream, const RecordView &first, RecordReader after) : m_s(stream)
    {
        m_spans << first;
        RecordView c;
        while (after.next(&c) && c.type == RecContinue)
            m_spans << c;
        m_at = first.at;
    }
    void seek(qint64 at) { m_at = at; }
    // Only in the last span can the cursor be at the end; at the end of an earlier one read() and
    // skip() still move on.
    bool atEnd() const { return m_i == m_spans.size() - 1 && m_at >= end(); }

    bool read(char *out, int n)
    {
        while (n > 0) {
            // Plain bytes run straight on into the next record, with no flags byte between; only
            // chars() expects one.
            if (m_at >= end() && !nextSpan())
                return false;
            const int take = int(std::min<qint64>(n, end() - m_at));
            memcpy(out, m_s.constData() + m_at, take);
            out += take;
            m_at += take;
            n -= take;
        }
        return true;
    }
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (m_at >= end() && !nextSpan())
                return false;
            const qint64 take = std::min<qint64>(n, end() - m_at);
            m_at += take;
            n -= take;
        }
        return true;
    }
    // `count` characters, one or two bytes each by the flags, appended to `text` when given;
    // past a record's end the next one begins with fresh flags.
    bool chars(int count, bool wide, QString *text = nullptr)
    {
        while (count > 0) {
            // Ten two-byte characters with 8 bytes left: four are taken here and six wait. The
            // next record's first byte then tells whether those six are one or two bytes wide, so
            // the width can change inside a text.
            const qint64 avail = (end() - m_at) / (wide ? 2 : 1);
            const int take = int(std::min<qint64>(count, avail));
            if (text && wide)
                text->append(Utf16LeText(m_s.constData() + m_at, take));
            else if (text)
                text->append(QString::fromLatin1(m_s.constData() + m_at, take));
            m_at += qint64(take) * (wide ? 2 : 1);
            count -= take;
            if (count == 0)
                break;
            if (!nextSpan() || m_at >= end())
                return false;
            wide = quint8(m_s.at(m_at++)) & 0x01;
        }
        return true;
    }

private:
    qint64 end() const { return m_spans.at(m_i).at + m_spans.at(m_i).length; }
    bool nextSpan()
    {
        if (m_i + 1 >= m_spans.size())
            return false;
        m_at = m_spans.at(++m_i).at;
        return true;
    }
    const QByteArray &m_s;
    QList<RecordView> m_spans;
    int m_i = 0;
    qint64 m_at = 0;
};

// Whether the string at the cursor (a count of countBytes, then in BIFF8 its flags, rich-text
// run count, extended size, characters, runs and extended data) lies whole inside the record
// and its continuations: FreeXL trusts the counts. A BIFF8 string's characters go to `text`
// when given.
bool StringFits(SpanCursor &c, int countBytes, bool biff8, QString *text = nullptr)
{
    char head[4] = {};
    if (!c.read(head, countBytes))
        return false;
    const int count = countBytes == 1 ? quint8(head[0]) : qFromLittleEndian<quint16>(head);
    // A BIFF5 string is just its count and that many bytes.
    if (!biff8)
        return c.skip(count);
    char flags = 0;
    if (!c.read(&flags, 1))
        return false;
    quint16 runs = 0;
    quint32 extended = 0;
    // The run count and the extended size stand before the characters, in this order, but the data
    // they measure comes after them.
    if (flags & 0x08) {
        if (!c.read(head, 2))
            return false;
        runs = qFromLittleEndian<quint16>(head);
    }
    if (flags & 0x04) {
        if (!c.read(head, 4))
            return false;
        extended = qFromLittleEndian<quint32>(head);
    }
    // Each formatting run takes four bytes: 5 wide characters with 2 runs need 10 + 8 bytes. The
    // 64-bit arithmetic holds the largest counts without overflow.
    return c.chars(count, flags & 0x01, text) && c.skip(qint64(runs) * 4) && c.skip(extended);
}

// The shared-string table: every string it announces that has begun must end inside it.
// The strings go to `strings` when given.
bool SstFits(SpanCursor &c, QStringList *strings = nullptr)
{
    char head[8];
    if (!c.read(head, 8))
        return false;
    // The head gives the total of references first and the number of distinct strings second; the
    // second is how many strings follow.
    const quint32 unique = qFromLittleEndian<quint32>(head + 4);
    // The announced count may exceed what is there: each pass uses up at least three bytes or
    // fails, so the data bounds the loop whatever number the file gives.
    for (quint32 i = 0; i < unique && !c.atEnd(); ++i) {
        QString text;
        if (!StringFits(c, 2, true, strings ? &text : nullptr))
            return false;
        if (strings)
            strings->append(text);
    }
    return true;
}

QString ErrorCodeText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // An unlisted code still shows as an error and not as an empty cell.
    default: return QStringLiteral("#ERR!");
    }
}

// Names for QStringDecoder. Other pages are called by their number, 1251 giving windows-1251, and
// zero or less falls back to 1252; a name the decoder does not know makes decode() read Latin-1.
QByteArray CodecOf(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 1200: return "UTF-16LE";
    case 10000: return "macintosh";
    case 367: return "US-ASCII";
    default: return "windows-" + QByteArray::number(codePage > 0 ? codePage : 1252);
    }
}

// Reads one .xls file in two ways laid over each other. open() loads the workbook stream, collects
// formats, shared strings and sheets from its global records, checks each worksheet's records, and
// only then lets FreeXL open the path. readSheet() first puts FreeXL's cells, then walks the
// sheet's own records and puts formula results, logical and error cells and whole texts at their
// places. It needs an open() that succeeded, since the sheet list, the stream and the handle are
// kept as members between the calls.
class XlsSource final : public WorkbookSource
{
public:
    ~XlsSource() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    bool open(const QString &path, QStringList *sheets, QString *error) override;
    bool readSheet(int index, SheetData *sheet, QString *error) override;

private:
    struct Sheet
    {
        QString name;
        qint64 offset = 0;
        // Position in FreeXL's own list, which may differ from ours; -1 when no name matched, and
        // then readSheet() uses the records alone.
        int freexlIndex = -1;
    };
    bool readGlobals(QString *error);
    // FORMAT, BOUNDSHEET and SST strings inside their records; at most one SST.
    bool globalStringsFit(const RecordView &r, const RecordReader &after, bool *sstSeen) const;
    QString decode(const char *data, int length) const;
    // An XLUnicodeString (BIFF8) or a byte-counted string (BIFF5) at `at` inside the record,
    // with continuation records for the long ones.
    QString stringAt(const RecordView &r, qint64 at, bool byteCount, RecordReader *more) const;
    SheetCell::Kind kindOfXf(int xf) const;

    QByteArray m_stream;
    bool m_biff8 = true;
    bool m_date1904 = false;
    // Used for BIFF5 strings only; BIFF8 holds its characters as UTF-16 or as the low bytes of it.
    int m_codePage = 1252;
    QList<Sheet> m_sheets;
    // The format id of each XF in record order; a cell's xf number is an index into it.
    QList<int> m_xfFormats;
    QHash<int, QString> m_formatCodes;
    // The shared strings as the file holds them: FreeXL hands texts over as C strings, which
    // end at a NUL character inside a text.
    QStringList m_sst;
    // Owned here and closed by the destructor, also when open() refuses the file after FreeXL has
    // opened it.
    const void *m_handle = nullptr;
};

QString XlsSource::decode(const char *data, int length) const
{
    QStringDecoder decoder(CodecOf(m_codePage).constData());
    if (!decoder.isValid())
        return QString::fromLatin1(data, length);
    return decoder.decode(QByteArrayView(data, length));
}

QString XlsSource::stringAt(const RecordView &r, qint64 at, bool byteCount, RecordReader *more) const
{
    const char *d = m_stream.constData();
    const qint64 end = r.at + r.length;
    if (!m_biff8) {
        const int countBytes = byteCount ? 1 : 2;
        if (at + countBytes > end)
            return {};
        const int n = byteCount ? quint8(d[at]) : qFromLittleEndian<quint16>(d + at);
        at += countBytes;
        // The count is held to what the record has left, so an overlong count gives a shorter
        // text.
        return decode(d + at, int(std::min<qint64>(n, end - at)));
    }
    const int countBytes = byteCount ? 1 : 2;
    if (at + countBytes + 1 > end)
        return {};
    int remaining = byteCount ? quint8(d[at]) : qFromLittleEndian<quint16>(d + at);
    at += countBytes;
    quint8 flags = quint8(d[at++]);
    // The two size fields are only stepped over: what they measure lies after the characters and
    // is not needed for the text.
    if (flags & 0x08)
        at += 2; // rich-text run count
    if (flags & 0x04)
        at += 4; // extended data size
    QString out;
    qint64 limit = end;
    while (remaining > 0) {
        const bool wide = flags & 0x01;
        // `at` may stand past the limit after the skipped fields, which would make the difference
        // negative.
        const qint64 avail = std::max<qint64>(0, (limit - at) / (wide ? 2 : 1));
        const int take = int(std::min<qint64>(remaining, avail));
        // One-byte characters are UTF-16 units with the high byte left out, which is just what
        // Latin-1 decoding restores.
        if (wide)
            out += Utf16LeText(d + at, take);
        else
            out += QString::fromLatin1(d + at, take);
        remaining -= take;
        if (remaining == 0 || !more)
            break;
        // The rest follows in a continuation record that starts with its own flags byte.
        RecordView c;
        if (!more->next(&c) || c.type != RecContinue || c.length < 1)
            break;
        flags = quint8(d[c.at]);
        at = c.at + 1;
        limit = c.at + c.length;
    }
    return out;
}

// The globals start with BOF at offset 0 and end with the first EOF; a stream that runs out before
// an EOF falls to the damaged-file error after the loop.
bool XlsSource::readGlobals(QString *error)
{
    RecordReader rr(m_stream, 0);
    RecordView r;
    if (!rr.next(&r) || r.type != RecBof || r.length < 4) {
        *error = WorkbookError::damaged(QStringLiteral("Workbook"));
        return false;
    }
    const quint16 version = qFromLittleEndian<quint16>(m_stream.constData() + r.at);
    m_biff8 = version == 0x0600;
    if (!m_biff8 && version != 0x0500) {
        *error = QStringLiteral("不支持 Excel 95 以前的工作簿，请在 Excel 中另存为 .xlsx 后再试。");
        return false;
    }
    const char *d = m_stream.constData();
    bool sstSeen = false;
    while (rr.next(&r)) {
        // Checked before the switch uses the record, as the branches below read strings without
        // reporting a failure. The cursor works on a copy of rr, so this loop's place is kept.
        if (!globalStringsFit(r, rr, &sstSeen)) {
            *error = WorkbookError::damaged(QStringLiteral("Workbook"));
            return false;
        }
        switch (r.type) {
        case RecEof:
            return true;
        case RecFilePass:
            *error = WorkbookError::passwordProtected();
            return false;
        case RecDateMode:
            if (r.length >= 2)
                m_date1904 = qFromLittleEndian<quint16>(d + r.at) == 1;
            break;
        // BIFF5 names and formats are decoded as they are met, so the page applies to the strings
        // after this record.
        case RecCodePage:
            if (r.length >= 2)
                m_codePage = qFromLittleEndian<quint16>(d + r.at);
            break;
        // The table was measured just above, so this second pass over the same bytes only collects
        // the strings and its result is not used.
        case RecSst: {
            SpanCursor c(m_stream, r, rr);
            SstFits(c, &m_sst);
            break;
        }
        case RecFormat:
            if (r.length >= 3)
                m_formatCodes.insert(qFromLittleEndian<quint16>(d + r.at),
                                     stringAt(r, r.at + 2, !m_biff8, nullptr));
            break;
        // The font index comes first, the format id after it.
        case RecXf:
            if (r.length >= 4)
                m_xfFormats << qFromLittleEndian<quint16>(d + r.at + 2);
            break;
        // Four bytes of stream offset, one of visibility, one of type, then the name: seven bytes
        // reach the name's count. Hidden sheets are listed like the others.
        case RecBoundSheet:
            if (r.length >= 7) {
                // Only worksheets: charts, macro and module sheets are no tables.
                const quint8 type = quint8(d[r.at + 5]);
                if (type == 0)
                    m_sheets << Sheet{stringAt(r, r.at + 6, true, nullptr),
                                      qFromLittleEndian<quint32>(d + r.at), -1};
            }
            break;
        default:
            break;
        }
    }
    *error = WorkbookError::damaged(QStringLiteral("Workbook"));
    return false;
}

bool XlsSource::globalStringsFit(const RecordView &r, const RecordReader &after, bool *sstSeen) const
{
    if (r.type != RecFormat && r.type != RecBoundSheet && r.type != RecSst)
        return true;
    SpanCursor c(m_stream, r, after);
    switch (r.type) {
    case RecFormat:
        // The id takes two bytes; the code's count is two bytes wide in BIFF8 and one in BIFF5,
        // the same choice readGlobals() makes for stringAt().
        c.seek(r.at + 2);
        return StringFits(c, m_biff8 ? 2 : 1, m_biff8);
    case RecBoundSheet:
        c.seek(r.at + 6);
        return StringFits(c, 1, m_biff8);
    case RecSst:
        // A second table would stand over the first one's strings.
        if (*sstSeen)
            return false;
        *sstSeen = true;
        return SstFits(c);
    default:
        return true;
    }
}

SheetCell::Kind XlsSource::kindOfXf(int xf) const
{
    // An xf number outside the list counts as a plain number. Where the workbook has no FORMAT
    // record for an id, the code is empty and the id decides.
    if (xf < 0 || xf >= m_xfFormats.size())
        return SheetCell::Number;
    const int format = m_xfFormats.at(xf);
    return NumberFormatKind(format, m_formatCodes.value(format));
}

bool XlsSource::open(const QString &path, QStringList *sheets, QString *error)
{
    CompoundFile file;
    QString reason;
    switch (file.open(path, &reason)) {
    case CompoundFile::Ok:
        break;
    case CompoundFile::TooLarge:
        *error = WorkbookError::tooLarge();
        return false;
    case CompoundFile::NotCompound:
        *error = WorkbookError::notWorkbook();
        return false;
    case CompoundFile::Damaged:
        *error = reason.isEmpty() ? WorkbookError::damaged() : WorkbookError::cannotRead(reason);
        return false;
    }
    // A password-protected .xlsx is an encrypted package inside a compound file.
    if (file.hasStream(QStringLiteral("EncryptedPackage"))) {
        *error = WorkbookError::passwordProtected();
        return false;
    }
    // BIFF8 files name the stream Workbook, BIFF5 files Book; a file with both is read from
    // Workbook.
    const QString name = file.hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                                                                    : QStringLiteral("Book");
    if (!file.hasStream(name)) {
        *error = WorkbookError::notWorkbook();
        return false;
    }
    if (file.stream(name, &m_stream) != CompoundFile::Ok) {
        *error = WorkbookError::damaged(name);
        return false;
    }
    if (!readGlobals(error))
        return false;
    // Every sheet's records must lie inside the stream before FreeXL reads them.
    for (const Sheet &s : std::as_const(m_sheets)) {
        RecordReader rr(m_stream, s.offset);
        RecordView r;
        if (s.offset < 0 || s.offset >= m_stream.size() || !rr.next(&r) || r.type != RecBof) {
            *error = WorkbookError::damaged(s.name);
            return false;
        }
        bool ended = false;
        while (!ended && rr.next(&r)) {
            ended = r.type == RecEof;
            if (r.type == RecLabel) {
                SpanCursor c(m_stream, r, rr);
                // Row, column and format take six bytes; with the text's count a LABEL has at
                // least eight.
                c.seek(r.at + 6);
                if (r.length < 8 || !StringFits(c, 2, m_biff8)) {
                    *error = WorkbookError::damaged(s.name);
                    return false;
                }
            }
            // BIFF8 gives each row bound in four bytes, BIFF5 in two, so the fields move. The
            // bounds read here are one past the last row and column, thus counts from 0: 20000
            // rows by 256 columns fit the format, but their 5120000 slots go over the limit of
            // 5000000.
            if (r.type == RecDimensions && r.length >= (m_biff8 ? 12 : 8)) {
                const char *d = m_stream.constData() + r.at;
                const qint64 rows = m_biff8 ? qFromLittleEndian<quint32>(d + 4) : qFromLittleEndian<quint16>(d + 2);
                const qint64 cols = qFromLittleEndian<quint16>(d + (m_biff8 ? 10 : 6));
                if (rows > Biff8MaxRows || cols > Biff8MaxColumns) {
                    *error = WorkbookError::damaged(s.name);
                    return false;
                }
                if (rows * cols > WorkbookLimits::MaxCellSlots) {
                    *error = WorkbookError::tooLarge();
                    return false;
                }
            }
        }
        if (!ended) {
            *error = WorkbookError::damaged(s.name);
            return false;
        }
    }

    const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (rc != FREEXL_OK) {
        // Some of FreeXL's early failures hand back the handle without freeing it.
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        *error = rc == FREEXL_INSUFFICIENT_MEMORY ? WorkbookError::tooLarge() : WorkbookError::damaged();
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        *error = WorkbookError::passwordProtected();
        return false;
    }
    unsigned int count = 0;
    freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList freexlNames;
    // The index is passed as 16 bits, so the bound keeps it from wrapping round to the first
    // sheet.
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char *n = nullptr;
        freexl_get_worksheet_name(m_handle, quint16(i), &n);
        freexlNames << (n ? QString::fromUtf8(n) : QString());
    }
    // FreeXL's sheets matched to ours by name in order.
    qsizetype from = 0;
    for (Sheet &s : m_sheets) {
        // The search goes on behind the last match, so equal names pair up in order: FreeXL's A,
        // Chart, B against our A, B gives 0 and 2. A name not found leaves `from` where it was for
        // the next.
        const qsizetype i = freexlNames.indexOf(s.name, from);
        if (i >= 0) {
            s.freexlIndex = int(i);
            from = i + 1;
        }
        sheets->append(s.name);
    }
    return true;
}

// FreeXL's date, date-time and time texts as serial day numbers.
bool SerialOfText(const char *text, double *serial)
{
    const QString t = QString::fromLatin1(text);
    // The length tells the forms apart: 8 characters are a time, 10 a date, and anything else is
    // tried as date and time. 06:00:00 is 21600000 ms of 86400000, a serial of 0.25.
    if (t.size() == 8) {
        const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        *serial = time.msecsSinceStartOfDay() / 86400000.0;
        return time.isValid();
    }
    // UTC has no daylight-saving gaps, so no time of day is refused because of a clock change in
    // the operator's zone.
    const QDateTime dt = t.size() == 10
                             ? QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), Qt::UTC)
                             : QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return false;
    *serial = SheetDateTimeSerial(dt);
    return true;
}

bool XlsSource::readSheet(int index, SheetData *sheet, QString *error)
{
    // The caller keeps index below the sheet count, as ChildMain does.
    const Sheet &s = m_sheets.at(index);
    SheetRowsBuilder builder(&sheet->rows);
    // A sheet FreeXL does not list, or will not select, still goes on to the records below.
    if (s.freexlIndex >= 0 && freexl_select_active_worksheet(m_handle, quint16(s.freexlIndex)) == FREEXL_OK) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
            *error = WorkbookError::damaged(s.name);
            return false;
        }
        for (unsigned int r = 0; r < rows && r < unsigned(Biff8MaxRows); ++r) {
            for (unsigned short c = 0; c < columns && c < Biff8MaxColumns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                    continue;
                SheetCell cell;
                double serial = 0;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell = SheetCell::ofValue(SheetCell::Number, v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell = SheetCell::ofValue(SheetCell::Number, v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell = SheetCell::ofText(QString::fromUtf8(v.value.text_value));
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value && SerialOfText(v.value.text_value, &serial))
                        cell = SheetCell::ofValue(v.type == FREEXL_CELL_DATE       ? SheetCell::Date
                                                  : v.type == FREEXL_CELL_DATETIME ? SheetCell::DateTime
                                                                                   : SheetCell::Time,
                                                  serial);
                    break;
                default:
                    break;
                }
                // Null cells and dates that do not parse stay blank and are not put, so they
                // cannot lengthen a row.
                if (!cell.isBlank() && !builder.put(int(r), c, std::move(cell))) {
                    *error = WorkbookError::tooLarge();
                    return false;
                }
            }
        }
    }

    // Formula results, logical and error cells from the sheet's own records, and the texts
    // whole (in place of FreeXL's, cut at a NUL character).
    RecordReader rr(m_stream, s.offset);
    RecordView r;
    rr.next(&r); // BOF, checked at open
    const char *d = m_stream.constData();
    while (rr.next(&r) && r.type != RecEof) {
        // The least lengths cover what is read below: six bytes of row, column and format, then a
        // four-byte string index, a two-byte count, two bytes of logical or error or, in a
        // formula, an eight-byte result. Shorter records are passed over.
        const bool text = (r.type == RecLabelSst && r.length >= 10) || (r.type == RecLabel && r.length >= 8);
        if (!text && (r.type != RecFormula || r.length < 20) && (r.type != RecBoolErr || r.length < 8))
            continue;
        const int row = qFromLittleEndian<quint16>(d + r.at);
        const int col = qFromLittleEndian<quint16>(d + r.at + 2);
        const int xf = qFromLittleEndian<quint16>(d + r.at + 4);
        // A 16-bit row cannot pass the 65536 rows of the format, so only the column needs a test.
        if (col >= Biff8MaxColumns)
            continue;
        SheetCell cell;
        const char *v = d + r.at + 6;
        if (r.type == RecLabelSst) {
            const quint32 at = qFromLittleEndian<quint32>(v);
            if (at >= quint32(m_sst.size()))
                continue;
            cell = SheetCell::ofText(m_sst.at(at));
        } else if (r.type == RecLabel) {
            cell = SheetCell::ofText(stringAt(r, r.at + 6, false, nullptr));
        } else if (r.type == RecBoolErr) {
            // The second byte tells an error code from a logical value.
            if (v[1] == 0) {
                cell = SheetCell::ofValue(SheetCell::Logical, v[0] ? 1 : 0);
            } else {
                cell.kind = SheetCell::Error;
                cell.text = ErrorCodeText(quint8(v[0]));
            }
        } else if (quint8(v[6]) == 0xFF && quint8(v[7]) == 0xFF) {
            // Ones in the top two bytes would make the double a NaN, which is how the file marks a
            // result that is no number; the first byte gives its kind and the third the logical
            // value or error code.
            switch (quint8(v[0])) {
            case 0: { // a text, in the STRING record that follows
                RecordView str;
                const qint64 back = rr.position();
                // A record of another type is given back to the loop by seek(), or the cell it may
                // hold would be missed.
                if (rr.next(&str) && str.type == RecString && str.length >= 2)
                    cell = SheetCell::ofText(stringAt(str, str.at, false, &rr));
                else
                    rr.seek(back);
                break;
            }
            case 1:
                cell = SheetCell::ofValue(SheetCell::Logical, v[2] ? 1 : 0);
                break;
            case 2:
                cell.kind = SheetCell::Error;
                cell.text = ErrorCodeText(quint8(v[2]));
                break;
            default:
                break; // an empty text
            }
        } else {
            const double number = qFromLittleEndian<double>(v);
            if (!std::isfinite(number))
                continue;
            const SheetCell::Kind kind = kindOfXf(xf);
            // Date serials leave here on one system, whichever day the workbook counts from. A
            // value that gives no valid date stays the plain number of the file, without the
            // shift.
            const double serial = m_date1904 ? number + Sheet1904Offset : number;
            cell = kind != SheetCell::Number && SheetSerialDateTime(serial).isValid()
                       ? SheetCell::ofValue(kind, serial)
                       : SheetCell::ofValue(SheetCell::Number, number);
        }
        if (cell.isBlank())
            continue;
        if (!builder.put(row, col, std::move(cell))) {
            *error = WorkbookError::tooLarge();
            return false;
        }
    }
    // The loop also ends when a record runs past the stream; the rows gathered so far are dropped
    // so that a partial sheet is not taken for a whole one.
    if (rr.damaged()) {
        *error = WorkbookError::damaged(s.name);
        sheet->rows.clear();
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<WorkbookSource> NewXlsSource()
{
    return std::make_unique<XlsSource>();
}
