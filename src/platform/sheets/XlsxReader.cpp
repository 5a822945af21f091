// The .xlsx form of the workbook reader: the package's parts are streamed out of the zip
// (QuaZip) into Qt's XML stream reader, never held whole.
#include "platform/sheets/WorkbookSource.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <cmath>

namespace {

using namespace Qt::StringLiterals;

// The format has a transitional and a strict form, each with its own namespace addresses; both
// spellings are accepted wherever a namespace is checked.
constexpr auto MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"_L1;
constexpr auto StrictMainNs = "http://purl.oclc.org/ooxml/spreadsheetml/main"_L1;
constexpr auto RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"_L1;
constexpr auto StrictRelNs = "http://purl.oclc.org/ooxml/officeDocument/relationships"_L1;

// Guards against elements that share a local name with the spreadsheet's own but belong to an
// extension's namespace.
bool IsMain(const QXmlStreamReader &x)
{
    const QStringView ns = x.namespaceUri();
    return ns == MainNs || ns == StrictMainNs;
}

// Missing can only come from start(); once a part is open, the outcome is Ok, Damaged or TooLarge.
enum class PartStatus { Ok, Missing, Damaged, TooLarge };

// One part of the package as a device: refuses a part whose size, declared or read so far,
// passes the limits, and reports a damaged stream (inflate error, wrong checksum).
class PartDevice final : public QIODevice
{
public:
    // The device reads through the archive's single current-file position, so only one part may be
    // open on a QuaZip at a time.
    explicit PartDevice(QuaZip *zip) : m_zip(zip), m_file(zip) {}
    ~PartDevice() override { finish(); }

    PartStatus start(const QString &name)
    {
        // A failed lookup that leaves the zip error at UNZ_OK means the name is not in the
        // archive; any other error means the directory could not be read. Part names are matched
        // without regard to case.
        if (!m_zip->setCurrentFile(name, QuaZip::csInsensitive))
            return m_zip->getZipError() == UNZ_OK ? PartStatus::Missing : PartStatus::Damaged;
        QuaZipFileInfo64 info;
        if (!m_zip->getCurrentFileInfo(&info))
            return PartStatus::Damaged;
        // Capped before the cast, so a huge unsigned size cannot turn negative as a qint64.
        m_compressed = qint64(std::min<quint64>(info.compressedSize, quint64(WorkbookLimits::MaxPartBytes)));
        // The order matters: the plain limit is tested first, so the cast for tooDense() only ever
        // sees a value that fits. A part refused here is never inflated.
        if (info.uncompressedSize > quint64(WorkbookLimits::MaxPartBytes)
            || tooDense(qint64(info.uncompressedSize)))
            return PartStatus::TooLarge;
        if (!m_file.open(QIODevice::ReadOnly))
            return PartStatus::Damaged;
        // The base class is opened last, once the zip side is ready, because the XML reader can
        // only pull from a device that reports itself open.
        QIODevice::open(QIODevice::ReadOnly);
        return PartStatus::Ok;
    }

    // The state after reading; closes the part, which checks the checksum of a part read to
    // its end.
    PartStatus finish()
    {
        // May run twice, once from readPart() and again from the destructor; the isOpen() tests
        // make the second call only return the state already recorded. The zip error is read after
        // close(), since closing is what sets it.
        if (m_file.isOpen()) {
            m_file.close();
            if (m_file.getZipError() != UNZ_OK)
                m_damaged = true;
        }
        if (isOpen())
            QIODevice::close();
        return status();
    }

    PartStatus status() const
    {
        // The size limit outranks damage, so a part that trips both is reported as too large.
        if (m_tooLarge)
            return PartStatus::TooLarge;
        return m_damaged ? PartStatus::Damaged : PartStatus::Ok;
    }

