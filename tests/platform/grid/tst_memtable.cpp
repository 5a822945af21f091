/*
 * Exercises an in-memory table with typed fields, a cursor, an edit buffer, hooks and a change
 * log, together with the item model that shows it. Rows come either from SQLite results, read
 * through Qt's query or a raw sqlite3 statement, or from append and post calls; the checks then
 * read them back through the cursor, by row index, through the change log or through model
 * signals. Each test builds its own tables and connections, so the tests need no order among
 * themselves. Within a test the steps build on each other: expected row numbers and signal counts
 * depend on what was posted, deleted or merged before.
 */
#include "platform/grid/MemTable.h"
#include "platform/grid/MemTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

namespace {

// A private SQLite connection that goes away with the object.
class Db
{
public:
    // The running number gives each object its own connection name, because adding a second
    // connection under a used name would replace the first. With the default path every object
    // also has its own database, as an in-memory SQLite database belongs to the connection that
    // opened it.
    explicit Db(const QString &path = QStringLiteral(":memory:"))
        : m_name(QStringLiteral("memtable-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        // The temporary handle is gone at the end of this statement, so removeDatabase() finds no
        // handle of ours in use. Queries on the connection must be gone by then too, which is why
        // the tests declare the Db before the QSqlQuery: locals are destroyed in reverse order.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // The false keeps the lookup from opening a closed connection. Qt ties a connection to the
    // thread that created it, so this must be called there.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Takes one statement per call, as Qt's SQLite driver refuses several in one string. Callers
    // with more than one split the text first.
    bool exec(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }

private:
    // Atomic because a Db is also made on a worker thread in the last test.
    static inline std::atomic<int> s_count{0};
    QString m_name;
};

// One column for each declared kind. SQLite takes the declared type as a preference only, so odd
// can hold a text although it is declared INTEGER.
const char *TypesSchema =
    "create table t(tid INTEGER PRIMARY KEY, qty INTEGER, price REAL, amt DECIMAL(18,2),"
    " name TEXT COLLATE NOCASE, code VARCHAR(20), billdate DATE, optime DATETIME,"
    " stamp TIMESTAMP, flag BOOLEAN, pic BLOB, odd INTEGER)";

// The callers split this at the semicolons, so no value may contain one and none may follow the
// last statement. Row 1 is null except for its key; row 2 has a value in every column, with the
// doubled quote stored as it's and x'4142' as the bytes AB.
const char *TypesRows =
    "insert into t(tid) values(1);"
    "insert into t values(2, 3, 2.5, 12.34, 'it''s', 'C01', '2024-05-06', '2024-05-06 07:08:09',"
    " '2024-05-06 10:11:12', 1, x'4142', 'n/a')";

// The select loaded through Qt's query and through a statement of the sqlite3 interface; the
// statement load's error, empty when both loaded.
QString loadBothWays(const Db &db, const QString &select, MemTable *byQuery, MemTable *byStatement)
{
    // The query runs on the same connection the raw statement uses below; another connection would
    // not see an in-memory database.
    QSqlQuery q(db.db());
    if (!q.exec(select) || !byQuery->loadFromQuery(q))
        return QStringLiteral("the query load failed");
    // The driver hands out its sqlite3 pointer wrapped in a QVariant, so constData() is the
    // address of that pointer and has to be dereferenced once. The connection stays the driver's
    // and must not be closed here.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(db.db().driver()->handle().constData());
    sqlite3_stmt *stmt = nullptr;
    // A failed prepare leaves stmt null, so this return has nothing to finalize.
    if (sqlite3_prepare_v2(handle, select.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(handle));
    QString error;
    const bool loaded = byStatement->loadFromStatement(stmt, &error);
    // loadFromStatement() leaves the statement to its caller, so it is finalized here whether the
    // load worked or not. The error was already put into a string of our own.
    sqlite3_finalize(stmt);
    return loaded ? QString() : error;
}

// The first field or value in which the two tables differ (kind, nullness or value); empty
// when they hold the same.
QString firstDifference(const MemTable &a, const MemTable &b)
{
    // Equal names and row counts are settled first, so the indexes taken from a in the loops below
    // are valid for b as well.
    if (a.fieldNames() != b.fieldNames() || a.recordCount() != b.recordCount())
        return QStringLiteral("fields or row counts differ");
    for (int f = 0; f < a.fieldCount(); ++f) {
        const QString name = a.field(f).name;
        if (a.field(f).type != b.field(f).type || a.field(f).declaredType != b.field(f).declaredType)
            return name + QStringLiteral(": the field's kind differs");
        for (int r = 0; r < a.recordCount(); ++r) {
            const QVariant x = a.valueAt(r, f), y = b.valueAt(r, f);
            // QVariant compares numbers across types, so an integer 2 equals a double 2.0; the
            // metatype check catches a load that gives the right number in the wrong type.
            // Nullness is compared apart from the value for the same reason.
            if (x.typeId() != y.typeId() || x.isNull() != y.isNull() || x != y)
                return QStringLiteral("%1 row %2: %3 / %4").arg(name).arg(r).arg(x.toString(), y.toString());
        }
    }
    return {};
}

// id, name, qty rows 1/a/10, 2/b/20, 3/c/30, loaded (no pending changes).
void fillThreeRows(MemTable &t)
{
    // Closing and dropping the fields first lets the helper run on a table that already has a
    // structure.
    t.close();
    t.clearFields();
    t.addField(QStringLiteral("id"), MemFieldType::Integer);
    t.addField(QStringLiteral("name"), MemFieldType::Text);
    t.addField(QStringLiteral("qty"), MemFieldType::Integer);
    t.open();
    const char *names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.setValue(QStringLiteral("id"), i + 1);
        t.setValue(QStringLiteral("name"), QString::fromLatin1(names[i]));
        t.setValue(QStringLiteral("qty"), (i + 1) * 10);
        t.post();
    }
    // The three posts above are logged as inserts. Merging makes the rows the new baseline, so a
    // later edit of qty in row 0 is logged as 10->11 and not as part of an insert.
    t.mergeChangeLog();
    // Posting leaves the cursor on the last appended row; the tests expect to start on row 0.
    t.first();
}

// Lets a failed comparison print a kind by name instead of by number. The switch has no default,
// so a compiler with that warning on can point out a kind added later; a value outside the list
// gives an empty string.
QString typeName(MemFieldType type)
{
    switch (type) {
    case MemFieldType::Integer: return QStringLiteral("Integer");
    case MemFieldType::Double: return QStringLiteral("Double");
    case MemFieldType::Currency: return QStringLiteral("Currency");
    case MemFieldType::Text: return QStringLiteral("Text");
    case MemFieldType::Date: return QStringLiteral("Date");
    case MemFieldType::DateTime: return QStringLiteral("DateTime");
    case MemFieldType::Timestamp: return QStringLiteral("Timestamp");
    case MemFieldType::Boolean: return QStringLiteral("Boolean");
    case MemFieldType::Blob: return QStringLiteral("Blob");
    }
    return {};
}

// Short form of the change log: I(qty=7) M(1,name+qty,10->11) D(2,qty=20)
QString changeSummary(const MemTable &t)
{
    // Both fields must exist, as fieldIndex() results go straight into at(). Tables from
    // fillThreeRows() have them.
    const int id = t.fieldIndex(QStringLiteral("id"));
    const int qty = t.fieldIndex(QStringLiteral("qty"));
    QStringList parts;
    for (const MemTable::Change &c : t.changes()) {
        switch (c.kind) {
        case MemTable::Change::Inserted:
            parts << QStringLiteral("I(qty=%1)").arg(c.values.at(qty).toString());
            break;
        case MemTable::Change::Modified:
            // The key is taken from the original values, so the text names the row as it was
            // loaded even if the edit changed its id.
            parts << QStringLiteral("M(%1,%2,%3->%4)")
                         .arg(c.original.at(id).toString(), c.changedFields.join(QLatin1Char('+')),
                              c.original.at(qty).toString(), c.values.at(qty).toString());
            break;
        case MemTable::Change::Deleted:
            // For a deleted row, values holds what was loaded and not a later edit: a row changed
            // from 20 to 21 and then deleted still reads qty=20.
            parts << QStringLiteral("D(%1,qty=%2)")
                         .arg(c.values.at(id).toString(), c.values.at(qty).toString());
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending, which then runs once per row.
class TestMemTable : public QObject
{
    Q_OBJECT
private slots:
    void declaredTypes_data();
    void declaredTypes();
    void emptyResultKeepsStructure();
    void loadFailures();
    void statementLoadReadsAsTheQuery();
    void statementLoadSharesRepeatedTexts();
    void repeatedColumnNames();
    void cursorMoves();
    void locate();
    void editPostCancel();
    void newRecordDefaults();
    void beforePostRefusal();
    void valueConversion_data();
    void valueConversion();
    void readOnlyFields();
    void copies();
    void changeLog_data();
    void changeLog();
    void modelFollowsTable();
    void modelEditsGoThroughPost();
    void modelResets();
    void fillOnWorkerAssignOnWindowThread();
};

// Expected kind, text and metatype for each column of the select in declaredTypes(). Declared
// columns take their kind from the declaration, while expression columns have none and take it
// from the values found.
void TestMemTable::declaredTypes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");     // of the second row; the first row is all null
    QTest::addColumn<int>("valueType");    // metatype of the second row's value

    QTest::newRow("integer key") << "tid" << "Integer" << "2" << int(QMetaType::LongLong);
    QTest::newRow("integer") << "qty" << "Integer" << "3" << int(QMetaType::LongLong);
    QTest::newRow("real") << "price" << "Double" << "2.5" << int(QMetaType::Double);
    QTest::newRow("decimal") << "amt" << "Currency" << "12.34" << int(QMetaType::Double);
    QTest::newRow("text") << "name" << "Text" << "it's" << int(QMetaType::QString);
    QTest::newRow("varchar") << "code" << "Text" << "C01" << int(QMetaType::QString);
    QTest::newRow("date") << "billdate" << "Date" << "2024-05-06" << int(QMetaType::QDate);
    QTest::newRow("datetime") << "optime" << "DateTime" << "2024-05-06 07:08:09"
                              << int(QMetaType::QDateTime);
    QTest::newRow("timestamp") << "stamp" << "Timestamp" << "2024-05-06 10:11:12"
                               << int(QMetaType::QDateTime);
    // The stored number 1 comes back as a real bool, and its text form is True.
    QTest::newRow("boolean") << "flag" << "Boolean" << "True" << int(QMetaType::Bool);
    QTest::newRow("blob") << "pic" << "Blob" << "AB" << int(QMetaType::QByteArray);
    // A single value that does not fit the declared kind turns the whole column to Text, so n/a is
    // kept instead of being lost as null.
    QTest::newRow("text stored in integer column") << "odd" << "Text" << "n/a"
                                                   << int(QMetaType::QString);
    // Row 1 gives null and row 2 gives 3*2=6, so the kind rests on the first value that is not
    // null.
    QTest::newRow("integer expression") << "dbl" << "Integer" << "6" << int(QMetaType::LongLong);
    QTest::newRow("real expression") << "total" << "Double" << "7.5" << int(QMetaType::Double);
    // Row 1 gives the integer 1 and row 2 the real 2.5. The column must widen to Double, as
    // settling on the first value's kind would cut 2.5 down.
    QTest::newRow("mixed expression") << "mixed" << "Double" << "2.5" << int(QMetaType::Double);
    QTest::newRow("text expression") << "label" << "Text" << "it's!" << int(QMetaType::QString);
    // With nothing but nulls there is no value to judge by, so the kind falls back to Text and the
    // value is an invalid QVariant.
    QTest::newRow("null expression") << "noval" << "Text" << "" << int(QMetaType::UnknownType);
}

void TestMemTable::declaredTypes()
{
    QFETCH(QString, field);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(int, valueType);

    Db db;
    QVERIFY(db.exec(QString::fromLatin1(TypesSchema)));
    for (const QString &sql : QString::fromLatin1(TypesRows).split(QLatin1Char(';')))
        QVERIFY(db.exec(sql));
    QSqlQuery q(db.db());
    // The order by matters: row 0 must be the null row and row 1 the filled one for the index
    // checks below.
    QVERIFY(q.exec(QStringLiteral(
        "select t.*, qty*2 as dbl, price*qty as total, name||'!' as label, null as noval,"
        " case when tid=1 then 1 else 2.5 end as mixed from t order by tid")));

    MemTable t(QStringLiteral("types"));
    QString error;
    QVERIFY2(t.loadFromQuery(q, &error), qPrintable(error));
    QVERIFY(t.isActive());
    QCOMPARE(t.recordCount(), 2);
    // A load leaves the cursor on the first row and the change log empty, so loaded rows do not
    // count as inserts.
    QCOMPARE(t.currentRow(), 0);
    QVERIFY(!t.hasChanges());

    const int f = t.fieldIndex(field);
    QVERIFY(f >= 0);
    QCOMPARE(typeName(t.field(f).type), type);
    QVERIFY(!t.field(f).readOnly);
    QCOMPARE(t.textAt(1, f), text);
    QCOMPARE(t.valueAt(1, f).typeId(), valueType);
    // These two columns are the ones with a value in row 0: the key is 1, and the case expression
    // gives 1 for it. All others must read as null there, whatever their kind.
    if (field != QLatin1String("tid") && field != QLatin1String("mixed"))
        QVERIFY(t.valueAt(0, f).isNull());
}

void TestMemTable::emptyResultKeepsStructure()
{
    Db db;
    QVERIFY(db.exec(QString::fromLatin1(TypesSchema)));
    QSqlQuery q(db.db());
    QVERIFY(q.exec(QStringLiteral("select t.*, qty*2 as dbl from t where tid=0")));
    MemTable t;
    QVERIFY(t.loadFromQuery(q));
    QVERIFY(t.isActive());
    QVERIFY(t.isEmpty());
    QVERIFY(t.eof() && t.bof());
    // Without rows there is no current row, so the index is -1 while bof and eof both hold.
    QCOMPARE(t.currentRow(), -1);
    // The twelve declared columns plus the expression dbl.
    QCOMPARE(t.fieldCount(), 13);
    QCOMPARE(t.field(t.fieldIndex(QStringLiteral("billdate"))).type, MemFieldType::Date);
    // The declaration is kept word for word, size included, next to the kind worked out from it.
    QCOMPARE(t.field(t.fieldIndex(QStringLiteral("amt"))).declaredType, QStringLiteral("DECIMAL(18,2)"));
    // An expression without rows says nothing about its type.
    QCOMPARE(t.field(t.fieldIndex(QStringLiteral("dbl"))).type, MemFieldType::Text);

    // A new record in the empty table gets the declared types.
    QVERIFY(t.append());
    // The text is converted to a real date because the field kind came from the declaration,
    // though no row was ever read. The day exists only in a leap year, so a wrong calendar check
    // would show.
    QVERIFY(t.setValue(QStringLiteral("billdate"), QStringLiteral("2024-02-29")));
    QVERIFY(t.post());
    QCOMPARE(t.value(QStringLiteral("billdate")).toDate(), QDate(2024, 2, 29));
}

void TestMemTable::loadFailures()
{
    Db db;
    QVERIFY(db.exec(QStringLiteral("create table a(aid INTEGER, n TEXT)")));
    MemTable t;
    // The table starts with three fields and rows, so the checks below prove that a failed load
    // clears the old content and does not just leave it standing.
    fillThreeRows(t);

    QSqlQuery bad(db.db());
    QVERIFY(!bad.exec(QStringLiteral("select nosuch from a")));
    QString error;
    QVERIFY(!t.loadFromQuery(bad, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!t.isActive());
    QCOMPARE(t.fieldCount(), 0);
    QCOMPARE(t.recordCount(), 0);

    // This statement succeeds but returns no result set, so the load must refuse it for that
    // reason and not because of an SQL error.
    QSqlQuery write(db.db());
    QVERIFY(write.exec(QStringLiteral("insert into a values(1,'x')")));
    QVERIFY(!t.loadFromQuery(write, &error));
    QVERIFY(!t.isActive());
}

// The sqlite3 load gives the fields, kinds and values the query load gives, also where stored
// values break their declared kinds (the column then kept as text) and in expression columns.
void TestMemTable::statementLoadReadsAsTheQuery()
{
    Db db;
    QVERIFY(db.exec(QString::fromLatin1(TypesSchema)));
    for (const QString &sql : QString::fromLatin1(TypesRows).split(QLatin1Char(';')))
        QVERIFY(db.exec(sql));
    // Each value tries its column's declaration. SQLite turns '7' into 7 and 42 into the text '42'
    // by column affinity, while 'abc' in the REAL column, 'no date' and 'yes' stay texts, the
    // stamp is a bare number and the BLOB column gets a text.
    QVERIFY(db.exec(QStringLiteral(
        "insert into t values(3, '7', 'abc', '1.5', '中文', 42, 'no date', '2024-05-06', 5, 'yes', 'text', 9)")));
    // The select adds a blob expression with nulls around it and a second column called tid, so
    // both loads must also agree on how a repeated name is changed.
    const QString select = QStringLiteral(
        "select t.*, qty*2 as dbl, price*qty as total, name||'!' as label, null as noval,"
        " case when tid=1 then 1 else 2.5 end as mixed, case when tid=2 then x'00ff' end as bytes,"
        " 1 as tid from t order by tid");

    MemTable byQuery, byStatement;
    const QString error = loadBothWays(db, select, &byQuery, &byStatement);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(byStatement.recordCount(), 3);
    // Field names, kinds, declarations and all values of both loads are compared here, so a rule
    // changed in one loader but not in the other fails with the column and row named.
    const QString difference = firstDifference(byStatement, byQuery);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The stored values that break their kinds keep those columns as text, nothing lost.
    QCOMPARE(byStatement.field(byStatement.fieldIndex(QStringLiteral("billdate"))).type, MemFieldType::Text);
    QCOMPARE(byStatement.textAt(2, byStatement.fieldIndex(QStringLiteral("name"))), QStringLiteral("中文"));

    // A statement without a result set is not run.
    QVERIFY(db.exec(QStringLiteral("create table w(n INTEGER)")));
    sqlite3 *handle = *static_cast<sqlite3 *const *>(db.db().driver()->handle().constData());
    sqlite3_stmt *stmt = nullptr;
    // Prepared but not stepped: preparing an insert writes nothing yet, so a row in w could only
    // come from the load running it.
    QCOMPARE(sqlite3_prepare_v2(handle, "insert into w values(1)", -1, &stmt, nullptr), SQLITE_OK);
    QString writeError;
    QVERIFY(!byStatement.loadFromStatement(stmt, &writeError));
    QVERIFY(!writeError.isEmpty());
    sqlite3_finalize(stmt);
    QVERIFY(!byStatement.isActive());
    // As with a failed query load, the fields of the earlier successful load are gone.
    QCOMPARE(byStatement.fieldCount(), 0);
    QSqlQuery count(db.db());
    QVERIFY(count.exec(QStringLiteral("select count(*) from w")) && count.next());
    // No row arrived, so the statement was refused before its first step.
    QCOMPARE(count.value(0).toInt(), 0);
}

// Repeated texts are made once and shared: every value still reads as the query gives it,
// past the point where a column of distinct texts stops sharing, and editing one row leaves
// the rows that shared its text alone.
void TestMemTable::statementLoadSharesRepeatedTexts()
{
    Db db;
    // Row r holds i=r+1. The columns differ in how texts repeat: seven texts in turn, all
    // distinct, empty and null mixed in, every second one shared, one text for 2999 rows and then
    // distinct ones, and texts with a NUL inside. Sharing may be given up at different points in
    // each, and no value may change because of it.
    const QString select = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<6000)"
        " select i, 'c' || (i % 7) as repeated, 'u' || i as distinctText,"
        " case i % 3 when 0 then '' when 1 then null else '中文' end as sparse,"
        " case when i % 2 then 'x' else cast(i as text) end as halfShared,"
        " case when i < 3000 then 'early' else 'u' || i end as turning,"
        " cast('a' || char(0) || (i % 2) as text) as withNul from n order by i");
    MemTable byQuery, t;
    const QString error = loadBothWays(db, select, &byQuery, &t);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(t.recordCount(), 6000);
    const QString difference = firstDifference(t, byQuery);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Row 4, field 6 is withNul: the letter a, the NUL and a digit make three characters. Reading
    // the text up to its first NUL would give one.
    QCOMPARE(t.valueAt(4, 6).toString().size(), 3);   // the NUL kept inside the text

    const int repeated = t.fieldIndex(QStringLiteral("repeated"));
    // Row 0 has i=1 and so the text c1, the same as row 7 with i=8. Editing row 0 must not reach
    // row 7 through the shared text.
    QVERIFY(t.moveTo(0) && t.edit());
    QVERIFY(t.setValue(repeated, QStringLiteral("changed")));
    QVERIFY(t.post());
    QCOMPARE(t.textAt(0, repeated), QStringLiteral("changed"));
    QCOMPARE(t.textAt(7, repeated), QStringLiteral("c1"));
    QCOMPARE(t.changeCount(), 1);
    // The log's original value shares that text too and must still read c1 after the edit.
    QCOMPARE(t.changes().first().original.at(repeated).toString(), QStringLiteral("c1"));
}

void TestMemTable::repeatedColumnNames()
{
    Db db;
    QVERIFY(db.exec(QStringLiteral("create table a(aid INTEGER, name TEXT)")));
    QVERIFY(db.exec(QStringLiteral("create table b(bid INTEGER, aid INTEGER, name TEXT)")));
    QVERIFY(db.exec(QStringLiteral("insert into a values(1,'first')")));
    QVERIFY(db.exec(QStringLiteral("insert into b values(5,1,'second')")));
    QSqlQuery q(db.db());
    // The star gives aid, name, bid, aid, name. The first use of a name keeps it and later ones
    // get a number, so every field can be reached by name.
    QVERIFY(q.exec(QStringLiteral("select * from a left join b on a.aid=b.aid")));
    MemTable t;
    QVERIFY(t.loadFromQuery(q));
    QCOMPARE(t.fieldNames(),
             QStringList({"aid", "name", "bid", "aid_1", "name_1"}));
    QCOMPARE(t.asString(QStringLiteral("name")), QStringLiteral("first"));
    // Field names are found without regard to case.
    QCOMPARE(t.asString(QStringLiteral("NAME_1")), QStringLiteral("second"));
}

void TestMemTable::cursorMoves()
{
    MemTable t;
    // A move on a closed table fails with false, with no row to stand on.
    QVERIFY(!t.first()); // closed
    fillThreeRows(t);

    QStringList walked;
    // The usual walk: next() on the last row sets eof but leaves the cursor on that row, so
    // current row is 2 afterwards. recNo() counts from one and gives 3.
    for (t.first(); !t.eof(); t.next())
        walked << t.asString(QStringLiteral("name"));
    QCOMPARE(walked, QStringList({"a", "b", "c"}));
    QCOMPARE(t.currentRow(), 2);
    QCOMPARE(t.recNo(), 3);

    // One step back from the last row lands on index 1 and clears eof, as the cursor never went
    // past the end.
    QVERIFY(t.prior());
    QVERIFY(!t.eof() && !t.bof());
    QCOMPARE(t.asInt(QStringLiteral("qty")), 20);
    t.first();
    QVERIFY(t.bof());
    // Stepping back from the first row stays there with bof set.
    t.prior();
    QVERIFY(t.bof());
    QCOMPARE(t.currentRow(), 0);
    QVERIFY(t.last());
    // last() sets eof at once, unlike a walk, which needs one more next(). A loop that tests eof
    // before its body would therefore not visit this row.
    QVERIFY(t.eof());
    QCOMPARE(t.asInt(QStringLiteral("ID")), 3);
    // A row index out of range is refused and the cursor keeps its place.
    QVERIFY(!t.moveTo(3));
    QCOMPARE(t.currentRow(), 2);
    QVERIFY(t.moveTo(1));
    QCOMPARE(t.asString(QStringLiteral("name")), QStringLiteral("b"));

    // A delete loop over every row ends: deleting the last row sets eof.
    t.first();
    // A delete moves the following row into the current index, so the loop calls next() only when
    // it kept the row. Here row 0 with 10 is passed, 20 and then 30 are deleted at index 1, and
    // the last delete sets eof.
    while (!t.eof()) {
        if (t.asInt(QStringLiteral("qty")) >= 20)
            QVERIFY(t.deleteRecord());
        else
            t.next();
    }
    QCOMPARE(t.recordCount(), 1);
    QVERIFY(t.deleteRecord());
    QVERIFY(t.isEmpty() && t.eof() && t.bof());
    QCOMPARE(t.currentRow(), -1);
    // With no current row, delete and edit report failure.
    QVERIFY(!t.deleteRecord());
    QVERIFY(!t.edit());
}

void TestMemTable::locate()
{
    MemTable t;
    fillThreeRows(t);

    QVERIFY(t.locate(QStringLiteral("ID"), QStringLiteral("3"))); // text finds an integer key
    QCOMPARE(t.currentRow(), 2);
    QVERIFY(t.locate(QStringLiteral("id"), 2));
    QCOMPARE(t.currentRow(), 1);

    // Text is compared with regard to case unless told otherwise, so C does not find c.
    QVERIFY(!t.locate(QStringLiteral("name"), QStringLiteral("C")));
    QCOMPARE(t.currentRow(), 1); // a failed search leaves the cursor
    QVERIFY(t.locate(QStringLiteral("name"), QStringLiteral("C"), MemTable::CaseInsensitive));
    QCOMPARE(t.currentRow(), 2);

    // The edit stays open on row 2 on purpose: the search below can find carton only if it posts
    // the buffer before looking.
    t.edit();
    t.setValue(QStringLiteral("name"), QStringLiteral("carton"));
    QVERIFY(t.locate(QStringLiteral("name"), QStringLiteral("car"), MemTable::PartialKey));
    QCOMPARE(t.state(), MemTable::State::Browse); // the pending edit was posted first
    QCOMPARE(t.currentRow(), 2);

    QVERIFY(t.locate(QStringList{"name", "qty"}, QVariantList{"b", 20}));
    QCOMPARE(t.currentRow(), 1);
    // All fields must match in one row. The name b is in row 1 and the quantity 30 in row 2, so
    // there is no match.
    QVERIFY(!t.locate(QStringList{"name", "qty"}, QVariantList{"b", 30}));
    // A search value that cannot be converted to the field's kind, or a field that does not exist,
    // is a miss.
    QVERIFY(!t.locate(QStringLiteral("qty"), QStringLiteral("abc")));
    QVERIFY(!t.locate(QStringLiteral("nosuch"), 1));
    QCOMPARE(t.findRow({"qty"}, {30}), 2);
    QCOMPARE(t.currentRow(), 1); // findRow does not move
}

void TestMemTable::editPostCancel()
{
    MemTable t;
    fillThreeRows(t);
    int afterPosts = 0, afterDeletes = 0;
    // The hook works on the edit buffer inside post(), so its upper-case name is stored with the
    // same post.
    t.setBeforePost([](MemTable &table) {
        table.setValue(QStringLiteral("name"), table.asString(QStringLiteral("name")).toUpper());
    });
    t.setAfterPost([&afterPosts](MemTable &) { ++afterPosts; });
    t.setAfterDelete([&afterDeletes](MemTable &) { ++afterDeletes; });

    QVERIFY(!t.setValue(QStringLiteral("qty"), 1)); // not editing
    QVERIFY(t.lastError().contains(QStringLiteral("edit")));

    t.moveTo(1);
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("qty"), 21));
    QCOMPARE(t.asInt(QStringLiteral("qty")), 21);       // the buffer
    // While editing, reads by name see the buffer, and reads by row index see the stored row. Code
    // that sums rows by index does not include an edit before it is posted.
    QCOMPARE(t.valueAt(1, QStringLiteral("qty")).toInt(), 20); // the row until posted
    QVERIFY(t.cancel());
    QCOMPARE(t.asInt(QStringLiteral("qty")), 20);
    // A cancelled edit is no post, so the hook did not run.
    QCOMPARE(afterPosts, 0);

    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("qty"), 22));
    QVERIFY(t.post());
    QCOMPARE(t.valueAt(1, QStringLiteral("qty")).toInt(), 22);
    QCOMPARE(t.asString(QStringLiteral("name")), QStringLiteral("B")); // set by the hook
    QCOMPARE(afterPosts, 1);

