/*
 * Builds and runs the order editing frame: header boxes, an editable line grid, amounts and the
 * saving of a new or stored order. LoadBill starts one worker for the header (or a new number) and
 * another for the lines; their results reach the widgets through SyncStep, so either half may
 * arrive first. The lines live in FDM_Detail1, whose hooks compute amounts as lines are posted,
 * and commands go through Command, which posts an open line first. A save checks the order,
 * freezes it into a snapshot, stores it on a worker and ends in FinishBillSave, which closes an
 * edited order or loads the next new one. m_locked, m_saving and the two loaded-text snapshots
 * decide what may be changed and whether leaving loses work.
 */
#include "frames/OrderEditor.h"

#include "documents/BillBoxes.h"
#include "documents/PrintKinds.h"
#include "organisation/AA_OneQuery.h"
#include "platform/ActivityIndicator.h"
#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/FocusReturn.h"
#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "frames/DocumentGrids.h"
#include "frames/OrderLineComputation.h"
#include "frames/OrderSave.h"
#include "shared/AA_TwoQuery.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/EditorOpeners.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "partners/Clt_GoodsSel1.h"
#include "shell/ChildWindow.h"
#include "platform/EnterChain.h"
#include "documents/BillPrint.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString PopupHint = QStringLiteral("下拉选择");

// The host window the frame lives in (a child window or a dialog), else the frame itself.
QObject *HostFormOf(QWidget *frame)
{
    // The nearest matching ancestor wins, so a dialog opened inside a child window counts as its
    // own host. Workers are grouped under this object, and CloseHostForm closes it.
    for (QWidget *w = frame->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<TChildForm *>(w) || qobject_cast<QDialog *>(w))
            return w;
    }
    return frame;
}
} // namespace

// ---- Loads ----------------------------------------------------------------------------------

NewBillLoad LoadNewBill(const OrderEditorValues &values, int copyHeaderId)
{
    // Runs on a worker and touches no widget. With copyHeaderId 0 the copyHeader table stays
    // without rows, which CopyBillHeaderFromSource takes as nothing to copy.
    NewBillLoad load;
    load.code = NewBillCode(values.numberingRule);
    LoadPrintStyleChoices(&load.printStyles, {values.printKind});
    if (copyHeaderId > 0)
        LoadPagedData(&load.copyHeader, PagedMode::AllRowsCounted, values.headerFrom,
                      values.headerFields, values.keyField + QStringLiteral(" asc"), false,
                      values.keyField, 1, KeyCondition(values.keyField, copyHeaderId));
    return load;
}

// Reads with the same table expression and fields as the copied header in LoadNewBill, so
// ShowHeaderRow can show either one. An order that no longer exists gives a table without rows,
// and FillBillHeader then keeps the editor locked.
MemTable LoadBillHeaderRow(const OrderEditorValues &values, int billId)
{
    MemTable master(QStringLiteral("FDM_Master1"));
    LoadPagedData(&master, PagedMode::AllRowsCounted, values.headerFrom, values.headerFields,
                  values.keyField + QStringLiteral(" asc"), false, values.keyField, 1,
                  KeyCondition(values.keyField, billId));
    return master;
}

// LoadBillLinesData asks for typeflag 0 for the header's remark box and typeflag 1 for the remark
// column of the lines. Names whose useflag is not 0 are left out.
QStringList LoadRemarkNames(int typeflag)
{
    MemTable names;
    QStringList list;
    LoadPagedData(&names, PagedMode::AllRows, QStringLiteral("aa_remark a"), QStringLiteral("name"),
                  QStringLiteral("defaultflag asc,name asc"), false, QStringLiteral("remarkid"), 1,
                  QStringLiteral("useflag=0 and typeflag=%1").arg(typeflag));
    for (int r = 0; r < names.recordCount(); ++r)
        list << names.valueAt(r, 0).toString();
    return list;
}

// Gathers in one worker run what ApplyBillLines needs: columns, both remark lists, the order's
// lines and, for a copy, the source's lines. For a new order billId is 0 and the query still runs,
// because its table supplies the fields that typed and copied lines go into.
BillLinesLoad LoadBillLinesData(const OrderEditorValues &values, int billId, int copyLinesId)
{
    BillLinesLoad load;
    load.columns = LoadGridColumns(values.lineColumnSet, true);
    load.headerRemarks = LoadRemarkNames(0);
    load.lineRemarks = LoadRemarkNames(1);
    // Both queries share this order, so copied lines are appended in the sequence in which the
    // source order shows them.
    const QString order = QStringLiteral("tablecode asc");
    LoadPagedData(&load.lines, PagedMode::AllRowsCounted, values.lineFrom, values.lineFields, order,
                  false, values.lineKeyField, 1, KeyCondition(values.keyField, billId));
    if (copyLinesId > 0)
        LoadPagedData(&load.copyLines, PagedMode::AllRowsCounted, values.lineFrom, values.lineFields,
                      order, false, values.lineKeyField, 1, KeyCondition(values.keyField, copyLinesId));
    return load;
}

// Copies one line by field name, so the two tables need not have the same field order. N10Click
// passes the same table as source and target; that works because the new line goes to the end and
// sourceRow keeps its place. On false no new line stays behind, and refusal is filled only when
// the post was refused, not when the append failed.
bool AppendCopiedLine(MemTable &lines, const MemTable &source, int sourceRow,
                      const OrderEditorValues &values, QString *refusal)
{
    if (!lines.append())
        return false;
    for (int f = 0; f < lines.fieldCount(); ++f) {
        const MemField &field = lines.field(f);
        // The keys belong to the source line. Taking them over would make the new line pass for
        // the stored one, or for a line of another order.
        if (field.name.compare(values.keyField, Qt::CaseInsensitive) == 0
            || field.name.compare(values.lineKeyField, Qt::CaseInsensitive) == 0)
            continue;
        // A field the source lacks keeps the value that the append gave it.
        const int s = source.fieldIndex(field.name);
        if (s < 0)
            continue;
        const QVariant in = source.valueAt(sourceRow, s);
        QVariant out;
        switch (field.type) {
        case MemFieldType::Text:
            out = in.isNull() ? QVariant() : QVariant(in.toString());
            break;
        case MemFieldType::Date:
        case MemFieldType::DateTime:
        case MemFieldType::Timestamp:
            // Through its text; an empty text clears the field.
            out = in.toString().isEmpty() ? QVariant() : in;
            break;
        case MemFieldType::Boolean:
            out = in.toBool();
            break;
        case MemFieldType::Blob:
            out = in;
            break;
        default:
            // Number fields go through a double, so a null in the source becomes 0 in the copy,
            // while a null text stays null.
            out = in.toDouble();
            break;
        }
        // The new line is taken by no outsourcing order.
        if (field.name.compare(QStringLiteral("ot_flag"), Qt::CaseInsensitive) == 0)
            out = 0;
        lines.setValue(f, out);
    }
    if (!lines.post()) {
        if (refusal)
            *refusal = lines.refusal();
        // A refused post can leave the record open. Cancelling drops it, so that the next command
        // does not try to post the same refused line again.
        if (lines.isEditing())
            lines.cancel();
        return false;
    }
    return true;
}

// The new line is posted at once, so it is a real row before AddLine opens a cell in it. Asking to
// insert into an empty table appends instead, since there is no current line to go before.
bool AddDefaultLine(MemTable &lines, bool beforeCurrent)
{
    // An edit still open is posted first; if the table refuses it, nothing is added and that line
    // stays open for correction.
    if (lines.isEditing() && !lines.post())
        return false;
    // The line hooks give it its defaults.
    if (!(beforeCurrent && !lines.isEmpty() ? lines.insert() : lines.append()))
        return false;
    if (!lines.post()) {
        if (lines.isEditing())
            lines.cancel();
        return false;
    }
    return true;
}

// Expects rows in ascending order. The current line stays current when it survives: with 8 lines,
// current 4 and rows 1, 3 and 6, two rows lie before it, so it is found again at 4 - 2 = 2.
void DeleteLines(MemTable &lines, const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    const int current = lines.currentRow();
    const int before = int(std::count_if(rows.cbegin(), rows.cend(), [current](int r) { return r < current; }));
    // From the last, so that the rows before keep their places.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        if (lines.moveTo(*row))
            lines.deleteRecord();
    // If the current line itself was deleted, the one that moved into its place becomes current,
    // or the last line when it stood at the end. With no lines left the result is -1 and there is
    // nothing to move to.
    const int at = std::min(current - before, lines.recordCount() - 1);
    if (at >= 0)
        lines.moveTo(at);
}

