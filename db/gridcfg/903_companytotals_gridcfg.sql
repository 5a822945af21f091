-- Default columns of the company totals ("业务汇总统计", "外协汇总统计"): the company, its
-- number of orders, the sums and the latest date; the count and the sums are summed in the
-- footer (the grid has no groups).
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat,
                        d_footer, d_totalfooterkind, d_totalfooterposition,
                        d_groupfooter, d_groupfooterkind, d_groupfooterposition) VALUES
 ('业务汇总统计', 'by_companyname', '', '客户名称', '客户名称', 200, 200, 0, 0, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('业务汇总统计', 'by_cnt', '', '单据数', '单据数', 70, 70, 1, 1, 1, 1, 4, 1, 0, '0', 1, 5, 0, 0, 4, 0),
 ('业务汇总统计', 'by_totalamt', '', '总金额', '总金额', 100, 100, 2, 2, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('业务汇总统计', 'by_discamt', '', '优惠金额', '优惠金额', 90, 90, 3, 3, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('业务汇总统计', 'by_factamt', '', '实际金额', '实际金额', 100, 100, 4, 4, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('业务汇总统计', 'by_payamt', '', '预收金额', '预收金额', 100, 100, 5, 5, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('业务汇总统计', 'by_balance', '', '未收金额', '未收金额', 100, 100, 6, 6, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('业务汇总统计', 'by_billdate', '', '最近开单日期', '最近开单日期', 100, 100, 7, 7, 1, 1, 6, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('外协汇总统计', 'by_companyname', '', '外协名称', '外协名称', 200, 200, 0, 0, 1, 1, 0, 1, 0, '', 0, 4, 0, 0, 4, 0),
 ('外协汇总统计', 'by_cnt', '', '单据数', '单据数', 70, 70, 1, 1, 1, 1, 4, 1, 0, '0', 1, 5, 0, 0, 4, 0),
 ('外协汇总统计', 'by_totalamt', '', '总金额', '总金额', 100, 100, 2, 2, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('外协汇总统计', 'by_discamt', '', '优惠金额', '优惠金额', 90, 90, 3, 3, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('外协汇总统计', 'by_factamt', '', '实际金额', '实际金额', 100, 100, 4, 4, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('外协汇总统计', 'by_payamt', '', '预付金额', '预付金额', 100, 100, 5, 5, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('外协汇总统计', 'by_balance', '', '未付金额', '未付金额', 100, 100, 6, 6, 1, 1, 4, 1, 2, '0.00', 1, 5, 0, 0, 4, 0),
 ('外协汇总统计', 'by_billdate', '', '最近开单日期', '最近开单日期', 100, 100, 7, 7, 1, 1, 6, 1, 0, '', 0, 4, 0, 0, 4, 0);
