// The price of a new order line: by the customer's price rule for a sales line, from the
// supplier's price list for an outsourcing line. Every place that turns a product into a line
// (the two-column picker's product cell, the product picker, the order-from-files dialog)
// prices it here, so they all give the same result.
//
// The customer's values are arguments: an editor passes the rule and discount of its own
// order's customer, so a pick in one window never changes the prices of another.
#pragma once

#include <QString>
#include <QVariant>

class DbConnection;
class MemTable;

// The kind of order the line belongs to.
enum class PriceSide { Sales, Outsourcing };

// What the rule reads of the order's customer (or supplier).
struct PriceCustomer {
    int companyId = 0;    // 0: none picked; every look-up by company then finds nothing
    int usePrice = 0;     // "useprice" 0 to 8
    double disc = 1.0;    // "disc", the line's discount factor
};

// Captions of the rules 0 to 8, as the customer editor offers them.
QString PriceRuleCaption(int usePrice);

// What the rule reads of a product (a row of GoodsSelectFrom / GoodsSelectFields).
struct PriceProduct {
    qint64 goodsId = 0;
    QString tableCode;
    QVariant prices[6];    // "price", "price2" … "price6"
    QVariant costPrice;
    QVariant myProcessFlag;
};
// The product values of a posted row of a table that has the product's columns (missing
// columns stay null); row -1 reads the current record.
PriceProduct PriceProductFromRow(const MemTable &table, int row = -1);

// ---- Look-ups ---------------------------------------------------------------------------
// Each reads one "price" and answers a null value when no row is found (or the row's price
// is null). A failed select writes an "A_10000" error-log record and also answers null:
// the price is then left empty, as for a product never sold. Without a connection each
// opens its own.

// Rule 6: the price of the newest sales line (highest line key) of the product code, over
// every order whatever its customer and state.
QVariant LatestSalePrice(const QString &tableCode, DbConnection *connection = nullptr);
// Rule 8: the same among the orders of one customer.
QVariant LatestSalePriceToCustomer(const QString &tableCode, int companyId,
                                   DbConnection *connection = nullptr);
// Rule 7: the first row (lowest key) of the customer's price list for the product.
QVariant CustomerListPrice(qint64 goodsId, int companyId, DbConnection *connection = nullptr);
// Outsourcing lines: the first row (lowest key) of the supplier's price list for the product.
QVariant SupplierListPrice(qint64 goodsId, int companyId, DbConnection *connection = nullptr);

// The statements of the look-ups, for the benchmark's raw comparison.
QString LatestSalePriceSql(const QString &tableCode);
QString LatestSalePriceToCustomerSql(const QString &tableCode, int companyId);
QString CustomerListPriceSql(qint64 goodsId, int companyId);
QString SupplierListPriceSql(qint64 goodsId, int companyId);

// ---- The rule ---------------------------------------------------------------------------

// The price of a new line: sales lines by customer.usePrice (0 to 5 the product's price
// levels, 6 rule 6, 7 rule 7, 8 rule 8, any other value 0), outsourcing lines from the
// supplier's price list. Null means "no price" (the line's price stays empty).
QVariant RulePrice(PriceSide side, const PriceProduct &product, const PriceCustomer &customer,
                   DbConnection *connection = nullptr);

// Writes what the rule gives into the line being edited or inserted: for sales lines
// "myprocessflag", "price" and "costprice"; for both "price", "d_width" and "d_height" 0,
// "disc" the customer's discount and "taxrate" the tax rate, these two in the general number
// form. A field the line does not have is skipped. False (with line.lastError()) when the
// line is not being edited or refuses a value.
bool ApplyPriceRule(MemTable &line, PriceSide side, const PriceProduct &product,
                    const PriceCustomer &customer, double taxRate,
                    DbConnection *connection = nullptr);
// The same with the price the rule gave already (RulePrice run earlier, on a worker).
bool ApplyPriceRule(MemTable &line, PriceSide side, const PriceProduct &product,
                    const QVariant &rulePrice, const PriceCustomer &customer, double taxRate);
