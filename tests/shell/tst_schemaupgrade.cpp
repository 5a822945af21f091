/*
 * Runs UpgradeDatabaseSchema() on real SQLite files and checks its result, the tables it leaves,
 * the stored version and the error log. A test makes its TestHome first, then sets the version in
 * the business database, puts script rows into the upgrade database where it needs them, and calls
 * the upgrade. The scripts write to a trace table, so the order they ran in can be read back
 * afterwards. Nothing is kept between tests apart from what the home holds.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shell/SchemaUpgrade.h"

#include <QFile>
#include <QTest>

namespace {

// The connection is local, so it is gone again before the upgrade opens the same file. The
// statements run in the order of the list.
void run(const QString &definition, const QStringList &statements)
{
    DbConnection c(definition);
    for (const QString &sql : statements)
        c.exec(sql);
}

bool tableExists(const QString &name)
{
    // SQLite lists its tables in sqlite_master, so a table whose creation was rolled back is not
    // found here.
    return DataScalar("select count(*) from sqlite_master where type='table' and name='" + name + "'").toInt() > 0;
}

void setVersion(const QString &value)
{
    // The row is found by its key alone, whatever its typeflag. The value stays text, as the
    // column may also hold text that is no number.
    run(DataConnDefName, {"update xt_accountset set cfgvalues='" + value + "' where cfgkey='dbver'"});
}

// One script row: version, pass (true first), recid, statement. Stored in an order unlike
// the order they must run in.
struct Script {
    int version;
    bool first;
    int recid;
    QString content;
};

void storeScripts(const QList<Script> &scripts)
{
    QStringList sql;
    for (const Script &s : scripts) {
        QString content = s.content;
        // Quotes are doubled, or the first one inside a script would end the literal: 'v2 first'
        // is stored by way of ''v2 first''.
        content.replace("'", "''");
        // The flag column holds 1 for the first pass and 0 for the second.
        sql << QStringLiteral("insert into detaildb(recid,content,flag,versionno) values(%1,'%2',%3,%4)")
                   .arg(s.recid).arg(content).arg(s.first ? 1 : 0).arg(s.version);
    }
    run(UpdateConnDefName, sql);
}

// Two versions, each with both passes; every statement leaves a trace in the order it ran.
QList<Script> twoVersions()
{
    // Eight rows: five inserts, two created tables and one empty script. Row 1 of version 1's
    // first pass creates the trace table, so any wrong order that runs an insert before it fails
    // at once. A recid counts within its version and pass only, which is why 1 appears four times.
    return {
        {2, false, 1, "insert into upg_trace(what) values('v2 second')"},
        {1, true, 2, "insert into upg_trace(what) values('v1 first b')"},
        {1, false, 1, "insert into upg_trace(what) values('v1 second')"},
        {1, true, 1, "create table upg_trace(id integer primary key, what text)"},
        {2, true, 1, "create table upg_v2(x integer)"},
        {1, true, 3, ""},   // empty: skipped
        {2, true, 2, "insert into upg_trace(what) values('v2 first')"},
        {1, true, 4, "insert into upg_trace(what) values('v1 first d')"},
    };
}

QStringList logRecords()
{
    return ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void shippedDatabaseIsCurrent()
    {
        TestHome home;
        QCOMPARE(DataScalar("select cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'").toString(),
                 QString::number(DbSchemaVersion));
        // No connection to the upgrade database is needed to see that.
        QFile::remove(home.file(UpdateDbFileName()));
        // Without an argument the target is the program's own version. With the upgrade file gone,
        // only a comparison of the versions can give this answer.
        QCOMPARE(UpgradeDatabaseSchema(), SchemaUpgradeResult::Current);
        QVERIFY(logRecords().isEmpty());
    }

    void runsEveryVersionFirstPassesFirst()
    {
        TestHome home;
        setVersion("0");
        storeScripts(twoVersions());
        QCOMPARE(UpgradeDatabaseSchema(2), SchemaUpgradeResult::Upgraded);
        // The inner query sorts by id, which SQLite hands out in the order of the inserts. The
        // first passes of both versions come before any second pass, so "v2 first" stands ahead of
        // "v1 second".
        QCOMPARE(DataScalar("select group_concat(what,'|') from (select what from upg_trace order by id)").toString(),
                 "v1 first b|v1 first d|v2 first|v1 second|v2 second");
        QVERIFY(tableExists("upg_v2"));
        QCOMPARE(DataScalar("select cfgvalues from xt_accountset where cfgkey='dbver'").toString(), "2");
        QVERIFY(logRecords().isEmpty());

        // Already there: nothing runs again.
        QCOMPARE(UpgradeDatabaseSchema(2), SchemaUpgradeResult::Current);
        // Still the five inserts of the first call.
        QCOMPARE(DataScalar("select count(*) from upg_trace").toInt(), 5);
    }

    void onlyVersionsAboveTheStoredOneRun()
    {
        TestHome home;
        // With 1 stored and 2 as the target, version 1 is not above the stored one and is left
        // out.
        setVersion("1");
        storeScripts({{1, true, 1, "create table upg_v1(x integer)"},
                      {2, true, 1, "create table upg_v2(x integer)"}});
        QCOMPARE(UpgradeDatabaseSchema(2), SchemaUpgradeResult::Upgraded);
        QVERIFY(!tableExists("upg_v1"));
        QVERIFY(tableExists("upg_v2"));
    }

    void failingStatementLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<int>("failVersion");
        QTest::addColumn<bool>("failFirst");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("recid");
        // The highest recid in twoVersions() is 4, so 7 puts the failing statement last in its
        // pass, after others have already changed the database. In the second pass of version 2
        // everything else has run by then.
        QTest::newRow("first pass of version 2") << 2 << true << "U_10000" << 7;
        QTest::newRow("second pass of version 2") << 2 << false << "U_10001" << 7;
        QTest::newRow("second pass of version 1") << 1 << false << "U_10001" << 7;
    }
    void failingStatementLeavesEverythingAsItWas()
    {
        QFETCH(int, failVersion);
        QFETCH(bool, failFirst);
        QFETCH(QString, code);
        QFETCH(int, recid);
        TestHome home;
        setVersion("0");
        QList<Script> scripts = twoVersions();
        scripts.append({failVersion, failFirst, recid, "insert into no_such_table values(1)"});
        storeScripts(scripts);

        QCOMPARE(UpgradeDatabaseSchema(2), SchemaUpgradeResult::Failed);
        QCOMPARE(DataScalar("select cfgvalues from xt_accountset where cfgkey='dbver'").toString(), "0");
        // Both tables were created inside the upgrade. SQLite rolls back table creation with the
        // rest of a transaction, so neither may be left.
        QVERIFY(!tableExists("upg_trace"));
        QVERIFY(!tableExists("upg_v2"));
        const QStringList log = logRecords();
        QCOMPARE(log.size(), 1);
        // The record carries the recid of the failing statement as its actid, here 7, and the code
        // tells which pass it was in.
        QVERIFY2(log[0].startsWith(QStringLiteral("opflag：0\tactid：%1\topid：-1\t").arg(recid)), qPrintable(log[0]));
        QVERIFY(log[0].contains("code：" + code + "\t"));
        QVERIFY(log[0].contains("no_such_table"));

        // The next start tries again, and with the statement mended it gets through.
        run(UpdateConnDefName, {"update detaildb set content='select 1' where content like '%no_such_table%'"});
        QCOMPARE(UpgradeDatabaseSchema(2), SchemaUpgradeResult::Upgraded);
        // Exactly five: nothing from the failed attempt is left to be counted twice.
        QCOMPARE(DataScalar("select count(*) from upg_trace").toInt(), 5);
    }

    // A database made before the numbering indexes gets them, exactly as shipped, at the upgrade.
    void upgradeAddsTheNumberingIndexes()
    {
        TestHome home;
        // Names and definitions are joined in the order of the names, so two databases can be
        // compared as plain text.
        const QString shipped = "select group_concat(name||': '||sql,'\n') from (select name,sql from sqlite_master"
                                " where type='index' and sql like '%rtrim(%' order by name)";
        const QString indexes = DataScalar(shipped).toString();
        // Makes sure the query found something, as two empty texts would also compare equal at the
        // end.
        QVERIFY(indexes.contains("ix_ss_sale_codeend: "));
        QStringList drops;
        // The part before the first colon is the index name, as in "ix_ss_sale_codeend: ...". This
        // needs each definition to be on one line; the count of 13 below would notice an extra
        // line.
        for (const QString &line : indexes.split('\n'))
            drops << "drop index " + line.section(':', 0, 0);
        QCOMPARE(drops.size(), 13);
        run(DataConnDefName, drops);
        // No script is stored here, so the upgrade works from the rows the upgrade database
        // already holds.
        setVersion("1");
        QCOMPARE(UpgradeDatabaseSchema(), SchemaUpgradeResult::Upgraded);
        QCOMPARE(DataScalar(shipped).toString(), indexes);
        QCOMPARE(DataScalar("select cfgvalues from xt_accountset where cfgkey='dbver'").toString(),
                 QString::number(DbSchemaVersion));
    }

    void problemsBeforeThePasses_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("logged");
        // A missing row has a result of its own and leaves no record in the log.
        QTest::newRow("no version row") << "delete from xt_accountset where cfgkey='dbver'"
                                        << int(SchemaUpgradeResult::NoVersionRow) << false;
        // Read as the restore reads it: older files keep the row under another type.
        QTest::newRow("row of another type, current") << "update xt_accountset set typeflag=0 where cfgkey='dbver'"
                                                      << int(SchemaUpgradeResult::Current) << false;
        // The number is larger than a 32-bit int can hold (2147483647), yet it must count as newer
        // than the target and not as unreadable.
        QTest::newRow("version beyond an int") << "update xt_accountset set cfgvalues='99999999999' where cfgkey='dbver'"
                                               << int(SchemaUpgradeResult::Current) << false;
        // Reading only the leading digits would give 1, which equals the target and would wrongly
        // look current.
        QTest::newRow("version not a number") << "update xt_accountset set cfgvalues='1a' where cfgkey='dbver'"
                                              << int(SchemaUpgradeResult::Failed) << true;
        QTest::newRow("version empty") << "update xt_accountset set cfgvalues='' where cfgkey='dbver'"
                                       << int(SchemaUpgradeResult::Failed) << true;
        // Version 0 is below the target 1, so this is the row that really gets as far as the
        // dropped script table.
        QTest::newRow("no script table") << "update xt_accountset set cfgvalues='0' where cfgkey='dbver'"
                                         << int(SchemaUpgradeResult::Failed) << true;
    }
    void problemsBeforeThePasses()
    {
        QFETCH(QString, setup);
        QFETCH(int, result);
        QFETCH(bool, logged);
        TestHome home;
        run(DataConnDefName, {setup});
        run(UpdateConnDefName, {"drop table detaildb"});   // nothing may need it
        QCOMPARE(int(UpgradeDatabaseSchema(1)), result);
        const QStringList log = logRecords();
        QCOMPARE(log.size(), logged ? 1 : 0);
        if (logged) {
            // The actid is 0 because no script had been reached, and all three failing rows share
            // one code.
            QVERIFY(log[0].startsWith(QStringLiteral("opflag：0\tactid：0\topid：-1\t")));
            QVERIFY(log[0].contains("code：U_10002\t"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
