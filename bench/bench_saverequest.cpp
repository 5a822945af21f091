// Saving a new sales order with its lines through the save request, beside the same rows
// inserted directly through SQLite in one transaction.
//
//   bench_saverequest [--runs N] [--lines N] [--sales N] [--keep DIR]
//
// "executor" builds the request from the line table's change log and runs it (its own
// connection, BEGIN IMMEDIATE, duplicate test of the number, keys from the key table, master,
// lines, operation-log row, commit) from a line table filled beforehand. "direct" inserts the
// same master, lines and log row through prepared statements on one sqlite3 connection kept
// open; "direct + open/close" opens and closes that connection per save as the executor does.
// Medians of N runs after warm-up, on a large shop's database (bench/LargeShop.h) in a
// temporary folder unless --keep names one (a folder in /dev/shm leaves the disk's flush
// time out of the figures).
#include "BenchSupport.h"

#include "platform/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/SaveExecutor.h"
#include "shared/SaveRequest.h"

#include <vector>

namespace {

// The sales lines as the order editor stores them, for a database that does not have them yet.
const char *SaleLinesTable =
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

struct Line {
    QString tablecode, name, goodsmodal, texture, craft, remark;
    double qty, price, width, height, area, amt, cost;
};

std::vector<Line> makeLines(int count)
{
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        const double w = 1.2 + i % 5, h = 0.8 + i % 3, qty = 1 + i % 4, price = 35.5 + i;
        lines.push_back({QStringLiteral("CP%1").arg(i + 1, 4, 10, QChar('0')), QStringLiteral("户外喷绘布%1").arg(i),
                         QStringLiteral("%1x%2").arg(w).arg(h), QStringLiteral("喷绘布"), QStringLiteral("覆膜"),
                         i % 7 == 0 ? QStringLiteral("客户's 样稿") : QString(), qty, price, w, h, w * h,
                         qty * w * h * price, qty * w * h * 12});
    }
    return lines;
}

const QString MasterFields = QStringLiteral(
    "billsource,billdate,op_name,billtype,companyid,linkman,phone,adr,jhfs_name,ywy_name,department_name,"
    "skfs_name,m_remark,discamt,factamt,payamt,balance,totalqty,totalmarea,totaltaxamt,totalamt,"
    "totalcostamt,totalprofit,cnamt");
const QString MasterValues = QStringLiteral(
    "0,'2024-03-05','张伟',0,12,'王经理','13800000012','某市某区某路12号','送货上门','张伟','销售一部',"
    "'转账','加急',0,5230.5,1000,5230.5,120,260.4,0,5230.5,1800,3430.5,'伍仟贰佰叁拾元伍角'");

void fillLineTable(MemTable &t, const std::vector<Line> &lines)
{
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
        t.setValue("newprice", l.price);
        t.setValue("d_width", l.width);
        t.setValue("d_height", l.height);
        t.setValue("d_marea", l.area);
        t.setValue("t_marea", l.area * l.qty);
        t.setValue("amt", l.amt);
        t.setValue("costprice", 12);
        t.setValue("costamt", l.cost);
        t.setValue("profit", l.amt - l.cost);
        if (!t.post())
            throw std::runtime_error(t.lastError().toStdString());
    }
}

