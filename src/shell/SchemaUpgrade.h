// Brings the business database up to the schema version the program expects, with the
// statements stored in the upgrade database ("detaildb", one statement per row).
#pragma once

#include <QString>

// The schema version a database carries: the "dbver" row of "xt_accountset", the internal
// row (typeflag 1) first, and a row of another type after it, which older files hold. The
// restore and the upgrade both read it through SchemaVersionQuery and ReadSchemaVersion.
inline constexpr char SchemaVersionQuery[] =
    "select cfgvalues,accountsetid from xt_accountset where cfgkey='dbver'"
    " order by typeflag<>1,accountsetid limit 1";

struct SchemaVersion {
    enum State {
        Missing,    // no "dbver" row
        NotANumber, // a text that is no whole number
        Beyond,     // a whole number above any int: newer than any version this program knows
        Number,     // value holds it
    };
    State state = Missing;
    int value = 0;
    qint64 rowId = 0;
    QString text;   // the stored text, trimmed
};

// The version of the row SchemaVersionQuery found (found false: none), from its two columns.
SchemaVersion ReadSchemaVersion(bool found, const QString &cfgvalues, qint64 rowId = 0);

// Told at the login after an upgrade that failed (the reason is in the error log).
inline const QString UpgradeFailedText =
    QStringLiteral("数据升级失败！数据库仍是旧版本，原因已记入错误日志，请联系管理员。");

// What one upgrade attempt did.
enum class SchemaUpgradeResult {
    NoVersionRow,   // no "dbver" row: nothing ran, nothing logged
    Current,        // already at (or above) the expected version, or beyond any int: the
                    // upgrade database untouched
    Upgraded,       // every statement ran and "dbver" holds the expected version
    Failed,         // nothing changed; one error-log record says why
};

// Runs the statements of every version above the database's "dbver" up to targetVersion:
// first all first-pass rows (flag 1) of each version in ascending order, then all
// second-pass rows (flag 0), each version's rows by recid, empty statements skipped; then
// "dbver" is set to targetVersion. Everything runs in one transaction on the business
// database, so the database is either unchanged or fully upgraded. Failures are written to
// the error log and never shown: "U_10000" a first-pass statement (actid its recid),
// "U_10001" a second-pass statement or the version update (actid the recid, 0 for the
// update), "U_10002" anything else (opening, reading the version or the scripts, a version
// that is not an integer). Any thread; opens its own connections.
SchemaUpgradeResult UpgradeDatabaseSchema(int targetVersion);
// The same up to DbSchemaVersion: what the start-up login runs.
SchemaUpgradeResult UpgradeDatabaseSchema();
