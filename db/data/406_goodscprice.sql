-- Prices agreed with single customers. A customer may have several rows for one product;
-- readers that want one price take the lowest key, so the index ends with it.
CREATE TABLE aa_goodscprice (
    goodscpriceid INTEGER PRIMARY KEY,
    goodsid       INTEGER DEFAULT 0,
    companyid     INTEGER DEFAULT 0,
    price         REAL,
    remark        TEXT DEFAULT ''
);
CREATE INDEX ix_aa_goodscprice_goods_company ON aa_goodscprice (goodsid, companyid);
