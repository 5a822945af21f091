/*
 * Moves documents between the states 0 (open), 1 (audited) and 2 (void) and carries order
 * balances, company totals and the operation log along. ChangeBillState opens one transaction and
 * hands it to ChargeChange for receipts and payments or to OrderChange for orders; these check the
 * stored state before they write. A refusal leaves its text in the shared message and throws
 * UserAbort, other faults are logged, and both come back as an answer text, with an empty answer
 * meaning success. Auditing an order with a prepaid amount also runs a ChargeChange on the same
 * connection, so the order and its advance are committed or rolled back together.
 */
#include "documents/BillState.h"

#include "documents/DocumentSave.h"
#include "platform/Prompts.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/OperationLog.h"
#include "shared/SaveExecutor.h"
#include "shared/SqlDialect.h"
#include "shared/UserAbort.h"

#include <QSqlQuery>

namespace {

// A null text would bind as NULL; the stored columns keep an empty text.
QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString nowText()
{
    return SqlDateTimeText(Prompts::now());
}

qlonglong count(DbConnection &c, const QString &sql, const QVariantList &values)
{
    return c.scalar(sql, values).toLongLong();
}

// The sales lines an outsourcing order's lines were taken from. The "+" keeps the planner on
// the order's own lines rather than every taken line of the shop.
const QString OrderTakenLines =
    QStringLiteral("(select referbillid from ot_outdetail where outid=? and +referbilltype=1)");

// Numbering rules of the advance rows.
constexpr int AdvanceReceiptRule = 7;
constexpr int AdvancePaymentRule = 8;

// ---- Receipts and payments ------------------------------------------------------------

class ChargeChange
{
public:
    // withinBalance false: the advance an order's audit books, which the balance does not limit.
    ChargeChange(DbConnection &c, int key, QString &message, bool withinBalance = true)
        : c(c), key(key), message(message), withinBalance(withinBalance)
    {
    }

    // The row is read before the guard: for a key that no longer exists the defaults stay in place
    // and the guard then refuses. All writes go to the caller's transaction, which this method
    // does not commit.
    void run(BillOperation operation)
    {
        read();
        QString action;
        switch (operation) {
        case BillOperation::Delete:
            // An audited row has already moved a balance, so it must be un-audited before it can
            // go; deleting it directly would leave that effect with no row to explain it.
            guard(0, BillAuditedOrDeletedText);
            c.exec(QStringLiteral("delete from ac_charge where chargeid=?"), {key});
            action = QStringLiteral("【删除】");
            break;
        case BillOperation::Audit:
            guard(0, BillAuditedOrDeletedText);
            // Has to come before moveOrder, which would otherwise change the balance of an order
            // that is not audited.
            requireAuditedOrder();
            moveOrder(-1);
            c.exec(QStringLiteral("update ac_charge set billstate=1,sh_name=?,shdate=? where chargeid=?"),
                   {stored(CurOperatorName), nowText(), key});
            action = QStringLiteral("【审核】");
            break;
        case BillOperation::Unaudit:
            guard(1, BillStateChangedText);
            // The order needs no state check here: OrderChange::unaudit refuses while a receipt or
            // payment refers to it, so it cannot have left the audited state in between.
            moveOrder(+1);
            c.exec(QStringLiteral("update ac_charge set billstate=0,sh_name='',shdate=null where chargeid=?"),
                   {key});
            action = QStringLiteral("【反审核】");
            break;
        default:
            // Void and Unvoid end here; runChargeChange logs the error and answers with the
            // operation's failure text.
            throw DbError(QStringLiteral("no such operation for a receipt or payment"));
        }
        InsertOperationLog(c, action + (receipt ? QStringLiteral("收") : QStringLiteral("付")) + QStringLiteral("款单"),
                           billCode, key, int(BillKind::Charge));
    }

private:
    void read()
    {
        QSqlQuery q = c.select(QStringLiteral("select jskm_name,billcode,companyid,billtype,referbilltype,"
                                              "referbillid,s_amt,f_amt from ac_charge where chargeid=?"),
                               {key});
        if (q.next()) {
            item = q.value(0).toString();
            billCode = q.value(1).toString();
            companyId = q.value(2).toInt();
            // A billtype of 0 is a receipt with its amount in s_amt; other values are payments
            // with theirs in f_amt.
            receipt = q.value(3).toInt() == 0;
            referType = q.value(4).toInt();
            referId = q.value(5).toInt();
            amount = receipt ? q.value(6).toDouble() : q.value(7).toDouble();
        }
        // Closes the query before updates run on the same connection.
        q.finish();
    }

