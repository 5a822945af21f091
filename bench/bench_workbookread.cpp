// The workbook reader on a large .xlsx: 50,000 rows of 20 columns (texts, shared texts,
// numbers, 11-digit numbers and dates) written by the fixture program, opened, read and
// turned into the import's texts. Prints the median time and the peak memory the read adds.
// No database is involved, so there is no direct-SQL figure to compare with. Goal: under 3 s.
//
//   bench_workbookread [--rows N] [--columns N] [--runs N]
#include "BenchSupport.h"
#include "BenchMemory.h"

#include "platform/sheets/WorkbookReader.h"
#include "shared/SheetText.h"

#include <QProcess>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = BenchOption("--rows", 50000);
    const int columns = BenchOption("--columns", 20);
    const int runs = BenchOption("--runs", 5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    QProcess writer;
    writer.start(QStringLiteral(SHEET_FIXTURES),
                 {QStringLiteral("--bench"), path, QString::number(rows), QString::number(columns)});
    if (!writer.waitForFinished(600000) || writer.exitCode() != 0) {
        std::fprintf(stderr, "the fixture program failed: %s\n", writer.readAllStandardError().constData());
        return 1;
    }
    return ReportWorkbookRead(path, rows, columns, runs);
}