// An open edit is dropped and not posted, since a line about to go has no need to pass the table's
// checks. The loop also stops when a deletion is refused, so it cannot run forever on a line that
// will not go.
void DeleteAllLines(MemTable &lines)
{
    if (lines.isEditing())
        lines.cancel();
    lines.disableControls();
    lines.first();
    while (lines.recordCount() > 0 && lines.deleteRecord()) {
    }
    lines.enableControls();
}

// ---- The frame ----------------------------------------------------------------------------

TOrderEditor::TOrderEditor(const OrderEditorValues &values, QWidget *owner)
    : QWidget(owner)
    , FDM_Master1(QStringLiteral("FDM_Master1"))
    , FDM_Detail1(QStringLiteral("FDM_Detail1"))
    , FDM_PrintFile(QStringLiteral("FDM_PrintFile"))
    , m_values(values)
{
    // The order matters: the line hooks, the footer filter and the label worker use controls that
    // BuildControls makes, and m_workerOwner has to be set before StartLabelLoad starts the first
    // worker.
    Changed = false;
    BuildControls();
    m_workerOwner = HostFormOf(this);
    InstallLineComputation();
    // The footer counts what the save stores: blank lines are left out, as the save leaves them.
    cxGDBTV_D1->setSummaryRowFilter([keys = LineKeyFields()](const MemTable &lines, int row) {
        return !IsBlankOrderLine(lines, row, keys);
    });
    ApplyGridStyles(cxGDBTV_D1);
    // The monitor reports on other windows' workers too, so the owner is compared before EndSave
    // looks at this editor's state.
    connect(Workers(), &WorkerMonitor::ownerIdle, this, [this](QObject *owner) {
        if (owner == m_workerOwner)
            EndSave();
    });
    StartLabelLoad();
}

// FDM_Detail1 is a member and is destroyed before the QWidget base deletes its children. Without
// this step the grid would outlive the table it points to.
TOrderEditor::~TOrderEditor()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_D1->setTable(nullptr);
}

// Controls are made before the steps that keep pointers to them: InstallPickers needs the boxes
// and both picker panels, BuildLineMenu needs the grid, and InstallEnterChain comes last because
// its links name boxes and buttons from the whole frame.
void TOrderEditor::BuildControls()
{
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    // Text cannot be typed into these boxes; it comes from a pick, a default or a loaded row. The
    // tag beside it holds an id.
    auto box = [this](const char *name) {
        auto *b = new TDropDownBox(this);
        b->setObjectName(QLatin1String(name));
        b->setTextEditable(false);
        b->setOpensOnDown(true);
        b->setPlaceholderText(PopupHint);
        return b;
    };
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Enter in a header box must not press a button of the host dialog.
        b->setAutoDefault(false);
        return b;
    };

    LB_BillTitle = new QLabel(m_values.title, this);
    LB_BillTitle->setObjectName(QStringLiteral("LB_BillTitle"));
    LB_BillTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = LB_BillTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    LB_BillTitle->setFont(titleFont);

    Label23 = label("Label23", QStringLiteral("开单日期："));
    Label30 = label("Label30", QStringLiteral("单据编号："));
    Label31 = label("Label31", QStringLiteral("开单人："));
    Label1 = label("Label1", m_values.partyCaption);
    Label4 = label("Label4", QStringLiteral("联系人："));
    Label5 = label("Label5", QStringLiteral("联系电话："));
    Label2 = label("Label2", QStringLiteral("地址："));
    Label11 = label("Label11", QStringLiteral("交货方式："));
    Label12 = label("Label12", QStringLiteral("交货日期："));
    Label19 = label("Label19", QStringLiteral("业务员："));
    Label18 = label("Label18", QStringLiteral("业务部门："));
    // Label6 and Box_SJY exist only with this setting. They stay null otherwise, so code that uses
    // the designer box has to test it first.
    if (m_values.hasDesigner)
        Label6 = label("Label6", QStringLiteral("设计员："));
    Label9 = label("Label9", QStringLiteral("备注："));
    Label7 = label("Label7", QStringLiteral("优惠金额(&Y)："));
    Label10 = label("Label10", QStringLiteral("实际金额："));
    Label13 = label("Label13", m_values.advanceCaption);
    Label8 = label("Label8", m_values.chargeCaption);
    SetTextColor(Label1, QPalette::WindowText, Qt::red);

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    Edit1 = edit("Edit1", 50);
    EditOP = edit("EditOP", 50);
    EditOP->setReadOnly(true);
    Box_Company = box("Box_Company");
    SetTextColor(Box_Company, QPalette::Text, Qt::red);
    Edit5 = edit("Edit5", 50);
    Edit3 = edit("Edit3", 100);
    Edit4 = edit("Edit4", 100);
    Box_Deliverytype = box("Box_Deliverytype");
    Edit_D1 = new TDateBox(this);
    Edit_D1->setObjectName(QStringLiteral("Edit_D1"));
    Box_YWY = box("Box_YWY");
    Box_Department = box("Box_Department");
    if (m_values.hasDesigner)
        Box_SJY = box("Box_SJY");
    Edit2 = new QComboBox(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEditable(true);
    Edit2->setInsertPolicy(QComboBox::NoInsert);
    Edit2->lineEdit()->setMaxLength(255);
    Edit8 = edit("Edit8", 50);
    Edit6 = edit("Edit6", 50);
    Edit6->setReadOnly(true);
    Edit7 = edit("Edit7", 50);
    Box_SKFS = box("Box_SKFS");

    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto *g1 = new QGridLayout(GridPanel1);
    g1->setContentsMargins(0, 0, 0, 0);
    // The labels and boxes are created as children of the frame, but adding them to a panel's
    // layout moves them into that panel. ApplyEditorLabels relies on this when it renames captions
    // panel by panel.
    QList<QPair<QLabel *, QWidget *>> header = {
        {Label23, DateTimePicker1}, {Label30, Edit1},     {Label31, EditOP},
        {Label1, Box_Company},      {Label4, Edit5},      {Label5, Edit3},
        {Label2, Edit4},            {Label11, Box_Deliverytype}, {Label12, Edit_D1},
        {Label19, Box_YWY},         {Label18, Box_Department}};
    if (Box_SJY)
        header.append({Label6, Box_SJY});
    // Three label and box pairs make a row: pair 4 goes to row 1, columns 2 and 3. There are 11
    // pairs, or 12 with a designer, and both fill rows 0 to 3, so the remark can stand on row 4 in
    // either case.
    for (int i = 0; i < header.size(); ++i) {
        g1->addWidget(header[i].first, i / 3, (i % 3) * 2);
        g1->addWidget(header[i].second, i / 3, (i % 3) * 2 + 1);
    }
    g1->addWidget(Label9, 4, 0);
    g1->addWidget(Edit2, 4, 1, 1, 5);
    for (int c = 1; c < 6; c += 2)
        g1->setColumnStretch(c, 1);

    GridPanel2 = new QWidget(this);
    GridPanel2->setObjectName(QStringLiteral("GridPanel2"));
    auto *g2 = new QGridLayout(GridPanel2);
    g2->setContentsMargins(0, 0, 0, 0);
    Label7->setBuddy(Edit8);
    const QList<QPair<QLabel *, QWidget *>> money = {
        {Label7, Edit8}, {Label10, Edit6}, {Label13, Edit7}, {Label8, Box_SKFS}};
    for (int i = 0; i < money.size(); ++i) {
        g2->addWidget(money[i].first, 0, i * 2);
        g2->addWidget(money[i].second, 0, i * 2 + 1);
        g2->setColumnStretch(i * 2 + 1, 1);
    }

    SpBtAdd = button("SpBtAdd", QStringLiteral("添加(&A)"));
    SpBtDelete = button("SpBtDelete", QStringLiteral("删除(&D)"));
    SpdOperator = button("SpdOperator", QStringLiteral("其它操作"));
    SpdBillCnt = button("SpdBillCnt", m_values.linesFromCaption);
    // SpdOperator is left out on purpose of this list: its menu also holds the export, which stays
    // usable while an order is locked.
    for (QWidget *w : {static_cast<QWidget *>(SpBtAdd), static_cast<QWidget *>(SpBtDelete),
                       static_cast<QWidget *>(SpdBillCnt)})
        AddLineCommand(w);

    cxGDBTV_D1 = new GridView(this);
    cxGDBTV_D1->setObjectName(QStringLiteral("cxGDBTV_D1"));
    cxGDBTV_D1->setTable(&FDM_Detail1);
    cxGDBTV_D1->setEditable(true);
    cxGDBTV_D1->setSortingEnabled(false);
    cxGDBTV_D1->setEnterMovesToNextCell(true);
    cxGDBTV_D1->setAppendsRows(true);
    cxGDBTV_D1->setIndicatorVisible(true);
    cxGDBTV_D1->setIndicatorWidth(35);
    cxGDBTV_D1->setRowCheckBoxesVisible(false);
    cxGDBTV_D1->setFooterVisible(true);
    UseGridIndicatorCells(cxGDBTV_D1);

    Label29 = new QLabel(QStringLiteral("打印样式(&T)："), this);
    Label29->setObjectName(QStringLiteral("Label29"));
    BoxPrintStyle = new QComboBox(this);
    BoxPrintStyle->setObjectName(QStringLiteral("BoxPrintStyle"));
    BoxPrintStyle->setMaxVisibleItems(50);
    BoxPrintStyle->setMinimumWidth(160);
    // The bottom bar's keys: Alt+T, Alt+P, Alt+N, Alt+S and Alt+C; Alt+Y is 优惠金额's.
    Label29->setBuddy(BoxPrintStyle);
    CheckBox1 = new QCheckBox(QStringLiteral("打印单据(&P)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn4 = button("BitBtn4", QStringLiteral("新单(&N)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("保存(&S)"));
    BitBtn3 = button("BitBtn3", QStringLiteral("退出(&C)"));

    AID_Label = new TActivityIndicator(this);
    AID_Label->setObjectName(QStringLiteral("AID_Label"));
    AID_Label->setActive(false);
    AID_Cmmon = new TActivityIndicator(this);
    AID_Cmmon->setObjectName(QStringLiteral("AID_Cmmon"));
    AID_Cmmon->setActive(false);

    // One picker of each kind serves the header boxes and the line cells alike. Nothing prepared
    // for an earlier popup may be relied on, which is why each popup sets up its picker again.
    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery;
    Frm_AA_OneQuery1->setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
    PL_OneQuery = PickerPanel(this, "PL_OneQuery", 300, Frm_AA_OneQuery1);
    Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery;
    Frm_AA_TwoQuery1->setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
    PL_TwoQuery = PickerPanel(this, "PL_TwoQuery", TwoQueryPopupWidth(true, QString()),
                              Frm_AA_TwoQuery1);
    // A product cell is priced for this order's party, whatever another window picked.
    Frm_AA_TwoQuery1->SetLineCustomerSource([this] { return Party; });
    // Party is set before partyPicked is emitted, so whoever listens to the signal already finds
    // the new party's price values.
    connect(Frm_AA_TwoQuery1, &TFrm_AA_TwoQuery::CompanyPicked, this,
            [this](qint64 companyId, double disc, int usePrice) {
                SetParty(PriceCustomer{int(companyId), usePrice, disc});
                emit partyPicked();
            });
    InstallPickers();

    // ---- layout ----
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(LB_BillTitle);
    top->addStretch(1);
    top->addWidget(AID_Label);
    top->addWidget(AID_Cmmon);
    auto *lineBar = new QHBoxLayout;
    lineBar->addWidget(SpBtAdd);
    lineBar->addWidget(SpBtDelete);
    lineBar->addWidget(SpdOperator);
    lineBar->addStretch(1);
    lineBar->addWidget(SpdBillCnt);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label29);
    bottom->addWidget(BoxPrintStyle);
    bottom->addWidget(CheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn4);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(GridPanel1);
    main->addLayout(lineBar);
    main->addWidget(cxGDBTV_D1, 1);
    main->addWidget(GridPanel2);
    main->addLayout(bottom);

    BuildLineMenu();
    connect(SpBtAdd, &QPushButton::clicked, this, Command(&TOrderEditor::SpBtAddClick));
    connect(SpBtDelete, &QPushButton::clicked, this, Command(&TOrderEditor::SpBtDeleteClick));
    connect(SpdOperator, &QPushButton::clicked, this, Command(&TOrderEditor::SpdOperatorClick));
    connect(SpdBillCnt, &QPushButton::clicked, this, Command(&TOrderEditor::SpdBillCntClick));
    connect(BitBtn1, &QPushButton::clicked, this, Command(&TOrderEditor::BitBtn1Click));
    connect(BitBtn4, &QPushButton::clicked, this, Command(&TOrderEditor::BitBtn4Click));
    // Leaving takes no cell first: the host window asks before typed work goes.
    connect(BitBtn3, &QPushButton::clicked, this, &TOrderEditor::BitBtn3Click);
    // Typing a discount recomputes the actual amount at each change. Code that loads a discount
    // blocks this signal, because the lines it would be computed from may not have arrived.
    connect(Edit8, &QLineEdit::textChanged, this, &TOrderEditor::Edit8Change);
    Edit8->installEventFilter(this);
    Edit7->installEventFilter(this);
    InstallEnterChain();
}

