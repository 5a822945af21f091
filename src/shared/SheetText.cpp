/*
 * Turns sheet cells into text and a whole sheet into column names plus data rows. SheetTableOf
 * empties the sheet it is given: the first row with any text becomes the header, later rows become
 * data, and the widest row, counted to its last text, sets the number of columns. Error cells
 * yield empty text, so a row holding nothing else counts as blank.
 */
#include "shared/SheetText.h"

#include "shared/AmountHelpers.h"

namespace {

// A serial that gives no valid date is shown as its plain number.
QString DateTimeText(const SheetCell &cell, const QString &format)
{
    const QDateTime dt = SheetSerialDateTime(cell.number);
    return dt.isValid() ? dt.toString(format) : GeneralNumberText(cell.number);
}

// The index after the last cell of the row whose text is not empty; the texts are put in
// texts.
int RowTexts(const QList<SheetCell> &cells, QStringList *texts)
{
    texts->clear();
    texts->reserve(cells.size());
    int width = 0;
    for (const SheetCell &cell : cells) {
        texts->append(SheetCellText(cell));
        if (!texts->last().isEmpty())
            width = int(texts->size());
    }
    return width;
}

} // namespace

QString SheetCellText(const SheetCell &cell)
{
    switch (cell.kind) {
    case SheetCell::Empty:
    case SheetCell::Error:
        return {};
    case SheetCell::Text:
        return cell.text;
    case SheetCell::Number:
        return GeneralNumberText(cell.number);
    case SheetCell::Logical:
        return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case SheetCell::Date:
        return DateTimeText(cell, QStringLiteral("yyyy-MM-dd"));
    case SheetCell::DateTime:
        return DateTimeText(cell, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SheetCell::Time:
        return DateTimeText(cell, QStringLiteral("HH:mm:ss"));
    }
    return {};
}

SheetTable SheetTableOf(SheetData &&sheet)
{
    SheetTable table;
    QList<QList<SheetCell>> rows = std::move(sheet.rows);
    sheet.rows.clear();

    int width = 0;
    int lastRow = -1; // index into table.rows of the last row holding a value
    QStringList texts;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int rowWidth = RowTexts(rows.at(r), &texts);
        rows[r] = QList<SheetCell>(); // released as it goes
        if (table.headerRow == 0) {
            if (rowWidth == 0)
                continue;
            table.headerRow = int(r) + 1;
            table.columns = texts;
        } else {
            // Blank rows are kept here, so entry i of table.rows stays row headerRow + i of the
            // zero-based input; only those after the last value are cut off below.
            table.rows.append(texts);
            if (rowWidth > 0)
                lastRow = int(table.rows.size()) - 1;
        }
        width = std::max(width, rowWidth);
    }
    table.rows.resize(lastRow + 1);

    // A header "Name" above a row of three texts gives "Name", "F2", "F3".
    table.columns.resize(width);
    for (int c = 0; c < width; ++c)
        if (table.columns.at(c).isEmpty())
            table.columns[c] = QStringLiteral("F%1").arg(c + 1);
    // The cells cut here are empty, since width reaches the last text of every row; shorter rows
    // are not padded.
    for (QStringList &row : table.rows)
        if (row.size() > width)
            row.resize(width);
    return table;
}
