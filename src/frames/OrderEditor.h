// The order editor: the frame that the sales and the outsourcing editors are made of. A host
// window places it, filling the window, sets its open mode and calls LoadBill.
//
// An editor is this frame plus a table of its values (OrderEditorValues): captions, label and
// column sets, numbering rule, print kind, rights, selects and the party condition.
//
// Opening runs up to three workers at once: the label set (from the constructor), the header
// of an existing order or the defaults of a new one, and the grid set-up with the lines. Each
// worker reads its inputs on the window thread before it starts, loads into tables of its own
// (the Load* functions below, callable on any thread) and hands the result to one step on the
// window thread (the Apply*/Fill* members), so no worker touches a shown table or a control.
#pragma once

#include "documents/BillBoxes.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/MemTable.h"
#include "shared/GridLayout.h"
#include "shared/PriceRule.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>

class GridView;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TActivityIndicator;
class TDateBox;
class TDropDownBox;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
struct DocumentGridMember;
struct OrderSaveOutcome;
struct OrderSaveSnapshot;
struct OrderValidation;

struct OrderEditorValues
{
    int kind = 0;                  // 0 sales order, 1 outsourcing order
    QString title;                 // LB_BillTitle
    QString partyCaption;          // Label1, the party box's label
    QString advanceCaption;        // Label13, the advance paid with the order
    QString chargeCaption;         // Label8, how it is paid
    QString linesFromCaption;      // SpdBillCnt, the button that makes lines from elsewhere
    QString labelSet;              // label set relabelling the header
    QString lineColumnSet;         // column set of the line grid
    const DocumentGridMember *lineGrid = nullptr;   // its choices on top of the grid rule
    int numberingRule = 0;
    int printKind = 0;
    QString printRight;            // right of printing from the editor
    QString headerFrom, headerFields, keyField;
    QString lineFrom, lineFields, lineKeyField;
    QString partyCondition;        // the party picker's condition
    PriceSide side = PriceSide::Sales;  // the sales side also keeps cost and profit
    // Saving: the order and line tables, the rights of saving and auditing and the module
    // named in their refusals, and whether the order names a designer.
    QString masterTable, lineTable;
    QString rightModule;
    QString newRight, editRight, auditRight;
    bool hasDesigner = true;       // false: no designer box at all
    bool copiesOrders = true;      // copies of orders and "复制一行"
    // The product cell picker's condition: "1=1" prices by the customer's rule.
    QString goodsCondition;
};

// ---- Loads (any thread) ---------------------------------------------------------------------

// A new order: the number drawn (empty when the draw failed), the print styles of the kind and
// the header of the copy source (no row when none is copied or it no longer exists).
struct NewBillLoad
{
    QString code;
    MemTable printStyles;
    MemTable copyHeader;
};
NewBillLoad LoadNewBill(const OrderEditorValues &values, int copyHeaderId);

// An existing order's header row (none when the select failed or found nothing).
MemTable LoadBillHeaderRow(const OrderEditorValues &values, int billId);

// The grid set-up and the lines of an order, with the lines of the copy source.
struct BillLinesLoad
{
    GridColumnSet columns;
    QStringList headerRemarks;     // "aa_remark" typeflag 0
    QStringList lineRemarks;       // "aa_remark" typeflag 1
    MemTable lines;
    MemTable copyLines;
};
BillLinesLoad LoadBillLinesData(const OrderEditorValues &values, int billId, int copyLinesId);

// The names of the remarks in use of a kind (0 header, 1 line), defaults first.
QStringList LoadRemarkNames(int typeflag);

// Appends a copy of the source row to the lines and posts it (the line is computed then):
// every field but the two keys, a text as text, a date through its text, a flag as a flag,
// any other value as a number; "ot_flag" is 0, as no outsourcing order has taken the new
// line. False (the line cancelled) when the table refused it, with its message in refusal.
bool AppendCopiedLine(MemTable &lines, const MemTable &source, int sourceRow,
                      const OrderEditorValues &values, QString *refusal = nullptr);

// A new line at the end or before the current line, posted at once (the grid shows posted
// lines only); a pending line is posted first. Its defaults come from the line hooks
// (SetNewLineDefaults), as for every new line. False when the table refused either.
bool AddDefaultLine(MemTable &lines, bool beforeCurrent);

// Deletes the lines at the rows (ascending); the current line stays current, or the one that
// took its place when it went.
void DeleteLines(MemTable &lines, const QList<int> &rows);

// Deletes every line, the views told once at the end.
void DeleteAllLines(MemTable &lines);

