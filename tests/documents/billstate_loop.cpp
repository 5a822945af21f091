// Audits and un-audits the orders of an installation folder until it is killed: an audited
// order first loses its receipts or payments (un-audit, then delete), then is un-audited.
// Prints "ready" once, then one line per committed change.
//
//   billstate_loop FOLDER SEED
#include "documents/BillState.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

// Ends with 1 when an argument is missing or the folder holds no orders, and with 2 on the first
// answer that is not empty; otherwise the loop never returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: billstate_loop FOLDER SEED\n");
        return 1;
    }
    AppDir = QString::fromLocal8Bit(argv[1]);
    InitProgramTexts();
    RegisterProgramConnections();
    CurOperatorName = QStringLiteral("张三");
    // The same seed over the same order list repeats the same picks. A SEED that is not a number
    // becomes 0, since toUInt returns 0 on failure.
    QRandomGenerator rng(quint32(QByteArray(argv[2]).toUInt()));

    // Read once and kept: the loop deletes receipts and payments but no orders, so these keys stay
    // valid for the whole run.
    QList<std::pair<BillKind, int>> orders;
    {
        DbConnection c(DataConnDefName);
        QSqlQuery q = c.select(QStringLiteral("select 0,saleid from ss_sale union all select 1,outid from ot_out"));
        while (q.next())
            orders.append({BillKind(q.value(0).toInt()), q.value(1).toInt()});
    }
    if (orders.isEmpty())
        return 1;
    std::printf("ready\n");
    // Flushed after each line because output to a pipe is buffered, and a killed process would
    // lose the lines it had not yet written.
    std::fflush(stdout);

    for (;;) {
        const auto [kind, key] = orders.at(int(rng.bounded(qsizetype(orders.size()))));
        const bool sale = kind == BillKind::Sale;
        BillKind target = kind;
        BillOperation op = BillOperation::Audit;
        int targetKey = key;
        {
            DbConnection c(DataConnDefName);
            const int state = c.scalar(sale ? QStringLiteral("select billstate from ss_sale where saleid=?")
                                            : QStringLiteral("select billstate from ot_out where outid=?"),
                                       {key}).toInt();
            if (state == 1) {
                // Takes the charge with the lowest key, audited or pending. An order with one
                // audited advance therefore needs three picks to get back to pending: un-audit the
                // charge, delete it, un-audit the order.
                QSqlQuery q = c.select(QStringLiteral("select chargeid,billstate from ac_charge where referbilltype=?"
                                                      " and referbillid=? order by chargeid limit 1"),
                                       {sale ? 2 : 3, key});
                if (q.next()) {
                    target = BillKind::Charge;
                    targetKey = q.value(0).toInt();
                    op = q.value(1).toInt() == 1 ? BillOperation::Unaudit : BillOperation::Delete;
                } else {
                    op = BillOperation::Unaudit;
                }
            }
        }
        const QString answer = ChangeBillState(target, op, targetKey);
        if (!answer.isEmpty()) {
            std::fprintf(stderr, "kind %d op %d key %d: %s\n", int(target), int(op), targetKey, qPrintable(answer));
            return 2;
        }
        std::printf("%d %d %d\n", int(target), int(op), targetKey);
        std::fflush(stdout);
    }
}