    // insert() puts the new row before the current one; cancel restores the cursor.
    QVERIFY(t.insert());
    // The new row already has its place at index 1 while it is being edited, with all fields null,
    // though b still holds the stored data of that index.
    QCOMPARE(t.currentRow(), 1);
    QVERIFY(t.value(QStringLiteral("id")).isNull());
    QVERIFY(t.cancel());
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.currentRow(), 1);

    QVERIFY(t.insert());
    t.setValue(QStringLiteral("id"), 9);
    t.setValue(QStringLiteral("name"), QStringLiteral("new"));
    QVERIFY(t.post());
    QCOMPARE(t.recordCount(), 4);
    QCOMPARE(t.currentRow(), 1);
    QCOMPARE(t.valueAt(1, QStringLiteral("name")).toString(), QStringLiteral("NEW"));
    // The old row 1 moved down to index 2.
    QCOMPARE(t.valueAt(2, QStringLiteral("id")).toInt(), 2);

    // Moving on posts a pending append.
    QVERIFY(t.append());
    t.setValue(QStringLiteral("id"), 10);
    QVERIFY(t.first());
    // first() posted the open record before moving, which brings the rows to five and the post
    // count to three: one edit, one insert, one append.
    QCOMPARE(t.recordCount(), 5);
    QCOMPARE(t.valueAt(4, QStringLiteral("id")).toInt(), 10);
    QCOMPARE(afterPosts, 3);

    // Deleting while a new record is being made only drops that record.
    QVERIFY(t.append());
    // The unposted record never became a row, so this acts like a cancel and the delete hook stays
    // quiet.
    QVERIFY(t.deleteRecord());
    QCOMPARE(t.recordCount(), 5);
    QCOMPARE(afterDeletes, 0);
    // Deleting the last row, index 4, leaves the cursor on the new last row, index 3.
    QVERIFY(t.moveTo(4));
    QVERIFY(t.deleteRecord());
    QCOMPARE(afterDeletes, 1);
    QCOMPARE(t.recordCount(), 4);
    QCOMPARE(t.currentRow(), 3);
}

