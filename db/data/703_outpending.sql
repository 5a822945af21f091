-- The sales lines waiting for outside work: made outside and not held by an audited
-- outsourcing order. The pending-lines picker's condition names both terms, so its count and
-- pages read these few lines by key, never every line of the shop.
CREATE INDEX ix_ss_saledetail_pending ON ss_saledetail (saledetailid, saleid)
    WHERE myprocessflag=1 AND ot_flag=0;
