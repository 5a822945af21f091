// Preparing a statement: 10,000 master rows of 200 companies (about 300 A4 pages) from a
// template with a group per company, sums per group, per page and in the summary, "Page of
// Pages" in the footer (so two layout passes) and a growing remark. Prints the median of the
// preparation and, apart, of painting every page on an image (goal for the preparation:
// under 1 s), of writing the prepared statement to a PDF file (goal: under 3 s) and of the
// preview showing its first page (goal: under 1 s). No database is involved, so there is no
// direct-SQL figure to compare with.
//
//   bench_report [--rows N] [--runs N]      (other arguments are ignored)
#include "BenchSupport.h"
#include "ReportBench.h"

#include "platform/grid/MemTable.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Builds the master rows already sorted by company, so each customer's rows lie together and make
// one group. The cells are set by column number, 0 to 7 in the order of the addField calls, while
// the template finds them by field name. A field added or moved here therefore shifts the numbers
// below.
void Fill(MemTable &t, int rows)
{
    t.addField("客户名称", MemFieldType::Text);
    t.addField("开单日期", MemFieldType::Date);
    t.addField("单据编号", MemFieldType::Text);
    t.addField("名称", MemFieldType::Text);
    t.addField("数量", MemFieldType::Double);
    t.addField("单价", MemFieldType::Currency);
    t.addField("金额", MemFieldType::Currency);
    t.addField("说明", MemFieldType::Text);
    t.open();
    // With 10,000 rows this is 50, so rows 0 to 49 are customer 000 and rows 9,950 to 9,999
    // customer 199. Below 200 rows it stays at 1, which avoids a division by zero and gives every
    // row its own customer.
    const int perCompany = std::max(1, rows / 200);
    for (int i = 0; i < rows; ++i) {
        t.append();
        t.setValue(0, QStringLiteral("客户%1广告有限公司").arg(i / perCompany, 3, 10, QLatin1Char('0')));
        t.setValue(1, QDate(2024, 1, 1).addDays(i % 365));
        t.setValue(2, QStringLiteral("XS%1").arg(i + 1, 8, 10, QLatin1Char('0')));
        t.setValue(3, QStringLiteral("喷绘写真%1").arg(i % 37));
        t.setValue(4, double(i % 17 + 1));
        t.setValue(5, (i % 101) * 1.25);
        // Repeats the quantity and price formulas, so the amount agrees with its row: for i = 20
        // the quantity is 4, the price 25.00 and the amount 100.00.
        t.setValue(6, (i % 17 + 1) * (i % 101) * 1.25);
        // One row in ten carries a long remark and the others a null string, so the layout meets
        // both growing and plain rows.
        t.setValue(7, i % 10 == 0 ? QStringLiteral("加急，送货上门并安装，安装后请客户签收确认") : QString());
        t.post();
    }
}

