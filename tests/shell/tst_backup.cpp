// The exit backup: its name and folder, a consistent copy while other connections work, the
// day's copy replaced only by a complete new one.
#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shell/Backup.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The tests that run ExitBackup set Prompts::handlers().now to this date, so the 20240301 in the
// expected names, the path from ExitBackupFilePath and ErrorLogFilePath(Day) all refer to the same
// day.
const QDate Day(2024, 3, 1);

// A file that cannot be opened gives an empty array instead of a 32-byte hash, so a copy that
// vanished after its digest was taken compares as changed.
QByteArray Digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The staff names of a database file, read through a definition of its own.
QStringList StaffNames(const QString &file)
{
    const QString name = u"backup_check"_s;
    DefineConnection(name, file);
    DbConnection c(name);
    QStringList names;
    QSqlQuery q = c.select(u"select name from aa_staff order by staffid"_s);
    while (q.next())
        names << q.value(0).toString();
    // SQLite answers a single "ok" for a sound file. Any other answer adds an extra entry, so one
    // comparison of the list checks the rows and the file's integrity together.
    if (c.scalar(u"pragma integrity_check"_s).toString() != u"ok")
        names << u"(damaged)"_s;
    return names;
}

// The insert runs without begin(), so it is committed at once and a backup taken afterwards has to
// contain it.
void AddStaff(int id, const QString &name)
{
    DbConnection c(DataConnDefName);
    c.exec(u"insert into aa_staff (staffid,name) values (%1,'%2')"_s.arg(id).arg(name));
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("latin") << "admin" << "6.3_admin_退出备份_20240301_data.bak";
        QTest::newRow("Chinese stays") << "张三" << "6.3_张三_退出备份_20240301_data.bak";
        // Nine forbidden characters stand between ten letters, and each becomes one underscore.
        QTest::newRow("forbidden characters") << "a/b\\c:d*e?f\"g<h>i|j"
                                              << "6.3_a_b_c_d_e_f_g_h_i_j_退出备份_20240301_data.bak";
        QTest::newRow("control character") << "王\t五" << "6.3_王_五_退出备份_20240301_data.bak";
    }

    void names()
    {
        QFETCH(QString, operatorName);
        QFETCH(QString, fileName);
        TestHome home(false);
        QCOMPARE(BackupFileName(ExitBackupWord, operatorName, Day), fileName);
        QCOMPARE(ExitBackupFilePath(operatorName, Day),
                 home.path() + u"/自动备份数据/"_s + fileName);
        // The two kinds of backup differ only in the word. The replacement works because no
        // operator name in the table contains that word itself.
        QCOMPARE(BackupFileName(ManualBackupWord, operatorName, Day),
                 QString(fileName).replace(u"退出备份"_s, u"手动备份"_s));
    }

    // A long operator name is cut so that the copy, its ".part" and its "-journal" fit the
    // file system's 255 bytes; the cut never splits a character.
    void longOperatorNames_data()
    {
        // Each name is over 255 bytes in UTF-8 before anything is added: 90 x 3 = 270, 300, 80 x 4
        // = 320 and 1 + 70 x 4 = 281. The single "a" of the last row shifts the surrogate pairs by
        // one unit, so a cut that happens to fall between pairs in the row before can land inside
        // one here.
        QTest::addColumn<QString>("operatorName");
        QTest::newRow("90 Chinese characters") << QString(u"张"_s).repeated(90);
        QTest::newRow("300 letters") << QString(300, u'a');
        QTest::newRow("characters beyond the BMP") << QString(u"😀"_s).repeated(80);
        QTest::newRow("mixed") << u"a"_s + QString(u"😀"_s).repeated(70);
    }

    void longOperatorNames()
    {
        QFETCH(QString, operatorName);
        TestHome home;
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(18, 0)); };
        const QString name = BackupFileName(ExitBackupWord, operatorName, Day);
        // The limit counts bytes, not characters, and ".part-journal" is the longest suffix. It
        // takes 13 bytes and the fixed parts of the name 4 + 31, which leaves 207 for the
        // operator, or 69 Chinese characters. The lower bound of 240 catches a cut that throws
        // away far more than it must.
        const QByteArray bytes = QFile::encodeName(name + u".part-journal"_s);
        QVERIFY2(bytes.size() <= 255 && bytes.size() > 240, bytes.constData());
        QVERIFY(name.startsWith(u"6.3_"_s));
        QVERIFY(name.endsWith(u"_退出备份_20240301_data.bak"_s));
        // 4 is the length of "6.3_" and 23 that of the ending from "_退出备份_" on, both in UTF-16
        // units, so what remains is the operator's part.
        const QString kept = name.mid(4, name.size() - 4 - 23);
        QVERIFY(operatorName.startsWith(kept));
        // The prefix check above would still pass with half a surrogate pair at the end, hence
        // this separate check.
        QVERIFY(!kept.back().isHighSurrogate());

        // A real run shows that the file system accepts the shortened name as well as the
        // arithmetic does.
        QVERIFY(ExitBackup(operatorName));
        QCOMPARE(QDir(home.file(ExitBackupFolderName)).entryList(QDir::Files), QStringList{name});
        QCOMPARE(StaffNames(ExitBackupFilePath(operatorName, Day)), QStringList{u"admin"_s});
        QVERIFY(!QFile::exists(ErrorLogFilePath(Day)));
    }

    void copyHoldsTheCommittedRowsWhileAnotherConnectionWrites()
    {
        TestHome home;
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(18, 0)); };
        AddStaff(50, u"已提交"_s);

        // Another connection is in the middle of a write.
        DbConnection writer(DataConnDefName);
        writer.begin();
        writer.exec(u"insert into aa_staff (staffid,name) values (51,'未提交')"_s);

        // The folder does not exist yet, so ExitBackup has to create it.
        QVERIFY(!QDir(home.file(ExitBackupFolderName)).exists());
        QVERIFY(ExitBackup(u"张三"_s));
        // The rollback comes only after the backup, so the transaction stays open during the whole
        // copy. Row 50 must be in the copy and row 51 must not.
        writer.rollback();

        const QString copy = home.file(u"自动备份数据/6.3_张三_退出备份_20240301_data.bak"_s);
        QVERIFY(QFile::exists(copy));
        QCOMPARE(StaffNames(copy), QStringList({u"admin"_s, u"已提交"_s}));
        // Nothing else is left beside it.
        QCOMPARE(QDir(home.file(ExitBackupFolderName)).entryList(QDir::Files),
                 QStringList({u"6.3_张三_退出备份_20240301_data.bak"_s}));
    }

    void theSecondExitOfTheDayReplacesTheFirst()
    {
        TestHome home;
        // The clock stands still, so both exits of admin produce the same file name and the second
        // meets the first one's file.
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(9, 0)); };
        QVERIFY(ExitBackup(u"admin"_s));
        AddStaff(60, u"后来"_s);
        QVERIFY(ExitBackup(u"admin"_s));
        // Another operator the same day has a copy of his own.
        QVERIFY(ExitBackup(u"李四"_s));

        const QDir folder(home.file(ExitBackupFolderName));
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 QStringList({u"6.3_admin_退出备份_20240301_data.bak"_s,
                              u"6.3_李四_退出备份_20240301_data.bak"_s}));
        // The added row proves that the second copy took the place of the first.
        QCOMPARE(StaffNames(folder.filePath(u"6.3_admin_退出备份_20240301_data.bak"_s)),
                 QStringList({u"admin"_s, u"后来"_s}));
    }

    void aFailedCopyKeepsTheEarlierOne()
    {
        TestHome home;
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(9, 0)); };
        QVERIFY(ExitBackup(u"admin"_s));
        const QString copy = ExitBackupFilePath(u"admin"_s, Day);
        const QByteArray before = Digest(copy);

        // The temporary file cannot be made: a folder stands in its place.
        AddStaff(70, u"丢失"_s);
        QVERIFY(QDir().mkpath(copy + u".part"_s));
        QVERIFY(!ExitBackup(u"admin"_s));
        QCOMPARE(Digest(copy), before);
        const QStringList log = ReadErrorLogRecords(ErrorLogFilePath(Day));
        // The log is read before the second failure below, so exactly one record belongs to this
        // one.
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().contains(u"M_10000"_s));

        // A missing database fails the same way.
        QVERIFY(QDir().rmdir(copy + u".part"_s));
        // The folder was removed first, so this failure can only come from the missing database.
        QVERIFY(QFile::remove(home.file(DataDbFileName())));
        QVERIFY(!ExitBackup(u"admin"_s));
        QCOMPARE(Digest(copy), before);
        QVERIFY(!QFile::exists(copy + u".part"_s));
    }

    void aLeftoverPieceIsReplaced()
    {
        TestHome home;
        const QString target = home.file(u"copy.bak"_s);
        QFile piece(target + u".part"_s);
        QVERIFY(piece.open(QIODevice::WriteOnly));
        piece.write("not a database");
        piece.close();
        // An empty string means success. The stale bytes under the ".part" name must neither stop
        // the copy nor end up in it.
        QCOMPARE(BackupDatabase(DataConnDefName, target), QString());
        QCOMPARE(StaffNames(target), QStringList({u"admin"_s}));
        QVERIFY(!QFile::exists(target + u".part"_s));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
