// A seeded random run of the state engine over a small shop: after every step the running
// totals, the order balances and the taken sales lines must equal what the documents say.
//
//   TERVOLA_SEED=N reproduces a run; TERVOLA_RANDOM_STEPS=N sets its length.
#include "BillFixture.h"
#include "TestSupport.h"

#include "documents/BillState.h"
#include "platform/Prompts.h"
#include "shared/ErrorLog.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using namespace fixture;

// Each pass of the loop creates an order, creates a voucher, or asks ChangeBillState for one
// operation on one document. For the last case the test reads the document's state first and works
// out whether the engine must accept, so it holds its own copy of the rules. The answer is then
// compared with that forecast, an empty answer meaning accepted, and brokenInvariants goes over
// the whole shop. A rule changed in the engine has to be changed in the forecasts here too.
class TestBillStateRandom : public QObject
{
    Q_OBJECT

private slots:
    void randomSequenceKeepsTotals()
    {
        useMemoryBackedTempFolder();
        TestHome home;
        CurOperatorName = QStringLiteral("张三");
        const quint32 seed = runSeed();
        // Every step checks the whole shop, so a run costs the square of its length: the
        // sanitized build, several times slower, runs a shorter one. Unless a length was
        // asked for, a run also ends early once it has used its time budget, so that a slow or
        // busy machine stays well inside the test's limit.
        const bool lengthAsked = qEnvironmentVariableIsSet("TERVOLA_RANDOM_STEPS");
        const int steps = runLength("TERVOLA_RANDOM_STEPS", SanitizedBuild ? 1200 : 3000);
        constexpr qint64 BudgetMs = 90000;
        QElapsedTimer clock;
        clock.start();
        qInfo("seed %u (TERVOLA_SEED=%u reproduces this run), %d steps", seed, seed, steps);
        QRandomGenerator rng(seed);
        // bounded(100) yields 0 to 99, so chance(3) is true for 0, 1 and 2, three times in a
        // hundred.
        auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };
        // The upper bound is excluded: amount(20000) lies between 0.01 and 199.99, never zero and
        // always whole cents.
        auto amount = [&rng](int maxCents) { return double(rng.bounded(1, maxCents)) / 100.0; };

        QList<int> customers, suppliers;
        {
            DbConnection c(DataConnDefName);
            c.begin();
            for (int i = 0; i < 6; ++i) {
                // Companies 0 and 1 are only customers, 2 and 3 only suppliers, 4 and 5 both, so
                // one company can carry sales and outsourcing totals at once.
                const bool customer = i != 2 && i != 3, supplier = i >= 2;
                const int id = addCompany(c, customer, supplier);
                if (customer)
                    customers << id;
                if (supplier)
                    suppliers << id;
            }
            c.commit();
        }

