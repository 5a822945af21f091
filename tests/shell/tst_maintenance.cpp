// The tools tab's maintenance: manual backup, restore, compaction and the refresh of the key
// counters and the pinyin codes, driven through the main window's commands and, where the
// data work is the point, through its routines.
#include "platform/Prompts.h"
#include "shared/Clt_DM2.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/Backup.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/Maintenance.h"
#include "shell/WindowOpeners.h"

#include "KeyboardKit.h"
#include "TestSupport.h"
#include "TypedWorkWindows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Fixes the date in the proposed backup name and selects the error log that the tests read back.
const QDate Day(2024, 3, 5);

// Every row of a few tables of a database file, as one text, read through a connection past
// the gate (a restore leaves the gate closed).
QString Content(const QString &file)
{
    const QString name = u"maintenance_check"_s;
    // The name is bound to whichever file the caller passes, so the same check serves the live
    // database and its copies.
    DefineConnection(name, file);
    QString text;
    {
        DbConnection c(name, DbConnection::Gate::Bypass);
        // The order by clauses make two texts comparable however the rows are stored. The remark
        // query has two columns only, so its third field comes out empty.
        for (const char *sql : {"select staffid,name,namecode from aa_staff order by staffid",
                                "select remarkid,name from aa_remark order by remarkid",
                                "select tablename,maxkey from xt_tablekey order by tablename"}) {
            QSqlQuery q = c.select(QString::fromLatin1(sql));
            while (q.next())
                text += q.value(0).toString() + u'|' + q.value(1).toString() + u'|'
                        + q.value(2).toString() + u'\n';
        }
        // The mark makes a damaged file differ from a sound one even when the rows read are the
        // same.
        if (c.scalar(u"pragma integrity_check"_s).toString() != u"ok")
            text += u"(damaged)"_s;
    }
    // Done after the inner block, because a connection must be closed before its name can be
    // removed.
    QSqlDatabase::removeDatabase(name);
    return text;
}

// Rows of about 10 kB each in aa_remark, keys from first on.
QString BulkRemarks(int first, int count)
{
    // The recursive query counts from first to first+count-1: 1000 and 400 give the keys 1000 to
    // 1399. The hex text of 5000 random bytes is 10000 characters long, which is where the size of
    // a row comes from.
    return u"with recursive n(i) as (select %1 union all select i+1 from n where i<%2) "
           u"insert into aa_remark(remarkid,name) select i, hex(randomblob(5000)) from n"_s
        .arg(first)
        .arg(first + count - 1);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Tells whether the connection gate is closed, by trying to open the business database: a closed
// gate throws DbError. A connection that does open is dropped again on return.
bool Refused()
{
    try {
        DbConnection c(DataConnDefName);
        return false;
    } catch (const DbError &) {
        return true;
    }
}

QStringList LogRecords()
{
    return ReadErrorLogRecords(ErrorLogFilePath(Day));
}

} // namespace

// Each test gets its own installation folder, data module and administrator login. The file
// dialogs are stubs that note how they were called and return home->fileAnswer. Some tests run the
// window's commands, others call the routines behind them directly, and many compare the Content
// of a database file before and after. Since a restore ends the program and shuts the connection
// gate, cleanup has to open it again.
class TestMaintenance : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    TClt_DM1 *module = nullptr;
    TFrm_Main *main = nullptr;
    int terminated = 0;
    QStringList saveDialogs; // "caption|default|filter" of every save dialog
    QStringList openDialogs; // "caption|dir|filter" of every open dialog

    // The active idle timer shows that the session's load came through; only then is it meaningful
    // to wait for the remaining workers.
    void openMain()
    {
        main = new TFrm_Main;
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY(main->LockTM->isActive());
        QVERIFY(WaitForAllWorkers(5000));
    }

    // Runs a command and waits until its worker has ended.
    void run(const QString &handler)
    {
        main->RunCommand(handler);
        QVERIFY(WaitForAllWorkers(20000));
        // After a command the window has to be usable again, unless the command ended the program,
        // as a successful restore does.
        QVERIFY(main->isEnabled() || terminated > 0);
    }