// Every new record starts from the hook's values, appended or inserted; what is set after
// them wins, an edit does not run the hook, and the hook goes with a moved table.
void TestMemTable::newRecordDefaults()
{
    MemTable t;
    fillThreeRows(t);
    int runs = 0;
    // The hook runs as soon as the new record is open, so its values are in the buffer before the
    // caller sets its own.
    t.setOnNewRecord([&runs](MemTable &table) {
        ++runs;
        table.setValue(QStringLiteral("qty"), 1);
    });
    QVERIFY(t.append());
    QCOMPARE(t.asInt(QStringLiteral("qty")), 1);
    QVERIFY(t.post());
    QVERIFY(t.moveTo(0));
    QVERIFY(t.insert());
    t.setValue(QStringLiteral("qty"), 5);
    QVERIFY(t.post());
    // The insert at index 0 keeps the caller's 5 over the hook's 1. It also shifts the row
    // appended before from index 3 to 4, where the untouched default is read.
    QCOMPARE(t.valueAt(0, QStringLiteral("qty")).toInt(), 5);
    QCOMPARE(t.valueAt(4, QStringLiteral("qty")).toInt(), 1);
    QVERIFY(t.edit());
    QVERIFY(t.cancel());
    // One append and one insert; the edit on an existing row did not add a run.
    QCOMPARE(runs, 2);

    // The move takes the hook along, so an append on the new object raises the count to three.
    MemTable moved(std::move(t));
    QVERIFY(moved.append());
    QCOMPARE(moved.asInt(QStringLiteral("qty")), 1);
    QCOMPARE(runs, 3);
}

