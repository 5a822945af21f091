// Document printing: the print field lists on the shipped schema, PrintBill's counts, log rows
// and outputs, PrintSelectedBills over a list's ticked rows, and a real PDF read back.
#include "BillFixture.h"
#include "ReportTestKit.h"
#include "TestSupport.h"

#include "documents/BillPrint.h"
#include "documents/PrintFields.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "platform/report/ReportOutput.h"
#include "shared/OperationLog.h"
#include "shared/Workers.h"

#include <QDir>
#include <QPrinter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Where each print kind reads its master rows, for running the lists on the schema.
const QStringList MasterFrom = {
    "(ss_sale a left join aa_company b on a.companyid=b.companyid)",
    "(ot_out a left join aa_company b on a.companyid=b.companyid)",
    "((ac_charge a left join aa_company b on a.companyid=b.companyid) left join ss_sale c on a.referbillid=c.saleid)",
    "((ac_charge a left join aa_company b on a.companyid=b.companyid) left join ot_out c on a.referbillid=c.outid)",
    "ac_charge a",
    "ac_charge a",
    "(((ss_saledetail a left join aa_unit c on a.unitid=c.unitid) left join ss_sale b on a.saleid=b.saleid) left join aa_company d on b.companyid=d.companyid)",
    "(((ot_outdetail a left join aa_unit c on a.unitid=c.unitid) left join ot_out b on a.outid=b.outid) left join aa_company d on b.companyid=d.companyid)",
};
// Indexed by kind, so it serves kinds 0 and 1 alone; the schema test skips the line lists of
// higher kinds before it indexes here.
const QStringList LineFrom = {"(ss_saledetail a left join aa_unit c on a.unitid=c.unitid)",
                              "(ot_outdetail a left join aa_unit c on a.unitid=c.unitid)"};

// Runs the query and returns its column names in select order. The names come from the record's
// description, so a condition such as "where 1<0" that yields no rows still gives them.
QStringList SelectedNames(const QString &sql)
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select(sql);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names.append(q.record().fieldName(i));
    return names;
}

// A small template: the title, the number and every line's name.
ReportTemplate OrderTemplate(const QString &numberAlias = "单据编号")
{
    // The numberAlias parameter exists because receipts and payments call their number 收款单号 or
    // 付款单号; a template naming a field that the kind's list lacks could not show the document's
    // code.
    ReportTemplate t = SheetTemplate(150, 100);
    t.bands = {Band(ReportBandKind::ReportTitle, 10, {TextObject("Title", {0, 0, 120, 8}, "标题")}),
               Band(ReportBandKind::MasterData, 8,
                    {TextObject("Number", {0, 0, 60, 6}, "[frxDBDataset1." + numberAlias + "]"),
                     TextObject("Count", {60, 0, 60, 6}, "[frxDBDataset1.打印次数]")},
                    "frxDBDataset1"),
               Band(ReportBandKind::DetailData, 6,
                    {TextObject("Line", {0, 0, 60, 6}, "[frxDBDataset2.名称]")}, "frxDBDataset2")};
    return t;
}

// A style row of the kind and its template file.
int AddStyle(int kind, const QString &name, const ReportTemplate &t, const QString &file = QString())
{
    // The default name uses the kind and the length of the style's name: kind 0 with "标准" gives
    // style0_2.json. Two styles of one kind with names of equal length would share a file, so the
    // second must pass its own file name.
    const QString fileName = file.isEmpty() ? QStringLiteral("style%1_%2.json").arg(kind).arg(name.size()) : file;
    QDir(AppDir).mkpath("Print");
    // A template that did not load is not written. The row then names a file that does not exist,
    // which is how the tests get a style whose template is missing.
    if (t.loaded())
        t.saveFile(QDir(AppDir).filePath("Print/" + fileName));
    DbConnection c(DataConnDefName);
    const int id = NextTableKey("pr_printcfg", c);
    c.exec("insert into pr_printcfg(printcfgid,stylename,MydefineName,PrintFile,curno,flag) values(?,?,?,?,?,?)",
           {id, name, QStringLiteral("销售单"), fileName, id, kind});
    return id;
}