private slots:
    void init()
    {
        home = new TestHome;
        module = new TClt_DM1;
        // The program reaches its data module through this global, so it is set before a window is
        // made and cleared again in cleanup.
        Clt_DM1 = module;
        Prompts::handlers().now = [] { return QDateTime(Day, QTime(17, 30)); };
        saveDialogs.clear();
        openDialogs.clear();
        Prompts::handlers().saveFile = [this](QWidget *, const QString &caption, const QString &path,
                                               const QString &filter) {
            // Notes the caption, proposed path and filter before answering. An empty fileAnswer
            // acts as a cancelled dialog, which is the case until a test sets one.
            saveDialogs << caption + u'|' + path + u'|' + filter;
            return home->fileAnswer;
        };
        Prompts::handlers().openFile = [this](QWidget *, const QString &caption, const QString &dir,
                                               const QString &filter) {
            openDialogs << caption + u'|' + dir + u'|' + filter;
            return home->fileAnswer;
        };
        LoginState s;
        s.operatorName = u"张三"_s;
        s.role = AdminRoleText;
        s.staffId = 1;
        ApplyLoginState(s);
        // A login asked for during these tests counts as cancelled, so no real dialog can hold up
        // a run.
        TFrm_Main::SetLoginRunner([](int) { return false; });
        terminated = 0;
        TFrm_Main::SetProgramTerminator([this] { ++terminated; });
        ClearWindowOpeners();
    }

    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(20000));
        delete main;
        main = nullptr;
        TFrm_Main::SetLoginRunner({});
        TFrm_Main::SetProgramTerminator({});
        LoginSucceeded = false;
        delete module;
        module = nullptr;
        Clt_DM1 = nullptr;
        // A successful restore leaves the gate closed on purpose. Without this call the next test
        // could not open its database.
        ResumeConnections();
        delete home;
        home = nullptr;
    }

    void refusedToolsStartNothing()
    {
        openMain();
        // The window was opened by an administrator and the role is lowered only now, so the
        // refusal has to come from a check made when the command runs.
        LoginState s = CurrentLoginState();
        s.role = OtherRoleText;
        s.rights = u"0103102"_s;
        ApplyLoginState(s);
        for (const char *handler : {"B_T_BfsjClick", "B_T_HfsjClick", "B_T_YssjClick"})
            run(QString::fromLatin1(handler));
        QCOMPARE(home->infos.size(), 3);
        for (const QString &text : home->infos)
            QVERIFY2(text.startsWith(u"操作被阻止！"_s), qPrintable(text));
        QVERIFY(home->infos[2].contains(u"数据压缩"_s));
        // The right is checked before anything else: no file dialog, no question and no closing of
        // the gate came first.
        QVERIFY(saveDialogs.isEmpty() && openDialogs.isEmpty() && home->questions.isEmpty());
        QVERIFY(!ConnectionsSuspended());
    }

    // ---- Manual backup ------------------------------------------------------------------------

    void backupCancelledWritesNothing()
    {
        openMain();
        run(u"B_T_BfsjClick"_s);
        // The proposed name is made of the version, the operator, the kind of backup and the
        // stubbed date.
        QCOMPARE(saveDialogs, QStringList{u"备份数据|6.3_张三_手动备份_20240305_data.bak|"_s
                                          + BackupFileFilter});
        QCOMPARE(BackupFileFilter, u"备份文件 (*.bak *.BAK)"_s);
        QVERIFY(home->infos.isEmpty());
        // Neither a finished copy nor a temporary one may be left behind after a cancelled dialog.
        QCOMPARE(QDir(home->path()).entryList({u"*.bak"_s, u"*.part"_s}, QDir::Files), QStringList());
    }

    void backupReplacesAnExistingFile()
    {
        openMain();
        // The file exists already and ends in capitals. The name is used as chosen, without
        // another suffix being added.
        const QString target = home->file(u"copy.BAK"_s);
        WriteFile(target, "an older file of that name");
        // A row written just before the backup shows that the copy holds the current data and not
        // an earlier state.
        ExecData({u"insert into aa_staff(staffid,name) values(70,'备份前')"_s});
        home->fileAnswer = target;
        run(u"B_T_BfsjClick"_s);
        QCOMPARE(home->infos, QStringList{BackupDoneText});
        // Compared by rows, not by bytes, because a sound copy need not match its source byte for
        // byte.
        QCOMPARE(Content(target), Content(home->file(DataDbFileName())));
        QVERIFY(Content(target).contains(u"备份前"_s));
        QVERIFY(!QFile::exists(target + u".part"_s));
        QVERIFY(LogRecords().isEmpty());
    }

    void aFailedBackupKeepsTheOldFile()
    {
        openMain();
        const QString target = home->file(u"keep.bak"_s);
        WriteFile(target, "the old copy");
        // A folder where the copy's temporary file must go.
        QVERIFY(QDir().mkpath(target + u".part"_s));
        home->fileAnswer = target;
        run(u"B_T_BfsjClick"_s);
        QCOMPARE(home->infos.size(), 1);
        // The message is the fixed text followed by a line break and the reason, so only its
        // beginning can be compared.
        QVERIFY2(home->infos[0].startsWith(BackupFailedText + u"\n"_s), qPrintable(home->infos[0]));
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The new copy is written under the .part name first, so a failure there leaves the
        // existing file byte for byte as it was.
        QCOMPARE(old.readAll(), QByteArray("the old copy"));
        const QStringList records = LogRecords();
        QCOMPARE(records.size(), 1);
        QVERIFY(records[0].contains(u"M_10000"_s));

        // The business database itself is never a backup's target.
        home->infos.clear();
        // Choosing the live file itself must end in the failure message, with the rows unchanged
        // and the gate open.
        home->fileAnswer = home->file(DataDbFileName());
        const QString before = Content(home->fileAnswer);
        run(u"B_T_BfsjClick"_s);
        QCOMPARE(home->infos.size(), 1);
        QVERIFY(home->infos[0].startsWith(BackupFailedText));
        QCOMPARE(Content(home->fileAnswer), before);
        QVERIFY(!Refused());
    }

    // Links planted in the installation's folders, where a backup writes its copy and where it
    // renames it to: a link is replaced, never written through, and nothing outside changes.
    void backupsNeverWriteThroughLinks_data()
    {
        QTest::addColumn<bool>("exitBackup");
        QTest::addColumn<QString>("suffix");   // where the link stands: "" the target, ".part" the copy
        QTest::addColumn<bool>("dangling");
        // Two kinds of backup, two places for the link and two kinds of link give eight rows.
        for (const bool exitBackup : {false, true})
            for (const QString &suffix : {u""_s, u".part"_s})
                for (const bool dangling : {true, false})
                    QTest::addRow("%s backup, %s link at the %s", exitBackup ? "exit" : "manual",
                                  dangling ? "dangling" : "outside file",
                                  suffix.isEmpty() ? "target" : "temporary name")
                        << exitBackup << suffix << dangling;
    }

    void backupsNeverWriteThroughLinks()
    {
        QFETCH(bool, exitBackup);
        QFETCH(QString, suffix);
        QFETCH(bool, dangling);
        QTemporaryDir outside;
        // Only kept.txt exists. A link to made.bak therefore points at nothing, and writing
        // through it would create that file outside the installation.
        const QString kept = outside.filePath(u"kept.txt"_s), made = outside.filePath(u"made.bak"_s);
        WriteFile(kept, "outside, untouched");
        const QString target = exitBackup ? ExitBackupFilePath(u"张三"_s, Day) : home->file(u"manual.bak"_s);
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QVERIFY(QFile::link(dangling ? made : kept, target + suffix));

        // The exit backup is called without a window and reports success by its return value; the
        // manual one goes through the command and its dialog.
        if (exitBackup) {
            QVERIFY(ExitBackup(u"张三"_s));
        } else {
            openMain();
            home->fileAnswer = target;
            run(u"B_T_BfsjClick"_s);
            QCOMPARE(home->infos, QStringList{BackupDoneText});
        }
        // The copy stands where the link stood (or beside it), a file of its own.
        QVERIFY(!QFileInfo(target).isSymLink());
        QVERIFY(QFileInfo(target).isFile());
        QCOMPARE(Content(target), Content(home->file(DataDbFileName())));
        QVERIFY(!QFileInfo(target + u".part"_s).isSymLink());
        // Hidden and system entries are listed as well, so that a stray file or link would not
        // escape the check.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                 QStringList{u"kept.txt"_s});
        QFile k(kept);
        QVERIFY(k.open(QIODevice::ReadOnly));
        QCOMPARE(k.readAll(), QByteArray("outside, untouched"));
    }

    // ---- Restore ------------------------------------------------------------------------------

    void restoreRefusedOrCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("confirmed");
        // Names one of the files prepared in the test itself; nosuch.bak is never made, and an
        // empty name acts as a cancelled dialog.
        QTest::addColumn<QString>("file");    // what the open dialog answers
        QTest::addColumn<QString>("message"); // empty: nothing shown
        QTest::newRow("cancelled at the question") << false << "good.bak" << "";
        QTest::newRow("dialog cancelled") << true << "" << "";
        // A file that does not exist changes nothing and shows no message, just like a cancelled
        // dialog.
        QTest::newRow("missing name") << true << "nosuch.bak" << "";
        QTest::newRow("not a database") << true << "text.bak" << NotABackupText;
        QTest::newRow("without dbver") << true << "nodbver.bak" << NotABackupText;
        QTest::newRow("cut short") << true << "short.bak" << NotABackupText;
        // Both versions named: the backup's, then the program's.
        QTest::newRow("newer version")
            << true << "newer.bak"
            << u"所选备份的数据版本（%1）高于本程序的数据版本（%2），不能恢复！请先升级程序。"_s.arg(DbSchemaVersion + 1)
                   .arg(DbSchemaVersion);
        // The value is 1a, so a conversion that accepted the leading digit would take it for
        // version 1.
        QTest::newRow("version not a number") << true << "oddver.bak" << NotABackupText;
        QTest::newRow("negative version") << true << "negver.bak" << NotABackupText;
        QTest::newRow("version 0") << true << "zerover.bak" << NotABackupText;
        // The number exceeds the 2147483647 an int can hold, yet it must be reported as a newer
        // version and not as an unreadable one. The row is written with a leading blank, which the
        // message no longer shows.
        QTest::newRow("version beyond an int")
            << true << "hugever.bak"
            << u"所选备份的数据版本（99999999999）高于本程序的数据版本（%1），不能恢复！请先升级程序。"_s.arg(DbSchemaVersion);
    }

    void restoreRefusedOrCancelledChangesNothing()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, file);
        QFETCH(QString, message);
        openMain();
        // The test backups are made with the program's own routine, whose empty return text means
        // success, and are spoiled afterwards one by one.
        QVERIFY(BackupBusinessDatabase(home->file(u"good.bak"_s)).isEmpty());
        QVERIFY(BackupBusinessDatabase(home->file(u"nodbver.bak"_s)).isEmpty());
        {
            // The inner block closes the connection, so the change is complete in the file before
            // the restore examines it.
            DefineConnection(u"nodbver"_s, home->file(u"nodbver.bak"_s));
            DbConnection c(u"nodbver"_s);
            c.exec(u"delete from xt_accountset where cfgkey='dbver'"_s);
        }
        // Backups of other schema versions.
        for (const auto &[name, version] : {std::pair(u"newer"_s, QString::number(DbSchemaVersion + 1)),
                                            std::pair(u"oddver"_s, u"1a"_s), std::pair(u"negver"_s, u"-2"_s),
                                            std::pair(u"zerover"_s, u"0"_s), std::pair(u"hugever"_s, u" 99999999999"_s)}) {
            const QString path = home->file(name + u".bak"_s);
            QVERIFY(BackupBusinessDatabase(path).isEmpty());
            DefineConnection(name, path);
            DbConnection c(name);
            c.exec(u"update xt_accountset set cfgvalues=? where cfgkey='dbver'"_s, {version});
        }
        {
            QFile text(home->file(u"text.bak"_s));
            QVERIFY(text.open(QIODevice::WriteOnly));
            // 22 bytes repeated 2000 times make 44000, so the file is refused for its content and
            // not for being too small.
            text.write(QByteArray("not a database at all\n").repeated(2000));
            QFile good(home->file(u"good.bak"_s));
            QVERIFY(good.open(QIODevice::ReadOnly));
            QFile cut(home->file(u"short.bak"_s));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            // Half of a good backup still starts with a valid header, so reading the header alone
            // would not reveal the loss.
            cut.write(good.read(good.size() / 2));
        }
        // Added after all the backups were made, so a restore that went through by mistake would
        // lose this row and show in the comparison.
        ExecData({u"insert into aa_staff(staffid,name) values(71,'恢复前')"_s});
        const QString before = Content(home->file(DataDbFileName()));

        home->answers = {confirmed};
        home->fileAnswer = file.isEmpty() ? QString() : home->file(file);
        run(u"B_T_HfsjClick"_s);
        QCOMPARE(home->questions, QStringList{RestoreQuestionText});
        // The question comes first; without a yes the file dialog is not opened at all.
        QCOMPARE(openDialogs.size(), confirmed ? 1 : 0);
        if (confirmed)
            QCOMPARE(openDialogs[0], u"恢复数据||"_s + BackupFileFilter);
        QCOMPARE(home->infos, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(terminated, 0);
        QVERIFY(!main->ExitStarted());
        QVERIFY(!Refused());
        QVERIFY(main->LockTM->isActive());
        QCOMPARE(Content(home->file(DataDbFileName())), before);
        // A file that was refused is an answer to the user, not an error, so nothing goes into the
        // log.
        QVERIFY(LogRecords().isEmpty());
    }

    void restoreFromAGoodBackupEndsTheProgram()
    {
        openMain();
        ExecData({u"insert into aa_staff(staffid,name) values(72,'备份里有')"_s});
        const QString backup = home->file(u"good.bak"_s);
        QVERIFY(BackupBusinessDatabase(backup).isEmpty());
        const QString backedUp = Content(backup);
        // Row 72 now exists only in the backup and row 73 only in the live file, so the content
        // shows which of the two is in place.
        ExecData({u"delete from aa_staff where staffid=72"_s,
                  u"insert into aa_staff(staffid,name) values(73,'备份后加的')"_s});

        home->fileAnswer = backup;
        run(u"B_T_HfsjClick"_s);
        QCOMPARE(home->infos, QStringList{RestoreDoneText});
        // The done message is shown before the program ends, and the end itself is awaited because
        // it follows later.
        QTRY_COMPARE(terminated, 1);
        QVERIFY(main->ExitStarted());
        QVERIFY(!main->isEnabled());
        // No exit question, no exit backup, and nothing may open the restored file.
        QCOMPARE(home->questions, QStringList{RestoreQuestionText});
        // An exit backup at this point would have to open the file just restored, so even its
        // folder must be absent.
        QVERIFY(!QDir(ExitBackupFolder()).exists());
        QVERIFY(Refused());
        QCOMPARE(Content(home->file(DataDbFileName())), backedUp);
        // Commands and the close do nothing any more.
        main->RunCommand(u"B_T_BfsjClick"_s);
        // ExitStarted is already set, so neither the command nor the close may ask or start
        // anything a second time.
        main->close();
        QVERIFY(saveDialogs.isEmpty());
        QCOMPARE(home->questions.size(), 1);
        QVERIFY(LogRecords().isEmpty());
    }

    // A window holding typed work asks before the restore starts, since the program ends
    // after it: 否 restores nothing, 是 restores and ends.
    void restoreAsksForTypedWorkFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("否") << false;
        QTest::newRow("是") << true;
    }
    void restoreAsksForTypedWorkFirst()
    {
        QFETCH(bool, answer);
        RegisterChildOpener(u"TFrm_AA_CustomerList"_s,
                            [](QWidget *) { return new TypedChildForm(u"客户目录"_s); });
        openMain();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->RunCommand(u"B_B_CustomerListClick"_s);
        QMdiSubWindow *sub = main->FindChildWindow(u"客户目录"_s);
        QVERIFY(sub);
        // The cast holds because the opener registered above makes exactly this class for that
        // caption.
        auto *form = static_cast<TypedChildForm *>(sub->widget());
        form->box->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(form->box));
        Type(u"未存"_s);
        ExecData({u"insert into aa_staff(staffid,name) values(72,'备份里有')"_s});
        const QString backup = home->file(u"good.bak"_s);
        QVERIFY(BackupBusinessDatabase(backup).isEmpty());
        // With row 72 in the backup but no longer in the live file, a restore in spite of the
        // answer no would be seen.
        ExecData({u"delete from aa_staff where staffid=72"_s});
        const QString before = Content(home->file(DataDbFileName()));

        home->fileAnswer = backup;
        // The first answer goes to the restore question, the second to the one about typed work.
        home->answers = {true, answer};
        run(u"B_T_HfsjClick"_s);
        QCOMPARE(home->questions, QStringList({RestoreQuestionText, DiscardUnsavedText}));
        // The default button keeps the typed work, so a hasty Enter does not throw it away.
        QCOMPARE(home->questionDefaults.last(), Prompts::Answer::No);
        if (!answer) {
            QCOMPARE(home->infos, QStringList());
            QCOMPARE(terminated, 0);
            QVERIFY(!main->ExitStarted());
            // Cancelling at the second question must leave a complete session, with the idle lock
            // running and the text still in its box.
            QVERIFY(main->LockTM->isActive());
            QCOMPARE(Content(home->file(DataDbFileName())), before);
            QCOMPARE(form->box->text(), u"未存"_s);
            return;
        }
        QCOMPARE(home->infos, QStringList{RestoreDoneText});
        QTRY_COMPARE(terminated, 1);
        QCOMPARE(Content(home->file(DataDbFileName())), Content(backup));
    }

    // A backup taken before the schema's last change (its "dbver" and objects those of the
    // version before) is restored as it is and upgraded by the next start's login, its
    // documents kept; also where its "dbver" row has another type than the internal one.
    void anOlderBackupIsUpgradedAtTheNextLogin_data()
    {
        // Both rows must end the same way: the upgrade has to find the version by its key,
        // whatever the row's typeflag says.
        QTest::addColumn<int>("typeflag");
        QTest::newRow("internal row") << 1;
        QTest::newRow("row of another type") << 0;
    }
    void anOlderBackupIsUpgradedAtTheNextLogin()
    {
        QFETCH(int, typeflag);
        openMain();
        // One sale with its detail line and one charge, tied by fixed ids, stand for the documents
        // that have to survive the restore and the upgrade.
        ExecData({u"insert into ss_sale(saleid,billcode,billdate,companyid,factamt,totalamt,totalqty) "
                  "values(501,'XS20240101001','2024-01-01',1,120,120,2)"_s,
                  u"insert into ss_saledetail(saledetailid,saleid,name,qty,price,amt) values(601,501,'喷绘布',2,60,120)"_s,
                  u"insert into ac_charge(chargeid,billcode,billdate,s_amt) values(701,'SK20240101001','2024-01-01',50)"_s});
        // Joins the three kinds of document into one text, for example 601 501 喷绘布 120 for the
        // detail line, so that a single comparison covers them all.
        const QString documents = u"select group_concat(row, '|') from ("
                                  "select saleid||' '||billcode||' '||factamt as row from ss_sale"
                                  " union all select saledetailid||' '||saleid||' '||name||' '||amt from ss_saledetail"
                                  " union all select chargeid||' '||billcode||' '||s_amt from ac_charge)"_s;
        // Finds the indexes that version 2 added by the rtrim call in their definition, so the
        // test needs no list of names.
        const QString numberIndexes =
            u"select count(*) from sqlite_master where type='index' and sql like '%rtrim(%'"_s;
        const QString shownDocuments = DataScalar(documents).toString();
        QVERIFY(shownDocuments.contains(u"601 501 喷绘布 120"_s));
        const int indexes = DataScalar(numberIndexes).toInt();
        // The fixed number guards the query itself: should it match nothing, the later comparison
        // of 0 with 0 would prove nothing. A further index of this kind changes the number.
        QCOMPARE(indexes, 13);

        // The backup made a version-1 database: its dbver, and without what version 2 added.
        const QString backup = home->file(u"6.3_张三_手动备份_20240101_data.bak"_s);
        QVERIFY(BackupBusinessDatabase(backup).isEmpty());
        {
            DefineConnection(u"older"_s, backup);
            DbConnection c(u"older"_s);
            QStringList drops;
            // The names are gathered first and the query is finished before the drops, because
            // SQLite refuses to drop an index while a statement is still reading on the
            // connection.
            QSqlQuery q = c.select(u"select name from sqlite_master where type='index' and sql like '%rtrim(%'"_s);
            while (q.next())
                drops << u"drop index "_s + q.value(0).toString();
            q.finish();
            for (const QString &sql : std::as_const(drops))
                c.exec(sql);
            c.exec(u"update xt_accountset set cfgvalues='1',typeflag=? where cfgkey='dbver'"_s, {typeflag});
        }
        // Empties the live tables, so the documents found at the end can only have come from the
        // backup.
        ExecData({u"delete from ss_saledetail"_s, u"delete from ss_sale"_s, u"delete from ac_charge"_s});

        home->fileAnswer = backup;
        run(u"B_T_HfsjClick"_s);
        QCOMPARE(home->infos, QStringList{RestoreDoneText});
        QTRY_COMPARE(terminated, 1);
        QVERIFY(WaitForAllWorkers(20000));
        delete main;
        main = nullptr;

        // The next start: a data module of its own, then the start-up login.
        delete module;
        // The module is made anew, as in a fresh start, so nothing remembered from before the
        // restore can hide the old version.
        module = new TClt_DM1;
        Clt_DM1 = module;
        // The restore itself must not upgrade anything: the version is still 1 and the indexes are
        // still absent.
        QCOMPARE(DataScalar(u"select cfgvalues from xt_accountset where cfgkey='dbver'"_s).toString(), u"1"_s);
        QCOMPARE(DataScalar(numberIndexes).toInt(), 0);
        {
            TFrm_Clt_LoginUser dialog;
            // In this mode the dialog upgrades the database once it is shown; no name or password
            // has to be entered for it.
            dialog.LoginMode = LoginMode::Startup;
            dialog.show();
            QTRY_COMPARE(DataScalar(u"select cfgvalues from xt_accountset where cfgkey='dbver'"_s).toString(),
                         QString::number(DbSchemaVersion));
            // The version may be written while the worker is still busy. The dialog is left only
            // when it is usable again and has no worker of its own.
            QTRY_VERIFY(dialog.isEnabled() && RunningWorkerCount(&dialog) == 0);
            dialog.reject();
        }
        // As many indexes as before the backup was aged, so the upgrade made every one that was
        // dropped.
        QCOMPARE(DataScalar(numberIndexes).toInt(), indexes);
        QCOMPARE(DataScalar(documents).toString(), shownDocuments);
        QCOMPARE(DataScalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        QVERIFY(LogRecords().isEmpty());
    }

    void restoreWhileAConnectionStaysOpenGoesOn()
    {
        openMain();
        const QString backup = home->file(u"good.bak"_s);
        QVERIFY(BackupBusinessDatabase(backup).isEmpty());
        ExecData({u"insert into aa_staff(staffid,name) values(74,'留下')"_s});
        const QString before = Content(home->file(DataDbFileName()));
        // Shortens the wait for other connections to 50 ms, since this test holds one open on
        // purpose and the restore has to give up.
        main->ConnectionCloseTimeoutMs = 50;
        {
            DbConnection other(DataConnDefName);
            home->fileAnswer = backup;
            main->RunCommand(u"B_T_HfsjClick"_s);
            // Awaited inside the block, while the connection is still open; once it closed, the
            // restore could go through.
            QTRY_COMPARE(home->infos, QStringList{RestoreFailedText});
        }
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(main->isEnabled());
        QCOMPARE(terminated, 0);
        // A restore that gives up has to open the gate again, or the running program could no
        // longer reach its data.
        QVERIFY(!Refused());
        QVERIFY(main->LockTM->isActive());
        QCOMPARE(Content(home->file(DataDbFileName())), before);
        QCOMPARE(LogRecords().size(), 1);
    }

    void aRestoreFailingHalfWayLeavesTheDatabase()
    {
        // A backup of several steps' worth of pages.
        ExecData({BulkRemarks(1000, 400)});
        const QString backup = home->file(u"large.bak"_s);
        QVERIFY(BackupBusinessDatabase(backup).isEmpty());
        ExecData({u"delete from aa_remark"_s,
                  u"insert into aa_staff(staffid,name) values(75,'现在的')"_s});
        const QString before = Content(home->file(DataDbFileName()));

        int steps = 0;
        // The callback is called between the steps of the copy with the pages done and the total.
        // Throwing from it imitates a failure in the middle.
        const RestoreResult result = RestoreBusinessDatabase(backup, 1000, [&](int done, int total) {
            ++steps;
            // Strictly between nothing and everything, so the failure really strikes while the
            // database is partly overwritten.
            QVERIFY(done > 0 && done < total);
            throw std::runtime_error("disk pulled out");
        });
        QCOMPARE(result, RestoreResult::Failed);
        QCOMPARE(steps, 1);
        QVERIFY(!Refused());
        // The pages already copied have to be undone: the content is that of before the restore,
        // and not a mixture.
        QCOMPARE(Content(home->file(DataDbFileName())), before);
        const QStringList records = LogRecords();
        QCOMPARE(records.size(), 1);
        QVERIFY(records[0].contains(u"M_10001"_s) && records[0].contains(u"disk pulled out"_s));

        // The same backup restored whole.
        QCOMPARE(RestoreBusinessDatabase(backup, 1000), RestoreResult::Restored);
        // After success the gate stays closed, in contrast to the failed attempt above.
        QVERIFY(Refused());
        QCOMPARE(Content(home->file(DataDbFileName())), Content(backup));
    }

    // ---- Compaction ---------------------------------------------------------------------------

    void compactionShrinksAndKeepsEveryRow_data()
    {
        QTest::addColumn<bool>("lockOn");
        // The state of the timer before the compaction has to come back after it; switching it on
        // in any case would fail the second row.
        QTest::newRow("idle lock on") << true;
        QTest::newRow("idle lock off") << false;
    }

    void compactionShrinksAndKeepsEveryRow()
    {
        QFETCH(bool, lockOn);
        openMain();
        // SQLite keeps the pages of deleted rows in the file for later use, so about 6 MB remain
        // with only three remarks left. That is the space the compaction can win back.
        ExecData({BulkRemarks(1, 600), u"delete from aa_remark where remarkid>3"_s});
        const QString file = home->file(DataDbFileName());
        const QString before = Content(file);
        const qint64 sizeBefore = QFileInfo(file).size();
        if (!lockOn)
            main->LockTM->stop();

        // An open connection holds the compaction until it is closed: meanwhile the window
        // waits behind the wait window, the idle lock off.
        auto *holder = new DbConnection(DataConnDefName);
        main->RunCommand(u"B_T_YssjClick"_s);
        // The command returns while its worker is still waiting, so the disabled window and the
        // closed gate are polled for.
        QTRY_VERIFY(!main->isEnabled());
        QTRY_VERIFY(ConnectionsSuspended());
        QVERIFY(!main->LockTM->isActive());
        // Frees the last open connection, on which the compaction goes ahead.
        delete holder;
        QVERIFY(WaitForAllWorkers(20000));

        QCOMPARE(home->infos, QStringList{CompactionDoneText});
        QVERIFY(main->isEnabled());
        QCOMPARE(main->LockTM->isActive(), lockOn);
        // A quarter is a wide margin: almost all of the file was free space, and the exact size of
        // the result does not matter.
        QVERIFY2(QFileInfo(file).size() < sizeBefore / 4,
                 qPrintable(u"%1 -> %2"_s.arg(sizeBefore).arg(QFileInfo(file).size())));
        QCOMPARE(Content(file), before);
        QVERIFY(!Refused());
        QVERIFY(LogRecords().isEmpty());
        // Nothing is left beside the database.
        QCOMPARE(QDir(home->path()).entryList({u"TP_datacfg*"_s}, QDir::Files),
                 QStringList{DataDbFileName()});
    }

    void compactionAgainstAnOpenWriteFails()
    {
        openMain();
        // Keeps the wait short, as the writer below does not close before the compaction has given
        // up.
        main->ConnectionCloseTimeoutMs = 50;
        const QString before = Content(home->file(DataDbFileName()));
        {
            DbConnection writer(DataConnDefName);
            // The transaction stays open across the whole attempt, so the file is both in use and
            // half way through a change.
            writer.begin();
            writer.exec(u"insert into aa_staff(staffid,name) values(76,'写到一半')"_s);
            main->RunCommand(u"B_T_YssjClick"_s);
            QTRY_COMPARE(home->infos, QStringList{CompactionFailedText});
            // Checked while the writer is still open: the gate is usable again as soon as the
            // failure is reported.
            QVERIFY(!Refused());
            // The commit has to succeed, which shows that the failed compaction did not disturb a
            // write in progress.
            writer.commit();
        }
        QVERIFY(WaitForAllWorkers(5000));
        QVERIFY(main->isEnabled());
        QVERIFY(main->LockTM->isActive());
        QVERIFY(Content(home->file(DataDbFileName())).contains(u"写到一半"_s));
        QVERIFY(before != Content(home->file(DataDbFileName())));
        QCOMPARE(LogRecords().size(), 1);
        QVERIFY(LogRecords()[0].contains(u"M_10002"_s));
        // A later run with the connection gone succeeds.
        QCOMPARE(CompactDataFile(1000), CompactionDoneText);
    }

    // ---- Key and pinyin refresh ---------------------------------------------------------------

    void keyRefresh()
    {
        // The expected counters follow from these rows: aa_unit has keys up to 5 and counter 2, so
        // it becomes 5; aa_department has key 3 and counter 10, so it stays; ss_sale has no
        // counter and gets 7, the larger of its keys.
        ExecData({
            // Counter behind the rows (raised), ahead of them (kept), missing (made).
            u"insert into aa_unit(unitid,name) values(1,'个'),(5,'米')"_s,
            u"insert into xt_tablekey(tablename,maxkey) values('aa_unit',2)"_s,
            u"insert into aa_department(departmentid,name) values(3,'设计部')"_s,
            u"insert into xt_tablekey(tablename,maxkey) values('aa_department',10)"_s,
            u"insert into ss_sale(saleid) values(7),(4)"_s,
            // Skipped tables and other prefixes keep what they have.
            u"create table xt_gridcfg(gridcfgid integer primary key, name text)"_s,
            u"insert into xt_gridcfg values(9,'x')"_s,
            u"insert into aa_stafflvcfg(stafflvcfgid) values(30)"_s,
            u"create table zz_misc(miscid integer primary key)"_s,
            u"insert into zz_misc values(40)"_s,
        });
        // An empty text means success; a failure would return the message to show.
        QCOMPARE(RefreshKeysOrCodes(RefreshKeys), QString());
        const auto counter = [](const QString &table) {
            return DataScalar(u"select maxkey from xt_tablekey where tablename='%1'"_s.arg(table));
        };
        QCOMPARE(counter(u"aa_unit"_s).toInt(), 5);
        QCOMPARE(counter(u"aa_department"_s).toInt(), 10);
        QCOMPARE(counter(u"ss_sale"_s).toInt(), 7);
        // Compared as a variant and not through toInt, because a counter that was never made would
        // turn into 0 as well.
        QCOMPARE(counter(u"aa_texture"_s), QVariant(0));    // empty: made at 0
        QCOMPARE(counter(u"aa_staff"_s).toInt(), 1);
        QCOMPARE(counter(u"xt_userinfo"_s).toInt(), 1);
        // A null means that no row was made. The counter table itself and the tables that are
        // skipped must not get one.
        QVERIFY(counter(u"xt_tablekey"_s).isNull());
        QVERIFY(counter(u"xt_gridcfg"_s).isNull());
        QVERIFY(counter(u"aa_stafflvcfg"_s).isNull());
        QVERIFY(counter(u"zz_misc"_s).isNull());
        // Every table of the families has its counter.
        QCOMPARE(DataScalar(u"select count(*) from sqlite_schema where type='table' and "
                            u"substr(name,1,3) in ('aa_','ac_','pr_','sm_','ss_','ot_','xt_','re_') "
                            u"and name not in ('xt_tablekey','xt_gridcfg','aa_stafflvcfg') and name not in "
                            u"(select tablename from xt_tablekey)"_s).toInt(), 0);
        // The next key follows on.
        QCOMPARE(NextTableKey(u"aa_unit"_s), 6);
        QVERIFY(LogRecords().isEmpty());
    }

    void nameCodeRefresh()
    {
        // The rows cover Chinese mixed with Latin letters, an apostrophe, a missing code, an empty
        // name, a code that is already right and a null name with an old code.
        ExecData({
            u"insert into aa_staff(staffid,name,namecode) values(80,'广告ABC公司','X'),"
            u"(81,'O''Brien设计',NULL),(82,'',NULL),(83,'张三','ZS'),(84,NULL,'X')"_s,
            u"insert into aa_goodscprice(goodscpriceid,goodsid,companyid) values(1,1,1)"_s,
            // A "name" outside the "aa_" tables is not a master-data name.
            u"create table ss_note(noteid integer primary key, name text, namecode text)"_s,
            u"insert into ss_note values(1,'张三','old')"_s,
        });
        // Taken beforehand to show at the end that a refresh of codes leaves the key counters
        // alone.
        const int counters = DataScalar(u"select count(*) from xt_tablekey"_s).toInt();
        QCOMPARE(RefreshKeysOrCodes(RefreshNameCodes), QString());
        const auto code = [](int id) {
            return DataScalar(u"select namecode from aa_staff where staffid=%1"_s.arg(id)).toString();
        };
        QCOMPARE(code(1), u"admin"_s);
        // Each Chinese character gives the first letter of its pinyin and Latin letters stay as
        // they are: 广告 is GG, ABC is kept and 公司 is GS.
        QCOMPARE(code(80), u"GGABCGS"_s);
        // The apostrophe is doubled in the insert only. It has to pass through the update
        // unharmed, with SJ added for 设计.
        QCOMPARE(code(81), u"O'BrienSJ"_s);
        // A name without initials leaves no code.
        QVERIFY(DataScalar(u"select namecode from aa_staff where staffid=82"_s).isNull());
        // The old code X has to go, since a null name has nothing to derive a code from.
        QVERIFY(DataScalar(u"select namecode from aa_staff where staffid=84"_s).isNull());
        QCOMPARE(code(83), u"ZS"_s);
        QCOMPARE(DataScalar(u"select namecode from ss_note"_s).toString(), u"old"_s);
        // Empty tables and the counters are untouched.
        QCOMPARE(DataScalar(u"select count(*) from aa_unit"_s).toInt(), 0);
        QCOMPARE(DataScalar(u"select count(*) from xt_tablekey"_s).toInt(), counters);
    }

    void aTableBreakingTheKeyRuleFailsTheWholeRun_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("table");
        // The key column has to be the table's name without its prefix, followed by id, as unitid
        // in aa_unit. Here it is id alone, where the rule asks for oddid.
        QTest::newRow("keys") << int(RefreshKeys) << "create table re_odd(id integer primary key)";
        QTest::newRow("codes") << int(RefreshNameCodes)
                               << "create table aa_odd(oddkey integer primary key, name text, namecode text)";
    }

    void aTableBreakingTheKeyRuleFailsTheWholeRun()
    {
        QFETCH(int, mode);
        QFETCH(QString, table);
        // aa_unit obeys the rule and would change in either mode: its counter from 2 to 9, or its
        // empty code to PFM. It must stay as it is because another table fails.
        ExecData({u"insert into aa_unit(unitid,name,namecode) values(9,'平方米','')"_s,
                  u"insert into xt_tablekey(tablename,maxkey) values('aa_unit',2)"_s, table});
        // Content does not read aa_unit, and it shows counters only row by row, so the unit's code
        // is added here to make a partial run visible in both modes.
        const QString before = Content(home->file(DataDbFileName()))
                               + DataScalar(u"select group_concat(tablename||maxkey) from xt_tablekey"_s).toString()
                               + DataScalar(u"select namecode from aa_unit"_s).toString();
        QCOMPARE(RefreshKeysOrCodes(mode), RefreshFailedText);
        QCOMPARE(Content(home->file(DataDbFileName()))
                     + DataScalar(u"select group_concat(tablename||maxkey) from xt_tablekey"_s).toString()
                     + DataScalar(u"select namecode from aa_unit"_s).toString(),
                 before);
        const QStringList records = LogRecords();
        // One record for the run as a whole, however many tables were handled before the failure.
        QCOMPARE(records.size(), 1);
        QVERIFY(records[0].contains(u"M_10003"_s));
    }

    void refreshCommands_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("message");
        // Mode 0 refreshes the key counters and mode 1 the pinyin codes; the two menu commands
        // differ in nothing else here.
        QTest::newRow("刷新主键值") << "B_T_SxzjzClick" << 0 << false << RefreshDoneText;
        QTest::newRow("刷新首拼码") << "B_T_SxspmClick" << 1 << false << RefreshDoneText;
        QTest::newRow("刷新主键值 failing") << "B_T_SxzjzClick" << 0 << true << RefreshFailedText;
    }

    void refreshCommands()
    {
        QFETCH(QString, handler);
        QFETCH(int, mode);
        QFETCH(bool, broken);
        QFETCH(QString, message);
        openMain();
        // The table belongs to a family whose counters are refreshed but has no key column that
        // fits the rule, so the run fails.
        if (broken)
            ExecData({u"create table ac_odd(x integer)"_s});
        // A refresh is open to every operator.
        LoginState s = CurrentLoginState();
        // Role and rights are taken away after the window has opened, so a check made by the
        // command itself would refuse it.
        s.role = OtherRoleText;
        s.rights.clear();
        ApplyLoginState(s);
        // Set to the other mode first: 1 for a command that needs 0 and the reverse. The
        // comparison after the run then proves that the command chose the mode itself.
        main->RefreshMode = 1 - mode;
        run(handler);
        QCOMPARE(main->RefreshMode, mode);
        QCOMPARE(home->infos, QStringList{message});
        // The window has to be released after a failed refresh as well as after a successful one.
        QVERIFY(main->isEnabled());
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