// Enter moves through the header and the amounts; the chains end on the save button, or on
// the exit button while saving is off. They do not enter the line grid.
namespace {
QList<EnterLink> HeaderEnterLinks(TOrderEditor *e)
{
    // Without a designer box 业务部门 goes on to 备注.
    QWidget *afterDepartment = e->Box_SJY ? static_cast<QWidget *>(e->Box_SJY) : e->Edit2;
    // Two separate chains share this list: the header runs from the date to the remark, the
    // amounts from Edit8 to Box_SKFS, and no link leads from one to the other. The third control
    // in a link takes over when the second is off, as BitBtn3 does for a disabled BitBtn1.
    QList<EnterLink> links = {
        {e->DateTimePicker1, e->Edit1},   {e->Edit1, e->EditOP},
        {e->EditOP, e->Box_Company, e->Edit5}, {e->Box_Company, e->Edit5},
        {e->Edit5, e->Edit3},             {e->Edit3, e->Edit4},
        {e->Edit4, e->Box_Deliverytype},  {e->Box_Deliverytype, e->Edit_D1},
        {e->Edit_D1, e->Box_YWY},         {e->Box_YWY, e->Box_Department},
        {e->Box_Department, afterDepartment},
        {e->Edit2, e->BitBtn1, e->BitBtn3},
        {e->Edit8, e->Edit6},             {e->Edit6, e->Edit7},
        {e->Edit7, e->Box_SKFS},          {e->Box_SKFS, e->BitBtn1, e->BitBtn3}};
    if (e->Box_SJY)
        links.append({e->Box_SJY, e->Edit2});
    return links;
}
} // namespace

void TOrderEditor::InstallEnterChain()
{
    // Edit8 and Edit7 already have this filter. Qt does not call a filter twice when it is
    // installed again on the same object, so the amounts are still handled once per event.
    for (const EnterLink &link : HeaderEnterLinks(this))
        link.control->installEventFilter(this);
}

bool TOrderEditor::FollowHeaderEnterChain(QObject *watched, QEvent *event)
{
    // The links are built anew for each event from the present controls, so there is no stored
    // list to keep in step with them.
    return FollowEnterChain(watched, event, HeaderEnterLinks(this));
}

