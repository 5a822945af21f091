// The business data of the monthly-totals tests: sales orders, their lines, outsourcing orders
// and receipts and payments of 2024 in every state, a few of 2023 and 2025, names missing
// (null) and empty; and the totals a statistic must give, computed here from the same rows.
#pragma once

#include "TestSupport.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace months {

// A text column: nullptr is null.
inline QString Lit(const char *text)
{
    // A null pointer becomes the SQL word null without quotes, an empty text becomes ''. The text
    // is pasted in as it stands, so a fixture name must not hold an apostrophe.
    return text ? QStringLiteral("'%1'").arg(QString::fromUtf8(text)) : QStringLiteral("null");
}
inline QString Name(const char *text)
{
    // Keeps null and empty apart as Lit does, but the two compare equal as QString keys, so
    // Expected puts them in one group.
    return text ? QString::fromUtf8(text) : QString();
}

// Only state 1 counts in the totals. In each row fact is total less disc and balance is fact less
// pay, as in order 1: 100 - 10 = 90 and 90 - 50 = 40. Keep this when adding rows.
struct Order {
    int key;
    const char *date;
    int company;
    int state;
    const char *op, *ywy, *sjy;
    double total, disc, fact, pay, balance;
};
struct Line {
    int key, order;
    const char *name, *texture;
    double amt;
};
struct Out {
    int key;
    const char *date;
    int company, state;
    double total, disc, fact, pay, balance;
};
struct Charge {
    int key;
    const char *date;
    int state;
    double s, f;
};

// The dates sit on the edges: 2023-12-31 and 2025-01-01 are just outside 2024, 2024-12-31 just
// inside. March has only a pending and a void order, so its sales totals must be zero.
inline const Order Sales[] = {
    {1, "2024-01-05", 1, 1, "王芳", "张伟", "李娜", 100, 10, 90, 50, 40},
    {2, "2024-01-20", 2, 1, "王芳", "", nullptr, 200, 0, 200, 200, 0},
    {3, "2024-01-31", 1, 1, "赵强", nullptr, "", 50, 5, 45, 0, 45},
    {4, "2024-03-10", 1, 0, "王芳", "张伟", "李娜", 1000, 0, 1000, 0, 1000},   // pending
    {5, "2024-03-11", 2, 2, "王芳", "张伟", "李娜", 2000, 0, 2000, 0, 2000},   // void
    {6, "2024-12-31", 2, 1, "王芳", "张伟", "李娜", 300, 30, 270, 100, 170},
    {7, "2023-12-31", 1, 1, "王芳", "张伟", "李娜", 7000, 0, 7000, 0, 7000},
    {8, "2025-01-01", 1, 1, "王芳", "张伟", "李娜", 9000, 0, 9000, 0, 9000},
    {9, "2024-06-15", 1, 1, "", "张伟", nullptr, 80, 0, 80, 80, 0},
};
inline const Line Lines[] = {
    {1, 1, "写真", "背胶", 30},   {2, 1, "海报", "PP纸", 70},  {3, 2, "写真", nullptr, 200},
    {4, 3, nullptr, "背胶", 20},  {5, 3, "", "", 25},          {6, 4, "写真", "背胶", 999},
    {7, 5, "写真", "背胶", 888},  {8, 7, "写真", "背胶", 777}, {9, 6, "名片", "铜版纸", 300},
    {10, 9, "写真", "背胶", 80},
};
inline const Out Outs[] = {
    {1, "2024-02-01", 3, 1, 60, 0, 60, 10, 50},
    {2, "2024-02-15", 3, 0, 500, 0, 500, 0, 500},   // pending
    {3, "2024-11-30", 3, 1, 40, 4, 36, 36, 0},
    {4, "2023-11-30", 3, 1, 4000, 0, 4000, 0, 4000},
    {5, "2024-11-02", 4, 1, 10, 0, 10, 0, 10},
};
inline const Charge Charges[] = {
    {1, "2024-01-10", 1, 100, 0}, {2, "2024-01-11", 1, 0, 30}, {3, "2024-01-12", 0, 500, 0},   // 3 pending
    {4, "2024-07-01", 1, 20, 45}, {5, "2022-07-01", 1, 999, 0},
};

