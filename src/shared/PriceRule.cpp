/*
 * Finds the unit price for a product line and writes it, with the fields that go with it, into the
 * line being edited. PriceProductFromRow gathers the product's values, RulePrice picks a stored
 * price level or runs one of the look-ups, and ApplyPriceRule puts the result into the line. The
 * look-ups share one helper that logs a database error and answers an empty value instead of
 * throwing.
 */
#include "shared/PriceRule.h"

#include "platform/grid/MemTable.h"
#include "shared/AmountHelpers.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"


QString PriceRuleCaption(int usePrice)
{
    // The position is the rule number RulePrice switches on: 0 to 5 are the price levels, 6 to 8
    // the look-ups. Both must change together, along with the upper bound below.
    static const char16_t *const captions[] = {u"单价1", u"单价2", u"单价3", u"单价4", u"单价5",
                                               u"单价6", u"最新历史价", u"客户产品价格",
                                               u"客户最新历史价"};
    if (usePrice < 0 || usePrice > 8)
        return {};
    return QString::fromUtf16(captions[usePrice]);
}

PriceProduct PriceProductFromRow(const MemTable &table, int row)
{
    auto read = [&](const char *name) -> QVariant {
        const int f = table.fieldIndex(QLatin1String(name));
        // A field the table lacks reads as an invalid value, so goodsId becomes 0 and tableCode
        // empty rather than the call failing.
        if (f < 0)
            return {};
        // A negative row means the table's current record.
        return row < 0 ? table.value(f) : table.valueAt(row, f);
    };
    PriceProduct p;
    p.goodsId = read("goodsid").toLongLong();
    p.tableCode = read("tablecode").toString();
    // The first level has no number in its field name, so index and name differ by one: rule 2
    // takes price3.
    static const char *const levels[6] = {"price", "price2", "price3", "price4", "price5", "price6"};
    for (int i = 0; i < 6; ++i)
        p.prices[i] = read(levels[i]);
    p.costPrice = read("costprice");
    p.myProcessFlag = read("myprocessflag");
    return p;
}

// ---- Look-ups ---------------------------------------------------------------------------

namespace {

// With a connection given, the query runs on it and so within its open transaction; without one, a
// connection is opened just for this query. A DbError ends here, so a caller gets an empty value
// and cannot tell the failure from the result alone.
QVariant lookUp(const QString &sql, DbConnection *connection)
{
    try {
        if (connection)
            return connection->scalar(sql);
        DbConnection own(DataConnDefName);
        return own.scalar(sql);
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Select, e.logText());
        return {};
    }
}

} // namespace

// Latest means the highest saledetailid, not a date.
QString LatestSalePriceSql(const QString &tableCode)
{
    return "select a.price from ss_saledetail a left join ss_sale b on a.saleid=b.saleid"
           " where a.tablecode='" + EscapeSqlText(tableCode) + "' order by a.saledetailid desc"
           + SqlLimit(1);
}

// The customer's orders first, then their lines of the product (index on saleid, tablecode):
// walking the product's lines instead would read every line of a best seller the customer
// never bought. The cross join fixes that order.
QString LatestSalePriceToCustomerSql(const QString &tableCode, int companyId)
{
    return "select a.price from ss_sale b cross join ss_saledetail a where a.saleid=b.saleid"
           " and b.companyid=" + QString::number(companyId) + " and a.tablecode='"
           + EscapeSqlText(tableCode) + "' order by a.saledetailid desc" + SqlLimit(1);
}

// If a customer has several prices for the product, the row with the lowest goodscpriceid wins.
QString CustomerListPriceSql(qint64 goodsId, int companyId)
{
    return "select price from aa_goodscprice where goodsid=" + QString::number(goodsId)
           + " and companyid=" + QString::number(companyId) + " order by goodscpriceid asc"
           + SqlLimit(1);
}

QString SupplierListPriceSql(qint64 goodsId, int companyId)
{
    return "select price from aa_goodspprice where goodsid=" + QString::number(goodsId)
           + " and companyid=" + QString::number(companyId) + " order by goodsppriceid asc"
           + SqlLimit(1);
}

QVariant LatestSalePrice(const QString &tableCode, DbConnection *connection)
{
    return lookUp(LatestSalePriceSql(tableCode), connection);
}

QVariant LatestSalePriceToCustomer(const QString &tableCode, int companyId, DbConnection *connection)
{
    return lookUp(LatestSalePriceToCustomerSql(tableCode, companyId), connection);
}

QVariant CustomerListPrice(qint64 goodsId, int companyId, DbConnection *connection)
{
    return lookUp(CustomerListPriceSql(goodsId, companyId), connection);
}

QVariant SupplierListPrice(qint64 goodsId, int companyId, DbConnection *connection)
{
    return lookUp(SupplierListPriceSql(goodsId, companyId), connection);
}

// ---- The rule ---------------------------------------------------------------------------

QVariant RulePrice(PriceSide side, const PriceProduct &product, const PriceCustomer &customer,
                   DbConnection *connection)
{
    // For outsourcing, companyId is matched against the supplier prices, and usePrice is not
    // looked at.
    if (side == PriceSide::Outsourcing)
        return SupplierListPrice(product.goodsId, customer.companyId, connection);
    const int rule = customer.usePrice;
    if (rule >= 0 && rule <= 5)
        return product.prices[rule];
    switch (rule) {
    case 6:
        return LatestSalePrice(product.tableCode, connection);
    case 7:
        return CustomerListPrice(product.goodsId, customer.companyId, connection);
    case 8:
        return LatestSalePriceToCustomer(product.tableCode, customer.companyId, connection);
    default:
        // An unknown rule gives the text 0, which is written as a price, unlike a failed look-up,
        // which gives an empty value.
        return QStringLiteral("0");
    }
}

bool ApplyPriceRule(MemTable &line, PriceSide side, const PriceProduct &product,
                    const PriceCustomer &customer, double taxRate, DbConnection *connection)
{
    // Tested before RulePrice is evaluated, so a line that is not being edited costs no query.
    if (!line.isEditing())
        return false;
    return ApplyPriceRule(line, side, product, RulePrice(side, product, customer, connection), customer,
                          taxRate);
}

// Takes a price already found and touches no database, so the look-up can be done beforehand.
bool ApplyPriceRule(MemTable &line, PriceSide side, const PriceProduct &product,
                    const QVariant &rulePrice, const PriceCustomer &customer, double taxRate)
{
    if (!line.isEditing())
        return false;
    auto put = [&](const QString &field, const QVariant &value) {
        // A field the line does not have counts as success, which lets tables with different
        // columns share this code.
        return !line.hasField(field) || line.setValue(field, value);
    };
    bool ok = true;
    // put stands to the left of && here and below so that it runs even after an earlier failure:
    // if price cannot be set, disc and taxrate are still written and the result is false.
    if (side == PriceSide::Sales)
        ok = put(QStringLiteral("myprocessflag"), product.myProcessFlag) && ok;
    ok = put(QStringLiteral("price"), rulePrice) && ok;
    if (side == PriceSide::Sales)
        ok = put(QStringLiteral("costprice"), product.costPrice) && ok;
    // Width and height go back to 0 each time the rule is applied, so sizes entered before are
    // lost.
    ok = put(QStringLiteral("d_width"), QStringLiteral("0")) && ok;
    ok = put(QStringLiteral("d_height"), QStringLiteral("0")) && ok;
    ok = put(QStringLiteral("disc"), GeneralNumberText(customer.disc)) && ok;
    ok = put(QStringLiteral("taxrate"), GeneralNumberText(taxRate)) && ok;
    return ok;
}
