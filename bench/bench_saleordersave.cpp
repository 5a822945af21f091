// Saving a sales order as the editor does, on the large shop with its sales lines: the request
// built from a snapshot of the editor (BuildOrderSaveRequest) and run by the executor. With
// "--kind 1" the outsourcing order instead: the outsourcing editor's values, the lines without
// cost (every other one taken from a sales line), on the shop with outsourcing lines.
//
// "new, number shown" saves a new order of --lines lines with the number the editor showed
// when it opened (drawn beforehand, not timed); "new, number drawn" sends no number, so the
// executor draws it inside the save. "existing" saves one of those orders again after 10 of
// its lines were changed, 5 deleted and its discount changed (the actual amount, balance,
// capitals and digit columns with it).
//
// Beside each, the same statements directly through SQLite on a connection kept open, in one
// transaction with the keys and the number handed in.
//
//   bench_saleordersave [--runs N] [--lines N] [--kind 0|1] [--keep DIR]
#include "SaleOrderSave.h"

#include "outsourcing/OT_OutInfo1.h"

#include "frames/OrderEditor.h"
#include "frames/OrderLineComputation.h"
#include "frames/OrderSave.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AmountHelpers.h"
#include "shared/SaveExecutor.h"

#include <QElapsedTimer>

using namespace benchsale;

