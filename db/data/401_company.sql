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
