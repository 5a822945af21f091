-- The first operator of a fresh installation: an administrator who may log in and has no
-- password yet (any password is accepted until one is set).
INSERT INTO aa_staff (staffid, tablecode, name, namecode, gly_flag, loginflag, useflag,
                      startdate, updatetime, updateop, loginpwd)
VALUES (1, 'YG001', 'admin', 'admin', 1, 1, 0, '2022-02-10', '2022-02-10 00:00:00', 'admin', NULL);
INSERT INTO xt_tablekey (tablename, maxkey) VALUES ('aa_staff', 1);