    void guard(int state, const QString &refusal)
    {
        // State and key are tested in one query, so a deleted row and one in another state are
        // refused alike. The message must be set before the throw, since runChargeChange returns
        // it from its catch.
        if (count(c, QStringLiteral("select count(*) from ac_charge where billstate=? and chargeid=?"),
                  {state, key}) == 0) {
            message = refusal;
            throw UserAbort();
        }
    }

    // Only an audited order carries its receipts and payments: one un-audited meanwhile would
    // be audited again over this row's effect and hold a balance its documents do not give.
    void requireAuditedOrder()
    {
        // Other types refer to no order, so there is no order state to require.
        if (referType != 2 && referType != 3)
            return;
        const QString sql = referType == 2 ? QStringLiteral("select count(*) from ss_sale where billstate=1 and saleid=?")
                                           : QStringLiteral("select count(*) from ot_out where billstate=1 and outid=?");
        if (count(c, sql, {referId}) == 0) {
            message = BillStateChangedText;
            throw UserAbort();
        }
    }

    // sign -1: the row is audited (the order's balance falls); +1: un-audited.
    void moveOrder(int sign)
    {
        QString table, keyColumn, advanceItem;
        TotalsMode mode;
        if (referType == 2) {
            table = QStringLiteral("ss_sale");
            keyColumn = QStringLiteral("saleid");
            advanceItem = SaleAdvanceItem;
            mode = sign < 0 ? TotalsMode::SubtractReceivable : TotalsMode::AddReceivable;
        } else if (referType == 3) {
            table = QStringLiteral("ot_out");
            keyColumn = QStringLiteral("outid");
            advanceItem = OutsourcingAdvanceItem;
            mode = sign < 0 ? TotalsMode::SubtractPayable : TotalsMode::AddPayable;
        } else {
            return;   // income and expense vouchers move nothing
        }
        // Read anew rather than kept from an earlier step, since the new balance is worked out
        // from this value and written back.
        const QVariant balance = c.scalar("select balance from " + table + " where " + keyColumn + "=?", {referId});
        // Read inside the write transaction: of two receipts of one balance saved at once, the
        // second audit sees the first one's effect.
        if (sign < 0 && withinBalance && balance.isValid()
            && RoundStoredAmount(amount) > RoundStoredAmount(balance.toDouble())) {
            // Both sides were rounded before the comparison, so a payment of exactly the balance
            // is not refused over a binary fraction: a balance of 100 accepts 100 and refuses 120.
            message = referType == 2 ? ReceiptAboveDueText : PaymentAboveDueText;
            throw UserAbort();
        }
        if (balance.isValid()) {
            QString sql = "update " + table + " set balance=?";
            // With a balance of 500 and an amount of 200, auditing stores 300 and un-auditing
            // brings back 500.
            QVariantList values{RoundStoredAmount(balance.toDouble() + sign * amount)};
            // The advance also stands in the order's payamt: auditing it writes the amount there
            // and un-auditing writes 0. Other receipts and payments leave payamt alone.
            if (item == advanceItem) {
                sql += QStringLiteral(",payamt=?");
                values << (sign < 0 ? amount : 0.0);
            }
            values << referId;
            c.exec(sql + " where " + keyColumn + "=?", values);
        }
        // Runs even when no balance was found above, because the company's totals follow the row
        // itself. Un-auditing passes the same positive amount; the mode carries the direction.
        UpdateCompanyTotals(c, mode, companyId, amount);
    }

