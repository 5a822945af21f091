/*
 * Turns an editor's snapshot into the insert or update of one charge row, executes it and, when
 * asked, audits the row afterwards. SaveChargeAgainstOrder and SaveChargeVoucher share one path:
 * BuildChargeRequest makes the column lists, ExecuteChargeRequest sends them, and SaveCharge turns
 * exceptions into an answer text. RunChargeSave receives one of the two as a function pointer and
 * adds the audit. A modification is found by comparing texts with the stored row, so the
 * snapshot's amount has to be normalised before it gets here. The remaining functions supply the
 * rights, checks, loads and texts that surround such a save.
 */
#include "charges/ChargeSave.h"

#include "documents/BillState.h"
#include "documents/PrintKinds.h"
#include "frames/OrderLineComputation.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/SaveExecutor.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

namespace {

// Text that ReadTypedNumber refuses counts as 0, so callers need no error path of their own.
double TypedAmount(const QString &text)
{
    double value = 0;
    return ReadTypedNumber(text, value) ? value : 0;
}

// Only 0 selects s_amt; every other value selects f_amt.
QString AmountColumnOf(int billType)
{
    return billType == 0 ? QStringLiteral("s_amt") : QStringLiteral("f_amt");
}

QString Bare(int value)
{
    return QString::number(value);
}

// Column and value lists of an insert, in the order added.
struct InsertLists
{
    // Both lists must grow in step: they are joined separately into the column and the value text,
    // so an entry missing in one would shift all later values to the wrong column. add takes the
    // value as finished SQL, while addText quotes it first.
    QStringList fields, values;
    void add(const QString &field, const QString &value)
    {
        fields << field;
        values << value;
    }
    void addText(const QString &field, const QString &text) { add(field, SqlQuoted(text)); }
};

// s_amt and f_amt by the side, then the capital text and the 14 digit texts.
void AddAmountColumns(InsertLists &l, const ChargeSaveSnapshot &s)
{
    // Parsed once, so that the number, the capital text and the digit texts of a row all describe
    // the same amount.
    const double amount = TypedAmount(s.amountText);
    const QString value = GeneralNumberText(amount);
    l.add(QStringLiteral("s_amt"), s.billType == 0 ? value : QStringLiteral("0"));
    l.add(QStringLiteral("f_amt"), s.billType == 0 ? QStringLiteral("0") : value);
    l.addText(QStringLiteral("cnamt"), AmountToChineseCapital(amount));
    // The position in this list is also the slot number given to AmountDigitSlot, so the order of
    // the fields decides which digit lands in which column.
    const QStringList &digits = AmountDigitFields();
    for (int slot = 0; slot < digits.size(); ++slot)
        l.addText(digits.at(slot), AmountDigitSlot(slot, amount, s.amountUnit));
}

// Shared by both inserts. Except for jskm_name, which only vouchers compare, ChangedColumns checks
// the same columns for every modification; a column added here needs its counterpart there and in
// StoredVoucherTexts.
void AddOperatorTexts(InsertLists &l, const ChargeSaveSnapshot &s)
{
    l.addText(QStringLiteral("jskm_name"), s.itemName);
    l.addText(QStringLiteral("skr_name"), s.receiver);
    l.addText(QStringLiteral("skfs_name"), s.method);
    l.addText(QStringLiteral("fplb_name"), s.invoiceKind);
    l.addText(QStringLiteral("fplb_no"), s.invoiceNo);
    l.addText(QStringLiteral("m_remark"), s.remark);
}

// The columns every charge row starts with.
void AddHeadColumns(InsertLists &l, const ChargeSaveSnapshot &s)
{
    l.add(QStringLiteral("billsource"), QStringLiteral("0"));
    l.addText(QStringLiteral("billdate"), SqlDateText(s.billDate));
    l.addText(QStringLiteral("op_name"), s.operatorName);
    l.add(QStringLiteral("billtype"), Bare(s.billType));
}

InsertLists AgainstOrderInsert(const ChargeSaveSnapshot &s)
{
    InsertLists l;
    AddHeadColumns(l, s);
    // Shifts the side to the kinds against an order: billType 0 + 2 gives Receipt (2), 1 + 2 gives
    // Payment (3). OldestPendingChargeCode filters by the same sum, so the two must change
    // together.
    l.add(QStringLiteral("referbilltype"), Bare(s.billType + ChargeKind::Receipt));
    l.add(QStringLiteral("referbillid"), Bare(s.billId));
    l.addText(QStringLiteral("referbillcode"), s.orderCode);
    l.add(QStringLiteral("companyid"), Bare(s.companyId));
    l.addText(QStringLiteral("linkman"), s.linkman);
    l.addText(QStringLiteral("phone"), s.phone);
    l.addText(QStringLiteral("adr"), s.adr);
    AddOperatorTexts(l, s);
    AddAmountColumns(l, s);
    return l;
}

// The voucher's number is not among these columns; BuildChargeRequest hands it over separately as
// m.billCode.
InsertLists VoucherInsert(const ChargeSaveSnapshot &s)
{
    InsertLists l;
    AddHeadColumns(l, s);
    // A voucher's kind is its billtype.
    l.add(QStringLiteral("referbilltype"), Bare(s.billType));
    AddAmountColumns(l, s);
    AddOperatorTexts(l, s);
    return l;
}

// The set list of a modification, in the order the columns are compared; empty when
// nothing differs.
QString ChangedColumns(const ChargeSaveSnapshot &s, bool voucher)
{
    QStringList set;
    // A column absent from the stored row reads as empty text, so it counts as changed as soon as
    // its box holds something.
    auto stored = [&s](const QString &column) { return s.stored.value(column); };
    auto text = [&](const QString &column, const QString &now) {
        if (now != stored(column))
            set << column + QLatin1Char('=') + SqlQuoted(now);
    };
    text(QStringLiteral("billdate"), SqlDateText(s.billDate));
    if (voucher) {
        // An emptied number box keeps the stored number.
        if (!s.billCode.isEmpty())
            text(QStringLiteral("billcode"), s.billCode);
        // Only a voucher's item can be modified; for a charge against an order jskm_name is
        // written by the insert and left alone afterwards.
        text(QStringLiteral("jskm_name"), s.itemName);
    }
    // A textual comparison: a typed "100.00" against a stored 100 rewrites the same value.
    const QString amountColumn = AmountColumnOf(s.billType);
    // Only the amount column of the row's own side is compared. The capital text and the digit
    // texts derive from the amount, so they are rewritten together with it and never on their own.
    if (s.amountText != stored(amountColumn)) {
        const double amount = TypedAmount(s.amountText);
        set << amountColumn + QLatin1Char('=') + GeneralNumberText(amount);
        set << QStringLiteral("cnamt=") + SqlQuoted(AmountToChineseCapital(amount));
        const QStringList &digits = AmountDigitFields();
        for (int slot = 0; slot < digits.size(); ++slot)
            set << digits.at(slot) + QLatin1Char('=') + SqlQuoted(AmountDigitSlot(slot, amount, s.amountUnit));
    }
    text(QStringLiteral("skr_name"), s.receiver);
    text(QStringLiteral("skfs_name"), s.method);
    text(QStringLiteral("fplb_name"), s.invoiceKind);
    text(QStringLiteral("fplb_no"), s.invoiceNo);
    text(QStringLiteral("m_remark"), s.remark);
    return set.join(QLatin1Char(','));
}

// Returns no request only for a modification without differences; add mode always yields an
// insert.
std::optional<SaveRequest> BuildChargeRequest(const ChargeSaveSnapshot &s, bool voucher)
{
    SaveMaster m;
    m.modalFlag = SaveModal::Document;
    m.billFlag = SaveBillFlag::Charge;
    m.table = ChargeTable;
    m.keyColumn = ChargeKeyColumn;
    // The same choice as in ChargeKindOf, 7 for money in and 8 for money out; keep both in step.
    m.rule = s.billType == 0 ? 7 : 8;
    if (voucher) {
        m.billCode = s.billCode;
        // Holds in add mode only: a modification never marks its number as one the editor
        // proposed.
        m.billCodeShown = s.openMode == 0 && s.billCodeShown;
        // The log row names a modified voucher by its stored number when the box was emptied.
        if (s.openMode != 0 && m.billCode.isEmpty())
            m.billCode = s.stored.value(QStringLiteral("billcode"));
    }
    if (s.openMode == 0) {
        const InsertLists l = voucher ? VoucherInsert(s) : AgainstOrderInsert(s);
        m.updateFlag = SaveUpdate::Insert;
        m.fields = l.fields.join(QLatin1Char(','));
        m.content = l.values.join(QLatin1Char(','));
        m.key = 0;
    } else {
        const QString set = ChangedColumns(s, voucher);
        // Stops here because an update needs at least one column; ExecuteChargeRequest answers
        // NothingToSaveAnswer for the absent request without executing anything.
        if (set.isEmpty())
            return std::nullopt;
        m.updateFlag = SaveUpdate::Update;
        m.content = set;
        m.key = s.chargeId;
    }
    return SaveRequest(m);
}

// chargeId and billCode are written only after a successful insert. After an update or a refusal
// they keep what the caller put in, which RunChargeSave relies on.
QString ExecuteChargeRequest(const std::optional<SaveRequest> &request, int openMode, int &chargeId,
                             QString *billCode)
{
    if (!request)
        return NothingToSaveAnswer;
    const SaveReply reply = ExecuteSaveRequest(*request);
    if (reply.ok() && openMode == 0) {
        chargeId = reply.key;
        if (billCode)
            *billCode = reply.billCode;
    }
    return reply.msg;
}

// Exceptions from building and from executing both end here as the general failure text, so
// callers have a single answer string to examine.
QString SaveCharge(const ChargeSaveSnapshot &s, int &chargeId, QString *billCode, bool voucher)
{
    try {
        return ExecuteChargeRequest(BuildChargeRequest(s, voucher), s.openMode, chargeId, billCode);
    } catch (...) {
        return ChargeSaveFailedText;
    }
}

} // namespace

