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
