/*
 * Opens a workbook, choosing the source that reads it by the file's first bytes rather than its
 * name, and passes sheet reads on to that source. The user-facing error texts, the builder that
 * places cells into rows under a size limit, and the test for which number formats show dates or
 * times live here as well. A sheet can be read only after a successful open; the sheet list and
 * the source are set together there and dropped together by close.
 */
#include "platform/sheets/WorkbookReader.h"
#include "platform/sheets/WorkbookSource.h"

#include <QFile>

namespace WorkbookError {

QString notWorkbook()
{
    return QStringLiteral("该文件不是 Excel 工作簿（.xls 或 .xlsx），请选择 Excel 保存的工作簿。");
}

// An empty place leaves out the bracketed part of the message.
QString damaged(const QString &where)
{
    QString text = QStringLiteral("工作簿已损坏，无法读取");
    if (!where.isEmpty())
        text += QStringLiteral("（%1）").arg(where);
    return text + QStringLiteral("，请在 Excel 中打开并另存后再试。");
}

QString passwordProtected()
{
    return QStringLiteral("工作簿设有密码保护，请在 Excel 中取消密码并保存后再试。");
}

QString tooLarge()
{
    return QStringLiteral("工作簿过大，无法读取，请拆分为较小的工作簿后再试。");
}

QString cannotRead(const QString &reason)
{
    return QStringLiteral("无法读取文件：%1").arg(reason);
}

} // namespace WorkbookError

// Cells may come in any order; a second one for the same place replaces the first. Row and column
// count from 0 and must not be negative. False means that the slot limit is passed and the cell
// was not stored.
bool SheetRowsBuilder::put(int row, int column, SheetCell &&cell)
{
    if (row >= m_rows->size())
        m_rows->resize(row + 1);
    QList<SheetCell> &cells = (*m_rows)[row];
    if (column < cells.size()) {
        cells[column] = std::move(cell);
        return true;
    }
    // Counts the filler slots as well as the cell, since one far-off column costs as much memory
    // as a full row. In an empty row, column 3 adds 4 slots, then column 1 adds none and column 4
    // adds one. After a refusal the count stays raised, so later puts that lengthen a row fail
    // too.
    m_slots += column + 1 - cells.size();
    if (m_slots > WorkbookLimits::MaxCellSlots)
        return false;
    // Fills the gap with Empty cells so that the append lands exactly at column.
    if (column > cells.size())
        cells.resize(column);
    cells.append(std::move(cell));
    return true;
}

namespace {

enum class FileFormat { Zip, Compound, Other };

FileFormat FormatOf(const QByteArray &head)
{
    // The second signature is that of an archive without entries; it too goes to the .xlsx source,
    // which has to judge the content.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return FileFormat::Zip;
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return FileFormat::Compound;
    return FileFormat::Other;
}

} // namespace

WorkbookReader::WorkbookReader() = default;
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::open(const QString &path)
{
    // The previous workbook is let go first, so a failed open leaves the reader closed and not on
    // the old file.
    close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = WorkbookError::cannotRead(file.errorString());
        return false;
    }
    const QByteArray head = file.read(8);
    // Only the signature is needed here; the source opens the file again by its path.
    file.close();
    std::unique_ptr<WorkbookSource> source;
    switch (FormatOf(head)) {
    case FileFormat::Zip:
        source = NewXlsxSource();
        break;
    case FileFormat::Compound:
        source = NewXlsChildSource();
        break;
    case FileFormat::Other:
        m_error = WorkbookError::notWorkbook();
        return false;
    }
    QStringList sheets;
    // The source stays local until it has opened, so on failure m_source remains null and
    // readSheet refuses every index.
    if (!source->open(path, &sheets, &m_error))
        return false;
    m_source = std::move(source);
    m_sheets = sheets;
    return true;
}

void WorkbookReader::close()
{
    m_source.reset();
    m_sheets.clear();
    m_error.clear();
}