void TestMemTable::beforePostRefusal()
{
    MemTable t;
    fillThreeRows(t);
    int afterPosts = 0;
    // Three ways to fail a post, chosen by qty: an Abort below zero, another exception at zero,
    // and a cursor move from inside the hook at 42. Any other quantity is stored.
    t.setBeforePost([](MemTable &table) {
        if (table.asInt(QStringLiteral("qty")) < 0)
            throw MemTable::Abort(QStringLiteral("数量不能为负数！"));
        if (table.asInt(QStringLiteral("qty")) == 0)
            throw std::runtime_error("zero");
        // Moving the cursor from inside the hook would post again.
        if (table.asInt(QStringLiteral("qty")) == 42 && !table.first())
            throw MemTable::Abort(table.lastError());
    });
    t.setAfterPost([&afterPosts](MemTable &) { ++afterPosts; });

    t.moveTo(0);
    t.edit();
    t.setValue(QStringLiteral("qty"), -1);
    QVERIFY(!t.post());
    QCOMPARE(t.lastError(), QStringLiteral("数量不能为负数！"));
    QCOMPARE(t.refusal(), QStringLiteral("数量不能为负数！"));   // the operator's words
    QCOMPARE(t.state(), MemTable::State::Edit); // the record stays in edit, nothing stored
    QCOMPARE(t.valueAt(0, QStringLiteral("qty")).toInt(), 10);
    QVERIFY(!t.hasChanges());
    // next() has to post first, and the hook refuses again, so the cursor cannot leave a record
    // that was not accepted.
    QVERIFY(!t.next()); // nor can the cursor leave it
    QCOMPARE(t.currentRow(), 0);
    t.setValue(QStringLiteral("qty"), 0);
    QVERIFY(!t.post());
    QCOMPARE(t.lastError(), QStringLiteral("zero"));
    // Only the text of an Abort is offered as a refusal. An ordinary exception fills lastError()
    // alone, and the refusal of the post before it is cleared.
    QCOMPARE(t.refusal(), QString());   // any other failure is the log's
    t.setValue(QStringLiteral("qty"), 42);
    QVERIFY(!t.post());
    // first() would post the record whose post is still running. The table refuses it, and the
    // hook passes that message on as its own Abort.
    QVERIFY(t.lastError().contains(QStringLiteral("being posted")));
    t.setValue(QStringLiteral("qty"), 5);
    // The same edit is still open after three refusals and goes through once the value is
    // acceptable. The after-post count of one shows the failed tries did not run that hook.
    QVERIFY(t.post());
    QCOMPARE(afterPosts, 1);

    t.append();
    t.setValue(QStringLiteral("qty"), -3);
    QVERIFY(!t.post());
    // A refused append adds no row, and cancelling it brings the cursor back to row 0.
    QCOMPARE(t.recordCount(), 3);
    QVERIFY(t.cancel());
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.currentRow(), 0);
    // The log compares with the loaded row, so the refused values -1, 0 and 42 leave no trace.
    QCOMPARE(changeSummary(t), QStringLiteral("M(1,qty,10->5)"));
}