// Header and master cells share the same pairs of left edge and width: 0+22, 22+25, 47+40 and so
// on up to 160+30 = 190. Changing one column means changing its header cell, its master cell and
// the start of each column to its right.
ReportTemplate StatementTemplate()
{
    const auto number = ReportFormatKind::Number;
    ReportTemplate t;
    ReportObject remark = Text("说明", 160, 30, "[frxDBDataset1.说明]");
    remark.canGrow = true;
    remark.wordWrap = true;
    ReportBand master = Band(ReportBandKind::MasterData, 6,
                             {Text("日期", 0, 22, "[frxDBDataset1.开单日期]", ReportFormatKind::Date, "yyyy-MM-dd"),
                              Text("单号", 22, 25, "[frxDBDataset1.单据编号]"),
                              Text("名称", 47, 40, "[frxDBDataset1.名称]"),
                              Text("数量", 87, 18, "[frxDBDataset1.数量]", number, "0.##"),
                              Text("单价", 105, 25, "[frxDBDataset1.单价]", number, "#,##0.00"),
                              Text("金额", 130, 30, "[frxDBDataset1.金额]", number, "#,##0.00"),
                              remark});
    // This name has to match the one main gives to setDataSet and the prefix inside the bracketed
    // expressions.
    master.dataSet = "frxDBDataset1";
    ReportBand group = Band(ReportBandKind::GroupHeader, 8,
                            {Text("客户", 0, 190, "客户：[frxDBDataset1.客户名称]")});
    group.condition = "frxDBDataset1.客户名称";
    // The 50 rows of a customer can run over a page end; the header then appears again above the
    // rest.
    group.repeatOnNewPage = true;
    // The list copies group and master, so their properties have to be set before this point. The
    // same SUM expression stands in three footers, and the band holding it decides which rows it
    // adds up.
    t.bands = {
        Band(ReportBandKind::ReportTitle, 12, {Text("Title", 0, 190, "对账单")}),
        Band(ReportBandKind::PageHeader, 8, {Text("打印", 0, 190, "打印日期：[Date] [Time]")}),
        Band(ReportBandKind::ColumnHeader, 7,
             {Text("h1", 0, 22, "日期"), Text("h2", 22, 25, "单号"), Text("h3", 47, 40, "名称"),
              Text("h4", 87, 18, "数量"), Text("h5", 105, 25, "单价"), Text("h6", 130, 30, "金额"),
              Text("h7", 160, 30, "说明")}),
        group,
        master,
        Band(ReportBandKind::GroupFooter, 7,
             {Text("小计", 0, 130, "小计：[COUNT()] 笔"),
              Text("小计金额", 130, 30, "[SUM(frxDBDataset1.金额)]", number, "#,##0.00"),
              Text("大写", 160, 30, "[AmtToCN(SUM(frxDBDataset1.金额))]")}),
        Band(ReportBandKind::PageFooter, 8,
             {Text("页码", 0, 100, "第[Page]页 共[Pages]页"),
              Text("本页", 100, 90, "本页合计：[SUM(frxDBDataset1.金额)]", number, "#,##0.00")}),
        Band(ReportBandKind::Summary, 10,
             {Text("合计", 0, 190, "合计：[SUM(frxDBDataset1.金额)]", number, "#,##0.00")}),
    };
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to run before QApplication is constructed, because Qt picks its platform plugin there. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = BenchOption("--rows", 10000);
    const int runs = BenchOption("--runs", 9);

    MemTable data;
    Fill(data, rows);
    ReportEngine report;
    report.setTemplate(StatementTemplate());
    report.setDataSet("frxDBDataset1", &data);
    // Here the function only turns the sum into digits, so spelling out an amount is not part of
    // the measured time. A missing argument counts as 0.
    report.addFunction({"AmtToCN", "", "", "", [](const QVariantList &a) {
                            return QVariant(QString::number(a.value(0).toDouble()));
                        }});

    // Each run prepares the same engine again. The reference taken below is to the last result,
    // which painting, PDF and preview all use, so no prepare() may follow while they run.
    const double prepareMs = MedianMs(runs, [&] { report.prepare(); });
    const PreparedReport &prepared = report.prepared();
    qsizetype items = 0;
    for (const PreparedPage &page : prepared.pages)
        items += page.items.size();
    std::printf("statement of %d rows: %lld pages, %lld items\n", rows,
                qlonglong(prepared.pages.size()), qlonglong(items));
    std::printf("  prepare                      median %8.1f ms   (goal < 1000 ms)\n", prepareMs);

    QImage image(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi
    // A third of the runs, 3 for the default 9, and at least one when --runs is 1 or 2.
    const double paintMs = MedianMs(std::max(1, runs / 3), [&] {
        for (const PreparedPage &page : prepared.pages) {
            // All pages share one image, so without the fill each page would be painted over the
            // one before.
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintPreparedPage(painter, page, 96, 96);
        }
    });
    std::printf("  paint every page at 96 dpi   median %8.1f ms   (%.2f ms a page)\n", paintMs,
                paintMs / double(std::max<qsizetype>(1, prepared.pages.size())));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("statement.pdf");
    const double pdfMs = MedianMs(std::max(1, runs / 3), [&] {
        const QString error = ExportReportPdf(prepared, pdf, QStringLiteral("对账单"));
        // Throwing keeps a failed export from being timed as if the file had been written.
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    });
    std::printf("  write the PDF (%4.1f MB)       median %8.1f ms   (goal < 3000 ms)\n",
                double(QFileInfo(pdf).size()) / 1e6, pdfMs);

    const double previewMs = MedianMs(runs, [&] {
        // The window is built and destroyed inside the timed body, so both count towards the
        // figure.
        ReportPreviewWindow preview(prepared, QStringLiteral("对账单"));
        preview.show();
        // No exec() runs in this program, so the paint events arrive only through processEvents().
        // The wait ends when the window reports a drawn page.
        while (preview.pagesDrawn() == 0)
            QCoreApplication::processEvents();
        preview.close();
    });
    std::printf("  preview up to its first page median %8.1f ms   (goal < 1000 ms)\n", previewMs);
    return 0;
}
