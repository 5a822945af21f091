// Brings the business database up to the schema version the program expects, with the
// statements stored in the upgrade database ("detaildb", one statement per row).
#pragma once

#include <QString>

// What one upgrade attempt did.
enum class SchemaUpgradeResult {
    NoVersionRow,   // no "dbver" row: nothing ran, nothing logged
    Current,        // already at (or above) the expected version: the upgrade database untouched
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
