-- Program settings, one row per key. typeflag 0: a setting the system settings window shows
-- and the post-login load reads; typeflag 1: an internal row ("dbver", the schema version
-- the upgrade compares and raises). The program adds and removes no row.
CREATE TABLE xt_accountset (
    accountsetid INTEGER PRIMARY KEY,
    typeflag     INTEGER NOT NULL DEFAULT 0,
    cfgkey       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    name         TEXT NOT NULL DEFAULT '',
    cfgvalues    TEXT DEFAULT '',
    remark       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_xt_accountset_cfgkey ON xt_accountset (typeflag, cfgkey);

INSERT INTO xt_accountset (accountsetid, typeflag, cfgkey, name, cfgvalues, remark) VALUES
 (1,  0, 'pagesize',     '每页显示行数',   '30', '01 列表每页显示的行数，默认30'),
 (2,  0, 'softname',     '软件标题',       '',   '02 主窗口标题，为空时显示软件名称和版本'),
 (3,  0, 'amtminus',     '允许负数金额',   '0',  '03 1允许单价和金额为负数，0不允许'),
 (4,  0, 'amtunit',      '金额符号',       '￥', '04 单据大写金额前的货币符号'),
 (5,  0, 'amtpoint',     '金额小数位数',   '2',  '05 金额保留的小数位数，0至6；-1不格式化'),
 (6,  0, 'printfixed',   '合并打印',       '0',  '06 1将勾选的多张单据合并为一个报表打印，0逐张打印'),
 (7,  0, 'repeatprint',  '允许重复打印',   '1',  '07 1允许重复打印已打印的单据，0不允许'),
 (8,  0, 'lower2upper',  '名称转大写',     '0',  '08 1保存客户和外协名称时转为大写字母，0不转换'),
 (9,  0, 'editbillcode', '允许修改单号',   '0',  '09 1新单据的单号可以修改，0不可修改'),
 (10, 0, 'editbilldate', '允许修改单据日期', '0', '10 1单据日期可以修改，0不可修改'),
 (11, 0, 'taxrate',      '默认税率',       '0',  '11 新增明细行的税率，如0.13'),
 (12, 0, 'mareapoint',   '面积小数位数',   '2',  '12 面积和尺寸保留的小数位数，0至6；-1不格式化'),
 (13, 1, 'dbver',        '数据库版本',     '2',  '数据库结构版本，由程序升级时更新');
