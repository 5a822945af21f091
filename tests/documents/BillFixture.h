// Documents as their editors' saves leave them (pending, balance = actual amount), and the
// invariants the state engine keeps, checked against the documents in whole cents.
#pragma once

#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

namespace fixture {

// The seed of a random run: TERVOLA_SEED when set (to reproduce a run), otherwise a new one.
inline quint32 runSeed()
{
    return qEnvironmentVariableIsSet("TERVOLA_SEED") ? quint32(qEnvironmentVariableIntValue("TERVOLA_SEED"))
                                                     : QRandomGenerator::global()->generate();
}

// A count from the environment, or the fallback when it is not set.
inline int runLength(const char *variable, int fallback)
{
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariableIntValue(variable) : fallback;
}

// Long runs commit thousands of times: memory-backed files spare the disk's flushes (a killed
// process loses nothing the disk would add). Call before the TestHome is made.
inline void useMemoryBackedTempFolder()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

inline int newKey(DbConnection &c, const QString &table)
{
    return NextTableKey(table, c);
}

inline int addCompany(DbConnection &c, bool customer, bool supplier, const QString &name = QString())
{
    const int id = newKey(c, "aa_company");
    c.exec("insert into aa_company(companyid,tablecode,name,customerflag,providerflag) values(?,?,?,?,?)",
           {id, QString("C%1").arg(id), name.isEmpty() ? QString("公司%1").arg(id) : name, customer ? 1 : 0,
            supplier ? 1 : 0});
    return id;
}

// A sales (sale true) or outsourcing order as its save writes it.
inline int addOrder(DbConnection &c, bool sale, int companyId, double factamt, double payamt,
                    const QString &code = QString())
{
    const QString table = sale ? "ss_sale" : "ot_out";
    const int id = newKey(c, table);
    c.exec("insert into " + table + "(" + (sale ? "saleid" : "outid")
               + ",billcode,billdate,companyid,linkman,phone,adr,skfs_name,factamt,payamt,balance)"
                 " values(?,?,'2024-03-05',?,'王经理','13800000000','某路1号','转账',?,?,?)",
           {id, code.isEmpty() ? QString(sale ? "XS-%1" : "WXD-%1").arg(id) : code, companyId, factamt, payamt,
            factamt});
    return id;
}

inline int addSaleLine(DbConnection &c, int saleId)
{
    const int id = newKey(c, "ss_saledetail");
    c.exec("insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,price,amt) values(?,?,'CP1','写真',1,10,10)",
           {id, saleId});
    return id;
}

// An outsourcing line: copied from a sales line (saleLineId > 0) or typed (0).
inline int addOutLine(DbConnection &c, int outId, int saleLineId)
{
    const int id = newKey(c, "ot_outdetail");
    c.exec("insert into ot_outdetail(outdetailid,outid,tablecode,name,qty,price,amt,referbilltype,referbillid)"
           " values(?,?,'CP1','写真',1,10,10,?,?)",
           {id, outId, saleLineId > 0 ? QVariant(1) : QVariant(), saleLineId > 0 ? QVariant(saleLineId) : QVariant()});
    return id;
}

// A receipt (billtype 0) or payment (1) as its editor saves it. referType: 0 income voucher,
// 1 expense voucher, 2 against a sales order, 3 against an outsourcing order.
inline int addCharge(DbConnection &c, int referType, int referId, int companyId, double amount,
                     const QString &item = QString())
{
    const int id = newKey(c, "ac_charge");
    const bool receipt = referType == 0 || referType == 2;
    const QString code = QString(receipt ? "SK-%1" : "FK-%1").arg(id);
    c.exec("insert into ac_charge(chargeid,billcode,billdate,billtype,referbilltype,referbillid,companyid,"
           "jskm_name,s_amt,f_amt) values(?,?,'2024-03-05',?,?,?,?,?,?,?)",
           {id, code, receipt ? 0 : 1, referType, referId, companyId,
            item.isEmpty() ? QString(receipt ? "业务收款" : "外协付款") : item, receipt ? amount : 0.0,
            receipt ? 0.0 : amount});
    return id;
}

// An amount column summed in whole cents by the database itself.
inline QString centsSum(const QString &column)
{
    return "coalesce(sum(cast(round(" + column + "*100) as integer)),0)";
}

inline QString amountText(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'g', 17);
}

// Every broken invariant, one line each; empty when all hold. Totals and balances must be
// exactly the decimal sums of the documents (cents / 100 as the nearest double).
inline QStringList brokenInvariants(DbConnection &c)
{
    QStringList broken;
    QSqlQuery companies = c.select(
        "select companyid,t_s_amt,t_f_amt,t_balance,"
        "(select " + centsSum("factamt") + " from ss_sale s where s.billstate=1 and s.companyid=a.companyid)"
        "-(select " + centsSum("s_amt") + " from ac_charge r where r.billstate=1 and r.referbilltype=2 and r.companyid=a.companyid),"
        "(select " + centsSum("factamt") + " from ot_out o where o.billstate=1 and o.companyid=a.companyid)"
        "-(select " + centsSum("f_amt") + " from ac_charge p where p.billstate=1 and p.referbilltype=3 and p.companyid=a.companyid)"
        " from aa_company a");
    while (companies.next()) {
        const qint64 s = companies.value(4).toLongLong(), f = companies.value(5).toLongLong();
        if (companies.value(1).toDouble() != double(s) / 100.0 || companies.value(2).toDouble() != double(f) / 100.0
            || companies.value(3).toDouble() != double(s - f) / 100.0)
            broken << QString("company %1: totals %2/%3/%4, expected %5/%6/%7")
                          .arg(companies.value(0).toString(), QString::number(companies.value(1).toDouble(), 'g', 17),
                               QString::number(companies.value(2).toDouble(), 'g', 17),
                               QString::number(companies.value(3).toDouble(), 'g', 17), amountText(s), amountText(f),
                               amountText(s - f));
    }
    for (const bool sale : {true, false}) {
        const QString table = sale ? "ss_sale" : "ot_out", key = sale ? "saleid" : "outid";
        QSqlQuery orders = c.select("select " + key + ",balance,(select " + centsSum("factamt") + " from " + table
                                    + " x where x." + key + "=t." + key + ")-(select " + centsSum(sale ? "s_amt" : "f_amt")
                                    + " from ac_charge where billstate=1 and referbilltype=" + (sale ? "2" : "3")
                                    + " and referbillid=t." + key + ") from " + table + " t");
        while (orders.next()) {
            const qint64 expected = orders.value(2).toLongLong();
            if (orders.value(1).toDouble() != double(expected) / 100.0)
                broken << QString("%1 %2: balance %3, expected %4")
                              .arg(table, orders.value(0).toString(), QString::number(orders.value(1).toDouble(), 'g', 17),
                                   amountText(expected));
        }
    }
    const QVariant wrongFlags = c.scalar(
        "select group_concat(saledetailid) from ss_saledetail s where ot_flag<>exists(select 1 from ot_outdetail d"
        " join ot_out o on o.outid=d.outid where d.referbilltype=1 and d.referbillid=s.saledetailid and o.billstate=1)");
    if (!wrongFlags.toString().isEmpty())
        broken << "ot_flag wrong on sales lines " + wrongFlags.toString();
    return broken;
}

} // namespace fixture
