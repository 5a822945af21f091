// The business data of the statement tests: customers 1 and 2, supplier 3, and sales and
// outsourcing orders in every state around May 2024, the clock on 31 May 2024.
#pragma once

#include "TestSupport.h"
#include "platform/Prompts.h"
#include "platform/grid/MemTable.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QSqlQuery>

#include <QDate>
#include <QStringList>

namespace statement {

inline const QDate Today(2024, 5, 31);

// A field of every row, in table order, as text.
inline QStringList Column(const MemTable &t, const QString &field)
{
    // Rows are read in the table's present order, so comparing the result also checks the sorting
    // of a query. A null value comes out as an empty text.
    QStringList out;
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.valueAt(row, field).toString();
    return out;
}

// The steps of a statement's query plan on the business database.
inline QStringList Plan(const QString &sql)
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select("explain query plan " + sql);
    QStringList out;
    // SQLite answers with id, parent, an unused column and the step's text; column 3 is that text,
    // such as "SEARCH b USING INDEX ...".
    while (q.next())
        out << q.value(3).toString();
    return out;
}

inline void SetToday(const QDate &day)
{
    // The clock stands still at 10:00 of the day, which is captured by value. The handler stays
    // installed until something replaces it.
    Prompts::handlers().now = [day] { return QDateTime(day, QTime(10, 0)); };
}

// Orders: key, number, date, company, state. Lines: key, order, code, name, material, qty, amt.
inline void MakeStatementData()
{
    QStringList sql = {
        "insert into aa_unit(unitid,name,calcformula) values(1,'平方米','宽*高*数量*单价')",
        "insert into aa_company(companyid,tablecode,name,customerflag,providerflag,useflag) values"
        "(1,'KH001','华美广告',1,0,0),(2,'KH002','天达文印',1,0,0),(3,'WX001','星源喷绘',0,1,0)",
    };
    struct Order { int key; const char *code; const char *date; int company; int state; };
    // Orders 1, 2 and 5 are the ones with state 1 in May, the last on the closing day. Orders 6
    // and 7 miss the month by one day on either side. Numbers do not follow keys or dates: XS-001
    // is order 2, so sorting by number shows.
    const Order sales[] = {
        {1, "XS-002", "2024-05-01", 1, 1}, {2, "XS-001", "2024-05-15", 2, 1}, {3, "XS-003", "2024-05-20", 1, 0},
        {4, "XS-004", "2024-05-20", 1, 2}, {5, "XS-005", "2024-05-31", 2, 1}, {6, "XS-006", "2024-06-01", 1, 1},
        {7, "XS-000", "2024-04-30", 1, 1},
    };
    // Each order gets '9' in f1 and each sale line below '1', so a query that reads f1 from the
    // wrong table is noticed.
    for (const Order &o : sales)
        sql << QString("insert into ss_sale(saleid,billcode,billdate,companyid,billstate,ywy_name,f1,totalamt)"
                       " values(%1,'%2','%3',%4,%5,'张伟','9',100)")
                   .arg(o.key).arg(o.code, o.date).arg(o.company).arg(o.state);
    struct Line { int key; int order; const char *code; const char *name; const char *material; double qty; double amt; };
    // Order 1 lists CP2 before CP1; sorted by product code its lines come out as 2, 1.
    const Line saleLines[] = {
        {1, 1, "CP2", "海报", "PP纸", 2, 20}, {2, 1, "CP1", "写真", "背胶", 1, 10}, {3, 2, "CP3", "名片", "铜版纸", 5, 50},
        {4, 3, "CP1", "写真", "背胶", 7, 70}, {5, 4, "CP1", "写真", "背胶", 8, 80}, {6, 5, "CP1", "写真", "背胶", 3, 30},
        {7, 5, "CP2", "海报", "PP纸", 4, 40}, {8, 6, "CP1", "写真", "背胶", 9, 90}, {9, 7, "CP3", "名片", "铜版纸", 6, 60},
    };
    for (const Line &l : saleLines)
        sql << QString("insert into ss_saledetail(saledetailid,saleid,tablecode,name,texture_name,unitid,qty,amt,f1)"
                       " values(%1,%2,'%3','%4','%5',1,%6,%7,'1')")
                   .arg(l.key).arg(l.order).arg(l.code, l.name, l.material).arg(l.qty).arg(l.amt);
    // Outsourcing keys start at 1 again and coincide with sales keys, so a query that mixed the
    // two kinds would still find rows, but the wrong ones.
    const Order outs[] = {{1, "WXD-001", "2024-05-10", 3, 1}, {2, "WXD-002", "2024-05-12", 3, 0}};
    for (const Order &o : outs)
        sql << QString("insert into ot_out(outid,billcode,billdate,companyid,billstate) values(%1,'%2','%3',%4,%5)")
                   .arg(o.key).arg(o.code, o.date).arg(o.company).arg(o.state);
    const Line outLines[] = {{1, 1, "CP9", "外发写真", "背胶", 2, 16}, {2, 1, "CP8", "外发喷绘", "灯布", 3, 24},
                             {3, 2, "CP9", "外发写真", "背胶", 1, 8}};
    for (const Line &l : outLines)
        sql << QString("insert into ot_outdetail(outdetailid,outid,tablecode,name,texture_name,unitid,qty,amt)"
                       " values(%1,%2,'%3','%4','%5',1,%6,%7)")
                   .arg(l.key).arg(l.order).arg(l.code, l.name, l.material).arg(l.qty).arg(l.amt);
    ExecData(sql);
}

} // namespace statement
