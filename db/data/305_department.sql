-- Departments: a flat list. Staff and documents copy the name; the numbering puts the mark
-- of the operator's department (one not stopped, found by name) in front of numbers.
CREATE TABLE aa_department (
    departmentid INTEGER PRIMARY KEY,
    name         TEXT DEFAULT '' COLLATE NOCASE,
    namecode     TEXT DEFAULT '' COLLATE NOCASE,
    controller   TEXT DEFAULT '',
    billmark     TEXT DEFAULT '',
    remark       TEXT DEFAULT '',
    useflag      INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_department_name ON aa_department (name);
