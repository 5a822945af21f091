-- Product categories: a tree whose level codes spell each category's path, two characters
-- a level; the product lists select a category with its sub-categories by that prefix.
CREATE TABLE aa_goodstype (
    goodstypeid INTEGER PRIMARY KEY,
    name        TEXT DEFAULT '' COLLATE NOCASE,
    namecode    TEXT DEFAULT '' COLLATE NOCASE,
    parentid    INTEGER DEFAULT -1,
    levelcode   TEXT DEFAULT '' COLLATE NOCASE,
    tablecode   TEXT DEFAULT '' COLLATE NOCASE
);
CREATE INDEX ix_aa_goodstype_levelcode ON aa_goodstype (levelcode);
CREATE INDEX ix_aa_goodstype_parentid ON aa_goodstype (parentid);
