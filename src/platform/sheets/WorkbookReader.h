// Reads the worksheets of an Excel workbook, .xlsx or .xls, told apart by the file's content
// rather than its name. Every cell comes back typed (SheetData.h); a file that cannot be read
// gives a short Chinese text the operator can act on instead, never a crash: each part is
// streamed and refused when it grows past fixed limits.
#pragma once

#include "platform/sheets/SheetData.h"

#include <QStringList>
#include <memory>

class WorkbookSource;

class WorkbookReader
{
public:
    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    // Opens the file and lists its worksheets (chart sheets and other kinds are not listed);
    // false with errorText() when it is no workbook or cannot be read.
    bool open(const QString &path);
    void close();

    // Worksheet names in workbook order.
    QStringList sheetNames() const;

    // One worksheet: sheet->rows[r][c] is the cell of row r + 1 and column c + 1; the rows end
    // with the last row holding a cell and each row with its last cell. False with
    // errorText() when the sheet is damaged or too large.
    bool readSheet(int index, SheetData *sheet);
    bool readSheet(const QString &name, SheetData *sheet);

    QString errorText() const { return m_error; }

private:
    std::unique_ptr<WorkbookSource> m_source;
    QStringList m_sheets;
    QString m_error;
};
