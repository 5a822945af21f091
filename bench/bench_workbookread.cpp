// The workbook reader on a large .xlsx: 50,000 rows of 20 columns (texts, shared texts,
// numbers, 11-digit numbers and dates) written by the fixture program, opened, read and
// turned into the import's texts. Prints the median time and the peak memory the read adds.
// No database is involved, so there is no direct-SQL figure to compare with. Goal: under 3 s.
//
//   bench_workbookread [--rows N] [--columns N] [--runs N]
#include "BenchSupport.h"

#include "platform/WorkbookReader.h"
#include "shared/SheetText.h"

#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

// Resident and peak resident memory of this process in KB.
qint64 StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Lets the next peak be measured from the current resident size.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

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
    std::printf("%d rows x %d columns, %.1f MB\n", rows, columns, QFileInfo(path).size() / 1048576.0);

    qint64 peakKb = 0;
    qsizetype readRows = -1;
    QString error;
    const std::vector<double> ms = SortedTimings(runs, [&](int) {
        const qint64 before = StatusKb("VmRSS:");
        ResetPeak();
        WorkbookReader reader;
        SheetData sheet;
        if (!reader.open(path) || !reader.readSheet(0, &sheet)) {
            error = reader.errorText();
            return;
        }
        const SheetTable table = SheetTableOf(std::move(sheet));
        readRows = table.rows.size();
        peakKb = std::max(peakKb, StatusKb("VmHWM:") - before);
    });
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("read as text (%lld data rows): median %.0f ms (min %.0f, max %.0f) of %d runs, "
                "peak memory added %.0f MB\n",
                qlonglong(readRows), ms[ms.size() / 2], ms.front(), ms.back(), runs, peakKb / 1024.0);
    return 0;
}
