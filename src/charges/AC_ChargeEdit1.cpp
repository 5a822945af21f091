/*
 * Builds and runs the dialog that enters one charge against one order. The constructor lays out
 * the boxes, and the first show sets the captions for the kind and starts a worker that loads the
 * order and, in modify mode, the stored charge. The fill moves both into FDM_Master1 and
 * FDM_Master2 and decides whether saving is enabled. A click on BitBtn1 runs the checks and hands
 * a snapshot of the boxes to the save worker. BillKind, BillId, OpenMode and ChargeId must be set
 * before the first show, because the load reads them there.
 */
#include "charges/AC_ChargeEdit1.h"
#include "charges/AC_ChargeEdit2.h"

#include "documents/BillBoxes.h"
#include "documents/DocumentSave.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shell/WindowOpeners.h"
#include "shared/Workers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// font() gives a read-only reference, so a copy is changed and set back, which keeps the family
// and size the widget already had.
void SetBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// Reads through ChargeRowText, as the text boxes do, so figures and texts come from the same row
// by the same path.
double FieldNumber(const MemTable &t, const QString &field)
{
    return NumberOrZero(ChargeRowText(t, field));
}
} // namespace

// The captions set here are those of a receipt. BillKind still has its default at this point,
// since an opener passes only the parent, so the payment wording has to wait for FormShow. Edit13,
// Box_SKR, cxRichEdit1 and the other entry boxes are used here without being made, so the base
// constructor must have created them.
TFrm_AC_ChargeEdit1::TFrm_AC_ChargeEdit1(QWidget *parent)
    : TChargeEditor(parent)
    , FDM_Master1(QStringLiteral("FDM_Master1"))
    , FDM_Master2(QStringLiteral("FDM_Master2"))
{
    setObjectName(QStringLiteral("Frm_AC_ChargeEdit1"));
    setWindowTitle(QStringLiteral("业务收款"));
    auto label = [this](const char *name, const QString &text) { return MakeCaption(name, text); };
    // Read-only rather than disabled: the text can still be selected and copied, and the box can
    // take focus as a stop in the Enter chain.
    auto orderBox = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    Label7 = label("Label7", QStringLiteral("业务单号："));
    Label9 = label("Label9", QStringLiteral("客户名称："));
    Label11 = label("Label11", QStringLiteral("联系人："));
    Label12 = label("Label12", QStringLiteral("联系电话："));
    Label13 = label("Label13", QStringLiteral("地址："));
    Label15 = label("Label15", QStringLiteral("业务备注："));
    Label19 = label("Label19", QStringLiteral("业务金额："));
    Label20 = label("Label20", QStringLiteral("优惠金额："));
    Label21 = label("Label21", QStringLiteral("实际金额："));
    Label23 = label("Label23", QStringLiteral("预收金额："));
    Label24 = label("Label24", QStringLiteral("已收金额："));
    Label25 = label("Label25", QStringLiteral("应收金额："));
    Label27 = label("Label27", QStringLiteral("本次收款："));
    Label2 = label("Label2", QStringLiteral("收款人："));
    Label28 = label("Label28", QStringLiteral("收款方式："));
    Label29 = label("Label29", QStringLiteral("收款日期："));
    Label31 = label("Label31", QStringLiteral("发票类别："));
    Label32 = label("Label32", QStringLiteral("发票号码："));
    Label34 = label("Label34", QStringLiteral("收款备注："));
    Edit8 = orderBox("Edit8");
    Edit1 = orderBox("Edit1");
    Edit2 = orderBox("Edit2");
    Edit3 = orderBox("Edit3");
    Edit4 = orderBox("Edit4");
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setTabChangesFocus(true);
    // Borrows the maximum height of the charge's own remark box, so any limit on that box must be
    // set before this line.
    RichEdit1->setFixedHeight(cxRichEdit1->maximumHeight());
    Edit6 = orderBox("Edit6");
    Edit7 = orderBox("Edit7");
    Edit9 = orderBox("Edit9");
    Edit10 = orderBox("Edit10");
    Edit11 = orderBox("Edit11");
    Edit12 = orderBox("Edit12");

    // The order's captions grey, the due bold, the amount red and bold.
    for (QLabel *l : {Label7, Label9, Label11, Label12, Label13, Label15, Label19, Label20, Label21,
                      Label23, Label24, Label25})
        SetTextColor(l, QPalette::WindowText, GreyText);
    SetBold(Label25);
    SetBold(Edit12);
    SetTextColor(Label27, QPalette::WindowText, Qt::red);
    SetTextColor(Edit13, QPalette::Text, Qt::red);
    SetBold(Label27);
    SetBold(Edit13);

    auto *g = new QGridLayout;
    // The column counts caption-and-box pairs, 0 to 2 in a row. The span widens the box: 3 for the
    // name beside one other pair, 5 for a remark that has the row to itself.
    auto pair = [g](QLabel *l, QWidget *w, int row, int col, int span = 1) { AddCaptioned(g, l, w, row, col, span); };
    pair(Label7, Edit8, 0, 0);
    pair(Label9, Edit1, 0, 1, 3);
    pair(Label11, Edit2, 1, 0);
    pair(Label12, Edit3, 1, 1);
    pair(Label13, Edit4, 1, 2);
    pair(Label15, RichEdit1, 2, 0, 5);
    pair(Label19, Edit6, 3, 0);
    pair(Label20, Edit7, 3, 1);
    pair(Label21, Edit9, 3, 2);
    pair(Label23, Edit10, 4, 0);
    pair(Label24, Edit11, 4, 1);
    pair(Label25, Edit12, 4, 2);
    pair(Label27, Edit13, 5, 0);
    pair(Label2, Box_SKR, 5, 1);
    pair(Label28, Box_SKFS, 5, 2);
    pair(Label29, DateTimePicker1, 6, 0);
    pair(Label31, Box_Invoice, 6, 1);
    pair(Label32, Edit14, 6, 2);
    pair(Label34, cxRichEdit1, 7, 0, 5);
    LayOutEditor(g);
    resize(760, 420);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_AC_ChargeEdit1::BitBtn1Click);
    // Stays at the end, when the boxes named in EnterLinks exist and the virtual call can reach
    // this class's override; from the base constructor it could not.
    InstallEnterChain();
}

