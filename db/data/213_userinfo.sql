-- The company that uses the program: one row. The shipped row holds the factory name, which
-- makes the start-up ask an administrator for the real one.
CREATE TABLE xt_userinfo (
    userinfoid INTEGER PRIMARY KEY,
    username   TEXT DEFAULT '' COLLATE NOCASE,
    linkman    TEXT DEFAULT '' COLLATE NOCASE,
    phone      TEXT DEFAULT '',
    fax        TEXT DEFAULT '',
    zip        TEXT DEFAULT '',
    adr        TEXT DEFAULT '',
    remark     TEXT DEFAULT ''
);

INSERT INTO xt_userinfo (userinfoid, username) VALUES (1, 'Tervola广告公司管理软件');
INSERT INTO xt_tablekey (tablename, maxkey) VALUES ('xt_userinfo', 1);
