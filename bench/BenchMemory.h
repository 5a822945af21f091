// What the workbook-reading benchmarks share: memory figures of this process and the timed
// read of one workbook as the import's texts.
#pragma once

#include "BenchSupport.h"
#include "../tests/support/ProcessMemory.h"

#include "platform/sheets/WorkbookReader.h"
#include "shared/SheetText.h"

#include <QFile>
#include <cstdio>

// Opens, reads and turns the first sheet into texts `runs` times; prints the median time and
// the largest peak memory a read added. 0 on success.
inline int ReportWorkbookRead(const QString &path, int rows, int columns, int runs)
{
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
