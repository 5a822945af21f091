/*
 * Writes records to the daily error log and reads them back, checking their layout, appending, the
 * cutting of long messages and writes from several threads at once. Each test makes its own
 * TestHome, so its record count starts from an empty log.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"

#include <QFile>
#include <QTest>
#include <QThread>

class TestErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void recordLayoutAndAppend()
    {
        TestHome home(false);
        Prompts::handlers().now = [] { return QDateTime(QDate(2022, 2, 10), QTime(9, 30, 0)); };
        WriteErrorLog(ErrorCode::Select, "bad(select x)");
        // The short form above leaves the leading fields at 0, -1 and 0; this one passes them
        // itself, which the two records below tell apart.
        WriteErrorLog(0, 7, -1, ErrorCode::UpgradeFirstPass, "second");

        const QString path = home.file("ErrorLog/2022-02-10.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // Each write puts its own UTF-16 byte order mark before its record, so two records mean
        // two marks. The reader has to drop them, or the second record would not start with
        // "opflag".
        QCOMPARE(bytes.count(QByteArray("\xFF\xFE")), 2);

        const QStringList records = ReadErrorLogRecords(path);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0], QStringLiteral("opflag：0\tactid：-1\topid：0\toptime：[2022-02-10 09:30:00]"
                                            "\tcode：A_10000\tmsg：bad(select x)\r\n"));
        QVERIFY(records[1].startsWith(QStringLiteral("opflag：0\tactid：7\topid：-1\t")));
    }

    void longMessageIsCut()
    {
        TestHome home(false);
        WriteErrorLog(ErrorCode::Insert, QString(70000, 'x'));
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), 1);
        // The limit covers the whole record, header included, and the cut must spare the line
        // ending that closes it.
        QVERIFY(records[0].size() <= 65279);
        QVERIFY(records[0].endsWith("\r\n"));
    }

    void threadsNeverInterleave()
    {
        TestHome home(false);
        constexpr int threads = 8, perThread = 50;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop goes on changing it while the threads run.
            workers << QThread::create([t] {
                for (int i = 0; i < perThread; ++i)
                    WriteErrorLog(ErrorCode::Update, QStringLiteral("thread %1 record %2 ").arg(t).arg(i)
                                                         + QString(200, QChar(u'数')));
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            // A QThread must have finished before it is deleted, and all writers must be done
            // before the file is read.
            w->wait();
            delete w;
        }
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), threads * perThread);
        for (const QString &r : records) {
            // Checking both the header and the 200-character tail finds a record torn at either
            // end, even if the total of 400 is right.
            QVERIFY2(r.startsWith("opflag：0\tactid：-1") && r.endsWith(QString(200, QChar(u'数')) + "\r\n"),
                     qPrintable(r.left(80)));
        }
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