inline void MakeMonthData()
{
    QStringList sql = {
        "insert into aa_company(companyid,tablecode,name,customerflag,providerflag,useflag) values"
        "(1,'KH001','华美广告',1,0,0),(2,'KH002','天达文印',1,0,0),(3,'WX001','星源喷绘',0,1,0),"
        "(4,'WX002','城东制作',0,1,0)",
    };
    // The marker %1 stands twice, so one arg fills both the key and the bill code: order 3 gets 3
    // and 'XS3'. The three names go in with a single arg call, which does not search the inserted
    // text for markers.
    for (const Order &o : Sales)
        sql << QString("insert into ss_sale(saleid,billcode,billdate,companyid,billstate,op_name,ywy_name,sjy_name,"
                       "totalamt,discamt,factamt,payamt,balance) values(%1,'XS%1','%2',%3,%4,%5,%6,%7,%8,%9,%10,%11,%12)")
                   .arg(o.key).arg(o.date).arg(o.company).arg(o.state)
                   .arg(Lit(o.op), Lit(o.ywy), Lit(o.sjy))
                   .arg(o.total).arg(o.disc).arg(o.fact).arg(o.pay).arg(o.balance);
    for (const Line &l : Lines)
        sql << QString("insert into ss_saledetail(saledetailid,saleid,tablecode,name,texture_name,amt)"
                       " values(%1,%2,'CP%1',%3,%4,%5)")
                   .arg(l.key).arg(l.order).arg(Lit(l.name), Lit(l.texture)).arg(l.amt);
    for (const Out &o : Outs)
        sql << QString("insert into ot_out(outid,billcode,billdate,companyid,billstate,totalamt,discamt,factamt,"
                       "payamt,balance) values(%1,'WX%1','%2',%3,%4,%5,%6,%7,%8,%9)")
                   .arg(o.key).arg(o.date).arg(o.company).arg(o.state)
                   .arg(o.total).arg(o.disc).arg(o.fact).arg(o.pay).arg(o.balance);
    for (const Charge &c : Charges)
        sql << QString("insert into ac_charge(chargeid,billcode,billdate,billstate,s_amt,f_amt)"
                       " values(%1,'SZ%1','%2',%3,%4,%5)")
                   .arg(c.key).arg(c.date).arg(c.state).arg(c.s).arg(c.f);
    ExecData(sql);
}

inline QString CompanyName(int key)
{
    // These names repeat the aa_company insert in MakeMonthData and must change with it. An
    // unknown key gives a null string.
    static const QMap<int, QString> names = {{1, "华美广告"}, {2, "天达文印"}, {3, "星源喷绘"}, {4, "城东制作"}};
    return names.value(key);
}

// One expected row: the month, the name (empty for the statistics without one) and the sums
// in the order of the statistic's fields.
struct Row {
    QString month;
    QString name;
    QList<double> sums;
};