void TOrderEditor::InstallPickers()
{
    // The header boxes: each drop-down prepares its picker afresh, in box mode.
    struct BoxPicker
    {
        // One row describes one header box: which picker it opens and the table, key, fields,
        // order and condition the picker reads. A box added to the header needs a row here to have
        // something to offer.
        TDropDownBox *box;
        bool twoColumns;
        QString table, key, fields, order, condition;
    };
    const QString staffFields = QStringLiteral("staffid,tablecode,name,department_name");
    QList<BoxPicker> boxes = {
        {Box_Company, true, QStringLiteral("aa_company"), QStringLiteral("companyid"), QStringLiteral("*"),
         QStringLiteral("companyid"), m_values.partyCondition},
        {Box_YWY, true, QStringLiteral("aa_staff"), QStringLiteral("staffid"), staffFields,
         QStringLiteral("staffid"), QStringLiteral("ywy_flag=1")},
        {Box_Department, false, QStringLiteral("aa_department"), QStringLiteral("departmentid"),
         QStringLiteral("*"), QStringLiteral("departmentid"), QString()},
        {Box_Deliverytype, false, QStringLiteral("aa_deliverytype"), QStringLiteral("deliverytypeid"),
         QStringLiteral("*"), QStringLiteral("deliverytypeid"), QString()},
        {Box_SKFS, false, QStringLiteral("aa_chargetype"), QStringLiteral("chargetypeid"),
         QStringLiteral("*"), QStringLiteral("chargetypeid"), QString()},
    };
    if (Box_SJY)
        boxes.append({Box_SJY, true, QStringLiteral("aa_staff"), QStringLiteral("staffid"), staffFields,
                      QStringLiteral("staffid"), QStringLiteral("sjy_flag=1")});
    // The row is captured by value because the local list is gone by the time a drop-down opens.
    // The 0 passed as mode and the null table mean the pick goes to the box; the cell handlers
    // below pass 1 and the line table.
    for (const BoxPicker &p : boxes) {
        p.box->setPopupControl(p.twoColumns ? PL_TwoQuery : PL_OneQuery);
        connect(p.box, &TDropDownBox::initPopup, this, [this, p] {
            if (p.twoColumns)
                PrepareTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_TwoQuery,
                                p.box, Edit5, Edit3, Edit4, Box_Department, p.table, p.key, p.fields,
                                p.order, p.condition);
            else
                PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery,
                                p.box, p.table, p.key, p.fields, p.order, p.condition);
        });
    }

    // The line cells of popup columns, by field, in cell mode on the line table.
    auto twoColumns = [this](const QString &from, const QString &key, const QString &fields,
                             const QString &condition) {
        // The key column is passed twice, as the picker's key and as its sort order. The strings
        // are captured by value, since the handler runs long after this method has returned.
        return GridPopupHook([this, from, key, fields, condition](const GridPopupRequest &r) {
            // The party box tells the product picker whose prices to look up.
            PrepareTwoQuery(Frm_AA_TwoQuery1, 1, &FDM_Detail1, r.view, r.view, r.field, PL_TwoQuery,
                            Box_Company, nullptr, nullptr, nullptr, nullptr, from, key, fields, key,
                            condition);
        });
    };
    auto oneColumn = [this](const QString &table, const QString &key) {
        return GridPopupHook([this, table, key](const GridPopupRequest &r) {
            PrepareOneQuery(Frm_AA_OneQuery1, 1, &FDM_Detail1, r.view, r.view, r.field, PL_OneQuery,
                            nullptr, table, key, QStringLiteral("*"), key, QString());
        });
    };
    // BuildLineColumns hands this map to the grid, so it has to be filled before the first columns
    // are built. A popup column that opens one of these pickers needs an entry under its field
    // name.
    LinePopupHandlers.insert(QStringLiteral("tablecode"),
                             twoColumns(GoodsSelectFrom, QStringLiteral("goodsid"), GoodsSelectFields,
                                        m_values.goodsCondition));
    LinePopupHandlers.insert(QStringLiteral("by_goodsunit"),
                             twoColumns(QStringLiteral("aa_unit"), QStringLiteral("unitid"),
                                        QStringLiteral("*"), QString()));
    for (const auto &[field, table] : {std::pair{"texture_name", "aa_texture"}, std::pair{"craftwork_name", "aa_craftwork"},
                                       std::pair{"bind_name", "aa_bind"}, std::pair{"parea_name", "aa_parea"},
                                       std::pair{"brand_name", "aa_brand"}, std::pair{"color_name", "aa_color"}}) {
        // The key column is derived from the table name without its first three characters:
        // "aa_texture" gives "texture" and then "textureid". A table added here must follow the
        // same naming.
        const QString name = QLatin1String(table).mid(3);
        LinePopupHandlers.insert(QLatin1String(field), oneColumn(QLatin1String(table), name + QStringLiteral("id")));
    }
}

void TOrderEditor::BuildLineMenu()
{
    DetailPop1 = new QMenu(this);
    DetailPop1->setObjectName(QStringLiteral("DetailPop1"));
    // Makes one menu item whose command first commits the open cell. An item with a key is also
    // added to the grid, because a shortcut limited to a widget works only through the widget the
    // action belongs to.
    auto item = [this](const char *name, const QString &text, const QKeySequence &key,
                       void (TOrderEditor::*command)()) {
        QAction *a = DetailPop1->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The shortcuts are the grid's: they act while the focus is in it.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            cxGDBTV_D1->addAction(a);
        }
        connect(a, &QAction::triggered, this, Command(command));
        return a;
    };
    N1 = item("N1", QStringLiteral("表格列配置"), {}, &TOrderEditor::N1Click);
    DetailPop1->addSeparator();
    N3 = item("N3", QStringLiteral("新增一行"), QKeySequence(Qt::CTRL | Qt::Key_A), &TOrderEditor::SpBtAddClick);
    N4 = item("N4", QStringLiteral("插入一行"), QKeySequence(Qt::CTRL | Qt::Key_I), &TOrderEditor::N4Click);
    // N10 exists only in editors that copy orders and is null elsewhere, so the loop that
    // registers the line commands tests each item.
    if (m_values.copiesOrders)
        N10 = item("N10", QStringLiteral("复制一行"), QKeySequence(Qt::CTRL | Qt::Key_P), &TOrderEditor::N10Click);
    N5 = item("N5", QStringLiteral("删除一行"), QKeySequence(Qt::CTRL | Qt::Key_D), &TOrderEditor::SpBtDeleteClick);
    N13 = item("N13", QStringLiteral("删除全部行"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D),
               &TOrderEditor::N13Click);
    DetailPop1->addSeparator();
    N11 = item("N11", QStringLiteral("批量选择产品"), QKeySequence(Qt::Key_F2), &TOrderEditor::N11Click);
    DetailPop1->addSeparator();
    N7 = item("N7", QStringLiteral("导出明细到文件"), {}, &TOrderEditor::N7Click);
    // The export N7 is missing from this list because it changes no line, so a locked order can
    // still be exported.
    for (QAction *a : {N1, N3, N4, N10, N5, N13, N11})
        if (a)
            AddLineCommand(a);

    for (QWidget *w : {static_cast<QWidget *>(cxGDBTV_D1), static_cast<QWidget *>(SpdBillCnt)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { DetailPop1->popup(w->mapToGlobal(at)); });
    }
}

// The Enter chain comes first and ends the matter when it has used the event. The other two
// reactions only watch: the event goes on to the box, which still has to handle its own resize or
// loss of focus.
bool TOrderEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (FollowHeaderEnterChain(watched, event))
        return true;
    // The print style box keeps the party box's width, whenever the layout changes it.
    if (watched == Box_Company && event->type() == QEvent::Resize)
        BoxPrintStyle->setFixedWidth(Box_Company->width());
    if (LeavesTheBox(event)) {
        if (watched == Edit8)
            Edit8Exit();
        else if (watched == Edit7)
            Edit7Exit();
    }
    return QWidget::eventFilter(watched, event);
}

// Wraps a command so that it runs only after the open cell and line have been accepted. If either
// is refused the command is dropped, so it never works on a table that lacks what the operator
// just typed.
std::function<void()> TOrderEditor::Command(void (TOrderEditor::*command)())
{
    return [this, command] {
        if (CommitLineEdit())
            (this->*command)();
    };
}

// Works in two steps: the open cell gives its value to the line, then the line is posted. On false
// the line stays open with the typed value, and callers must stop. With nothing open it answers
// true, so calling it twice in a row does no harm.
bool TOrderEditor::CommitLineEdit()
{
    if (!cxGDBTV_D1->commitEditTelling())
        return false;
    if (FDM_Detail1.isEditing() && !FDM_Detail1.post()) {
        // The reason is taken before the message box opens, since the box runs its own event loop.
        const QString refusal = FDM_Detail1.refusal();
        ShowInfoBox(refusal.isEmpty() ? GridLineRefusedText : refusal, this);
        return false;
    }
    return true;
}

// ---- line computation and grid options ----------------------------------------------------

void TOrderEditor::InstallLineComputation()
{
    // The hooks get functions and not values, so a line posted later is computed with the discount
    // and captions of that moment. Cost is included only on the sales side.
    OrderLineHookSetup setup;
    setup.withCost = m_values.side == PriceSide::Sales;
    setup.discountText = [this] { return Edit8->text(); };
    setup.showActual = [this](const QString &actual) { Edit6->setText(actual); };
    setup.lineCaption = [this](const QString &field) { return LineCaption(field); };
    InstallOrderLineHooks(FDM_Detail1, setup);
}

QString TOrderEditor::LineCaption(const QString &field) const
{
    // A column that is not in the grid, or has no caption, falls back to the built-in name. A
    // message about a refused value can thus name its field even when the operator has hidden that
    // column.
    const GridColumn *column = cxGDBTV_D1 ? cxGDBTV_D1->column(field) : nullptr;
    return column && !column->caption.isEmpty() ? column->caption : NonNegativeLineCaption(field);
}

void TOrderEditor::Edit8Change()
{
    // Works on the text as typed so far, which may be unfinished. Edit8Exit tidies it when the box
    // is left, and that change of text comes through here again.
    Edit6->setText(ActualAmountText(FDM_Detail1, Edit8->text()));
}

void TOrderEditor::Edit8Exit()
{
    NormalizeAmountText(Edit8);
}

void TOrderEditor::Edit7Exit()
{
    NormalizeAmountText(Edit7);
}