// Holds the part of an operation-log row that printing decides. The defaulted comparison lets
// QCOMPARE check whole lists, so an extra, missing or reordered row fails the test.
struct LogRow
{
    QString content, billCode;
    int billId = 0, flag = 0;
    bool operator==(const LogRow &) const = default;
};

QList<LogRow> LogRows()
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select("select opcontent,billcode,billid,logflag from xt_log order by logid");
    QList<LogRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
    return rows;
}

// Table and key column are put into the SQL as text, so pass fixed names only, never data.
int PrintQty(const QString &table, const QString &key, int id)
{
    return DataScalar(QStringLiteral("select printqty from %1 where %2=%3").arg(table, key).arg(id)).toInt();
}

// Every output asked for, taken over.
struct Capture
{
    // The three lists grow together, one entry per output. A test that clears some of them between
    // prints must clear each one it goes on to compare.
    QList<ReportOutputKind> kinds;
    QList<PreparedReport> reports;
    QStringList titles;
    Capture()
    {
        // The hook holds a pointer to this object, so a Capture must stay where it was built and
        // outlive the prints it watches. The report is copied because the request holds just a
        // pointer to it.
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            reports.append(*r.report);
            titles.append(r.title);
            return true;
        };
    }
    // Resets the hooks as a whole, not just the one set above, so a printer hook set in the same
    // test would be dropped here too.
    ~Capture() { ReportOutput::resetHooks(); }
    // Joins the texts of the named object over reports and pages in output order, so the result
    // also shows the order in which documents were printed.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (const PreparedReport &r : reports)
            for (const PreparedPage &p : r.pages)
                out += TextsNamed(p, name);
        return out;
    }
};

struct Orders
{
    int company = 0;
    QList<int> sales;
};

// Creates orders in one transaction. Order i has the amount 100 + i and the code XS plus i + 1 in
// three digits, so sales[0] is XS001 and sales[6] is XS007.
Orders AddSales(int count, int linesEach = 2)
{
    DbConnection c(DataConnDefName);
    c.begin();
    Orders o;
    o.company = fixture::addCompany(c, true, false, "长城广告");
    for (int i = 0; i < count; ++i) {
        const int id = fixture::addOrder(c, true, o.company, 100 + i, 0, QStringLiteral("XS%1").arg(i + 1, 3, 10, QChar('0')));
        for (int l = 0; l < linesEach; ++l)
            fixture::addSaleLine(c, id);
        o.sales.append(id);
    }
    c.commit();
    return o;
}

// A list window of documents as the business lists have it: the documents' table and a grid
// with tick boxes over it.
struct DocumentList
{
    MemTable table;
    QWidget window;
    GridView grid{&window};
    std::optional<PrintOutcome> outcome;

    // Loads the documents in ascending key order, so source row r is the r-th document created.
    // Tests rely on this when they tick row 6 and expect XS007. The table must hold the billcode
    // and printqty columns.
    explicit DocumentList(const QString &docTable, const QString &key)
    {
        LoadPagedData(&table, PagedMode::AllRowsCounted, docTable, key + ",billcode,printqty",
                      key + " asc", false, key, 1, "");
        grid.setTable(&table);
        grid.setColumns({GridColumn{"billcode", "单据编号"}});
        grid.setRowCheckBoxesVisible(true);
    }
    // PrintSelectedBills, waited for until its worker has ended.
    PrintOutcome print(int style)
    {
        // Clears the result of an earlier print; otherwise the wait below would be satisfied at
        // once by the old outcome.
        outcome.reset();
        PrintSelectedBills(&window, &grid, &table, style, [this](PrintOutcome r) { outcome = r; });
        // The QTRY macros leave the enclosing function with a bare return when they time out,
        // which does not compile in a function that returns a value. The lambda gives them a void
        // function; after a timeout without an outcome, print returns Failed.
        [&] {
            QTRY_VERIFY(outcome.has_value());
            // Also waits for the worker count to fall to 0, so that no worker of this window is
            // still running when the test reads the database or destroys the list.
            QTRY_COMPARE(RunningWorkerCount(&window), 0);
        }();
        return outcome.value_or(PrintOutcome::Failed);
    }
    // Reads the counts held in the list's table, not those in the database, so a test can tell
    // whether the window's rows were raised along with the stored ones.
    QList<int> counts() const
    {
        QList<int> out;
        for (int r = 0; r < table.recordCount(); ++r)
            out.append(table.valueAt(r, "printqty").toInt());
        return out;
    }
};

} // namespace

