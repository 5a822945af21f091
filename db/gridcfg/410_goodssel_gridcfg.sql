-- Default columns of the product picker ("选择产品主项").
INSERT INTO xt_gridcfg (gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption,
                        d_colwidth, m_colwidth, d_colno, m_colno, d_showflag, m_showflag,
                        d_colproperties, d_readonly, d_decimalplaces, d_coldisplayformat) VALUES
 ('选择产品主项', 'tablecode', '', '产品编号', '产品编号', 100, 100, 0, 0, 1, 1, 0, 1, 0, ''),
 ('选择产品主项', 'name', '', '产品名称', '产品名称', 180, 180, 1, 1, 1, 1, 0, 1, 0, ''),
 ('选择产品主项', 'namecode', '', '助记码', '助记码', 80, 80, 2, 2, 1, 1, 0, 1, 0, ''),
 ('选择产品主项', 'by_goodsunit', '', '单位', '单位', 60, 60, 3, 3, 1, 1, 0, 1, 0, ''),
 ('选择产品主项', 'goodsmodal', '', '规格型号', '规格型号', 100, 100, 4, 4, 1, 1, 0, 1, 0, ''),
 ('选择产品主项', 'by_goodstype', '', '类别', '类别', 90, 90, 5, 5, 1, 1, 0, 1, 0, ''),
 ('选择产品主项', 'price', '', '单价1', '单价1', 70, 70, 6, 6, 1, 1, 4, 1, 2, ''),
 ('选择产品主项', 'costprice', '', '成本价', '成本价', 70, 70, 7, 7, 1, 1, 4, 1, 2, ''),
 ('选择产品主项', 'myprocessflag', '', '外协标志', '外协标志', 60, 60, 8, 8, 1, 1, 2, 1, 0, ''),
 ('选择产品主项', 'remark', '', '备注', '备注', 150, 150, 9, 9, 1, 1, 0, 1, 0, '');
