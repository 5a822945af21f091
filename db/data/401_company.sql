-- Customers and outsourcing suppliers in one table: customerflag / providerflag tell which.
-- Running totals change only through auditing and un-auditing documents.
CREATE TABLE aa_company (
    companyid      INTEGER PRIMARY KEY,
    tablecode      TEXT DEFAULT '' COLLATE NOCASE,
    name           TEXT DEFAULT '' COLLATE NOCASE,
    namecode       TEXT DEFAULT '' COLLATE NOCASE,
    customertypeid INTEGER DEFAULT 0,
    providertypeid INTEGER DEFAULT 0,
    phone          TEXT DEFAULT '',
    linkman        TEXT DEFAULT '' COLLATE NOCASE,
    wxcode         TEXT DEFAULT '',
    zip            TEXT DEFAULT '',
    adr            TEXT DEFAULT '',
    url            TEXT DEFAULT '',
    e_mail         TEXT DEFAULT '',
    qq             TEXT DEFAULT '',
    carea_name     TEXT DEFAULT '' COLLATE NOCASE,
    disc           REAL DEFAULT 1,
    useprice       INTEGER DEFAULT 0,
    remark         TEXT DEFAULT '',
    useflag        INTEGER DEFAULT 0,
    customerflag   INTEGER DEFAULT 0,
    providerflag   INTEGER DEFAULT 0,
    startdate      DATE,
    updatetime     DATETIME,
    updateop       TEXT DEFAULT '' COLLATE NOCASE,
    t_s_amt        REAL DEFAULT 0,
    t_f_amt        REAL DEFAULT 0,
    t_balance      REAL DEFAULT 0
);
CREATE INDEX ix_aa_company_tablecode ON aa_company (tablecode);
CREATE INDEX ix_aa_company_name ON aa_company (name);
-- The next number of a rule: the code's head length, digit-run length and run value.
CREATE INDEX ix_aa_company_customerrun ON aa_company (customerflag, length(rtrim(tablecode,'0123456789')), length(tablecode)-length(rtrim(tablecode,'0123456789')), cast(substr(tablecode,length(rtrim(tablecode,'0123456789'))+1) as integer));
CREATE INDEX ix_aa_company_providerrun ON aa_company (providerflag, length(rtrim(tablecode,'0123456789')), length(tablecode)-length(rtrim(tablecode,'0123456789')), cast(substr(tablecode,length(rtrim(tablecode,'0123456789'))+1) as integer));
-- Codes whose head ends in a prefix's head, whatever text stands before it: the
-- head's last 20 characters read backwards, upper-cased (BillCode.cpp spells it alike).
CREATE INDEX ix_aa_company_codeend ON aa_company (upper(substr(rtrim(tablecode,'0123456789'),-1,1)||substr(rtrim(tablecode,'0123456789'),-2,1)||substr(rtrim(tablecode,'0123456789'),-3,1)||substr(rtrim(tablecode,'0123456789'),-4,1)||substr(rtrim(tablecode,'0123456789'),-5,1)||substr(rtrim(tablecode,'0123456789'),-6,1)||substr(rtrim(tablecode,'0123456789'),-7,1)||substr(rtrim(tablecode,'0123456789'),-8,1)||substr(rtrim(tablecode,'0123456789'),-9,1)||substr(rtrim(tablecode,'0123456789'),-10,1)||substr(rtrim(tablecode,'0123456789'),-11,1)||substr(rtrim(tablecode,'0123456789'),-12,1)||substr(rtrim(tablecode,'0123456789'),-13,1)||substr(rtrim(tablecode,'0123456789'),-14,1)||substr(rtrim(tablecode,'0123456789'),-15,1)||substr(rtrim(tablecode,'0123456789'),-16,1)||substr(rtrim(tablecode,'0123456789'),-17,1)||substr(rtrim(tablecode,'0123456789'),-18,1)||substr(rtrim(tablecode,'0123456789'),-19,1)||substr(rtrim(tablecode,'0123456789'),-20,1)));
