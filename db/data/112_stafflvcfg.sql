-- Operators' own copies of the column sets: the columns of xt_gridcfg (grid-defaults
-- database) without its key, plus the operator. A set saved by the column dialog replaces the
-- default set for that operator. Inserts leave stafflvcfgid out: the database gives the key.
CREATE TABLE aa_stafflvcfg (
    stafflvcfgid          INTEGER PRIMARY KEY,
    staffid               INTEGER DEFAULT 0,
    gridname              TEXT DEFAULT '' COLLATE NOCASE,
    s_truecolname         TEXT DEFAULT '' COLLATE NOCASE,
    s_bycolname           TEXT DEFAULT '' COLLATE NOCASE,
    d_colcaption          TEXT DEFAULT '',
    m_colcaption          TEXT DEFAULT '',
    d_colwidth            INTEGER DEFAULT 80,
    m_colwidth            INTEGER DEFAULT 80,
    d_colno               INTEGER DEFAULT 0,
    m_colno               INTEGER DEFAULT 0,
    d_showflag            INTEGER DEFAULT 1,
    m_showflag            INTEGER DEFAULT 1,
    d_colproperties       INTEGER DEFAULT 0,
    d_readonly            INTEGER DEFAULT 0,
    d_decimalplaces       INTEGER DEFAULT 2,
    d_coldisplayformat    TEXT DEFAULT '',
    d_popupcontrolflag    INTEGER DEFAULT 0,
    d_footer              INTEGER DEFAULT 0,
    d_totalfooterkind     INTEGER DEFAULT 4,
    d_totalfooterposition INTEGER DEFAULT 0,
    d_groupfooter         INTEGER DEFAULT 0,
    d_groupfooterkind     INTEGER DEFAULT 4,
    d_groupfooterposition INTEGER DEFAULT 0
);
CREATE INDEX ix_aa_stafflvcfg_staff_grid ON aa_stafflvcfg (staffid, gridname, m_showflag, m_colno);
