// The data rules of the staff statistics, the company totals and the income and expense
// details without a window: their conditions, their queries on a fixture, the sums and the
// profit line, and their plans.
#include "StatementFixture.h"
#include "TestSupport.h"
#include "TotalsFixture.h"

#include "platform/grid/MemTable.h"
#include "reports/ChargeDetail.h"
#include "reports/CompanyTotals.h"
#include "reports/ReportFrame.h"
#include "reports/StaffStats.h"
#include "shared/DbConnection.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

using statement::Column;
using statement::Plan;

// The period is half-open: the end day, 31 May, turns into "before 1 June", so text with a time
// after the date would still fall inside. The staff and charge statements call their document
// table a, the company totals call it b, hence the two versions.
const QString MayA = QStringLiteral("(a.billdate>='2024-05-01' and a.billdate<'2024-06-01')");
const QString MayB = QStringLiteral("(b.billdate>='2024-05-01' and b.billdate<'2024-06-01')");
const QDate First(2024, 5, 1);

// Builds the staff condition in three steps: the name test from the radio item and box, the period
// put in front of it, and the audited test added behind. With item 1 and a name ticked the result
// reads 1=1, the May period, a.ywy_name='…' and a.billstate=1.
QString StaffWhere(bool ticked, int item, const QString &name)
{
    return StaffStatsWhereOf(
        ReportStatisticsCondition("a.billdate", true, First, totals::Today, StaffStatsFilterPart(ticked, item, name)));
}

// Does the same for the income and expense details, with the payment method as the filter. The
// last day can be given so that a test may move the end of the period.
QString ChargeWhere(bool ticked, const QString &method, const QDate &last = totals::Today)
{
    return ChargeDetailWhereOf(
        ReportStatisticsCondition("a.billdate", true, First, last, ChargeDetailFilterPart(ticked, method)));
}

// A table with the two amount fields, one row per pair; a null QVariant is an empty amount.
MemTable Amounts(const QList<QPair<QVariant, QVariant>> &rows)
{
    MemTable t;
    t.addField(QStringLiteral("s_amt"), MemFieldType::Double);
    t.addField(QStringLiteral("f_amt"), MemFieldType::Double);
    // The fields are declared before the table is opened, and each row is then appended, filled
    // and posted on its own.
    t.open();
    for (const auto &[received, paid] : rows) {
        t.append();
        t.setValue(QStringLiteral("s_amt"), received);
        t.setValue(QStringLiteral("f_amt"), paid);
        t.post();
    }
    return t;
}

} // namespace

