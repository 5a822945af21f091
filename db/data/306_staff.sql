-- Staff, who are also the operators. loginpwd is plain text, null until first set (any
-- password then passes); idlemin, printpreview and defaultprint are the operator's own
-- settings, which the staff editor never writes.
CREATE TABLE aa_staff (
    staffid         INTEGER PRIMARY KEY,
    tablecode       TEXT DEFAULT '' COLLATE NOCASE,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    phone           TEXT DEFAULT '',
    birthday        TEXT,
    sex             TEXT DEFAULT '',
    place           TEXT DEFAULT '',
    education       TEXT DEFAULT '',
    professional    TEXT DEFAULT '',
    school          TEXT DEFAULT '',
    job             TEXT DEFAULT '',
    department_name TEXT DEFAULT '' COLLATE NOCASE,
    entrydate       TEXT,
    leavedate       TEXT,
    idcard          TEXT DEFAULT '',
    zip             TEXT DEFAULT '',
    adr             TEXT DEFAULT '',
    wxcode          TEXT DEFAULT '',
    e_mail          TEXT DEFAULT '',
    qq              TEXT DEFAULT '',
    remark          TEXT DEFAULT '',
    gly_flag        INTEGER DEFAULT 0,
    sjy_flag        INTEGER DEFAULT 0,
    ywy_flag        INTEGER DEFAULT 0,
    sk_flag         INTEGER DEFAULT 0,
    fk_flag         INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0,
    loginflag       INTEGER DEFAULT 0,
    loginpwd        TEXT,
    idlemin         INTEGER DEFAULT 0,
    printpreview    INTEGER DEFAULT 0,
    defaultprint    INTEGER DEFAULT 0,
    startdate       TEXT,
    updatetime      TEXT,
    updateop        TEXT DEFAULT '' COLLATE NOCASE
);
CREATE INDEX ix_aa_staff_tablecode ON aa_staff (tablecode);
CREATE INDEX ix_aa_staff_name ON aa_staff (name);