// ---- opening ------------------------------------------------------------------------------

void TOrderEditor::LoadBill()
{
    // The host is looked up again because the frame may have been placed in another window since
    // it was constructed. Workers started from here on count for the window it is in now.
    m_workerOwner = HostFormOf(this);
    // 1. The print box.
    if (HasRight(m_values.printRight)) {
        CheckBox1->setEnabled(true);
        CheckBox1->setChecked(PreviewAfterSave);
    } else {
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
    }
    // 2. and 3. The date and the number.
    ApplyBillBoxSettings(DateTimePicker1, Label23, Edit1, Label30);

    // Nothing shown is the order's until the workers have filled it in.
    m_loadedHeader.reset();
    // While these snapshots are unset, HasUnsavedWork ignores that half of the order. A
    // half-filled editor therefore does not look like one with typed changes.
    m_loadedLines.reset();
    // 4. and 5. The workers. Only a new order takes the pending copy, once.
    int copyLines = 0;
    if (EditMode == 0) {
        BillId = 0;
        // A copy pending for an editor that copies no orders stays for the one that does.
        int copyHeader = 0;
        // The pending copy ids are taken and cleared before any worker starts, and travel on as
        // plain numbers. When LoadBill runs again after a save, the next order starts empty and
        // not as a second copy.
        if (m_values.copiesOrders) {
            copyHeader = CopySourceHeaderId;
            copyLines = CopySourceLinesId;
            CopySourceHeaderId = 0;
            CopySourceLinesId = 0;
        }
        ShowNewBillControls(true);
        SetLocked(false);
        StartNewBill(copyHeader);
    } else {
        // Locked until the header shows that the order may be changed.
        SetLocked(true);
        StartBillHeaderLoad();
    }
    // BillId is settled by now: 0 for a new order, the stored key otherwise. The header worker is
    // already started, so steps from the two workers may interleave, and each step must cope with
    // the other half not being there yet.
    StartBillLinesLoad(copyLines);
}

void TOrderEditor::StartLabelLoad()
{
    // The set name and the indicator are read here and captured by value, so the worker itself
    // reads no member for them.
    const QString set = m_values.labelSet;
    TActivityIndicator *indicator = AID_Label;
    RunWorker(m_workerOwner, [this, set, indicator] {
        WorkBehindIndicator(indicator, [&] {
            const GridColumnSet labels = LoadLabelConfig(set);
            SyncStep([&] { ApplyEditorLabels(labels); });
        });
    });
}

void TOrderEditor::StartNewBill(int copyHeaderId)
{
    const OrderEditorValues values = m_values;
    TActivityIndicator *indicator = AID_Cmmon;
    RunWorker(m_workerOwner, [this, values, copyHeaderId, indicator] {
        WorkBehindIndicator(indicator, [&] {
            // The step refers to the worker's local load and moves tables out of it, so it must be
            // finished before the worker goes on.
            NewBillLoad load = LoadNewBill(values, copyHeaderId);
            SyncStep([&] { ApplyNewBill(load); });
        });
    });
}

void TOrderEditor::StartBillHeaderLoad()
{
    const OrderEditorValues values = m_values;
    // Copied before the worker starts: the header read belongs to this order even if BillId
    // changes while the query runs.
    const int billId = BillId;
    TActivityIndicator *indicator = AID_Cmmon;
    RunWorker(m_workerOwner, [this, values, billId, indicator] {
        WorkBehindIndicator(indicator, [&] {
            const MemTable master = LoadBillHeaderRow(values, billId);
            SyncStep([&] { FillBillHeader(master); });
        });
    });
}

void TOrderEditor::StartBillLinesLoad(int copyLinesId)
{
    const OrderEditorValues values = m_values;
    const int billId = BillId;
    RunWorker(m_workerOwner, [this, values, billId, copyLinesId] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextGridConfig, [&] {
                           BillLinesLoad load = LoadBillLinesData(values, billId, copyLinesId);
                           SyncStep([&] { ApplyBillLines(load, copyLinesId > 0); });
                       });
        // Once the wait is down: the operator starts with the party.
        SyncStep([this] {
            // A refusal met while copying lines is told here and not in the copying step, because
            // the box would otherwise open over the wait. The text is emptied as it is taken, so a
            // later load does not show it again.
            FocusPartyBox();
            if (!m_copyRefusal.isEmpty())
                ShowInfoBox(std::exchange(m_copyRefusal, QString()), this);
        });
    });
}

void TOrderEditor::ShowWait(bool show, const QString &text)
{
    ShowListWaitStep(this, cxGDBTV_D1, {}, show, text, ListWaitMode::Action);
}

void TOrderEditor::FocusPartyBox()
{
    // With the frame or the party box disabled, the focus stays where it is.
    if (!Box_Company->isEnabled() || !isEnabled())
        return;
    Box_Company->setFocus(Qt::OtherFocusReason);
    Box_Company->setCursorPosition(Box_Company->text().size());
}

// ---- steps ----------------------------------------------------------------------------------

void TOrderEditor::ApplyEditorLabels(const GridColumnSet &labels)
{
    // Only captions inside the two panels can be renamed. The checks in ValidateAndSaveBill and
    // RequireParty read the labels at that moment, so their messages use the renamed captions.
    ApplyLabelCaptions(GridPanel1, labels);
    ApplyLabelCaptions(GridPanel2, labels);
}

// Called when a party is picked, when a header row is shown, and with default values for a new
// order. The product picker reads Party each time, so lines entered after a change are priced for
// the new party.
void TOrderEditor::SetParty(const PriceCustomer &party)
{
    Party = party;
    // The program-wide values keep the last ones written, for callers that read them.
    CurCustomerDisc = party.disc;
    CurCustomerUsePrice = party.usePrice;
}

// Printing after the save and starting another order belong to new orders; FinishBillSave prints
// only when EditMode is 0.
void TOrderEditor::ShowNewBillControls(bool shown)
{
    for (QWidget *w : {static_cast<QWidget *>(Label29), static_cast<QWidget *>(BoxPrintStyle),
                       static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(BitBtn4)})
        w->setVisible(shown);
}

// Puts the header into its starting state, including what the previous order left in it. The boxes
// get default names without an id; that is enough for the save, which takes the party by its tag
// but delivery type, salesman, department and charge type by their text. The print style table is
// moved from, so the caller must not use it afterwards.
void TOrderEditor::PrepareNewBill(const QString &code, MemTable &printStyles)
{
    DateTimePicker1->setDate(Prompts::today());
    EditOP->setText(CurOperatorName);
    Box_Company->setEnabled(true);
    Box_Company->setTag(0);
    Box_Company->clear();
    Edit5->clear();
    Edit3->clear();
    Edit4->clear();
    Box_Deliverytype->setTag(0);
    Box_Deliverytype->setText(DefaultDeliveryType);
    // An invalid date means no delivery date, and HeaderTexts turns it into an empty text.
    Edit_D1->setDate(QDate());
    Box_YWY->setText(CurOperatorName);
    Box_Department->setTag(0);
    Box_Department->setText(CurDepartment);
    if (Box_SJY)
        Box_SJY->setText(DefaultDesigner);
    Box_SKFS->setTag(0);
    Box_SKFS->setText(DefaultChargeType);
    {
        // "0" is a number: the change handler has nothing to recompute yet.
        const QSignalBlocker block(Edit8);
        Edit8->setText(QStringLiteral("0"));
    }
    Edit6->setText(QStringLiteral("0"));
    Edit7->setText(QStringLiteral("0"));
    Edit2->setEditText(QString());
    Edit1->setText(code);
    // Remembered so that TakeSaveSnapshot can tell a number the operator typed from the one
    // offered here.
    m_shownBillCode = code;
    SetParty(PriceCustomer{});

    ShowPrintStyleChoices(BoxPrintStyle, FDM_PrintFile, std::move(printStyles));
}

int TOrderEditor::SelectedPrintStyleId() const
{
    return ChosenPrintStyleId(BoxPrintStyle);
}