    DbConnection &c;
    const int key;
    // Refers to the caller's string, so the text outlives this object when UserAbort unwinds it.
    QString &message;
    const bool withinBalance;
    QString item, billCode;
    int companyId = 0, referType = 0, referId = 0;
    bool receipt = true;
    double amount = 0;
};

QString exceptionText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->logText();
    return QString::fromUtf8(e.what());
}

// Turns the exceptions of one change into an answer: empty for success, the refusal's text, or the
// general failure text. It neither commits nor rolls back, so a caller that gets a text must not
// commit what was written so far.
QString runChargeChange(DbConnection &c, BillOperation operation, int key, bool withinBalance)
{
    QString message;
    try {
        ChargeChange(c, key, message, withinBalance).run(operation);
        return {};
    } catch (const UserAbort &) {
        return message;
    } catch (const TotalsUpdateFailed &) {
        // recorded where it failed
    } catch (const std::exception &e) {
        WriteErrorLog(ErrorCode::ChargeState, exceptionText(e));
    }
    return BillOperationFailedText(operation);
}

// ---- Orders -----------------------------------------------------------------------------

class OrderChange
{
public:
    OrderChange(DbConnection &c, BillKind kind, int key, QString &message)
        : c(c), sale(kind == BillKind::Sale), key(key), message(message),
          table(sale ? QStringLiteral("ss_sale") : QStringLiteral("ot_out")),
          keyColumn(sale ? QStringLiteral("saleid") : QStringLiteral("outid"))
    {
    }

    void run(BillOperation operation)
    {
        // Read before the operation, because Delete removes the row and the log entry still needs
        // its number.
        billCode = c.scalar("select billcode from " + table + " where " + keyColumn + "=?", {key}).toString();
        const QString where = " where " + keyColumn + "=?";
        QString action;
        switch (operation) {
        case BillOperation::Void:
            guard(0, BillStateChangedText);
            c.exec("update " + table + " set billstate=2,zf_name=?,zfdate=?" + where,
                   {stored(CurOperatorName), nowText(), key});
            action = QStringLiteral("【作废】");
            break;
        case BillOperation::Unvoid:
            // Going back to 0 loses nothing, since Void accepts just an order in state 0.
            guard(2, BillStateChangedText);
            c.exec("update " + table + " set billstate=0,zf_name='',zfdate=null" + where, {key});
            action = QStringLiteral("【反作废】");
            break;
        case BillOperation::Delete:
            guard(0, sale ? BillVoidOrDeletedText : BillAuditedOrDeletedText);
            // Lines and header share the key column's name, so one condition serves both. The
            // lines go first, so that none stands without its header at any moment.
            c.exec("delete from " + linesTable() + where, {key});
            c.exec("delete from " + table + where, {key});
            action = QStringLiteral("【删除】");
            break;
        case BillOperation::Audit:
            guard(0, sale ? BillStateChangedText : BillAuditedOrDeletedText);
            audit();
            action = QStringLiteral("【审核】");
            break;
        case BillOperation::Unaudit:
            // No guard call here: unaudit selects with billstate=1 and refuses by itself when no
            // row comes back.
            unaudit();
            action = QStringLiteral("【反审核】");
            break;
        }
        InsertOperationLog(c, action + (sale ? QStringLiteral("业务单") : QStringLiteral("外协单")), billCode,
                           key, int(sale ? BillKind::Sale : BillKind::Outsourcing));
    }

private:
    QString linesTable() const { return sale ? QStringLiteral("ss_saledetail") : QStringLiteral("ot_outdetail"); }

    [[noreturn]] void refuse(const QString &text)
    {
        message = text;
        throw UserAbort();
    }

    void guard(int state, const QString &refusal)
    {
        if (count(c, "select count(*) from " + table + " where billstate=? and " + keyColumn + "=?", {state, key}) == 0)
            refuse(refusal);
    }