        int done = 0, refused = 0;
        bool sawTakenLine = false, sawAdvance = false;
        int step = 0;
        for (; step < steps; ++step) {
            // At least 400 steps run whatever the clock says. The message gives the steps finished
            // so far, which together with the seed repeats exactly the part that ran.
            if (!lengthAsked && step >= 400 && clock.elapsed() > BudgetMs) {
                qInfo("time budget used after %d steps (TERVOLA_RANDOM_STEPS=%d repeats them)", step, step);
                break;
            }
            DbConnection c(DataConnDefName);
            auto keys = [&c](const QString &sql) {
                QList<int> k;
                QSqlQuery q = c.select(sql);
                while (q.next())
                    k << q.value(0).toInt();
                return k;
            };
            // An empty list gives 0. When a table has no rows yet, that key finds no document and
            // the change is forecast as refused.
            auto pick = [&rng](const QList<int> &list) { return list.isEmpty() ? 0 : list.at(int(rng.bounded(qsizetype(list.size())))); };
            // Out of 100 rolls, 10 create an order, 12 a voucher, 48 change an order's state and
            // 30 a voucher's.
            const int roll = int(rng.bounded(100));
            QString what;
            if (roll < 10) {
                // A new order as its editor saves it.
                const bool sale = chance(60);
                c.begin();
                const double prepaid = chance(50) ? 0.0 : amount(20000);
                const int order = addOrder(c, sale, pick(sale ? customers : suppliers), amount(100000), prepaid);
                if (sale) {
                    for (int i = int(rng.bounded(4)); i > 0; --i)
                        addSaleLine(c, order);
                } else {
                    const QList<int> lines = keys("select saledetailid from ss_saledetail");
                    // Lines are drawn with repetition from all sales lines, so one may be drawn
                    // twice or already belong to another outsourcing order.
                    for (int i = int(rng.bounded(4)); i > 0 && !lines.isEmpty(); --i)
                        addOutLine(c, order, pick(lines));
                    if (chance(30))
                        addOutLine(c, order, 0);
                }
                c.commit();
                // New documents are not checked in their own step; the next state change checks
                // the whole shop, these rows included.
                continue;
            }
            if (roll < 22) {
                // A receipt, payment or free voucher as its editor saves it.
                const int kind = int(rng.bounded(4));
                c.begin();
                if (kind >= 2) {
                    const bool sale = kind == 2;
                    const QList<int> audited = keys(sale ? "select saleid from ss_sale where billstate=1"
                                                         : "select outid from ot_out where billstate=1");
                    if (!audited.isEmpty()) {
                        const int order = pick(audited);
                        // The company is read from the order itself, so voucher and order agree on
                        // whose balance moves.
                        const int company = c.scalar(sale ? "select companyid from ss_sale where saleid=?"
                                                          : "select companyid from ot_out where outid=?", {order}).toInt();
                        addCharge(c, kind, order, company, amount(30000));
                    }
                } else {
                    addCharge(c, kind, 0, pick(customers + suppliers), amount(30000));
                }
                c.commit();
                continue;
            }

            BillKind kind;
            BillOperation op;
            int key = 0;
            bool expected = false;
            if (roll < 70) {
                kind = chance(55) ? BillKind::Sale : BillKind::Outsourcing;
                const bool sale = kind == BillKind::Sale;
                const QString table = sale ? "ss_sale" : "ot_out", keyColumn = sale ? "saleid" : "outid";
                // Key 99999 stands for a document that is not there: the state query returns
                // nothing, s becomes -1 and every operation must be refused.
                key = chance(3) ? 99999 : pick(keys("select " + keyColumn + " from " + table));
                const QVariant state = c.scalar("select billstate from " + table + " where " + keyColumn + "=?", {key});
                const int s = state.isValid() ? state.toInt() : -1;
                // Mostly what the state allows (pending: audit, sometimes void or delete), else anything.
                const int r = int(rng.bounded(20));
                // For a pending order r runs from 0 to 19: 0 and 1 give operation 0, 2 and 3 give
                // operation 2, and the other sixteen give 3, the audit.
                if (chance(75) && s >= 0)
                    op = s == 1 ? BillOperation::Unaudit : s == 2 ? BillOperation::Unvoid
                                : BillOperation(r < 2 ? 0 : r < 4 ? 2 : 3);
                else
                    op = BillOperation(r < 3 ? 0 : r < 6 ? 1 : r < 9 ? 2 : r < 15 ? 3 : 4);
                // Vouchers count in any state, so even a pending one keeps its order from being
                // un-audited.
                const bool referred = c.scalar("select count(*) from ac_charge where referbilltype=? and referbillid=?",
                                               {sale ? 2 : 3, key}).toInt() > 0;
                // Operations other than un-void and un-audit need a pending order. With s at -1 no
                // branch can be true.
                expected = op == BillOperation::Unvoid ? s == 2 : op == BillOperation::Unaudit ? s == 1 && !referred : s == 0;
            } else {
                kind = BillKind::Charge;
                key = chance(3) ? 99999 : pick(keys("select chargeid from ac_charge"));
                const QVariant state = c.scalar("select billstate from ac_charge where chargeid=?", {key});
                const int s = state.isValid() ? state.toInt() : -1;
                // Vouchers are only given operations 2 to 4; the two lowest values are drawn for
                // orders alone.
                if (chance(70) && s >= 0)
                    op = s == 1 ? BillOperation(chance(70) ? 4 : 2) : BillOperation(chance(60) ? 3 : 2);
                else
                    op = BillOperation(2 + int(rng.bounded(3)));
                // A receipt or payment is audited only against an audited order whose balance
                // holds its amount (all amounts are whole cents).
                const bool orderHoldsIt = c.scalar("select case c.referbilltype"
                                                   " when 2 then (select billstate=1 and round(balance*100)>=round(c.s_amt*100)"
                                                   " from ss_sale where saleid=c.referbillid)"
                                                   " when 3 then (select billstate=1 and round(balance*100)>=round(c.f_amt*100)"
                                                   " from ot_out where outid=c.referbillid)"
                                                   " else 1 end from ac_charge c where chargeid=?", {key}).toInt() == 1;
                expected = op == BillOperation::Unaudit ? s == 1 : op == BillOperation::Audit ? s == 0 && orderHoldsIt : s == 0;
            }
            const QString answer = ChangeBillState(kind, op, key);
            const QString context = QString("seed %1 step %2: kind %3 op %4 key %5 answered \"%6\"")
                                        .arg(seed).arg(step).arg(int(kind)).arg(int(op)).arg(key).arg(answer);
            QVERIFY2(answer.isEmpty() == expected, qPrintable(context));
            (answer.isEmpty() ? done : refused)++;
            // This runs after refusals as well, so a refused change that left part of its work
            // behind is caught at that step.
            const QStringList broken = brokenInvariants(c);
            QVERIFY2(broken.isEmpty(), qPrintable(context + "\n" + broken.join('\n')));
            // These flags stay set once seen. They prove at the end that the run really reached
            // taken sales lines and audited advances, without which the checks on them would have
            // passed on nothing.
            sawTakenLine = sawTakenLine || c.scalar("select count(*) from ss_saledetail where ot_flag=1").toInt() > 0;
            sawAdvance = sawAdvance || c.scalar("select count(*) from ac_charge where billstate=1 and jskm_name in"
                                                " ('业务预收款','外协预付款')").toInt() > 0;
        }
        // Refusals are part of a normal run and must not reach the error log.
        QVERIFY(ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())).isEmpty());
        qInfo("%d changes made, %d refused", done, refused);
        // step also counts the creation steps, so a full run of 3000 needs more than 600 accepted
        // changes.
        QVERIFY(done > step / 5);
        QVERIFY(sawTakenLine);
        QVERIFY(sawAdvance);
    }
};

QTEST_GUILESS_MAIN(TestBillStateRandom)
#include "tst_billstaterandom.moc"
