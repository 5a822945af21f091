// A read worksheet as the import sees it: every cell as text, a header row naming the
// columns and the data rows below it.
#pragma once

#include "platform/sheets/SheetData.h"

#include <QStringList>

// The text of a cell: numbers in the general number form (13800138000 stays whole), dates
// "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss", times "hh:mm:ss", logical cells "True" and
// "False", error and empty cells empty.
QString SheetCellText(const SheetCell &cell);

struct SheetTable
{
    // One name per column: the header cell's text as it stands, or "F" + the column number
    // (column A is 1) for an empty header cell. Two columns may share a name; a column is
    // known by its position.
    QStringList columns;
    // The data rows, from the row after the header to the last row holding a value, empty rows
    // included. A row ends with its last cell (read texts past it with value()); texts past the
    // last column are not kept. The header is row 1, so rows[i] is row i + 2.
    QList<QStringList> rows;
    // The sheet row of the header (from 1); 0 when the sheet holds no value.
    int headerRow = 0;
};

// The header is the first row holding a value (a cell whose text is not empty); the columns
// reach to the last one holding a value in the header or any data row. The sheet's rows are
// released as they are turned into texts.
SheetTable SheetTableOf(SheetData &&sheet);
