/*
 * Turns a sheet into comma-separated text, an HTML page or an XML spreadsheet, and converts
 * between serial day numbers and dates. The text and HTML forms write a number as its shown text,
 * while the XML form writes its value and number format. Each writer walks the rows once to write
 * them, but the XML one first collects the styles, because they stand ahead of the cells. The
 * functions share no state and can be called in any order.
 */
#include "platform/sheets/SheetData.h"

#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

QString CsvField(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    // Inner quotes are doubled before the outer pair goes on, so that pair stays single: a"b
    // becomes "a""b".
    QString out = text;
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Number texts the XML spreadsheet reads back exactly.
QString NumberValueText(double value)
{
    // Seventeen significant digits tell any two doubles apart, at the price of texts such as
    // 0.10000000000000001 for 0.1.
    return QString::number(value, 'g', 17);
}

} // namespace

int SheetData::columnCount() const
{
    // Widths count as columns too: five widths over rows of three cells give 5, and the HTML table
    // is padded to that.
    int n = int(columnWidths.size());
    for (const QList<SheetCell> &row : rows)
        n = std::max(n, int(row.size()));
    return n;
}

QDateTime SheetSerialDateTime(double serial)
{
    constexpr double lastSerial = 2958466.0; // 10000-01-01
    if (!std::isfinite(serial) || serial < 0 || serial >= lastSerial)
        return {};
    // The whole serial is rounded at once, so a time just short of midnight carries into the next
    // day: 61.999999 becomes 5356800 seconds, which is day 62 at 00:00.
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const int secondOfDay = int(seconds % 86400);
    // Tested after the rounding, which can itself reach a refused day: 59.999999 rounds to day 60,
    // and a serial just under lastSerial rounds up to it.
    if (days == 60 || days * 86400 + secondOfDay >= qint64(lastSerial) * 86400)
        return {};
    // The base moves by one day around the missing day 60: 59 days after 1899-12-31 is 1900-02-28,
    // and 61 days after 1899-12-30 is 1900-03-01.
    const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return QDateTime(base.addDays(days), QTime(0, 0).addSecs(secondOfDay), Qt::UTC);
}