namespace {

// Median milliseconds of work(i) over runs, each after prepare(i) (not timed), after three
// warm-up runs.
double MedianPrepared(int runs, const std::function<void(int)> &prepare, const std::function<void(int)> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs + 3; ++i) {
        prepare(i);
        QElapsedTimer t;
        t.start();
        work(i);
        if (i >= 3)
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

OrderSaveSnapshot NewOrderSnapshot(const OrderEditorValues &values, const MemTable &lines, const QString &code)
{
    OrderSaveSnapshot s;
    s.billDate = QDate(2024, 3, 5);
    s.billCode = code;
    s.billCodeShown = !code.isEmpty();
    s.operatorName = QStringLiteral("张伟");
    s.partyId = 12;
    s.linkman = QStringLiteral("王经理");
    s.phone = QStringLiteral("13800000012");
    s.adr = QStringLiteral("某市某区某路12号");
    s.deliveryType = QStringLiteral("送货上门");
    s.salesman = QStringLiteral("张伟");
    s.department = QStringLiteral("销售一部");
    s.chargeType = QStringLiteral("转账");
    s.remark = QStringLiteral("加急");
    s.sums = SumOrderLines(lines);
    s.factamt = s.sums.amt;
    s.payamt = 1000;
    s.amountUnit = AmountUnit;
    s.lines = BuildDeltaSqlLists(lines, values.lineKeyField);
    s.linesChanged = true;
    return s;
}

void Require(const SaveReply &reply, const char *what)
{
    if (!reply.ok())
        throw std::runtime_error(std::string(what) + " failed: " + reply.msg.toStdString());
}

// An existing order as its edit window holds it after 10 lines were changed and 5 deleted.
struct EditedOrder
{
    MemTable master;
    MemTable lines;
    OrderSaveSnapshot snapshot;
};

void EditOrder(const OrderEditorValues &values, int key, EditedOrder &e)
{
    e.master.assign(LoadBillHeaderRow(values, key));
    e.lines.close();
    LoadPagedData(&e.lines, PagedMode::AllRows, values.lineFrom, values.lineFields, "tablecode asc", false,
                  values.lineKeyField, 1, values.keyField + "=" + QString::number(key));
    for (int r = 0; r < 10; ++r) {
        e.lines.moveTo(r * 4);
        e.lines.edit();
        e.lines.setValue("qty", e.lines.asDouble("qty") + 1);
        e.lines.setValue("amt", e.lines.asDouble("amt") + 10);
        if (e.lines.hasField("profit"))
            e.lines.setValue("profit", e.lines.asDouble("profit") + 10);
        e.lines.post();
    }
    // Lines of their own, from the end: odd rows past the changed ones.
    for (int r = 0; r < 5; ++r) {
        e.lines.moveTo(e.lines.recordCount() - 1 - 2 * r);
        e.lines.deleteRecord();
    }
    OrderSaveSnapshot &s = e.snapshot;
    s = NewOrderSnapshot(values, e.lines, e.master.textAt(0, e.master.fieldIndex("billcode")));
    s.editMode = 1;
    s.billId = key;
    s.billCodeShown = false;
    s.discamt = 10;
    s.factamt = s.sums.amt - 10;
    s.stored = StoredRowTexts(e.master);
    s.lines = BuildDeltaSqlLists(e.lines, values.lineKeyField);
}

// The statements the executor runs for an edited order, directly.
void DirectEdit(sqlite3 *db, const OrderTables &kind, const EditedOrder &e, int logId)
{
    const OrderSaveSnapshot &s = e.snapshot;
    const QString master = QString::fromLatin1(kind.master), masterKey = QString::fromLatin1(kind.masterKey);
    const QString lineTable = QString::fromLatin1(kind.lines), lineKey = QString::fromLatin1(kind.lineKey);
    largeshop::exec(db, "BEGIN IMMEDIATE");
    {
        largeshop::Statement state(db, ("select * from " + master + " where " + masterKey + "=?").toUtf8().constData());
        state.integer(1, s.billId);
        state.run();
        QString set = "totalamt=?,discamt=?,factamt=?,balance=?,cnamt=?";
        for (const QString &f : AmountDigitFields())
            set += "," + f + "=?";
        set += ",totalqty=?,totalmarea=?";
        if (kind.withCost)
            set += ",totalcostamt=?,totalprofit=?";
        const QByteArray masterSql = ("update " + master + " set " + set + " where " + masterKey + "=?").toUtf8();
        largeshop::Statement master(db, masterSql.constData());
        int i = 1;
        master.real(i++, s.sums.amt).real(i++, s.discamt).real(i++, s.factamt).real(i++, s.factamt);
        master.text(i++, AmountToChineseCapital(s.factamt));
        for (int slot = 0; slot < 14; ++slot)
            master.text(i++, AmountDigitSlot(slot, s.factamt));
        master.real(i++, s.sums.qty).real(i++, s.sums.area);
        if (kind.withCost)
            master.real(i++, s.sums.costamt).real(i++, s.sums.profit);
        master.integer(i++, s.billId);
        master.run();
        largeshop::Statement del(db, ("delete from " + lineTable + " where " + lineKey + "=?").toUtf8().constData());
        for (const MemTable::Change &c : e.lines.changes()) {
            if (c.kind != MemTable::Change::Deleted)
                continue;
            del.integer(1, c.original.at(e.lines.fieldIndex(lineKey)).toLongLong());
            del.run();
        }
        const QString lineSet = kind.withCost ? QStringLiteral("qty=?,amt=?,profit=?") : QStringLiteral("qty=?,amt=?");
        largeshop::Statement line(db, ("update " + lineTable + " set " + lineSet + " where " + lineKey + "=?")
                                          .toUtf8().constData());
        for (const MemTable::Change &c : e.lines.changes()) {
            if (c.kind != MemTable::Change::Modified)
                continue;
            int n = 1;
            line.real(n++, c.values.at(e.lines.fieldIndex("qty")).toDouble());
            line.real(n++, c.values.at(e.lines.fieldIndex("amt")).toDouble());
            if (kind.withCost)
                line.real(n++, c.values.at(e.lines.fieldIndex("profit")).toDouble());
            line.integer(n++, c.values.at(e.lines.fieldIndex(lineKey)).toLongLong());
            line.run();
        }
        largeshop::Statement log(db, "insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid)"
                                     "values(?,?,?,?,?,?,?)");
        log.text(1, QStringLiteral("张伟")).text(2, QStringLiteral("2024-03-05 10:00:00"));
        log.text(3, QStringLiteral("【修改】主单据、【删除】明细、【修改】明细")).text(4, s.billCode);
        log.integer(5, s.billId).integer(6, kind.logFlag).integer(7, logId);
        log.run();
    }
    largeshop::exec(db, "COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchOption("--runs", 51);
    const int lineCount = BenchOption("--lines", 50);
    const bool outsourcing = BenchOption("--kind", 0) == 1;
    CurOperatorName = QStringLiteral("张伟");

    const BenchHome home;
    const LargeShopSize size = outsourcing ? LargeShopForReports() : LargeShopWithLines();
    std::printf("Generating the large shop (%d sales orders, %d lines each, %d outsourcing orders, %d lines each)...\n",
                size.sales, size.linesPerSale, size.outsourcing, size.linesPerOut);
    if (!home.generateLargeShop(size))
        return 1;
    sqlite3 *raw = home.openDirect();
    PinClockToLastSaleDay(raw);
    const OrderEditorValues values = outsourcing ? OutsourcingEditorValues() : SalesEditorValues();
    const OrderTables &kind = outsourcing ? OutOrderTables : SaleOrderTables;
    const std::vector<Line> lines = makeLines(lineCount);
    const int count = runs + 3;
    std::vector<MemTable> shownTables = filledLineTables(count, lines, kind);
    std::vector<MemTable> drawnTables = filledLineTables(count, lines, kind);

    double shown = 0, drawn = 0, edited = 0, direct = 0, directEdited = 0;
    try {
        std::vector<int> savedKeys;
        OrderSaveSnapshot snapshot;
        shown = MedianPrepared(runs, [&](int i) { snapshot = NewOrderSnapshot(values, shownTables.at(size_t(i)), NewBillCode(values.numberingRule)); },
                               [&](int) {
                                   const SaveReply reply = ExecuteSaveRequest(*BuildOrderSaveRequest(values, snapshot));
                                   Require(reply, "the save with the number shown");
                                   savedKeys.push_back(reply.key);
                               });
        drawn = MedianPrepared(runs, [&](int i) { snapshot = NewOrderSnapshot(values, drawnTables.at(size_t(i)), QString()); },
                               [&](int) {
                                   const SaveReply reply = ExecuteSaveRequest(*BuildOrderSaveRequest(values, snapshot));
                                   Require(reply, "the save with the number drawn");
                                   savedKeys.push_back(reply.key);
                               });
        EditedOrder order;
        edited = MedianPrepared(runs, [&](int i) { EditOrder(values, savedKeys.at(size_t(i)), order); },
                                [&](int) {
                                    Require(ExecuteSaveRequest(*BuildOrderSaveRequest(values, order.snapshot)),
                                            "the save of an existing order");
                                });
        int key = 20000000, lineKey = 20000000, logKey = 20000000;
        direct = MedianPrepared(runs, [](int) {}, [&](int) {
            directSave(raw, lines, ++key, lineKey, ++logKey, QStringLiteral("D-%1").arg(key), kind);
            lineKey += lineCount;
        });
        directEdited = MedianPrepared(runs, [&](int i) { EditOrder(values, savedKeys.at(size_t(count + i)), order); },
                                      [&](int) { DirectEdit(raw, kind, order, ++logKey); });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s (see the error log in %s)\n", e.what(), qPrintable(home.path));
        return 1;
    }
    sqlite3_close(raw);

    const bool met = shown < 10 && drawn < 10 && edited < 10 && shown / direct <= 3 && drawn / direct <= 3
                     && edited / directEdited <= 3;
    std::printf("%s orders, medians of %d runs, orders of %d lines:\n"
                "  new, number shown   %6.2f ms  (direct %6.2f ms, ratio %4.2fx)\n"
                "  new, number drawn   %6.2f ms  (direct %6.2f ms, ratio %4.2fx)\n"
                "  existing, 10 changed and 5 deleted lines %6.2f ms  (direct %6.2f ms, ratio %4.2fx)\n",
                outsourcing ? "Outsourcing" : "Sales", runs, lineCount, shown, direct, shown / direct, drawn, direct,
                drawn / direct, edited, directEdited, edited / directEdited);
    std::printf("Goal: under 10 ms and within 3x direct: %s\n", met ? "met" : "MISSED");
    return 0;
}
