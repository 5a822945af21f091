-- The key table: the last key handed out for each table. The database numbers no row
-- itself; every new key is drawn here inside the writer's transaction.
CREATE TABLE xt_tablekey (
    tablekeyid INTEGER PRIMARY KEY,
    tablename  TEXT NOT NULL COLLATE NOCASE,
    maxkey     INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_xt_tablekey_tablename ON xt_tablekey (tablename);
