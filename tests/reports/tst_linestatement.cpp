// The line statement's data rules without a window: the conditions of opening and of "统计",
// the query over both kinds on a fixture, its named columns, and its plan.
#include "StatementFixture.h"
#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "reports/LineStatement.h"
#include "reports/ReportFrame.h"
#include "shared/DbConnection.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"

#include <QSqlQuery>
#include <QTest>

namespace {

using statement::Column;
using statement::Plan;

QStringList TableColumns(const QString &table)
{
    // Reads the columns from the live schema, in table order; field 1 of table_info is the name. A
    // table that does not exist gives an empty list, not an error.
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select("pragma table_info(" + table + ")");
    QStringList out;
    while (q.next())
        out << q.value(1).toString();
    return out;
}

// Builds a column set by hand, already marked as loaded. The names are kept exactly as given,
// upper case and unknown ones included, so that the select list has to deal with them.
GridColumnSet SetOf(const QStringList &fields)
{
    GridColumnSet set;
    set.loaded = true;
    for (const QString &f : fields) {
        GridCfgRow row;
        row.s_truecolname = f;
        set.rows << row;
    }
    return set;
}

// The upper bound is the day after the last one and is excluded, so all of 31 May belongs to the
// period whatever time of day is stored.
const QString May = QStringLiteral("(b.billdate>='2024-05-01' and b.billdate<'2024-06-01')");

} // namespace

