-- Prices agreed with single outsourcing suppliers; the first row (lowest key) of a product
-- and supplier is the price of an outsourcing line.
CREATE TABLE aa_goodspprice (
    goodsppriceid INTEGER PRIMARY KEY,
    goodsid       INTEGER DEFAULT 0,
    companyid     INTEGER DEFAULT 0,
    price         REAL,
    remark        TEXT DEFAULT ''
);
CREATE INDEX ix_aa_goodspprice_goods_company ON aa_goodspprice (goodsid, companyid);
