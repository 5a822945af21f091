-- Receipts, payments and free income and expense vouchers, one row each (no lines).
-- referbilltype: 0 income voucher, 1 expense voucher, 2 receipt against a sales order,
-- 3 payment against an outsourcing order. billstate and printqty are left out by inserts.
CREATE TABLE ac_charge (
    chargeid      INTEGER PRIMARY KEY,
    billcode      TEXT DEFAULT '' COLLATE NOCASE,
    billdate      DATE,
    billsource    INTEGER DEFAULT 0,
    op_name       TEXT DEFAULT '' COLLATE NOCASE,
    billtype      INTEGER DEFAULT 0,
    referbilltype INTEGER DEFAULT 0,
    referbillid   INTEGER DEFAULT 0,
    referbillcode TEXT DEFAULT '' COLLATE NOCASE,
    companyid     INTEGER DEFAULT 0,
    linkman       TEXT DEFAULT '' COLLATE NOCASE,
    phone         TEXT DEFAULT '',
    adr           TEXT DEFAULT '',
    jskm_name     TEXT DEFAULT '' COLLATE NOCASE,
    skr_name      TEXT DEFAULT '' COLLATE NOCASE,
    skfs_name     TEXT DEFAULT '' COLLATE NOCASE,
    fplb_name     TEXT DEFAULT '' COLLATE NOCASE,
    fplb_no       TEXT DEFAULT '' COLLATE NOCASE,
    m_remark      TEXT DEFAULT '',
    s_amt         REAL DEFAULT 0,
    f_amt         REAL DEFAULT 0,
    cnamt         TEXT DEFAULT '',
    f1  TEXT DEFAULT '', j1  TEXT DEFAULT '', y1  TEXT DEFAULT '',
    s1  TEXT DEFAULT '', b1  TEXT DEFAULT '', q1  TEXT DEFAULT '',
    w1  TEXT DEFAULT '', sw1 TEXT DEFAULT '', bw1 TEXT DEFAULT '',
    qw1 TEXT DEFAULT '', yy1 TEXT DEFAULT '', sy1 TEXT DEFAULT '',
    by1 TEXT DEFAULT '', qy1 TEXT DEFAULT '',
    billstate     INTEGER DEFAULT 0,
    sh_name       TEXT DEFAULT '' COLLATE NOCASE,
    shdate        DATETIME,
    printqty      INTEGER DEFAULT 0
);
CREATE INDEX ix_ac_charge_billcode ON ac_charge (billcode);
CREATE INDEX ix_ac_charge_billdate ON ac_charge (billdate);
CREATE INDEX ix_ac_charge_companyid ON ac_charge (companyid);
CREATE INDEX ix_ac_charge_referbill ON ac_charge (referbilltype, referbillid);
-- The pending rows of the receipts-and-payments list (待审核, by direction): their count and
-- their pages by the key. Pending rows only, so the reports over audited rows keep the date index.
CREATE INDEX ix_ac_charge_pending ON ac_charge (billtype) WHERE billstate=0;
-- The next number of a rule: the code's head length, digit-run length and run value.
CREATE INDEX ix_ac_charge_coderun ON ac_charge (length(rtrim(billcode,'0123456789')), length(billcode)-length(rtrim(billcode,'0123456789')), cast(substr(billcode,length(rtrim(billcode,'0123456789'))+1) as integer));
-- Codes whose head ends in a prefix's head, whatever text stands before it: the
-- head's last 20 characters read backwards, upper-cased (BillCode.cpp spells it alike).
CREATE INDEX ix_ac_charge_codeend ON ac_charge (upper(substr(rtrim(billcode,'0123456789'),-1,1)||substr(rtrim(billcode,'0123456789'),-2,1)||substr(rtrim(billcode,'0123456789'),-3,1)||substr(rtrim(billcode,'0123456789'),-4,1)||substr(rtrim(billcode,'0123456789'),-5,1)||substr(rtrim(billcode,'0123456789'),-6,1)||substr(rtrim(billcode,'0123456789'),-7,1)||substr(rtrim(billcode,'0123456789'),-8,1)||substr(rtrim(billcode,'0123456789'),-9,1)||substr(rtrim(billcode,'0123456789'),-10,1)||substr(rtrim(billcode,'0123456789'),-11,1)||substr(rtrim(billcode,'0123456789'),-12,1)||substr(rtrim(billcode,'0123456789'),-13,1)||substr(rtrim(billcode,'0123456789'),-14,1)||substr(rtrim(billcode,'0123456789'),-15,1)||substr(rtrim(billcode,'0123456789'),-16,1)||substr(rtrim(billcode,'0123456789'),-17,1)||substr(rtrim(billcode,'0123456789'),-18,1)||substr(rtrim(billcode,'0123456789'),-19,1)||substr(rtrim(billcode,'0123456789'),-20,1)));