namespace {
// What every kind has by its side: rights under the module's code, amount column, rule.
ChargeOrderKind ChargeKindOf(int billType, const QString &rightHead, int printKind)
{
    ChargeOrderKind k;
    // Anything but 1 becomes 0 first, so that the amount column, rule and print kind below always
    // belong to the same side.
    k.billKind = billType == 1 ? 1 : 0;
    // The right codes are the module head plus two digits: "01018" with "03" gives "0101803", the
    // right to add receipts.
    k.addRight = rightHead + QStringLiteral("03");
    k.editRight = rightHead + QStringLiteral("04");
    k.printRight = rightHead + QStringLiteral("07");
    k.auditRight = rightHead + QStringLiteral("08");
    k.amountColumn = AmountColumnOf(k.billKind);
    k.rule = k.billKind == 0 ? 7 : 8;
    // printKind is the number of the money-in side, and money out is the next one: 2 gives 2 and
    // 3, 4 gives 4 and 5.
    k.printKind = printKind + k.billKind;
    return k;
}
} // namespace

ChargeOrderKind ChargeOrderKindOf(int billKind)
{
    const bool receipt = billKind != 1;
    ChargeOrderKind k = ChargeKindOf(billKind, receipt ? QStringLiteral("01018") : QStringLiteral("01019"), 2);
    k.caption = receipt ? QStringLiteral("业务收款") : QStringLiteral("外协付款");
    // For a payment the name used in refusals differs from the window caption, so it cannot be
    // copied from caption as the vouchers do.
    k.rightModule = receipt ? QStringLiteral("业务收款") : QStringLiteral("业务付款");
    k.tooMuchText = receipt ? ReceiptAboveDueText : PaymentAboveDueText;
    return k;
}