// The kind travels as an int and is turned back in the test. For a row that must fail, the text
// column is not read.
void TestMemTable::valueConversion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text"); // asString afterwards ("<null>" for null)

    const int I = int(MemFieldType::Integer), D = int(MemFieldType::Double),
              C = int(MemFieldType::Currency), T = int(MemFieldType::Text),
              Dt = int(MemFieldType::Date), Ts = int(MemFieldType::DateTime),
              B = int(MemFieldType::Boolean);
    QTest::newRow("int from text") << I << QVariant("12") << true << "12";
    QTest::newRow("int from bad text") << I << QVariant("12a") << false << "";
    // Empty text means no value in a number field, but a Text field keeps it as an empty string
    // that is not null, as the row "text keeps empty" shows.
    QTest::newRow("int from empty text") << I << QVariant("") << true << "<null>";
    // Conversion rounds to the nearest whole number: 2.6 gives 3, where a plain cast would give 2.
    QTest::newRow("int from double rounds") << I << QVariant(2.6) << true << "3";
    QTest::newRow("double from text") << D << QVariant("8.5") << true << "8.5";
    // The sum is 0.30000000000000004 as a double. The text form uses fewer digits than that and
    // gives 0.3.
    QTest::newRow("double general form") << D << QVariant(0.1 + 0.2) << true << "0.3";
    // Large and small numbers switch to an exponent, written with E and without a plus sign or
    // leading zeros.
    QTest::newRow("double large") << D << QVariant(1.5e15) << true << "1.5E15";
    QTest::newRow("double small") << D << QVariant(0.000001) << true << "1E-6";
    QTest::newRow("currency from int") << C << QVariant(7) << true << "7";
    QTest::newRow("text from double") << T << QVariant(2.5) << true << "2.5";
    QTest::newRow("text keeps empty") << T << QVariant("") << true << "";
    QTest::newRow("date from text") << Dt << QVariant("2024-05-06") << true << "2024-05-06";
    // The time of day is dropped for a Date field, and a date put into a DateTime field gets
    // midnight.
    QTest::newRow("date from datetime text") << Dt << QVariant("2024-05-06 08:00:00") << true
                                             << "2024-05-06";
    // Month 13 does not exist, so the value is refused and not rolled over into the next year.
    QTest::newRow("date from bad text") << Dt << QVariant("2024-13-01") << false << "";
    QTest::newRow("datetime from date") << Ts << QVariant(QDate(2024, 1, 2)) << true
                                        << "2024-01-02 00:00:00";
    QTest::newRow("datetime from ISO text") << Ts << QVariant("2024-01-02T03:04:05") << true
                                            << "2024-01-02 03:04:05";
    QTest::newRow("bool from text") << B << QVariant("True") << true << "True";
    QTest::newRow("bool from int") << B << QVariant(0) << true << "False";
    QTest::newRow("bool from bad text") << B << QVariant("maybe") << false << "";
    QTest::newRow("null") << D << QVariant() << true << "<null>";
}