    // Inflated data can only be read forwards, so QIODevice must not try to seek or rely on a
    // size.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // A failure sticks: after the first one each further read fails too, and the XML reader
        // cannot continue past the gap.
        if (m_tooLarge || m_damaged)
            return -1;
        const qint64 n = m_file.read(data, maxSize);
        if (n < 0) {
            m_damaged = true;
            return -1;
        }
        m_read += n;
        // The sizes in the zip header are only declarations, so the bytes actually inflated are
        // counted and held to the same two limits.
        if (m_read > WorkbookLimits::MaxPartBytes || tooDense(m_read)) {
            m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // The floor lets small parts compress as well as they like. Above it the whole-number quotient
    // is compared, so 1,099 bytes from 100 count as a ratio of 10. The max() avoids dividing by
    // zero when the compressed size is given as 0.
    bool tooDense(qint64 bytes) const
    {
        return bytes > WorkbookLimits::RatioFloor
               && bytes / std::max<qint64>(m_compressed, 1) > WorkbookLimits::MaxRatio;
    }

    QuaZip *m_zip;
    QuaZipFile m_file;
    // Compressed size as declared, capped by start(); the divisor for the ratio test.
    qint64 m_compressed = 0;
    qint64 m_read = 0;
    bool m_tooLarge = false;
    bool m_damaged = false;
};

// "_x000D_" and the like: characters that XML cannot carry, escaped as the format does.
QString DecodeEscapes(QString text)
{
    // An escape is seven characters long, hence at + 7. In "a_x000D_b" the match at 1 becomes one
    // carriage return and the search resumes at 2. Resuming after the new character keeps an
    // escaped underscore literal: "_x005F_x000D_" becomes "_x000D_" and is not decoded a second
    // time.
    qsizetype at = text.indexOf("_x"_L1);
    while (at >= 0 && at + 7 <= text.size()) {
        bool ok = false;
        const uint code = text.mid(at + 2, 4).toUInt(&ok, 16);
        if (ok && text.at(at + 6) == u'_') {
            text.replace(at, 7, QChar(char16_t(code)));
            at = text.indexOf("_x"_L1, at + 1);
        } else {
            at = text.indexOf("_x"_L1, at + 2);
        }
    }
    return text;
}

// The text of a string item (<si> or <is>, the reader on its start): its plain text or its
// runs, phonetic runs left out.
QString ReadStringItem(QXmlStreamReader &x)
{
    // Consumes everything up to the item's end tag and leaves the reader there, so the caller's
    // loop goes on with the next item. Runs are joined without a separator: "ab" and "cd" give
    // "abcd".
    QString text;
    while (x.readNextStartElement()) {
        const QStringView name = x.name();
        if (name == "t"_L1) {
            text += x.readElementText();
        } else if (name == "r"_L1) {
            while (x.readNextStartElement()) {
                if (x.name() == "t"_L1)
                    text += x.readElementText();
                else
                    x.skipCurrentElement();
            }
        } else {
            // Skipping the whole element matters, because a phonetic run has a <t> of its own that
            // would otherwise be added to the text.
            x.skipCurrentElement();
        }
    }
    return text.contains("_x"_L1) ? DecodeEscapes(text) : text;
}

// "B12" as (11, 1); false for a reference that is not one or lies beyond XFD1048576.
bool ParseReference(QStringView ref, int *row, int *column)
{
    // Letters are digits of a base 26 without a zero: for "XFD", 24, then 24 * 26 + 6 = 630, then
    // 630 * 26 + 4 = 16384, stored as column 16383. Stopping after four letters keeps col from
    // overflowing. The outputs are written only when the whole reference has passed.
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && i < 4) {
        const char16_t c = ref.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            col = col * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            col = col * 26 + (c - u'a' + 1);
        else
            break;
        ++i;
    }
    if (i == 0 || col > WorkbookLimits::MaxColumns)
        return false;
    qint64 r = 0;
    const qsizetype digitsFrom = i;
    // From here on everything must be a digit, so "B12x" and "$B$12" fail. A ninth digit is
    // refused before it is added.
    for (; i < ref.size(); ++i) {
        const char16_t c = ref.at(i).unicode();
        if (c < u'0' || c > u'9' || i - digitsFrom >= 8)
            return false;
        r = r * 10 + (c - u'0');
    }
    // Letters alone, as in "B", and row 0 are refused; rows are counted from 1 in the text and
    // from 0 in the result.
    if (i == digitsFrom || r < 1 || r > WorkbookLimits::MaxRows)
        return false;
    *row = int(r - 1);
    *column = col - 1;
    return true;
}

bool ParseNumber(QStringView text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// A "d" cell's ISO 8601 text as a serial day number and its kind.
bool ParseIsoDate(const QString &text, double *serial, SheetCell::Kind *kind)
{
    const QString t = text.trimmed();
    // The form is told by shape: a colon at index 2 is a time, ten characters are a date, the rest
    // is taken as date and time. A time becomes a fraction of a day: "18:00:00" is 64800000 /
    // 86400000 = 0.75. Fractions of a second are cut off.
    if (t.size() >= 8 && t.at(2) == u':') {
        const QTime time = QTime::fromString(t.left(8), Qt::ISODate);
        if (!time.isValid())
            return false;
        *serial = time.msecsSinceStartOfDay() / 86400000.0;
        *kind = SheetCell::Time;
        return true;
    }
    QDateTime dt;
    if (t.size() == 10) {
        // UTC has no daylight saving gaps, so midnight exists on every day; in a local zone it may
        // not.
        dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0), Qt::UTC);
        *kind = SheetCell::Date;
    } else {
        // Zone marks are dropped: the cell holds the wall-clock time written.
        QString local = t;
        if (local.endsWith(u'Z'))
            local.chop(1);
        // The first 19 characters are exactly "2024-03-05T14:30:00"; a fraction or an offset such
        // as "+02:00" falls away behind them.
        dt = QDateTime::fromString(local.left(19), Qt::ISODate);
        // Relabels the same clock reading as UTC without converting it, so the machine's own time
        // zone does not enter the serial.
        dt.setTimeSpec(Qt::UTC);
        *kind = SheetCell::DateTime;
    }
    if (!dt.isValid() || dt.date().year() < 1900)
        return false;
    *serial = SheetDateTimeSerial(dt);
    return true;
}