class TestLineStatement : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts are compared character by character. The opening condition carries a
    // blank at both ends; the one of "统计" starts with "1=1 and " and has no blank at the end.
    void conditions_data()
    {
        QTest::addColumn<bool>("statistics");   // "统计" rather than opening
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<qint64>("boxTag");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("expected");
        const QDate d1(2024, 5, 1), d2(2024, 5, 31);
        QTest::newRow("opening: the period alone") << false << false << "" << qint64(0) << d1 << d2 << " " + May + " ";
        QTest::newRow("opening ignores a ticked filter") << false << true << "天达文印" << qint64(2) << d1 << d2
                                                         << " " + May + " ";
        QTest::newRow("统计, unticked, empty box") << true << false << "" << qint64(0) << d1 << d2 << "1=1 and " + May;
        QTest::newRow("统计, unticked, picked") << true << false << "天达文印" << qint64(2) << d1 << d2
                                               << "1=1 and " + May;
        QTest::newRow("统计, ticked, empty box") << true << true << "" << qint64(0) << d1 << d2 << "1=1 and " + May;
        // Of the statistics rows only this one, ticked and with a company picked, adds the filter,
        // and it uses the box's tag (2), not its text.
        QTest::newRow("统计, ticked, picked") << true << true << "天达文印" << qint64(2) << d1 << d2
                                             << "1=1 and " + May + " and b.companyid=2";
        // With the same first and last day the excluded bound moves to 2 May, so the period still
        // holds one full day.
        QTest::newRow("first of a month: that day") << false << false << "" << qint64(0) << d1 << d1
                                                     << " (b.billdate>='2024-05-01' and b.billdate<'2024-05-02') ";
        // The day after 31 December has to carry into the next year.
        QTest::newRow("year end") << true << false << "" << qint64(0) << QDate(2023, 1, 1) << QDate(2023, 12, 31)
                                  << "1=1 and (b.billdate>='2023-01-01' and b.billdate<'2024-01-01')";
    }
    void conditions()
    {
        QFETCH(bool, statistics);
        QFETCH(bool, ticked);
        QFETCH(QString, boxText);
        QFETCH(qint64, boxTag);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, expected);
        // The filter is built in both cases, but ReportOpeningCondition has no parameter for it,
        // which is why a ticked filter changes nothing on opening.
        const QString filter = ReportCompanyFilterPart(ticked, boxText, boxTag);
        const QString condition = statistics
                                      ? ReportStatisticsCondition("b.billdate", true, first, last, filter)
                                      : ReportOpeningCondition("b.billdate", first, last);
        QCOMPARE(condition, expected);
        // The restriction to state 1 is appended here and not by the condition functions, for
        // opening and "统计" alike.
        QCOMPARE(StatementWhereOf(condition), expected + " and b.billstate=1");
    }

    // Every column of the line table and of the order table is a field of the statement's rows,
    // read from the line where both have it.
    void catalogueCoversBothTables_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("sales") << 0;
        QTest::newRow("outsourcing") << 1;
    }
    void catalogueCoversBothTables()
    {
        QFETCH(int, kind);
        // The home has to exist before TableColumns is called, which reads the schema through the
        // business connection.
        TestHome home;
        const StatementKindTexts k = StatementKindOf(kind);
        QHash<QString, QString> catalogue;
        for (const auto &[field, expr] : StatementFieldCatalogue(kind)) {
            // Checked before the insert, because QHash would silently replace the first expression
            // of a field listed twice.
            QVERIFY2(!catalogue.contains(field), qPrintable(field));
            catalogue.insert(field, expr);
        }
        const QStringList lines = TableColumns(k.lineTable);
        for (const QString &c : lines)
            QCOMPARE(catalogue.value(c), "a." + c);
        // A name found in both tables was already checked as a line column above, so only the
        // order's own columns are left to be read from b.
        for (const QString &c : TableColumns(k.orderTable))
            if (!lines.contains(c))
                QCOMPARE(catalogue.value(c), "b." + c);
        QCOMPARE(catalogue.value("by_goodsunit"), QString("c.name"));
        QCOMPARE(catalogue.value("by_calcformula"), QString("c.calcformula"));
        QCOMPARE(catalogue.value("by_companyname"), QString("d.name"));
        // The 15 names both tables share count once, and the three joined fields from c and d are
        // added. A column added to both tables changes the 15.
        QCOMPARE(catalogue.size(), int(lines.size()) + int(TableColumns(k.orderTable).size()) - 15 + 3);
    }

    void selectListReadsTheSetAndTheWindowsOwnFields()
    {
        // Shows four rules at once: QTY is matched regardless of case, the unknown field is
        // dropped, billcode asked for twice appears once, and the output follows neither request
        // list but puts a's columns before b's and d's.
        const GridColumnSet set = SetOf({"billcode", "QTY", "f1", "nosuchfield", "by_companyname"});
        QCOMPARE(StatementSelectList(0, set, {"saledetailid", "texture_name", "billcode"}),
                 QString("a.saledetailid as saledetailid,a.texture_name as texture_name,a.qty as qty,"
                         "a.f1 as f1,b.billcode as billcode,d.name as by_companyname"));
        // For outsourcing sjy_name yields nothing, and referbillcode is read from the line.
        QCOMPARE(StatementSelectList(1, SetOf({"sjy_name", "referbillcode"}), {"outdetailid"}),
                 QString("a.outdetailid as outdetailid,a.referbillcode as referbillcode"));
    }

    void queryOfBothKinds()
    {
        TestHome home;
        statement::MakeStatementData();
        const QString where = StatementWhereOf(ReportOpeningCondition("b.billdate", {2024, 5, 1}, statement::Today));

        // Audited orders only, in number and product-code order; the end date included.
        MemTable sales;
        // The empty select list names no columns, yet the checks below find line, order and joined
        // fields in the result.
        QVERIFY(QueryBillLineStatement(&sales, 0, where, QString()).ok);
        QCOMPARE(Column(sales, "saledetailid"), (QStringList{"3", "2", "1", "6", "7"}));
        QCOMPARE(Column(sales, "billcode"), (QStringList{"XS-001", "XS-002", "XS-002", "XS-005", "XS-005"}));
        QCOMPARE(Column(sales, "tablecode"), (QStringList{"CP3", "CP1", "CP2", "CP1", "CP2"}));
        QCOMPARE(Column(sales, "by_companyname"), (QStringList{"天达文印", "华美广告", "华美广告", "天达文印", "天达文印"}));
        QCOMPARE(Column(sales, "by_goodsunit").first(), QString("平方米"));
        QCOMPARE(Column(sales, "by_calcformula").first(), QString("宽*高*数量*单价"));
        // The line's own digit column, not the order's.
        QCOMPARE(Column(sales, "f1"), QStringList(5, "1"));
        QCOMPARE(sales.valueAt(0, "billdate").toDate(), QDate(2024, 5, 15));

        // The company filter.
        MemTable one;
        const QString picked = StatementWhereOf(ReportStatisticsCondition(
            "b.billdate", true, {2024, 5, 1}, statement::Today, ReportCompanyFilterPart(true, "天达文印", 2)));
        QVERIFY(QueryBillLineStatement(&one, 0, picked, StatementSelectList(0, SetOf({"billcode"}), {"saledetailid"})).ok);
        QCOMPARE(Column(one, "saledetailid"), (QStringList{"3", "6", "7"}));
        // One field from the set and one from the window's own list: with a select list given,
        // nothing else is fetched.
        QCOMPARE(one.fieldCount(), 2);

        // Outsourcing: its own lines of audited outsourcing orders only.
        MemTable outs;
        QVERIFY(QueryBillLineStatement(&outs, 1, where, QString()).ok);
        QCOMPARE(Column(outs, "outdetailid"), (QStringList{"2", "1"}));
        QCOMPARE(Column(outs, "by_companyname"), (QStringList{"星源喷绘", "星源喷绘"}));
        QCOMPARE(outs.fieldIndex("saledetailid"), -1);
        const QString from = StatementFrom(1);
        QVERIFY(from.contains("ot_outdetail a") && from.contains("ot_out b"));
        QVERIFY(!from.contains("ss_"));

        // A failing select answers so and leaves the target closed.
        MemTable failed;
        // The added condition names a column that does not exist, so the statement itself fails;
        // the rest of it has just worked above.
        QVERIFY(!QueryBillLineStatement(&failed, 0, where + " and nosuchcolumn=1", QString()).ok);
        QVERIFY(!failed.isActive());
    }

    // The period is found through the order's date index and the lines through their order key.
    void planUsesTheIndexes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::newRow("sales") << 0 << QString();
        QTest::newRow("sales of one customer") << 0 << QString(" and b.companyid=2");
        QTest::newRow("outsourcing") << 1 << QString();
    }
    void planUsesTheIndexes()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        // No orders are inserted: explain query plan only describes the statement, so the schema
        // with its indexes is enough.
        TestHome home;
        const StatementKindTexts k = StatementKindOf(kind);
        // The filter is passed as finished SQL text, so it has to bring its own leading " and ".
        const QString where = StatementWhereOf(
            ReportStatisticsCondition("b.billdate", true, {2024, 5, 1}, statement::Today, filter));
        // The statement is put together here from the same pieces the module offers; a change in
        // how the real query joins them has to be repeated here.
        const QStringList plan = Plan("select " + StatementSelectList(kind, SetOf({"billcode", "qty", "amt"}), {k.lineKey})
                                      + " from " + StatementFrom(kind) + " where " + where + " order by " + StatementOrder);
        const QString text = plan.join(" | ");
        // SEARCH means SQLite seeks through an index instead of reading the whole table. Either
        // the date or the company index is accepted, since with a customer filter the planner may
        // choose the latter.
        QVERIFY2(plan.filter(QRegularExpression("^SEARCH b USING INDEX ix_" + k.orderTable + "_(billdate|companyid)")).size() == 1,
                 qPrintable(text));
        // The "=?" shows that the lines are looked up by the key of each order found, so the order
        // must be read first.
        QVERIFY2(plan.filter(QRegularExpression("^SEARCH a USING INDEX ix_" + k.lineTable + "_" + k.orderKey + " \\("
                                                + k.orderKey + "=\\?\\)")).size() == 1,
                 qPrintable(text));
        // Only a and b are checked; a full read of the tables behind c or d would not fail the
        // test.
        QVERIFY2(plan.filter(QRegularExpression("^SCAN (a|b)\\b")).isEmpty(), qPrintable(text));
    }
};

// Runs with a QCoreApplication, so tests in this class must not create widgets.
QTEST_GUILESS_MAIN(TestLineStatement)
#include "tst_linestatement.moc"
