-- Default column sets of every configurable grid and editor: one row per column (or label).
-- Only caption, width, position and visibility have a current (m_) value beside the default
-- (d_); the program resets the m_ values from the d_ values at each start of the main window.
-- Kind codes: d_colproperties 0 text, 1 image, 2 check box, 3 image combo, 4 currency,
-- 5 popup, 6 date, 7 calculator, 8 combo; summary kinds 0 average, 1 count, 2 maximum,
-- 3 minimum, 4 none, 5 sum; summary positions 0 footer, 1 group row.
-- The sets themselves are shipped by the windows that use them, in files of their own.
CREATE TABLE xt_gridcfg (
    gridcfgid             INTEGER PRIMARY KEY,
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
CREATE INDEX ix_xt_gridcfg_gridname ON xt_gridcfg (gridname, m_showflag, m_colno);