// The t attribute of a cell; a type the format does not know is read as a text.
enum class CellType { Number, Shared, Inline, String, Logical, Error, IsoDate, Other };

// A cell without a t attribute arrives as an empty view and counts as a number.
CellType CellTypeOf(QStringView t)
{
    if (t.isEmpty() || t == "n"_L1)
        return CellType::Number;
    if (t == "s"_L1)
        return CellType::Shared;
    if (t == "str"_L1)
        return CellType::String;
    if (t == "inlineStr"_L1)
        return CellType::Inline;
    if (t == "b"_L1)
        return CellType::Logical;
    if (t == "e"_L1)
        return CellType::Error;
    return t == "d"_L1 ? CellType::IsoDate : CellType::Other;
}

// The target is stored already resolved to a name within the package; the type is the full
// address, which callers match by its ending so that both forms of the format fit.
struct Relationship
{
    QString type;
    QString target;
};

class XlsxSource final : public WorkbookSource
{
public:
    // Must succeed before readSheet(), whose index counts the worksheets appended to the list
    // here.
    bool open(const QString &path, QStringList *sheets, QString *error) override;
    bool readSheet(int index, SheetData *sheet, QString *error) override;

private:
    // Streams one part through the reader; false with the error text. A missing part is
    // an error unless optional.
    template <typename Fn>
    bool readPart(const QString &part, bool optional, QString *error, Fn &&read);
    bool readRelationships(const QString &part, QHash<QString, Relationship> *rels, QString *error);
    bool loadStringsAndStyles(QString *error);

    // Stays open after open(), since strings, styles and sheets are read from it on demand.
    QuaZip m_zip;
    QString m_bookPart;
    // Runs parallel to the sheet names handed out by open(): both are appended in the same step.
    QStringList m_sheetParts;
    bool m_date1904 = false;
    QString m_stringsPart;
    QString m_stylesPart;
    bool m_loaded = false;
    // Kept in file order, because cells refer to a string by its position.
    QStringList m_strings;
    QList<SheetCell::Kind> m_styleKinds; // per cell format (<xf> of <cellXfs>)
};

