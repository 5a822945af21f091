#include "shell/Backup.h"

#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace {

// Error-log code of a failed backup.
const QString BackupErrorCode = QStringLiteral("M_10000");

// How long the copy waits for a writer of the source to let go, in steps of 50 ms.
constexpr int BusyRetryMs = 50;
constexpr int BusyRetries = DbBusyTimeoutMs / BusyRetryMs;

QString SqliteText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Copies every page of the source's main database into the file at path (made anew).
QString CopyPages(sqlite3 *source, const QString &path)
{
    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = SqliteText(target);
        sqlite3_close(target);
        return text;
    }
    QString failure;
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        failure = SqliteText(target);
    } else {
        // All pages in one step: one read transaction on the source, so the copy is one
        // consistent state even while other connections write.
        int retries = 0;
        do {
            rc = sqlite3_backup_step(backup, -1);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && retries++ < BusyRetries)
                sqlite3_sleep(BusyRetryMs);
            else
                break;
        } while (true);
        if (rc != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errstr(rc));
        if (sqlite3_backup_finish(backup) != SQLITE_OK && failure.isEmpty())
            failure = SqliteText(target);
    }
    if (sqlite3_close(target) != SQLITE_OK && failure.isEmpty())
        failure = QStringLiteral("cannot close the copy");
    return failure;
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
    const QString partial = targetPath + QStringLiteral(".part");
    QString failure;
    try {
        // A piece left by an interrupted copy is never taken for a backup.
        if (QFileInfo::exists(partial) && !QFile::remove(partial))
            return QStringLiteral("cannot remove ") + partial;
        DbConnection source(definitionName);
        if (!source.handle())
            return QStringLiteral("no database handle");
        failure = CopyPages(source.handle(), partial);
    } catch (const DbError &e) {
        failure = e.logText();
    }
    if (failure.isEmpty()) {
        // One rename: the target is either the earlier copy or the complete new one.
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                                std::filesystem::path(targetPath.toStdU16String()), ec);
        if (ec)
            failure = QString::fromLocal8Bit(ec.message());
    }
    if (!failure.isEmpty())
        QFile::remove(partial);
    return failure;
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
        const QString failure = BackupDatabase(DataConnDefName, target);
        if (failure.isEmpty())
            return true;
        WriteErrorLog(BackupErrorCode, target + ": " + failure);
    } catch (...) {
        WriteErrorLog(BackupErrorCode, QStringLiteral("exit backup failed"));
    }
    return false;
}
