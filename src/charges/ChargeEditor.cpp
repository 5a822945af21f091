/*
 * Holds what the charge editing windows have in common: the shared boxes, their pickers, the print
 * style, the save run and the question before unsaved work is lost. A derived window makes its own
 * boxes, lays out a grid through LayOutEditor and extends the virtual lists of texts, boxes and
 * Enter links. Saving goes from StartChargeSave through a worker to FinishChargeSave, which stores
 * the key, lets the derived window react and then renews the baseline. The enabled state of
 * BitBtn1 drives the rest: when it changes, the typed boxes are locked or unlocked with it, and
 * without it nothing counts as unsaved.
 */
#include "charges/ChargeEditor.h"

#include "documents/BillBoxes.h"
#include "documents/BillPrint.h"
#include "documents/DocumentSave.h"
#include "documents/PrintKinds.h"
#include "organisation/AA_OneQuery.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "shared/AA_TwoQuery.h"
#include "shared/AmountHelpers.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace {
constexpr int RemarkLength = 255;

QPushButton *Button(QWidget *owner, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

TChargeEditor::TChargeEditor(QWidget *parent)
    : QDialog(parent)
    , FDM_PrintFile(QStringLiteral("FDM_PrintFile"))
{
    Edit13 = new QLineEdit(this);
    Edit13->setObjectName(QStringLiteral("Edit13"));
    Edit13->setMaxLength(50);
    Box_SKR = MakePickerBox(this, "Box_SKR");
    Box_SKFS = MakePickerBox(this, "Box_SKFS");
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDate(Prompts::today());
    Box_Invoice = MakePickerBox(this, "Box_Invoice");
    Edit14 = new QLineEdit(this);
    Edit14->setObjectName(QStringLiteral("Edit14"));
    Edit14->setMaxLength(50);
    cxRichEdit1 = new QPlainTextEdit(this);
    cxRichEdit1->setObjectName(QStringLiteral("cxRichEdit1"));
    cxRichEdit1->setTabChangesFocus(true);
    cxRichEdit1->setFixedHeight(cxRichEdit1->fontMetrics().lineSpacing() * 2 + 12);
    connect(cxRichEdit1, &QPlainTextEdit::textChanged, this, [this] {
        // The box holds at most 255 characters, as the column does.
        const QString text = cxRichEdit1->toPlainText();
        if (text.size() > RemarkLength) {
            // setPlainText emits textChanged again, but the nested call finds 255 characters and
            // stops. It also puts the caret at the start, hence the move to the end: of 260 pasted
            // characters the first 255 stay, with the caret behind them.
            cxRichEdit1->setPlainText(text.left(RemarkLength));
            cxRichEdit1->moveCursor(QTextCursor::End);
        }
    });

    Label35 = MakeCaption("Label35", QStringLiteral("打印样式："));
    BoxPrintStyle = new QComboBox(this);
    BoxPrintStyle->setObjectName(QStringLiteral("BoxPrintStyle"));
    BoxPrintStyle->setMaxVisibleItems(50);
    BoxPrintStyle->setMinimumWidth(160);
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("保存(&S)"));
    BitBtn2 = Button(this, "BitBtn2", QStringLiteral("打印(&P)"));
    BitBtn3 = Button(this, "BitBtn3", QStringLiteral("退出(&C)"));
    BitBtn2->setEnabled(false);
    // Lets eventFilter see each change of the button's enabled state, which the lock of the boxes
    // follows.
    BitBtn1->installEventFilter(this);
    connect(BitBtn2, &QPushButton::clicked, this, &TChargeEditor::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);

    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery;
    Frm_AA_OneQuery1->setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
    PL_OneQuery = PickerPanel(this, "PL_OneQuery", 300, Frm_AA_OneQuery1);
    Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery;
    Frm_AA_TwoQuery1->setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
    PL_TwoQuery = PickerPanel(this, "PL_TwoQuery", TwoQueryPopupWidth(false, QStringLiteral("aa_staff")),
                              Frm_AA_TwoQuery1);
    // Needs both picker panels, so it comes after they are made.
    InstallPickers();
}

TChargeEditor::~TChargeEditor() = default;

TDropDownBox *TChargeEditor::MakePickerBox(QWidget *owner, const char *name)
{
    auto *b = new TDropDownBox(owner);
    b->setObjectName(QLatin1String(name));
    b->setTextEditable(false);
    b->setOpensOnDown(true);
    b->setPlaceholderText(ChargePickerHint);
    b->setToolTip(ChargePickerHint);
    return b;
}

