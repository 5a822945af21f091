#include "shell/Maintenance.h"

#include "shared/Clt_DM2.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/SqlDialect.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <functional>

namespace {

const QString RestoreErrorCode = QStringLiteral("M_10001");
const QString CompactionErrorCode = QStringLiteral("M_10002");
const QString RefreshErrorCode = QStringLiteral("M_10003");

// Tables neither refresh touches: the key table itself and the two whose rows the
// database numbers.
const QStringList SkippedTables = {QStringLiteral("xt_tablekey"), QStringLiteral("xt_gridcfg"),
                                   QStringLiteral("aa_stafflvcfg")};
// The families whose keys xt_tablekey hands out.
const QStringList KeyedPrefixes = {
    QStringLiteral("aa_"), QStringLiteral("ac_"), QStringLiteral("pr_"), QStringLiteral("sm_"),
    QStringLiteral("ss_"), QStringLiteral("ot_"), QStringLiteral("xt_"), QStringLiteral("re_")};
const QString NameCodePrefix = QStringLiteral("aa_");
const QString NameCodeSkipped = QStringLiteral("aa_goodsprice");

QStringList TableNames(DbConnection &c)
{
    QStringList names;
    QSqlQuery q = c.select(QStringLiteral(
        "select name from sqlite_schema where type='table' and name not like 'sqlite\\_%' escape '\\' "
        "order by name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList ColumnNames(DbConnection &c, const QString &table)
{
    QStringList names;
    QSqlQuery q = c.select(QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        names << q.value(0).toString().toLower();
    return names;
}

// The key column the naming rule gives the table ("aa_goods": "goodsid"); a table that
// breaks the rule ends the run.
QString KeyColumn(const QString &table, const QStringList &columns)
{
    const QString key = table.mid(3).toLower() + QStringLiteral("id");
    if (!IsSqlIdentifier(table) || !columns.contains(key))
        throw DbError(QStringLiteral("table %1 has no key column %2").arg(table, key));
    return key;
}

void RefreshKeyCounter(DbConnection &c, const QString &table, const QString &key)
{
    const QVariant largest = c.scalar("select max(" + key + ") from " + table);
    qlonglong top = 0;
    if (!largest.isNull()) {
        bool ok = false;
        top = largest.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("table %1 holds a key that is no number").arg(table));
    }
    // Read here, not drawn: drawing a key would raise the very counter compared with.
    const QVariant counter =
        c.scalar(QStringLiteral("select maxkey from xt_tablekey where tablename=?"), {table});
    if (counter.isNull())
        c.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values(?,?)"), {table, top});
    else if (counter.toLongLong() < top)
        c.exec(QStringLiteral("update xt_tablekey set maxkey=? where tablename=?"), {top, table});
}

void RefreshTableNameCodes(DbConnection &c, const QString &table, const QString &key)
{
    struct Change {
        QVariant key;
        QVariant code;
    };
    QList<Change> changes;
    {
        QSqlQuery q = c.select("select " + key + ",name,namecode from " + table);
        while (q.next()) {
            // A name without a code clears the code (null); empty and null are alike.
            const QString code = PinyinInitials(q.value(1).toString());
            if (q.value(2).toString() != code)
                changes.append({q.value(0), code.isEmpty() ? QVariant() : QVariant(code)});
        }
    }
    if (changes.isEmpty())
        return;
    const QString sql = "update " + table + " set namecode=? where " + key + "=?";
    QSqlQuery update(c.database());
    if (!update.prepare(sql))
        throw DbError(update.lastError().text(), sql);
    for (const Change &change : changes) {
        update.bindValue(0, change.code);
        update.bindValue(1, change.key);
        if (!update.exec())
            throw DbError(update.lastError().text(), sql);
    }
}

// Runs work (answering its failure or the empty text) with every connection closed through
// the data module. Connections are allowed again afterwards, except after a work that
// succeeded when keepClosed is set. Answers the failure.
QString WithConnectionsClosed(int timeoutMs, bool keepClosed, const std::function<QString()> &work)
{
    if (!Clt_DM1)
        return QStringLiteral("no data module");
    if (!Clt_DM1->CloseConnectionPools(timeoutMs)) {
        Clt_DM1->ReopenConnectionPools();
        return QStringLiteral("connections still open");
    }
    QString failure;
    try {
        failure = work();
    } catch (const DbError &e) {
        failure = e.logText();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!failure.isEmpty() || !keepClosed)
        Clt_DM1->ReopenConnectionPools();
    return failure;
}

} // namespace

QString NewerBackupText(const QString &backupVersion)
{
    return QStringLiteral("所选备份的数据版本（%1）高于本程序的数据版本（%2），不能恢复！请先升级程序。")
        .arg(backupVersion)
        .arg(DbSchemaVersion);
}

RestoreResult RestoreBusinessDatabase(const QString &sourcePath, int closeTimeoutMs,
                                      const BackupProgress &progress, QString *backupVersion)
{
    if (backupVersion)
        backupVersion->clear();
    // The operator's wrong choice, not a failure of the program: nothing is logged.
    if (!BackupFileDefect(sourcePath).isEmpty())
        return RestoreResult::NotABackup;
    // Read as the upgrade at the next start reads it, so whatever is restored gets upgraded.
    const SchemaVersion version = BackupSchemaVersion(sourcePath);
    if (version.state == SchemaVersion::Beyond
        || (version.state == SchemaVersion::Number && version.value > DbSchemaVersion)) {
        // A newer version's tables are not those this program reads and writes.
        if (backupVersion)
            *backupVersion = version.text;
        return RestoreResult::NewerVersion;
    }
    // Without a version of 1 or more no database of this program made it.
    if (version.state != SchemaVersion::Number || version.value < 1)
        return RestoreResult::NotABackup;
    // Once restored, nothing may open the file again before the program ends.
    const QString failure = WithConnectionsClosed(closeTimeoutMs, true, [&] {
        return RestoreDatabase(DataConnDefName, sourcePath, progress);
    });
    if (failure.isEmpty())
        return RestoreResult::Restored;
    WriteErrorLog(RestoreErrorCode, sourcePath + ": " + failure);
    return RestoreResult::Failed;
}

QString CompactDataFile(int closeTimeoutMs)
{
    const QString failure = WithConnectionsClosed(closeTimeoutMs, false, [] {
        DbConnection c(DataConnDefName, DbConnection::Gate::Bypass);
        c.exec(QStringLiteral("VACUUM"));
        return QString();
    });
    if (failure.isEmpty())
        return CompactionDoneText;
    WriteErrorLog(CompactionErrorCode, failure);
    return CompactionFailedText;
}

QString RefreshKeysOrCodes(int mode)
{
    try {
        DbConnection c(DataConnDefName);
        // The write lock from the start: no save draws a key between a table's read and
        // its counter's update.
        c.begin();
        for (const QString &table : TableNames(c)) {
            const QString name = table.toLower();
            if (SkippedTables.contains(name))
                continue;
            const QString prefix = name.left(3);
            if (mode == RefreshKeys) {
                if (!KeyedPrefixes.contains(prefix))
                    continue;
                RefreshKeyCounter(c, table, KeyColumn(table, ColumnNames(c, table)));
            } else if (mode == RefreshNameCodes) {
                if (prefix != NameCodePrefix || name == NameCodeSkipped)
                    continue;
                const QStringList columns = ColumnNames(c, table);
                // The price lists carry no name: nothing to code.
                if (!columns.contains(u"name") || !columns.contains(u"namecode"))
                    continue;
                RefreshTableNameCodes(c, table, KeyColumn(table, columns));
            }
        }
        c.commit();
        return QString();
    } catch (const DbError &e) {
        WriteErrorLog(RefreshErrorCode, e.logText());
    } catch (const std::exception &e) {
        WriteErrorLog(RefreshErrorCode, QString::fromLocal8Bit(e.what()));
    }
    return RefreshFailedText;
}
