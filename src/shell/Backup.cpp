#include "shell/Backup.h"

#include "platform/FileWrites.h"
#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shell/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// Error-log code of a failed backup.
const QString BackupErrorCode = QStringLiteral("M_10000");

// How long the copy waits for a writer of the source to let go, in steps of 50 ms.
constexpr int BusyRetryMs = 50;
constexpr int BusyRetries = DbBusyTimeoutMs / BusyRetryMs;
// Pages a restore copies per step.
constexpr int RestoreStepPages = 64;

QString SqliteText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Copies every page of the source's main database into the target's main database, in
// steps of `pages` pages (-1: all in one step). The target's write transaction lasts until
// the copy is complete; a failure or an exception of progress rolls it back, so the
// target is either as it was or the whole copy.
QString CopyAllPages(sqlite3 *source, sqlite3 *target, int pages, const BackupProgress &progress)
{
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return SqliteText(target);
    QString failure;
    try {
        int retries = 0;
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, pages);
            if (rc == SQLITE_OK) {
                if (progress) {
                    const int total = sqlite3_backup_pagecount(backup);
                    progress(total - sqlite3_backup_remaining(backup), total);
                }
                continue;
            }
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && retries++ < BusyRetries)
                sqlite3_sleep(BusyRetryMs);
            else
                break;
        } while (true);
        if (rc != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errstr(rc));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("copy stopped");
    }
    if (sqlite3_backup_finish(backup) != SQLITE_OK && failure.isEmpty())
        failure = SqliteText(target);
    return failure;
}

// Copies the source's main database into the empty file at path (WriteFileReplacing's
// temporary file): never through a link, and without a journal beside it, since a failed
// copy is thrown away whole.
QString CopyPages(sqlite3 *source, const QString &path)
{
    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "pragma journal_mode=off", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = SqliteText(target);
        sqlite3_close(target);
        return text;
    }
    // All pages in one step: one read transaction on the source, so the copy is one
    // consistent state even while other connections write.
    QString failure = CopyAllPages(source, target, -1, {});
    if (sqlite3_close(target) != SQLITE_OK && failure.isEmpty())
        failure = QStringLiteral("cannot close the copy");
    return failure;
}

// A file opened read-only through the sqlite3 interface, closed when it leaves scope.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            m_failure = SqliteText(m_db);
        else
            sqlite3_busy_timeout(m_db, DbBusyTimeoutMs);
    }
    ~ReadOnlyFile() { sqlite3_close(m_db); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    sqlite3 *handle() const { return m_failure.isEmpty() ? m_db : nullptr; }
    QString failure() const { return m_failure; }

    // The first column of the first row as text (empty when there is none); an error sets
    // the failure.
    QString scalar(const char *sql, bool *found = nullptr)
    {
        QString value;
        if (found)
            *found = false;
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                if (found)
                    *found = true;
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
                value = QString::fromUtf8(text);
            }
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_failure = SqliteText(m_db);
        sqlite3_finalize(stmt);
        return value;
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_failure;
};

bool SameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString FileNameSafeText(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe = text;
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            c = u'_';
    }
    return safe;
}

QString BackupFileName(const QString &word, const QString &operatorName, const QDate &day)
{
    const QString head = FormatVersionText(ProgramVersion) + "_";
    const QString tail = "_" + word + "_" + day.toString(QStringLiteral("yyyyMMdd")) + "_data.bak";
    // The copy is written as name + ".part" beside its "-journal": all must fit the file
    // system's 255 bytes, so a long operator name is cut, never split inside a character.
    qsizetype room = 255 - qsizetype(sizeof ".part-journal" - 1) - QFile::encodeName(head + tail).size();
    const QString name = FileNameSafeText(operatorName);
    qsizetype end = 0;
    while (end < name.size()) {
        const qsizetype width = name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
        room -= QFile::encodeName(name.mid(end, width)).size();
        if (room < 0)
            break;
        end += width;
    }
    return head + name.left(end) + tail;
}

QString ExitBackupFolder()
{
    return AppPath(ExitBackupFolderName);
}

QString ExitBackupFilePath(const QString &operatorName, const QDate &day)
{
    return QDir(ExitBackupFolder()).filePath(BackupFileName(ExitBackupWord, operatorName, day));
}

QString BackupDatabase(const QString &definitionName, const QString &targetPath)
{
    // One rename: the target is either the earlier copy or the complete new one.
    return WriteFileReplacing(targetPath, [&definitionName](const QString &partial) {
        try {
            DbConnection source(definitionName);
            if (!source.handle())
                return QStringLiteral("no database handle");
            return CopyPages(source.handle(), partial);
        } catch (const DbError &e) {
            return e.logText();
        }
    });
}

bool ExitBackup(const QString &operatorName)
{
    try {
        const QString folder = ExitBackupFolder();
        if (!QDir().mkpath(folder)) {
            WriteErrorLog(BackupErrorCode, QStringLiteral("cannot make ") + folder);
            return false;
        }
        const QString target = ExitBackupFilePath(operatorName, Prompts::today());
        return BackupBusinessDatabase(target).isEmpty();
    } catch (...) {
        WriteErrorLog(BackupErrorCode, QStringLiteral("exit backup failed"));
    }
    return false;
}

QString BackupBusinessDatabase(const QString &targetPath)
{
    QString failure;
    // Renamed over the business database, the copy would cut off every open connection.
    if (SameFile(targetPath, ConnectionDefinitionFile(DataConnDefName)))
        failure = QStringLiteral("不能备份到数据文件本身");
    else
        failure = BackupDatabase(DataConnDefName, targetPath);
    if (!failure.isEmpty())
        WriteErrorLog(BackupErrorCode, targetPath + ": " + failure);
    return failure;
}

QString BackupFileDefect(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("no such file");
    if (SameFile(path, ConnectionDefinitionFile(DataConnDefName)))
        return QStringLiteral("the business database itself");
    ReadOnlyFile file(path);
    if (!file.handle())
        return file.failure();
    // A damaged copy would replace a sound database.
    const QString check = file.scalar("pragma quick_check");
    if (!file.failure().isEmpty())
        return file.failure();
    if (check != u"ok")
        return QStringLiteral("damaged: ") + check;
    const QString rows = file.scalar("select count(*) from xt_accountset where cfgkey='dbver'");
    if (!file.failure().isEmpty())
        return file.failure();
    if (rows.toInt() < 1)
        return QStringLiteral("no dbver row");
    return QString();
}

SchemaVersion BackupSchemaVersion(const QString &path)
{
    ReadOnlyFile file(path);
    if (!file.handle())
        return {};
    bool found = false;
    const QString text = file.scalar(SchemaVersionQuery, &found);
    if (!file.failure().isEmpty())
        return {};
    return ReadSchemaVersion(found, text);
}

QString RestoreDatabase(const QString &definitionName, const QString &sourcePath,
                        const BackupProgress &progress)
{
    ReadOnlyFile source(sourcePath);
    if (!source.handle())
        return source.failure();
    try {
        DbConnection target(definitionName, DbConnection::Gate::Bypass);
        if (!target.handle())
            return QStringLiteral("no database handle");
        // Steps of 1 MiB or so; the target's write transaction spans them all.
        return CopyAllPages(source.handle(), target.handle(), RestoreStepPages, progress);
    } catch (const DbError &e) {
        return e.logText();
    }
}