// Opens the part, runs the callback over it and then settles which error to report. The callback
// returns false to fail, and sets its error text only for a refusal of its own; left empty, a
// general message naming the part is used.
template <typename Fn>
bool XlsxSource::readPart(const QString &part, bool optional, QString *error, Fn &&read)
{
    PartDevice device(&m_zip);
    switch (device.start(part)) {
    case PartStatus::Ok:
        break;
    case PartStatus::Missing:
        // The callback is not run in this case, so a caller that must tell an absent part from an
        // empty one has to note whether it was called.
        if (optional)
            return true;
        *error = WorkbookError::damaged(QStringLiteral("缺少 %1").arg(part));
        return false;
    case PartStatus::Damaged:
        *error = WorkbookError::damaged(part);
        return false;
    case PartStatus::TooLarge:
        *error = WorkbookError::tooLarge();
        return false;
    }
    QXmlStreamReader x(&device);
    QString readError;
    const bool ok = read(x, &readError);
    const bool xmlFailed = x.hasError() && !ok;
    // The device is asked before the parser's verdict is used: a stream cut off by a limit or by
    // damage looks like broken XML to the reader, and the real cause should be named. It also
    // fails a part that parsed well but has a wrong checksum.
    switch (device.finish()) {
    case PartStatus::TooLarge:
        *error = WorkbookError::tooLarge();
        return false;
    case PartStatus::Damaged:
        *error = WorkbookError::damaged(part);
        return false;
    default:
        break;
    }
    if (!ok) {
        if (!readError.isEmpty())
            *error = readError;
        else
            *error = WorkbookError::damaged(xmlFailed ? QStringLiteral("%1 第 %2 行").arg(part).arg(x.lineNumber())
                                                      : part);
        return false;
    }
    return true;
}

// Targets are relative to the folder of the part that names them, or absolute from the
// package's root.
QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    // From "xl/workbook.xml", "worksheets/sheet1.xml" resolves to "xl/worksheets/sheet1.xml", and
    // "/xl/styles.xml" to "xl/styles.xml". cleanPath() folds any "../", since the archive is
    // searched by plain name.
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

QString RelationshipsPartOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part stands for the package
    // itself: slash is -1, both pieces are empty and the result is "_rels/.rels".
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + "_rels/"_L1 + part.mid(slash + 1) + ".rels"_L1;
}

bool XlsxSource::readRelationships(const QString &part, QHash<QString, Relationship> *rels,
                                   QString *error)
{
    const QString relsPart = RelationshipsPartOf(part);
    // Read as optional: a part without relationships succeeds and leaves the map as it was.
    return readPart(relsPart, true, error, [&](QXmlStreamReader &x, QString *) {
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != "Relationship"_L1)
                continue;
            const QXmlStreamAttributes a = x.attributes();
            // External targets are addresses outside the package, so they must not be resolved to
            // a part name.
            if (a.value("TargetMode"_L1) == "External"_L1)
                continue;
            rels->insert(a.value("Id"_L1).toString(),
                         {a.value("Type"_L1).toString(), ResolveTarget(part, a.value("Target"_L1).toString())});
        }
        // atEnd() is also true after an error, so leaving the loop does not by itself mean the
        // document was complete.
        return !x.hasError();
    });
}

