/*
 * Raises the business database from the version stored in its settings row to a target version by
 * running SQL scripts kept in a separate upgrade database. The scripts of all versions in between
 * are loaded first, then run in two passes: the first pass of every version, then the second pass
 * of every version. Scripts and the new version number share one transaction, so a failure leaves
 * the old schema with its old number. Database errors and standard exceptions are logged and
 * answered as Failed.
 */
#include "shell/SchemaUpgrade.h"

#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"

#include <QList>

namespace {

struct ScriptRow {
    int recid = 0;
    QString content;
};

// A failed statement of a pass, with the row it stopped at.
struct PassError {
    QString code;
    // 0 when no script row is to blame: the version update or the commit failed.
    int recid = 0;
    QString message;
};

// The statements of one version and pass, in recid order. Read before they run, so the
// upgrade database is never read while a statement of the business database is open.
QList<ScriptRow> LoadScripts(DbConnection &update, bool firstPass, int version)
{
    QList<ScriptRow> rows;
    // Flag 1 marks first-pass rows, 0 second-pass rows. Only integers are joined into the text, so
    // nothing needs quoting.
    QSqlQuery q = update.select("select recid,content from detaildb where flag="
                                + QString::number(firstPass ? 1 : 0) + " and versionno="
                                + QString::number(version) + " order by recid asc");
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    q.finish();
    return rows;
}

void RunScripts(DbConnection &data, const QList<ScriptRow> &rows, const QString &code)
{
    for (const ScriptRow &row : rows) {
        // A blank row holds no statement to run and is passed over, not treated as a failure.
        if (row.content.trimmed().isEmpty())
            continue;
        try {
            data.exec(row.content);
        } catch (const DbError &e) {
            // The first failure ends the pass; the row's recid travels with it into the error log.
            throw PassError{code, row.recid, e.logText()};
        }
    }
}

} // namespace

// Sorts the stored text into a state. " 12 " and "+12" give Number 12; "", "-" and "3.1" give
// NotANumber; "2147483648" gives Beyond. Without a row the result keeps its initial state.
SchemaVersion ReadSchemaVersion(bool found, const QString &cfgvalues, qint64 rowId)
{
    SchemaVersion read;
    read.rowId = rowId;
    if (!found)
        return read;
    read.state = SchemaVersion::NotANumber;
    const QString text = cfgvalues.trimmed();
    read.text = text;
    qsizetype digits = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (digits == text.size())
        return read;
    // After this check the text is a sign and ASCII digits, so toInt can fail only on range.
    for (qsizetype i = digits; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return read;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok) {
        read.state = SchemaVersion::Number;
        read.value = value;
    } else if (!text.startsWith(u'-')) {
        // Too large for an int counts as Beyond; too small, such as "-2147483649", stays
        // NotANumber.
        read.state = SchemaVersion::Beyond;
    }
    return read;
}

SchemaUpgradeResult UpgradeDatabaseSchema()
{
    return UpgradeDatabaseSchema(DbSchemaVersion);
}

SchemaUpgradeResult UpgradeDatabaseSchema(int targetVersion)
{
    try {
        DbConnection data(DataConnDefName);
        // The write lock is taken before the version is read: whoever reads it upgrades.
        data.begin();
        QSqlQuery q = data.select(QString::fromLatin1(SchemaVersionQuery));
        const bool found = q.next();
        const QString versionText = found ? q.value(0).toString() : QString();
        const SchemaVersion read = ReadSchemaVersion(found, versionText, found ? q.value(1).toLongLong() : 0);
        q.finish();
        if (read.state == SchemaVersion::Missing)
            return SchemaUpgradeResult::NoVersionRow;
        if (read.state == SchemaVersion::NotANumber)
            throw DbError("dbver is not an integer: '" + versionText + "'");
        // A number past any int is above every target, so it is handled like a newer version:
        // nothing runs.
        if (read.state == SchemaVersion::Beyond)
            return SchemaUpgradeResult::Current;
        const qint64 versionRowId = read.rowId;
        const int version = read.value;
        if (version >= targetVersion)
            return SchemaUpgradeResult::Current;

        QList<QList<ScriptRow>> firstPass, secondPass;
        {
            DbConnection update(UpdateConnDefName);
            // From version 5 to target 7 this loads versions 6 and 7. A version without rows adds
            // an empty list and does not stop the upgrade.
            for (int v = version + 1; v <= targetVersion; ++v)
                firstPass.append(LoadScripts(update, true, v));
            for (int v = version + 1; v <= targetVersion; ++v)
                secondPass.append(LoadScripts(update, false, v));
        }

        try {
            // For versions 6 and 7 the order is 6 first, 7 first, 6 second, 7 second; a
            // second-pass script can therefore rely on the first pass of later versions.
            for (const auto &rows : firstPass)
                RunScripts(data, rows, ErrorCode::UpgradeFirstPass);
            for (const auto &rows : secondPass)
                RunScripts(data, rows, ErrorCode::UpgradeSecondPass);
            try {
                // Addresses the row by the id read together with the version, inside the scripts'
                // transaction, so number and schema change together.
                data.exec("update xt_accountset set cfgvalues='" + QString::number(targetVersion)
                          + "' where accountsetid=" + QString::number(versionRowId));
                data.commit();
            } catch (const DbError &e) {
                // Turned into a PassError so that a failed update or commit takes the same
                // rollback as a failed script.
                throw PassError{ErrorCode::UpgradeSecondPass, 0, e.logText()};
            }
        } catch (const PassError &e) {
            data.rollback();
            WriteErrorLog(0, e.recid, -1, e.code, e.message);
            return SchemaUpgradeResult::Failed;
        }
        return SchemaUpgradeResult::Upgraded;
    } catch (const DbError &e) {
        // Reached by failures outside the passes, such as opening a database, loading scripts or a
        // dbver that is no integer.
        WriteErrorLog(0, 0, -1, ErrorCode::UpgradeOther, e.logText());
    } catch (const std::exception &e) {
        WriteErrorLog(0, 0, -1, ErrorCode::UpgradeOther, QString::fromLocal8Bit(e.what()));
    }
    return SchemaUpgradeResult::Failed;
}