class TestBillPrint : public QObject
{
    Q_OBJECT
private slots:
    // These are globals that tests change, such as the operator name or the preview setting, so
    // each test starts from the same values.
    void init()
    {
        ReportOutput::resetHooks();
        PreviewBeforePrint = false;
        CompanyName = QStringLiteral("长城广告");
        CurOperatorName = QStringLiteral("张三");
    }

    void fieldListsRunOnTheSchema()
    {
        TestHome home;
        for (int kind = 0; kind <= 7; ++kind) {
            for (int lines = 0; lines <= 1; ++lines) {
                const QString list = BuildPrintFieldList(kind, lines);
                const QStringList aliases = PrintFieldAliases(kind, lines);
                // Only kinds 0 and 1 have lines of their own; for the other kinds the line list
                // must be empty rather than a list that fails later in SQL.
                if (lines == 1 && kind >= 2) {
                    QVERIFY(list.isEmpty());
                    continue;
                }
                const QString from = lines ? LineFrom[kind] : MasterFrom[kind];
                // The condition 1<0 needs no data, yet the statement is still resolved against the
                // schema, so a wrong column fails here. The comparison also fixes the order of the
                // names.
                QCOMPARE(SelectedNames("select " + list + " from " + from + " where 1<0"), aliases);
                // A template addresses a field by its alias, so two columns with one alias would
                // be ambiguous. The set drops duplicates; equal sizes mean there are none.
                QCOMPARE(QSet<QString>(aliases.begin(), aliases.end()).size(), aliases.size());
            }
        }
        QVERIFY(BuildPrintFieldList(0, 0).startsWith("a.billdate as 开单日期,"));
        QVERIFY(BuildPrintFieldList(0, 0).endsWith(",a.f1 as 分"));
        QVERIFY(BuildPrintFieldList(0, 1).endsWith(",a.f1 as 分"));
        QVERIFY(BuildPrintFieldList(6, 0).endsWith(",a.suserdef6 as 自定义6"));
        QVERIFY(BuildPrintFieldList(8, 0).isEmpty());
        QVERIFY(!PrintFieldAliases(1, 0).contains("设计员"));
        QVERIFY(PrintFieldAliases(3, 0).contains("付款金额"));
        QVERIFY(!PrintFieldAliases(3, 0).contains("收款金额"));

        // The date parts of a document dated 2024-03-05.
        const Orders o = AddSales(1);
        DbConnection c(DataConnDefName);
        QSqlQuery q = c.select("select " + BuildPrintFieldList(0, 0) + " from " + MasterFrom[0]
                               + " where saleid=" + QString::number(o.sales[0]));
        QVERIFY(q.next());
        QCOMPARE(q.value("年").toString(), QString("2024"));
        QCOMPARE(q.value("月").toString(), QString("03"));
        QCOMPARE(q.value("日").toString(), QString("05"));
        QCOMPARE(q.value("客户名称").toString(), QString("长城广告"));
    }