void TestMemTable::valueConversion()
{
    QFETCH(int, type);
    QFETCH(QVariant, in);
    QFETCH(bool, ok);
    QFETCH(QString, text);

    MemTable t;
    QVERIFY(t.addField(QStringLiteral("f"), MemFieldType(type)));
    QVERIFY(t.open());
    QVERIFY(t.append());
    QCOMPARE(t.setValue(QStringLiteral("f"), in), ok);
    if (!ok) {
        // The message names the field, and the refused value leaves the buffer as it was, null in
        // a new record.
        QVERIFY(t.lastError().contains(QStringLiteral("'f'")));
        QVERIFY(t.isNull(QStringLiteral("f")));
        return;
    }
    QVERIFY(t.post());
    // The marker tells null from an empty text, which both would look like an empty expected
    // string.
    if (text == QLatin1String("<null>"))
        QVERIFY(t.isNull(QStringLiteral("f")));
    else
        QCOMPARE(t.asString(QStringLiteral("f")), text);
}

void TestMemTable::readOnlyFields()
{
    MemTable t;
    fillThreeRows(t);
    MemTableModel model(&t);

    SetFieldsReadOnly(t, true);
    // A read-only field does not stop the edit itself; the refusal comes when the field is set.
    QVERIFY(t.edit());
    QVERIFY(!t.setValue(QStringLiteral("qty"), 5));
    QVERIFY(t.lastError().contains(QStringLiteral("cannot be modified")));
    t.cancel();
    // The model asks the table each time, so the flag set after the model was made already counts.
    // Column 2 is qty.
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 2), 5));
    QCOMPARE(t.valueAt(0, 2).toInt(), 10);

    SetFieldsReadOnly(t, false);
    QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    // The lock holds for a single field: qty in the same record can still be set and posted.
    t.setFieldReadOnly(QStringLiteral("NAME"), true);
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("qty"), 5));
    QVERIFY(!t.setValue(QStringLiteral("name"), QStringLiteral("x")));
    QVERIFY(t.post());
    QCOMPARE(t.asInt(QStringLiteral("qty")), 5);
}

void TestMemTable::copies()
{
    MemTable source;
    fillThreeRows(source);
    source.moveTo(0);
    source.edit();
    source.setValue(QStringLiteral("qty"), 11);
    source.post();
    source.setFieldReadOnly(QStringLiteral("id"), true);
    // The source keeps an open append during the copy, so the copy must take the stored rows and
    // not the buffer with 99.
    source.append(); // not posted: not copied
    source.setValue(QStringLiteral("qty"), 99);

    MemTable copy;
    QVERIFY(copy.copyFrom(source));
    QVERIFY(copy.isActive());
    QCOMPARE(copy.fieldNames(), source.fieldNames());
    // The read-only mark of id is copied with the structure.
    QVERIFY(copy.field(0).readOnly);
    QCOMPARE(copy.recordCount(), 3);
    QCOMPARE(copy.valueAt(0, QStringLiteral("qty")).toInt(), 11);
    // The source has a logged change of qty from 10 to 11, but the copy takes 11 as its baseline
    // and starts with an empty log.
    QVERIFY(!copy.hasChanges()); // copied rows count as loaded
    QCOMPARE(copy.currentRow(), 0);

    // The copy stands on its own.
    copy.edit();
    copy.setValue(QStringLiteral("qty"), 12);
    copy.post();
    QCOMPARE(source.valueAt(0, QStringLiteral("qty")).toInt(), 11);
    // Copying neither posted nor cancelled the source's open record.
    QCOMPARE(source.state(), MemTable::State::Insert);

    MemTable shape;
    QVERIFY(shape.copyStructureFrom(source));
    QVERIFY(shape.isActive());
    QVERIFY(shape.isEmpty());
    QCOMPARE(shape.fieldNames(), source.fieldNames());

    MemTable closed;
    QVERIFY(copy.close());
    QCOMPARE(copy.fieldCount(), 3); // closing keeps the fields
    // The state is copied as well: a closed source is no error, but it leaves the target closed,
    // so append() fails.
    QVERIFY(closed.copyFrom(copy));
    QVERIFY(!closed.isActive());
    QVERIFY(!closed.append());

    QVERIFY(source.cancel());
    QVERIFY(source.emptyTable());
    QVERIFY(source.isActive());
    QVERIFY(source.isEmpty());
    // Emptying the table drops the rows together with their log, so neither the earlier edit nor
    // any deletes are reported.
    QVERIFY(!source.hasChanges());
}

