// One sheet of cells as the grid exports write it: texts and numbers (numbers keep their
// value and carry the spreadsheet number format they show in), with the column widths. The
// writers turn it into a file's bytes: .xlsx (XlsxWriter.h), .xls (Biff8Writer.h) and the
// text, HTML and XML forms below. The workbook reader (WorkbookReader.h) gives a read sheet
// in the same form, with the further kinds a workbook holds.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A writer's failure: the reason goes to `error` when one is asked for; answers false.
inline bool FailWriting(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

struct SheetCell
{
    // The writers take Empty, Text and Number; the other kinds come only from reading.
    enum Kind { Empty, Text, Number, Logical, Date, DateTime, Time, Error };
    Kind kind = Empty;
    bool bold = false;
    // Text: the text; Number: the number as the grid shows it (empty when read);
    // Error: the error code as the workbook holds it ("#DIV/0!").
    QString text;
    // Number: the value; Logical: 1 or 0; Date, DateTime, Time: the serial day number of the
    // 1900 date system (SheetSerialDateTime), a Time only its fraction of a day.
    double number = 0.0;
    // Spreadsheet number format code ("0.00", "#,##0.00"); empty for the general form.
    QString numberFormat;

    // Nothing to write: no value, or an empty text.
    bool isBlank() const { return kind == Empty || (kind == Text && text.isEmpty()); }

    static SheetCell ofText(const QString &text, bool bold = false)
    {
        SheetCell c;
        c.kind = Text;
        c.text = text;
        c.bold = bold;
        return c;
    }
    static SheetCell ofValue(Kind kind, double value)
    {
        SheetCell c;
        c.kind = kind;
        c.number = value;
        return c;
    }
    static SheetCell ofNumber(double value, const QString &shown, const QString &format = QString(),
                              bool bold = false)
    {
        SheetCell c;
        c.kind = Number;
        c.number = value;
        c.text = shown;
        c.numberFormat = format;
        c.bold = bold;
        return c;
    }
};

struct SheetData
{
    QString name = QStringLiteral("Sheet1");
    QList<int> columnWidths;          // pixels, one per column (missing ones take the default)
    QList<QList<SheetCell>> rows;     // rows of cells; a short row leaves the rest empty
    int headerRows = 0;               // leading rows that are column headings

    int columnCount() const;
};

// The date and time of a serial day number of the 1900 date system, rounded to the second:
// day 1 is 1900-01-01 and day 61 is 1900-03-01, the spreadsheets counting a 29 February 1900
// that never was (day 60, which gives an invalid result, as do days before 0 and after 9999).
QDateTime SheetSerialDateTime(double serial);
// The serial day number of a date and time (the inverse of SheetSerialDateTime).
double SheetDateTimeSerial(const QDateTime &dateTime);
// Days between the 1904 date system's day 0 (1904-01-01) and the 1900 system's.
constexpr double Sheet1904Offset = 1462.0;

// Comma-separated text, UTF-8 with a byte-order mark, one line per row ("\r\n"), nothing
// before or after the rows. Cells show their text; a cell holding a comma, a quote or a line
// break is quoted with inner quotes doubled.
QByteArray SheetToText(const SheetData &sheet);

// A UTF-8 HTML page holding one table (well-formed, so XML readers can read it back);
// heading rows as th cells.
QByteArray SheetToHtml(const SheetData &sheet);

// An XML spreadsheet (the 2003 XML workbook form spreadsheet programs open): one worksheet,
// numbers typed as numbers.
QByteArray SheetToXml(const SheetData &sheet);

// Pixels of a column width in characters of the default font, as the spreadsheet formats
// count them.
double SheetColumnChars(int pixels);