    void audit()
    {
        QSqlQuery q = c.select("select billcode,factamt,payamt,companyid,linkman,phone,adr,skfs_name from " + table
                                   + " where billstate=0 and " + keyColumn + "=?",
                               {key});
        if (!q.next())
            refuse(sale ? BillStateChangedText : BillAuditedOrDeletedText);
        const QString code = q.value(0).toString();
        const double factAmount = q.value(1).toDouble();
        const double prepaid = q.value(2).toDouble();
        const int companyId = q.value(3).toInt();
        // Kept in the order linkman, phone, adr, which is the order of those columns in
        // bookAdvance's insert.
        const QVariantList contact{stored(q.value(4).toString()), stored(q.value(5).toString()),
                                   stored(q.value(6).toString())};
        const QString payment = stored(q.value(7).toString());
        q.finish();

        if (sale) {
            c.exec(QStringLiteral("update ss_sale set billstate=1,sh_name=?,shdate=? where saleid=?"),
                   {stored(CurOperatorName), nowText(), key});
            // The company is charged the full amount even when part was prepaid, since auditing
            // the advance takes that part off again: 1000 with 300 prepaid adds 1000, then
            // subtracts 300, leaving 700.
            UpdateCompanyTotals(c, TotalsMode::AddReceivable, companyId, factAmount);
        } else {
            // Unlike a sale, whose stored balance is left alone here, an outsourcing order gets
            // its balance now. With 1000 and 300 prepaid it starts at 1000 and the advance brings
            // it to 700; subtracting here as well would give 400. A prepaid amount of -50 books no
            // advance, so it is settled at once and gives 1050.
            c.exec(QStringLiteral("update ot_out set balance=?,billstate=1,sh_name=?,shdate=? where outid=?"),
                   // A positive prepaid amount leaves the balance through the advance below.
                   {RoundStoredAmount(prepaid > 0 ? factAmount : factAmount - prepaid), stored(CurOperatorName),
                    nowText(), key});
            UpdateCompanyTotals(c, TotalsMode::AddPayable, companyId, factAmount);
            c.exec("update ss_saledetail set ot_flag=1 where saledetailid in " + OrderTakenLines, {key});
        }

        // The advance is audited against the order, so the order is audited first.
        if (prepaid > 0)
            bookAdvance(code, prepaid, companyId, contact, payment);
    }

    // The advance receipt or payment of the prepaid amount, inserted, logged and audited.
    void bookAdvance(const QString &orderCode, double prepaid, int companyId, const QVariantList &contact,
                     const QString &payment)
    {
        // Number and key are both drawn through the open connection, within the order's
        // transaction.
        const QString number = DrawBillCode(sale ? AdvanceReceiptRule : AdvancePaymentRule, c);
        const int chargeId = NextTableKey(QStringLiteral("ac_charge"), c);
        // The values are bound by position and must follow the insert's column list: 8 here, 3 of
        // contact, 9 from the item to the amount in capitals, 14 digits, then number and key, 36
        // together.
        QVariantList values{0,
                            SqlDateText(Prompts::today()),
                            stored(CurOperatorName),
                            sale ? 0 : 1,
                            sale ? 2 : 3,
                            key,
                            stored(orderCode),
                            companyId};
        values << contact;
        values << (sale ? SaleAdvanceItem : OutsourcingAdvanceItem) << stored(CurOperatorName) << payment
               << QStringLiteral("") << QStringLiteral("") << QStringLiteral("")
               << (sale ? prepaid : 0.0) << (sale ? 0.0 : prepaid) << stored(AmountToChineseCapital(prepaid));
        // Slot 0 lands in f1 and slot 13 in qy1, so the loop's count and the digit columns in the
        // insert have to change together.
        for (int slot = 0; slot < 14; ++slot)
            values << stored(AmountDigitSlot(slot, prepaid));
        values << number << chargeId;
        // The placeholders are counted from the values: 36 values give 35 times "?," and a closing
        // "?)". The insert does not name billstate, and the audit that follows needs the new row
        // to stand at 0.
        c.exec(QStringLiteral("insert into ac_charge(billsource,billdate,op_name,billtype,referbilltype,referbillid,"
                              "referbillcode,companyid,linkman,phone,adr,jskm_name,skr_name,skfs_name,fplb_name,"
                              "fplb_no,m_remark,s_amt,f_amt,cnamt,f1,j1,y1,s1,b1,q1,w1,sw1,bw1,qw1,yy1,sy1,by1,"
                              "qy1,billcode,chargeid)values(")
                   + QString(QStringLiteral("?,")).repeated(int(values.size()) - 1) + QStringLiteral("?)"),
               values);
        InsertOperationLog(c, sale ? QStringLiteral("【新增】业务预收款") : QStringLiteral("【新增】外协预付款"), number,
                           chargeId, int(BillKind::Charge));
        // The balance limit is off, so a prepayment above the order's amount is accepted: 300 with
        // 400 prepaid leaves an outsourcing balance of -100. The order's own audit, written
        // earlier on this connection, is what lets requireAuditedOrder pass.
        const QString answer = runChargeChange(c, BillOperation::Audit, chargeId, false);
        // Raised again as a refusal, so the order's audit is rolled back with the advance and the
        // operator sees the advance's answer.
        if (!answer.isEmpty())
            refuse(answer);
    }

