/*
 * Runs the window that enters or modifies one voucher not tied to an order; the base TChargeEditor
 * supplies the common boxes, the save worker and the unsaved-work check. The first show sets the
 * captions of the kind and starts an opening worker, whose data one of two fill methods puts into
 * the boxes. A completed fill takes the box texts as the baseline for later comparison. Save
 * freezes the boxes into a snapshot for the base, which calls ChargeSaveReturned afterwards.
 * OpenMode, ChargeId and FDM_Master1 are the shared state: once a new row is stored, they turn the
 * window from adding to modifying.
 */
#include "charges/AC_ChargeEdit2.h"

#include "documents/BillBoxes.h"
#include "documents/DocumentSave.h"
#include "organisation/AA_OneQuery.h"
#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// A one-row table of texts, as a loaded row reads.
MemTable RowOfTexts(const QHash<QString, QString> &texts)
{
    MemTable t;
    QStringList fields = texts.keys();
    // QHash gives its keys in no fixed order; sorting them gives the row the same field order each
    // time.
    fields.sort();
    for (const QString &f : fields)
        t.addField(f, MemFieldType::Text);
    t.open();
    t.append();
    for (const QString &f : fields)
        t.setValue(f, texts.value(f));
    t.post();
    return t;
}
} // namespace

TFrm_AC_ChargeEdit2::TFrm_AC_ChargeEdit2(QWidget *parent)
    : TChargeEditor(parent)
    , FDM_Master1(QStringLiteral("FDM_Master1"))
{
    setObjectName(QStringLiteral("Frm_AC_ChargeEdit2"));
    setWindowTitle(QStringLiteral("收入单"));
    auto label = [this](const char *name, const QString &text) { return MakeCaption(name, text); };
    auto lineBox = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(50);
        return e;
    };
    Label23 = label("Label23", QStringLiteral("开单日期："));
    Label30 = label("Label30", QStringLiteral("单据编号："));
    Label3 = label("Label3", QStringLiteral("开单人："));
    Label11 = label("Label11", QStringLiteral("收款项目："));
    Label27 = label("Label27", QStringLiteral("收款金额："));
    Label2 = label("Label2", QStringLiteral("收款人："));
    Label28 = label("Label28", QStringLiteral("收款方式："));
    Label31 = label("Label31", QStringLiteral("发票类别："));
    Label32 = label("Label32", QStringLiteral("发票号码："));
    Label34 = label("Label34", QStringLiteral("备注："));
    Edit1 = lineBox("Edit1");
    EditOP = lineBox("EditOP");
    EditOP->setReadOnly(true);
    Box_JSKM = MakePickerBox(this, "Box_JSKM");
    AID_Cmmon = new TActivityIndicator(this);
    AID_Cmmon->setObjectName(QStringLiteral("AID_Cmmon"));
    AID_Cmmon->setActive(false);

    // Three caption-and-box pairs a row, the remark over two rows, the indicator below it.
    auto *g = new QGridLayout;
    auto pair = [g](QLabel *l, QWidget *w, int row, int col) { AddCaptioned(g, l, w, row, col); };
    pair(Label23, DateTimePicker1, 0, 0);
    pair(Label30, Edit1, 0, 1);
    pair(Label3, EditOP, 0, 2);
    pair(Label11, Box_JSKM, 1, 0);
    pair(Label27, Edit13, 1, 1);
    pair(Label2, Box_SKR, 1, 2);
    pair(Label28, Box_SKFS, 2, 0);
    pair(Label31, Box_Invoice, 2, 1);
    pair(Label32, Edit14, 2, 2);
    g->addWidget(Label34, 3, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(cxRichEdit1, 3, 1, 2, 5);
    g->addWidget(AID_Cmmon, 5, 1, Qt::AlignLeft);
    // LayOutEditor counts the grid's columns to decide which ones stretch, so the grid must be
    // filled by now.
    LayOutEditor(g);
    resize(720, 280);

    // The item picker: the items of the voucher's side only.
    Box_JSKM->setPopupControl(PL_OneQuery);
    // The condition is built each time the list drops down, because BillType can be set after
    // construction: an expense voucher then asks for " typeflag=1".
    connect(Box_JSKM, &TDropDownBox::initPopup, this, [this] {
        PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery, Box_JSKM,
                        QStringLiteral("aa_chargeitem"), QStringLiteral("chargeitemid"), QStringLiteral("*"),
                        QStringLiteral("chargeitemid"), QStringLiteral(" typeflag=") + QString::number(kind().billKind));
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_AC_ChargeEdit2::BitBtn1Click);
    // EnterLinks is virtual and names boxes made above, so the chain can be installed only once
    // they exist.
    InstallEnterChain();
    // Tab follows the boxes as they stand, not the order they were made in.
    const QList<QWidget *> tabs = {DateTimePicker1, Edit1, EditOP, Box_JSKM, Edit13, Box_SKR, Box_SKFS,
                                   Box_Invoice, Edit14, cxRichEdit1, BoxPrintStyle, BitBtn1, BitBtn2, BitBtn3};
    for (int i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs.at(i), tabs.at(i + 1));
}

