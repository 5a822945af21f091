/*
 * Drives ChangeBillState against a fresh database per test and compares what is stored afterwards:
 * states, balances, company totals, log rows and error records. Tests build documents through the
 * fixture in a committed transaction, then audit, un-audit, void or delete them by key and read
 * the tables back on other connections. An empty answer means the change was made; any other text
 * is the refusal shown to the user. The clock and the operator are fixed in init, so generated
 * codes, dates and log rows can be compared literally.
 */
#include "BillFixture.h"
#include "TestSupport.h"

#include "documents/BillState.h"
#include "platform/Prompts.h"
#include "shared/AmountHelpers.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/ErrorLog.h"

#include <QSqlRecord>
#include <QTest>
#include <cmath>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

using namespace fixture;

namespace {

// The fixed moment returned by the clock handler. Codes and dates derive from it, for example
// SK-20240305-0001 and the audit time 2024-03-05 10:20:30.
const QDateTime Now(QDate(2024, 3, 5), QTime(10, 20, 30));
const QString Changed = QStringLiteral("单据状态已改变或已删除！");

// Cuts the seven characters after the marker "code：", which is itself five characters long, out of
// each record of the day's log. A record without the marker would give a wrong piece, so the
// record format and this cut must change together.
QStringList errorCodes()
{
    QStringList codes;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        codes << r.mid(r.indexOf("code：") + 5, 7);
    return codes;
}

// Doubles compared exactly (QCOMPARE on doubles forgives small differences).
QString exact(double value)
{
    // Seventeen significant digits identify a double uniquely, so two values one bit apart give
    // different texts: 0.1 + 0.2 yields 0.30000000000000004, and 0.3 does not.
    return QString::number(value, 'g', 17);
}

// Both arguments go into the SQL as text. Without a condition, 1=1 counts the whole table.
int rows(const QString &table, const QString &condition = "1=1")
{
    return DataScalar("select count(*) from " + table + " where " + condition).toInt();
}

// Returns the first row by column name. With no row the map is empty, and value() then gives an
// invalid variant that reads as 0 or an empty string, so a test should also check something that
// cannot be 0 or empty.
QVariantMap row(const QString &sql)
{
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select(sql);
    QVariantMap m;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
    }
    return m;
}

// The operation-log rows as "opcontent|billcode|billid|logflag", oldest first.
QStringList logRows(const QString &condition = "1=1")
{
    // In SQL, joining with a null gives null, so a log row with any of the four columns null would
    // come back as an empty string and fail the comparison.
    DbConnection c(DataConnDefName);
    QSqlQuery q = c.select("select opcontent||'|'||billcode||'|'||billid||'|'||logflag from xt_log where "
                           + condition + " order by logid");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// These three shorten the calls by fixing the kind. Tests with a local variable named sale hide
// the first one and therefore call ChangeBillState directly.
QString sale(BillOperation op, int key) { return ChangeBillState(BillKind::Sale, op, key); }
QString outsourcing(BillOperation op, int key) { return ChangeBillState(BillKind::Outsourcing, op, key); }
QString charge(BillOperation op, int key) { return ChangeBillState(BillKind::Charge, op, key); }

// Builds documents in one transaction.
template <typename F>
auto build(F f)
{
    // The connection commits and goes out of scope before the caller goes on, so ChangeBillState,
    // which opens its own, sees the documents and does not wait for a writer held by the test.
    DbConnection c(DataConnDefName);
    c.begin();
    auto result = f(c);
    c.commit();
    return result;
}

} // namespace

class TestBillState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;

