/*
 * Builds the query for the audited receipts and payments and adds up the rows it loads. A report
 * condition gets the audited state from ChargeDetailWhereOf, QueryChargeDetail fills a MemTable
 * with it, and SumChargeDetail turns that table into the totals that the profit text shows. The
 * queries use the alias a for the charge and b for the company.
 */
#include "reports/ChargeDetail.h"

#include "platform/grid/MemTable.h"
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"

namespace {

// Each name serves both as the field's name and, behind "a.", as its expression, so it must be a
// real column of the table under a.
QStringList ChargeColumns()
{
    return {"chargeid", "billcode", "billdate", "billsource", "op_name", "billtype", "referbilltype",
            "referbillid", "referbillcode", "companyid", "linkman", "phone", "adr", "jskm_name",
            "skr_name", "skfs_name", "fplb_name", "fplb_no", "m_remark", "s_amt", "f_amt", "cnamt",
            "f1", "j1", "y1", "s1", "b1", "q1", "w1", "sw1", "bw1", "qw1", "yy1", "sy1", "by1", "qy1",
            "billstate", "sh_name", "shdate", "printqty"};
}

// A cell as a number: empty or not a number counts as 0.
double AmountOf(const QVariant &value)
{
    // For a null cell ok stays false, which leads to the same 0 as text that is not a number.
    bool ok = false;
    const double v = value.isNull() ? 0.0 : value.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

QString ChargeDetailFilterPart(bool ticked, const QString &method)
{
    return ReportNameFilterPart(ticked, QStringLiteral("a.skfs_name"), method);
}

QString ChargeDetailWhereOf(const QString &reportCondition)
{
    // The text is appended with "and", so the report condition must not be empty.
    return reportCondition + QStringLiteral(" and a.billstate=1");
}

ReportFieldCatalogue ChargeDetailFieldCatalogue()
{
    ReportFieldCatalogue out;
    for (const QString &f : ChargeColumns())
        out.append({f, "a." + f});
    out.append({QStringLiteral("by_companyname"), QStringLiteral("b.name")});
    return out;
}

PagedResult QueryChargeDetail(MemTable *target, const QString &where, const QString &selectList)
{
    const QString fields = selectList.isEmpty() ? ReportCatalogueFields(ChargeDetailFieldCatalogue()) : selectList;
    return LoadPagedData(target, PagedMode::AllRowsCounted, ChargeSelectFrom, fields, ChargeDetailOrder, false,
                         QString(), 1, where);
}

double ChargeDetailTotals::profit() const
{
    // Subtracting doubles can leave a tail, as 0.3 - 0.1 gives 0.19999999999999998, so the
    // difference is rounded again.
    return RoundStoredAmount(received - paid);
}

ChargeDetailTotals SumChargeDetail(const MemTable &rows)
{
    ChargeDetailTotals t;
    // The select list may have left a column out; its index is then negative and its sum stays 0.
    const int received = rows.fieldIndex(QStringLiteral("s_amt"));
    const int paid = rows.fieldIndex(QStringLiteral("f_amt"));
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (received >= 0)
            t.received += AmountOf(rows.valueAt(row, received));
        if (paid >= 0)
            t.paid += AmountOf(rows.valueAt(row, paid));
    }
    // Rounded once after the loop, so that rounding differences of single rows do not add up.
    t.received = RoundStoredAmount(t.received);
    t.paid = RoundStoredAmount(t.paid);
    return t;
}

QString ChargeDetailProfitText(const QString &item, const ChargeDetailTotals &totals)
{
    return item + QStringLiteral("【盈利：") + GeneralNumberText(totals.profit()) + QStringLiteral("】");
}