    void unaudit()
    {
        QSqlQuery q = c.select("select factamt,companyid from " + table + " where billstate=1 and " + keyColumn + "=?",
                               {key});
        if (!q.next())
            refuse(BillStateChangedText);
        const double factAmount = q.value(0).toDouble();
        const int companyId = q.value(1).toInt();
        q.finish();

        // The lowest key names the same receipt or payment every time.
        const QVariant referring = c.scalar(QStringLiteral("select billcode from ac_charge where referbilltype=?"
                                                           " and referbillid=? order by chargeid limit 1"),
                                            {sale ? 2 : 3, key});
        // The query does not look at billstate, so even an un-audited receipt or payment blocks
        // this. The advance counts as well: it has to be un-audited, which gives its amount back
        // to the balance, and then deleted.
        if (referring.isValid())
            refuse((sale ? QStringLiteral("请先删除收款单号【") : QStringLiteral("请先删除付款单号【"))
                   + referring.toString() + QStringLiteral("】！"));

        c.exec("update " + table + " set billstate=0,sh_name='',shdate=null where " + keyColumn + "=?", {key});
        // The full amount is enough to undo the audit, since no receipt or payment of this order
        // is left to account for.
        UpdateCompanyTotals(c, sale ? TotalsMode::SubtractReceivable : TotalsMode::SubtractPayable, companyId,
                            factAmount);
        // The key is bound twice, once to pick this order's lines and once to leave it out of the
        // search for other holders. If audited orders 7 and 9 both hold a line, un-auditing 7
        // keeps its flag at 1 and un-auditing 9 afterwards sets it to 0.
        if (!sale) {
            // A line stays taken while another audited order still holds it.
            c.exec("update ss_saledetail set ot_flag=0 where saledetailid in " + OrderTakenLines
                       + " and not exists (select 1 from ot_outdetail d join ot_out o on o.outid=d.outid"
                         " where d.referbilltype=1 and d.referbillid=ss_saledetail.saledetailid"
                         " and o.billstate=1 and o.outid<>?)",
                   {key, key});
        }
    }

    DbConnection &c;
    // Must stay declared ahead of table and keyColumn: members are initialised in declaration
    // order and those two are chosen by it.
    const bool sale;
    const int key;
    QString &message;
    const QString table, keyColumn;
    QString billCode;
};

} // namespace

