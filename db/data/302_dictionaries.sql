-- The small dictionaries documents and master data pick their texts from. Documents copy
-- the text, so editing or deleting an entry never touches them. defaultflag 1 marks a
-- default entry, useflag 1 a stopped one; the readers of defaults take the first default
-- entry in use by name.

-- Materials.
CREATE TABLE aa_texture (
    textureid       INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_texture_name ON aa_texture (name);

-- Crafts.
CREATE TABLE aa_craftwork (
    craftworkid     INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_craftwork_name ON aa_craftwork (name);

-- Binding.
CREATE TABLE aa_bind (
    bindid          INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_bind_name ON aa_bind (name);

-- Places of origin.
CREATE TABLE aa_parea (
    pareaid         INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_parea_name ON aa_parea (name);

-- Brands.
CREATE TABLE aa_brand (
    brandid         INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_brand_name ON aa_brand (name);

-- Colours.
CREATE TABLE aa_color (
    colorid         INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_color_name ON aa_color (name);

-- Customer areas.
CREATE TABLE aa_carea (
    careaid         INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_carea_name ON aa_carea (name);

-- Delivery methods.
CREATE TABLE aa_deliverytype (
    deliverytypeid  INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_deliverytype_name ON aa_deliverytype (name);

-- Document remarks: typeflag 0 header remarks, 1 line remarks.
CREATE TABLE aa_remark (
    remarkid        INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    typeflag        INTEGER DEFAULT 0,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_remark_typeflag_name ON aa_remark (typeflag, name);

-- Production requirements.
CREATE TABLE aa_make (
    makeid          INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_make_name ON aa_make (name);

-- Payment methods.
CREATE TABLE aa_chargetype (
    chargetypeid    INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_chargetype_name ON aa_chargetype (name);

-- Receipt and payment items: typeflag 0 receipts, 1 payments.
CREATE TABLE aa_chargeitem (
    chargeitemid    INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    typeflag        INTEGER DEFAULT 0,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_chargeitem_typeflag_name ON aa_chargeitem (typeflag, name);

-- Invoice kinds.
CREATE TABLE aa_invoice (
    invoiceid       INTEGER PRIMARY KEY,
    name            TEXT DEFAULT '' COLLATE NOCASE,
    namecode        TEXT DEFAULT '' COLLATE NOCASE,
    defaultflag     INTEGER DEFAULT 0,
    useflag         INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_invoice_name ON aa_invoice (name);