QStringList WorkbookReader::sheetNames() const
{
    return m_sheets;
}

bool WorkbookReader::readSheet(int index, SheetData *sheet)
{
    m_error.clear();
    // On this failure the caller's sheet is left untouched; past it, the sheet is reset before
    // reading.
    if (!m_source || index < 0 || index >= m_sheets.size()) {
        m_error = QStringLiteral("工作簿中没有该工作表。");
        return false;
    }
    *sheet = SheetData();
    sheet->name = m_sheets.at(index);
    if (m_source->readSheet(index, sheet, &m_error))
        return true;
    // Drops rows read before the failure, so a partial sheet cannot pass for a whole one. The name
    // stays set.
    sheet->rows.clear();
    return false;
}

bool WorkbookReader::readSheet(const QString &name, SheetData *sheet)
{
    // An unknown name gives index -1, which the other overload refuses with its message. Among
    // equal names the first is read.
    return readSheet(int(m_sheets.indexOf(name)), sheet);
}

namespace {

SheetCell::Kind KindOf(bool date, bool time)
{
    if (date && time)
        return SheetCell::DateTime;
    if (date)
        return SheetCell::Date;
    return time ? SheetCell::Time : SheetCell::Number;
}

// Reads the first section of a format code for date and time letters, leaving out quoted and
// escaped text, fills, colours, locales and conditions ("[Red]", "[$-804]"), but counting the
// elapsed-time sections "[h]", "[mm]" and "[ss]".
SheetCell::Kind CodeKind(const QString &code)
{
    // The letter m is held back in month, because it means minutes beside hours or seconds:
    // "yyyy-mm" is a Date, "mm:ss" a Time and "yyyy-mm-dd h:mm" a DateTime.
    bool date = false, time = false, month = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = code.at(i);
        const char16_t c = QChar::toLower(ch.unicode());
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            // An unclosed quote or bracket ends the scan, and the letters seen so far decide.
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Each of these three marks takes the next character with it, so the d in "\d" is not
            // read as a day.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // The content must be one letter repeated, so "[hh]" counts as time and "[Red]" does
            // not.
            if (!inner.isEmpty()
                && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size()
                    || inner.count(u's') == inner.size()))
                time = true;
            i = end;
        } else if (code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            // Six here and one from the loop pass the whole word, whose g and e would otherwise
            // count as date letters. The longer words are tested before single letters for this
            // reason, and the m of "am/pm" likewise never reaches the month test.
            i += 6;
        } else if (code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 2;
        } else if (c == u'e' && i + 1 < n && (code.at(i + 1) == u'+' || code.at(i + 1) == u'-')) {
            ++i; // scientific notation
        } else if (c == u'y' || c == u'd' || c == u'e' || c == u'g' || c == u'b') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // Without hours, seconds or a day, "m" is the month.
    return KindOf(date || (month && !time), time);
}

} // namespace

SheetCell::Kind NumberFormatKind(int formatId, const QString &code)
{
    // A given code always decides, whatever the id; the table below serves only formats known by
    // number. With no code, 14 is a Date, 20 a Time, 22 a DateTime and 2 a plain Number.
    if (!code.isEmpty())
        return CodeKind(code);
    // Built-in formats, with those of the Chinese locale (27 to 36, 50 to 58).
    if ((formatId >= 14 && formatId <= 17) || (formatId >= 27 && formatId <= 31) || formatId == 36
        || (formatId >= 50 && formatId <= 54) || formatId == 57 || formatId == 58)
        return SheetCell::Date;
    if ((formatId >= 18 && formatId <= 21) || (formatId >= 32 && formatId <= 35)
        || (formatId >= 45 && formatId <= 47) || formatId == 55 || formatId == 56)
        return SheetCell::Time;
    if (formatId == 22)
        return SheetCell::DateTime;
    return SheetCell::Number;
}
