// One sheet of cells as the grid exports write it: texts and numbers (numbers keep their
// value and carry the spreadsheet number format they show in), with the column widths. The
// writers turn it into a file's bytes: .xlsx (XlsxWriter.h), .xls (Biff8Writer.h) and the
// text, HTML and XML forms below.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct SheetCell
{
    enum Kind { Empty, Text, Number };
    Kind kind = Empty;
    QString text;            // Text: the text; Number: the number as the grid shows it
    double number = 0.0;
    // Spreadsheet number format code ("0.00", "#,##0.00"); empty for the general form.
    QString numberFormat;
    bool bold = false;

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
