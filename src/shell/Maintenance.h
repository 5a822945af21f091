// The data side of the tools tab's maintenance: restoring the business database from a
// backup, compacting it, and refreshing the key counters and the pinyin codes. Each is a
// routine for a worker thread; the main window shows the wait window around it and the
// answer afterwards.
#pragma once

#include "shell/Backup.h"

#include <QString>

// File-dialog filter of the backup and restore commands.
inline const QString BackupFileFilter = QStringLiteral("备份文件 (*.bak *.BAK)");

inline const QString BackupDoneText = QStringLiteral("备份成功！");
inline const QString BackupFailedText = QStringLiteral("备份失败！");
inline const QString RestoreQuestionText = QStringLiteral(
    "只能用于同一个版本的数据恢复，不同版本的数据不能恢复"
    "\n\n★★特别提醒：该功能不可用于数据升级★★\n\n数据更新将会覆盖现有所有数据，确定继续吗？");
inline const QString RestoreWaitText = QStringLiteral("正在恢复数据，请稍候......");
inline const QString RestoreDoneText = QStringLiteral("恢复成功！系统将退出，请重新打开系统！");
inline const QString RestoreFailedText = QStringLiteral("恢复过程中出现异常！请退出系统再试一次。");
inline const QString NotABackupText = QStringLiteral("所选文件不是有效的备份文件！");
// The answer to a backup of a newer schema version than the program's, naming both.
QString NewerBackupText(const QString &backupVersion);
inline const QString CompactionWaitText = QStringLiteral("正在压缩，请稍候......");
inline const QString CompactionDoneText = QStringLiteral("压缩成功！");
inline const QString CompactionFailedText = QStringLiteral("压缩失败！");
inline const QString RefreshWaitText = QStringLiteral("正在刷新，请稍候......");
inline const QString RefreshDoneText = QStringLiteral("刷新成功！");
inline const QString RefreshFailedText = QStringLiteral("刷新失败！");

// How long a restore or a compaction waits for the open connections to be closed.
inline constexpr int MaintenanceCloseTimeoutMs = 30000;

enum class RestoreResult {
    Restored,   // the database is the backup's; connections stay refused until the end
    NotABackup, // the file is no backup of the business database (or its "dbver" is no
                // number, or below 1); nothing changed
    NewerVersion, // a backup of a newer schema version than the program's (also one beyond
                  // any int); nothing changed
    Failed,     // nothing changed, connections allowed again
};

// The business database replaced from a backup file: the file checked (BackupFileDefect) and
// its schema version compared with the program's (DbSchemaVersion), every connection closed
// through the data module (waiting at most closeTimeoutMs), the database replaced
// (RestoreDatabase). A backup of an older version is restored as it is: the program ends after
// a restore, and the next start-up login upgrades it (UpgradeDatabaseSchema). backupVersion,
// when given, receives the backup's version as the file holds it (empty when it has none). Failures are written to
// the error log.
RestoreResult RestoreBusinessDatabase(const QString &sourcePath,
                                      int closeTimeoutMs = MaintenanceCloseTimeoutMs,
                                      const BackupProgress &progress = {}, QString *backupVersion = nullptr);

// Compaction: every connection closed through the data module, VACUUM on one connection
// past the gate, connections allowed again in every case. Answers CompactionDoneText or
// CompactionFailedText (the reason goes to the error log).
QString CompactDataFile(int closeTimeoutMs = MaintenanceCloseTimeoutMs);

enum RefreshModeValue { RefreshKeys = 0, RefreshNameCodes = 1 };

// Mode RefreshKeys: the counter of "xt_tablekey" of every table of the keyed families
// becomes the larger of its value and the table's largest key (a missing one is made at the
// largest key, 0 for an empty table); no counter is ever lowered. Mode RefreshNameCodes:
// the "namecode" of every row of the "aa_" tables that have "name" and "namecode" is made
// again from the name. Skipped: "xt_tablekey", "xt_gridcfg", "aa_stafflvcfg" (and
// "aa_goodsprice" for the codes). One BEGIN IMMEDIATE transaction on a connection of its
// own; a table of the families without its key column fails the whole run. Answers the
// empty text or RefreshFailedText (the reason goes to the error log).
QString RefreshKeysOrCodes(int mode);
