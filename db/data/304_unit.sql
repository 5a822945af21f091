-- Units of measure. Each carries the amount formula of the order lines counted in it; the
-- editor never stores an empty formula.
CREATE TABLE aa_unit (
    unitid      INTEGER PRIMARY KEY,
    name        TEXT DEFAULT '' COLLATE NOCASE,
    namecode    TEXT DEFAULT '' COLLATE NOCASE,
    calcformula TEXT DEFAULT '数量*单价',
    remark      TEXT DEFAULT '',
    defaultflag INTEGER DEFAULT 0,
    useflag     INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_unit_name ON aa_unit (name);