// Serves both a stored order and the source of a copy. It leaves the bill date, number and
// operator alone: FillBillHeader sets those itself, while a copy keeps the ones PrepareNewBill has
// just given it.
void TOrderEditor::ShowHeaderRow(const MemTable &row)
{
    auto text = [&row](const char *field) { return row.textAt(0, row.fieldIndex(QLatin1String(field))); };
    Box_Company->setTag(row.valueAt(0, QStringLiteral("companyid")).toLongLong());
    Box_Company->setText(text("by_companyname"));
    Edit5->setText(text("linkman"));
    Edit3->setText(text("phone"));
    Edit4->setText(text("adr"));
    Box_Deliverytype->setText(text("jhfs_name"));
    const QVariant delivery = row.valueAt(0, QStringLiteral("jhfs_date"));
    Edit_D1->setDate(delivery.isNull() || delivery.toString().isEmpty() ? QDate() : delivery.toDate());
    Box_YWY->setText(text("ywy_name"));
    Box_Department->setText(text("department_name"));
    if (Box_SJY)
        Box_SJY->setText(text("sjy_name"));
    Edit2->setEditText(text("m_remark"));
    Edit6->setText(text("factamt"));
    {
        // The actual amount above is shown as stored. Without the block, setting the discount
        // would recompute it from FDM_Detail1, which may still be empty.
        const QSignalBlocker block(Edit8);
        Edit8->setText(text("discamt"));
    }
    Edit7->setText(text("payamt"));
    Box_SKFS->setText(text("skfs_name"));
    // The party's price values come with the header, so products added to a loaded or copied order
    // are priced correctly without picking the party again.
    SetParty(PriceCustomer{row.valueAt(0, QStringLiteral("companyid")).toInt(),
                           row.valueAt(0, QStringLiteral("by_useprice")).toInt(),
                           row.valueAt(0, QStringLiteral("by_disc")).toDouble()});
}

void TOrderEditor::CopyBillHeaderFromSource(const MemTable &source)
{
    // A source that no longer exists copies nothing.
    if (source.recordCount() == 0)
        return;
    ShowHeaderRow(source);
    // The copied lines are computed afresh, whichever comes first: 实际金额 follows them.
    Edit8Change();
}

void TOrderEditor::ApplyNewBill(NewBillLoad &load)
{
    // The defaults come first, because the copied header is written over them. The snapshot comes
    // last, so a copy that nobody has touched does not count as unsaved work.
    PrepareNewBill(load.code, load.printStyles);
    CopyBillHeaderFromSource(load.copyHeader);
    m_loadedHeader = HeaderTexts();
}

void TOrderEditor::FillBillHeader(const MemTable &master)
{
    // A stored header must not be written over a new order, should the mode have changed before
    // this step runs.
    if (EditMode == 0)
        return;
    ShowNewBillControls(false);
    // The save compares with this row.
    FDM_Master1.copyFrom(master);
    // A header that could not be read leaves the order locked.
    if (master.recordCount() == 0)
        return;
    DateTimePicker1->setDate(master.valueAt(0, QStringLiteral("billdate")).toDate());
    Edit1->setText(master.textAt(0, master.fieldIndex(QStringLiteral("billcode"))));
    EditOP->setText(master.textAt(0, master.fieldIndex(QStringLiteral("op_name"))));
    ShowHeaderRow(master);
    const int billstate = master.valueAt(0, QStringLiteral("billstate")).toInt();
    // Both values have to be 0 for the order to open for changes: LockState 0 with billstate 1
    // stays locked, and so does LockState 1 with billstate 0. This is the step that lifts the lock
    // LoadBill put on.
    SetLocked(LockState != 0 || billstate != 0);
    m_loadedHeader = HeaderTexts();
}

void TOrderEditor::BuildBillLineColumns(const GridColumnSet &columns, const QStringList &headerRemarks,
                                        const QStringList &lineRemarks)
{
    // The header remark list; the remark on screen stays whatever step wrote it.
    const QString remark = Edit2->currentText();
    {
        const QSignalBlocker block(Edit2);
        Edit2->clear();
        Edit2->addItems(headerRemarks);
        // Filling an empty combo box selects its first item, which would put that remark on the
        // order. The selection is cleared and the saved text written back.
        Edit2->setCurrentIndex(-1);
        Edit2->setEditText(remark);
    }
    // Kept so that RebuildLineColumns can fill the remark column again without another query.
    m_lineRemarks = lineRemarks;
    BuildLineColumns(columns, true);
}

void TOrderEditor::RebuildLineColumns(const GridColumnSet &columns)
{
    BuildLineColumns(columns, false);
}

// With closeLines the line table is handed over to be closed for a fresh load. A rebuild passes
// null instead, so the lines and their unsaved changes stay while the columns change. An editor
// without a line grid of its own uses SaleLineGrid.
void TOrderEditor::BuildLineColumns(const GridColumnSet &columns, bool closeLines)
{
    OrderLineColumnHooks hooks;
    hooks.oneQueryPanel = PL_OneQuery;
    hooks.twoQueryPanel = PL_TwoQuery;
    hooks.popupHandlers = LinePopupHandlers;
    hooks.comboItems.insert(QStringLiteral("d_remark"), m_lineRemarks);
    BuildDocumentGrid(cxGDBTV_D1, closeLines ? &FDM_Detail1 : nullptr, columns,
                      m_values.lineGrid ? *m_values.lineGrid : SaleLineGrid, 0, QString(),
                      OrderLineColumnsStep(hooks));
}

void TOrderEditor::ShowBillLines(MemTable &lines)
{
    // The table is moved out of the worker's load. Its fields are then made writable, because the
    // operator types into them.
    FDM_Detail1.assign(std::move(lines));
    SetFieldsReadOnly(FDM_Detail1, false);
    FDM_Detail1.first();
}

void TOrderEditor::CopyBillLinesFromSource(const MemTable &source)
{
    // Without an open table there are no fields to copy into.
    if (!FDM_Detail1.isActive())
        return;
    // A stored line the table now refuses (a negative value while negatives are off) is not
    // copied; the operator is told once the copy shows, never left to find it missing.
    for (int r = 0; r < source.recordCount(); ++r) {
        QString refusal;
        // A refused line does not stop the copy: the following ones are still tried. Only the
        // first reason is kept, so the operator gets one message and not one for each line.
        if (!AppendCopiedLine(FDM_Detail1, source, r, m_values, &refusal) && m_copyRefusal.isEmpty())
            m_copyRefusal = refusal;
    }
    FDM_Detail1.first();
}

void TOrderEditor::ApplyBillLines(BillLinesLoad &load, bool copy)
{
    // The columns come first, because building them closes the line table; lines shown earlier
    // would be lost. The copied lines go in after the order's own table, which they are appended
    // to.
    BuildBillLineColumns(load.columns, load.headerRemarks, load.lineRemarks);
    ShowBillLines(load.lines);
    if (copy)
        CopyBillLinesFromSource(load.copyLines);
    // The grid has just been rebuilt, so the lock is applied to it again. m_locked holds what
    // FillBillHeader decided if the header came first, otherwise what LoadBill set.
    SetLocked(m_locked);
    m_loadedLines = LineTexts();
}

// ---- unsaved work ---------------------------------------------------------------------------

QStringList TOrderEditor::LineKeyFields() const
{
    return {m_values.keyField, m_values.lineKeyField};
}

// The actual amount is left out because it follows from the lines and the discount. The party
// counts by id as well as by name, so changing to another party with the same name is still a
// change.
QStringList TOrderEditor::HeaderTexts() const
{
    // The amounts as the save reads them, by their number: leaving a box or writing the same
    // amount another way ("0.00" over "0") never makes work of its own.
    return {DateTimePicker1->date().toString(Qt::ISODate),
            Edit1->text(),
            QString::number(Box_Company->tag()),
            Box_Company->text(),
            Edit5->text(),
            Edit3->text(),
            Edit4->text(),
            Box_Deliverytype->text(),
            Edit_D1->date().toString(Qt::ISODate),
            Box_YWY->text(),
            Box_Department->text(),
            Box_SJY ? Box_SJY->text() : QString(),
            Edit2->currentText(),
            ComparableAmountText(Edit8->text()),
            ComparableAmountText(Edit7->text()),
            Box_SKFS->text()};
}

QStringList TOrderEditor::LineTexts() const
{
    // These fields are computed from typed ones, and like the "by_" fields they are left out, so
    // that a recomputation alone does not look like the operator's work. The list is built once,
    // at the first call.
    static const QStringList computed = [] {
        QStringList fields = {OrderLineField::NewPrice, OrderLineField::Area, OrderLineField::TotalArea,
                              OrderLineField::TaxAmt,   OrderLineField::Amt,  OrderLineField::CostAmt,
                              OrderLineField::Profit};
        return fields + AmountDigitFields();
    }();
    const MemTable &lines = FDM_Detail1;
    QList<int> typed;
    for (int f = 0; f < lines.fieldCount(); ++f) {
        const QString &name = lines.field(f).name;
        if (!computed.contains(name, Qt::CaseInsensitive)
            && !name.startsWith(QLatin1String("by_"), Qt::CaseInsensitive))
            typed << f;
    }
    const QStringList keys = LineKeyFields();
    QStringList texts;
    for (int r = 0; r < lines.recordCount(); ++r) {
        // A line added and left blank is not work, and the save would drop it anyway.
        if (IsBlankOrderLine(lines, r, keys))
            continue;
        QStringList values;
        for (int f : std::as_const(typed))
            values << lines.valueAt(r, f).toString();
        // The separator keeps neighbouring values apart: without it "1" and "23" would give the
        // same text as "12" and "3", and such a change would go unnoticed.
        texts << values.join(QChar(0x1f));
    }
    return texts;
}

