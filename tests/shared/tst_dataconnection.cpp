#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "shared/Clt_DM2.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>
#include <optional>

class TestDataConnection : public QObject
{
    Q_OBJECT
private slots:
    void dataModuleRegistersTheThreeDefinitions()
    {
        TestHome home;
        ClearConnectionDefinitions();
        TClt_DM1 dm;
        for (const QString &def : {DataConnDefName, GridConnDefName, UpdateConnDefName}) {
            DbConnection c(def);
            QVERIFY(c.handle());
            QCOMPARE(c.scalar("pragma busy_timeout").toInt(), DbBusyTimeoutMs);
            QCOMPARE(c.scalar("pragma journal_mode").toString(), QStringLiteral("delete"));
        }
        QVERIFY(ConnectionDefinitionFile(DataConnDefName).endsWith("TP_datacfg6.3.db"));
        // The three states, blanks, then receipt (9) and payment (10).
        QCOMPARE(dm.cxImgs_BillStatus.size(), 11);
        QVERIFY(dm.cxImgs_BillStatus.at(9) != dm.cxImgs_BillStatus.at(10));
        QVERIFY(dm.cxImgs_BillStatus.at(9) != dm.cxImgs_BillStatus.at(3));
        QCOMPARE(dm.cxImgs_PrintStatus.size(), 2);
        QCOMPARE(dm.cxImgs_PrintStatus.at(1).size(), QSize(24, 24));
        QCOMPARE(dm.Style_Selection.background, QColor(Qt::yellow));
        QCOMPARE(dm.Style_GroupSummary.background, QColor(255, 255, 128));
        QCOMPARE(dm.Style_Footer.font().pixelSize(), 12);
        QCOMPARE(dm.FDM_GridCfg.name(), QStringLiteral("FDM_GridCfg"));
    }

    void connectionFailures()
    {
        TestHome home;
        QVERIFY_THROWS_EXCEPTION(DbError, DbConnection{QStringLiteral("no such definition")});
        // A missing file is reported, never made afresh as an empty database.
        QVERIFY(QFile::remove(home.file(DataDbFileName())));
        QVERIFY_THROWS_EXCEPTION(DbError, DbConnection{DataConnDefName});
        QVERIFY(!QFile::exists(home.file(DataDbFileName())));
        QCOMPARE(OpenConnectionCount(), 0);
    }

