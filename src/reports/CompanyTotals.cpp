/*
 * Sums the audited orders of a condition per company and joins each sum to the company's name. The
 * kind picks the order table and the window's texts; the rest of the statement is the same for
 * both. The condition and the grouping sit in a sub-select x, with the company joined outside it
 * as y. QueryCompanyTotals runs the statement, and CompanyTotalsSql returns its text.
 */
#include "reports/CompanyTotals.h"

#include "shared/SqlDialect.h"

#include <QStringList>

CompanyTotalsKindTexts CompanyTotalsKindOf(int billKind)
{
    CompanyTotalsKindTexts k;
    if (billKind == 1) {
        k.caption = QStringLiteral("外协汇总统计");
        k.filterLabel = QStringLiteral("外协名称：");
        k.gridName = QStringLiteral("外协汇总统计");
        k.orderTable = QStringLiteral("ot_out");
        k.pickerWhere = QStringLiteral("providerflag=1");
        k.exportRight = QStringLiteral("0102706");
    } else {
        k.caption = QStringLiteral("业务汇总统计");
        k.filterLabel = QStringLiteral("客户名称：");
        k.gridName = QStringLiteral("业务汇总统计");
        k.orderTable = QStringLiteral("ss_sale");
        k.pickerWhere = QStringLiteral("customerflag=1");
        k.exportRight = QStringLiteral("0102406");
    }
    return k;
}

// The condition is used inside the sub-select, where the order table has the alias b. It must not
// be empty, since "and" follows it.
QString CompanyTotalsWhereOf(const QString &reportCondition)
{
    return reportCondition + QStringLiteral(" and b.billstate=1");
}

QString CompanyTotalsFrom(int billKind, const QString &where)
{
    // Grouping before the join leaves one row per company id to match with aa_company. The left
    // join keeps a sum whose company no longer exists. The date is that of the company's latest
    // counted order.
    return "((select sum(b.totalamt) as totalamt,sum(b.discamt) as discamt,sum(b.factamt) as factamt,"
           "sum(b.payamt) as payamt,sum(b.balance) as balance,b.companyid as companyid,"
           "max(b.billdate) as billdate,count(1) as iCnt from "
           + CompanyTotalsKindOf(billKind).orderTable + " b where " + where
           + " group by b.companyid) x left join aa_company y on x.companyid=y.companyid)";
}

QString CompanyTotalsFields()
{
    QStringList fields;
    // A sum over nothing but nulls is null, so each falls back to 0: x.totalamt becomes
    // by_totalamt.
    for (const char *f : {"totalamt", "discamt", "factamt", "payamt", "balance"})
        fields << SqlCoalesce(QStringLiteral("x.") + QLatin1String(f), QStringLiteral("0")) + QStringLiteral(" as by_")
                      + QLatin1String(f);
    fields << SqlCoalesce(QStringLiteral("x.iCnt"), QStringLiteral("0")) + QStringLiteral(" as by_cnt")
           << QStringLiteral("x.billdate as by_billdate")
           // A company that is gone counts under an empty name.
           << SqlCoalesce(QStringLiteral("y.name"), QStringLiteral("''")) + QStringLiteral(" as by_companyname");
    return fields.join(QLatin1Char(','));
}

QString CompanyTotalsSql(int billKind, const QString &where)
{
    // Takes the same parts as QueryCompanyTotals; a change to one must be made in the other, or
    // the plan describes a different statement.
    return BuildPagedStatements(PagedMode::AllRowsCounted, CompanyTotalsFrom(billKind, where), CompanyTotalsFields(),
                                CompanyTotalsOrder, false, QString(), 1, QString(), EffectivePageSize(), 0)
        .page;
}

PagedResult QueryCompanyTotals(MemTable *target, int billKind, const QString &where)
{
    // The last argument, the where, is empty because the condition is already inside the
    // sub-select.
    return LoadPagedData(target, PagedMode::AllRowsCounted, CompanyTotalsFrom(billKind, where), CompanyTotalsFields(),
                         CompanyTotalsOrder, false, QString(), 1, QString());
}