// tooMuchText stays empty, as a voucher has no order whose due could limit its amount.
ChargeOrderKind ChargeVoucherKindOf(int billType)
{
    const bool income = billType != 1;
    ChargeOrderKind k = ChargeKindOf(billType, income ? QStringLiteral("01020") : QStringLiteral("01021"), 4);
    k.caption = income ? QStringLiteral("收入单") : QStringLiteral("开支单");
    k.rightModule = k.caption;
    return k;
}

QString ChargeStaffCondition(int billType)
{
    return billType == 0 ? QStringLiteral("sk_flag=1") : QStringLiteral("fk_flag=1");
}

std::optional<SaveRequest> BuildChargeAgainstOrderRequest(const ChargeSaveSnapshot &s)
{
    return BuildChargeRequest(s, false);
}

std::optional<SaveRequest> BuildChargeVoucherRequest(const ChargeSaveSnapshot &s)
{
    return BuildChargeRequest(s, true);
}

QString SaveChargeAgainstOrder(const ChargeSaveSnapshot &s, int &chargeId, QString *billCode)
{
    return SaveCharge(s, chargeId, billCode, false);
}

QString SaveChargeVoucher(const ChargeSaveSnapshot &s, int &chargeId, QString *billCode)
{
    return SaveCharge(s, chargeId, billCode, true);
}