    void scopeExitRollsBack()
    {
        TestHome home;
        {
            DbConnection c(DataConnDefName);
            c.begin();
            QVERIFY(c.inTransaction());
            c.exec("insert into aa_company(companyid,name) values(1,'x')");
        }
        DbConnection c(DataConnDefName);
        QCOMPARE(c.scalar("select count(*) from aa_company").toInt(), 0);
        QVERIFY(!c.inTransaction());
        try {
            c.exec("select nonsense from nowhere");
            QFAIL("no exception");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains("nowhere"));
            QCOMPARE(e.sql(), QStringLiteral("select nonsense from nowhere"));
            QCOMPARE(e.logText(), e.message() + "(select nonsense from nowhere)");
        }
    }

    // A failed statement carries the database's own reason, by every way it is run.
    void failedStatementsCarryTheReason_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        // A load into a memory table runs no statement that returns no rows.
        QTest::addColumn<QString>("loadReason");
        QTest::newRow("missing table") << "select nonsense from nowhere" << "no such table: nowhere" << "no such table: nowhere";
        QTest::newRow("syntax") << "selec 1" << "syntax error" << "syntax error";
        QTest::newRow("key taken") << "insert into aa_staff(staffid,name) values(1,'x')" << "UNIQUE constraint failed"
                                   << "no result set";
        QTest::newRow("two statements") << "select 1; select 2" << "multiple statements" << "multiple statements";
        QTest::newRow("NUL in a literal") << QStringLiteral("select '") + QChar(u'\0') + "x'" << "unrecognized token"
                                          << "unrecognized token";
    }

    void failedStatementsCarryTheReason()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        QFETCH(QString, loadReason);
        TestHome home;
        DbConnection c(DataConnDefName);
        const int staff = c.scalar("select count(*) from aa_staff").toInt();
        // Ways 3 and 4 with the statement cache on; way 5 loads a memory table.
        for (int way = 0; way < 6; ++way) {
            c.setStatementCache(way == 3 || way == 4);
            MemTable loaded;
            try {
                if (way == 0 || way == 3)
                    c.exec(sql);
                else if (way == 1 || way == 4)
                    c.scalar(sql);
                else if (way == 2)
                    c.select(sql);
                else
                    c.loadInto(sql, &loaded);
                QFAIL("no exception");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(way == 5 ? loadReason : reason), qPrintable(e.message()));
                QVERIFY(!loaded.isActive());
                QVERIFY2(!e.message().contains("not an error"), qPrintable(e.message()));
            }
        }
        c.setStatementCache(false);
        QCOMPARE(c.scalar("select count(*) from aa_staff").toInt(), staff);
    }

    // With the statement cache on, a value is stored and read back as without it: a null
    // text as NULL, an empty one as '', numbers as numbers, bytes as a blob, a date as the
    // driver's text; a wrong count of values is refused; a statement run again is bound anew.
    void theStatementCacheBindsAsTheDriver_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::newRow("null text") << QVariant(QString()) << "null";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "text";
        QTest::newRow("text") << QVariant(QStringLiteral("写真 O'Neil")) << "text";
        QTest::newRow("invalid") << QVariant() << "null";
        QTest::newRow("int") << QVariant(-7) << "integer";
        QTest::newRow("long") << QVariant(qlonglong(1) << 40) << "integer";
        QTest::newRow("bool") << QVariant(true) << "integer";
        QTest::newRow("double") << QVariant(12.5) << "real";
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3)) << "blob";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "text";
    }

    void theStatementCacheBindsAsTheDriver()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        TestHome home;
        DbConnection c(DataConnDefName);
        c.exec("create temp table t(way integer, v)");
        QVariant back[2];
        for (int way = 0; way < 2; ++way) {
            c.setStatementCache(way == 1);
            c.exec("insert into t(way, v) values(?, ?)", {way, value});
            back[way] = c.scalar("select v from t where way=?", {way});
            QCOMPARE(back[way].isNull(), type == "null");
        }
        QCOMPARE(back[1].toString(), back[0].toString());
        QCOMPARE(c.scalar("select group_concat(typeof(v)) from t").toString(), type + "," + type);
        QCOMPARE(c.scalar("select count(distinct quote(v)) from t").toInt(), 1);
        c.setStatementCache(true);
        for (int v = 0; v < 3; ++v)
            c.exec("insert into t(way, v) values(?, ?)", {2, v});
        QCOMPARE(c.scalar("select group_concat(v) from t where way=2").toString(), QStringLiteral("0,1,2"));
        try {
            c.exec("insert into t(way, v) values(?, ?)", {3});
            QFAIL("no exception");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains("mismatch"), qPrintable(e.message()));
        }
    }

    // A routine's clean connection serves the thread's next routine on the same file; anything
    // that could make it the wrong one or a held one closes it instead.
    void cleanConnectionsAreKeptForTheThreadsNextRoutine()
    {
        TestHome home;
        CloseKeptConnections();
        // Names are never reused; a handle's address could be.
        auto handleOf = [](const QString &def) {
            DbConnection c(def);
            return c.database().connectionName();
        };
        QString first = handleOf(DataConnDefName);
        QCOMPARE(KeptConnectionCount(), 1);
        QCOMPARE(OpenConnectionCount(), 0);
        QCOMPARE(handleOf(DataConnDefName), first);
        QVERIFY(handleOf(GridConnDefName) != first);
        QCOMPARE(KeptConnectionCount(), 2);

        // Another thread never gets this thread's connection.
        QString other;
        QThread *t = QThread::create([&] { other = handleOf(DataConnDefName); });
        t->start();
        t->wait();
        delete t;
        QVERIFY(!other.isEmpty() && other != first);

        // Two at once on one thread: the second is closed, the first kept.
        {
            DbConnection a(DataConnDefName);
            DbConnection b(DataConnDefName);
            QVERIFY(a.database().connectionName() != b.database().connectionName());
        }
        QCOMPARE(KeptConnectionCount(), 2);

        // A statement left prepared (a query outliving its routine) could hold a read lock.
        {
            std::optional<QSqlQuery> leftOver;
            {
                DbConnection c(DataConnDefName);
                leftOver = c.select("select 1");
            }
            QCOMPARE(KeptConnectionCount(), 1);
        }

        // The same path holding another file, a definition made again, the gate moved.
        const QString file = home.file(DataDbFileName());
        first = handleOf(DataConnDefName);
        QCOMPARE(handleOf(DataConnDefName), first);
        {
            DbConnection c(DataConnDefName);
            c.exec("insert into aa_company(companyid,name) values(7,'old file')");
        }
        QVERIFY(QFile::copy(file, file + ".copy"));
        {
            DbConnection c(DataConnDefName);
            c.exec("delete from aa_company where companyid=7");
        }
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(file + ".copy", file));
        {
            DbConnection c(DataConnDefName);
            QVERIFY(c.database().connectionName() != first);
            QCOMPARE(c.scalar("select name from aa_company where companyid=7").toString(), QStringLiteral("old file"));
        }
        first = handleOf(DataConnDefName);
        DefineConnection(DataConnDefName, file);
        QVERIFY(handleOf(DataConnDefName) != first);
        first = handleOf(DataConnDefName);
        QVERIFY(SuspendConnections(1000));
        QCOMPARE(KeptConnectionCount(), 0);
        ResumeConnections();
        QVERIFY(handleOf(DataConnDefName) != first);

        // A connection past the gate is maintenance work's own: never kept.
        CloseKeptConnections();
        { DbConnection m(DataConnDefName, DbConnection::Gate::Bypass); }
        QCOMPARE(KeptConnectionCount(), 0);
    }

    void closingThePoolsWaitsForOpenConnectionsAndRefusesNewOnes()
    {
        TestHome home;
        TClt_DM1 dm;
        QSemaphore opened, release;
        QThread *worker = QThread::create([&] {
            DbConnection c(DataConnDefName);
            opened.release();
            release.acquire();
        });
        worker->start();
        opened.acquire();

        // A routine still holds its connection: the pause is not granted and nothing refused.
        QVERIFY(!dm.CloseConnectionPools(50));
        QVERIFY(!ConnectionsSuspended());
        { DbConnection stillAllowed(DataConnDefName); }

        release.release();
        QVERIFY(dm.CloseConnectionPools(5000));
        worker->wait();
        delete worker;
        QCOMPARE(OpenConnectionCount(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, DbConnection{DataConnDefName});
        {
            // The maintenance work itself still reaches the file.
            DbConnection maintenance(DataConnDefName, DbConnection::Gate::Bypass);
            QCOMPARE(maintenance.scalar("select count(*) from xt_billconfig").toInt(), 8);
        }

        dm.DefineConnectionPools();   // after a compaction: definitions again, gate open
        DbConnection again(DataConnDefName);
        QCOMPARE(again.scalar("select count(*) from xt_billconfig").toInt(), 8);
    }
};

QTEST_GUILESS_MAIN(TestDataConnection)
#include "tst_dataconnection.moc"
