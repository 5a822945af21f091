-- Schema-upgrade scripts for the business database: one statement per row. The statements of
-- versions above the database's "dbver" run at the first login of a start, the first pass
-- (flag 1) before the second (flag 0), each in recid order.
CREATE TABLE detaildb (
    detaildbid INTEGER PRIMARY KEY,
    recid      INTEGER NOT NULL DEFAULT 0,
    content    TEXT DEFAULT '',
    flag       INTEGER NOT NULL DEFAULT 0,
    versionno  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_detaildb_version ON detaildb (versionno, flag, recid);
