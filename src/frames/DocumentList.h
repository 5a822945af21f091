// The paged document list: the order lists (and the windows made like them) on the paged-list
// base. A fixed period tree and the state radios narrow the list, the search box searches it,
// the focused document's lines show in a second grid under it, a document edited or paid
// elsewhere is re-read into its row. What differs between the lists is one DocumentListKind.
#pragma once

#include "documents/BillState.h"
#include "organisation/PagedMasterList.h"
#include "frames/DocumentGrids.h"
#include "shared/WaitLoading1.h"

#include <functional>

class QTabWidget;

struct DocumentListKind {
    int billKind = 0;            // the state engine's, the operation log's and the editor's kind
    // Caption, page table and fields, key and page order, the order grid's column set, the
    // search modes and the state texts.
    PagedListSetup list;
    QStringList stateConditions; // per state radio; empty for "全部"
    QString periodField;         // the date column the period tree narrows, "a.billdate"
    QString linesFrom;           // the line table expression and field list
    QString linesFields;
    QString linesOrder;          // "tablecode asc"
    QString linesKey;            // the lines' column holding the document's key, "saleid"
    QString linesGridName;       // "业务查询明细1"; empty: the list has no line grid
    int printKind = 0;           // the print styles offered
    MasterRights rights;         // 05 delete, 07 print, 08 audit, 09 un-audit, 10 void, 11 un-void
    MasterRights chargeRights;   // its 新增 opens the receipt or payment editor
    QString linesCaption = QStringLiteral("业务明细");    // the line grid's page
    const DocumentGridMember *listGrid = nullptr;   // the order grid's member of the grid family

    // Per radio of the list's second choice (list.filterTexts); empty for "全部".
    QStringList filterConditions;
    // Added to every page after the radios' conditions (" and " before it); empty: nothing.
    QString fixedCondition;
    // The commands the list offers: the batch state operations (BillOperation numbers; 删除 also
    // needs list.deleteRows), 打印, 复制单据, 操作日志, the receipt or payment button (none
    // when its caption is empty) and the caption of the row command N8.
    QList<int> stateOperations{0, 1, 2, 3, 4};
    bool printing = true;
    QList<int> printKinds;       // the print menu's kinds when several; empty: printKind alone
    bool copyRows = true;
    bool operationLog = true;
    QString payCaption = QStringLiteral("业务收款");
    QString editCaption = QStringLiteral("修改单据");
    // The wait mode a row refresh hides with (the page load's is list.pageLoadWait).
    int rowRefreshWait = ListWaitMode::Action;
};

// The search modes the document lists begin with: 模糊查询 over the fields, then by number, by
// date, by issuer and by the party (the mode's caption; name, initials, contact, phone, address).
QList<ListSearchItem> DocumentSearchModes(const QStringList &fuzzyFields,
                                          const QString &partyMode = QStringLiteral("按客户资料查询"));
// The fields of an order list's 模糊查询: number, date, customer name and initials, contact,
// phone, remark.
extern const QStringList OrderFuzzyFields;
// What every document list shares: the period tree "日期范围" (opening on 今日) over the date
// column "a.billdate", newest first, no add or edit, no minimum size, an empty grid after a
// failed load.
DocumentListKind DatedListKind();
// What the order lists add to it: the eleven search modes over the order "a" and its party "b"
// (the party's mode at index 4 and the payment method's at 8 named by the list), the four state
// radios opening on 全部 with 待审核 in red, no footers, no export; the line order
// "tablecode asc".
DocumentListKind OrderListKind(const QString &partyMode, const QString &paymentMode);

// The where text of a page: the search condition, the period of the word on the list's date
// column (none for "全部" or no word) and the state radio's condition.
// Then the second choice's condition and the list's fixed condition.
QString DocumentListCondition(const DocumentListKind &listKind, const QString &searchCondition,
                              const QString &periodWord, int stateIndex, int filterIndex = 0);
// The lines of one document, all of them, in the list's line order. Any thread.
PagedResult LoadDocumentLines(const DocumentListKind &listKind, MemTable *target, qint64 key);
// One document re-read by its key, as the list selects it. Any thread.
PagedResult LoadDocumentRow(const DocumentListKind &listKind, MemTable *target, qint64 key);

// The line grid of the lists: no summaries, combo columns as text, no state images.
extern const DocumentGridMember ListLineGrid;

inline const QString ReprintQuestionText = QStringLiteral("单据已被打印，是否确定再次修改？");
inline const QString AuditFirstText = QStringLiteral("请先审核单据！");
inline const QString ChargeEditorClass = QStringLiteral("TFrm_AC_ChargeEdit1");

