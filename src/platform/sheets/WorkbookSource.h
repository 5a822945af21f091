// What the workbook reader needs of one file format, and what the formats share: the error
// texts, the limits and the building of a sheet's rows. Used only by the reader's own files.
#pragma once

#include "platform/sheets/SheetData.h"

#include <QStringList>
#include <memory>

class WorkbookSource
{
public:
    virtual ~WorkbookSource() = default;
    // False with the error text in error.
    virtual bool open(const QString &path, QStringList *sheets, QString *error) = 0;
    virtual bool readSheet(int index, SheetData *sheet, QString *error) = 0;
};

std::unique_ptr<WorkbookSource> NewXlsxSource();
// .xls in this process: only the reader's child process (XlsChild.h) uses it.
std::unique_ptr<WorkbookSource> NewXlsSource();
// .xls through the child process.
std::unique_ptr<WorkbookSource> NewXlsChildSource();

namespace WorkbookLimits {
// The largest sheet of the formats.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// Cells held for one sheet, counting the empty ones before a cell in its row: a few rows
// reaching far to the right stay well inside, and a hostile file cannot make one row after
// another of sixteen thousand cells.
constexpr qint64 MaxCellSlots = 5'000'000;
// Uncompressed bytes of one part of a zip, and the ratio to its compressed size no
// spreadsheet reaches (checked once a part is past RatioFloor bytes).
constexpr qint64 MaxPartBytes = 256LL * 1024 * 1024;
constexpr qint64 RatioFloor = 16LL * 1024 * 1024;
constexpr qint64 MaxRatio = 400;
} // namespace WorkbookLimits

namespace WorkbookError {
QString notWorkbook();
QString damaged(const QString &where = QString());
QString passwordProtected();
QString tooLarge();
QString cannotRead(const QString &reason);
} // namespace WorkbookError

// What a number shown in a number format is: Date, DateTime or Time for the date and time
// formats, Number for every other. The format is the built-in format id, or the code when the
// workbook gives one (a code takes precedence).
SheetCell::Kind NumberFormatKind(int formatId, const QString &code = QString());

// Puts cells into a sheet's rows, holding the count of cells within the limit.
class SheetRowsBuilder
{
public:
    explicit SheetRowsBuilder(QList<QList<SheetCell>> *rows) : m_rows(rows) {}

    // row and column from 0; false once the sheet would hold too many cells.
    bool put(int row, int column, SheetCell &&cell);

private:
    QList<QList<SheetCell>> *m_rows;
    qint64 m_slots = 0;
};
