// A new order with its lines, as the benchmarks of saving write it: through the save request
// from an editor's line table, and the same rows inserted directly through SQLite. A sales
// order by default; the outsourcing twin (OutOrderTables) writes the same lines without cost
// or profit, every other line taken from a sales line.
#pragma once

#include "BenchSupport.h"

#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/SaveRequest.h"

#include <vector>

namespace benchsale {


// The sales lines as the order editor stores them, for a database that does not have them yet.
inline const char *SaleLinesTable =
    "create table if not exists ss_saledetail(saledetailid integer primary key, saleid integer,"
    " goodsid integer, tablecode text default '', name text default '', goodsmodal text default '',"
    " unitid integer, texture_name text default '', craftwork_name text default '', bind_name text default '',"
    " parea_name text default '', brand_name text default '', color_name text default '',"
    " workcontent text default '', d_remark text default '', qty real default 0, price real default 0,"
    " disc real default 1, newprice real default 0, d_width real default 0, d_height real default 0,"
    " d_marea real default 0, t_marea real default 0, taxrate real default 0, taxamt real default 0,"
    " amt real default 0, costprice real default 0, costamt real default 0, profit real default 0,"
    " myprocessflag integer default 0, ot_flag integer default 0,"
    " suserdef1 text default '', suserdef2 text default '', suserdef3 text default '',"
    " suserdef4 text default '', suserdef5 text default '', suserdef6 text default '',"
    " f1 text default '', j1 text default '', y1 text default '', s1 text default '', b1 text default '',"
    " q1 text default '', w1 text default '', sw1 text default '', bw1 text default '', qw1 text default '',"
    " yy1 text default '', sy1 text default '', by1 text default '', qy1 text default '');"
    "create index if not exists ix_ss_saledetail_saleid on ss_saledetail(saleid);";

// The figures are worked out once here so that the editor's table and the direct inserts write
// identical numbers. The area is that of a single piece, while amt and cost already cover the
// whole qty of the line.
struct Line {
    QString tablecode, name, goodsmodal, texture, craft, remark;
    double qty, price, width, height, area, amt, cost;
};

// The values come from the index alone, so each run gets the same lines. Width, height and qty
// cycle with periods 5, 3 and 4, so a combination comes back after 60 lines, while the price keeps
// rising by 1.
inline std::vector<Line> makeLines(int count)
{
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        // For i = 6 this gives a width of 2.2, a height of 0.8, a qty of 3 and a price of 41.5.
        // The area is then 1.76, the amount 3 * 1.76 * 41.5 = 219.12 and the cost 3 * 1.76 * 12 =
        // 63.36, under the code CP0007.
        const double w = 1.2 + i % 5, h = 0.8 + i % 3, qty = 1 + i % 4, price = 35.5 + i;
        lines.push_back({QStringLiteral("CP%1").arg(i + 1, 4, 10, QChar('0')), QStringLiteral("户外喷绘布%1").arg(i),
                         QStringLiteral("%1x%2").arg(w).arg(h), QStringLiteral("喷绘布"), QStringLiteral("覆膜"),
                         i % 7 == 0 ? QStringLiteral("客户's 样稿") : QString(), qty, price, w, h, w * h,
                         qty * w * h * price, qty * w * h * 12});
    }
    return lines;
}

// Fields and values are matched by position, 24 of each, so a change to one list needs the same
// change in the other. The order key and the number are left out because each way of saving adds
// them itself. Both strings must stay above SaleOrderTables, which copies them during its own
// initialisation.
inline const QString MasterFields = QStringLiteral(
    "billsource,billdate,op_name,billtype,companyid,linkman,phone,adr,jhfs_name,ywy_name,department_name,"
    "skfs_name,m_remark,discamt,factamt,payamt,balance,totalqty,totalmarea,totaltaxamt,totalamt,"
    "totalcostamt,totalprofit,cnamt");
// Ready SQL literals that are pasted into the statement, so texts carry their quotes. The totals
// are fixed and agree among themselves (5230.5 - 1800 = 3430.5 profit), but they are not summed
// from the lines of makeLines.
inline const QString MasterValues = QStringLiteral(
    "0,'2024-03-05','张伟',0,12,'王经理','13800000012','某市某区某路12号','送货上门','张伟','销售一部',"
    "'转账','加急',0,5230.5,1000,5230.5,120,260.4,0,5230.5,1800,3430.5,'伍仟贰佰叁拾元伍角'");

// What differs between the sales order and its outsourcing twin.
struct OrderTables {
    // These names are joined into SQL text, since a table or column name cannot be a bound
    // parameter; they have to be plain identifiers.
    const char *master, *masterKey, *lines, *lineKey;
    QString masterFields, masterValues;
    bool withCost;      // the lines carry cost and profit
    int logFlag;        // the document kind of the log row
};