// "Nothing to save" counts as saved because the stored row already matches the boxes, so an audit
// can still follow.
bool ChargeSaveOutcome::saved() const
{
    return answer.isEmpty() || answer == NothingToSaveAnswer;
}

ChargeSaveOutcome RunChargeSave(ChargeSaver saver, const ChargeSaveSnapshot &s, bool auditAfterSave)
{
    ChargeSaveOutcome out;
    // Preset with the snapshot's key, since the saver replaces it only after an insert; a
    // modification is then audited under its own key.
    out.chargeId = s.chargeId;
    out.answer = saver(s, out.chargeId, &out.billCode);
    // Must be taken before the audit, whose answer overwrites the save's. From then on saved()
    // speaks of the audit, and stored alone still tells that the row was written.
    out.stored = out.saved();
    if (auditAfterSave) {
        try {
            out.answer = AuditAfterSave(BillKind::Charge, out.answer, out.chargeId);
        } catch (...) {
            // Only the answer changes here: stored, chargeId and billCode survive a failed audit,
            // so the editor still learns the key of a new row.
            out.answer = BillOperationFailedText(BillOperation::Audit);
        }
    }
    return out;
}

bool ChargeSaveChangesNothing(const ChargeSaveSnapshot &s, bool voucher)
{
    if (s.openMode == 0)
        return false;
    // Works on a copy because the amount is compared as text; without the normalisation a
    // different spelling of the stored amount would pass for a change.
    ChargeSaveSnapshot saved = s;
    saved.amountText = NormalizedAmountText(s.amountText);
    return ChangedColumns(saved, voucher).isEmpty();
}

QString ChargeSaveRightRefusal(const ChargeOrderKind &kind, int openMode, bool changesNothing)
{
    const bool add = openMode == 0;
    // An empty result means allowed. The audit right can replace only the right to modify, since
    // an insert always writes a row.
    if (HasRight(add ? kind.addRight : kind.editRight))
        return {};
    // A save that writes nothing only audits.
    if (!add && changesNothing && HasRight(kind.auditRight))
        return {};
    return RightRefusedText(kind.rightModule, add ? QStringLiteral("新增") : QStringLiteral("修改"));
}

QString ChargePrintRightRefusal(const ChargeOrderKind &kind)
{
    return HasRight(kind.printRight) ? QString() : RightRefusedText(kind.rightModule, QStringLiteral("打印"));
}

ChargeCheck CheckChargeAmountAndMethod(const ChargeOrderKind &kind, const ChargeCheckInput &in)
{
    ChargeCheck c;
    // Handed back whether the checks pass or not, so the caller can put the normalised text into
    // the box.
    c.amountText = NormalizedAmountText(in.amountText);
    // The due is a stored balance, rounded so at every change: compare at that precision.
    c.tooMuch = RoundStoredAmount(TypedAmount(c.amountText)) > RoundStoredAmount(TypedAmount(in.dueText));
    // One message at a time: the method is looked at only once the amount has passed. An amount
    // equal to the due passes, and a due that cannot be read counts as 0.
    if (c.tooMuch)
        c.message = kind.tooMuchText;
    else
        c.message = ChargeMethodRefusal(in.methodText, in.methodCaption);
    return c;
}

QString ChargeRowText(const MemTable &row, const QString &field)
{
    return row.recordCount() > 0 ? row.textAt(0, row.fieldIndex(field)) : QString();
}

QString ChargeMethodRefusal(const QString &methodText, const QString &methodCaption)
{
    if (!methodText.isEmpty())
        return {};
    // Drops the caption's closing colon: "付款方式：" gives "付款方式不能为空，请重新选择！".
    return DropLastChar(methodCaption) + QStringLiteral("不能为空，请重新选择！");
}