// The expected rows of a statistic for a year, in month and name order.
inline QList<Row> Expected(int statistic, int year)
{
    // month -> name -> sums
    QMap<QString, QMap<QString, QList<double>>> acc;
    const QString y = QString::number(year);
    // Adds one source row to its month and name. The month is the first seven characters of the
    // date, so "2024-01-31" goes to "2024-01".
    auto add = [&](const char *date, const QString &name, const QList<double> &v) {
        const QString d = QString::fromUtf8(date);
        // Leaving before acc is touched matters: operator[] below creates entries, and a month
        // counts as empty only while it has none.
        if (!d.startsWith(y))
            return;
        QList<double> &s = acc[d.left(7)][name];
        // The first row of a group sets the number of sums, so all rows of one statistic must pass
        // equally long lists.
        if (s.isEmpty())
            s = QList<double>(v.size(), 0.0);
        for (int i = 0; i < v.size(); ++i)
            s[i] += v[i];
    };
    // Works for Order and Out alike through their equal field names. The order of the five values
    // must match SumFields.
    auto orderSums = [](const auto &o) { return QList<double>{o.total, o.disc, o.fact, o.pay, o.balance}; };
    switch (statistic) {
    case 0: case 1: case 5: case 6: case 7:
        for (const Order &o : Sales) {
            if (o.state != 1)
                continue;
            // Statistic 0 has no name and falls through to the null string, giving one group a
            // month. For statistic 6 in January, orders 2 (empty) and 3 (null) share a row: total
            // 250, disc 5, fact 245, pay 200, balance 45.
            const QString name = statistic == 1 ? CompanyName(o.company)
                                 : statistic == 5 ? Name(o.op)
                                 : statistic == 6 ? Name(o.ywy)
                                 : statistic == 7 ? Name(o.sjy) : QString();
            add(o.date, name, orderSums(o));
        }
        break;
    case 2: case 3:
        for (const Out &o : Outs)
            if (o.state == 1)
                add(o.date, statistic == 3 ? CompanyName(o.company) : QString(), orderSums(o));
        break;
    // The third sum is receipts less payments and may be negative: July gives 20, 45 and -25.
    // January gives 100, 30 and 70, as charge 3 is pending.
    case 4:
        for (const Charge &c : Charges)
            if (c.state == 1)
                add(c.date, QString(), {c.s, c.f, c.s - c.f});
        break;
    // Each line is matched to its order for date and state. In January statistic 9 gives 背胶 30 +
    // 20 = 50, PP纸 70 and the unnamed group 200 + 25 = 225.
    case 8: case 9:
        for (const Line &l : Lines)
            for (const Order &o : Sales)
                if (o.key == l.order && o.state == 1)
                    add(o.date, Name(statistic == 8 ? l.name : l.texture), {l.amt});
        break;
    }
    // Used only for months without rows; it must equal the number of fields SumFields returns for
    // the statistic.
    const int width = statistic == 4 ? 3 : statistic >= 8 ? 1 : 5;
    QList<Row> out;
    // All twelve months appear. One without counted rows, such as February for the sales
    // statistics, yields a single row with no name and zero sums.
    for (int m = 1; m <= 12; ++m) {
        const QString month = QStringLiteral("%1-%2").arg(year).arg(m, 2, 10, QLatin1Char('0'));
        const auto names = acc.value(month);
        if (names.isEmpty()) {
            out << Row{month, QString(), QList<double>(width, 0.0)};
            continue;
        }
        // QMap walks its keys in ascending order of their UTF-16 code units, not by any language's
        // collation, and the unnamed group comes first. By op, January gives 王芳 (total 300) before
        // 赵强 (50).
        for (auto it = names.begin(); it != names.end(); ++it)
            out << Row{month, it.key(), it.value()};
    }
    return out;
}

// The sum fields and the name field of a statistic's rows.
inline QStringList SumFields(int statistic)
{
    if (statistic == 4)
        return {"by_s_amt", "by_f_amt", "by_t_amt"};
    if (statistic >= 8)
        return {"by_amt"};
    return {"by_totalamt", "by_discamt", "by_factamt", "by_payamt", "by_balance"};
}
inline QString NameField(int statistic)
{
    // Indexed by the statistic's number, so the order is fixed. An empty entry marks a statistic
    // without a name (0, 2 and 4); a number outside the list gives a null string.
    static const QStringList names = {"", "by_companyname", "", "by_companyname", "", "by_staffname",
                                      "by_staffname", "by_staffname", "by_goodsname", "by_texture_name"};
    return names.value(statistic);
}

} // namespace months