void TestMemTable::changeLog_data()
{
    // Steps: "e<row> <field>=<value>" edit and post, "a <field>=<value>" append and post,
    // "i<row> <field>=<value>" insert before the row and post, "d<row>" delete, "m" merge.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("log");

    QTest::newRow("edit") << "e0 qty=11" << "M(1,qty,10->11)";
    // Two posts on one row give one change, measured against the loaded row. The changed fields
    // come in the table's field order, so name stands before qty although it was edited later.
    QTest::newRow("edit twice is one change") << "e0 qty=11; e0 name=x" << "M(1,name+qty,10->11)";
    // When a row is back at its loaded values, its change disappears from the log.
    QTest::newRow("edit back to the original") << "e0 qty=11; e0 qty=10" << "";
    QTest::newRow("edit with the same value") << "e0 qty=10" << "";
    QTest::newRow("delete") << "d1" << "D(2,qty=20)";
    QTest::newRow("edit then delete") << "e1 qty=21; d1" << "D(2,qty=20)";
    QTest::newRow("insert") << "a qty=7" << "I(qty=7)";
    QTest::newRow("insert then edit") << "a qty=7; e3 qty=8" << "I(qty=8)";
    // A row that was added and deleted again leaves nothing, as the loaded data never had it.
    QTest::newRow("insert then delete") << "a qty=7; d3" << "";
    QTest::newRow("inserted in the middle then deleted") << "i1 qty=7; d1" << "";
    // Changes are listed in the order they were made and not by row number, with the three kinds
    // mixed.
    QTest::newRow("in order of change") << "e2 qty=31; a qty=7; d0"
                                        << "M(3,qty,30->31) I(qty=7) D(1,qty=10)";
    // The merge makes 11 the baseline, so the next edit counts from 11 and not from the loaded 10.
    QTest::newRow("merge keeps the merged values") << "e0 qty=11; m; e0 qty=12"
                                                   << "M(1,qty,11->12)";
    QTest::newRow("merge forgets deletes") << "d0; a qty=5; m" << "";
}

void TestMemTable::changeLog()
{
    QFETCH(QString, steps);
    QFETCH(QString, log);

    MemTable t;
    fillThreeRows(t);
    for (QString step : steps.split(QLatin1Char(';'))) {
        step = step.trimmed();
        const QChar op = step.at(0);
        const QString rest = step.mid(1);
        // For "e0 qty=11" the rest is "0 qty=11": row 0, field qty, value 11. An append has its
        // space at once, so its row reads as 0 and is not used; "d1" has no space and the whole
        // rest is the row.
        const int space = rest.indexOf(QLatin1Char(' '));
        const int row = rest.left(space < 0 ? rest.size() : space).toInt();
        const QString assignment = space < 0 ? QString() : rest.mid(space + 1);
        const QString field = assignment.section(QLatin1Char('='), 0, 0);
        const QString value = assignment.section(QLatin1Char('='), 1);
        if (op == QLatin1Char('m')) {
            t.mergeChangeLog();
            continue;
        }
        if (op == QLatin1Char('d')) {
            QVERIFY(t.moveTo(row));
            QVERIFY(t.deleteRecord());
            continue;
        }
        if (op == QLatin1Char('e')) {
            QVERIFY(t.moveTo(row));
            QVERIFY(t.edit());
        } else if (op == QLatin1Char('a')) {
            QVERIFY(t.append());
        } else {
            // Whatever is not m, d, e or a is taken as an insert before the given row.
            QVERIFY(t.moveTo(row));
            QVERIFY(t.insert());
        }
        // The value is passed as text, so setValue() converts it to the field's kind.
        QVERIFY2(t.setValue(field, value), qPrintable(t.lastError()));
        QVERIFY(t.post());
    }

    QCOMPARE(changeSummary(t), log);
    QCOMPARE(t.hasChanges(), !log.isEmpty());
    QCOMPARE(t.changeCount(), int(t.changes().size()));
    for (const MemTable::Change &c : t.changes()) {
        if (c.kind == MemTable::Change::Deleted) {
            // A deleted row has no place in the table any more, so its index is -1 and must not be
            // used to read values.
            QCOMPARE(c.row, -1);
        } else {
            // The row index of a change follows later deletes: after "e2 qty=31; a qty=7; d0" the
            // edited row stands at index 1. Index 2 in values is the qty field.
            QCOMPARE(t.valueAt(c.row, QStringLiteral("qty")), c.values.at(2));
            QCOMPARE(t.rowStatus(c.row), c.kind == MemTable::Change::Inserted
                                             ? MemTable::RowStatus::Inserted
                                             : MemTable::RowStatus::Modified);
        }
    }
}

void TestMemTable::modelFollowsTable()
{
    MemTable t(QStringLiteral("lines"));
    fillThreeRows(t);
    MemTableModel model(&t);
    // The tester listens to the model's signals and fails the test when they do not match the row
    // and column counts, for example when a row comes without its begin and end calls.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("qty"));
    model.setCaption(QStringLiteral("QTY"), QStringLiteral("数量"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("数量"));
    QCOMPARE(model.fieldColumn(QStringLiteral("Name")), 1);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("20"));
    // Display gives the text, while the edit role gives the typed value, so an editor can work
    // with a number.
    QCOMPARE(model.data(model.index(1, 2), Qt::EditRole).typeId(), int(QMetaType::LongLong));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &MemTableModel::currentRowChanged);

    t.append();
    t.setValue(QStringLiteral("qty"), 40);
    // An open append lives in the buffer alone; the model learns of it when it becomes a row.
    QCOMPARE(inserted.count(), 0); // not shown until posted
    t.post();
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of the signal is the first new row.
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(current.last().at(0).toInt(), 3);

    t.moveTo(0);
    t.edit();
    t.setValue(QStringLiteral("qty"), 15);
    QCOMPARE(changed.count(), 0);
    t.post();
    // One post gives one signal, however many fields were set, and setting a field gives none.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("15"));

    QVERIFY(t.locate(QStringLiteral("id"), 3));
    QCOMPARE(current.last().at(0).toInt(), 2);
    t.deleteRecord();
    QCOMPARE(removed.count(), 1);
    // The row removed is the one locate() found, id 3 at index 2.
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(model.rowCount(), 3);
}

void TestMemTable::modelEditsGoThroughPost()
{
    MemTable t;
    t.addField(QStringLiteral("qty"), MemFieldType::Double);
    t.addField(QStringLiteral("price"), MemFieldType::Double);
    t.addField(QStringLiteral("amt"), MemFieldType::Double);
    t.open();
    double sum = -1;
    // The hook works out amt from the buffer before storing, so a row's amount always goes with
    // the quantity and price posted with it. A throw for a negative price comes first and stops
    // the whole post.
    t.setBeforePost([](MemTable &table) {
        if (table.asDouble(QStringLiteral("price")) < 0)
            throw MemTable::Abort(QStringLiteral("negative price"));
        table.setValue(QStringLiteral("amt"),
                       table.asDouble(QStringLiteral("qty")) * table.asDouble(QStringLiteral("price")));
    });
    // Sums the stored rows by index, which works because the after-post hook runs once the new
    // values are in the rows.
    t.setAfterPost([&sum](MemTable &table) {
        sum = 0;
        for (int r = 0; r < table.recordCount(); ++r)
            sum += table.valueAt(r, QStringLiteral("amt")).toDouble();
    });
    for (int i = 0; i < 2; ++i) {
        t.append();
        t.setValue(QStringLiteral("qty"), 2);
        t.setValue(QStringLiteral("price"), 1.5);
        t.post();
    }
    // Each of the two rows gives 2*1.5=3.
    QCOMPARE(sum, 6.0);

    MemTableModel model(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy refused(&model, &MemTableModel::editRefused);

    // Setting a cell runs a whole edit and post on that row, hooks included: amt becomes 2*4=8 and
    // the sum 3+8=11. The cursor moves to the edited row.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("4")));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("8")); // hook ran
    QCOMPARE(sum, 11.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().column(), 0); // the whole row repaints
    QCOMPARE(changed.at(0).at(1).toModelIndex().column(), 2);
    QCOMPARE(t.currentRow(), 1);

    // The field can hold -1, but the hook refuses the record, so the model cancels the edit and
    // the cell shows 1.5 again.
    QVERIFY(!model.setData(model.index(0, 1), -1));
    QCOMPARE(model.lastError(), QStringLiteral("negative price"));
    QCOMPARE(refused.count(), 1);
    // A value taken and the record refused: no refused value, the check's words.
    QVERIFY(!refused.at(0).at(2).value<QVariant>().isValid());
    QCOMPARE(refused.at(0).at(3).toString(), QStringLiteral("negative price"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("1.5"));
    QCOMPARE(t.state(), MemTable::State::Browse); // the refused edit was cancelled

    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("two")));
    QCOMPARE(refused.count(), 2);
    // A value the field cannot hold is handed on as it was given.
    QCOMPARE(refused.at(1).at(2).value<QVariant>(), QVariant(QStringLiteral("two")));
    // The conversion failed before any post, so there are no words from a check to hand on.
    QCOMPARE(refused.at(1).at(3).toString(), QString());
    QCOMPARE(t.state(), MemTable::State::Browse);
    // Neither refused edit changed a stored row, so there was no further repaint.
    QCOMPARE(changed.count(), 1);
}