bool TOrderEditor::HasUnsavedWork() const
{
    // A locked order takes no typing, and during a save the snapshot already holds the work, so
    // neither case has anything to lose.
    if (m_locked || isSaving())
        return false;
    if ((m_loadedHeader && HeaderTexts() != *m_loadedHeader)
        || (m_loadedLines && LineTexts() != *m_loadedLines))
        return true;
    // A value typed into a cell that is still open.
    return cxGDBTV_D1->hasTypedOpenEditor();
}

// ---- locks ----------------------------------------------------------------------------------

void TOrderEditor::AddLineCommand(QWidget *control)
{
    // The present lock is applied at once, so a command registered after SetLocked does not stay
    // enabled on a locked order.
    m_lineControls << control;
    control->setEnabled(!m_locked);
}

void TOrderEditor::AddLineCommand(QAction *action)
{
    m_lineActions << action;
    action->setEnabled(!m_locked);
}

// The one switch for the lock: save button, registered line commands, grid and header boxes change
// together, and m_locked keeps the state for ApplyBillLines and for commands added later. The exit
// button and the export are not touched.
void TOrderEditor::SetLocked(bool locked)
{
    m_locked = locked;
    BitBtn1->setEnabled(!locked);
    for (QWidget *w : std::as_const(m_lineControls))
        w->setEnabled(!locked);
    for (QAction *a : std::as_const(m_lineActions))
        a->setEnabled(!locked);
    cxGDBTV_D1->setEditable(!locked);
    cxGDBTV_D1->setAppendsRows(!locked);
    // Nothing typed into a locked order could be stored: its boxes take none.
    QList<QWidget *> boxes = {DateTimePicker1, Edit1, Box_Company, Edit5, Edit3, Edit4, Box_Deliverytype,
                              Edit_D1, Box_YWY, Box_Department, Box_SJY, Edit8, Edit7, Box_SKFS};
    if (Edit2 && Edit2->lineEdit())
        boxes << Edit2->lineEdit();
    m_boxesLock.setLocked(locked, boxes);
}

// ---- saving ---------------------------------------------------------------------------------

void TOrderEditor::BitBtn1Click()
{
    if (isSaving())
        return;
    // The right that is checked depends on EditMode, since adding and changing an order are judged
    // separately.
    const QString refusal = SaveRightRefusal(m_values, EditMode);
    if (!refusal.isEmpty()) {
        ShowInfoBox(refusal, this);
        return;
    }
    ValidateAndSaveBill();
}

void TOrderEditor::ValidateAndSaveBill()
{
    // Checked here as well as in BitBtn1Click, so that a direct call cannot start a second save of
    // the same order.
    if (isSaving())
        return;
    // The line being edited is computed and joins the order first.
    if (!CommitLineEdit())
        return;
    // The captions go in with the values, so the messages name the boxes and columns as the screen
    // shows them.
    OrderValidationInput input{Box_Company->text(), Label1->text(), Edit8->text(),
                               Edit7->text(), Label10->text(), Box_SKFS->text(),
                               Label8->text()};
    for (const GridColumn &column : cxGDBTV_D1->columns())
        input.lineCaptions.insert(column.field, column.caption);
    input.lineKeys = LineKeyFields();
    input.advanceCaption = Label13->text();
    const OrderValidation validation = ValidateOrder(input, FDM_Detail1);
    if (validation.amountsRead) {
        // Edit6 has to be last: writing the discount into Edit8 fires Edit8Change, which writes
        // Edit6 itself. The checked actual amount then has the final word. Texts that already
        // match are not written.
        for (const auto &[box, text] : {std::pair{Edit8, validation.discountText},
                                        std::pair{Edit7, validation.advanceText},
                                        std::pair{Edit6, validation.actualText}}) {
            if (box->text() != text)
                box->setText(text);
        }
    }
    if (!validation.message.isEmpty()) {
        const auto named = [&]() -> QWidget * {
            // A refused line takes precedence over the box, since it points to the exact place.
            // The keyboard goes to the grid, and the cell is opened below.
            if (validation.refusedRow >= 0)
                return cxGDBTV_D1->treeView();
            switch (validation.box) {
            case OrderCheckBox::Party: return Box_Company;
            case OrderCheckBox::Lines: return cxGDBTV_D1->treeView();
            case OrderCheckBox::Discount: return Edit8;
            case OrderCheckBox::Advance: return Edit7;
            case OrderCheckBox::ChargeType: return Box_SKFS;
            default: return nullptr;
            }
        };
        ShowInfoBox(validation.message, this, named());
        // The operator types the refused line's value again.
        if (validation.refusedRow >= 0 && !cxGDBTV_D1->editCell(validation.refusedRow, validation.refusedField))
            cxGDBTV_D1->selectSourceRowAlone(validation.refusedRow);
        return;
    }
    // The blank lines go, as if removed: the sums already leave them out.
    DeleteLines(FDM_Detail1, validation.blankRows);
    // What was checked is what is saved: the question's focus change, or anything done while
    // it is open, reaches no value of this save.
    m_saving = SaveStage::Saving;
    // Taken after the blank lines have gone, so they are not among the stored changes. m_saving is
    // already set, because the question below runs an event loop in which the save button could be
    // pressed again.
    OrderSaveSnapshot snapshot = TakeSaveSnapshot(validation);
    // Without the audit right the question is not asked and the order is stored unaudited.
    AuditAfterSave = HasRight(m_values.auditRight)
                     && Prompts::question(this, AuditQuestionText, QStringLiteral("询问"));
    snapshot.auditAfterSave = AuditAfterSave;
    RunBillSave(snapshot);
}

OrderSaveSnapshot TOrderEditor::TakeSaveSnapshot(const OrderValidation &validation) const
{
    // Copies what the save needs while still on the interface thread, so the worker reads neither
    // a widget nor the line table.
    OrderSaveSnapshot s;
    s.editMode = EditMode;
    s.billId = BillId;
    s.billDate = DateTimePicker1->date();
    s.billCode = Edit1->text();
    // True only for a new order whose number is still the one the editor offered. A number typed
    // by the operator, or the number of a stored order, gives false.
    s.billCodeShown = EditMode == 0 && !m_shownBillCode.isEmpty() && s.billCode == m_shownBillCode;
    s.operatorName = CurOperatorName;
    s.partyId = Box_Company->tag();
    s.linkman = Edit5->text();
    s.phone = Edit3->text();
    s.adr = Edit4->text();
    s.deliveryType = Box_Deliverytype->text();
    s.deliveryDate = Edit_D1->date();
    s.salesman = Box_YWY->text();
    s.department = Box_Department->text();
    s.designer = Box_SJY ? Box_SJY->text() : QString();
    s.chargeType = Box_SKFS->text();
    s.remark = Edit2->currentText();
    // The amounts are the numbers the validation has read, not the box texts read a second time,
    // so what was checked and what is stored cannot differ.
    s.discamt = validation.discamt;
    s.factamt = validation.factamt;
    s.payamt = validation.payamt;
    s.sums = validation.sums;
    s.amountUnit = AmountUnit;
    // Only a stored order has a loaded row to compare with; for a new one this stays at its
    // default.
    if (EditMode != 0)
        s.stored = StoredRowTexts(FDM_Master1);
    // The line changes are turned into statements here because FDM_Detail1 belongs to the
    // interface and may change again once the worker runs.
    s.lines = BuildDeltaSqlLists(FDM_Detail1, m_values.lineKeyField);
    s.linesChanged = FDM_Detail1.hasChanges();
    return s;
}

void TOrderEditor::RunBillSave(const OrderSaveSnapshot &snapshot)
{
    const OrderEditorValues values = m_values;
    RunWorker(m_workerOwner, [this, values, snapshot] {
        OrderSaveOutcome outcome;
        // Set before the work starts, so that there is a message to show if the work ends without
        // delivering an outcome.
        outcome.saveAnswer = OrderSaveFailedText;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextSaving, [&] { outcome = RunOrderSave(values, snapshot); });
        SyncStep([&] { FinishBillSave(outcome); });
    });
}

