-- Products with six price levels (level n is the price of customers whose price rule is
-- n-1), a cost price, six free texts copied into order lines, the outsourcing flag and the
-- stop flag.
CREATE TABLE aa_goods (
    goodsid        INTEGER PRIMARY KEY,
    tablecode      TEXT DEFAULT '' COLLATE NOCASE,
    name           TEXT DEFAULT '' COLLATE NOCASE,
    namecode       TEXT DEFAULT '' COLLATE NOCASE,
    unitid         INTEGER DEFAULT 0,
    goodstypeid    INTEGER DEFAULT 0,
    goodsmodal     TEXT DEFAULT '' COLLATE NOCASE,
    texture_name   TEXT DEFAULT '' COLLATE NOCASE,
    craftwork_name TEXT DEFAULT '' COLLATE NOCASE,
    bind_name      TEXT DEFAULT '' COLLATE NOCASE,
    parea_name     TEXT DEFAULT '' COLLATE NOCASE,
    brand_name     TEXT DEFAULT '' COLLATE NOCASE,
    color_name     TEXT DEFAULT '' COLLATE NOCASE,
    price          REAL DEFAULT 0,
    price2         REAL DEFAULT 0,
    price3         REAL DEFAULT 0,
    price4         REAL DEFAULT 0,
    price5         REAL DEFAULT 0,
    price6         REAL DEFAULT 0,
    costprice      REAL DEFAULT 0,
    suserdef1      TEXT DEFAULT '',
    suserdef2      TEXT DEFAULT '',
    suserdef3      TEXT DEFAULT '',
    suserdef4      TEXT DEFAULT '',
    suserdef5      TEXT DEFAULT '',
    suserdef6      TEXT DEFAULT '',
    remark         TEXT DEFAULT '',
    myprocessflag  INTEGER DEFAULT 0,
    useflag        INTEGER DEFAULT 0,
    startdate      DATE,
    updatetime     DATETIME,
    updateop       TEXT DEFAULT '' COLLATE NOCASE
);
CREATE INDEX ix_aa_goods_tablecode ON aa_goods (tablecode);
CREATE INDEX ix_aa_goods_name ON aa_goods (name);
CREATE INDEX ix_aa_goods_goodstypeid ON aa_goods (goodstypeid);
-- The next number of a rule: the code's head length, digit-run length and run value.
CREATE INDEX ix_aa_goods_coderun ON aa_goods (length(rtrim(tablecode,'0123456789')), length(tablecode)-length(rtrim(tablecode,'0123456789')), cast(substr(tablecode,length(rtrim(tablecode,'0123456789'))+1) as integer));
-- Codes whose head ends in a prefix's head, whatever text stands before it: the
-- head's last 20 characters read backwards, upper-cased (BillCode.cpp spells it alike).
CREATE INDEX ix_aa_goods_codeend ON aa_goods (upper(substr(rtrim(tablecode,'0123456789'),-1,1)||substr(rtrim(tablecode,'0123456789'),-2,1)||substr(rtrim(tablecode,'0123456789'),-3,1)||substr(rtrim(tablecode,'0123456789'),-4,1)||substr(rtrim(tablecode,'0123456789'),-5,1)||substr(rtrim(tablecode,'0123456789'),-6,1)||substr(rtrim(tablecode,'0123456789'),-7,1)||substr(rtrim(tablecode,'0123456789'),-8,1)||substr(rtrim(tablecode,'0123456789'),-9,1)||substr(rtrim(tablecode,'0123456789'),-10,1)||substr(rtrim(tablecode,'0123456789'),-11,1)||substr(rtrim(tablecode,'0123456789'),-12,1)||substr(rtrim(tablecode,'0123456789'),-13,1)||substr(rtrim(tablecode,'0123456789'),-14,1)||substr(rtrim(tablecode,'0123456789'),-15,1)||substr(rtrim(tablecode,'0123456789'),-16,1)||substr(rtrim(tablecode,'0123456789'),-17,1)||substr(rtrim(tablecode,'0123456789'),-18,1)||substr(rtrim(tablecode,'0123456789'),-19,1)||substr(rtrim(tablecode,'0123456789'),-20,1)));