// The tests of conditions, kinds and the profit line work on texts and tables in memory. Those
// that run a statement or read a plan construct their own TestHome, and those that need documents
// fill it through MakeTotalsData.
class TestReportTotals : public QObject
{
    Q_OBJECT

private slots:
    // The name test of the staff statistics: on the column of the radio item, only when ticked
    // and the box holds a name, its quotes doubled.
    void staffCondition_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("issuer, ticked") << 0 << true << "王芳" << " and a.op_name='王芳'";
        QTest::newRow("salesperson, ticked") << 1 << true << "张伟" << " and a.ywy_name='张伟'";
        QTest::newRow("designer, ticked") << 2 << true << "李娜" << " and a.sjy_name='李娜'";
        // A quote in a name has to be doubled, or it would end the SQL text early: 赵'六 becomes
        // 赵''六. The next row shows that this holds for each quote, not just the first.
        QTest::newRow("a quote") << 1 << true << "赵'六" << " and a.ywy_name='赵''六'";
        QTest::newRow("two quotes, issuer") << 0 << true << "a'b'c" << " and a.op_name='a''b''c'";
        // A ticked box without a name adds no test at all. Comparing with an empty name would
        // instead look for documents lacking one.
        QTest::newRow("ticked, empty box") << 1 << true << "" << "";
        QTest::newRow("unticked, a name") << 2 << false << "李娜" << "";
        QTest::newRow("unticked, a quote") << 0 << false << "赵'六" << "";
        // With no radio item chosen there is no column to test, so the name is ignored even though
        // the box is ticked.
        QTest::newRow("no item") << -1 << true << "王芳" << "";
    }
    void staffCondition()
    {
        QFETCH(int, item);
        QFETCH(bool, ticked);
        QFETCH(QString, name);
        QFETCH(QString, part);
        QCOMPARE(StaffStatsFilterPart(ticked, item, name), part);
        // The name part stands between the period and the audited test. The whole text is
        // compared, so a space or an "and" lost where the parts are joined is found as well.
        QCOMPARE(StaffWhere(ticked, item, name), "1=1 and " + MayA + part + " and a.billstate=1");
    }

    void staffKinds()
    {
        const StaffStatsKindTexts sales = StaffStatsKindOf(0), outs = StaffStatsKindOf(1);
        QCOMPARE(sales.items, (QStringList{"按开单人", "按业务员", "按设计员"}));
        QCOMPARE(outs.items, (QStringList{"按开单人", "按业务员"}));
        // The picker offers just the people the items can ask for: the outsourcing kind has no
        // designer item, and its condition leaves out sjy_flag.
        QCOMPARE(sales.pickerWhere, QString("(loginflag=1 or ywy_flag=1 or sjy_flag=1)"));
        QCOMPARE(outs.pickerWhere, QString("(loginflag=1 or ywy_flag=1)"));
        QCOMPARE(sales.gridName + "/" + outs.gridName, QString("员工业务统计/员工外协统计"));
        QCOMPARE(sales.exportRight + "/" + outs.exportRight, QString("0102506/0102806"));
        // The outsourcing orders have no designer: neither a field nor a column to test.
        for (const auto &[field, expr] : StaffStatsFieldCatalogue(1))
            QVERIFY2(field != "sjy_name" && field != "by_disc", qPrintable(field));
    }

    // Every column of the order table and the company's fields are fields of a row.
    void staffCatalogueCoversTheOrderTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("sales") << 0;
        QTest::newRow("outsourcing") << 1;
    }
    void staffCatalogueCoversTheOrderTable()
    {
        QFETCH(int, kind);
        TestHome home;
        DbConnection c(DataConnDefName);
        // The column names come from the database's own schema, so a column added to the order
        // table fails this test until the catalogue has it.
        QSqlQuery q = c.select("pragma table_info(" + StaffStatsKindOf(kind).orderTable + ")");
        QStringList columns;
        // table_info gives one row per column, with the name at position 1, after the column's
        // number.
        while (q.next())
            columns << q.value(1).toString();
        QStringList fields;
        for (const auto &[field, expr] : StaffStatsFieldCatalogue(kind))
            fields << field;
        // Fields that come from the join or are calculated, so they are not in the table. The
        // sales kind has two more than the outsourcing kind.
        const QStringList extra = kind == 1 ? QStringList{"by_companyname"}
                                            : QStringList{"by_companyname", "by_disc", "by_useprice"};
        QStringList expected = columns + extra;
        // The order of the catalogue does not matter here. Sorting both lists leaves the
        // comparison to catch a field too few, one too many or one listed twice.
        expected.sort();
        fields.sort();
        QCOMPARE(fields, expected);
    }

    void staffQuery_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("sales, every audited order in number order")
            << 0 << 0 << false << "" << QStringList{"XS-001", "XS-002", "XS-005", "XS-006"};
        QTest::newRow("sales, issuer") << 0 << 0 << true << "刘强" << QStringList{"XS-005"};
        QTest::newRow("sales, salesperson with a quote") << 0 << 1 << true << "赵'六" << QStringList{"XS-001", "XS-006"};
        QTest::newRow("sales, designer") << 0 << 2 << true << "李娜" << QStringList{"XS-001", "XS-002"};
        // The name belongs to the designer of two orders, but item 0 tests the issuer, so nothing
        // is found. The radio item decides the column, not the name.
        QTest::newRow("sales, the name under another item") << 0 << 0 << true << "李娜" << QStringList{};
        QTest::newRow("outsourcing, every audited order") << 1 << 0 << false << "" << QStringList{"WXD-001", "WXD-003"};
        // The same name under the same item finds different documents per kind, since the kind
        // selects the order table.
        QTest::newRow("outsourcing, salesperson") << 1 << 1 << true << "赵'六" << QStringList{"WXD-003"};
    }
    void staffQuery()
    {
        QFETCH(int, kind);
        QFETCH(int, item);
        QFETCH(bool, ticked);
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        TestHome home;
        totals::MakeTotalsData();
        MemTable rows;
        QVERIFY(QueryStaffBillStatement(&rows, kind, StaffWhere(ticked, item, name), QString()).ok);
        QCOMPARE(Column(rows, "billcode"), codes);
        // As many "1" as there are codes: each row found is an audited one, and an empty result
        // matches an empty list.
        QCOMPARE(Column(rows, "billstate"), QStringList(codes.size(), "1"));
    }

    // Only the shown fields and the window's own are read; the company's come from the join.
    void staffSelectList()
    {
        TestHome home;
        totals::MakeTotalsData();
        GridColumnSet set;
        set.loaded = true;
        // Four kinds of name in one set: a column of the order table, a field from the join, a
        // column in the wrong case and one the catalogue does not know.
        for (const QString &f : {QString("billcode"), QString("by_companyname"), QString("TOTALAMT"), QString("nosuch")}) {
            GridCfgRow row;
            row.s_truecolname = f;
            set.rows << row;
        }
        // TOTALAMT is matched without regard to case and comes out in the catalogue's spelling,
        // while nosuch is dropped, since selecting it would make the statement fail. saleid and
        // sjy_name are not in the set and are added because the window itself needs them.
        const QString select = ReportCatalogueSelectList(StaffStatsFieldCatalogue(0), set, {"saleid", "sjy_name"});
        QCOMPARE(select, QString("a.saleid as saleid,a.billcode as billcode,a.sjy_name as sjy_name,"
                                 "a.totalamt as totalamt,b.name as by_companyname"));
        MemTable rows;
        QVERIFY(QueryStaffBillStatement(&rows, 0, StaffWhere(false, 0, ""), select).ok);
        // Three fields from the set and two of the window's own make five.
        QCOMPARE(rows.fieldCount(), 5);
        // The last order has lost its company. It must stay in the result with an empty name,
        // which an inner join would not allow.
        QCOMPARE(Column(rows, "by_companyname"), (QStringList{"天达文印", "华美广告", "华美广告", ""}));
    }

    // The company totals on the fixture: one table of companies and figures, each figure the
    // sum over the fixture's audited May orders of that company.
    void companyTotals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("company");   // 0: every company
        QTest::addColumn<QStringList>("expected");   // name|count|total|disc|fact|pay|balance|latest
        // By code: the gone company (no code) first, then KH001, KH002; KH003 has only pending
        // and void orders.
        const QStringList all = {"|1|0|0|0|0|0|2024-05-10", "天达文印|1|200|0|200|200|0|2024-05-15",
                                 "华美广告|2|400.5|10.5|390|150|240|2024-05-31"};
        // The figures of a row fit together: for the last company 400.5 less 10.5 discount is 390,
        // and less 150 paid leaves a balance of 240.
        QTest::newRow("sales, every customer") << 0 << 0 << all;
        QTest::newRow("sales, one customer") << 0 << 1 << QStringList{all.at(2)};
        // A company without audited orders gives no row at all, not a row of zeros.
        QTest::newRow("sales, a customer with nothing audited") << 0 << 5 << QStringList{};
        // Two orders summed: 56 less 1 is 55, and less 10 paid leaves 45.
        QTest::newRow("outsourcing") << 1 << 0 << QStringList{"星源喷绘|2|56|1|55|10|45|2024-05-13"};
    }
    void companyTotals()
    {
        QFETCH(int, kind);
        QFETCH(int, company);
        QFETCH(QStringList, expected);
        TestHome home;
        totals::MakeTotalsData();
        // The filter counts as ticked only for a company above 0. The name given is a mere "x", so
        // the one-customer case can find its row only through the company's id.
        const QString where = CompanyTotalsWhereOf(ReportStatisticsCondition(
            "b.billdate", true, First, totals::Today, ReportCompanyFilterPart(company > 0, "x", company)));
        MemTable rows;
        QVERIFY(QueryCompanyTotals(&rows, kind, where).ok);
        QStringList got;
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList cells{rows.valueAt(r, "by_companyname").toString(), rows.valueAt(r, "by_cnt").toString()};
            for (const char *f : {"by_totalamt", "by_discamt", "by_factamt", "by_payamt", "by_balance"}) {
                QVERIFY2(!rows.valueAt(r, f).isNull(), f);
                // QString::number writes six significant digits and no trailing zeros, so 400.5
                // and 0 look as they do in the expected texts. Larger fixture amounts would be
                // rounded here.
                cells << QString::number(rows.valueAt(r, f).toDouble());
            }
            cells << rows.valueAt(r, "by_billdate").toString();
            got << cells.join("|");
        }
        QCOMPARE(got, expected);

        // Every figure is the sum over the fixture's orders of the period, computed here row by
        // row, and the date the latest of them.
        DbConnection c(DataConnDefName);
        const QString table = CompanyTotalsKindOf(kind).orderTable;
        const QStringList sums = {"totalamt", "discamt", "factamt", "payamt", "balance"};
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString name = rows.valueAt(r, "by_companyname").toString();
            QList<double> totals(sums.size(), 0.0);
            int count = 0;
            QString latest;
            // The condition is reused unchanged, which works because the order table gets the
            // alias b here too. The company's id and the date come first, so the sums begin at
            // position 2.
            QSqlQuery q = c.select("select b.companyid,b.billdate," + sums.join(",") + " from " + table + " b where " + where);
            while (q.next()) {
                // Orders are assigned by the company's name, as the result row carries no id. An
                // id without a company gives an empty text and so matches the nameless row. Two
                // fixture companies of the same name would be added together here.
                if (c.scalar("select name from aa_company where companyid=?", {q.value(0)}).toString() != name)
                    continue;
                ++count;
                // The dates are year-first text, so the greater text is the later day, and the
                // empty starting value is below them all.
                latest = qMax(latest, q.value(1).toString());
                for (int i = 0; i < sums.size(); ++i)
                    totals[i] += q.value(2 + i).toDouble();
            }
            QCOMPARE(rows.valueAt(r, "by_cnt").toInt(), count);
            QCOMPARE(rows.valueAt(r, "by_billdate").toString(), latest);
            for (int i = 0; i < sums.size(); ++i)
                QCOMPARE(rows.valueAt(r, "by_" + sums.at(i)).toDouble(), totals.at(i));
        }
    }

    // The income and expense details on the fixture.
    void chargeQuery_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("audited rows of May, the end day included")
            << false << "" << totals::Today << QStringList{"FK-001", "FK-002", "SK-001", "SK-002"};
        // Ending one day earlier loses exactly SK-002. That document is dated on the last day, and
        // the row above proves the end day counts.
        QTest::newRow("the day before the end") << false << "" << QDate(2024, 5, 30)
                                                << QStringList{"FK-001", "FK-002", "SK-001"};
        QTest::newRow("cash") << true << "现金" << totals::Today << QStringList{"FK-001", "SK-001"};
        // The quote in the method must be doubled in the condition. Otherwise the statement would
        // fail, and QueryChargeDetail would not report ok.
        QTest::newRow("a method with a quote") << true << "老王's钱包" << totals::Today << QStringList{"FK-002"};
        QTest::newRow("ticked, empty box") << true << "" << totals::Today
                                           << QStringList{"FK-001", "FK-002", "SK-001", "SK-002"};
        // The method in the box counts only while its tick is set, so this gives the same four
        // rows as no method at all.
        QTest::newRow("a method, unticked") << false << "现金" << totals::Today
                                            << QStringList{"FK-001", "FK-002", "SK-001", "SK-002"};
    }
    void chargeQuery()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, method);
        QFETCH(QDate, last);
        QFETCH(QStringList, codes);
        TestHome home;
        totals::MakeTotalsData();
        MemTable rows;
        QVERIFY(QueryChargeDetail(&rows, ChargeWhere(ticked, method, last), QString()).ok);
        QCOMPARE(Column(rows, "billcode"), codes);
        QCOMPARE(Column(rows, "billstate"), QStringList(codes.size(), "1"));
        const QStringList names = Column(rows, "by_companyname");
        // The supplier belongs to FK-001 alone, so its name must appear exactly when that document
        // does. This checks the company join in both directions.
        QCOMPARE(names.contains("星源喷绘"), codes.contains("FK-001"));
    }

    // The heading: the sums over the loaded rows, an empty amount as 0, rounded as stored
    // amounts are.
    void profitLine_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariantList>("received");
        QTest::addColumn<QVariantList>("paid");
        QTest::addColumn<QString>("text");
        // 1000.5 + 200 - 300 = 900.5.
        QTest::newRow("1200.5 received, 300 paid") << "按开单日期" << QVariantList{1000.5, 200.0, 0.0}
                                                  << QVariantList{0.0, 0.0, 300.0} << "按开单日期【盈利：900.5】";
        // 100 - 250.25 = -150.25. A loss keeps the same wording and shows as a negative number.
        QTest::newRow("more paid than received") << "按收支项目" << QVariantList{100.0, 0.0} << QVariantList{0.0, 250.25}
                                                 << "按收支项目【盈利：-150.25】";
        QTest::newRow("no rows") << "按收支方式" << QVariantList{} << QVariantList{} << "按收支方式【盈利：0】";
        // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so the plain difference is
        // about 5.6e-17 and would be printed like that. Rounding has to make it 0.
        QTest::newRow("0.1 and 0.2 against 0.3") << "按客户名称" << QVariantList{0.1, 0.2, 0.0}
                                                 << QVariantList{0.0, 0.0, 0.3} << "按客户名称【盈利：0】";
        QTest::newRow("empty amounts count 0") << "按开单日期" << QVariantList{QVariant(), 7.5}
                                               << QVariantList{QVariant(), QVariant()} << "按开单日期【盈利：7.5】";
    }
    void profitLine()
    {
        QFETCH(QString, item);
        QFETCH(QVariantList, received);
        QFETCH(QVariantList, paid);
        QFETCH(QString, text);
        QList<QPair<QVariant, QVariant>> pairs;
        // The two lists are read in step, so a data row must give as many paid amounts as received
        // ones, with 0.0 or an empty value for the side not used.
        for (int i = 0; i < received.size(); ++i)
            pairs.append({received.at(i), paid.at(i)});
        const MemTable rows = Amounts(pairs);
        QCOMPARE(ChargeDetailProfitText(item, SumChargeDetail(rows)), text);
    }

    // Each report's statement for a period searches the date index (or the company's), never
    // scans the order or charge table.
    void plansUseTheIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        const QString month = "1=1 and ";
        for (int kind : {0, 1}) {
            const StaffStatsKindTexts k = StaffStatsKindOf(kind);
            // The name filter is ticked on purpose: the extra test on the salesperson must not
            // draw the planner away from the date index.
            QTest::addRow("staff statistics %d", kind)
                << "select " + ReportCatalogueFields(StaffStatsFieldCatalogue(kind)) + " from " + StaffStatsFrom(kind)
                       + " where " + StaffWhere(true, 1, "张伟") + " order by " + StaffStatsOrder
                << k.orderTable;
            QTest::addRow("company totals %d", kind)
                << CompanyTotalsSql(kind, CompanyTotalsWhereOf(month + MayB)) << CompanyTotalsKindOf(kind).orderTable;
            // With a company given, both the date index and the company's index are sensible
            // choices, and the check below accepts either.
            QTest::addRow("company totals of one company %d", kind)
                << CompanyTotalsSql(kind, CompanyTotalsWhereOf(month + MayB + " and b.companyid=1"))
                << CompanyTotalsKindOf(kind).orderTable;
        }
        QTest::newRow("income and expense details")
            << "select " + ReportCatalogueFields(ChargeDetailFieldCatalogue()) + " from " + ChargeSelectFrom + " where "
                   + ChargeWhere(true, "现金") + " order by " + ChargeDetailOrder
            << "ac_charge";
    }
    void plansUseTheIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        TestHome home;
        // Only the schema matters here, so no fixture documents are made.
        const QStringList plan = Plan(sql);
        const QString text = plan.join(" | ");
        // Exactly one step must search the document table through its date or company index, for
        // example ix_ac_charge_billdate. The table name is part of the pattern, so an index of the
        // joined company table does not count.
        QVERIFY2(plan.filter(QRegularExpression("^SEARCH (a|b) USING INDEX ix_" + table + "_(billdate|companyid)"))
                         .size() == 1,
                 qPrintable(text));
        // Neither alias may be scanned, which covers the joined table as well as the documents.
        // The word boundary limits the test to the names a and b themselves.
        QVERIFY2(plan.filter(QRegularExpression("^SCAN (a|b)\\b")).isEmpty(), qPrintable(text));
    }
};

// Nothing here opens a window, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestReportTotals)
#include "tst_reporttotals.moc"
