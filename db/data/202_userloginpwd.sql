-- The remembered login: one row, updated after every login (emptied when the operator does
-- not want it remembered). The program never adds or removes a row.
CREATE TABLE xt_userloginpwd (
    userloginpwdid INTEGER PRIMARY KEY,
    name           TEXT DEFAULT '' COLLATE NOCASE,
    pwd            TEXT DEFAULT ''
);

INSERT INTO xt_userloginpwd (userloginpwdid, name, pwd) VALUES (1, '', '');
