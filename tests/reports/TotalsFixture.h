// The business data of the staff statistics, company totals and income and expense details:
// staff with their role flags, customers 1, 2 and 5, supplier 3 and a company 9 that is gone,
// sales and outsourcing orders in every state around May 2024, and receipts and payments;
// the clock on 31 May 2024.
#pragma once

#include "StatementFixture.h"

namespace totals {

using statement::Today;

struct Sale {
    int key;
    const char *code, *date;
    int company, state;
    const char *op, *ywy, *sjy;
    const char *totalamt, *discamt, *factamt, *payamt, *balance;   // "null" for an empty amount
};

// Audited in May: 1, 2, 5, 6 (company 9, empty amounts); outside May: 7 and 10; pending or
// void: 3, 4, 8 (company 5 has no other).
inline const Sale Sales[] = {
    {1, "XS-002", "2024-05-01", 1, 1, "王芳", "张伟", "李娜", "100", "10", "90", "50", "40"},
    {2, "XS-001", "2024-05-15", 2, 1, "王芳", "赵'六", "李娜", "200", "0", "200", "200", "0"},
    {3, "XS-003", "2024-05-20", 1, 0, "王芳", "张伟", "李娜", "70", "0", "70", "0", "70"},
    {4, "XS-004", "2024-05-20", 5, 2, "刘强", "张伟", "陈静", "80", "0", "80", "0", "80"},
    {5, "XS-005", "2024-05-31", 1, 1, "刘强", "张伟", "陈静", "300.5", "0.5", "300", "100", "200"},
    {6, "XS-006", "2024-05-10", 9, 1, "王芳", "赵'六", "陈静", "null", "null", "null", "null", "null"},
    {7, "XS-000", "2024-04-30", 1, 1, "王芳", "张伟", "李娜", "60", "0", "60", "60", "0"},
    {8, "XS-008", "2024-05-21", 5, 0, "王芳", "张伟", "李娜", "90", "0", "90", "0", "90"},
    {10, "XS-010", "2024-06-02", 1, 1, "王芳", "张伟", "李娜", "11", "0", "11", "0", "11"},
};

struct Charge {
    int key;
    const char *code, *date;
    int billtype, state;
    const char *item, *method;
    int company;
    const char *received, *paid;
};

// Audited in May: received 1000.5 + 200, paid 300 + nothing (an empty amount).
inline const Charge Charges[] = {
    {1, "SK-001", "2024-05-02", 0, 1, "业务收款", "现金", 1, "1000.5", "0"},
    {2, "SK-002", "2024-05-31", 0, 1, "业务收款", "银行转账", 2, "200", "0"},
    {3, "FK-001", "2024-05-10", 1, 1, "外协付款", "现金", 3, "0", "300"},
    {4, "SK-003", "2024-05-12", 0, 0, "业务收款", "现金", 1, "999", "0"},
    {5, "SK-004", "2024-06-01", 0, 1, "业务收款", "现金", 1, "50", "0"},
    {6, "FK-002", "2024-05-20", 1, 1, "其他", "老王's钱包", 0, "0", "null"},
};

inline void MakeTotalsData()
{
    QStringList sql = {
        "insert into aa_company(companyid,tablecode,name,customerflag,providerflag,useflag) values"
        "(1,'KH002','华美广告',1,0,0),(2,'KH001','天达文印',1,0,0),(3,'WX001','星源喷绘',0,1,0),"
        "(5,'KH003','空单客户',1,0,0)",
        // Operators and salespeople for both kinds, designers for sales only; 刘强 has no role.
        "insert into aa_staff(staffid,tablecode,name,department_name,loginflag,ywy_flag,sjy_flag,useflag) values"
        "(2,'YG002','王芳','业务部',1,0,0,0),(3,'YG003','张伟','业务部',0,1,0,0),(4,'YG004','李娜','设计部',0,0,1,0),"
        "(5,'YG005','赵''六','业务部',0,1,0,0),(6,'YG006','刘强','车间',0,0,0,0),(7,'YG007','陈静','设计部',0,0,1,0)",
        "insert into aa_chargetype(chargetypeid,name,useflag) values(1,'现金',0),(2,'银行转账',0),(3,'老王''s钱包',0)",
    };
    auto quoted = [](const char *s) { return QString(s).replace("'", "''"); };
    for (const Sale &o : Sales)
        sql << QString("insert into ss_sale(saleid,billcode,billdate,companyid,billstate,op_name,ywy_name,sjy_name,"
                       "totalamt,discamt,factamt,payamt,balance) values(%1,'%2','%3',%4,%5,'%6','%7','%8',%9)")
                   .arg(o.key).arg(o.code, o.date).arg(o.company).arg(o.state)
                   .arg(quoted(o.op), quoted(o.ywy), quoted(o.sjy),
                        QStringList{o.totalamt, o.discamt, o.factamt, o.payamt, o.balance}.join(","));
    sql << "insert into ot_out(outid,billcode,billdate,companyid,billstate,op_name,ywy_name,totalamt,discamt,factamt,"
           "payamt,balance) values(1,'WXD-001','2024-05-10',3,1,'王芳','张伟',40,0,40,10,30),"
           "(2,'WXD-002','2024-05-12',3,0,'王芳','张伟',8,0,8,0,8),"
           "(3,'WXD-003','2024-05-13',3,1,'王芳','赵''六',16,1,15,0,15)";
    for (const Charge &c : Charges)
        sql << QString("insert into ac_charge(chargeid,billcode,billdate,billtype,billstate,jskm_name,skfs_name,companyid,"
                       "s_amt,f_amt) values(%1,'%2','%3',%4,%5,'%6','%7',%8,%9,%10)")
                   .arg(c.key).arg(c.code, c.date).arg(c.billtype).arg(c.state)
                   .arg(quoted(c.item), quoted(c.method)).arg(c.company).arg(c.received, c.paid);
    ExecData(sql);
}

} // namespace totals