class TDocumentList : public TPagedMasterList
{
    Q_OBJECT
public:
    explicit TDocumentList(const DocumentListKind &listKind, QWidget *owner = nullptr);
    ~TDocumentList() override;

    const DocumentListKind ListKind;

    // While set, a change of the focused document loads its lines.
    bool LinesFollowFocus = false;
    int CurrentBillId = 0;       // the document whose lines are shown or loading
    MemTable FDM_Detail1{QStringLiteral("FDM_Detail1")};

    // A command the list does not offer (DocumentListKind) has no control: null.
    QPushButton *SpBtPass = nullptr;       // "审核"
    QPushButton *SpBtPayAmt = nullptr;     // "业务收款"
    QPushButton *SpeedButton19 = nullptr;  // "打印"
    // The line grid, where the list has one.
    QSplitter *Splitter2 = nullptr;        // the order grid over the lines
    QTabWidget *PageControl2 = nullptr;    // the page "业务明细"
    GridView *cxGDBTV_D1 = nullptr;
    TActivityIndicator *AID_Detail1 = nullptr;
    QMenu *DetailPop1 = nullptr;
    QAction *MenuItem1 = nullptr;          // "表格列配置" of the line grid
    // The order grid's menu: the base's refresh and column items under these names, and the
    // list's own. N1 and N8 here are the list's 作废 and 修改单据 (the base's names for its
    // column and export items do not apply to this list; its export item, where the list
    // exports, is TPagedMasterList::N8).
    QAction *Refresh1;                     // "刷新" (F5)
    QAction *N11 = nullptr;                // "反审核"
    QAction *N1 = nullptr;                 // "作废"
    QAction *N2 = nullptr;                 // "反作废"
    QAction *N7 = nullptr;                 // "复制单据"
    QAction *N8;                           // "修改单据" (editCaption)
    QAction *N9 = nullptr;                 // "操作日志"
    QAction *N5;                           // "表格列配置"

    // The lines of one document into a table of the worker's own (tests answer late).
    std::function<bool(MemTable *target, qint64 key)> LinesLoader;
    // One state change of a batch, on the worker (ChangeBillState; tests inject failures).
    std::function<QString(BillKind kind, BillOperation operation, int key)> StateChanger;

    int BatchOperation = -1;     // the running batch's operation (BillOperation's numbers)
    int PrintStyleId = 0;        // the style chosen from the print menu
    QMenu *PM_Print = nullptr;   // the print styles, rebuilt at each "打印"
    MemTable FDM_PrintFile{QStringLiteral("FDM_PrintFile")};

    // The focused row's key, 0 with no row.
    int FocusedBillId() const;

    // Steps and workers of the frame.
    void ShowWait(bool show, const QString &text, int followUp) override;
    void FocusedOrderChanged();      // the lines follow the focus
    void StartLinesLoad();           // the lines of CurrentBillId, under the line grid's indicator
    void StartRowRefresh();          // the focused document re-read into its row, then its lines
    void StartBatchOperation();      // BatchOperation on the ticked rows, last to first

    // Commands.
    virtual void N8Click();          // 修改单据, double click, Enter on a row
    void N9Click();                  // 操作日志
    void SpBtPayAmtClick();          // 业务收款
    void N5Click();                  // the order grid's column set
    void MenuItem1Click();           // the line grid's column set
    void cxGDBTV_MDblClick() override;
    void SpBtDeleteClick() override;
    // The batch state commands (审核, 反审核, 作废, 反作废, 删除) and printing.
    virtual void StateCommand(int operation);
    virtual void PrintCommand();
    void PrintMenuClick(int printCfgId);   // a style chosen: the ticked documents printed with it
    // 复制单据: the list's own (the sales list copies into a new order).
    virtual void CopyCommand() {}

protected:
    // Runs the modal editor registered for the class with these properties set (the opener
    // registry; "not available" when none is registered); answers its "Saved". The keyboard
    // comes back to the list afterwards.
    bool RunRegisteredEditor(const QString &windowClass, const QVariantMap &properties);

    QString BuildGridColumnsStep(const GridColumnSet &set) override;
    void SetupMoreGrids() override;
    void ReloadMoreGrids() override;
    QString BuildListCondition() override;
    bool LoadTreeRows(MemTable *) override { return false; }
    void FillTree(MemTable &) override {}
    void OpenItemEditor(int) override {}

private:
    bool m_linesPending = false;   // a page load's first row still owes its lines
};
