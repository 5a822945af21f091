-- Default columns of the product list's two price tabs: the customer prices ("产品目录明细1")
-- and the outsourcing supplier prices ("产品目录明细2") of the product under the cursor.
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat) VALUES
 ('产品目录明细1', 'by_companyname', '', '客户名称', '客户名称', 260, 260, 0, 0, 1, 1, 0, 1, 0, ''),
 ('产品目录明细1', 'price', '', '单价', '单价', 90, 90, 1, 1, 1, 1, 4, 1, 2, ''),
 ('产品目录明细1', 'remark', '', '备注', '备注', 260, 260, 2, 2, 1, 1, 0, 1, 0, ''),
 ('产品目录明细2', 'by_companyname', '', '外协名称', '外协名称', 260, 260, 0, 0, 1, 1, 0, 1, 0, ''),
 ('产品目录明细2', 'price', '', '单价', '单价', 90, 90, 1, 1, 1, 1, 4, 1, 2, ''),
 ('产品目录明细2', 'remark', '', '备注', '备注', 260, 260, 2, 2, 1, 1, 0, 1, 0, '');
