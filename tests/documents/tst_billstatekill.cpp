// A process auditing and un-auditing orders is killed with SIGKILL at random moments; after
// each kill the database must be whole and every state change either all there or not at all.
//
//   TERVOLA_KILL_ROUNDS=N sets the number of kills (a short run by default; scripts/kill-test.sh
//   runs a long one); TERVOLA_SEED=N reproduces a run.
#include "BillFixture.h"
#include "TestSupport.h"

#include "shared/ErrorLog.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <csignal>

using namespace fixture;

namespace {

// Waits for the loop's next line for as long as the loop runs: a slow machine only makes the
// wait longer, and a loop that ended answers false at once (the test's own limit stops a hang).
bool awaitLine(QProcess &loop)
{
    while (!loop.canReadLine()) {
        if (!loop.waitForReadyRead(TestWaitMs) && loop.state() != QProcess::Running)
            return loop.canReadLine();
    }
    return true;
}

} // namespace

class TestBillStateKill : public QObject
{
    Q_OBJECT

private slots:
    void killedMidChangeLeavesWholeChanges()
    {
        useMemoryBackedTempFolder();
        TestHome home;
        const quint32 seed = runSeed();
        const int rounds = runLength("TERVOLA_KILL_ROUNDS", 8);
        qInfo("seed %u (TERVOLA_SEED=%u reproduces the kill moments), %d rounds", seed, seed, rounds);
        QRandomGenerator rng(seed);
        {
            // Every order starts pending; some with an advance, some outsourcing orders with
            // lines taken from sales lines.
            DbConnection c(DataConnDefName);
            c.begin();
            QList<int> companies, lines;
            for (int i = 0; i < 4; ++i)
                companies << addCompany(c, true, i % 2 == 0);
            for (int i = 0; i < 16; ++i) {
                const int order = addOrder(c, true, companies.at(i % 4), 100 + i * 10.25, i % 3 == 0 ? 0 : i * 1.5);
                lines << addSaleLine(c, order) << addSaleLine(c, order);
            }
            for (int i = 0; i < 8; ++i) {
                const int order = addOrder(c, false, companies.at((i % 2) * 2), double(8000 + i * 333) / 100, i % 2 ? 20.2 : 0);
                addOutLine(c, order, lines.at(i * 3));
                addOutLine(c, order, lines.at(i * 3 + 5));
                addOutLine(c, order, 0);
            }
            c.commit();
        }

        int changes = 0;
        for (int round = 0; round < rounds; ++round) {
            QProcess loop;
            loop.start(QStringLiteral(BILLSTATE_LOOP), {home.path(), QString::number(rng.generate())});
            QVERIFY2(loop.waitForStarted(), qPrintable(loop.errorString()));
            QVERIFY2(awaitLine(loop), "the loop ended before it got ready");
            QCOMPARE(loop.readLine().trimmed(), QByteArray("ready"));
            // The kill lands after a few committed changes, somewhere inside a later one.
            int committed = 0;
            for (const int wanted = int(rng.bounded(6)); committed < wanted;) {
                if (loop.canReadLine()) {
                    loop.readLine();
                    ++committed;
                } else {
                    QVERIFY2(awaitLine(loop), "the loop ended before it was killed");
                }
            }
            QThread::usleep(rng.bounded(20000u));
            ::kill(pid_t(loop.processId()), SIGKILL);
            QVERIFY(loop.waitForFinished(-1));
            QCOMPARE(loop.exitStatus(), QProcess::CrashExit);
            changes += committed + int(loop.readAllStandardOutput().count('\n'));
            QVERIFY2(loop.readAllStandardError().isEmpty(), "the loop was refused a change");

            DbConnection c(DataConnDefName);
            QCOMPARE(c.scalar("pragma integrity_check").toString(), QString("ok"));
            const QStringList broken = brokenInvariants(c);
            QVERIFY2(broken.isEmpty(), qPrintable(QString("seed %1 round %2\n").arg(seed).arg(round) + broken.join('\n')));
            for (const bool sale : {true, false}) {
                const QString table = sale ? "ss_sale" : "ot_out", key = sale ? "saleid" : "outid";
                const QString word = sale ? "业务单" : "外协单";
                const QVariant wrong = c.scalar(
                    "select group_concat(" + key + ") from " + table + " t where (select count(*) from xt_log where logflag="
                    + (sale ? "0" : "1") + " and billid=t." + key + " and opcontent='【审核】" + word + "')-(select count(*)"
                    " from xt_log where logflag=" + (sale ? "0" : "1") + " and billid=t." + key + " and opcontent='【反审核】"
                    + word + "')<>(billstate=1)");
                QVERIFY2(wrong.toString().isEmpty(), qPrintable(table + " log rows out of step: " + wrong.toString()));
            }
            for (const QString table : {"ss_sale", "ot_out", "ac_charge", "xt_log", "ss_saledetail", "ot_outdetail", "aa_company"}) {
                const QString key = table.mid(3) + "id";
                const qlonglong counter = c.scalar("select coalesce(max(maxkey),0) from xt_tablekey where tablename=?", {table}).toLongLong();
                const qlonglong largest = c.scalar("select coalesce(max(" + key + "),0) from " + table).toLongLong();
                QVERIFY2(counter >= largest, qPrintable(QString("%1: counter %2 below key %3").arg(table).arg(counter).arg(largest)));
            }
        }
        qInfo("%d changes committed across %d kills", changes, rounds);
        QVERIFY(changes > 0);
        QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(QDate::currentDate())).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBillStateKill)
#include "tst_billstatekill.moc"