// Links each box to its right-hand neighbour in the list, so 18 boxes give 17 links, from Edit8 to
// Edit1 up to Edit14 to cxRichEdit1. The last box has no link onward, and the order's remark,
// RichEdit1, is left out. To move a stop, reorder the list.
QList<EnterLink> TFrm_AC_ChargeEdit1::EnterLinks() const
{
    const QList<QWidget *> chain = {Edit8, Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Edit9, Edit10,
                                    Edit11, Edit12, Edit13, Box_SKR, Box_SKFS, DateTimePicker1,
                                    Box_Invoice, Edit14, cxRichEdit1};
    QList<EnterLink> links;
    for (int i = 0; i + 1 < chain.size(); ++i)
        links.append(EnterLink{chain.at(i), chain.at(i + 1), nullptr});
    return links;
}

void TFrm_AC_ChargeEdit1::showEvent(QShowEvent *event)
{
    TChargeEditor::showEvent(event);
    // Qt sends a show event again when a hidden window reappears. Without the flag the load would
    // run a second time and overwrite what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Only a payment replaces captions; for example Label25 changes from 应收金额 to 应付金额. Captions
// missing from the list, such as Label11 and Label31, read the same for both kinds. Nothing
// restores the receipt wording, so BillKind must not change after this.
void TFrm_AC_ChargeEdit1::FormShow()
{
    const ChargeOrderKind k = kind();
    setWindowTitle(k.caption);
    if (k.billKind == 1) {
        const QList<std::pair<QLabel *, QString>> payment = {
            {Label7, QStringLiteral("外协单号：")},  {Label9, QStringLiteral("外协名称：")},
            {Label15, QStringLiteral("外协备注：")}, {Label19, QStringLiteral("外协金额：")},
            {Label23, QStringLiteral("预付金额：")}, {Label24, QStringLiteral("已付金额：")},
            {Label25, QStringLiteral("应付金额：")}, {Label27, QStringLiteral("本次付款：")},
            {Label2, QStringLiteral("付款人：")},    {Label28, QStringLiteral("付款方式：")},
            {Label29, QStringLiteral("付款日期：")}, {Label34, QStringLiteral("付款备注：")}};
        for (const auto &[l, text] : payment)
            l->setText(text);
    }
    StaffCondition = ChargeStaffCondition(k.billKind);
    StartChargeEdit1Load();
}

void TFrm_AC_ChargeEdit1::StartChargeEdit1Load()
{
    const ChargeOrderKind k = kind();
    ChargeItemName = k.caption;
    // Copied on the calling side and captured by value, so the load works with the values of this
    // moment and does not read the members while it runs.
    const int billId = BillId, openMode = OpenMode, chargeId = ChargeId;
    // Nothing to save until the fill has shown what may be saved.
    BitBtn1->setEnabled(false);
    RunWorker(this, [this, k, billId, openMode, chargeId] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, show ? 0 : 1); },
                       WaitTextLoading, [&] {
                           // The load result lives only inside this lambda and the fill takes it
                           // by reference, so the fill has to finish before the lambda ends.
                           // SyncStep carries the part that touches widgets.
                           ChargeEdit1Load load = LoadChargeEdit1Data(k, billId, openMode, chargeId);
                           SyncStep([&] { FillChargeEdit1Controls(load); });
                       });
    });
}