QLabel *TChargeEditor::MakeCaption(const char *name, const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Each caption-and-box pair takes two grid columns: pair 2 puts its caption in column 4 and its
// box in column 5. The span widens the box only and counts grid columns, not pairs.
void TChargeEditor::AddCaptioned(QGridLayout *grid, QLabel *caption, QWidget *box, int row, int column, int span)
{
    grid->addWidget(caption, row, column * 2);
    grid->addWidget(box, row, column * 2 + 1, 1, span);
}

void TChargeEditor::LayOutEditor(QGridLayout *boxes)
{
    // Boxes stand in the odd columns, so only these grow with the window while the captions keep
    // their width.
    for (int c = 1; c < boxes->columnCount(); c += 2)
        boxes->setColumnStretch(c, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label35);
    bottom->addWidget(BoxPrintStyle);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(boxes);
    main->addStretch(1);
    main->addLayout(bottom);
}

void TChargeEditor::AskAuditAfterSave()
{
    // Without the audit right the question is not asked and the result is 0, so an answer from an
    // earlier save never carries over.
    AuditAfterSave = HasRight(kind().auditRight) && Prompts::question(this, AuditQuestionText, QStringLiteral("询问"))
                         ? 1
                         : 0;
}

void TChargeEditor::BitBtn2Click()
{
    const QString refusal = ChargePrintRightRefusal(kind());
    if (!refusal.isEmpty()) {
        ShowInfoBox(refusal, this);
        return;
    }
    PrintCharge();
}

void TChargeEditor::InstallPickers()
{
    // Each drop-down prepares its picker afresh, in box mode.
    Box_SKR->setPopupControl(PL_TwoQuery);
    // StaffCondition is read when the list drops down, so a value set after construction still
    // applies.
    connect(Box_SKR, &TDropDownBox::initPopup, this, [this] {
        PrepareTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_TwoQuery, Box_SKR,
                        nullptr, nullptr, nullptr, nullptr, QStringLiteral("aa_staff"),
                        QStringLiteral("staffid"), QStringLiteral("staffid,tablecode,name,department_name"),
                        QStringLiteral("staffid"), StaffCondition);
    });
    const QList<std::tuple<TDropDownBox *, QString, QString>> oneColumn = {
        {Box_SKFS, QStringLiteral("aa_chargetype"), QStringLiteral("chargetypeid")},
        {Box_Invoice, QStringLiteral("aa_invoice"), QStringLiteral("invoiceid")}};
    for (const auto &[box, table, key] : oneColumn) {
        box->setPopupControl(PL_OneQuery);
        // The lambda copies box, table and key, because the loop variables are gone by the time a
        // list drops down.
        connect(box, &TDropDownBox::initPopup, this, [this, box, table, key] {
            PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery, box,
                            table, key, QStringLiteral("*"), key, QString());
        });
    }
}

// To be called from the derived constructor: during the base constructor the virtual EnterLinks
// would not yet reach the derived override.
void TChargeEditor::InstallEnterChain()
{
    for (const EnterLink &link : EnterLinks())
        link.control->installEventFilter(this);
}

