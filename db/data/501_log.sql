-- The operation log: one row per save, state change or print of a document and per save of
-- the system settings. logflag is the document kind: 0 sales order, 1 outsourcing order,
-- 2 receipt or payment, 100 system settings.
CREATE TABLE xt_log (
    logid     INTEGER PRIMARY KEY,
    op_name   TEXT DEFAULT '' COLLATE NOCASE,
    opdate    DATETIME,
    opcontent TEXT DEFAULT '',
    billcode  TEXT DEFAULT '' COLLATE NOCASE,
    billid    INTEGER DEFAULT 0,
    logflag   INTEGER DEFAULT 0
);
CREATE INDEX ix_xt_log_billid ON xt_log (billid, logflag);
CREATE INDEX ix_xt_log_opdate ON xt_log (opdate);