// ---- The frame ----------------------------------------------------------------------------

class TOrderEditor : public QWidget
{
    Q_OBJECT
public:
    TOrderEditor(const OrderEditorValues &values, QWidget *owner = nullptr);
    ~TOrderEditor() override;

    const OrderEditorValues &values() const { return m_values; }

    // Members set by the host before LoadBill, Changed read back.
    int EditMode = 0;              // 0 new order, 1 existing order
    int BillId = 0;
    int LockState = 0;             // not 0: read-only
    bool Changed = false;
    bool AuditAfterSave = false;
    // The order's party: key, price rule and discount; handed to every picker that makes lines.
    PriceCustomer Party;

    // ---- controls ----
    QLabel *LB_BillTitle = nullptr;
    QWidget *GridPanel1 = nullptr;
    QWidget *GridPanel2 = nullptr;
    QLabel *Label23 = nullptr, *Label30 = nullptr, *Label31 = nullptr, *Label1 = nullptr,
           *Label4 = nullptr, *Label5 = nullptr, *Label2 = nullptr, *Label11 = nullptr,
           *Label12 = nullptr, *Label19 = nullptr, *Label18 = nullptr, *Label6 = nullptr,
           *Label9 = nullptr, *Label7 = nullptr, *Label10 = nullptr, *Label13 = nullptr,
           *Label8 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QLineEdit *Edit1 = nullptr, *EditOP = nullptr, *Edit5 = nullptr, *Edit3 = nullptr,
              *Edit4 = nullptr, *Edit8 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr;
    TDropDownBox *Box_Company = nullptr, *Box_Deliverytype = nullptr, *Box_YWY = nullptr,
                 *Box_Department = nullptr, *Box_SJY = nullptr, *Box_SKFS = nullptr;
    TDateBox *Edit_D1 = nullptr;
    QComboBox *Edit2 = nullptr;

    QLabel *Label29 = nullptr;
    QComboBox *BoxPrintStyle = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *BitBtn4 = nullptr, *BitBtn1 = nullptr, *BitBtn3 = nullptr;

    QPushButton *SpBtAdd = nullptr, *SpBtDelete = nullptr, *SpdOperator = nullptr,
                *SpdBillCnt = nullptr;
    GridView *cxGDBTV_D1 = nullptr;
    MemTable FDM_Master1;          // the row an existing order was loaded from
    MemTable FDM_Detail1;
    MemTable FDM_PrintFile;        // printcfgid and stylename of the print box

    QWidget *PL_OneQuery = nullptr;
    QWidget *PL_TwoQuery = nullptr;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1 = nullptr;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1 = nullptr;
    TActivityIndicator *AID_Label = nullptr;
    TActivityIndicator *AID_Cmmon = nullptr;
    // The popup handlers of the line grid's popup columns, by field (the editor's pickers).
    QHash<QString, GridPopupHook> LinePopupHandlers;

    // ---- opening ----
    // Prepares the editor from its members: the print box, the date and number switches,
    // then the new-order or header worker and the lines worker.
    void LoadBill();

    // The window the workers work for: the host form when there is one, else the frame.
    QObject *workerOwner() const { return m_workerOwner; }

    // Steps on the window thread, each taking what its worker loaded.
    void ApplyEditorLabels(const GridColumnSet &labels);
    void PrepareNewBill(const QString &code, MemTable &printStyles);
    // Nothing when the source has no row: the new order keeps its defaults.
    void CopyBillHeaderFromSource(const MemTable &source);
    void ApplyNewBill(NewBillLoad &load);
    // Nothing for a new order; an existing one without a row stays locked.
    void FillBillHeader(const MemTable &master);
    void BuildBillLineColumns(const GridColumnSet &columns, const QStringList &headerRemarks,
                              const QStringList &lineRemarks);
    // The line grid's columns again, the lines kept.
    void RebuildLineColumns(const GridColumnSet &columns);
    void BuildLineColumns(const GridColumnSet &columns, bool closeLines);
    void ShowBillLines(MemTable &lines);
    void CopyBillLinesFromSource(const MemTable &source);
    void ApplyBillLines(BillLinesLoad &load, bool copy);

    // ---- unsaved work ----
    // The operator's work on the order is not saved: a header box or a line differs from what
    // the order was loaded or prepared with (blank lines left out, as the save leaves them
    // out), or a cell editor holds a typed value. Never while locked or saving; a part not yet
    // loaded counts as unchanged. After a save what is shown is what is stored.
    bool HasUnsavedWork() const;
    // The fields that make a line's key, no content of the line.
    QStringList LineKeyFields() const;
    // The caption the line grid shows for a field, else its shipped one.
    QString LineCaption(const QString &field) const;