QString BillOperationFailedText(BillOperation operation)
{
    switch (operation) {
    case BillOperation::Void: return QStringLiteral("作废失败！");
    case BillOperation::Unvoid: return QStringLiteral("反作废失败！");
    case BillOperation::Delete: return QStringLiteral("删除失败！");
    case BillOperation::Audit: return QStringLiteral("审核失败！");
    case BillOperation::Unaudit: return QStringLiteral("反审核失败！");
    }
    // Reached for a value outside the enumeration. With no default in the switch, a compiler can
    // warn when an operation is added without its text.
    return QStringLiteral("操作失败！");
}

// Reads, changes and writes the totals on the caller's connection, so they are committed or rolled
// back with the document that moved them. The amount comes in unsigned by convention of the
// callers here, and the mode says which total moves and which way.
void UpdateCompanyTotals(DbConnection &c, TotalsMode mode, int companyId, double amount)
{
    try {
        QSqlQuery q = c.select(QStringLiteral("select t_s_amt,t_f_amt from aa_company where companyid=?"), {companyId});
        // A document whose company is not in the table changes no totals, and this is not treated
        // as a failure.
        if (!q.next())
            return;
        double receivable = q.value(0).toDouble();
        double payable = q.value(1).toDouble();
        q.finish();
        switch (mode) {
        case TotalsMode::AddReceivable: receivable += amount; break;
        case TotalsMode::SubtractReceivable: receivable -= amount; break;
        case TotalsMode::AddPayable: payable += amount; break;
        case TotalsMode::SubtractPayable: payable -= amount; break;
        }
        receivable = RoundStoredAmount(receivable);
        payable = RoundStoredAmount(payable);
        // The balance is worked out from the two rounded totals rather than adjusted, so the three
        // columns agree: 500 receivable and 200 payable with 50 added to the payable are stored as
        // 500, 250 and 250.
        c.exec(QStringLiteral("update aa_company set t_s_amt=?,t_f_amt=?,t_balance=? where companyid=?"),
               {receivable, payable, RoundStoredAmount(receivable - payable), companyId});
    } catch (const std::exception &e) {
        if (IsUserAbort(e))
            throw;
        // Logged here under its own code, then replaced by TotalsUpdateFailed, which the callers
        // in this code answer without logging a second time.
        WriteErrorLog(ErrorCode::CompanyTotals, exceptionText(e));
        throw TotalsUpdateFailed();
    }
}

// For callers that hold a transaction of their own: they commit on an empty answer and roll back
// on a text. The balance limit applies.
QString ChangeChargeState(DbConnection &c, BillOperation operation, int key)
{
    return runChargeChange(c, operation, key, true);
}

QString ChangeBillState(BillKind kind, BillOperation operation, int key)
{
    // Receipts and payments are never voided.
    if (kind == BillKind::Charge && (operation == BillOperation::Void || operation == BillOperation::Unvoid))
        return BillOperationFailedText(operation);
    // Declared outside the try block because OrderChange fills it by reference and the catch reads
    // it after the object and the connection are gone.
    QString message;
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        if (kind == BillKind::Charge) {
            const QString answer = ChangeChargeState(c, operation, key);
            if (!answer.isEmpty())
                return answer;   // the connection rolls back as it closes
        } else {
            OrderChange(c, kind, key, message).run(operation);
        }
        // Reached when the change and its log row are both written; a refusal or fault leaves
        // earlier, and closing the connection drops the work.
        c.commit();
        return {};
    } catch (const UserAbort &) {
        return message;
    } catch (const TotalsUpdateFailed &) {
        // recorded where it failed
    } catch (const std::exception &e) {
        WriteErrorLog(ErrorCode::BillState, exceptionText(e));
    }
    return BillOperationFailedText(operation);
}

// An empty answer and NothingToSaveAnswer both lead on to the audit, so an unchanged document can
// still be audited; another text is handed back and no audit is tried. The audit opens its own
// connection, so the save must be committed by then, and a refused audit leaves the saved document
// in place.
QString AuditAfterSave(BillKind kind, const QString &saveAnswer, int key)
{
    if (!saveAnswer.isEmpty() && saveAnswer != NothingToSaveAnswer)
        return saveAnswer;
    return ChangeBillState(kind, BillOperation::Audit, key);
}