bool XlsxSource::open(const QString &path, QStringList *sheets, QString *error)
{
    m_zip.setZipName(path);
    if (!m_zip.open(QuaZip::mdUnzip)) {
        *error = WorkbookError::damaged();
        return false;
    }
    // The workbook part, as the package's relationships name it.
    QHash<QString, Relationship> rootRels;
    if (!readRelationships(QString(), &rootRels, error))
        return false;
    // The usual location serves as fallback when the root relationships are absent or name no
    // office document.
    m_bookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship &r : std::as_const(rootRels))
        if (r.type.endsWith("/officeDocument"_L1))
            m_bookPart = r.target;

    struct SheetEntry
    {
        QString name;
        QString relId;
    };
    QList<SheetEntry> entries;
    bool found = false;
    // Read as optional so that an archive without a workbook part ends in notWorkbook() below, by
    // way of found, and not in a message about damage.
    const bool ok = readPart(m_bookPart, true, error, [&](QXmlStreamReader &x, QString *) {
        found = true;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || !IsMain(x))
                continue;
            const QStringView name = x.name();
            if (name == "workbookPr"_L1) {
                const QStringView v = x.attributes().value("date1904"_L1);
                m_date1904 = v == "1"_L1 || v == "true"_L1;
            } else if (name == "sheet"_L1) {
                SheetEntry e;
                e.name = x.attributes().value("name"_L1).toString();
                // The relationship id is recognised by namespace and local name, as its prefix is
                // the writer's choice.
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == "id"_L1 && (a.namespaceUri() == RelNs || a.namespaceUri() == StrictRelNs))
                        e.relId = a.value().toString();
                entries << e;
            }
        }
        return !x.hasError();
    });
    if (!ok)
        return false;
    if (!found) {
        *error = WorkbookError::notWorkbook();
        return false;
    }

    QHash<QString, Relationship> rels;
    if (!readRelationships(m_bookPart, &rels, error))
        return false;
    for (const Relationship &r : std::as_const(rels)) {
        if (r.type.endsWith("/sharedStrings"_L1))
            m_stringsPart = r.target;
        else if (r.type.endsWith("/styles"_L1))
            m_stylesPart = r.target;
    }
    // Walking the entries and not the hash keeps the sheets in the workbook's order, as a QHash
    // has none. An entry whose id leads nowhere is left out.
    for (const SheetEntry &e : std::as_const(entries)) {
        const auto r = rels.constFind(e.relId);
        // Chart sheets, dialog and macro sheets are no tables.
        if (r == rels.constEnd() || !r->type.endsWith("/worksheet"_L1))
            continue;
        sheets->append(e.name);
        m_sheetParts << r->target;
    }
    return true;
}

// Called at the start of each readSheet(), so the cost falls on the first sheet read and not on
// open().
bool XlsxSource::loadStringsAndStyles(QString *error)
{
    if (m_loaded)
        return true;
    if (!m_stringsPart.isEmpty()
        && !readPart(m_stringsPart, true, error, [&](QXmlStreamReader &x, QString *) {
               while (!x.atEnd()) {
                   // Empty items are appended as well; dropping one would shift the index of each
                   // string after it.
                   if (x.readNext() == QXmlStreamReader::StartElement && x.name() == "si"_L1 && IsMain(x))
                       m_strings << ReadStringItem(x);
               }
               return !x.hasError();
           }))
        return false;

    if (!m_stylesPart.isEmpty()) {
        // Format codes and cell formats are only collected while reading and matched afterwards,
        // so the result does not depend on which section comes first.
        QHash<int, QString> codes;
        QList<int> formatIds;
        const bool ok = readPart(m_stylesPart, true, error, [&](QXmlStreamReader &x, QString *) {
            QString section;
            while (!x.atEnd()) {
                const auto token = x.readNext();
                if (token == QXmlStreamReader::EndElement) {
                    if (x.name() == section)
                        section.clear();
                    continue;
                }
                if (token != QXmlStreamReader::StartElement || !IsMain(x))
                    continue;
                const QStringView name = x.name();
                // The section is tracked because <xf> and <numFmt> also occur elsewhere in the
                // styles part, and an <xf> from another list would shift the indexes that cells
                // use.
                if (name == "numFmts"_L1 || name == "cellXfs"_L1) {
                    section = name.toString();
                } else if (name == "numFmt"_L1 && section == "numFmts"_L1) {
                    const QXmlStreamAttributes a = x.attributes();
                    codes.insert(a.value("numFmtId"_L1).toInt(), a.value("formatCode"_L1).toString());
                } else if (name == "xf"_L1 && section == "cellXfs"_L1) {
                    formatIds << x.attributes().value("numFmtId"_L1).toInt();
                    x.skipCurrentElement();
                }
            }
            return !x.hasError();
        });
        if (!ok)
            return false;
        // Each distinct id is classified once, while m_styleKinds still gets one entry per cell
        // format: ids 0, 14, 0 mean two calls and three entries. An id without a declared code is
        // passed with an empty one.
        QHash<int, SheetCell::Kind> kindOfId;
        for (int id : std::as_const(formatIds)) {
            auto k = kindOfId.constFind(id);
            if (k == kindOfId.constEnd())
                k = kindOfId.insert(id, NumberFormatKind(id, codes.value(id)));
            m_styleKinds << *k;
        }
    }
    m_loaded = true;
    return true;
}

