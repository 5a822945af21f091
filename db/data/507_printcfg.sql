-- Print styles: one row per named way of printing one kind of document (flag: 0 sales order,
-- 1 outsourcing order, 2 receipt, 3 payment, 4 income voucher, 5 expense voucher, 6 sales
-- statement, 7 outsourcing statement) with its template file in the Print folder.
CREATE TABLE pr_printcfg (
    printcfgid   INTEGER PRIMARY KEY,
    stylename    TEXT DEFAULT '' COLLATE NOCASE,
    DefaultName  TEXT DEFAULT '',
    MydefineName TEXT DEFAULT '',
    remark       TEXT DEFAULT '',
    PrintFile    TEXT DEFAULT '',
    curno        INTEGER DEFAULT 0,
    flag         INTEGER DEFAULT 0,
    defaultstyle INTEGER DEFAULT 0
);
CREATE INDEX ix_pr_printcfg_flag ON pr_printcfg (flag, curno);

-- One default style per kind, so a fresh installation prints every kind: named and titled by
-- the kind's caption, numbered 1, its template a copy of the kind's sample.
INSERT INTO pr_printcfg (printcfgid, stylename, DefaultName, MydefineName, remark, PrintFile,
                         curno, flag, defaultstyle) VALUES
    (1, '业务单', '业务单', '业务单', '', 'ss_sale1.fr3', 1, 0, 1),
    (2, '外协单', '外协单', '外协单', '', 'ot_out1.fr3', 1, 1, 1),
    (3, '收款单', '收款单', '收款单', '', 'ac_chargein1.fr3', 1, 2, 1),
    (4, '付款单', '付款单', '付款单', '', 'ac_chargeout1.fr3', 1, 3, 1),
    (5, '收入单', '收入单', '收入单', '', 'ac_cashin1.fr3', 1, 4, 1),
    (6, '开支单', '开支单', '开支单', '', 'ac_cashout1.fr3', 1, 5, 1),
    (7, '业务对账单', '业务对账单', '业务对账单', '', 'ss_account1.fr3', 1, 6, 1),
    (8, '外协对账单', '外协对账单', '外协对账单', '', 'ot_account1.fr3', 1, 7, 1);
INSERT INTO xt_tablekey (tablename, maxkey) VALUES ('pr_printcfg', 8);
