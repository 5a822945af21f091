-- Default column sets of the two receipt lists.
-- "业务收款主项" and "外协付款主项": the audited orders with an open balance of either side;
-- the amounts, the received or paid amount and the balance are summed in the footer.
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat,
                        d_footer, d_totalfooterkind, d_totalfooterposition) VALUES
 ('业务收款主项', 'billcode', '', '单据编号', '单据编号', 130, 130, 0, 0, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'billdate', '', '开单日期', '开单日期', 90, 90, 1, 1, 1, 1, 6, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'by_companyname', '', '客户名称', '客户名称', 180, 180, 2, 2, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'linkman', '', '联系人', '联系人', 80, 80, 3, 3, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'phone', '', '联系电话', '联系电话', 110, 110, 4, 4, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'factamt', '', '实际金额', '实际金额', 90, 90, 5, 5, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('业务收款主项', 'payamt', '', '预收金额', '预收金额', 90, 90, 6, 6, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('业务收款主项', 'balance', '', '业务余款', '业务余款', 90, 90, 7, 7, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('业务收款主项', 'skfs_name', '', '收款方式', '收款方式', 80, 80, 8, 8, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'ywy_name', '', '业务员', '业务员', 70, 70, 9, 9, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'op_name', '', '开单人', '开单人', 70, 70, 10, 10, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('业务收款主项', 'm_remark', '', '备注', '备注', 200, 200, 11, 11, 1, 1, 0, 1, 0, '', 0, 4, 0);
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat,
                        d_footer, d_totalfooterkind, d_totalfooterposition) VALUES
 ('外协付款主项', 'billcode', '', '单据编号', '单据编号', 130, 130, 0, 0, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'billdate', '', '开单日期', '开单日期', 90, 90, 1, 1, 1, 1, 6, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'by_companyname', '', '外协单位', '外协单位', 180, 180, 2, 2, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'linkman', '', '联系人', '联系人', 80, 80, 3, 3, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'phone', '', '联系电话', '联系电话', 110, 110, 4, 4, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'factamt', '', '实际金额', '实际金额', 90, 90, 5, 5, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('外协付款主项', 'payamt', '', '预付金额', '预付金额', 90, 90, 6, 6, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('外协付款主项', 'balance', '', '外协余款', '外协余款', 90, 90, 7, 7, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('外协付款主项', 'skfs_name', '', '付款方式', '付款方式', 80, 80, 8, 8, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'op_name', '', '开单人', '开单人', 70, 70, 9, 9, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('外协付款主项', 'm_remark', '', '备注', '备注', 200, 200, 10, 10, 1, 1, 0, 1, 0, '', 0, 4, 0);
-- "收付款查询主项": receipts, payments and vouchers; direction, state and print count show
-- their images, the two amounts are summed in the footer.
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat,
                        d_footer, d_totalfooterkind, d_totalfooterposition) VALUES
 ('收付款查询主项', 'billtype', '', '收付类型', '收付类型', 80, 80, 0, 0, 1, 1, 3, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'billstate', '', '单据状态', '单据状态', 80, 80, 1, 1, 1, 1, 3, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'printqty', '', '打印状态', '打印状态', 80, 80, 2, 2, 1, 1, 3, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'billcode', '', '单据编号', '单据编号', 130, 130, 3, 3, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'billdate', '', '开单日期', '开单日期', 90, 90, 4, 4, 1, 1, 6, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'by_companyname', '', '往来单位', '往来单位', 180, 180, 5, 5, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'referbillcode', '', '引用单号', '引用单号', 130, 130, 6, 6, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'jskm_name', '', '收付款项目', '收付款项目', 100, 100, 7, 7, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 's_amt', '', '收款金额', '收款金额', 100, 100, 8, 8, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('收付款查询主项', 'f_amt', '', '付款金额', '付款金额', 100, 100, 9, 9, 1, 1, 4, 1, 2, '0.00', 1, 5, 0),
 ('收付款查询主项', 'skfs_name', '', '收付款方式', '收付款方式', 90, 90, 10, 10, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'skr_name', '', '收款人', '收款人', 70, 70, 11, 11, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'fplb_name', '', '发票类别', '发票类别', 80, 80, 12, 12, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'fplb_no', '', '发票号码', '发票号码', 100, 100, 13, 13, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'op_name', '', '开单人', '开单人', 70, 70, 14, 14, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'sh_name', '', '审核人', '审核人', 70, 70, 15, 15, 1, 1, 0, 1, 0, '', 0, 4, 0),
 ('收付款查询主项', 'm_remark', '', '备注', '备注', 200, 200, 16, 16, 1, 1, 0, 1, 0, '', 0, 4, 0);
