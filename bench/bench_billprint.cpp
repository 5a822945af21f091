// Printing documents together: 100 sales orders of 10 lines each, ticked in a list, through
// PrintSelectedBills into one PDF (a printer that writes PDF, as silent printing sees it).
// Prints the median of the whole call (worker, wait window, preparation, PDF) and, apart,
// of its fetching and writing (the 200 loads through LoadPagedData and the one transaction
// of log rows and counts) beside the same statements run directly on SQLite through the
// sqlite3 C interface on one open connection (ratio). Goal for the whole call: under 2 s.
//
//   bench_billprint [--orders N] [--runs N] [--keep DIR]
#include "BenchSupport.h"
#include "ReportBench.h"

#include "documents/BillPrint.h"
#include "documents/PrintFields.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/report/ReportOutput.h"
#include "shared/OperationLog.h"
#include "shared/Workers.h"

#include <QApplication>
#include <QPrinter>

namespace {

// One master band for the order, a detail band for its lines and a closing band with the total.
// The bands find their rows by data set name: frxDBDataset1 is the order and frxDBDataset2 its
// lines. The field names in brackets must match the captions the print fields deliver.
ReportTemplate OrderTemplate()
{
    ReportTemplate t;
    t.page.paper = ReportPaper::A5;
    // Width and height are given upright and the landscape flag turns the sheet. The texts reach
    // 180 mm to the right, which fits the 210 mm side but not the 148 mm one.
    t.page.width = 148;
    t.page.height = 210;
    t.page.landscape = true;
    t.bands = {
        Band(ReportBandKind::ReportTitle, 10, {Text("Title", 0, 150, "销售单")}),
        Band(ReportBandKind::MasterData, 14,
             {Text("客户", 0, 90, "客户：[frxDBDataset1.客户名称]"),
              Text("单号", 90, 90, "单号：[frxDBDataset1.单据编号]"),
              Text("日期", 0, 90, "日期：[frxDBDataset1.年]年[frxDBDataset1.月]月[frxDBDataset1.日]日")},
             "frxDBDataset1"),
        Band(ReportBandKind::DetailData, 6,
             {Text("名称", 0, 60, "[frxDBDataset2.名称]"), Text("数量", 60, 30, "[frxDBDataset2.数量]"),
              Text("单价", 90, 30, "[frxDBDataset2.单价]"), Text("金额", 120, 40, "[frxDBDataset2.金额]")},
             "frxDBDataset2"),
        Band(ReportBandKind::Summary, 8,
             {Text("大写", 0, 180, "合计：[frxDBDataset1.实际金额] 大写：[AmtToCN(frxDBDataset1.实际金额)]")}),
    };
    return t;
}

} // namespace

