#include "TestSupport.h"

#include "shared/Clt_DM2.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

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
        QCOMPARE(dm.cxImgs_BillStatus.size(), 3);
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

    void scopeExitRollsBackAndRemovesTheConnection()
    {
        TestHome home;
        {
            DbConnection c(DataConnDefName);
            c.begin();
            QVERIFY(c.inTransaction());
            c.exec("insert into aa_company(companyid,name) values(1,'x')");
        }
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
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
        QTest::newRow("missing table") << "select nonsense from nowhere" << "no such table: nowhere";
        QTest::newRow("syntax") << "selec 1" << "syntax error";
        QTest::newRow("key taken") << "insert into aa_staff(staffid,name) values(1,'x')" << "UNIQUE constraint failed";
        QTest::newRow("two statements") << "select 1; select 2" << "multiple statements";
        QTest::newRow("NUL in a literal") << QStringLiteral("select '") + QChar(u'\0') + "x'" << "unrecognized token";
    }

    void failedStatementsCarryTheReason()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        TestHome home;
        DbConnection c(DataConnDefName);
        for (int way = 0; way < 3; ++way) {
            try {
                if (way == 0)
                    c.exec(sql);
                else if (way == 1)
                    c.scalar(sql);
                else
                    c.select(sql);
                QFAIL("no exception");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
                QVERIFY2(!e.message().contains("not an error"), qPrintable(e.message()));
            }
        }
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