double SheetDateTimeSerial(const QDateTime &dateTime)
{
    qint64 days = QDate(1899, 12, 30).daysTo(dateTime.date());
    // Dates before 1900-03-01 lose the day that never was: 1900-02-28 lies 60 days after the base
    // and becomes 59, while 1900-03-01 stays 61. The date and time are taken as the value shows
    // them, with no change of time zone, and milliseconds are kept.
    if (days <= 60)
        --days;
    return double(days) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// 75 pixels give (75 - 5) / 7 = 10 characters; five pixels or fewer give 0, never a negative
// width.
double SheetColumnChars(int pixels)
{
    // Seven pixels per character of the default font plus the cell padding of five.
    return std::max(0.0, (pixels - 5) / 7.0);
}

QByteArray SheetToText(const SheetData &sheet)
{
    QString out;
    // Rows are not padded to a common width: a short row gives fewer fields, and a row without
    // cells gives just a line break.
    for (const QList<SheetCell> &row : sheet.rows) {
        QStringList fields;
        for (const SheetCell &cell : row)
            fields << CsvField(cell.kind == SheetCell::Empty ? QString() : cell.text);
        out += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray SheetToHtml(const SheetData &sheet)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    w.writeStartElement(QStringLiteral("html"));
    w.writeStartElement(QStringLiteral("head"));
    w.writeEmptyElement(QStringLiteral("meta"));
    w.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    w.writeTextElement(QStringLiteral("title"), sheet.name);
    w.writeEndElement(); // head
    w.writeStartElement(QStringLiteral("body"));
    w.writeStartElement(QStringLiteral("table"));
    w.writeAttribute(QStringLiteral("border"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("cellspacing"), QStringLiteral("0"));
    // Every row is filled up to this count with empty cells, so short rows still make a full table
    // grid.
    const int columns = sheet.columnCount();
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QList<SheetCell> &row = sheet.rows.at(r);
        const bool heading = r < sheet.headerRows;
        w.writeStartElement(QStringLiteral("tr"));
        for (int c = 0; c < columns; ++c) {
            const SheetCell cell = c < row.size() ? row.at(c) : SheetCell();
            w.writeStartElement(heading ? QStringLiteral("th") : QStringLiteral("td"));
            if (cell.kind == SheetCell::Number)
                w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
            // Heading cells need no style of their own, as browsers show th in bold by default.
            if (cell.bold && !heading)
                w.writeAttribute(QStringLiteral("style"), QStringLiteral("font-weight:bold"));
            // Written even when empty, so the cell gets an end tag: HTML has no empty td.
            w.writeCharacters(cell.isBlank() ? QString() : cell.text);
            w.writeEndElement();
        }
        w.writeEndElement(); // tr
    }
    // Closes the table, body and html elements, which are still open here.
    w.writeEndDocument();
    return bytes;
}

QByteArray SheetToXml(const SheetData &sheet)
{
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"),
                                 QStringLiteral("progid=\"Excel.Sheet\""));
    // Elements in the default namespace, attributes with the "ss" prefix, as the form has it.
    w.writeStartElement(QStringLiteral("Workbook"));
    // Both declarations must follow the start of Workbook to land on it. The same namespace is
    // declared twice because XML never applies a default namespace to attributes: those written
    // with ns need the prefix, while the elements go without.
    w.writeDefaultNamespace(ns);
    w.writeNamespace(ns, QStringLiteral("ss"));

    // One style per (number format, bold) pair that the cells use.
    QList<QPair<QString, bool>> styles;
    // Answers the index of the cell's style, adding it when new, or -1 for the default style. A
    // number format on a cell that is not a number is ignored, so such a cell gets a style only
    // when bold.
    auto styleOf = [&](const SheetCell &cell) -> int {
        if (cell.numberFormat.isEmpty() && !cell.bold)
            return -1;
        const QPair<QString, bool> key(cell.kind == SheetCell::Number ? cell.numberFormat : QString(),
                                       cell.bold);
        if (key.first.isEmpty() && !key.second)
            return -1;
        int i = int(styles.indexOf(key));
        if (i < 0) {
            styles << key;
            i = int(styles.size()) - 1;
        }
        return i;
    };
    // Fills the list before the Styles element is written. The calls in the cell loop below then
    // only find entries; one added there would name a style the file does not define.
    for (const QList<SheetCell> &row : sheet.rows)
        for (const SheetCell &cell : row)
            styleOf(cell);

    w.writeStartElement(QStringLiteral("Styles"));
    w.writeStartElement(QStringLiteral("Style"));
    w.writeAttribute(ns, QStringLiteral("ID"), QStringLiteral("Default"));
    w.writeAttribute(ns, QStringLiteral("Name"), QStringLiteral("Normal"));
    w.writeEndElement();
    for (int i = 0; i < styles.size(); ++i) {
        w.writeStartElement(QStringLiteral("Style"));
        // Ids count from 1, so index 0 is s1; the StyleID of the cells must use the same shift.
        w.writeAttribute(ns, QStringLiteral("ID"), QStringLiteral("s%1").arg(i + 1));
        if (styles.at(i).second) {
            w.writeEmptyElement(QStringLiteral("Font"));
            w.writeAttribute(ns, QStringLiteral("Bold"), QStringLiteral("1"));
        }
        if (!styles.at(i).first.isEmpty()) {
            w.writeEmptyElement(QStringLiteral("NumberFormat"));
            w.writeAttribute(ns, QStringLiteral("Format"), styles.at(i).first);
        }
        w.writeEndElement();
    }
    w.writeEndElement(); // Styles

    w.writeStartElement(QStringLiteral("Worksheet"));
    w.writeAttribute(ns, QStringLiteral("Name"), sheet.name);
    w.writeStartElement(QStringLiteral("Table"));
    for (int width : sheet.columnWidths) {
        w.writeEmptyElement(QStringLiteral("Column"));
        // Points: three quarters of a pixel.
        w.writeAttribute(ns, QStringLiteral("Width"), QString::number(width * 0.75));
    }
    for (const QList<SheetCell> &row : sheet.rows) {
        // Written even for a row of blanks, so that the rows below keep their numbers.
        w.writeStartElement(QStringLiteral("Row"));
        bool skipped = false;
        for (int c = 0; c < row.size(); ++c) {
            const SheetCell &cell = row.at(c);
            if (cell.isBlank()) {
                skipped = true;
                continue;
            }
            w.writeStartElement(QStringLiteral("Cell"));
            // Blank cells are left out, so the first cell after a gap states its column, counted
            // from 1. With cells at c = 0 and c = 3 the second gets Index 4, and a direct
            // neighbour after it needs none.
            if (skipped)
                w.writeAttribute(ns, QStringLiteral("Index"), QString::number(c + 1));
            skipped = false;
            const int style = styleOf(cell);
            if (style >= 0)
                w.writeAttribute(ns, QStringLiteral("StyleID"), QStringLiteral("s%1").arg(style + 1));
            w.writeStartElement(QStringLiteral("Data"));
            if (cell.kind == SheetCell::Number) {
                w.writeAttribute(ns, QStringLiteral("Type"), QStringLiteral("Number"));
                w.writeCharacters(NumberValueText(cell.number));
            } else {
                w.writeAttribute(ns, QStringLiteral("Type"), QStringLiteral("String"));
                w.writeCharacters(cell.text);
            }
            w.writeEndElement(); // Data
            w.writeEndElement(); // Cell
        }
        w.writeEndElement(); // Row
    }
    w.writeEndElement(); // Table
    w.writeEndElement(); // Worksheet
    w.writeEndDocument();
    return bytes;
}