void TOrderEditor::FinishBillSave(const OrderSaveOutcome &outcome)
{
    // The state is cleared before the message, so the operator can correct the order and save it
    // again. FDM_Detail1 still holds its changes, and the next snapshot collects them afresh.
    if (!outcome.saved()) {
        // Nothing was stored: the order stays on screen as it was.
        m_saving = SaveStage::None;
        ShowSaveMessage(outcome.saveAnswer);
        return;
    }
    // A new order gets its key here; PrintSavedBill needs it.
    BillId = outcome.billId;
    // A refused audit leaves the order stored and pending; it is never saved a second time.
    if (!outcome.auditAnswer.isEmpty())
        ShowSaveMessage(outcome.auditAnswer);
    if (EditMode != 0) {
        // The saving state and both snapshots are settled before the window is closed, because
        // closing may ask HasUnsavedWork about them.
        Changed = true;
        m_saving = SaveStage::None;
        // What is shown is stored now: the window goes without a question.
        m_loadedHeader = HeaderTexts();
        m_loadedLines = LineTexts();
        CloseHostForm();
        return;
    }
    // Printing has to come before LoadBill, which sets BillId back to 0 for the next order.
    // Without a chosen print style nothing is printed, even with the box ticked.
    if (CheckBox1->isChecked() && SelectedPrintStyleId() > 0)
        PrintSavedBill();
    // The save stays under way until the next order has come in (EndSave).
    m_saving = SaveStage::Reloading;
    // EditMode is still 0, so this brings a new number, default header values and an empty line
    // table.
    LoadBill();
}

bool TOrderEditor::isSaving() const
{
    // The reload is over once the window's workers have ended, whether or not the idle signal
    // has arrived yet.
    return m_saving == SaveStage::Saving
           || (m_saving == SaveStage::Reloading && RunningWorkerCount(m_workerOwner) > 0);
}

void TOrderEditor::EndSave()
{
    // A worker that ends during the save itself must not clear the state, so only the reload stage
    // is ended here. The count is tested again because an idle signal may arrive after the reload
    // has started new workers.
    if (m_saving == SaveStage::Reloading && RunningWorkerCount(m_workerOwner) == 0)
        m_saving = SaveStage::None;
}

void TOrderEditor::ShowSaveMessage(const QString &text)
{
    ShowInfoBox(text, this);
}

void TOrderEditor::PrintSavedBill()
{
    PrintBill(0, BillId, QString(), nullptr, 0, SelectedPrintStyleId(), this);
}

// ---- line commands --------------------------------------------------------------------------

void TOrderEditor::AddLine(bool beforeCurrent)
{
    // A cell editor still open (the one a product pick moved on to) writes into its own line
    // now; later it would make that line current again, and the new line's product would
    // overwrite it.
    if (!CommitLineEdit())
        return;
    // The grid gets the focus before the line is added, so the cell opened below has the keyboard.
    cxGDBTV_D1->setFocus();
    if (!AddDefaultLine(FDM_Detail1, beforeCurrent) || cxGDBTV_D1->columns().isEmpty())
        return;
    const int row = FDM_Detail1.currentRow();
    // An inserted line opens at the first column shown, an appended one at "tablecode". When that
    // column is hidden, or no column is shown, the field is empty: the line is added and no cell
    // opens.
    const QStringList shown = cxGDBTV_D1->shownFields();
    // A new line at the end starts with its product, one put in with the first column.
    const QString field = beforeCurrent ? shown.value(0)
                          : shown.contains(QStringLiteral("tablecode"), Qt::CaseInsensitive)
                              ? QStringLiteral("tablecode")
                              : QString();
    if (!field.isEmpty())
        cxGDBTV_D1->editCell(row, field);
}

void TOrderEditor::SpBtAddClick()
{
    AddLine(false);
}

void TOrderEditor::N4Click()
{
    AddLine(true);
}

void TOrderEditor::N10Click()
{
    // The open line is committed first, so the copy includes what was typed last. The copy goes to
    // the end of the table, not beside its source.
    if (FDM_Detail1.isEmpty() || !CommitLineEdit())
        return;
    const int row = FDM_Detail1.currentRow();
    QString refusal;
    if (row < 0 || AppendCopiedLine(FDM_Detail1, FDM_Detail1, row, m_values, &refusal))
        return;
    // A stored line the table now refuses (a negative value while negatives are off) makes no
    // copy: the operator is told why, as a copied order tells it, named by the line copied.
    const QString field = AllowNegativeAmount ? QString() : FirstNegativeLineField(FDM_Detail1, row, false);
    if (!field.isEmpty())
        refusal = NegativeLineText(row, LineCaption(field));
    ShowInfoBox(refusal.isEmpty() ? GridLineRefusedText : refusal, this);
}

bool TOrderEditor::AskDelete()
{
    return Prompts::question(this, QStringLiteral("是否确定删除数据？"), QStringLiteral("询问"));
}

void TOrderEditor::SpBtDeleteClick()
{
    // Deletes the current line after asking. The clicked button and menu item come through
    // Command, so a cell left open has already been posted.
    if (FDM_Detail1.isEmpty() || !AskDelete())
        return;
    FDM_Detail1.deleteRecord();
}

void TOrderEditor::N13Click()
{
    if (FDM_Detail1.isEmpty() || !AskDelete())
        return;
    // Painting is held back while the lines go one by one, and has to be switched on again
    // whatever DeleteAllLines managed to remove.
    cxGDBTV_D1->setUpdatesEnabled(false);
    DeleteAllLines(FDM_Detail1);
    cxGDBTV_D1->setUpdatesEnabled(true);
}

void TOrderEditor::N11Click()
{
    // The picker writes straight into FDM_Detail1, which is why the open line has to be posted
    // before it starts, as Command does. It gets the party's id and price values so that the
    // chosen products are priced for this order.
    TFrm_Clt_GoodsSel1 picker(this);
    picker.CompanyId = int(Box_Company->tag());
    picker.SelMode = m_values.kind;
    picker.HostTable = &FDM_Detail1;
    picker.Customer = Party;
    // F2 on a line that holds nothing fills that line.
    const int row = FDM_Detail1.currentRow();
    if (row >= 0 && IsBlankOrderLine(FDM_Detail1, row, LineKeyFields()))
        picker.BlankRow = row;
    picker.exec();
    // F2 is a key of the lines: they have the keyboard again.
    ReturnFocusTo(cxGDBTV_D1->treeView());
}

void TOrderEditor::N7Click()
{
    if (FDM_Detail1.isEmpty())
        return;
    // The file is named after the window the editor is in.
    auto *host = qobject_cast<QWidget *>(HostFormOf(this));
    ExportGridWithDialog(host ? host : this, cxGDBTV_D1);
}

void TOrderEditor::N1Click()
{
    // When the configuration reports no change there is nothing to reload.
    if (!OpenGridColumnConfig(m_values.lineColumnSet))
        return;
    // The columns only: the lines, their unsaved changes and the order's key stay.
    const QString set = m_values.lineColumnSet;
    RunWorker(m_workerOwner, [this, set] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextGridConfig, [&] {
                           // Unlike the first load, this reads the columns alone and reuses the
                           // remembered remarks, so the header remark is not touched either.
                           const GridColumnSet columns = LoadGridColumns(set, true);
                           SyncStep([&] { RebuildLineColumns(columns); });
                       });
    });
}

bool TOrderEditor::RequireParty()
{
    if (!Box_Company->text().isEmpty())
        return true;
    // The label ends in a colon, which is dropped before the sentence is joined on: a caption
    // "客户：" gives "客户不能为空，请重新选择！".
    ShowInfoBox(DropLastChar(Label1->text()) + QStringLiteral("不能为空，请重新选择！"), this, Box_Company);
    return false;
}

void TOrderEditor::SpdOperatorClick()
{
    PopupMenuBelow(SpdOperator, DetailPop1);
}

// ---- buttons --------------------------------------------------------------------------------

void TOrderEditor::BitBtn4Click()
{
    // The reload after a save counts as saving too, so a second order cannot be started while the
    // first is still coming in. LoadBill replaces everything typed so far, hence the question.
    if (isSaving())
        return;
    if (Prompts::question(this, QStringLiteral("是否重新开单？"), QStringLiteral("询问")))
        LoadBill();
}

void TOrderEditor::BitBtn3Click()
{
    CloseHostForm();
}

void TOrderEditor::CloseHostForm()
{
    // A child window and a dialog are closed in their own ways. When the frame is in neither, the
    // top-level window it belongs to is closed.
    QObject *host = HostFormOf(this);
    if (auto *child = qobject_cast<TChildForm *>(host))
        child->closeForm();
    else if (auto *dialog = qobject_cast<QDialog *>(host))
        dialog->close();
    else
        window()->close();
}
