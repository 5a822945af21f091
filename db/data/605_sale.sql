-- Sales orders. The lines live in ss_saledetail; billstate, printqty and the audit and
-- void columns are the state engine's and printing's, left out by the editor's insert.
CREATE TABLE ss_sale (
    saleid          INTEGER PRIMARY KEY,
    billcode        TEXT DEFAULT '' COLLATE NOCASE,
    billdate        DATE,
    billsource      INTEGER DEFAULT 0,
    billtype        INTEGER DEFAULT 0,
    op_name         TEXT DEFAULT '' COLLATE NOCASE,
    companyid       INTEGER DEFAULT 0,
    linkman         TEXT DEFAULT '' COLLATE NOCASE,
    phone           TEXT DEFAULT '',
    adr             TEXT DEFAULT '',
    jhfs_name       TEXT DEFAULT '' COLLATE NOCASE,
    jhfs_date       DATE,
    ywy_name        TEXT DEFAULT '' COLLATE NOCASE,
    department_name TEXT DEFAULT '' COLLATE NOCASE,
    sjy_name        TEXT DEFAULT '' COLLATE NOCASE,
    skfs_name       TEXT DEFAULT '' COLLATE NOCASE,
    m_remark        TEXT DEFAULT '',
    discamt         REAL DEFAULT 0,
    factamt         REAL DEFAULT 0,
    payamt          REAL DEFAULT 0,
    balance         REAL DEFAULT 0,
    totalqty        REAL DEFAULT 0,
    totalmarea      REAL DEFAULT 0,
    totaltaxamt     REAL DEFAULT 0,
    totalamt        REAL DEFAULT 0,
    totalcostamt    REAL DEFAULT 0,
    totalprofit     REAL DEFAULT 0,
    cnamt           TEXT DEFAULT '',
    f1  TEXT DEFAULT '', j1  TEXT DEFAULT '', y1  TEXT DEFAULT '',
    s1  TEXT DEFAULT '', b1  TEXT DEFAULT '', q1  TEXT DEFAULT '',
    w1  TEXT DEFAULT '', sw1 TEXT DEFAULT '', bw1 TEXT DEFAULT '',
    qw1 TEXT DEFAULT '', yy1 TEXT DEFAULT '', sy1 TEXT DEFAULT '',
    by1 TEXT DEFAULT '', qy1 TEXT DEFAULT '',
    billstate       INTEGER DEFAULT 0,
    sh_name         TEXT DEFAULT '' COLLATE NOCASE,
    shdate          DATETIME,
    zf_name         TEXT DEFAULT '' COLLATE NOCASE,
    zfdate          DATETIME,
    printqty        INTEGER DEFAULT 0
);
CREATE INDEX ix_ss_sale_billcode ON ss_sale (billcode);
CREATE INDEX ix_ss_sale_billdate ON ss_sale (billdate);
-- The open orders (audited, balance not 0) of the receipt and payment list, which tests
-- "balance<>0 and billstate=1" as written: its count and its period pages read these alone.
CREATE INDEX ix_ss_sale_open ON ss_sale (billdate) WHERE balance<>0 AND billstate=1;
CREATE INDEX ix_ss_sale_companyid ON ss_sale (companyid);
-- The pending orders in key order: the lists' 待审核 page and its count. Partial, so that it serves
-- only a condition naming that state and never steals a plan from the date index.
CREATE INDEX ix_ss_sale_pending ON ss_sale (saleid) WHERE billstate=0;
-- The next number of a rule: the code's head length, digit-run length and run value.
CREATE INDEX ix_ss_sale_coderun ON ss_sale (length(rtrim(billcode,'0123456789')), length(billcode)-length(rtrim(billcode,'0123456789')), cast(substr(billcode,length(rtrim(billcode,'0123456789'))+1) as integer));
-- Codes whose head ends in a prefix's head, whatever text stands before it: the
-- head's last 20 characters read backwards, upper-cased (BillCode.cpp spells it alike).
CREATE INDEX ix_ss_sale_codeend ON ss_sale (upper(substr(rtrim(billcode,'0123456789'),-1,1)||substr(rtrim(billcode,'0123456789'),-2,1)||substr(rtrim(billcode,'0123456789'),-3,1)||substr(rtrim(billcode,'0123456789'),-4,1)||substr(rtrim(billcode,'0123456789'),-5,1)||substr(rtrim(billcode,'0123456789'),-6,1)||substr(rtrim(billcode,'0123456789'),-7,1)||substr(rtrim(billcode,'0123456789'),-8,1)||substr(rtrim(billcode,'0123456789'),-9,1)||substr(rtrim(billcode,'0123456789'),-10,1)||substr(rtrim(billcode,'0123456789'),-11,1)||substr(rtrim(billcode,'0123456789'),-12,1)||substr(rtrim(billcode,'0123456789'),-13,1)||substr(rtrim(billcode,'0123456789'),-14,1)||substr(rtrim(billcode,'0123456789'),-15,1)||substr(rtrim(billcode,'0123456789'),-16,1)||substr(rtrim(billcode,'0123456789'),-17,1)||substr(rtrim(billcode,'0123456789'),-18,1)||substr(rtrim(billcode,'0123456789'),-19,1)||substr(rtrim(billcode,'0123456789'),-20,1)));
