/*
 * Turns a report kind, a chosen item and a staff name into the texts, conditions and query of the
 * staff reports. The item index picks an order column, the filter part tests the name on it, and
 * the load condition adds the audited state before the query runs over the kind's own tables. No
 * function keeps changing state, so a worker can run the query from the values passed in.
 */
#include "reports/StaffStats.h"

#include "reports/LineStatement.h"
#include "shared/KVZ63Clt.h"

StaffStatsKindTexts StaffStatsKindOf(int billKind)
{
    StaffStatsKindTexts k;
    if (billKind == 1) {
        k.caption = QStringLiteral("员工外协统计");
        k.items = {QStringLiteral("按开单人"), QStringLiteral("按业务员")};
        k.gridName = QStringLiteral("员工外协统计");
        k.orderTable = QStringLiteral("ot_out");
        k.orderKey = QStringLiteral("outid");
        k.pickerWhere = QStringLiteral("(loginflag=1 or ywy_flag=1)");
        k.exportRight = QStringLiteral("0102806");
    } else {
        k.caption = QStringLiteral("员工业务统计");
        k.items = {QStringLiteral("按开单人"), QStringLiteral("按业务员"), QStringLiteral("按设计员")};
        k.gridName = QStringLiteral("员工业务统计");
        k.orderTable = QStringLiteral("ss_sale");
        k.orderKey = QStringLiteral("saleid");
        k.pickerWhere = QStringLiteral("(loginflag=1 or ywy_flag=1 or sjy_flag=1)");
        k.exportRight = QStringLiteral("0102506");
    }
    return k;
}

QString StaffStatsColumn(int item)
{
    // The order here is that of the items in StaffStatsKindOf. Outsourcing offers the first two
    // alone, so one list serves both kinds; reordering either side would filter by the wrong
    // person.
    static const QStringList columns = {QStringLiteral("op_name"), QStringLiteral("ywy_name"),
                                        QStringLiteral("sjy_name")};
    return item >= 0 && item < columns.size() ? columns.at(item) : QString();
}

QString StaffStatsFilterPart(bool ticked, int item, const QString &name)
{
    const QString column = StaffStatsColumn(item);
    // Without a column the test would read "a.='name'", which is not valid SQL. Item 1 ticked with
    // O'Neil gives " and a.ywy_name='O''Neil'".
    if (column.isEmpty())
        return QString();
    return ReportNameFilterPart(ticked, QStringLiteral("a.") + column, name);
}

QString StaffStatsWhereOf(const QString &reportCondition)
{
    // The condition passed in must not be empty, or the text would start with "and".
    return reportCondition + QStringLiteral(" and a.billstate=1");
}

QString StaffStatsFrom(int billKind)
{
    return billKind == 1 ? OutSelectFrom : SaleSelectFrom;
}

ReportFieldCatalogue StaffStatsFieldCatalogue(int billKind)
{
    ReportFieldCatalogue out;
    for (const QString &f : OrderTableColumns(billKind))
        out.append({f, "a." + f});
    out.append({QStringLiteral("by_companyname"), QStringLiteral("b.name")});
    if (billKind != 1) {
        out.append({QStringLiteral("by_disc"), QStringLiteral("b.disc")});
        out.append({QStringLiteral("by_useprice"), QStringLiteral("b.useprice")});
    }
    return out;
}

PagedResult QueryStaffBillStatement(MemTable *target, int billKind, const QString &where,
                                    const QString &selectList)
{
    const QString fields = selectList.isEmpty() ? ReportCatalogueFields(StaffStatsFieldCatalogue(billKind)) : selectList;
    return LoadPagedData(target, PagedMode::AllRowsCounted, StaffStatsFrom(billKind), fields, StaffStatsOrder, false,
                         QString(), 1, where);
}
