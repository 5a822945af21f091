-- Staff members, who are also the operators. loginpwd holds a salted hash (null: never set,
-- any password is accepted); the staff editor never writes it nor the operator's own
-- settings idlemin, printpreview and defaultprint.
CREATE TABLE aa_staff (
    staffid         INTEGER PRIMARY KEY,
    tablecode       TEXT DEFAULT '' COLLATE NOCASE,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    phone           TEXT DEFAULT '',
    birthday        DATE,
    sex             TEXT DEFAULT '',
    place           TEXT DEFAULT '',
    education       TEXT DEFAULT '',
    professional    TEXT DEFAULT '',
    school          TEXT DEFAULT '',
    job             TEXT DEFAULT '',
    department_name TEXT DEFAULT '' COLLATE NOCASE,
    entrydate       DATE,
    leavedate       DATE,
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
    startdate       DATE,
    updatetime      DATETIME,
    updateop        TEXT DEFAULT '' COLLATE NOCASE,
    loginpwd        TEXT,
    idlemin         INTEGER DEFAULT 0,
    printpreview    INTEGER DEFAULT 0,
    defaultprint    INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_staff_tablecode ON aa_staff (tablecode);
CREATE INDEX ix_aa_staff_name ON aa_staff (name);
-- The next number of a rule: the code's head length, digit-run length and run value.
CREATE INDEX ix_aa_staff_coderun ON aa_staff (length(rtrim(tablecode,'0123456789')), length(tablecode)-length(rtrim(tablecode,'0123456789')), cast(substr(tablecode,length(rtrim(tablecode,'0123456789'))+1) as integer));
-- Codes whose head ends in a prefix's head, whatever text stands before it: the
-- head's last 20 characters read backwards, upper-cased (BillCode.cpp spells it alike).
CREATE INDEX ix_aa_staff_codeend ON aa_staff (upper(substr(rtrim(tablecode,'0123456789'),-1,1)||substr(rtrim(tablecode,'0123456789'),-2,1)||substr(rtrim(tablecode,'0123456789'),-3,1)||substr(rtrim(tablecode,'0123456789'),-4,1)||substr(rtrim(tablecode,'0123456789'),-5,1)||substr(rtrim(tablecode,'0123456789'),-6,1)||substr(rtrim(tablecode,'0123456789'),-7,1)||substr(rtrim(tablecode,'0123456789'),-8,1)||substr(rtrim(tablecode,'0123456789'),-9,1)||substr(rtrim(tablecode,'0123456789'),-10,1)||substr(rtrim(tablecode,'0123456789'),-11,1)||substr(rtrim(tablecode,'0123456789'),-12,1)||substr(rtrim(tablecode,'0123456789'),-13,1)||substr(rtrim(tablecode,'0123456789'),-14,1)||substr(rtrim(tablecode,'0123456789'),-15,1)||substr(rtrim(tablecode,'0123456789'),-16,1)||substr(rtrim(tablecode,'0123456789'),-17,1)||substr(rtrim(tablecode,'0123456789'),-18,1)||substr(rtrim(tablecode,'0123456789'),-19,1)||substr(rtrim(tablecode,'0123456789'),-20,1)));
