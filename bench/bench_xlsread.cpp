// The workbook reader on a large .xls: 65,536 rows of 20 columns of numbers written by
// python3-xlwt, opened, read and turned into the import's texts. Prints the median time and
// the peak memory the read adds. No database is involved, so there is no direct-SQL figure to
// compare with. Goal: under 3 s.
//
//   bench_xlsread [--rows N] [--columns N] [--runs N]
#include "BenchSupport.h"
#include "BenchMemory.h"

#include "../tests/support/SheetFixtures.h"

#include "platform/sheets/WorkbookReader.h"
#include "shared/SheetText.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = BenchOption("--rows", 65536);
    const int columns = BenchOption("--columns", 20);
    const int runs = BenchOption("--runs", 5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xls"));
    const QString error = WriteLargeXls(path, rows, columns);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return ReportWorkbookRead(path, rows, columns, runs);
}