// Moves the two tables out of the load, so load.order and load.charge must not be read afterwards;
// the print styles are still used at the end. The order's boxes are filled in both modes, then
// OpenMode 0 proposes values for a new charge and other modes show the stored one.
void TFrm_AC_ChargeEdit1::FillChargeEdit1Controls(ChargeEdit1Load &load)
{
    FDM_Master1.assign(std::move(load.order));
    FDM_Master2.assign(std::move(load.charge));
    const MemTable &o = FDM_Master1;
    Edit8->setText(ChargeRowText(o, QStringLiteral("billcode")));
    Edit1->setText(ChargeRowText(o, QStringLiteral("by_companyname")));
    Edit2->setText(ChargeRowText(o, QStringLiteral("linkman")));
    Edit3->setText(ChargeRowText(o, QStringLiteral("phone")));
    Edit4->setText(ChargeRowText(o, QStringLiteral("adr")));
    RichEdit1->setPlainText(ChargeRowText(o, QStringLiteral("m_remark")));
    const double factamt = FieldNumber(o, QStringLiteral("factamt"));
    const double balance = FieldNumber(o, QStringLiteral("balance"));
    Edit6->setText(GeneralNumberText(FieldNumber(o, QStringLiteral("totalamt"))));
    Edit7->setText(GeneralNumberText(FieldNumber(o, QStringLiteral("discamt"))));
    Edit9->setText(GeneralNumberText(factamt));
    Edit10->setText(GeneralNumberText(FieldNumber(o, QStringLiteral("payamt"))));
    // The received amount is worked out from the actual amount and the open balance, not read from
    // a column of its own.
    Edit11->setText(GeneralNumberText(ChargeReceivedAmount(factamt, balance)));
    Edit12->setText(GeneralNumberText(RoundStoredAmount(balance)));
    CompanyId = ChargeRowText(o, QStringLiteral("companyid")).toInt();

    const ChargeOrderKind k = kind();
    if (OpenMode == 0) {
        // Copies the text of Edit12, which must be filled first, so an untouched proposal equals
        // the open balance exactly as shown.
        Edit13->setText(Edit12->text());
        // The order's own payment method wins; the default steps in only when the order has none.
        const QString method = ChargeRowText(o, QStringLiteral("skfs_name"));
        Box_SKFS->setText(method.isEmpty() ? DefaultChargeType : method);
        DateTimePicker1->setDate(Prompts::today());
        Box_SKR->setText(k.billKind == 0 ? DefaultReceiver : DefaultPayer);
        Box_Invoice->setText(DefaultInvoiceType);
        Edit14->clear();
        cxRichEdit1->clear();
        // Only an audited order takes a receipt or payment: a void one has no balance to lower.
        BitBtn1->setEnabled(o.recordCount() > 0 && ChargeRowText(o, QStringLiteral("billstate")) == QStringLiteral("1"));
        BitBtn2->setEnabled(ChargeId != 0);
    } else {
        const MemTable &c = FDM_Master2;
        Edit13->setText(ChargeRowText(c, k.amountColumn));
        // Keeps the date part only: "2021-06-15 10:00:00" is cut to "2021-06-15" before parsing.
        // An empty or differently shaped text gives an invalid date.
        DateTimePicker1->setDate(QDate::fromString(ChargeRowText(c, QStringLiteral("billdate")).left(10),
                                                   QStringLiteral("yyyy-MM-dd")));
        Box_SKR->setText(ChargeRowText(c, QStringLiteral("skr_name")));
        Box_SKFS->setText(ChargeRowText(c, QStringLiteral("skfs_name")));
        Box_Invoice->setText(ChargeRowText(c, QStringLiteral("fplb_name")));
        Edit14->setText(ChargeRowText(c, QStringLiteral("fplb_no")));
        cxRichEdit1->setPlainText(ChargeRowText(c, QStringLiteral("m_remark")));
        // A stored charge can be saved again only while its state is "0", whereas a new one needs
        // its order in state "1". A missing row leaves the button off.
        BitBtn1->setEnabled(c.recordCount() > 0 && ChargeRowText(c, QStringLiteral("billstate")) == QStringLiteral("0"));
        BitBtn2->setEnabled(true);
    }
    FillPrintStyles(load.printStyles);
    // Comes last, once the boxes hold their loaded texts.
    TakeFilledTexts();
}