// Builds its own orders and print style, times the whole print, then times the fetching and
// writing twice, through the program and directly. The data is not reset between runs, so each run
// adds log rows and raises the print counts further.
int main(int argc, char **argv)
{
    // Has to happen before the QApplication is constructed, since that is when Qt picks its
    // platform plugin. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = BenchOption("--orders", 100);
    const int runs = BenchOption("--runs", 11);
    const BenchHome home;
    // QFile::copy refuses to overwrite, so a database left from an earlier run must go first. The
    // result is not checked because a missing file is fine, and one that could not be removed
    // makes the copy fail.
    QFile::remove(home.dataDb);
    if (!QFile::copy(home.shippedDataDb, home.dataDb)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(home.shippedDataDb));
        return 1;
    }
    // QFile::copy also carries over the permissions, so a read-only source would otherwise give a
    // database that cannot be written.
    QFile(home.dataDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    CompanyName = QStringLiteral("长城广告");
    CurOperatorName = QStringLiteral("张三");
    PreviewBeforePrint = false;

    QList<int> keys;
    int styleKey = 0;
    {
        DbConnection c(DataConnDefName);
        // One transaction for all the setup; with the default of 100 orders, the 1000 line inserts
        // would otherwise each commit on their own.
        c.begin();
        const int company = NextTableKey("aa_company", c);
        c.exec("insert into aa_company(companyid,tablecode,name,customerflag) values(?,'KH0001','长城广告有限公司',1)",
               {company});
        for (int i = 0; i < orders; ++i) {
            const int id = NextTableKey("ss_sale", c);
            // The amounts agree with the lines below: 2 * 61.725 = 123.45 for a line, and ten of
            // them make 1234.5, which cnamt spells out.
            c.exec("insert into ss_sale(saleid,billcode,billdate,companyid,factamt,totalamt,cnamt) "
                   "values(?,?,'2024-03-05',?,1234.5,1234.5,'壹仟贰佰叁拾肆元伍角')",
                   {id, QStringLiteral("XS%1").arg(i + 1, 6, 10, QLatin1Char('0')), company});
            for (int l = 0; l < 10; ++l)
                c.exec("insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,price,amt) "
                       "values(?,?,?,?,2,61.725,123.45)",
                       {NextTableKey("ss_saledetail", c), id, QStringLiteral("CP%1").arg(l),
                        QStringLiteral("户外写真喷绘%1").arg(l)});
            // Kept for the two later measurements, which load and update exactly these orders.
            keys.append(id);
        }
        styleKey = NextTableKey("pr_printcfg", c);
        // PrintFile has to name the template saved in the Print folder a few lines below.
        c.exec("insert into pr_printcfg(printcfgid,stylename,MydefineName,PrintFile,curno,flag) "
               "values(?,'标准','销售单','bench.json',1,0)", {styleKey});
        c.commit();
    }
    QDir(AppDir).mkpath("Print");
    OrderTemplate().saveFile(QDir(AppDir).filePath("Print/bench.json"));

    // Loaded without a filter, so the list holds the rows of ss_sale as they are after the setup.
    // It is declared before the grid and therefore outlives it, as the grid works on its address.
    MemTable list;
    LoadPagedData(&list, PagedMode::AllRowsCounted, "ss_sale", "saleid,billcode,printqty",
                  "saleid asc", false, "saleid", 1, "");
    QWidget window;
    GridView grid(&window);
    grid.setTable(&list);
    grid.setColumns({GridColumn{"billcode", "单据编号"}});
    grid.setRowCheckBoxesVisible(true);
    // No row has been ticked yet, so toggling ticks them all.
    grid.toggleAllRows();
    window.show();
    const QString pdf = QDir(AppDir).filePath("together.pdf");
    // Gives out a new printer at each call. They all write to the same path, so the file whose
    // size is reported below is the one from the last run.
    ReportOutput::hooks().printer = [pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };

    // PrintSelectedBills reports its end through the callback, so the timed function has to keep
    // the event loop going until then. The flag is captured by reference and must live until the
    // callback has run, which the loop ensures.
    const double wholeMs = MedianMs(runs, [&] {
        bool done = false;
        PrintSelectedBills(&window, &grid, &list, styleKey, [&](PrintOutcome) { done = true; });
        // Waiting for the callback alone would not do: a worker still finishing would fall out of
        // this run's time and overlap the next. The 5 ms bounds one round of event handling; it is
        // not a sleep.
        while (!done || RunningWorkerCount(&window) > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    std::printf("%d orders of 10 lines through PrintSelectedBills into one PDF (%.1f MB)\n",
                orders, double(QFileInfo(pdf).size()) / 1e6);
    std::printf("  whole call                   median %8.1f ms   (goal < 2000 ms)\n", wholeMs);

    // Fetching and writing as the worker does them, and the same statements direct.
    const QString masterFields = BuildPrintFieldList(0, 0), lineFields = BuildPrintFieldList(0, 1);
    // The field lists are built beforehand and shared with the direct run, so neither time
    // includes them.
    const double programMs = MedianMs(runs, [&] {
        for (const int key : keys) {
            MemTable master, lines;
            LoadPagedData(&master, PagedMode::AllRowsCounted, SaleSelectFrom, masterFields,
                          "saleid asc", false, QString(), 1, "saleid=" + QString::number(key));
            LoadPagedData(&lines, PagedMode::AllRowsCounted, SaleLineSelectFrom, lineFields,
                          "saledetailid asc", false, QString(), 1, "saleid=" + QString::number(key));
        }
        // Opened inside the timed function, whereas the direct run uses a connection opened before
        // its timing starts; the ratio therefore includes this cost.
        DbConnection c(DataConnDefName);
        c.begin();
        for (const int key : keys) {
            InsertOperationLog(c, "【打印】单据【标准】", "XS", key, 0);
            // coalesce makes a count that is still null start from 0; null + 1 would stay null in
            // SQL.
            c.exec("update ss_sale set printqty=coalesce(printqty,0)+1 where saleid=?", {key});
        }
        c.commit();
    });
    sqlite3 *db = home.openDirect();
    const double directMs = MedianMs(runs, [&] {
        for (const int key : keys) {
            const QString n = QString::number(key);
            // Takes its statements from BuildPagedStatements with the same mode, fields, order and
            // filter as the program's load, so that the two runs differ in how the rows are
            // fetched and not in what is asked.
            DirectPagedLoad(db, BuildPagedStatements(PagedMode::AllRowsCounted, SaleSelectFrom,
                                                     masterFields, "saleid asc", false, QString(), 1,
                                                     "saleid=" + n, 0, 0));
            DirectPagedLoad(db, BuildPagedStatements(PagedMode::AllRowsCounted, SaleLineSelectFrom,
                                                     lineFields, "saledetailid asc", false, QString(),
                                                     1, "saleid=" + n, 0, 0));
        }
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const int key : keys) {
            const QString n = QString::number(key);
            // Draws the log key in one statement: a missing counter row is created with 1, an
            // existing one goes up, say from 100 to 101, and the new value comes back without a
            // second query.
            const QString logId = QString::number(qint64(DirectScalar(db,
                "insert into xt_tablekey(tablename,maxkey)values('xt_log',1) on conflict(tablename) "
                "do update set maxkey=maxkey+1 returning maxkey").toDouble()));
            // The values are joined into the text, which works here because the varying ones are
            // integers. sqlite3_exec compiles the statement anew for each order, and that time is
            // part of the direct figure.
            sqlite3_exec(db, ("insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid) "
                              "values('张三',datetime('now'),'【打印】单据【标准】','XS'," + n + ",0," + logId + ")")
                                 .toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(db, ("update ss_sale set printqty=coalesce(printqty,0)+1 where saleid=" + n)
                                 .toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
    // The share compares medians of two separate measurements, so it is an estimate: 60 ms beside
    // a call of 1200 ms prints as 5 %.
    std::printf("  fetch and write (program)    median %8.1f ms   (%.0f %% of the call)\n", programMs,
                100.0 * programMs / wholeMs);
    // The lower bound keeps the division defined should the direct median come out as zero.
    std::printf("  fetch and write (direct)     median %8.1f ms   ratio %.2f\n", directMs,
                programMs / std::max(0.001, directMs));
    // The exit code does not depend on the goal; the figures have to be read from the output.
    return 0;
}
