// Shared fixture of the sales tests: a logged-in operator with the settings of a new order,
// a customer, a stored order with three lines, and the wait for an editor's workers.
#pragma once

#include "KeyboardKit.h"
#include "TestSupport.h"
#include "platform/grid/GridView.h"
#include "frames/OrderEditor.h"
#include "shared/KVZ63Clt.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>

using namespace Qt::StringLiterals;

inline constexpr int FixtureCustomerId = 501;
inline constexpr int FixtureOrderId = 701;

inline void LogInSeller(bool admin = true, const QString &rights = QString())
{
    CurOperatorName = u"王开单"_s;
    CurDepartment = u"门市部"_s;
    CurStaffId = 1;
    CurRole = admin ? AdminRoleText : OtherRoleText;
    CurRights = rights;
    DefaultDeliveryType = u"送货上门"_s;
    DefaultDesigner = u"李设计"_s;
    DefaultChargeType = u"现金"_s;
    PreviewAfterSave = true;
    AllowEditBillCode = false;
    AllowEditBillDate = false;
    CurCustomerDisc = 1.0;
    CurCustomerUsePrice = 0;
    AmountDecimals = 2;
    AreaDecimals = 2;
    CopySourceHeaderId = 0;
    CopySourceLinesId = 0;
}

// A customer (discount 0.8, price rule 2) and an order of billstate `state` with lines
// entered as C3, A1, B2; C3 is made outside and was taken by an outsourcing order, A1's
// stored amount is stale (55 × 0.9 is 49.5).
inline void AddFixtureOrder(int state = 0)
{
    ExecData({
        u"INSERT INTO aa_company (companyid, tablecode, name, linkman, phone, adr, disc, useprice, customerflag) "
        "VALUES (501, 'KH001', '甲广告公司', '赵经理', '010-1234', '北京路1号', 0.8, 2, 1)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, op_name, companyid, linkman, phone, adr, jhfs_name, "
        "jhfs_date, ywy_name, department_name, sjy_name, skfs_name, m_remark, discamt, factamt, payamt, billstate) "
        "VALUES (701, 'XS-OLD-1', '2026-01-05', '老开单', 501, '钱联系', '139000', '南京路2号', '快递', "
        "'2026-02-01', '孙业务', '外联部', '周设计', '转账', '加急', 5, 95, 10, %1)"_s.arg(state),
        u"INSERT INTO ss_saledetail (saledetailid, saleid, tablecode, name, qty, price, disc, taxrate, amt, "
        "myprocessflag, ot_flag, d_remark) VALUES "
        "(801, 701, 'C3', '展板', 2, 10, 1, 0, 20, 1, 1, '第一行'), "
        "(802, 701, 'A1', '横幅', 1, 55, 0.9, 0, 45, 0, 0, ''), "
        "(803, 701, 'B2', '海报', 3, 10, 1, 0.13, 33.9, 0, 0, '')"_s,
    });
}

// The column of the grid's current cell, counted among the shown columns.
inline int CurrentColumn(GridView *grid)
{
    return grid->treeView()->currentIndex().column();
}

// A cell editor of the grid holds the focus.
inline bool CellEditorOpen(GridView *grid)
{
    QWidget *focused = Focused();
    return focused && focused != grid->treeView() && grid->treeView()->isAncestorOf(focused);
}

// The texts of a line table's column, in row order.
inline QStringList ColumnTexts(const MemTable &table, const QString &field)
{
    QStringList texts;
    const int f = table.fieldIndex(field);
    for (int r = 0; r < table.recordCount(); ++r)
        texts << table.textAt(r, f);
    return texts;
}

// Sets the current caption of a default column in the home's grid-defaults database.
inline void RenameDefaultColumn(const TestHome &home, const QString &gridName, const QString &field,
                                const QString &caption)
{
    const QString name = u"rename-default-column"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(home.file(GridDbFileName()));
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(u"UPDATE xt_gridcfg SET m_colcaption=? WHERE gridname=? AND s_truecolname=?"_s);
        q.addBindValue(caption);
        q.addBindValue(gridName);
        q.addBindValue(field);
        QVERIFY(q.exec());
        QCOMPARE(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(name);
}