bool TChargeEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here and goes on to the Enter chain and the dialog as usual.
    if (watched == BitBtn1 && event->type() == QEvent::EnabledChange)
        FollowSaveButton();
    if (FollowEnterChain(watched, event, EnterLinks()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TChargeEditor::ShowWait(bool show, const QString &text, int mode)
{
    ShowWaitStep(this, show, text);
    // Only mode 1 moves the focus when the wait ends; a save passes 0 and leaves the focus to the
    // message or the buttons.
    if (!show && mode == 1)
        FocusAmountBox();
}

void TChargeEditor::FocusAmountBox()
{
    // A disabled window cannot take the focus, so the request is dropped rather than kept for
    // later.
    if (!isEnabled())
        return;
    // Selected, as a box entered by Tab: the digits typed next are the amount, not a tail of
    // the proposed one.
    Edit13->setFocus(Qt::OtherFocusReason);
    Edit13->selectAll();
}

void TChargeEditor::ShowSaveMessage(const QString &text)
{
    ShowInfoBox(text, this);
}

// Disabling Save also locks the typed boxes, by way of eventFilter and FollowSaveButton, so a
// finished voucher can be printed but no longer changed here.
void TChargeEditor::ShowSavedState()
{
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(true);
}

void TChargeEditor::FillPrintStyles(MemTable &styles)
{
    // The table is moved on, so the caller must not read its styles afterwards.
    ShowPrintStyleChoices(BoxPrintStyle, FDM_PrintFile, std::move(styles));
}

int TChargeEditor::SelectedPrintStyleId() const
{
    return ChosenPrintStyleId(BoxPrintStyle);
}

void TChargeEditor::PrintCharge()
{
    const int style = SelectedPrintStyleId();
    // With no style chosen the id is not positive and nothing is printed.
    if (style > 0)
        PrintBill(0, ChargeId, QString(), nullptr, 0, style, this);
}

QString TChargeEditor::RemarkText() const
{
    return cxRichEdit1->toPlainText().left(RemarkLength);
}

// Reads the boxes into plain values before the worker starts, so the save does not depend on the
// widgets. Derived windows add their own fields to the result.
ChargeSaveSnapshot TChargeEditor::CommonSnapshot() const
{
    ChargeSaveSnapshot s;
    s.openMode = OpenMode;
    s.chargeId = ChargeId;
    s.billDate = DateTimePicker1->date();
    s.amountText = Edit13->text();
    s.receiver = Box_SKR->text();
    s.method = Box_SKFS->text();
    s.invoiceKind = Box_Invoice->text();
    s.invoiceNo = Edit14->text();
    s.remark = RemarkText();
    s.operatorName = CurOperatorName;
    s.amountUnit = AmountUnit;
    return s;
}

void TChargeEditor::StartChargeSave(ChargeSaver saver, const ChargeSaveSnapshot &snapshot)
{
    // Set before the audit question, so from here until FinishChargeSave the window reports no
    // unsaved work.
    m_saving = true;
    AskAuditAfterSave();
    const bool audit = AuditAfterSave == 1;
    RunWorker(this, [this, saver, snapshot, audit] {
        ChargeSaveOutcome outcome;
        // Preset to a failure that keeps the present key: unless RunChargeSave delivers an
        // outcome, the operator sees the failure text and ChargeId stays as it was.
        outcome.chargeId = snapshot.chargeId;
        outcome.answer = ChargeSaveFailedText;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, 0); },
                       WaitTextSaving, [&] { outcome = RunChargeSave(saver, snapshot, audit); });
        SyncStep([&] { FinishChargeSave(outcome, snapshot); });
    });
}

void TChargeEditor::ChargeSaveReturned(const ChargeSaveSnapshot &, const ChargeSaveOutcome &)
{
}

void TChargeEditor::FinishChargeSave(const ChargeSaveOutcome &outcome, const ChargeSaveSnapshot &snapshot)
{
    m_saving = false;
    // A new row whose audit was refused keeps its key: Print and a second save see it.
    ChargeId = outcome.chargeId;
    // Comes before TakeFilledTexts, so a number the derived window writes back is part of the new
    // baseline.
    ChargeSaveReturned(snapshot, outcome);
    if (!outcome.saved()) {
        // Stored, its audit refused: what is shown is what is stored, nothing is left to lose.
        if (outcome.stored)
            TakeFilledTexts();
        ShowSaveMessage(outcome.answer);
        return;
    }
    Saved = true;
    ShowSavedState();
    TakeFilledTexts();
}

QStringList TChargeEditor::TypedTexts() const
{
    // The amount is compared in the form ComparableAmountText gives, not as typed. The order of
    // the list matters, since HasUnsavedWork compares it entry by entry with the baseline.
    return {DateTimePicker1->date().toString(Qt::ISODate), ComparableAmountText(Edit13->text()), Box_SKR->text(),
            Box_SKFS->text(), Box_Invoice->text(), Edit14->text(), RemarkText()};
}

QList<QWidget *> TChargeEditor::TypedBoxes() const
{
    return {Edit13, Box_SKR, Box_SKFS, DateTimePicker1, Box_Invoice, Edit14, cxRichEdit1};
}

void TChargeEditor::FollowSaveButton()
{
    // Enabled by itself: the window's own lock while it waits changes nothing here.
    m_boxesLock.setLocked(!BitBtn1->isEnabledTo(this), TypedBoxes());
}

void TChargeEditor::TakeFilledTexts()
{
    m_filledTexts = TypedTexts();
}

// Before the first fill there is no baseline and so nothing to lose. With Save disabled the texts
// could not be stored anyway, and while a save runs they are already in its snapshot.
bool TChargeEditor::HasUnsavedWork() const
{
    return m_filledTexts && BitBtn1->isEnabled() && !m_saving && TypedTexts() != *m_filledTexts;
}

// Escape, the exit button and the window's close box all end here, as QDialog's close handling
// calls reject. Returning early leaves the window visible, which makes Qt ignore the close.
void TChargeEditor::reject()
{
    if (HasUnsavedWork() && !AskDiscardUnsaved(this))
        return;
    QDialog::reject();
}
