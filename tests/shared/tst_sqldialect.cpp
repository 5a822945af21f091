/*
 * Checks the helpers that build SQL text, partly by comparing the text itself and partly by
 * running it on SQLite. Tests that query create a TestHome first and open their connection after
 * it, so the connection is closed before the home goes. Several tests fill a temporary table,
 * which SQLite keeps to the connection that made it; creating, filling and selecting therefore
 * share one DbConnection. The data rows pair a built expression, word or condition with the result
 * it must give.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <QTest>

// The dialect's texts, run on the database they are written for.
class TestSqlDialect : public QObject
{
    Q_OBJECT
private:
    // Runs an expression as a select without a table and returns its single value. It opens a
    // connection of its own, so the caller needs a TestHome but no connection.
    QVariant eval(const QString &expr)
    {
        DbConnection c(DataConnDefName);
        return c.scalar("select " + expr);
    }

private slots:
    void textPieces_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("value");
        // The helpers take SQL expressions, so a literal brings its own quotes inside the C++
        // string.
        QTest::newRow("right, shorter") << SqlRight("'abcdef'", 2) << QVariant("ef");
        QTest::newRow("right, longer than text") << SqlRight("'ab'", 5) << QVariant("ab");
        QTest::newRow("left") << SqlLeft("'abcdef'", 3) << QVariant("abc");
        // Positions count from 1: three characters from position 2 of abcdef are bcd, and from
        // position 5 to the end ef is left.
        QTest::newRow("mid") << SqlMid("'abcdef'", "2", "3") << QVariant("bcd");
        QTest::newRow("mid to end") << SqlMid("'abcdef'", "5") << QVariant("ef");
        QTest::newRow("position") << SqlPosition("'cd'", "'abcdef'") << QVariant(3);
        // 0 means not found, which cannot be mistaken for a hit because the first position is 1.
        QTest::newRow("position absent") << SqlPosition("'x'", "'abcdef'") << QVariant(0);
        QTest::newRow("concat") << SqlConcat({"'a'", "'b'", "'c'"}) << QVariant("abc");
        QTest::newRow("digits") << SqlIsDigits("'0012'") << QVariant(1);
        QTest::newRow("digits with letter") << SqlIsDigits("'12a'") << QVariant(0);
        // An empty text does not count as digits, although it holds no other character either.
        QTest::newRow("digits, empty") << SqlIsDigits("''") << QVariant(0);
        QTest::newRow("to integer") << SqlToInteger("'0042'") << QVariant(42);
        QTest::newRow("case") << SqlCase("1>2", "'y'", "'n'") << QVariant("n");
        QTest::newRow("coalesce") << SqlCoalesce("null", "7") << QVariant(7);
        QTest::newRow("year-month of a time") << SqlYearMonthText("'2024-03-05 10:11:12'") << QVariant("2024-03");
        QTest::newRow("year") << SqlYearText("'2024-03-05'") << QVariant("2024");
        QTest::newRow("month") << SqlMonthText("'2024-03-05'") << QVariant("03");
        QTest::newRow("day") << SqlDayText("'2024-03-05'") << QVariant("05");
        // The first argument is an SQL expression with its quote already doubled; the second is
        // the plain word, which the helper quotes itself.
        QTest::newRow("contains, quote escaped") << SqlContains("'it''s here'", "it's") << QVariant(1);
    }

    void textPieces()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, value);
        TestHome home;
        // Compared as text, so a 3 from the database matches the expected 3 whatever integer type
        // the driver returns.
        QCOMPARE(eval(expr).toString(), value.toString());
    }

    // A search word is found as typed over stored texts and their look-alikes; a word
    // longer than LIKE accepts is cut, not refused.
    void containsTakesTheWordAsTyped_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("found");
        // Hits are joined with | in the order the texts were inserted.
        QTest::newRow("percent") << "%" << "50%|c%d";
        QTest::newRow("underscore") << "_" << "a_b";
        QTest::newRow("a_b") << "a_b" << "a_b";
        QTest::newRow("50%") << "50%" << "50%";
        QTest::newRow("escape character") << "\\" << "c\\d";
        // No stored text has a backslash followed by a percent sign. c\d has the backslash alone,
        // so finding it would mean that the percent sign still worked as a wildcard.
        QTest::newRow("escape and percent") << "\\%" << "";
        QTest::newRow("quote") << "it's" << "it's";
        QTest::newRow("NUL dropped") << QStringLiteral("a") + QChar(u'\0') + "_b" << "a_b";
        // 20000 Chinese characters take 60000 bytes in UTF-8, more than the 50000 bytes that
        // SQLite allows a LIKE pattern by default.
        QTest::newRow("long Chinese word") << QString(20000, QChar(u'张')) << "long";
        // The stored text has no x, so it can be found only when the cut drops the last character
        // of this word.
        QTest::newRow("long word cut") << QString(16000, QChar(u'张')) + "x" << "long";
    }

    void containsTakesTheWordAsTyped()
    {
        QFETCH(QString, word);
        QFETCH(QString, found);
        TestHome home;
        DbConnection c(DataConnDefName);
        c.exec("create temp table t(v text)");
        // Texts come with a look-alike that a working wildcard would also match: 5000 for 50%, axb
        // for a_b.
        for (const QString &v : {QString("50%"), QString("5000"), QString("a_b"), QString("axb"),
                                 QString("c%d"), QString("cd"), QString("c\\d"), QString("it's"),
                                 QString(20000, QChar(u'张'))})
            c.exec("insert into t values(" + SqlQuoted(v) + ")");
        QStringList rows;
        QSqlQuery q = c.select("select v from t where " + SqlContains("v", word) + " order by rowid");
        // The long text is replaced by a short mark to keep the expected lists readable.
        while (q.next())
            rows << (q.value(0).toString().size() > 100 ? QStringLiteral("long") : q.value(0).toString());
        QCOMPARE(rows.join(u'|'), found);
    }

    // The hints go, their parentheses and everything quoted stay; the condition still selects
    // the same rows.
    void withoutLikelyDropsOnlyTheHints_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("plain");
        QTest::newRow("one hint") << SqlLikely("x>=2") << "(x>=2)";
        // One name is dropped per hint and its parentheses stay, so a hint within a hint leaves
        // two pairs: ((x<5)).
        QTest::newRow("two, nested") << SqlLikely("x>=2") + " and " + SqlLikely(SqlLikely("x<5")) << "(x>=2) and ((x<5))";
        QTest::newRow("upper case, no space") << "LIKELY(x=1)or likely(x=3)" << "(x=1)or (x=3)";
        // These names merely contain the word, before or after other letters, and must come
        // through unchanged.
        QTest::newRow("other functions stay") << "unlikely(x=1) or my_likely(x) or likelyx(x)"
                                              << "unlikely(x=1) or my_likely(x) or likelyx(x)";
        QTest::newRow("quoted text") << "t='likely(' and " + SqlLikely("x>0") << "t='likely(' and (x>0)";
        QTest::newRow("doubled quote") << "t='it''s likely(' or likely(x=4)" << "t='it''s likely(' or (x=4)";
        // SQLite accepts names in double quotes, square brackets and backquotes; the text inside
        // must survive in each form.
        QTest::newRow("quoted names") << "\"likely(\"=1 or [likely(]=1 or `likely(`=1"
                                      << "\"likely(\"=1 or [likely(]=1 or `likely(`=1";
        QTest::newRow("search word") << SqlContains("t", "likely(") + " and " + SqlLikely("x>2")
                                     << SqlContains("t", "likely(") + " and (x>2)";
    }

    void withoutLikelyDropsOnlyTheHints()
    {
        QFETCH(QString, condition);
        QFETCH(QString, plain);
        QCOMPARE(SqlWithoutLikely(condition), plain);
        TestHome home;
        DbConnection c(DataConnDefName);
        // The odd column names let the conditions with quoted names run for real.
        c.exec("create temp table t(x int, t text, \"likely(\" int, my_likely int, likelyx int)");
        // x runs from 0 to 5. Odd rows hold the text likely( and even rows it's likely(, while the
        // column named likely( is 1 for x = 1 alone, so a changed quoted part would select other
        // rows.
        for (int x = 0; x < 6; ++x)
            c.exec("insert into t values(?,?,?,0,0)", {x, x % 2 ? "likely(" : "it's likely(", x == 1 ? 1 : 0});
        const auto rows = [&](const QString &where) {
            QStringList out;
            QSqlQuery q = c.select("select x from t where " + where + " order by x");
            while (q.next())
                out << q.value(0).toString();
            return out.join(u',');
        };
        // SQLite has no function named like the kept ones: only conditions it can run are run.
        if (!condition.contains("unlikely"))
            QCOMPARE(rows(SqlWithoutLikely(condition)), rows(condition));
    }

    void countRowsCountsTheInnerSelect()
    {
        TestHome home;
        DbConnection c(DataConnDefName);
        c.exec("create temp table t(x int)");
        for (int x = 0; x < 6; ++x)
            c.exec("insert into t values(?)", {x});
        // x > 1 leaves 2, 3, 4 and 5, so 4 rows. In the join, a.x is 4 or 5 and must be below b.x,
        // which leaves the one pair 4 and 5.
        QCOMPARE(c.scalar(SqlCountRows("t where x>1")).toInt(), 4);
        QCOMPARE(c.scalar(SqlCountRows("t a join t b on a.x<b.x where a.x>=4")).toInt(), 1);
    }

    void datesComeFromTheLocalClock()
    {
        TestHome home;
        // Just before midnight local time: the database's own date() may already be tomorrow.
        Prompts::handlers().now = [] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30)); };
        // SqlToday and SqlNow return quoted literals ready to stand in a statement;
        // SqlDateTimeText returns the bare text.
        QCOMPARE(SqlToday(), QStringLiteral("'2024-12-31'"));
        QCOMPARE(SqlNow(), QStringLiteral("'2024-12-31 23:59:30'"));
        QCOMPARE(SqlDateTimeText(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), QStringLiteral("2024-01-02 03:04:05"));
    }

    void dayRangeCoversDatesAndTimes()
    {
        TestHome home;
        // Both ends belong to the range, and the last day counts up to its end. As text,
        // '2024-02-29 23:59:59' sorts after '2024-02-29', so a plain comparison with the last day
        // would lose it. The 27th and March 1 stay out, which leaves 3 of 5.
        const QString range = SqlDayRange("d", QDate(2024, 2, 28), QDate(2024, 2, 29));
        DbConnection c(DataConnDefName);
        const QString rows = "(select '2024-02-27' as d union all select '2024-02-28' union all "
                             "select '2024-02-29 23:59:59' union all select '2024-03-01' union all "
                             "select '2024-02-29')";
        QCOMPARE(c.scalar("select count(*) from " + rows + " where " + range).toInt(), 3);
    }

    void limitAndNames()
    {
        // The text starts with a space so that it can be appended straight to a select. The first
        // number is the row count, the second the rows to skip.
        QCOMPARE(SqlLimit(30), QStringLiteral(" limit 30"));
        QCOMPARE(SqlLimit(30, 60), QStringLiteral(" limit 30 offset 60"));
        // A name may start with a letter or an underscore but not with a digit; a blank, a
        // semicolon or an empty text is refused.
        QVERIFY(IsSqlIdentifier("ss_sale"));
        QVERIFY(IsSqlIdentifier("_x1"));
        QVERIFY(!IsSqlIdentifier("1x"));
        QVERIFY(!IsSqlIdentifier("ss_sale;drop"));
        QVERIFY(!IsSqlIdentifier("a b"));
        QVERIFY(!IsSqlIdentifier(""));
    }
};

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
