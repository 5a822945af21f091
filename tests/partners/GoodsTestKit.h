// What the product tests read back from the business database.
#pragma once

#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QSqlQuery>
#include <QStringList>

// "company:price:remark" of every price row of a product, ordered by company and price.
inline QStringList priceRows(const QString &table, int goodsId)
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select(QStringLiteral("select companyid,price,remark from ") + table
                           + QStringLiteral(" where goodsid=") + QString::number(goodsId)
                           + QStringLiteral(" order by 1,2"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u':' + q.value(1).toString() + u':' + q.value(2).toString();
    return rows;
}