// The default of the functions below. Its withCost of true selects the columns costprice, costamt
// and profit for the lines.
inline const OrderTables SaleOrderTables{"ss_sale", "saleid", "ss_saledetail", "saledetailid", MasterFields,
                                         MasterValues, true, 0};
// The master lists are written out again without totalcostamt and totalprofit, and without their
// two values, which leaves 22 of each. An edit to the sales lists has to be repeated here by hand.
inline const OrderTables OutOrderTables{
    "ot_out", "outid", "ot_outdetail", "outdetailid",
    QStringLiteral("billsource,billdate,op_name,billtype,companyid,linkman,phone,adr,jhfs_name,ywy_name,"
                   "department_name,skfs_name,m_remark,discamt,factamt,payamt,balance,totalqty,totalmarea,"
                   "totaltaxamt,totalamt,cnamt"),
    QStringLiteral("0,'2024-03-05','张伟',0,12,'王经理','13800000012','某市某区某路12号','送货上门','张伟','销售一部',"
                   "'转账','加急',0,5230.5,1000,5230.5,120,260.4,0,5230.5,'伍仟贰佰叁拾元伍角'"),
    false, 1};

// Every other outsourcing line is taken from a sales line.
inline bool TakenFromSalesLine(size_t line)
{
    // The index counts from zero, so the first, third and fifth lines are taken. Both ways of
    // writing the lines ask this function, which keeps their references on the same rows.
    return line % 2 == 0;
}

// Appends to whatever t already holds and expects its columns to be there, as filledLineTables
// arranges. The order key and the line key are not set here. A row that cannot be posted ends the
// fill with a runtime_error, and the rows posted before it stay in t.
inline void fillLineTable(MemTable &t, const std::vector<Line> &lines, const OrderTables &kind = SaleOrderTables)
{
    size_t n = 0;
    for (const Line &l : lines) {
        t.append();
        t.setValue("goodsid", 7);
        t.setValue("tablecode", l.tablecode);
        t.setValue("name", l.name);
        t.setValue("goodsmodal", l.goodsmodal);
        t.setValue("unitid", 1);
        t.setValue("texture_name", l.texture);
        t.setValue("craftwork_name", l.craft);
        t.setValue("d_remark", l.remark);
        t.setValue("qty", l.qty);
        t.setValue("price", l.price);
        t.setValue("disc", 1);
        // Equal to the price because the discount factor above is 1.
        t.setValue("newprice", l.price);
        t.setValue("d_width", l.width);
        t.setValue("d_height", l.height);
        t.setValue("d_marea", l.area);
        // Area of all pieces together: 3 pieces of 1.76 make 5.28.
        t.setValue("t_marea", l.area * l.qty);
        t.setValue("amt", l.amt);
        // A sales line gets cost and profit, an outsourcing line gets a reference or nothing. On
        // an outsourcing line that is not taken, none of the three reference columns is set.
        if (kind.withCost) {
            t.setValue("costprice", 12);
            t.setValue("costamt", l.cost);
            t.setValue("profit", l.amt - l.cost);
        } else if (TakenFromSalesLine(n)) {
            t.setValue("referbilltype", 1);
            // The reference is the line's position counted from one, so the third line (n = 2)
            // refers to 3.
            t.setValue("referbillid", qint64(n + 1));
            t.setValue("referbillcode", QStringLiteral("XS-20240305-0001"));
        }
        ++n;
        if (!t.post())
            throw std::runtime_error(t.lastError().toStdString());
    }
}