// The same rows as the executor writes, with keys and the number handed in.
void directSave(sqlite3 *db, const std::vector<Line> &lines, int saleId, int firstLineId, int logId,
                const QString &billCode)
{
    largeshop::exec(db, "BEGIN IMMEDIATE");
    {
        const QByteArray masterSql =
            ("insert into ss_sale(" + MasterFields + ",billcode,saleid)values(" + MasterValues + ",?,?)").toUtf8();
        largeshop::Statement master(db, masterSql.constData());
        master.text(1, billCode);
        master.integer(2, saleId);
        master.run();
        largeshop::Statement line(db, "insert into ss_saledetail(goodsid,tablecode,name,goodsmodal,unitid,texture_name,"
                           "craftwork_name,d_remark,qty,price,disc,newprice,d_width,d_height,d_marea,t_marea,"
                           "amt,costprice,costamt,profit,saleid,saledetailid)"
                           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        int id = firstLineId;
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
            line.real(18, 12);
            line.real(19, l.cost);
            line.real(20, l.amt - l.cost);
            line.integer(21, saleId);
            line.integer(22, id++);
            line.run();
        }
        largeshop::Statement log(db, "insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid)"
                          "values(?,?,?,?,?,0,?)");
        log.text(1, QStringLiteral("张伟"));
        log.text(2, QStringLiteral("2024-03-05 10:00:00"));
        log.text(3, QStringLiteral("【新增】单据"));
        log.text(4, billCode);
        log.integer(5, saleId);
        log.integer(6, logId);
        log.run();
    }
    largeshop::exec(db, "COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 101);
    const int lineCount = BenchOption("--lines", 50);

    const BenchHome home;
    CurOperatorName = QStringLiteral("张伟");
    LargeShopSize size;
    size.sales = BenchOption("--sales", size.sales);
    std::printf("Generating the large shop (%d sales orders)...\n", size.sales);
    if (!home.generateLargeShop(size))
        return 1;

    sqlite3 *raw = home.openDirect();
    largeshop::exec(raw, SaleLinesTable);

    const std::vector<Line> lines = makeLines(lineCount);
    int serial = 0;
    QString lastMessage;
    // The editor's line tables, filled beforehand as the operator does: the structure of the
    // stored lines with the new lines pending.
    std::vector<MemTable> tables;
    tables.reserve(size_t(runs) + 3);
    for (int i = 0; i < runs + 3; ++i) {
        tables.emplace_back();
        LoadPagedData(&tables.back(), PagedMode::AllRows, "ss_saledetail", "*", "saledetailid", false, "", 1,
                      "saleid=0");
        fillLineTable(tables.back(), lines);
    }
    size_t next = 0;
    auto buildRequest = [&](const MemTable &t) {
        SaveMaster m;
        m.modalFlag = SaveModal::Document;
        m.billFlag = SaveBillFlag::SalesOrder;
        m.updateFlag = SaveUpdate::Insert;
        m.table = "ss_sale";
        m.fields = MasterFields;
        m.content = MasterValues;
        m.keyColumn = "saleid";
        m.billCode = QStringLiteral("XS-20240305-%1").arg(++serial, 5, 10, QChar('0'));
        m.billCodeShown = true;
        m.rule = 4;
        SaveRequest request(m);
        AddDetailTableToRequest(t, request, 0, "ss_saledetail", "saledetailid");
        return request;
    };
    auto executorSave = [&] {
        const SaveRequest request = buildRequest(tables.at(next++));
        lastMessage = ExecuteSaveRequest(request).msg;
    };

    // The request built from the line table, not executed.
    const double build = MedianMs(runs, [&] { buildRequest(tables.front()); });
    next = 0;
    const double ours = MedianMs(runs, executorSave);
    if (!lastMessage.isEmpty()) {
        std::fprintf(stderr, "the save failed: %s (see the error log in %s)\n", qPrintable(lastMessage),
                     qPrintable(home.path));
        return 1;
    }

    int key = 1000000, lineKey = 1000000, logKey = 1000000;
    const double direct = MedianMs(runs, [&] {
        directSave(raw, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key));
        lineKey += lineCount;
    });
    const double directOpen = MedianMs(runs, [&] {
        sqlite3 *db = home.openDirect();
        directSave(db, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key));
        lineKey += lineCount;
        sqlite3_close(db);
    });
    sqlite3_close(raw);

    // The executor opens a connection of its own for every save, so "direct + open" is the
    // like-for-like comparison; "direct" shows what the text statements cost beyond that.
    const double ratio = ours / directOpen;
    const bool met = ours < 10.0 && ratio <= 3.0;
    std::printf("New sales order with %d lines, %d runs per median, database %s\n", lineCount, runs,
                qPrintable(home.dataDb));
    std::printf("  executor, build + execute   %8.2f ms   (building the request %.2f ms)\n", ours, build);
    std::printf("  direct + open/close         %8.2f ms   ratio %.2fx\n", directOpen, ratio);
    std::printf("  direct, connection kept     %8.2f ms   ratio %.2fx\n", direct, ours / direct);
    std::printf("Goal: under 10 ms and within 3x direct: %s\n", met ? "met" : "MISSED");
    return 0;
}
