-- Default columns of the income and expense details ("财务收支明细统计"): receipts and
-- payments with the fields they group by; the two amounts are summed in the group footers and
-- the footer.
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat,
                        d_footer, d_totalfooterkind, d_totalfooterposition,
                        d_groupfooter, d_groupfooterkind, d_groupfooterposition) VALUES
 ('财务收支明细统计', 'billcode', '', '单据编号', '单据编号', 130, 130, 0, 0, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'billdate', '', '开单日期', '开单日期', 90, 90, 1, 1, 1, 1, 6, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'billtype', '', '收付类型', '收付类型', 80, 80, 2, 2, 1, 1, 3, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'by_companyname', '', '客户名称', '客户名称', 180, 180, 3, 3, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'jskm_name', '', '收支项目', '收支项目', 100, 100, 4, 4, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'skfs_name', '', '收支方式', '收支方式', 90, 90, 5, 5, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 's_amt', '', '收款金额', '收款金额', 100, 100, 6, 6, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 1, 5, 0),
 ('财务收支明细统计', 'f_amt', '', '付款金额', '付款金额', 100, 100, 7, 7, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 1, 5, 0),
 ('财务收支明细统计', 'referbillcode', '', '源单编号', '源单编号', 130, 130, 8, 8, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'op_name', '', '开单人', '开单人', 70, 70, 9, 9, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'skr_name', '', '经手人', '经手人', 70, 70, 10, 10, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'billstate', '', '单据状态', '单据状态', 80, 80, 11, 11, 1, 1, 3, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('财务收支明细统计', 'm_remark', '', '备注', '备注', 150, 150, 12, 12, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0);
