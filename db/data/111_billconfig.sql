-- Numbering rules 1 to 8 of records and documents. The system settings edit them; the
-- program adds and removes none.
CREATE TABLE xt_billconfig (
    billconfigid    INTEGER PRIMARY KEY,
    billtype        TEXT NOT NULL DEFAULT '',
    billmark        TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    codetype        TEXT NOT NULL DEFAULT '',
    separator       TEXT NOT NULL DEFAULT '',
    startno         TEXT NOT NULL DEFAULT '0001',
    dateseparator   INTEGER NOT NULL DEFAULT 0,
    notype          INTEGER NOT NULL DEFAULT 0,
    departmentlimit INTEGER NOT NULL DEFAULT 0,
    example         TEXT NOT NULL DEFAULT '',
    tablename       TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);

INSERT INTO xt_billconfig (billconfigid, billtype, billmark, codetype, separator, startno,
                           dateseparator, notype, departmentlimit, example, tablename) VALUES
 (1, '产品资料',      'CP',  '自定义', '',  '0001', 0, 0, 0, 'CP0001',            'aa_goods'),
 (2, '客户资料',      'KH',  '自定义', '',  '0001', 0, 0, 0, 'KH0001',            'aa_company'),
 (3, '员工资料',      'YG',  '自定义', '',  '001',  0, 0, 0, 'YG001',             'aa_staff'),
 (4, '业务单',        'XS',  '年月日', '-', '0001', 0, 1, 0, 'XS-20220210-0001',  'ss_sale'),
 (5, '外协资料',      'WX',  '自定义', '',  '0001', 0, 0, 0, 'WX0001',            'aa_company'),
 (6, '外协单',        'WXD', '年月日', '-', '0001', 0, 1, 0, 'WXD-20220210-0001', 'ot_out'),
 (7, '收款单/收入单', 'SK',  '年月日', '-', '0001', 0, 1, 0, 'SK-20220210-0001',  'ac_charge'),
 (8, '付款单/开支单', 'FK',  '年月日', '-', '0001', 0, 1, 0, 'FK-20220210-0001',  'ac_charge');