QString OldestPendingChargeCode(const ChargeOrderKind &kind, int billId)
{
    MemTable pending;
    // For the receipts of order 57 this reads "billstate=0 and referbilltype=2 and
    // referbillid=57". The kind is needed beside the id because sales and outsourcing orders are
    // selected by separate keys, saleid and outid.
    const QString condition = QStringLiteral("billstate=0 and referbilltype=%1 and referbillid=%2")
                                  .arg(kind.billKind + ChargeKind::Receipt)
                                  .arg(billId);
    LoadPagedData(&pending, PagedMode::AllRows, ChargeTable, QStringLiteral("billcode"),
                  QStringLiteral("chargeid asc"), false, ChargeKeyColumn, 1, condition);
    // The rows are sorted by ascending chargeid, so row 0 is the oldest. An inactive table gives
    // the same empty answer as one without rows.
    if (!pending.isActive() || pending.recordCount() == 0)
        return {};
    return pending.textAt(0, 0);
}

QString PendingChargeText(const QString &billCode)
{
    // The text says the number has been copied, but nothing is copied here; that is left to
    // whoever shows it.
    return QStringLiteral("请先在收付款查询中审核单号【") + billCode + QStringLiteral("】,已复制！");
}

double ChargeReceivedAmount(double factamt, double balance)
{
    // With factamt 1000 and balance 250.5 the result is 749.5. Rounding the difference drops the
    // tiny remainders of floating-point subtraction.
    return RoundStoredAmount(factamt - balance);
}

ChargeEdit1Load LoadChargeEdit1Data(const ChargeOrderKind &kind, int billId, int openMode, int chargeId)
{
    ChargeEdit1Load load;
    const bool receipt = kind.billKind == 0;
    const QString key = receipt ? QStringLiteral("saleid") : QStringLiteral("outid");
    LoadPagedData(&load.order, PagedMode::AllRows, receipt ? SaleSelectFrom : OutSelectFrom,
                  receipt ? SaleSelectFields : OutSelectFields, key + QStringLiteral(" asc"), false, key,
                  1, key + QLatin1Char('=') + QString::number(billId));
    // In add mode charge stays without rows, and ChargeRowText then gives empty texts for its
    // fields.
    if (openMode != 0)
        LoadPagedData(&load.charge, PagedMode::AllRows, ChargeSelectFrom, ChargeSelectFields,
                      QStringLiteral("chargeid asc"), false, ChargeKeyColumn, 1,
                      QStringLiteral("chargeid=") + QString::number(chargeId));
    LoadPrintStyleChoices(&load.printStyles, {kind.printKind});
    return load;
}

ChargeEdit2Load LoadChargeEdit2Data(const ChargeOrderKind &kind, int openMode, int chargeId)
{
    ChargeEdit2Load load;
    // Drawn by the same rule number that BuildChargeRequest later puts into the insert. A
    // modification draws none and takes its number from the loaded row.
    if (openMode == 0)
        load.billCode = NewBillCode(kind.rule);
    else
        LoadPagedData(&load.charge, PagedMode::AllRows, ChargeSelectFrom, ChargeSelectFields,
                      QStringLiteral("chargeid asc"), false, ChargeKeyColumn, 1,
                      QStringLiteral("chargeid=") + QString::number(chargeId));
    LoadPrintStyleChoices(&load.printStyles, {kind.printKind});
    return load;
}

QHash<QString, QString> StoredVoucherTexts(const ChargeSaveSnapshot &s, const QString &billCode)
{
    // The keys must be the column names ChangedColumns looks up. One left out would read as empty,
    // and the next save would rewrite that column although nobody touched it.
    QHash<QString, QString> row{{QStringLiteral("billdate"), SqlDateText(s.billDate)},
                                {QStringLiteral("billcode"), billCode},
                                {QStringLiteral("op_name"), s.operatorName},
                                {QStringLiteral("billtype"), Bare(s.billType)},
                                {QStringLiteral("referbilltype"), Bare(s.billType)},
                                {QStringLiteral("billstate"), QStringLiteral("0")},
                                {QStringLiteral("jskm_name"), s.itemName},
                                {QStringLiteral("skr_name"), s.receiver},
                                {QStringLiteral("skfs_name"), s.method},
                                {QStringLiteral("fplb_name"), s.invoiceKind},
                                {QStringLiteral("fplb_no"), s.invoiceNo},
                                {QStringLiteral("m_remark"), s.remark}};
    // The amount as the box held it, so that the box unchanged compares equal.
    row.insert(AmountColumnOf(s.billType), s.amountText);
    // 1 - billType names the other side: an income voucher (0) gets f_amt "0", an expense voucher
    // (1) gets s_amt "0", just as AddAmountColumns inserted them.
    row.insert(AmountColumnOf(1 - s.billType), QStringLiteral("0"));
    return row;
}
