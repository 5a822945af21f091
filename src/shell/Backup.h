// Copies of the business database: the names backups carry, the automatic copy made on
// every exit, and the consistent copy routine the maintenance tools share.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "shell/SchemaUpgrade.h"

// The folder of the exit backups: "自动备份数据" in the installation folder.
inline const QString ExitBackupFolderName = QStringLiteral("自动备份数据");
inline const QString ExitBackupWord = QStringLiteral("退出备份");
inline const QString ManualBackupWord = QStringLiteral("手动备份");

// The text with every character a file name may not hold (\ / : * ? " < > | and control
// characters) replaced by "_"; everything else, Chinese characters included, stays.
QString FileNameSafeText(const QString &text);

// version + "_" + operator + "_" + word + "_" + yyyymmdd + "_data.bak", e.g.
// "6.3_张三_退出备份_20240301_data.bak"; the operator's name made safe for a file name and
// cut so that the name, with the copy's temporary suffixes, stays within 255 bytes.
QString BackupFileName(const QString &word, const QString &operatorName, const QDate &day);

// AppDir + "/自动备份数据".
QString ExitBackupFolder();
// The exit backup of an operator and day in that folder.
QString ExitBackupFilePath(const QString &operatorName, const QDate &day);

// A consistent copy of the database of a connection definition, made through SQLite's
// backup interface (other connections may be open and writing meanwhile) into a temporary
// file beside the target, which then replaces the target in one rename (WriteFileReplacing:
// a link at either name is replaced, never written through). On any failure the temporary
// file is removed and the target left as it was. Answers the empty text or the
// reason of the failure. Any thread.
QString BackupDatabase(const QString &definitionName, const QString &targetPath);

// The business database copied to targetPath through BackupDatabase; a failure (also a
// target that is the business database itself) is written to the error log. Answers the
// empty text or the reason. Any thread.
QString BackupBusinessDatabase(const QString &targetPath);

// Why a file cannot be restored: empty when it is an undamaged SQLite database holding
// "xt_accountset" with its "dbver" row, otherwise the reason. Reads the file only.
QString BackupFileDefect(const QString &path);

// The schema version a backup file holds, read as the upgrade reads it (ReadSchemaVersion);
// Missing when the file cannot be read. Reads the file only.
SchemaVersion BackupSchemaVersion(const QString &path);

// Told the pages copied so far and the total between the steps of a restore.
using BackupProgress = std::function<void(int done, int total)>;

// Replaces the database of a definition by the content of sourcePath through SQLite's
// backup interface, on a connection past the maintenance gate, in one write transaction:
// afterwards the database is either as it was or the whole copy. An exception of progress
// stops the copy. Answers the empty text or the reason. The caller closes every other
// connection first.
QString RestoreDatabase(const QString &definitionName, const QString &sourcePath,
                        const BackupProgress &progress = {});

// The exit backup: the business database copied to the exit backup of the operator and
// today, the folder made when missing, the day's earlier copy replaced only by a
// complete new one. A failure is written to the error log and answered false; it never
// raises. Any thread.
bool ExitBackup(const QString &operatorName);