bool XlsxSource::readSheet(int index, SheetData *sheet, QString *error)
{
    if (!loadStringsAndStyles(error))
        return false;
    const QString part = m_sheetParts.value(index);
    SheetRowsBuilder builder(&sheet->rows);
    return readPart(part, false, error, [&](QXmlStreamReader &x, QString *readError) {
        // Both start one before the first position, so a row or cell without a reference can
        // simply step forward.
        int row = -1;
        int column = -1;
        // The cell being read.
        int style = 0;
        CellType type = CellType::Number;
        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasInline = false;
        bool inCell = false;
        bool inSheetData = false;

        auto refuse = [&](const QString &text) {
            *readError = text;
            return false;
        };

        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = x.name();
                if (!inSheetData) {
                    inSheetData = name == "sheetData"_L1 && IsMain(x);
                } else if (name == "c"_L1 && IsMain(x)) {
                    const QXmlStreamAttributes a = x.attributes();
                    const QStringView ref = a.value("r"_L1);
                    if (ref.isEmpty()) {
                        // A cell without a reference follows the one before it: after "B2" it
                        // lands in column index 2. The row test refuses a cell that comes before
                        // any row has been set.
                        if (++column >= WorkbookLimits::MaxColumns || row < 0)
                            return refuse(WorkbookError::damaged(QStringLiteral("%1 单元格超出范围").arg(part)));
                    } else if (!ParseReference(ref, &row, &column)) {
                        return refuse(WorkbookError::damaged(QStringLiteral("%1 单元格 %2 超出范围").arg(part, ref.left(20))));
                    }
                    // Type and style are saved now because the attributes are no longer available
                    // at the end tag, where the cell is built. A missing style reads as 0, the
                    // first cell format.
                    type = CellTypeOf(a.value("t"_L1));
                    style = a.value("s"_L1).toInt();
                    value.clear();
                    inlineText.clear();
                    hasValue = hasInline = false;
                    inCell = true;
                } else if (name == "row"_L1 && IsMain(x)) {
                    const QStringView r = x.attributes().value("r"_L1);
                    if (r.isEmpty()) {
                        ++row;
                    } else {
                        bool ok = false;
                        const int n = r.toInt(&ok);
                        // Row numbers in the file start at 1. The later test against MaxRows is
                        // for rows without a number, which only step forward.
                        if (!ok || n < 1 || n > WorkbookLimits::MaxRows)
                            return refuse(WorkbookError::damaged(QStringLiteral("%1 行号 %2 超出范围").arg(part, r.left(20))));
                        row = n - 1;
                    }
                    if (row >= WorkbookLimits::MaxRows)
                        return refuse(WorkbookError::damaged(QStringLiteral("%1 行号超出范围").arg(part)));
                    column = -1;
                } else if (inCell && name == "v"_L1) {
                    // This also consumes the closing </v>, so the end-tag code below does not see
                    // it.
                    value = x.readElementText();
                    hasValue = true;
                } else if (inCell && name == "is"_L1) {
                    inlineText = ReadStringItem(x);
                    hasInline = true;
                } else if (inCell) {
                    x.skipCurrentElement(); // the formula and anything else
                }
                continue;
            }
            if (token != QXmlStreamReader::EndElement)
                continue;
            if (x.name() == "sheetData"_L1)
                inSheetData = false;
            // The cell is put together only at its end tag, when it is known whether a value, an
            // inline text or neither was there.
            if (!inCell || x.name() != "c"_L1)
                continue;
            inCell = false;

            SheetCell cell;
            // Comes before the test for an empty value because inline text sits in <is>, which
            // leaves value empty; <v> is used only when there is no <is>.
            if (type == CellType::Inline) {
                if (hasInline || hasValue)
                    cell = SheetCell::ofText(hasInline ? inlineText : value);
            } else if (!hasValue || value.isEmpty()) {
                // A formatted empty cell, or a formula whose result was never stored (written
                // by a program that does not calculate): empty, whatever its type.
                continue;
            } else if (type == CellType::Shared) {
                bool ok = false;
                // The value is a position from 0, so "2" means the third string; anything outside
                // the list refuses the sheet.
                const int i = QStringView(value).trimmed().toInt(&ok);
                if (!ok || i < 0 || i >= m_strings.size())
                    return refuse(WorkbookError::damaged(QStringLiteral("%1 共享字符串 %2 不存在").arg(part, value.left(20))));
                cell = SheetCell::ofText(m_strings.at(i));
            } else if (type == CellType::String) {
                // Text from <v> has not passed through ReadStringItem(), so its escapes are
                // decoded here.
                cell = SheetCell::ofText(value.contains("_x"_L1) ? DecodeEscapes(value) : value);
            } else if (type == CellType::Logical) {
                const QStringView v = QStringView(value).trimmed();
                cell = SheetCell::ofValue(SheetCell::Logical, v == "1"_L1 || v == "true"_L1 ? 1.0 : 0.0);
            } else if (type == CellType::Error) {
                cell.kind = SheetCell::Error;
                cell.text = value;
            } else if (type == CellType::IsoDate) {
                double serial = 0;
                SheetCell::Kind kind = SheetCell::Date;
                if (!ParseIsoDate(value, &serial, &kind))
                    return refuse(WorkbookError::damaged(QStringLiteral("%1 日期 %2 无效").arg(part, value.left(40))));
                // A cell format with a kind of its own decides; the kind read from the text's
                // shape counts only when the format is plain or its index is out of range. No 1904
                // shift is applied, since the text spells out its date.
                const SheetCell::Kind styled = m_styleKinds.value(style, SheetCell::Number);
                cell = SheetCell::ofValue(styled == SheetCell::Number ? kind : styled, serial);
            } else if (type == CellType::Number) {
                double number = 0;
                if (!ParseNumber(value, &number))
                    return refuse(WorkbookError::damaged(QStringLiteral("%1 数值 %2 无效").arg(part, value.left(40))));
                const SheetCell::Kind kind = m_styleKinds.value(style, SheetCell::Number);
                if (kind != SheetCell::Number) {
                    // Numbers counted from 1904 are moved to the common base before they are
                    // checked and stored. If the result is no valid date, the cell keeps its
                    // original, unshifted number as a plain number.
                    const double serial = m_date1904 ? number + Sheet1904Offset : number;
                    if (SheetSerialDateTime(serial).isValid()) {
                        cell = SheetCell::ofValue(kind, serial);
                    } else {
                        cell = SheetCell::ofValue(SheetCell::Number, number);
                    }
                } else {
                    cell = SheetCell::ofValue(SheetCell::Number, number);
                }
            } else {
                cell = SheetCell::ofText(value);
            }
            // Blank cells are not handed to the builder, so formatting alone adds nothing to the
            // rows.
            if (cell.isBlank())
                continue;
            // A refusal by the builder is reported as the workbook being too large and ends the
            // sheet.
            if (!builder.put(row, column, std::move(cell)))
                return refuse(WorkbookError::tooLarge());
        }
        return !x.hasError();
    });
}

} // namespace

// The class has internal linkage, so other code obtains it here and uses it through the
// WorkbookSource interface; the caller owns the result.
std::unique_ptr<WorkbookSource> NewXlsxSource()
{
    return std::make_unique<XlsxSource>();
}
