-- Operation codes granted to staff members, one row per code. Administrators need none.
CREATE TABLE xt_authoritydetail (
    authoritydetailid INTEGER PRIMARY KEY,
    staffid           INTEGER NOT NULL DEFAULT 0,
    tablecode         TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);
CREATE INDEX ix_xt_authoritydetail_staffid ON xt_authoritydetail (staffid, tablecode);