private slots:
    void init()
    {
        // cleanup has already destroyed the previous home, so this assignment does not build a new
        // one while the old still exists. The clock handler and the operator are set after it.
        home = std::make_unique<TestHome>();
        Prompts::handlers().now = [] { return Now; };
        CurOperatorName = QStringLiteral("张三");
    }
    // Qt Test calls this after a failed test function too, so a failure does not leave its
    // database to the next test.
    void cleanup() { home.reset(); }

    // kinds 0 and 1 × operations × pending, audited, void, missing; kind 2 × its operations ×
    // pending, audited, missing. State -1 stands for a missing row (before) or a deleted one (after).
    void guardMatrix_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("after");
        const QString voidOrGone = BillVoidOrDeletedText, auditedOrGone = BillAuditedOrDeletedText;
        // One expected result for both order kinds, whose answers can differ in wording. The
        // charge cases put their answer in saleAnswer and leave outAnswer empty and unread.
        struct Case { int op, state; QString saleAnswer, outAnswer; int after; };
        // The numbers are operation and state: operations 0 to 4 are void, un-void, delete, audit
        // and un-audit; states 0, 1 and 2 are pending, audited and void. So {3, 0, "", "", 1}
        // reads: auditing a pending order succeeds and leaves it audited.
        const QList<Case> orderCases = {
            {0, 0, "", "", 2}, {0, 1, Changed, Changed, 1}, {0, 2, Changed, Changed, 2}, {0, -1, Changed, Changed, -1},
            {1, 0, Changed, Changed, 0}, {1, 1, Changed, Changed, 1}, {1, 2, "", "", 0}, {1, -1, Changed, Changed, -1},
            {2, 0, "", "", -1}, {2, 1, voidOrGone, auditedOrGone, 1}, {2, 2, voidOrGone, auditedOrGone, 2},
            {2, -1, voidOrGone, auditedOrGone, -1},
            {3, 0, "", "", 1}, {3, 1, Changed, auditedOrGone, 1}, {3, 2, Changed, auditedOrGone, 2},
            {3, -1, Changed, auditedOrGone, -1},
            {4, 0, Changed, Changed, 0}, {4, 1, "", "", 0}, {4, 2, Changed, Changed, 2}, {4, -1, Changed, Changed, -1},
        };
        // Twenty cases for each of two kinds give forty rows; the charge cases below add eleven.
        for (const Case &k : orderCases) {
            for (int kind : {0, 1})
                QTest::addRow("kind%d op%d state%d", kind, k.op, k.state)
                    << kind << k.op << k.state << (kind == 0 ? k.saleAnswer : k.outAnswer) << k.after;
        }
        // Charges have no void state here: operations 0 and 1 answer with their failure text even
        // for a pending row and leave it pending.
        const QList<Case> chargeCases = {
            {2, 0, "", "", -1}, {2, 1, auditedOrGone, "", 1}, {2, -1, auditedOrGone, "", -1},
            {3, 0, "", "", 1}, {3, 1, auditedOrGone, "", 1}, {3, -1, auditedOrGone, "", -1},
            {4, 0, Changed, "", 0}, {4, 1, "", "", 0}, {4, -1, Changed, "", -1},
            {0, 0, "作废失败！", "", 0}, {1, 0, "反作废失败！", "", 0},
        };
        for (const Case &k : chargeCases)
            QTest::addRow("kind2 op%d state%d", k.op, k.state) << 2 << k.op << k.state << k.saleAnswer << k.after;
    }
    void guardMatrix()
    {
        QFETCH(int, kind);
        QFETCH(int, op);
        QFETCH(int, state);
        QFETCH(QString, answer);
        QFETCH(int, after);
        const QString table = kind == 0 ? "ss_sale" : kind == 1 ? "ot_out" : "ac_charge";
        const QString keyColumn = kind == 0 ? "saleid" : kind == 1 ? "outid" : "chargeid";
        const int key = build([&](DbConnection &c) {
            const int company = addCompany(c, true, true);
            // The prepaid amount is 0, so an audit books no advance. Otherwise a successful audit
            // would write three log rows and the count below would not be 1.
            const int id = kind == 2 ? addCharge(c, 0, 0, company, 50) : addOrder(c, kind == 0, company, 500, 0);
            // The state is written straight to the row rather than reached through
            // ChangeBillState, so each case tests one guard and does not depend on another
            // operation working.
            if (state > 0)
                c.exec("update " + table + " set billstate=? where " + keyColumn + "=?", {state, id});
            // The key is kept after the row is gone, so the call gets a key that was once valid,
            // as a stale list window would send.
            if (state < 0)
                c.exec("delete from " + table);
            return id;
        });
        const int logBefore = rows("xt_log");

        QCOMPARE(ChangeBillState(BillKind(kind), BillOperation(op), key), answer);

        const QVariant stateAfter = DataScalar("select billstate from " + table + " where " + keyColumn + "=" + QString::number(key));
        // An invalid variant means that no row was found and is turned into -1, the same mark the
        // cases use for a deleted document.
        QCOMPARE(stateAfter.isValid() ? stateAfter.toInt() : -1, after);
        // A change writes exactly one log row and a refusal none.
        QCOMPARE(rows("xt_log") - logBefore, answer.isEmpty() ? 1 : 0);
        // A refusal is a normal answer and must not reach the error log, including the failure
        // texts for voiding a charge.
        QVERIFY(errorCodes().isEmpty());
    }

    void salesAuditBooksAdvanceAndRoundTrip()
    {
        const auto [company, order] = build([](DbConnection &c) {
            // An order of 500 with 100 prepaid: its audit has to book an advance receipt of 100
            // and leave 400 due.
            const int company = addCompany(c, true, false);
            return std::pair(company, addOrder(c, true, company, 500, 100, "XS-20240305-0007"));
        });
        // One call does three things: it creates the advance, audits it, and audits the order. The
        // checks below look at each of them.
        QCOMPARE(sale(BillOperation::Audit, order), QString());

        QCOMPARE(rows("ac_charge"), 1);
        const QVariantMap advance = row("select * from ac_charge");
        const int advanceKey = advance.value("chargeid").toInt();
        // The advance copies the contact data and payment method of the order and belongs to it
        // through refer type 2 and the order's key. It is already audited, by the same operator
        // and at the same moment as the order.
        const QVariantMap expected = {
            {"billsource", 0}, {"billdate", "2024-03-05"}, {"op_name", "张三"}, {"billtype", 0},
            {"referbilltype", 2}, {"referbillid", order}, {"referbillcode", "XS-20240305-0007"},
            {"companyid", company}, {"linkman", "王经理"}, {"phone", "13800000000"}, {"adr", "某路1号"},
            {"jskm_name", "业务预收款"}, {"skr_name", "张三"}, {"skfs_name", "转账"}, {"fplb_name", ""},
            {"fplb_no", ""}, {"m_remark", ""}, {"s_amt", 100.0}, {"f_amt", 0.0}, {"cnamt", AmountToChineseCapital(100)},
            {"billcode", "SK-20240305-0001"}, {"billstate", 1}, {"sh_name", "张三"},
            {"shdate", "2024-03-05 10:20:30"}, {"printqty", 0},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(advance.value(it.key()) == it.value(), qPrintable(it.key() + "=" + advance.value(it.key()).toString()));
        QCOMPARE(advance.value("cnamt").toString(), QString("壹佰元整"));
        // The fourteen columns hold the digits of the amount, one place each, in the order of
        // AmountDigitSlot's index. The loop trusts that helper, so two digits are also compared
        // with literals after it.
        const QStringList digitColumns = {"f1", "j1", "y1", "s1", "b1", "q1", "w1", "sw1", "bw1", "qw1", "yy1", "sy1", "by1", "qy1"};
        for (int i = 0; i < digitColumns.size(); ++i)
            QCOMPARE(advance.value(digitColumns.at(i)).toString(), AmountDigitSlot(i, 100));
        QCOMPARE(advance.value("y1").toString(), QString("0"));
        QCOMPARE(advance.value("b1").toString(), QString("1"));

        QVariantMap o = row("select * from ss_sale");
        QCOMPARE(o.value("billstate").toInt(), 1);
        QCOMPARE(exact(o.value("balance").toDouble()), exact(400.0));
        QCOMPARE(exact(o.value("payamt").toDouble()), exact(100.0));
        QCOMPARE(o.value("sh_name").toString(), QString("张三"));
        QCOMPARE(o.value("shdate").toString(), QString("2024-03-05 10:20:30"));
        QVariantMap totals = row("select t_s_amt,t_f_amt,t_balance from aa_company");
        // The receivable grows by 500 with the order and shrinks by 100 with the advance, which
        // leaves 400; nothing is payable, so the balance is 400 too.
        QCOMPARE(exact(totals.value("t_s_amt").toDouble()), exact(400.0));
        QCOMPARE(exact(totals.value("t_balance").toDouble()), exact(400.0));
        const QString a = QString::number(advanceKey), s = QString::number(order);
        // The order's own row comes last, after the advance has been added and audited; the test
        // fixes this sequence.
        QCOMPARE(logRows(), QStringList({"【新增】业务预收款|SK-20240305-0001|" + a + "|2",
                                         "【审核】收款单|SK-20240305-0001|" + a + "|2",
                                         "【审核】业务单|XS-20240305-0007|" + s + "|0"}));
        // The three rows carry one operator and one time, so the steps of an audit can be
        // recognised as belonging together.
        QCOMPARE(DataScalar("select group_concat(op_name||opdate,'/') from xt_log").toString(),
                 QString("张三2024-03-05 10:20:30/张三2024-03-05 10:20:30/张三2024-03-05 10:20:30"));

        // The way back: the advance first.
        QCOMPARE(sale(BillOperation::Unaudit, order), QString("请先删除收款单号【SK-20240305-0001】！"));
        QCOMPARE(charge(BillOperation::Unaudit, advanceKey), QString());
        // Refused a second time although the advance is now pending: a charge blocks the un-audit
        // as long as it exists, audited or not.
        QCOMPARE(sale(BillOperation::Unaudit, order), QString("请先删除收款单号【SK-20240305-0001】！"));
        o = row("select * from ss_sale");
        // Un-auditing the advance gave its 100 back to the order: the balance went from 400 to 500
        // and payamt from 100 to 0, before the order itself was touched.
        QCOMPARE(exact(o.value("balance").toDouble()), exact(500.0));
        QCOMPARE(exact(o.value("payamt").toDouble()), exact(0.0));
        QCOMPARE(charge(BillOperation::Delete, advanceKey), QString());
        QCOMPARE(sale(BillOperation::Unaudit, order), QString());

        o = row("select * from ss_sale");
        QCOMPARE(o.value("billstate").toInt(), 0);
        QCOMPARE(exact(o.value("balance").toDouble()), exact(500.0));
        QCOMPARE(exact(o.value("payamt").toDouble()), exact(0.0));
        QCOMPARE(o.value("sh_name").toString(), QString());
        // The un-audit clears both audit fields, but differently: the name becomes an empty string
        // and the date null.
        QVERIFY(o.value("shdate").isNull());
        totals = row("select t_s_amt,t_f_amt,t_balance from aa_company");
        QCOMPARE(exact(totals.value("t_s_amt").toDouble()), exact(0.0));
        QCOMPARE(exact(totals.value("t_f_amt").toDouble()), exact(0.0));
        QCOMPARE(exact(totals.value("t_balance").toDouble()), exact(0.0));
        // The first three rows come from the audit. Just three follow, since the two refused
        // attempts in between wrote nothing.
        QCOMPARE(logRows("logid>3"), QStringList({"【反审核】收款单|SK-20240305-0001|" + a + "|2",
                                                  "【删除】收款单|SK-20240305-0001|" + a + "|2",
                                                  "【反审核】业务单|XS-20240305-0007|" + s + "|0"}));
        QVERIFY(errorCodes().isEmpty());
    }

    void outsourcingAuditBooksAdvancePayment()
    {
        const auto [company, order] = build([](DbConnection &c) {
            const int company = addCompany(c, true, true);
            // Starts the company with a receivable of 300, so the test can show that an
            // outsourcing audit leaves that side alone while the shared balance still moves.
            c.exec("update aa_company set t_s_amt=300,t_balance=300");
            return std::pair(company, addOrder(c, false, company, 500, 120.5));
        });
        QCOMPARE(outsourcing(BillOperation::Audit, order), QString());
        const QVariantMap advance = row("select * from ac_charge");
        QCOMPARE(advance.value("billtype").toInt(), 1);
        QCOMPARE(advance.value("referbilltype").toInt(), 3);
        QCOMPARE(advance.value("jskm_name").toString(), QString("外协预付款"));
        QCOMPARE(exact(advance.value("s_amt").toDouble()), exact(0.0));
        // A payment fills f_amt and leaves s_amt at 0, the reverse of a receipt.
        QCOMPARE(exact(advance.value("f_amt").toDouble()), exact(120.5));
        QCOMPARE(advance.value("billcode").toString(), QString("FK-20240305-0001"));
        QCOMPARE(advance.value("billstate").toInt(), 1);
        const QVariantMap o = row("select * from ot_out");
        QCOMPARE(exact(o.value("balance").toDouble()), exact(379.5));
        QCOMPARE(exact(o.value("payamt").toDouble()), exact(120.5));
        const QVariantMap totals = row("select t_s_amt,t_f_amt,t_balance from aa_company");
        QCOMPARE(exact(totals.value("t_s_amt").toDouble()), exact(300.0));
        QCOMPARE(exact(totals.value("t_f_amt").toDouble()), exact(379.5));
        // The balance is receivable less payable: 300 - 379.5 = -79.5, where 379.5 is the order's
        // 500 less the 120.5 paid in advance.
        QCOMPARE(exact(totals.value("t_balance").toDouble()), exact(-79.5));
        QCOMPARE(logRows("1=1").size(), 3);
        QVERIFY(logRows().at(0).startsWith("【新增】外协预付款|FK-20240305-0001|"));
        QVERIFY(logRows().at(1).startsWith("【审核】付款单|"));
        QCOMPARE(outsourcing(BillOperation::Unaudit, order), QString("请先删除付款单号【FK-20240305-0001】！"));
    }

    void outsourcingTakesAndFreesSalesLines()
    {
        struct Keys { int first, second, pendingOrder; QList<int> lines; int untouched; };
        const Keys k = build([](DbConnection &c) {
            const int customer = addCompany(c, true, false), supplier = addCompany(c, false, true);
            const int s1 = addOrder(c, true, customer, 100, 0);
            Keys k;
            for (int i = 0; i < 3; ++i)
                k.lines << addSaleLine(c, s1);
            k.untouched = addSaleLine(c, s1);
            k.first = addOrder(c, false, supplier, 40, 0);
            addOutLine(c, k.first, k.lines[0]);
            addOutLine(c, k.first, k.lines[1]);
            // A source key of 0 marks a line with no sales line behind it; the audit must cope
            // with it and has nothing to flag.
            addOutLine(c, k.first, 0);   // typed
            k.second = addOrder(c, false, supplier, 30, 0);
            addOutLine(c, k.second, k.lines[1]);
            addOutLine(c, k.second, k.lines[2]);
            k.pendingOrder = addOrder(c, false, supplier, 10, 0);
            addOutLine(c, k.pendingOrder, k.untouched);
            return k;
        });
        auto flags = [] {
            // Gives one digit per sales line in key order. The last digit belongs to the untouched
            // line and stays 0, because naming a line in a pending order does not take it.
            return DataScalar("select group_concat(ot_flag,'') from (select ot_flag from ss_saledetail order by saledetailid)").toString();
        };
        QCOMPARE(outsourcing(BillOperation::Audit, k.first), QString());
        QCOMPARE(flags(), QString("1100"));
        QCOMPARE(outsourcing(BillOperation::Unaudit, k.first), QString());
        QCOMPARE(flags(), QString("0000"));

        // A line held by two audited orders stays taken until both let it go.
        QCOMPARE(outsourcing(BillOperation::Audit, k.first), QString());
        QCOMPARE(outsourcing(BillOperation::Audit, k.second), QString());
        QCOMPARE(flags(), QString("1110"));
        QCOMPARE(outsourcing(BillOperation::Unaudit, k.first), QString());
        QCOMPARE(flags(), QString("0110"));
        QCOMPARE(outsourcing(BillOperation::Unaudit, k.second), QString());
        QCOMPARE(flags(), QString("0000"));

        // The sales order may go while an outsourcing order names its lines.
        QCOMPARE(outsourcing(BillOperation::Audit, k.first), QString());
        // Clears the flags by hand while the first order stays audited, so that the sales order
        // can be deleted and the un-audit below meets lines that no longer exist.
        ExecData({"update ss_saledetail set ot_flag=0"});
        QCOMPARE(sale(BillOperation::Delete, DataScalar("select saleid from ss_sale").toInt()), QString());
        QCOMPARE(outsourcing(BillOperation::Unaudit, k.first), QString());
        QCOMPARE(rows("ss_saledetail"), 0);
        // The outsourcing order keeps its three lines although two of them point to deleted sales
        // lines; they go when the order itself is deleted.
        QCOMPARE(rows("ot_outdetail", "outid=" + QString::number(k.first)), 3);
        QCOMPARE(outsourcing(BillOperation::Delete, k.first), QString());
        QCOMPARE(rows("ot_outdetail", "outid=" + QString::number(k.first)), 0);
    }

    void negativePrepaidBooksNoAdvance()
    {
        const auto [saleKey, outKey] = build([](DbConnection &c) {
            const int company = addCompany(c, true, true);
            // An advance is booked for a positive prepaid amount; with -50 both audits succeed and
            // no charge appears.
            return std::pair(addOrder(c, true, company, 500, -50), addOrder(c, false, company, 500, -50));
        });
        QCOMPARE(sale(BillOperation::Audit, saleKey), QString());
        QCOMPARE(outsourcing(BillOperation::Audit, outKey), QString());
        QCOMPARE(rows("ac_charge"), 0);
        QCOMPARE(exact(DataScalar("select balance from ss_sale").toDouble()), exact(500.0));
        // The two kinds end differently: the sales balance stays at 500, while the outsourcing
        // balance is 500 - (-50) = 550. The company totals take 500 on each side and so net to 0.
        QCOMPARE(exact(DataScalar("select balance from ot_out").toDouble()), exact(550.0));
        QCOMPARE(DataScalar("select t_s_amt||'/'||t_f_amt||'/'||t_balance from aa_company").toString(), QString("500.0/500.0/0.0"));
        QCOMPARE(logRows().size(), 2);
    }

    // Receipts and payments: what an audit and an un-audit of 100 move.
    void chargeEffects_data()
    {
        // Each row starts from a sales order of 1000 and an outsourcing order of 800. A receipt of
        // 100 gives 900/0, but as an advance it gives 900/100: the item's name decides whether
        // payamt moves. Vouchers leave both orders and the totals alone.
        QTest::addColumn<int>("referType");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("saleAfter");   // balance/payamt of the sales order after the audit
        QTest::addColumn<QString>("outAfter");
        QTest::addColumn<QString>("totalsAfter"); // t_s_amt/t_f_amt/t_balance
        QTest::addColumn<QString>("word");
        QTest::newRow("receipt against a sales order") << 2 << "业务收款" << "900/0" << "800/0" << "900/800/100" << "收";
        QTest::newRow("payment against an outsourcing order") << 3 << "外协付款" << "1000/0" << "700/0" << "1000/700/300" << "付";
        QTest::newRow("advance receipt") << 2 << "业务预收款" << "900/100" << "800/0" << "900/800/100" << "收";
        QTest::newRow("advance payment") << 3 << "外协预付款" << "1000/0" << "700/100" << "1000/700/300" << "付";
        QTest::newRow("income voucher") << 0 << "其他收入" << "1000/0" << "800/0" << "1000/800/200" << "收";
        QTest::newRow("expense voucher") << 1 << "房租" << "1000/0" << "800/0" << "1000/800/200" << "付";
    }
    void chargeEffects()
    {
        QFETCH(int, referType);
        QFETCH(QString, item);
        QFETCH(QString, saleAfter);
        QFETCH(QString, outAfter);
        QFETCH(QString, totalsAfter);
        QFETCH(QString, word);
        const auto [saleKey, outKey, company] = build([](DbConnection &c) {
            const int company = addCompany(c, true, true);
            return std::tuple(addOrder(c, true, company, 1000, 0), addOrder(c, false, company, 800, 0), company);
        });
        QCOMPARE(sale(BillOperation::Audit, saleKey), QString());
        QCOMPARE(outsourcing(BillOperation::Audit, outKey), QString());
        // Vouchers get the key 0 because they belong to no order.
        const int refer = referType == 2 ? saleKey : referType == 3 ? outKey : 0;
        // The init capture makes a plain copy of a structured binding, which also works with
        // compilers that cannot capture the binding itself.
        const int key = build([&, company = company](DbConnection &c) { return addCharge(c, referType, refer, company, 100, item); });
        // SQLite writes a real 900 as "900.0", and the replacement drops the ".0". It would also
        // damage a value such as 100.05, so use whole amounts in this test.
        auto state = [] {
            return QStringList{DataScalar("select balance||'/'||payamt from ss_sale").toString(),
                               DataScalar("select balance||'/'||payamt from ot_out").toString(),
                               DataScalar("select t_s_amt||'/'||t_f_amt||'/'||t_balance from aa_company").toString()}
                .join(' ')
                .replace(".0", "");
        };
        const QString before = state();
        QCOMPARE(before, QString("1000/0 800/0 1000/800/200"));

        QCOMPARE(charge(BillOperation::Audit, key), QString());
        QCOMPARE(state(), QStringList({saleAfter, outAfter, totalsAfter}).join(' '));
        // An audited charge cannot be deleted directly; its effect on the order and the totals
        // must be taken back by the un-audit first.
        QCOMPARE(charge(BillOperation::Delete, key), BillAuditedOrDeletedText);
        QCOMPARE(charge(BillOperation::Unaudit, key), QString());
        // The un-audit must restore exactly the starting figures, for the orders as well as the
        // company.
        QCOMPARE(state(), before);
        QCOMPARE(charge(BillOperation::Delete, key), QString());
        QCOMPARE(rows("ac_charge"), 0);
        // The fixture numbers a charge by its own key, with SK for receipts and FK for payments,
        // unlike the dated codes of advances booked by an audit.
        const QString code = QString(referType == 0 || referType == 2 ? "SK-%1" : "FK-%1").arg(key);
        const QString tail = "|" + code + "|" + QString::number(key) + "|2";
        QCOMPARE(logRows("logflag=2"), QStringList({"【审核】" + word + "款单" + tail, "【反审核】" + word + "款单" + tail,
                                                    "【删除】" + word + "款单" + tail}));
    }

    void balancesAndTotalsAreRounded()
    {
        const auto [small, large, fine, company] = build([](DbConnection &c) {
            const int company = addCompany(c, true, false);
            return std::tuple(addOrder(c, true, company, 100.30, 0), addOrder(c, true, company, 30, 0),
                              addOrder(c, true, company, 12.3456, 0), company);
        });
        auto balance = [](int order) { return DataScalar("select balance from ss_sale where saleid=" + QString::number(order)).toDouble(); };
        auto receivable = [] { return DataScalar("select t_s_amt from aa_company").toDouble(); };
        QCOMPARE(sale(BillOperation::Audit, small), QString());
        QCOMPARE(sale(BillOperation::Audit, large), QString());
        const QList<int> pieces = build([&, small = small, company = company](DbConnection &c) {
            // In doubles 100.30 - 100 - 0.30 is not 0 but about -2.8e-15. Without rounding after
            // each step, the order would keep a tiny negative balance.
            return QList<int>{addCharge(c, 2, small, company, 100), addCharge(c, 2, small, company, 0.30)};
        });
        for (int key : pieces)
            QCOMPARE(charge(BillOperation::Audit, key), QString());
        QCOMPARE(exact(balance(small)), exact(0));
        // The text comparison is backed by a sign check, so that a balance of minus zero is not
        // stored either.
        QVERIFY(!std::signbit(balance(small)));
        // Only the second order of 30 is still due; the third is audited further down.
        QCOMPARE(exact(receivable()), exact(30));

        const QList<int> tenths = build([&, large = large, company = company](DbConnection &c) {
            QList<int> keys;
            // Three hundred receipts of 0.10 add up to 30. Since 0.10 has no exact binary form,
            // this many steps would pile up an error if each result were not rounded before it is
            // stored.
            for (int i = 0; i < 300; ++i)
                keys << addCharge(c, 2, large, company, 0.10);
            return keys;
        });
        for (int key : tenths)
            QCOMPARE(charge(BillOperation::Audit, key), QString());
        QCOMPARE(exact(balance(large)), exact(0));
        QCOMPARE(exact(receivable()), exact(0));
        QCOMPARE(exact(DataScalar("select t_balance from aa_company").toDouble()), exact(0));

        QCOMPARE(sale(BillOperation::Audit, fine), QString());
        // Rounding must not go as far as cents: 12.3456 - 0.0001 has to stay 12.3455 in the
        // balance and in both totals.
        const int fineReceipt = build([&, fine = fine, company = company](DbConnection &c) { return addCharge(c, 2, fine, company, 0.0001); });
        QCOMPARE(charge(BillOperation::Audit, fineReceipt), QString());
        QCOMPARE(exact(balance(fine)), exact(12.3455));
        QCOMPARE(exact(receivable()), exact(12.3455));
        QCOMPARE(exact(DataScalar("select t_balance from aa_company").toDouble()), exact(12.3455));

        // Fixes the rule itself: six decimals, halves away from zero for both signs, and a tiny
        // negative value becomes a plain 0.
        QCOMPARE(exact(RoundStoredAmount(-1e-9)), exact(0));
        QVERIFY(!std::signbit(RoundStoredAmount(-1e-9)));
        QCOMPARE(exact(RoundStoredAmount(2.0000005)), exact(2.000001));
        QCOMPARE(exact(RoundStoredAmount(-2.0000005)), exact(-2.000001));
        QCOMPARE(exact(RoundStoredAmount(0.1 + 0.2)), exact(0.3));
    }

    // A failure anywhere leaves everything as it was, with one record of the failing part.
    void failureRollsEverythingBack_data()
    {
        // Each text completes "create trigger refuse ..." and makes one write of the audit fail.
        // The expected code names the part that was working: the order's balance is updated by the
        // advance's audit, so that failure is recorded under ChargeState although a sales audit
        // was asked for.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("code");
        QTest::newRow("order log row") << "before insert on xt_log when new.logflag=0" << ErrorCode::BillState;
        QTest::newRow("advance log row") << "before insert on xt_log when new.opcontent like '【新增】%'" << ErrorCode::BillState;
        QTest::newRow("advance audit log row") << "before insert on xt_log when new.opcontent like '【审核】收%'" << ErrorCode::ChargeState;
        QTest::newRow("advance insert") << "before insert on ac_charge" << ErrorCode::BillState;
        QTest::newRow("advance audit") << "before update on ac_charge" << ErrorCode::ChargeState;
        QTest::newRow("order balance") << "before update of balance on ss_sale" << ErrorCode::ChargeState;
        QTest::newRow("order state") << "before update of billstate on ss_sale" << ErrorCode::BillState;
        QTest::newRow("totals update") << "before update on aa_company" << ErrorCode::CompanyTotals;
    }
    void failureRollsEverythingBack()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, code);
        const int order = build([](DbConnection &c) {
            // The prepaid 100 matters: without it no advance would be booked, and the triggers on
            // ac_charge and on the advance's log rows would not fire.
            return addOrder(c, true, addCompany(c, true, false), 500, 100);
        });
        // Puts order, charges, log, totals and the key table into one string. The key table is
        // included because the keys drawn for the advance and the log must be taken back as well.
        auto snapshot = [] {
            return DataScalar("select (select group_concat(billstate||balance||payamt) from ss_sale)||'|'||"
                              "(select count(*) from ac_charge)||'|'||(select count(*) from xt_log)||'|'||"
                              "(select group_concat(t_s_amt||t_f_amt||t_balance) from aa_company)||'|'||"
                              "(select group_concat(tablename||maxkey) from xt_tablekey)").toString();
        };
        const QString before = snapshot();
        // raise(abort) fails the statement that fired the trigger but leaves the transaction open,
        // so undoing the earlier writes is up to ChangeBillState.
        ExecData({"create trigger refuse " + trigger + " begin select raise(abort,'refused by test'); end"});

        QCOMPARE(sale(BillOperation::Audit, order), QString("审核失败！"));
        QCOMPARE(snapshot(), before);
        // Exactly one record, although the failure passes from the inner charge audit out to the
        // order's audit.
        QCOMPARE(errorCodes(), QStringList{code});
        QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).first().contains("refused by test"));

        // Refusals write no record.
        ExecData({"drop trigger refuse"});
        // The same order now audits normally, which shows that the failed attempt left nothing
        // behind that blocks it.
        QCOMPARE(sale(BillOperation::Audit, order), QString());
        QCOMPARE(sale(BillOperation::Audit, order), Changed);
        // The first eight characters are the fixed part of the refusal; the receipt's number
        // follows them.
        QCOMPARE(sale(BillOperation::Unaudit, order).left(8), QString("请先删除收款单号"));
        QCOMPARE(errorCodes(), QStringList{code});
    }

    void quotesAreStoredExactly()
    {
        CurOperatorName = QStringLiteral("O'Brien");
        const int order = build([](DbConnection &c) {
            const int company = addCompany(c, true, false);
            const int order = addOrder(c, true, company, 88.8, 8.8, "XS-'1");
            // The adr value holds two quotes in a row. If the audit put it into SQL text when
            // copying it to the advance, the pair would collapse into one, and the check below
            // would see it.
            c.exec("update ss_sale set linkman=?,adr=?,skfs_name=?", {"王'经理", "It''s", "'"});
            return order;
        });
        QCOMPARE(sale(BillOperation::Audit, order), QString());
        QCOMPARE(DataScalar("select sh_name from ss_sale").toString(), QString("O'Brien"));
        const QVariantMap advance = row("select * from ac_charge");
        QCOMPARE(advance.value("referbillcode").toString(), QString("XS-'1"));
        QCOMPARE(advance.value("linkman").toString(), QString("王'经理"));
        QCOMPARE(advance.value("adr").toString(), QString("It''s"));
        QCOMPARE(advance.value("skfs_name").toString(), QString("'"));
        QCOMPARE(advance.value("op_name").toString(), QString("O'Brien"));
        QCOMPARE(DataScalar("select group_concat(distinct op_name) from xt_log").toString(), QString("O'Brien"));
        QCOMPARE(logRows("logflag=0"), QStringList({"【审核】业务单|XS-'1|" + QString::number(order) + "|0"}));
        // The refusal names the code read from the stored advance, so the test does not depend on
        // how codes are numbered.
        QCOMPARE(sale(BillOperation::Unaudit, order), QString("请先删除收款单号【" + advance.value("billcode").toString() + "】！"));
        QVERIFY(errorCodes().isEmpty());
    }

    void missingCompanyIsNoError()
    {
        // No company with the key 999 is created. The totals update then has no row to change, and
        // the audit must still succeed and book the advance: 500 - 100 = 400.
        const int order = build([](DbConnection &c) { return addOrder(c, true, 999, 500, 100); });
        QCOMPARE(sale(BillOperation::Audit, order), QString());
        QCOMPARE(exact(DataScalar("select balance from ss_sale").toDouble()), exact(400.0));
        QVERIFY(errorCodes().isEmpty());
    }

    // Worker threads auditing orders of one company at once: no total is lost between a
    // read and its write.
    void concurrentCallsKeepTotals()
    {
        const QList<int> orders = build([](DbConnection &c) {
            const int company = addCompany(c, true, true);
            QList<int> keys;
            for (int i = 0; i < 48; ++i)
                keys << addOrder(c, i % 2 == 0, company, double(1001 * (i + 1)) / 100, i % 3 == 0 ? 1.1 : 0);
            return keys;
        });
        std::vector<std::thread> workers;
        // Workers only count failures; the comparison is made on the test's thread after the
        // joins, because a QCOMPARE in a worker would merely return from the worker's lambda.
        std::atomic<int> failures{0};
        for (int w = 0; w < 6; ++w) {
            workers.emplace_back([&orders, &failures, w] {
                // Worker w takes orders w, w + 6, w + 12 and so on, eight each with no overlap. As
                // the step is even, each worker stays with one kind, so sales and outsourcing
                // audits compete for the same company row.
                for (int i = w; i < orders.size(); i += 6) {
                    const BillKind kind = i % 2 == 0 ? BillKind::Sale : BillKind::Outsourcing;
                    if (!ChangeBillState(kind, BillOperation::Audit, orders[i]).isEmpty())
                        ++failures;
                }
            });
        }
        for (std::thread &t : workers)
            t.join();
        QCOMPARE(failures.load(), 0);
        DbConnection c(DataConnDefName);
        // Recomputing the figures from the documents finds an update lost between two workers,
        // even if each single call reported success.
        const QStringList broken = brokenInvariants(c);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
        // One audited advance for each order with a prepaid amount: positions 0, 3, ... 45 are 16
        // orders.
        QCOMPARE(rows("ac_charge", "billstate=1"), 16);
    }

    // Two operators: A opens the payment editor on an audited order, B un-audits the order
    // (and may delete it), A saves a payment of 100 and audits it. The audit is refused while
    // the order is not audited; the balance is always the order's amount less its audited
    // payments, and the running totals those of the documents.
    void chargeAuditNeedsAuditedOrder_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("payment, outsourcing order un-audited") << false << false;
        QTest::newRow("receipt, sales order un-audited") << true << false;
        QTest::newRow("payment, outsourcing order deleted") << false << true;
    }
    void chargeAuditNeedsAuditedOrder()
    {
        QFETCH(bool, sale);
        QFETCH(bool, deleted);
        const BillKind kind = sale ? BillKind::Sale : BillKind::Outsourcing;
        const auto [order, company] = build([sale](DbConnection &c) {
            const int company = addCompany(c, true, true);
            return std::pair(addOrder(c, sale, company, 500, 0), company);
        });
        // No key is needed in the query, since the test creates a single order of this kind.
        const QString balance = sale ? "select balance from ss_sale" : "select balance from ot_out";
        DbConnection check(DataConnDefName);
        // Compares the documents with the stored figures, then the balance with the expected one.
        // A failed check returns from the lambda only, so the test goes on, but the failure is
        // recorded with the name of the step.
        auto holds = [&](const char *step, double expected) {
            const QStringList broken = brokenInvariants(check);
            QVERIFY2(broken.isEmpty(), qPrintable(QString(step) + "\n" + broken.join('\n')));
            QCOMPARE(exact(DataScalar(balance).toDouble()), exact(expected));
        };
        QCOMPARE(ChangeBillState(kind, BillOperation::Audit, order), QString());
        holds("order audited", 500);

        // B, while A's editor is open on the audited order.
        QCOMPARE(ChangeBillState(kind, BillOperation::Unaudit, order), QString());
        if (deleted)
            QCOMPARE(ChangeBillState(kind, BillOperation::Delete, order), QString());
        // A saves the payment as the editor would and asks for its audit.
        const int payment = build([&, company = company](DbConnection &c) {
            return addCharge(c, sale ? 2 : 3, order, company, 100);
        });
        const int logs = rows("xt_log");
        // The empty text means that the save succeeded, so the refusal comes from the audit: its
        // order is pending or gone.
        QCOMPARE(AuditAfterSave(BillKind::Charge, QString(), payment), Changed);
        // The saved payment is not lost by the refusal; it stays pending and can be audited or
        // deleted later.
        QCOMPARE(rows("ac_charge", "billstate=0"), 1);
        QCOMPARE(rows("xt_log"), logs);
        if (deleted) {
            // The one data row with a deletion is for an outsourcing order, so that table is
            // checked. The pending payment can still be deleted after its order has gone.
            QCOMPARE(rows("ot_out"), 0);
            QCOMPARE(charge(BillOperation::Delete, payment), QString());
            const QStringList broken = brokenInvariants(check);
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
            return;
        }
        holds("payment refused", 500);

        // The order audited again, then the payment: the balance follows the documents.
        QCOMPARE(ChangeBillState(kind, BillOperation::Audit, order), QString());
        holds("order audited again", 500);
        QCOMPARE(charge(BillOperation::Audit, payment), QString());
        // The payment refused before now goes through unchanged: 500 - 100 = 400.
        holds("payment audited", 400);
        // With an audited payment the order cannot be un-audited, which is the other half of the
        // rule: an audited charge has an audited order behind it.
        QCOMPARE(ChangeBillState(kind, BillOperation::Unaudit, order), QString(sale ? "请先删除收款单号【SK-%1】！" : "请先删除付款单号【FK-%1】！").arg(payment));
        QCOMPARE(charge(BillOperation::Unaudit, payment), QString());
        holds("payment un-audited", 500);
        QCOMPARE(charge(BillOperation::Delete, payment), QString());
        holds("payment deleted", 500);
        QCOMPARE(ChangeBillState(kind, BillOperation::Unaudit, order), QString());
        holds("order un-audited", 500);
        QCOMPARE(DataScalar("select t_s_amt||'/'||t_f_amt||'/'||t_balance from aa_company").toString(), QString("0.0/0.0/0.0"));
    }

    // Two clerks each receive (or pay) an order's whole balance: both rows saved pending, their
    // audits on two connections, one after the other or at the same moment. One is audited,
    // the other refused with the editor's text; the balance never falls below 0, and it and
    // the running totals always follow the documents. The advance the order's audit booked
    // counts among its receipts; a refused row is audited once the balance holds it again.
    void receiptsWithinTheBalance_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("receipts, one after the other") << true << false;
        QTest::newRow("receipts, at once") << true << true;
        QTest::newRow("payments, one after the other") << false << false;
        QTest::newRow("payments, at once") << false << true;
    }
    void receiptsWithinTheBalance()
    {
        QFETCH(bool, sale);
        QFETCH(bool, atOnce);
        const BillKind kind = sale ? BillKind::Sale : BillKind::Outsourcing;
        const QString tooMuch = sale ? ReceiptAboveDueText : PaymentAboveDueText;
        const QString balance = sale ? "select balance from ss_sale" : "select balance from ot_out";
        const auto [order, company] = build([sale](DbConnection &c) {
            const int company = addCompany(c, true, true);
            // The audit books the 20.3 prepaid as an advance, so 80 of the 100.3 is left for the
            // two clerks.
            return std::pair(addOrder(c, sale, company, 100.3, 20.3), company);
        });
        DbConnection check(DataConnDefName);
        auto holds = [&](const char *step, double expected) {
            const QStringList broken = brokenInvariants(check);
            QVERIFY2(broken.isEmpty(), qPrintable(QString(step) + "\n" + broken.join('\n')));
            QCOMPARE(exact(DataScalar(balance).toDouble()), exact(expected));
        };
        QCOMPARE(ChangeBillState(kind, BillOperation::Audit, order), QString());
        holds("order audited with its advance", 80);
        // Both charges are saved before either is audited, and each alone fits the balance of 80.
        // Whatever check ran on saving, the audit must test the balance again.
        const QList<int> rowsOf80 = build([&, order = order, company = company](DbConnection &c) {
            return QList<int>{addCharge(c, sale ? 2 : 3, order, company, 80), addCharge(c, sale ? 2 : 3, order, company, 80)};
        });

        // Each thread writes its own element, so no lock is needed; the joins make both answers
        // visible to the test.
        std::array<QString, 2> answer;
        if (atOnce) {
            std::atomic<int> ready{0};
            std::vector<std::thread> clerks;
            for (int i = 0; i < 2; ++i)
                clerks.emplace_back([&, i] {
                    ++ready;
                    // Holds each thread until both have started, so that the two audits really
                    // overlap and do not run one after the other by chance.
                    while (ready.load() < 2)
                        std::this_thread::yield();
                    answer[i] = charge(BillOperation::Audit, rowsOf80[i]);
                });
            for (std::thread &t : clerks)
                t.join();
        } else {
            answer[0] = charge(BillOperation::Audit, rowsOf80[0]);
            holds("first audited", 0);
            answer[1] = charge(BillOperation::Audit, rowsOf80[1]);
        }
        // With two threads either charge may win, so the test counts one success and one refusal
        // and then finds out which row is which by its answer.
        const QStringList answers{answer[0], answer[1]};
        QCOMPARE(answers.count(QString()), 1);
        QCOMPARE(answers.count(tooMuch), 1);
        holds("second refused", 0);
        const int audited = rowsOf80[answers.indexOf(QString())];
        const int refused = rowsOf80[answers.indexOf(tooMuch)];
        QCOMPARE(DataScalar("select billstate from ac_charge where chargeid=" + QString::number(refused)).toInt(), 0);
        // The refused audit leaves no log row for its charge, and its state is still pending.
        QCOMPARE(rows("xt_log", "opcontent like '【审核】%' and billid=" + QString::number(refused)), 0);

        // A cent above the balance is refused as well; the balance freed, the row goes through.
        const int cent = build([&, order = order, company = company](DbConnection &c) {
            return addCharge(c, sale ? 2 : 3, order, company, 0.01);
        });
        // The balance is 0 at this point, so even 0.01 is too much; rounding must not hide such a
        // small excess.
        QCOMPARE(charge(BillOperation::Audit, cent), tooMuch);
        QCOMPARE(charge(BillOperation::Unaudit, audited), QString());
        holds("first un-audited", 80);
        // The audit that gave way earlier succeeds now, because un-auditing the other charge
        // brought the balance back to 80. After that the roles are swapped, and the first charge
        // is refused.
        QCOMPARE(charge(BillOperation::Audit, refused), QString());
        holds("second audited", 0);
        QCOMPARE(charge(BillOperation::Audit, audited), tooMuch);
        holds("first refused", 0);
    }

    // The callers: a list's batch over ticked rows and an editor's audit on saving.
    void callers()
    {
        const QList<int> orders = build([](DbConnection &c) {
            const int company = addCompany(c, true, false);
            return QList<int>{addOrder(c, true, company, 10, 0), addOrder(c, true, company, 20, 0),
                              addOrder(c, true, company, 30, 0)};
        });
        // The middle order is audited beforehand, so the batch below meets one refusal between two
        // successes.
        QCOMPARE(sale(BillOperation::Audit, orders[1]), QString());
        QList<int> order;
        // RunBatchOnRows calls the function from the last row to the first. It carries on after a
        // refusal and reports it with the row number counted from 1, so row 1 appears as 序号2.
        const QString failed = RunBatchOnRows({0, 1, 2}, [&](int r) {
            order << r;
            return ChangeBillState(BillKind::Sale, BillOperation::Audit, orders[r]);
        });
        QCOMPARE(order, QList<int>({2, 1, 0}));
        QCOMPARE(failed, QString("序号2：" + Changed + "\r\n"));
        QCOMPARE(rows("ss_sale", "billstate=1"), 3);

        // A failed save audits nothing; a save that stored, or found nothing to change, audits.
        const QList<int> saved = build([](DbConnection &c) {
            return QList<int>{addOrder(c, true, 1, 5, 0), addOrder(c, true, 1, 6, 0)};
        });
        // The save's failure text is handed back as it is, and the check below confirms that both
        // orders are still pending.
        QCOMPARE(AuditAfterSave(BillKind::Sale, "保存失败！", saved[0]), QString("保存失败！"));
        QCOMPARE(rows("ss_sale", "billstate=0"), 2);
        QCOMPARE(AuditAfterSave(BillKind::Sale, "", saved[0]), QString());
        // The answer "no" means that the save found nothing to change; the document is stored, so
        // it is audited like a saved one.
        QCOMPARE(AuditAfterSave(BillKind::Sale, "no", saved[1]), QString());
        QCOMPARE(rows("ss_sale", "billstate=0"), 0);
        // A second audit of the same document is refused as a changed state, whichever of the two
        // accepted save answers came with it.
        QCOMPARE(AuditAfterSave(BillKind::Sale, "", saved[0]), Changed);
        QCOMPARE(AuditAfterSave(BillKind::Sale, "no", saved[1]), Changed);
    }
};

QTEST_GUILESS_MAIN(TestBillState)
#include "tst_billstate.moc"