// The same rows as the executor writes, with keys and the number handed in, in one
// transaction.
inline void directSave(sqlite3 *db, const std::vector<Line> &lines, int orderId, int firstLineId, int logId,
                       const QString &billCode, const OrderTables &kind = SaleOrderTables)
{
    // IMMEDIATE takes SQLite's write lock at the start, so a competing writer shows up here and
    // not halfway through the inserts.
    largeshop::exec(db, "BEGIN IMMEDIATE");
    {
        // The master values are part of the text; just the number and the order key are bound, as
        // parameters 1 and 2.
        const QByteArray masterSql = (QStringLiteral("insert into ") + kind.master + "(" + kind.masterFields
                                      + ",billcode," + kind.masterKey + ")values(" + kind.masterValues + ",?,?)")
                                         .toUtf8();
        largeshop::Statement master(db, masterSql.constData());
        master.text(1, billCode);
        master.integer(2, orderId);
        master.run();
        // Both variants name three columns. That keeps parameters 18 to 20 for them and 21 and 22
        // for the keys, whichever kind of order is written.
        const QString extra = kind.withCost ? QStringLiteral("costprice,costamt,profit,")
                                            : QStringLiteral("referbilltype,referbillid,referbillcode,");
        // The column order here fixes the parameter numbers in the loop below: 17 common columns,
        // the three of the kind, then the order key and the line key. A new column shifts the
        // numbers of those after it and needs one more placeholder.
        const QByteArray lineSql = (QStringLiteral("insert into ") + kind.lines
                                    + "(goodsid,tablecode,name,goodsmodal,unitid,texture_name,craftwork_name,"
                                      "d_remark,qty,price,disc,newprice,d_width,d_height,d_marea,t_marea,amt,"
                                    + extra + kind.masterKey + "," + kind.lineKey
                                    + ")values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                       .toUtf8();
        // Prepared once and run for each line, so the cost of parsing the insert does not grow
        // with the number of lines.
        largeshop::Statement line(db, lineSql.constData());
        int id = firstLineId;
        size_t n = 0;
        for (const Line &l : lines) {
            line.integer(1, 7);
            line.text(2, l.tablecode);
            line.text(3, l.name);
            line.text(4, l.goodsmodal);
            line.integer(5, 1);
            line.text(6, l.texture);
            line.text(7, l.craft);
            line.text(8, l.remark);
            line.real(9, l.qty);
            line.real(10, l.price);
            line.real(11, 1);
            line.real(12, l.price);
            line.real(13, l.width);
            line.real(14, l.height);
            line.real(15, l.area);
            line.real(16, l.area * l.qty);
            line.real(17, l.amt);
            if (kind.withCost) {
                line.real(18, 12);
                line.real(19, l.cost);
                line.real(20, l.amt - l.cost);
            } else if (TakenFromSalesLine(n)) {
                line.integer(18, 1);
                line.integer(19, int(n + 1));
                line.text(20, QStringLiteral("XS-20240305-0001"));
            } else {
                // Bound explicitly because SQLite keeps bindings across a reset; without this, an
                // untaken line could repeat the reference of the line before it.
                line.null(18).null(19).text(20, QString());
            }
            line.integer(21, orderId);
            // Uses firstLineId up to firstLineId + lines.size() - 1: 50 lines from 10000000 end at
            // 10000049. The caller must move its counter on by the number of lines before the next
            // save, or the keys collide.
            line.integer(22, id++);
            line.run();
            ++n;
        }
        // The log row belongs to the same transaction, so it is stored together with the order it
        // describes or not at all.
        largeshop::Statement log(db, "insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid)"
                          "values(?,?,?,?,?,?,?)");
        log.text(1, QStringLiteral("张伟"));
        log.text(2, QStringLiteral("2024-03-05 10:00:00"));
        log.text(3, QStringLiteral("【新增】单据"));
        log.text(4, billCode);
        log.integer(5, orderId);
        log.integer(6, kind.logFlag);
        log.integer(7, logId);
        log.run();
    }
    // The inner block has ended by now, so the three statement objects are destroyed before the
    // commit runs.
    largeshop::exec(db, "COMMIT");
}


// The editor's line tables, filled beforehand as the operator does: the structure of the
// stored lines with the new lines pending; one per save.
inline std::vector<MemTable> filledLineTables(int count, const std::vector<Line> &lines,
                                              const OrderTables &kind = SaleOrderTables)
{
    std::vector<MemTable> tables;
    // Room for all tables at once, so growing the vector does not move tables that are already
    // filled.
    tables.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        tables.emplace_back();
        // The filter, such as "saleid=0", is meant to match no stored line because order keys
        // start above zero; the load then brings the columns without rows. The line table must
        // already exist, which for sales is what SaleLinesTable is for.
        LoadPagedData(&tables.back(), PagedMode::AllRows, kind.lines, "*", kind.lineKey, false, "", 1,
                      QString(kind.masterKey) + "=0");
        // The same kind must go to the load and to the fill, as the two kinds differ in their line
        // columns.
        fillLineTable(tables.back(), lines, kind);
    }
    return tables;
}

// The request of a new sales order with the lines of t; an empty number is drawn in the save.
inline SaveRequest newOrderRequest(const MemTable &t, const QString &billCode)
{
    // Table, key and fields are those of the sales order, so t has to be filled with the default
    // kind. The key column is named but no key value is given, unlike in directSave, where the
    // caller hands it in.
    SaveMaster m;
    m.modalFlag = SaveModal::Document;
    m.billFlag = SaveBillFlag::SalesOrder;
    m.updateFlag = SaveUpdate::Insert;
    m.table = "ss_sale";
    m.fields = MasterFields;
    m.content = MasterValues;
    m.keyColumn = "saleid";
    m.billCode = billCode;
    m.billCodeShown = true;
    // The same rule number that bench_billcode passes to NewBillCode and changes in xt_billconfig
    // between its layouts.
    m.rule = 4;
    SaveRequest request(m);
    AddDetailTableToRequest(t, request, 0, "ss_saledetail", "saledetailid");
    return request;
}

} // namespace benchsale