// Runs the checks one after another; the first that refuses shows its message and returns, so the
// save worker starts only when all have passed.
void TFrm_AC_ChargeEdit1::BitBtn1Click()
{
    if (SaveUnderWay())
        return;
    const ChargeOrderKind k = kind();
    // The rights check is also told whether the boxes would change anything, which is why a
    // snapshot is taken this early.
    const QString refusal = ChargeSaveRightRefusal(k, OpenMode, ChargeSaveChangesNothing(TakeSaveSnapshot(), false));
    if (!refusal.isEmpty()) {
        ShowInfoBox(refusal, this);
        return;
    }
    // Label28 goes in with the values because its wording depends on the kind, 收款方式 or 付款方式.
    const ChargeCheck check = CheckChargeAmountAndMethod(
        k, {Edit13->text(), Edit12->text(), Box_SKFS->text(), Label28->text()});
    // The checked form of the amount is written back even when the check then refuses, and only if
    // it differs, so an unchanged box is left alone.
    if (Edit13->text() != check.amountText)
        Edit13->setText(check.amountText);
    if (!check.message.isEmpty()) {
        // An amount that is too high names the amount box to the message, any other refusal the
        // method box. The cast gives both branches one pointer type.
        ShowInfoBox(check.message, this, check.tooMuch ? static_cast<QWidget *>(Edit13) : Box_SKFS);
        return;
    }
    if (OpenMode == 0) {
        const QString pending = OldestPendingChargeCode(k, BillId);
        if (!pending.isEmpty()) {
            // Replaces the clipboard's content with the pending charge's code before the message
            // opens, so the user can paste it to find that charge.
            QGuiApplication::clipboard()->setText(pending);
            ShowInfoBox(PendingChargeText(pending), this);
            return;
        }
    }
    // A fresh snapshot is needed, since the amount may have been rewritten after the first one.
    StartChargeSave(SaveChargeAgainstOrder, TakeSaveSnapshot());
}

// Copies the texts and ids into a plain structure, on top of what the base class collects. The
// company and the contact details are those the load put in place, so a snapshot makes sense only
// after the fill.
ChargeSaveSnapshot TFrm_AC_ChargeEdit1::TakeSaveSnapshot() const
{
    ChargeSaveSnapshot s = CommonSnapshot();
    s.billType = kind().billKind;
    s.itemName = ChargeItemName;
    s.billId = BillId;
    s.companyId = CompanyId;
    s.orderCode = Edit8->text();
    s.linkman = Edit2->text();
    s.phone = Edit3->text();
    s.adr = Edit4->text();
    // Only modify mode has a stored row to pass along; a new charge leaves this part as
    // CommonSnapshot set it.
    if (OpenMode != 0)
        s.stored = StoredRowTexts(FDM_Master2);
    return s;
}

// Ties each class name to a function that makes a new dialog per call. The names are looked up as
// text, so they must match what callers ask for, and registration has to come before the first
// opening.
void RegisterChargeOpeners()
{
    RegisterModalOpener(QStringLiteral("TFrm_AC_ChargeEdit1"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_AC_ChargeEdit1(parent); });
    // The vouchers: the main window's "收入单" and "开支单", and the receipts-and-payments list.
    RegisterModalOpener(QStringLiteral("TFrm_AC_ChargeEdit2"),
                        [](QWidget *parent) -> QDialog * { return new TFrm_AC_ChargeEdit2(parent); });
}