void TestMemTable::modelResets()
{
    MemTable shown;
    fillThreeRows(shown);
    MemTableModel model(&shown);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    MemTable other;
    other.addField(QStringLiteral("code"), MemFieldType::Text);
    other.open();
    other.append();
    other.setValue(QStringLiteral("code"), QStringLiteral("X1"));
    other.post();
    // assign() takes over fields, rows and log in one go, which the model reports as one reset
    // since the columns may differ. The source ends closed and without fields.
    QVERIFY(shown.assign(std::move(other)));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("X1"));
    QCOMPARE(shown.changes().size(), 1); // the change log travels with the rows
    QVERIFY(!other.isActive());
    QCOMPARE(other.fieldCount(), 0);

    // A batch between disable and enable is one reset.
    shown.disableControls();
    for (int i = 0; i < 5; ++i) {
        shown.append();
        shown.setValue(QStringLiteral("code"), QString::number(i));
        shown.post();
    }
    // The calls are counted: this pair sits inside the outer disable, so its enable must not tell
    // the model yet.
    shown.disableControls();
    shown.enableControls();
    QCOMPARE(resets.count(), 1);
    shown.enableControls();
    QCOMPARE(resets.count(), 2);
    // The appended rows are covered by the reset; row signals on top of it would report them
    // twice.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model.rowCount(), 6);

    // No row came or went: no reset, the changed rows once, the cursor's place once.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model, &MemTableModel::currentRowChanged);
    shown.disableControls();
    shown.enableControls();
    shown.disableControls();
    // Row 4 is changed twice and row 1 once. The model gets a single signal for the span from row
    // 1 to 4, which also takes in the untouched rows 2 and 3.
    for (int r : {4, 1, 4}) {
        QVERIFY(shown.moveTo(r) && shown.edit());
        QVERIFY(shown.setValue(QStringLiteral("code"), QStringLiteral("v%1").arg(r)) && shown.post());
    }
    QVERIFY(shown.moveTo(2));
    // The empty disable and enable pair above sent nothing either, as nothing had changed within
    // it.
    QCOMPARE(changed.count() + moved.count(), 0);
    shown.enableControls();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 4);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 2);

    shown.emptyTable();
    QCOMPARE(resets.count(), 3);
    QCOMPARE(model.rowCount(), 0);
    // Closing is a reset of its own even when the table has no rows left.
    shown.close();
    QCOMPARE(resets.count(), 4);

    {
        MemTable brief;
        fillThreeRows(brief);
        // The table is local to this block, so it is destroyed while the model still shows it.
        model.setTable(&brief);
        QCOMPARE(model.rowCount(), 3);
    }
    QCOMPARE(model.table(), nullptr); // the model lets go of a table that is destroyed
    QCOMPARE(model.rowCount(), 0);
}

void TestMemTable::fillOnWorkerAssignOnWindowThread()
{
    // The worker needs a connection of its own, and an in-memory database could not be seen from
    // there, so the data goes through a file. The inner block closes the first connection before
    // the worker opens the second.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.db"));
    {
        Db db(path);
        QVERIFY(db.exec(QStringLiteral("create table w(wid INTEGER, billdate DATE, amt REAL)")));
        QVERIFY(db.exec(QStringLiteral("insert into w values(1,'2024-01-01',1.5),(2,NULL,2.5)")));
    }

    MemTable shown(QStringLiteral("shown"));
    fillThreeRows(shown);
    MemTableModel model(&shown);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    bool refusedOnWorker = false;
    QString refusal;
    QString workerError;
    // Everything is captured by reference. The window thread reads the flags and texts only after
    // worker->wait(), so the two threads do not touch them at the same time.
    QThread *worker = QThread::create([&] {
        // Changing the shown table from here is refused, and leaves it as it was.
        refusedOnWorker = !shown.append() && !shown.close() && !shown.moveTo(1);
        refusal = shown.lastError();

        // Made and filled on the worker, so its changes come from its own thread. The rows are
        // held by the table, so the connection can close in the inner block before the handover.
        MemTable filled;
        {
            Db db(path);
            QSqlQuery q(db.db());
            if (!q.exec(QStringLiteral("select wid, billdate, amt, amt*2 as dbl from w order by wid"))
                || !filled.loadFromQuery(q, &workerError))
                return;
        }
        SetFieldsReadOnly(filled, false);
        // Runs the assign on the model's thread, where the shown table may be changed, and holds
        // the worker until it is done. The worker must wait because filled lives on its stack and
        // is moved from over there.
        QMetaObject::invokeMethod(
            &model, [&] { shown.assign(std::move(filled)); }, Qt::BlockingQueuedConnection);
    });
    worker->start();
    // Waiting for the signal runs the event loop, which is what lets the queued assign happen.
    // Going straight to worker->wait() would block both threads, each waiting for the other.
    QVERIFY(resets.wait(5000));
    worker->wait();
    // QThread::create() leaves the thread object to the caller, and it may be deleted only once
    // the thread has finished.
    delete worker;

    QVERIFY2(workerError.isEmpty(), qPrintable(workerError));
    QVERIFY(refusedOnWorker);
    QVERIFY(refusal.contains(QStringLiteral("another thread")));
    // The refused calls on the worker sent the model nothing; the one reset comes from the assign.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(shown.field(1).type, MemFieldType::Date);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("2024-01-01"));
    // Row 1 has the amount 2.5, so amt*2 shows as 5.
    QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("5"));
    // The table keeps its own name; the content taken over came from a table without one.
    QCOMPARE(shown.name(), QStringLiteral("shown"));

    // Back on the window thread the table takes changes again.
    QVERIFY(shown.moveTo(1));
    QVERIFY(shown.edit());
    QVERIFY(shown.setValue(QStringLiteral("billdate"), QStringLiteral("2024-03-04")));
    QVERIFY(shown.post());
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("2024-03-04"));
}

// Supplies main() with the application object that the event loop and queued calls need. The moc
// file is included after it because the class with Q_OBJECT is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestMemTable)
#include "tst_memtable.moc"
