-- Customer categories: a tree whose level codes spell each category's path, two characters
-- a level; the customer lists select a category with its sub-categories by that prefix.
CREATE TABLE aa_customertype (
    customertypeid INTEGER PRIMARY KEY,
    name        TEXT DEFAULT '' COLLATE NOCASE,
    namecode    TEXT DEFAULT '' COLLATE NOCASE,
    parentid    INTEGER DEFAULT -1,
    levelcode   TEXT DEFAULT '' COLLATE NOCASE,
    tablecode   TEXT DEFAULT '' COLLATE NOCASE
);
CREATE INDEX ix_aa_customertype_levelcode ON aa_customertype (levelcode);
CREATE INDEX ix_aa_customertype_parentid ON aa_customertype (parentid);