    // Locked: no saving, no line commands, no editing in the line grid.
    void SetLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // The commands that change lines, switched with the lock.
    void AddLineCommand(QWidget *control);
    void AddLineCommand(QAction *action);

    // The focus into the party box with the caret after its text, when the box is enabled.
    void FocusPartyBox();
    // The print style chosen (its printcfgid), 0 when none.
    int SelectedPrintStyleId() const;

    // ---- commands ----
    // What every command does first: the open cell editor commits and the pending line is
    // posted, both through the line computation. A refused value shows its message and
    // answers false: the command stops.
    bool CommitLineEdit();

    // ---- saving ----
    // A save is under way from 保存 until its question, its worker and the reload of the next
    // order are over: 保存 and 新单 do nothing meanwhile.
    bool isSaving() const;
    // "保存": the right, then the checks and the save.
    void BitBtn1Click();
    // Posts the pending line, checks the order and takes the snapshot the checks passed, asks
    // about the audit and starts the save of that snapshot.
    void ValidateAndSaveBill();
    // What the save reads, with the amounts the checks read (no audit asked yet).
    OrderSaveSnapshot TakeSaveSnapshot(const OrderValidation &validation) const;
    // The save worker behind the wait window.
    void RunBillSave(const OrderSaveSnapshot &snapshot);
    // Window thread, after the save: the message, or the window closed, or the print and the
    // next new order.
    void FinishBillSave(const OrderSaveOutcome &outcome);
    void ShowSaveMessage(const QString &text);
    void PrintSavedBill();

    // ---- line commands ----
    QMenu *DetailPop1 = nullptr;
    QAction *N1 = nullptr, *N3 = nullptr, *N4 = nullptr, *N10 = nullptr, *N5 = nullptr,
            *N13 = nullptr, *N11 = nullptr, *N7 = nullptr;
    void SpBtAddClick();
    void N4Click();
    void N10Click();
    void SpBtDeleteClick();
    void N13Click();
    void N11Click();
    void N7Click();
    void N1Click();
    // The button beside the lines that makes lines from elsewhere; each editor has its own.
    virtual void SpdBillCntClick() = 0;
    // Those lines need the order's party: false, after telling the operator, when none is picked.
    bool RequireParty();
    void SpdOperatorClick();

    // ---- buttons and boxes ----
    void BitBtn4Click();
    void BitBtn3Click();
    void CloseHostForm();
    void Edit8Change();
    void Edit8Exit();
    void Edit7Exit();

signals:
    // The party changed by a pick (not by loading).
    void partyPicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class SaveStage { None, Saving, Reloading };
    // A command slot: the open cell first, then the command.
    std::function<void()> Command(void (TOrderEditor::*command)());
    void EndSave();
    void InstallLineComputation();
    void BuildControls();
    void BuildLineMenu();
    void InstallPickers();
    void InstallEnterChain();
    bool FollowHeaderEnterChain(QObject *watched, QEvent *event);
    void AddLine(bool beforeCurrent);
    bool AskDelete();
    void StartLabelLoad();
    void StartNewBill(int copyHeaderId);
    void StartBillHeaderLoad();
    void StartBillLinesLoad(int copyLinesId);
    void ShowWait(bool show, const QString &text);
    void SetParty(const PriceCustomer &party);
    // The header boxes and the party of a row of the header select (the first row).
    void ShowHeaderRow(const MemTable &row);
    void ShowNewBillControls(bool shown);
    // What the operator types, as texts: the header boxes, and the lines that are not blank
    // without the columns computed from the others.
    QStringList HeaderTexts() const;
    QStringList LineTexts() const;

    OrderEditorValues m_values;
    QObject *m_workerOwner = nullptr;
    bool m_locked = false;
    TypedBoxesLock m_boxesLock;   // the header boxes take no typing while locked
    SaveStage m_saving = SaveStage::None;
    QString m_shownBillCode;       // the number shown when the new order was prepared
    // What the order was loaded or prepared with (or last saved as); none while loading.
    std::optional<QStringList> m_loadedHeader;
    std::optional<QStringList> m_loadedLines;
    QString m_copyRefusal;   // why a copied line was left out, told after the load
    QList<QWidget *> m_lineControls;
    QList<QAction *> m_lineActions;
    QStringList m_lineRemarks;     // the line remark choices, for a rebuild of the columns
};
