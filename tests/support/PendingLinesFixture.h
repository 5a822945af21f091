// Shared fixture of the outsourcing tests: two customers and a supplier, products with and
// without the supplier's price, and sales lines waiting for outside work next to lines that
// are left out for each reason; an outsourcing line table with the editor's computation.
#pragma once

#include "TestSupport.h"
#include "platform/grid/MemTable.h"
#include "frames/OrderLineComputation.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"

using namespace Qt::StringLiterals;

inline constexpr int PendingSupplierId = 601;

// Orders: 1 and 2 audited (customers 501 and 502), 3 pending, 4 void. Lines made outside
// (myprocessflag 1) unless said otherwise:
//   11 order 1   listed
//   12 order 1   ot_flag 1: an audited outsourcing order holds it
//   13 order 1   myprocessflag 0: made in the shop
//   14 order 3   the order is pending
//   15 order 4   the order is void
//   16 order 2   listed (the other customer)
//   17 order 2   listed, unless the host holds it
//   18 order 2   listed
// Product 21 (lines 11, 17, 18) has the supplier's price 8.5, product 22 (line 16) none.
inline void AddPendingLines()
{
    ExecData({
        u"INSERT INTO aa_company (companyid, tablecode, name, namecode, customerflag, providerflag) VALUES "
        "(501, 'KH001', '甲广告公司', 'JGGGS', 1, 0), (502, 'KH002', '乙印务', 'YYW', 1, 0), "
        "(601, 'WX001', '丙外协', 'BWX', 0, 1)"_s,
        u"INSERT INTO aa_unit (unitid, name, calcformula) VALUES (1, '平方米', '宽*高*数量*单价'), (2, '张', '数量*单价')"_s,
        u"INSERT INTO aa_goods (goodsid, tablecode, name, unitid, myprocessflag) VALUES "
        "(21, 'CP21', '喷绘布', 1, 1), (22, 'CP22', '亚克力字', 2, 1)"_s,
        u"INSERT INTO aa_goodspprice (goodsppriceid, goodsid, companyid, price) VALUES (1, 21, 601, 8.5)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, billstate, companyid) VALUES "
        "(1, 'XS001', '2026-03-01', 1, 501), (2, 'XS002', '2026-03-02', 1, 502), "
        "(3, 'XS003', '2026-03-03', 0, 501), (4, 'XS004', '2026-03-04', 2, 501)"_s,
        u"INSERT INTO ss_saledetail (saledetailid, saleid, goodsid, tablecode, name, unitid, goodsmodal, texture_name, "
        "craftwork_name, workcontent, d_remark, qty, d_width, d_height, price, disc, taxrate, costprice, myprocessflag, "
        "ot_flag, suserdef1, suserdef6) VALUES "
        "(11, 1, 21, 'CP21', '喷绘布', 1, '3x2', '灯布', '覆膜', '户外喷绘', 'O''Neil', 2, 3, 2, 30, 0.9, 0.13, 12, 1, 0, '甲1', '甲6'), "
        "(12, 1, 21, 'CP21', '喷绘布', 1, '', '灯布', '', '', '', 1, 1, 1, 30, 1, 0, 0, 1, 1, '', ''), "
        "(13, 1, 22, 'CP22', '亚克力字', 2, '', '亚克力', '', '', '', 1, 0, 0, 30, 1, 0, 0, 0, 0, '', ''), "
        "(14, 3, 21, 'CP21', '喷绘布', 1, '', '灯布', '', '', '', 1, 1, 1, 30, 1, 0, 0, 1, 0, '', ''), "
        "(15, 4, 21, 'CP21', '喷绘布', 1, '', '灯布', '', '', '', 1, 1, 1, 30, 1, 0, 0, 1, 0, '', ''), "
        "(16, 2, 22, 'CP22', '亚克力字', 2, '50%', '亚克力', '', '打孔', '', 5, 0, 0, 20, 1, 0, 0, 1, 0, '乙1', ''), "
        "(17, 2, 21, 'CP21', '喷绘布', 1, '', 'a_b', '', '', '', 3, 1.5, 1, 30, 1, 0, 0, 1, 0, '', ''), "
        "(18, 2, 21, 'CP21', '喷绘布', 2, '', 'axb', '', '安装', '', 4, 0, 0, 20, 1, 0, 0, 1, 0, '', '乙6')"_s,
    });
}

// An outsourcing order's line table as the editor has it: the columns of its select, computed
// when posted (no cost or profit), with a count of the posts and a refusal on demand.
struct OutLineHost {
    MemTable table;
    int posts = 0;
    int refuseAt = 0;   // the post (1-based) that the before-post check refuses
    int postsWithControlsOff = 0;
    OutLineHost()
    {
        const PagedResult r = LoadPagedData(&table, PagedMode::AllRowsCounted, OutLineSelectFrom, OutLineSelectFields,
                                            u"tablecode asc"_s, false, QString(), 1, u"1=0"_s);
        if (!r.ok)
            qFatal("the outsourcing line table cannot be read");
        table.setBeforePost([this](MemTable &t) {
            if (t.controlsDisabled())
                ++postsWithControlsOff;
            if (refuseAt && posts + 1 == refuseAt)
                throw MemTable::Abort("数量不能为空");
            ComputeOrderLineRecord(t, false);
        });
        table.setAfterPost([this](MemTable &) { ++posts; });
    }
    QString text(int row, const QString &field) const { return table.textAt(row, table.fieldIndex(field)); }
};