// Links each box to its successor: nine boxes give eight links, and Edit14 gets a ninth one to the
// buttons. The remark box is left out, so Enter there still starts a new line.
QList<EnterLink> TFrm_AC_ChargeEdit2::EnterLinks() const
{
    const QList<QWidget *> chain = {DateTimePicker1, Edit1,  EditOP,      Box_JSKM, Edit13,
                                    Box_SKR,         Box_SKFS, Box_Invoice, Edit14};
    QList<EnterLink> links;
    for (int i = 0; i + 1 < chain.size(); ++i)
        links.append(EnterLink{chain.at(i), chain.at(i + 1), nullptr});
    links.append(EnterLink{Edit14, BitBtn1, BitBtn3});
    return links;
}

void TFrm_AC_ChargeEdit2::showEvent(QShowEvent *event)
{
    TChargeEditor::showEvent(event);
    // A show event comes whenever the window reappears; running FormShow again would reload the
    // boxes over what was typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_AC_ChargeEdit2::FormShow()
{
    const ChargeOrderKind k = kind();
    setWindowTitle(k.caption);
    // The constructor already wrote the income captions, so only the expense kind has to replace
    // them.
    if (k.billKind == 1) {
        Label11->setText(QStringLiteral("付款项目："));
        Label27->setText(QStringLiteral("付款金额："));
        Label2->setText(QStringLiteral("付款人："));
        Label28->setText(QStringLiteral("付款方式："));
    }
    StaffCondition = ChargeStaffCondition(k.billKind);
    ApplyChargeEdit2Settings();
}

void TFrm_AC_ChargeEdit2::ApplyChargeEdit2Settings()
{
    ApplyBillBoxSettings(DateTimePicker1, Label23, Edit1, Label30);
    if (OpenMode == 0) {
        // A key left here would pass for a stored voucher: Print would be enabled and the save
        // snapshot would carry it.
        ChargeId = 0;
        StartChargeEdit2NewNumber();
    } else {
        StartChargeEdit2Load();
    }
}

// Kind, mode and key are copied before the worker starts, so the load uses the values of that
// moment instead of reading the window's fields. Only the fill and the focus, which touch the
// boxes, go through SyncStep.
void TFrm_AC_ChargeEdit2::StartOpeningWorker(void (TFrm_AC_ChargeEdit2::*fill)(ChargeEdit2Load &))
{
    const ChargeOrderKind k = kind();
    const int openMode = OpenMode, chargeId = ChargeId;
    TActivityIndicator *indicator = AID_Cmmon;
    // The window stays usable meanwhile; the fill overwrites what it sets.
    RunWorker(this, [this, k, openMode, chargeId, indicator, fill] {
        WorkBehindIndicator(indicator, [&] {
            ChargeEdit2Load load = LoadChargeEdit2Data(k, openMode, chargeId);
            SyncStep([&] { (this->*fill)(load); });
        });
        SyncStep([this] { FocusAmount(2); });
    });
}

void TFrm_AC_ChargeEdit2::StartChargeEdit2NewNumber()
{
    StartOpeningWorker(&TFrm_AC_ChargeEdit2::FillChargeEdit2NewVoucher);
}

void TFrm_AC_ChargeEdit2::StartChargeEdit2Load()
{
    // Nothing to save until the row has shown whether it may be changed.
    BitBtn1->setEnabled(false);
    StartOpeningWorker(&TFrm_AC_ChargeEdit2::FillChargeEdit2Controls);
}

void TFrm_AC_ChargeEdit2::FillChargeEdit2NewVoucher(ChargeEdit2Load &load)
{
    const bool income = kind().billKind == 0;
    // Kept so that TakeSaveSnapshot can tell an untouched proposal from a number typed over it.
    m_shownCode = load.billCode;
    DateTimePicker1->setDate(Prompts::today());
    Edit1->setText(load.billCode);
    EditOP->setText(CurOperatorName);
    Edit13->setText(QStringLiteral("0"));
    Box_SKFS->setText(DefaultChargeType);
    Box_JSKM->setText(income ? DefaultIncomeItem : DefaultExpenseItem);
    Box_SKR->setText(income ? DefaultReceiver : DefaultPayer);
    Box_Invoice->setText(DefaultInvoiceType);
    Edit14->clear();
    cxRichEdit1->clear();
    // The key was cleared before this load began, so Print stays off until a save has stored a
    // row.
    BitBtn2->setEnabled(ChargeId != 0);
    FillPrintStyles(load.printStyles);
    // Comes last, so the defaults belong to the baseline and closing an untouched window asks
    // nothing.
    TakeFilledTexts();
}

void TFrm_AC_ChargeEdit2::FillChargeEdit2Controls(ChargeEdit2Load &load)
{
    if (OpenMode == 0)
        return;
    FDM_Master1.assign(std::move(load.charge));
    const MemTable &c = FDM_Master1;
    auto text = [&c](const char *field) { return ChargeRowText(c, QLatin1String(field)); };
    // Only the date part is parsed: "2024-03-05 14:20:00" is cut to "2024-03-05".
    DateTimePicker1->setDate(QDate::fromString(text("billdate").left(10), QStringLiteral("yyyy-MM-dd")));
    Edit1->setText(text("billcode"));
    EditOP->setText(text("op_name"));
    Box_JSKM->setText(text("jskm_name"));
    Edit13->setText(ChargeRowText(c, kind().amountColumn));
    Box_SKR->setText(text("skr_name"));
    Box_SKFS->setText(text("skfs_name"));
    Box_Invoice->setText(text("fplb_name"));
    Edit14->setText(text("fplb_no"));
    cxRichEdit1->setPlainText(text("m_remark"));
    // Save opens only for a row that was found, is still unaudited and was not opened as
    // view-only. Enabling the button sends the change event by which the base unlocks the boxes;
    // otherwise they stay locked as StartChargeEdit2Load left them.
    BitBtn1->setEnabled(ViewOnly == 0 && c.recordCount() > 0 && text("billstate") == QStringLiteral("0"));
    BitBtn2->setEnabled(true);
    FillPrintStyles(load.printStyles);
    TakeFilledTexts();
}

void TFrm_AC_ChargeEdit2::FocusAmount(int mode)
{
    if (mode == 2)
        FocusAmountBox();
}

void TFrm_AC_ChargeEdit2::BitBtn1Click()
{
    if (SaveUnderWay())
        return;
    const ChargeOrderKind k = kind();
    // This snapshot serves only to learn whether a save would change anything, which the right
    // check takes as an input. It is separate from the one that gets saved.
    const QString refusal = ChargeSaveRightRefusal(k, OpenMode, ChargeSaveChangesNothing(TakeSaveSnapshot(), true));
    if (!refusal.isEmpty()) {
        ShowInfoBox(refusal, this);
        return;
    }
    if (const QString missing = ChargeMethodRefusal(Box_SKFS->text(), Label28->text()); !missing.isEmpty()) {
        ShowInfoBox(missing, this, Box_SKFS);
        return;
    }
    // The box is rewritten first and the second snapshot taken after it, so the saver gets the
    // normalised amount that the operator sees.
    NormalizeAmountText(Edit13);
    StartChargeSave(SaveChargeVoucher, TakeSaveSnapshot());
}

QStringList TFrm_AC_ChargeEdit2::TypedTexts() const
{
    // Number and item join the base's texts, so changing either counts as unsaved work. EditOP is
    // left out because nobody can type in it.
    return TChargeEditor::TypedTexts() << Edit1->text() << Box_JSKM->text();
}

QList<QWidget *> TFrm_AC_ChargeEdit2::TypedBoxes() const
{
    // Keep this in step with TypedTexts: a box whose text is compared must also be locked when
    // Save is disabled.
    return TChargeEditor::TypedBoxes() << Edit1 << Box_JSKM;
}

ChargeSaveSnapshot TFrm_AC_ChargeEdit2::TakeSaveSnapshot() const
{
    ChargeSaveSnapshot s = CommonSnapshot();
    s.billType = kind().billKind;
    s.itemName = Box_JSKM->text();
    s.billCode = Edit1->text();
    // A proposed number another document took meanwhile is drawn afresh; a typed one is not.
    s.billCodeShown = !s.billCode.isEmpty() && s.billCode == m_shownCode;
    // A voucher being added has no stored row yet. When modifying, these texts also give
    // ChargeSaveReturned the number to put back into an emptied box.
    if (OpenMode != 0)
        s.stored = StoredRowTexts(FDM_Master1);
    return s;
}

// The base calls this after taking over the returned key and before taking a new baseline, so
// texts set here do not count as unsaved work.
void TFrm_AC_ChargeEdit2::ChargeSaveReturned(const ChargeSaveSnapshot &snapshot, const ChargeSaveOutcome &outcome)
{
    if (snapshot.openMode != 0) {
        // An emptied number box kept the stored number: the box shows it again.
        if (snapshot.billCode.isEmpty())
            Edit1->setText(snapshot.stored.value(QStringLiteral("billcode")));
        return;
    }
    // Key 0 means that no row was inserted: the window stays in add mode and Save can be tried
    // again.
    if (outcome.chargeId == 0)
        return;
    // From now on the window edits the voucher it stored: a further Save updates it (after a
    // refused audit) instead of inserting a second one under the same number.
    OpenMode = 1;
    // The stored number can differ from the proposed one when that had to be drawn afresh.
    Edit1->setText(outcome.billCode);
    // Later snapshots read their stored texts from this row, so it must hold what was just saved.
    FDM_Master1.assign(RowOfTexts(StoredVoucherTexts(snapshot, outcome.billCode)));
}