    void printBillCountsLogsAndOutputs_data()
    {
        // Gives twelve rows: six kinds, each printed directly and through the preview, with the
        // same expectations apart from the output kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("preview");
        for (int kind = 0; kind <= 5; ++kind) {
            QTest::addRow("kind %d printed", kind) << kind << false;
            QTest::addRow("kind %d previewed", kind) << kind << true;
        }
    }
    void printBillCountsLogsAndOutputs()
    {
        QFETCH(int, kind);
        QFETCH(bool, preview);
        TestHome home;
        DbConnection c(DataConnDefName);
        const int company = fixture::addCompany(c, true, true);
        int key = 0;
        QString table = "ac_charge", keyColumn = "chargeid", code;
        if (kind == 0 || kind == 1) {
            key = fixture::addOrder(c, kind == 0, company, 100, 0, "DOC-1");
            kind == 0 ? fixture::addSaleLine(c, key) : fixture::addOutLine(c, key, 0);
            table = kind == 0 ? "ss_sale" : "ot_out";
            keyColumn = kind == 0 ? "saleid" : "outid";
            code = "DOC-1";
        } else {
            // Maps kinds 2 to 5 to the charge's refer type: 2 to 2, 3 to 3, 4 to 0 and 5 to 1.
            // Kind 4 therefore prints an income voucher, which refers to no order.
            const int referType = QList<int>{2, 3, 0, 1}[kind - 2];
            key = fixture::addCharge(c, referType, 0, company, 50);
            code = DataScalar("select billcode from ac_charge where chargeid=" + QString::number(key)).toString();
        }
        const QString number = QStringList{"单据编号", "单据编号", "收款单号", "付款单号", "收款单号", "付款单号"}[kind];
        const int style = AddStyle(kind, "标准", OrderTemplate(number));
        PreviewBeforePrint = preview;
        Capture capture;
        // The bump argument is 0 and there is no list, so this checks the stored count and the log
        // alone. A preview must return Counted just as a print does.
        QCOMPARE(PrintBill(0, key, QString(), nullptr, 0, style), PrintOutcome::Counted);
        QCOMPARE(capture.kinds, QList<ReportOutputKind>{preview ? ReportOutputKind::Preview : ReportOutputKind::Print});
        QCOMPARE(capture.texts("Number"), QStringList{code});
        // The printed count is the one before this print.
        QCOMPARE(capture.texts("Count"), QStringList{"0"});
        // The stored template says "标题", but the output carries the company name from init
        // followed by the style's MydefineName, 长城广告 plus 销售单.
        QCOMPARE(capture.texts("Title"), QStringList{"长城广告销售单"});
        QCOMPARE(capture.titles, QStringList{"长城广告销售单"});
        // The log uses flags 0 and 1 for the two order kinds and a single flag 2 for the four
        // charge kinds, so kinds 3 to 5 are also logged under 2.
        const int flag = kind <= 1 ? kind : 2;
        QCOMPARE(LogRows(), (QList<LogRow>{{"【打印】单据【标准】", code, key, flag}}));
        QCOMPARE(PrintQty(table, keyColumn, key), 1);
        QCOMPARE(PrintedBillCode, code);
    }

    void printBillRaisesTheCallersRowOnlyWithBump()
    {
        TestHome home;
        const Orders o = AddSales(2);
        const int style = AddStyle(0, "标准", OrderTemplate());
        MemTable list;
        QVERIFY(LoadPagedData(&list, PagedMode::AllRowsCounted, "ss_sale", "saleid,billcode,printqty",
                              "saleid asc", false, "saleid", 1, "").ok);
        Capture capture;
        QCOMPARE(PrintBill(0, o.sales[1], QString(), &list, 0, style), PrintOutcome::Counted);
        // The first print passes the list with a bump of 0: the database count rises to 1 and the
        // row stays at 0. The second passes 1, and the row goes to 1 while the database holds 2,
        // so the row is raised by the bump and not reloaded.
        QCOMPARE(list.valueAt(1, "printqty").toInt(), 0);
        QCOMPARE(PrintBill(0, o.sales[1], QString(), &list, 1, style), PrintOutcome::Counted);
        QCOMPARE(list.valueAt(1, "printqty").toInt(), 1);
        QCOMPARE(list.valueAt(0, "printqty").toInt(), 0);
        QCOMPARE(PrintQty("ss_sale", "saleid", o.sales[1]), 2);
        QCOMPARE(capture.texts("Count"), (QStringList{"0", "1"}));
    }

