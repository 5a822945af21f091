/*
 * Builds the statement that lists order lines together with their order, unit and company, for
 * sales or for outsourcing. StatementKindOf holds the tables, keys and texts of a kind, and
 * StatementFrom makes the join from them. The column lists feed StatementFieldCatalogue, which
 * maps each field name to an expression under one of the join's aliases. QueryBillLineStatement
 * puts these together with the caller's condition and loads the rows.
 */
#include "reports/LineStatement.h"

#include "reports/ReportFrame.h"

namespace {

// Both the line and the order table have these columns. In a statement row they are the line's, so
// OrderColumns leaves them out and OrderTableColumns adds them back.
const QStringList DigitColumns = {"f1", "j1", "y1", "s1", "b1", "q1", "w1",
                                  "sw1", "bw1", "qw1", "yy1", "sy1", "by1", "qy1"};

// The columns read from the line under a. The order's key is among them, which is why OrderColumns
// does not name it. A name must not appear in both lists, or the catalogue would hold one field
// twice.
QStringList LineColumns(int billKind)
{
    QStringList c;
    if (billKind == 1)
        c << "outdetailid" << "outid";
    else
        c << "saledetailid" << "saleid";
    c << "goodsid" << "tablecode" << "name" << "goodsmodal" << "unitid" << "texture_name"
      << "craftwork_name" << "bind_name" << "parea_name" << "brand_name" << "color_name"
      << "workcontent" << "d_remark" << "qty" << "price" << "disc" << "newprice" << "d_width"
      << "d_height" << "d_marea" << "t_marea" << "taxrate" << "taxamt" << "amt";
    // Only sales lines have cost, profit and processing columns; only outsourcing lines have the
    // reference to another bill, added at the end.
    if (billKind != 1)
        c << "costprice" << "costamt" << "profit" << "myprocessflag" << "ot_flag";
    c << "suserdef1" << "suserdef2" << "suserdef3" << "suserdef4" << "suserdef5" << "suserdef6";
    c << DigitColumns;
    if (billKind == 1)
        c << "referbilltype" << "referbillid" << "referbillcode";
    return c;
}

// The order's columns without its key and digit columns. Sales orders also have sjy_name and the
// two cost totals.
QStringList OrderColumns(int billKind)
{
    QStringList c = {"billcode", "billdate", "billsource", "billtype", "op_name", "companyid",
                     "linkman", "phone", "adr", "jhfs_name", "jhfs_date", "ywy_name",
                     "department_name"};
    if (billKind != 1)
        c << "sjy_name";
    c << "skfs_name" << "m_remark" << "discamt" << "factamt" << "payamt" << "balance" << "totalqty"
      << "totalmarea" << "totaltaxamt" << "totalamt";
    if (billKind != 1)
        c << "totalcostamt" << "totalprofit";
    c << "cnamt" << "billstate" << "sh_name" << "shdate" << "zf_name" << "zfdate" << "printqty";
    return c;
}

} // namespace

QStringList OrderTableColumns(int billKind)
{
    return QStringList{billKind == 1 ? QStringLiteral("outid") : QStringLiteral("saleid")} + OrderColumns(billKind)
           + DigitColumns;
}

StatementKindTexts StatementKindOf(int billKind)
{
    StatementKindTexts k;
    // The grouping items after the first are the same for both kinds, so an index from 1 to 5
    // means the same grouping in either; only item 0 names a different party.
    const QStringList tail = {QStringLiteral("按开单日期"), QStringLiteral("按单据编号"),
                              QStringLiteral("按产品编号"), QStringLiteral("按产品名称"),
                              QStringLiteral("按材料类型")};
    if (billKind == 1) {
        k.caption = QStringLiteral("外协对账明细");
        k.filterLabel = QStringLiteral("外协名称：");
        k.groupItems = QStringList{QStringLiteral("按外协名称")} + tail;
        k.gridName = QStringLiteral("外协对账明细统计");
        k.lineTable = QStringLiteral("ot_outdetail");
        k.lineKey = QStringLiteral("outdetailid");
        k.orderTable = QStringLiteral("ot_out");
        // This column must exist under the same name in the line and the order table, because
        // StatementFrom joins on it.
        k.orderKey = QStringLiteral("outid");
        k.pickerWhere = QStringLiteral("providerflag=1");
        k.exportRight = QStringLiteral("0102606");
        k.printRight = QStringLiteral("0102607");
        k.printKind = 7;
    } else {
        k.caption = QStringLiteral("业务对账明细");
        k.filterLabel = QStringLiteral("客户名称：");
        k.groupItems = QStringList{QStringLiteral("按客户名称")} + tail;
        k.gridName = QStringLiteral("业务对账明细统计");
        k.lineTable = QStringLiteral("ss_saledetail");
        k.lineKey = QStringLiteral("saledetailid");
        k.orderTable = QStringLiteral("ss_sale");
        k.orderKey = QStringLiteral("saleid");
        k.pickerWhere = QStringLiteral("customerflag=1");
        k.exportRight = QStringLiteral("0102306");
        k.printRight = QStringLiteral("0102307");
        k.printKind = 6;
    }
    return k;
}

QString StatementWhereOf(const QString &reportCondition)
{
    // Also drops lines whose order is gone: the left join gives them a null billstate, which does
    // not equal 1. The report condition must not be empty, since "and" follows it.
    return reportCondition + QStringLiteral(" and b.billstate=1");
}

QString StatementFrom(int billKind)
{
    const StatementKindTexts k = StatementKindOf(billKind);
    // The lines lead and the rest is left joined, so a missing unit or company leaves nulls but
    // keeps the line. For sales the order is joined on a.saleid=b.saleid, and the company is found
    // through the order.
    return "(((" + k.lineTable + " a left join aa_unit c on a.unitid=c.unitid) left join " + k.orderTable
           + " b on a." + k.orderKey + "=b." + k.orderKey + ") left join aa_company d on b.companyid=d.companyid)";
}

ReportFieldCatalogue StatementFieldCatalogue(int billKind)
{
    // Pairs a field with its expression, for example qty with a.qty and billcode with b.billcode.
    // The by_ fields are named apart because both the unit and the company call their column name,
    // as the line does.
    ReportFieldCatalogue out;
    for (const QString &f : LineColumns(billKind))
        out.append({f, "a." + f});
    for (const QString &f : OrderColumns(billKind))
        out.append({f, "b." + f});
    out.append({QStringLiteral("by_goodsunit"), QStringLiteral("c.name")});
    out.append({QStringLiteral("by_calcformula"), QStringLiteral("c.calcformula")});
    out.append({QStringLiteral("by_companyname"), QStringLiteral("d.name")});
    return out;
}

QString StatementSelectList(int billKind, const GridColumnSet &set, const QStringList &extraFields)
{
    return ReportCatalogueSelectList(StatementFieldCatalogue(billKind), set, extraFields);
}

PagedResult QueryBillLineStatement(MemTable *target, int billKind, const QString &where,
                                   const QString &selectList)
{
    // An empty select list means the whole catalogue, not an empty select.
    const QString fields = selectList.isEmpty() ? ReportCatalogueFields(StatementFieldCatalogue(billKind)) : selectList;
    return LoadPagedData(target, PagedMode::AllRowsCounted, StatementFrom(billKind), fields, StatementOrder,
                         false, QString(), 1, where);
}
