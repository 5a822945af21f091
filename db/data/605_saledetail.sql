-- Lines of the sales orders. The price rule finds the latest line of a product code (the
-- highest key): the code index keeps the keys of one code in order, so the newest is read
-- first; the latest line of a product to one customer is found through that customer's
-- orders and the (order, code) index, which also serves the lines of an order. ot_flag
-- belongs to the state engine (1 while an audited outsourcing order holds the line).
CREATE TABLE ss_saledetail (
    saledetailid   INTEGER PRIMARY KEY,
    saleid         INTEGER DEFAULT 0,
    goodsid        INTEGER DEFAULT 0,
    tablecode      TEXT DEFAULT '' COLLATE NOCASE,
    name           TEXT DEFAULT '' COLLATE NOCASE,
    goodsmodal     TEXT DEFAULT '' COLLATE NOCASE,
    unitid         INTEGER,
    texture_name   TEXT DEFAULT '' COLLATE NOCASE,
    craftwork_name TEXT DEFAULT '' COLLATE NOCASE,
    bind_name      TEXT DEFAULT '' COLLATE NOCASE,
    parea_name     TEXT DEFAULT '' COLLATE NOCASE,
    brand_name     TEXT DEFAULT '' COLLATE NOCASE,
    color_name     TEXT DEFAULT '' COLLATE NOCASE,
    workcontent    TEXT DEFAULT '',
    d_remark       TEXT DEFAULT '',
    qty            REAL DEFAULT 0,
    price          REAL,
    disc           REAL DEFAULT 1,
    newprice       REAL DEFAULT 0,
    d_width        REAL DEFAULT 0,
    d_height       REAL DEFAULT 0,
    d_marea        REAL DEFAULT 0,
    t_marea        REAL DEFAULT 0,
    taxrate        REAL DEFAULT 0,
    taxamt         REAL DEFAULT 0,
    amt            REAL DEFAULT 0,
    costprice      REAL DEFAULT 0,
    costamt        REAL DEFAULT 0,
    profit         REAL DEFAULT 0,
    myprocessflag  INTEGER DEFAULT 0,
    ot_flag        INTEGER DEFAULT 0,
    suserdef1      TEXT DEFAULT '',
    suserdef2      TEXT DEFAULT '',
    suserdef3      TEXT DEFAULT '',
    suserdef4      TEXT DEFAULT '',
    suserdef5      TEXT DEFAULT '',
    suserdef6      TEXT DEFAULT '',
    f1  TEXT DEFAULT '', j1  TEXT DEFAULT '', y1  TEXT DEFAULT '',
    s1  TEXT DEFAULT '', b1  TEXT DEFAULT '', q1  TEXT DEFAULT '',
    w1  TEXT DEFAULT '', sw1 TEXT DEFAULT '', bw1 TEXT DEFAULT '',
    qw1 TEXT DEFAULT '', yy1 TEXT DEFAULT '', sy1 TEXT DEFAULT '',
    by1 TEXT DEFAULT '', qy1 TEXT DEFAULT ''
);
CREATE INDEX ix_ss_saledetail_saleid ON ss_saledetail (saleid, tablecode);
CREATE INDEX ix_ss_saledetail_tablecode ON ss_saledetail (tablecode);