    void printsThatCountNothing()
    {
        TestHome home;
        const Orders o = AddSales(2);
        const int style = AddStyle(0, "标准", OrderTemplate());
        QStringList infos;
        // Collects the messages instead of showing them, so the test can check which of the
        // refusals speak to the user and does not stop at a dialog.
        Prompts::handlers().info = [&infos](QWidget *, const QString &t, const QString &) { infos.append(t); };
        Capture capture;

        // Key 0: the template's preview without a document, whatever the setting.
        QCOMPARE(PrintBill(0, 0, QString(), nullptr, 1, style), PrintOutcome::Output);
        QCOMPARE(capture.kinds, QList<ReportOutputKind>{ReportOutputKind::Preview});
        QCOMPARE(capture.texts("Title"), QStringList{"长城广告销售单"});
        // With no document there is no master row, so the band with the number does not appear,
        // while the title band still does.
        QCOMPARE(capture.texts("Number"), QStringList{});

        // A statement prints the rows of its condition and writes nothing.
        ReportTemplate statement = SheetTemplate(150, 100);
        statement.bands = {Band(ReportBandKind::MasterData, 6,
                                {TextObject("Row", {0, 0, 80, 6}, "[frxDBDataset1.单据编号] [frxDBDataset1.名称]")},
                                "frxDBDataset1")};
        const int statementStyle = AddStyle(6, "对账", statement);
        capture.kinds.clear();
        capture.reports.clear();
        QCOMPARE(PrintBill(0, 0, "b.companyid=" + QString::number(o.company), nullptr, 0, statementStyle),
                 PrintOutcome::Output);
        QCOMPARE(capture.kinds, QList<ReportOutputKind>{ReportOutputKind::Preview});
        // Each order has two lines and the statement has one row per line, so two orders give four
        // rows, each repeating its order's number.
        QCOMPARE(capture.texts("Row"), (QStringList{"XS001 写真", "XS001 写真", "XS002 写真", "XS002 写真"}));

        // Design mode: nothing written, the template as stored, the kind's lists offered.
        capture.reports.clear();
        capture.kinds.clear();
        QString designed;
        QStringList offered;
        // Stands in for the designer window. It loads the file itself and reads its title, so the
        // expected "标题" shows that the stored file was handed over without the company's title
        // filled in.
        PrintDesigner() = [&](QWidget *, const QString &path, const ReportDesignSources &sources) {
            designed = path + "|" + ReportTemplate::loadFile(path).findObject("Title")->text;
            for (const ReportDesignDataSet &ds : sources.dataSets)
                offered.append(ds.name);
        };
        // The first argument 1 asks for design mode. It takes precedence over the condition "1<0",
        // which would otherwise select rows for printing.
        QCOMPARE(PrintBill(1, 0, "1<0", nullptr, 0, style), PrintOutcome::Designed);
        PrintDesigner() = nullptr;
        QVERIFY2(designed.endsWith("/Print/style0_2.json|标题"), qPrintable(designed));
        QCOMPARE(offered, (QStringList{"frxDBDataset1", "frxDBDataset2"}));
        QVERIFY(infos.isEmpty());
        QVERIFY(capture.kinds.isEmpty());

        // A missing or foreign template, a missing document, a missing style.
        infos.clear();
        // The text "x" is not a template, so AddStyle stores the row and writes no gone.json.
        const int missing = AddStyle(0, "丢失", ReportTemplate::fromJson("x"), "gone.json");
        QCOMPARE(PrintBill(0, o.sales[0], QString(), nullptr, 1, missing), PrintOutcome::NoTemplate);
        // Here the file exists but holds XML of another report format; it must be refused with the
        // same message as a missing file.
        QFile foreign(QDir(AppDir).filePath("Print/old.fr3"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("<?xml version=\"1.0\"?><TfrxReport/>");
        foreign.close();
        const int old = AddStyle(0, "旧", ReportTemplate::fromJson("x"), "old.fr3");
        QCOMPARE(PrintBill(0, o.sales[0], QString(), nullptr, 1, old), PrintOutcome::NoTemplate);
        // Only the two template failures show a message. The missing document, the missing style
        // and the kind that does not fit are reported by the return value alone.
        QCOMPARE(infos, (QStringList{"样式文件不存在或丢失！", "样式文件不存在或丢失！"}));
        QCOMPARE(PrintBill(0, o.sales[1] + 100, QString(), nullptr, 1, style), PrintOutcome::NoDocument);
        QCOMPARE(PrintBill(0, o.sales[0], QString(), nullptr, 1, 9999), PrintOutcome::NoStyle);
        // A receipt style does not print a sales order's key.
        const int receipt = AddStyle(2, "收款", OrderTemplate("收款单号"));
        QCOMPARE(PrintBill(0, o.sales[0], QString(), nullptr, 1, receipt), PrintOutcome::NoDocument);
        QVERIFY(capture.kinds.isEmpty());
        QVERIFY(LogRows().isEmpty());
        // Checked once at the end: none of the prints, previews and refusals above may have raised
        // a count on either order.
        QCOMPARE(DataScalar("select sum(printqty) from ss_sale").toInt(), 0);
    }

    void aQuoteInTheStyleNamePrintsAndLogs()
    {
        TestHome home;
        const Orders o = AddSales(1);
        CurOperatorName = "O'Brien";
        // The quote in the style's name ends up in the log text, and the one in the operator's
        // name in op_name. Either would break the insert if it were put into the SQL unbound.
        const int style = AddStyle(0, "老板's 样式", OrderTemplate());
        Capture capture;
        QCOMPARE(PrintBill(0, o.sales[0], QString(), nullptr, 0, style), PrintOutcome::Counted);
        QCOMPARE(LogRows(), (QList<LogRow>{{"【打印】单据【老板's 样式】", "XS001", o.sales[0], 0}}));
        QCOMPARE(DataScalar("select op_name from xt_log").toString(), QString("O'Brien"));
    }

    void printSelectedBills()
    {
        TestHome home;
        const Orders o = AddSales(8, 1);
        const int style = AddStyle(0, "标准", OrderTemplate());
        DocumentList list("ss_sale", "saleid");
        list.window.show();
        Capture capture;

        // Nothing ticked: nothing output.
        QCOMPARE(list.print(style), PrintOutcome::NothingSelected);
        QVERIFY(capture.kinds.isEmpty());

        // A failure on the third count: nothing written, output or raised.
        for (const int row : {1, 3, 6})
            list.grid.setSourceRowSelected(row, true);
        // Documents are taken from the last ticked row up, so sales[1], the lowest, is counted
        // third. By then two counts have been written in the transaction, and the checks below
        // prove that they were taken back.
        ExecData({"create trigger fail_third before update of printqty on ss_sale when new.saleid="
                  + QString::number(o.sales[1]) + " begin select raise(abort,'refused'); end"});
        QCOMPARE(list.print(style), PrintOutcome::Failed);
        QVERIFY(capture.kinds.isEmpty());
        QVERIFY(LogRows().isEmpty());
        QCOMPARE(DataScalar("select sum(printqty) from ss_sale").toInt(), 0);
        QCOMPARE(list.counts(), QList<int>(8, 0));

        // Rows 2, 4 and 7: the pages of 7, 4 and 2, three log rows and counts, three rows raised.
        ExecData({"drop trigger fail_third"});
        QCOMPARE(list.print(style), PrintOutcome::Counted);
        QCOMPARE(capture.kinds, QList<ReportOutputKind>{ReportOutputKind::Print});
        QCOMPARE(capture.texts("Number"), (QStringList{"XS007", "XS004", "XS002"}));
        // One output holds the three documents, rather than three outputs of one document each.
        QCOMPARE(capture.reports[0].documentCount, 3);
        QCOMPARE(LogRows(), (QList<LogRow>{{"【打印】单据【标准】", "XS007", o.sales[6], 0},
                                           {"【打印】单据【标准】", "XS004", o.sales[3], 0},
                                           {"【打印】单据【标准】", "XS002", o.sales[1], 0}}));
        // Joins the counts in key order into one digit per order, so "01010010" means that orders
        // 2, 4 and 7 were counted once and the other five not at all.
        QCOMPARE(DataScalar("select group_concat(printqty,'') from (select printqty from ss_sale order by saleid)").toString(),
                 QString("01010010"));
        QCOMPARE(list.counts(), (QList<int>{0, 1, 0, 1, 0, 0, 1, 0}));
        // The ticks survive the print, so the user can print the same selection again; the
        // statement print below relies on them too.
        QCOMPARE(list.grid.selectedSourceRows(), (QList<int>{1, 3, 6}));
        // Documents are handled as 7, 4, 2, so the global is left with the code of the last one
        // handled.
        QCOMPARE(PrintedBillCode, QString("XS002"));

        // A statement style prints nothing this way.
        capture.kinds.clear();
        QCOMPARE(list.print(AddStyle(6, "对账", OrderTemplate())), PrintOutcome::NoStyle);
        QVERIFY(capture.kinds.isEmpty());
    }

    void aReceiptStyleOverAMixedSelectionPrintsTheReceiptsOnly()
    {
        TestHome home;
        DbConnection c(DataConnDefName);
        const int company = fixture::addCompany(c, true, true);
        // Five charges in key order; the two with refer type 2 are the first and the third. The
        // rest do not fit the receipt style and are skipped without failing the batch, hence
        // "10100".
        for (const int referType : {2, 0, 2, 3, 1})
            fixture::addCharge(c, referType, 0, company, 10);
        const int style = AddStyle(2, "收款", OrderTemplate("收款单号"));
        DocumentList list("ac_charge", "chargeid");
        for (int r = 0; r < 5; ++r)
            list.grid.setSourceRowSelected(r, true);
        Capture capture;
        QCOMPARE(list.print(style), PrintOutcome::Counted);
        QCOMPARE(capture.reports[0].documentCount, 2);
        QCOMPARE(LogRows().size(), 2);
        QCOMPARE(DataScalar("select group_concat(printqty,'') from (select printqty from ac_charge order by chargeid)").toString(),
                 QString("10100"));
        QCOMPARE(list.counts(), (QList<int>{1, 0, 1, 0, 0}));
    }

    void aTwoPageOrderPrintedToPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        TestHome home;
        // Thirty lines of height 6 need 180, more than the page height of 150 set below, so the
        // order must run onto a second page.
        const Orders o = AddSales(1, 30);
        ExecData({"update ss_sale set cnamt='壹佰元整' where saleid=" + QString::number(o.sales[0]),
                  "update ss_saledetail set name='写真喷绘'||saledetailid"});
        ReportTemplate t = OrderTemplate();
        t.page.height = 150;
        // Prints the capital amount twice: once from the stored cnamt column and once worked out
        // by AmtToCN from the amount of 100. Both must read 壹佰元整, and the footer must appear on
        // each page.
        t.bands.append(Band(ReportBandKind::PageFooter, 8,
                            {TextObject("Capital", {0, 0, 120, 6}, "大写：[frxDBDataset1.大写人民币] [AmtToCN(frxDBDataset1.实际金额)]")}));
        const int style = AddStyle(0, "标准", t);
        QTemporaryDir dir;
        // Setting this variable keeps the folder with the PDF after the test, to look at the
        // result by eye.
        if (qEnvironmentVariableIsSet("KEEP_REPORT_OUTPUT"))
            dir.setAutoRemove(false);
        const QString pdf = dir.filePath("order.pdf");
        // Sends the real print path to a PDF file; no Capture is used here, since its hook would
        // take the output over before a printer is asked for.
        ReportOutput::hooks().printer = PdfPrinter(pdf);
        PreviewBeforePrint = false;
        QCOMPARE(PrintBill(0, o.sales[0], QString(), nullptr, 0, style), PrintOutcome::Counted);
        const QString first = PdfPageText(pdf, 1), second = PdfPageText(pdf, 2);
        const QString firstLine = DataScalar("select min(name) from ss_saledetail").toString();
        // InOrder checks the sequence of the texts and not just their presence, so a footer placed
        // above the lines would fail.
        QVERIFY2(InOrder(first, {"长城广告销售单", "XS001", "写真喷绘", "大写：壹佰元整 壹佰元整"}), qPrintable(first));
        QVERIFY2(InOrder(second, {"写真喷绘", "大写：壹佰元整"}), qPrintable(second));
        QVERIFY(first.contains(firstLine));
    }
};

QTEST_MAIN(TestBillPrint)
#include "tst_billprint.moc"
