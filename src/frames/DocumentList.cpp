/*
 * Runs the list windows of documents: a page of documents filtered by search, period and state,
 * with an optional grid below it for the focused document's lines. A DocumentListKind describes
 * one such window, and the constructor creates only the commands, menu items and line grid that
 * this description asks for. Database work for lines, row refreshes and state changes runs in
 * workers that take their keys beforehand on the window thread and come back through SyncStep to
 * touch tables and widgets. LinesFollowFocus is the shared switch: while it is off, focus changes
 * caused by loading or deleting rows start no line loads. After an edit or a state change, just
 * the affected row is read again and the page stays as it is.
 */
#include "frames/DocumentList.h"

#include "frames/OrderHosts.h"

#include "platform/ActivityIndicator.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "documents/BillPrint.h"
#include "documents/PrintKinds.h"
#include "organisation/MasterDataForms.h"
#include "organisation/MasterDataSave.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DatePeriods.h"
#include "shared/GridKit.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Used for the line grid and also for the order grid of a list kind that names no listGrid: no
// summaries, combo columns as plain text, no image items and no grouping.
const DocumentGridMember ListLineGrid{QStringLiteral("BuildListGridColumns"), GridSummaries::None, true, {}, {}};

// The aliases are fixed here: a is the document table and b the joined party. A list kind that
// uses these fields must give both aliases in its from clause.
const QStringList OrderFuzzyFields = {QStringLiteral("a.billcode"), QStringLiteral("a.billdate"),
                                      QStringLiteral("b.name"),     QStringLiteral("b.namecode"),
                                      QStringLiteral("a.linkman"),  QStringLiteral("a.phone"),
                                      QStringLiteral("a.m_remark")};

// The five modes shared by the document lists. The caller's partyMode is only the caption of the
// last one, which looks through both the party's names and the contact data stored on the document
// itself.
QList<ListSearchItem> DocumentSearchModes(const QStringList &fuzzyFields, const QString &partyMode)
{
    return {
        SearchOverFields(QStringLiteral("模糊查询"), fuzzyFields),
        SearchOverFields(QStringLiteral("按单据编号查询"), {QStringLiteral("a.billcode")}),
        SearchOverFields(QStringLiteral("按开单日期查询"), {QStringLiteral("a.billdate")}),
        SearchOverFields(QStringLiteral("按开单人查询"), {QStringLiteral("a.op_name")}),
        SearchOverFields(partyMode, {QStringLiteral("b.name"), QStringLiteral("b.namecode"), QStringLiteral("a.linkman"),
                                     QStringLiteral("a.phone"), QStringLiteral("a.adr")}),
    };
}

// Common base of the dated lists. The period tree only supplies a word such as 今年; periodField is
// what lets DocumentListCondition turn that word into a condition, so the two settings belong
// together.
DocumentListKind DatedListKind()
{
    DocumentListKind listKind;
    PagedListSetup &list = listKind.list;
    list.treeCaption = QStringLiteral("日期范围");
    list.periodTree = true;
    list.descending = true;
    list.addAndEdit = false;
    list.keepMinSize = false;
    list.emptyOnFailedLoad = true;
    listKind.periodField = QStringLiteral("a.billdate");
    return listKind;
}

// Adds to the dated base what the order lists share. The result still lacks the from clause,
// fields, key and rights, which the caller has to fill in before a window can use it.
DocumentListKind OrderListKind(const QString &partyMode, const QString &paymentMode)
{
    DocumentListKind listKind = DatedListKind();
    PagedListSetup &list = listKind.list;
    list.searchItems = DocumentSearchModes(OrderFuzzyFields, partyMode);
    // These come after the five common modes, so the show-all entry, which has no fields to
    // search, stands last.
    list.searchItems += QList<ListSearchItem>{
        SearchOverFields(QStringLiteral("按交货方式查询"), {QStringLiteral("a.jhfs_name")}),
        SearchOverFields(QStringLiteral("按业务员查询"), {QStringLiteral("a.ywy_name")}),
        SearchOverFields(QStringLiteral("按业务部门查询"), {QStringLiteral("a.department_name")}),
        SearchOverFields(paymentMode, {QStringLiteral("a.skfs_name")}),
        SearchOverFields(QStringLiteral("按单据备注查询"), {QStringLiteral("a.m_remark")}),
        SearchOverFields(ShowAllSearchItem, {}),
    };
    // The position in this list is the index into stateConditions below, so both must keep the
    // same length and order. For example, choosing 已审核 gives index 2 and with it a.billstate=1.
    list.stateTexts = {QStringLiteral("全部"), QStringLiteral("待审核"), QStringLiteral("已审核"),
                       QStringLiteral("已作废")};
    // Both numbers are positions in stateTexts, not billstate values: 0 is 全部 and 1 is 待审核.
    list.openingState = 0;
    list.redState = 1;
    list.footers = false;
    list.exportRows = false;
    // The empty first entry adds no condition, which is how 全部 shows documents of every state.
    listKind.stateConditions = {QString(), QStringLiteral("a.billstate=0"), QStringLiteral("a.billstate=1"),
                                QStringLiteral("a.billstate=2")};
    listKind.linesOrder = QStringLiteral("tablecode asc");
    return listKind;
}

// Builds the where text by appending each part with " and ", so searchCondition must already be a
// complete condition. With state index 2 of an order list and a valid period, the result is the
// search condition, the period filter, then a.billstate=1, then fixedCondition if there is one.
QString DocumentListCondition(const DocumentListKind &listKind, const QString &searchCondition,
                              const QString &periodWord, int stateIndex, int filterIndex)
{
    QString where = searchCondition;
    // A year is too many rows to fetch by the date index and sort: its page walks the keys back
    // from the newest (the count then reads every document). The shorter periods keep the index,
    // which also counts them at once.
    const bool year = periodWord == QStringLiteral("今年") || periodWord == QStringLiteral("去年");
    // A word that ListDatePeriod cannot turn into a valid range adds no period condition, so the
    // list is then not limited by date. The two year words skip this test because they take the
    // other filter.
    const QString period = year ? ListPeriodKeyWalkFilter(periodWord, listKind.periodField)
                                : ListDatePeriod(periodWord, Prompts::today()).isValid()
                                      ? BuildDatePeriodFilter(periodWord, listKind.periodField)
                                      : QString();
    if (!period.isEmpty())
        where += QStringLiteral(" and ") + period;
    // value() answers an empty string for an index outside the list, so a window without filter or
    // state choices passes through here without adding anything.
    for (const QString &choice : {listKind.filterConditions.value(filterIndex),
                                  listKind.stateConditions.value(stateIndex), listKind.fixedCondition})
        if (!choice.isEmpty())
            where += QStringLiteral(" and ") + choice;
    return where;
}

// Reads all lines of one document in a single call, without paging. The target is the caller's
// table, so a worker can pass a local one and leave the shown table alone.
PagedResult LoadDocumentLines(const DocumentListKind &listKind, MemTable *target, qint64 key)
{
    return LoadPagedData(target, PagedMode::AllRowsCounted, listKind.linesFrom, listKind.linesFields, listKind.linesOrder,
                         false, QString(), 1, KeyCondition(listKind.linesKey, key));
}

// Uses the page's own from clause and field list, so the row carries the same columns as the
// grid's table and can be copied over the shown row. The search, period and state conditions are
// left out on purpose of the key: a document is found even after its state has changed.
PagedResult LoadDocumentRow(const DocumentListKind &listKind, MemTable *target, qint64 key)
{
    const QString keyField = QStringLiteral("a.") + listKind.list.keyField;
    return LoadPagedData(target, PagedMode::AllRowsCounted, listKind.list.from, listKind.list.fields,
                         listKind.list.order, false, listKind.list.keyField, 1, KeyCondition(keyField, key));
}

// The order of the steps matters: the buttons and actions must exist before the connections at the
// end, and the null tests there skip whatever the list kind did not ask for.
TDocumentList::TDocumentList(const DocumentListKind &listKind, QWidget *owner)
    : TPagedMasterList(listKind.list, owner), ListKind(listKind)
{
    // Held as replaceable functions, so the workers call whatever is set here. The loader keeps
    // its own copy of the list kind and does not reach back into the window.
    LinesLoader = [listKind](MemTable *target, qint64 key) { return LoadDocumentLines(listKind, target, key).ok; };
    StateChanger = [](BillKind kind, BillOperation operation, int key) { return ChangeBillState(kind, operation, key); };
    PageControl1->setTabText(0, QStringLiteral("日期范围"));
    // The tree gets 160 pixels and the grid the rest; qMax keeps the second size positive when the
    // window is still narrower than that.
    Splitter1->setSizes({160, qMax(width() - 160, 1)});

    const QList<int> &operations = listKind.stateOperations;

    // ---- the commands: 审核 before 删除, 业务收款 and 打印 after it
    if (operations.contains(int(BillOperation::Audit))) {
        SpBtPass = MakeCommandButton("SpBtPass", QStringLiteral("审核"));
        // Goes before the delete button, or before the close button in a list that has no delete
        // button.
        CommandBar->insertWidget(CommandBar->indexOf(SpBtDelete ? SpBtDelete : SpBtClose), SpBtPass);
    }
    if (!listKind.payCaption.isEmpty()) {
        SpBtPayAmt = MakeCommandButton("SpBtPayAmt", listKind.payCaption);
        CommandBar->insertWidget(CommandBar->indexOf(SpBtClose), SpBtPayAmt);
    }
    if (listKind.printing) {
        SpeedButton19 = MakeCommandButton("SpeedButton19", QStringLiteral("打印"));
        CommandBar->insertWidget(CommandBar->indexOf(SpBtClose), SpeedButton19);
    }

    // ---- the order grid's menu: 刷新, the state items, the row items, 导出数据, 表格列配置
    Refresh1 = N6;
    Refresh1->setObjectName(QStringLiteral("Refresh1"));
    // This class has its own N1 and N8 beside those of the base, so the base's actions are named
    // with their class. The base's N1 becomes N5 here and serves as the anchor: every item below
    // is inserted before it, which makes the order of the calls the order in the menu.
    N5 = TPagedMasterList::N1;
    N5->setObjectName(QStringLiteral("N5"));
    auto item = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, PopupMenu1);
        a->setObjectName(QLatin1String(name));
        PopupMenu1->insertAction(N5, a);
        return a;
    };
    auto separator = [this] { PopupMenu1->insertSeparator(N5); };
    separator();
    if (operations.contains(int(BillOperation::Unaudit))) {
        N11 = item("N11", QStringLiteral("反审核"));
        separator();
    }
    if (operations.contains(int(BillOperation::Void)))
        N1 = item("N1", QStringLiteral("作废"));
    if (operations.contains(int(BillOperation::Unvoid)))
        N2 = item("N2", QStringLiteral("反作废"));
    separator();
    if (listKind.copyRows)
        N7 = item("N7", QStringLiteral("复制单据"));
    N8 = item("N8", listKind.editCaption);
    if (listKind.operationLog)
        N9 = item("N9", QStringLiteral("操作日志"));
    // The export action belongs to the base and may be absent. Removing and inserting it again
    // moves it behind the row items added above.
    if (QAction *exportRows = TPagedMasterList::N8) {
        PopupMenu1->removeAction(exportRows);
        PopupMenu1->insertAction(N5, exportRows);
    }
    separator();

    // ---- the line grid on its page under the order grid
    if (!listKind.linesGridName.isEmpty()) {
        cxGDBTV_D1 = new GridView;
        cxGDBTV_D1->setObjectName(QStringLiteral("cxGDBTV_D1"));
        cxGDBTV_D1->setEditable(false);
        cxGDBTV_D1->setFooterVisible(false);
        cxGDBTV_D1->setIndicatorVisible(true);
        cxGDBTV_D1->setIndicatorWidth(35);
        cxGDBTV_D1->setRowCheckBoxesVisible(false);
        cxGDBTV_D1->setToolTip(GridHintText);
        UseGridIndicatorCells(cxGDBTV_D1);
        ApplyGridStyles(cxGDBTV_D1);
        cxGDBTV_D1->setTable(&FDM_Detail1);
        AID_Detail1 = new TActivityIndicator(cxGDBTV_D1);
        AID_Detail1->setObjectName(QStringLiteral("AID_Detail1"));
        AID_Detail1->move(200, 30);
        AID_Detail1->setActive(false);
        PageControl2 = new QTabWidget;
        PageControl2->setObjectName(QStringLiteral("PageControl2"));
        PageControl2->addTab(cxGDBTV_D1, listKind.linesCaption);
        DetailPop1 = new QMenu(this);
        DetailPop1->setObjectName(QStringLiteral("DetailPop1"));
        MenuItem1 = DetailPop1->addAction(QStringLiteral("表格列配置"));
        MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
        QTreeView *lines = cxGDBTV_D1->treeView();
        lines->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(lines, &QWidget::customContextMenuRequested, this,
                [this, lines](const QPoint &at) { DetailPop1->popup(lines->viewport()->mapToGlobal(at)); });

        Splitter2 = new QSplitter(Qt::Vertical);
        Splitter2->setObjectName(QStringLiteral("Splitter2"));
        // The position is read before the grid leaves the layout, so the splitter takes exactly
        // its place. Stretch factors 2 and 1 give the orders about two thirds of any added height.
        const int at = RightLayout->indexOf(cxGDBTV_M);
        RightLayout->removeWidget(cxGDBTV_M);
        Splitter2->addWidget(cxGDBTV_M);
        Splitter2->addWidget(PageControl2);
        Splitter2->setStretchFactor(0, 2);
        Splitter2->setStretchFactor(1, 1);
        RightLayout->insertWidget(at, Splitter2, 1);
        connect(MenuItem1, &QAction::triggered, this, &TDocumentList::MenuItem1Click);
        // Connected only with a line grid, since the focused order matters to nothing else that
        // listens here.
        connect(cxGDBTV_M, &GridView::focusedRowChanged, this, &TDocumentList::FocusedOrderChanged);
    }

    // The base's column item goes through the frame's (which rebuilds one grid).
    disconnect(N5, &QAction::triggered, nullptr, nullptr);
    connect(N5, &QAction::triggered, this, &TDocumentList::N5Click);
    connect(N8, &QAction::triggered, this, [this] { N8Click(); });
    if (N9)
        connect(N9, &QAction::triggered, this, &TDocumentList::N9Click);
    if (N7)
        connect(N7, &QAction::triggered, this, [this] { CopyCommand(); });
    if (SpBtPayAmt)
        connect(SpBtPayAmt, &QPushButton::clicked, this, &TDocumentList::SpBtPayAmtClick);
    // The numbers passed to StateCommand here and below are the operation numbers that index
    // StateCommandTexts: 0 作废, 1 反作废, 2 删除, 3 审核, 4 反审核.
    if (SpBtPass)
        connect(SpBtPass, &QPushButton::clicked, this, [this] { StateCommand(3); });
    if (N11)
        connect(N11, &QAction::triggered, this, [this] { StateCommand(4); });
    if (N1)
        connect(N1, &QAction::triggered, this, [this] { StateCommand(0); });
    if (N2)
        connect(N2, &QAction::triggered, this, [this] { StateCommand(1); });
    if (SpeedButton19)
        connect(SpeedButton19, &QPushButton::clicked, this, [this] { PrintCommand(); });
}

// The line grid holds a pointer to FDM_Detail1, and child widgets are deleted only after this
// object's members. Detaching the table first keeps the grid from using it while both are being
// torn down.
TDocumentList::~TDocumentList()
{
    if (cxGDBTV_D1)
        cxGDBTV_D1->setTable(nullptr);
}

// Answers 0 when no row is focused, and the callers take any value of 0 or less as "no document".
int TDocumentList::FocusedBillId() const
{
    return FDM_Master1.currentRow() >= 0 ? FDM_Master1.asInt(ListKind.list.keyField) : 0;
}

// ---- grids ------------------------------------------------------------------------------------

QString TDocumentList::BuildGridColumnsStep(const GridColumnSet &set)
{
    return BuildDocumentGrid(cxGDBTV_M, &FDM_Master1, set, ListKind.listGrid ? *ListKind.listGrid : ListLineGrid, 0,
                             ListKind.list.keyField);
}

// Scope 1 means that only the order grid's columns were configured, so the line grid is left as it
// is. The column set is loaded first and only the building goes through SyncStep, because that
// step must run on the window thread.
void TDocumentList::SetupMoreGrids()
{
    if (GridSetupScope == 1 || !cxGDBTV_D1)
        return;
    const GridColumnSet set = LoadGridColumns(ListKind.linesGridName, true);
    SyncStep([&] { BuildDocumentGrid(cxGDBTV_D1, &FDM_Detail1, set, ListLineGrid); });
}

// Rebuilding the columns closes the line table, so the focused document's lines have to be fetched
// again afterwards.
void TDocumentList::ReloadMoreGrids()
{
    CurrentBillId = FocusedBillId();
    if (CurrentBillId > 0)
        StartLinesLoad();
}

// The scope is set only after the column window reports a change to apply, and before the setup
// starts, because SetupMoreGrids reads it to decide which grid to rebuild.
void TDocumentList::N5Click()
{
    if (!OpenGridColumnConfig(ListKind.list.gridName))
        return;
    GridSetupScope = 1;
    StartGridSetup();
}

void TDocumentList::MenuItem1Click()
{
    if (!OpenGridColumnConfig(ListKind.linesGridName))
        return;
    GridSetupScope = 2;
    StartGridSetup();
}

// ---- pages and lines --------------------------------------------------------------------------

QString TDocumentList::BuildListCondition()
{
    return DocumentListCondition(ListKind, BaseCondition, SelectedPeriodWord(TreeView1), SelectedStateIndex(),
                                 SelectedFilterIndex());
}

// Wraps the base's wait display so that a page load fetches lines for the final focus only.
// Starting a load turns LinesFollowFocus off; ending it turns the switch on again and makes sure
// that the first row's lines are requested. Other modes, and lists without a line grid, pass
// straight through.
void TDocumentList::ShowWait(bool show, const QString &text, int followUp)
{
    if (!cxGDBTV_D1) {
        TPagedMasterList::ShowWait(show, text, followUp);
        return;
    }
    if (followUp == ListWaitMode::Load && show)
        LinesFollowFocus = false;
    const QList<GridView *> details =
        followUp == ListWaitMode::Rebuild ? QList<GridView *>{cxGDBTV_D1} : QList<GridView *>{};
    if (show || followUp != ListWaitMode::Load) {
        ShowListWaitStep(this, cxGDBTV_M, details, show, text, followUp);
        return;
    }
    // A page is in: the lines follow the focus again, and the first row (which the wait
    // step focuses) owes its lines even where the focus did not move.
    LinesFollowFocus = true;
    // Set before the wait step because focusing the first row may call FocusedOrderChanged, which
    // clears it. If the flag is still set afterwards, no such call came, for instance because the
    // focus was on that row already, and the lines are requested directly.
    m_linesPending = true;
    ShowListWaitStep(this, cxGDBTV_M, details, show, text, followUp);
    // An empty page has no focused document, so lines left from the previous page are closed.
    if (FDM_Master1.isEmpty()) {
        CurrentBillId = 0;
        FDM_Detail1.close();
    } else if (m_linesPending) {
        FocusedOrderChanged();
    }
    m_linesPending = false;
}

// Clears the pending flag first, which tells ShowWait that this focus change has already taken
// care of the lines.
void TDocumentList::FocusedOrderChanged()
{
    if (!LinesFollowFocus || !cxGDBTV_D1)
        return;
    m_linesPending = false;
    CurrentBillId = FocusedBillId();
    if (CurrentBillId <= 0)
        FDM_Detail1.close();
    else
        StartLinesLoad();
}

// Fetches the lines of CurrentBillId into a table local to the worker and moves them into the
// shown one at the end. The key and the loader are copied here so that a later focus change cannot
// alter a running load. Moving from document 12 to 15 starts two loads; when the one for 12
// returns, the focus is on 15 and its rows are dropped, whichever load ends first. A failed load
// leaves the line grid empty.
void TDocumentList::StartLinesLoad()
{
    if (!cxGDBTV_D1)
        return;
    const qint64 key = CurrentBillId;
    const auto loader = LinesLoader;
    RunWorker(this, [this, key, loader] {
        WorkBehindIndicator(AID_Detail1, [&] {
            MemTable rows;
            if (!loader(&rows, key))
                rows.close();
            SyncStep([&] {
                // The focus moved on meanwhile: these lines belong to another document.
                if (key != FocusedBillId())
                    return;
                if (rows.isActive())
                    FDM_Detail1.assign(std::move(rows));
                else
                    FDM_Detail1.close();
            });
        }, cxGDBTV_D1);
    });
}

// Reads the focused document again after an edit and copies it over its row, without reloading the
// page. If the read fails or there is no focused document, the shown row stays unchanged.
void TDocumentList::StartRowRefresh()
{
    const qint64 key = FocusedBillId();
    if (key <= 0)
        return;
    // Copied for the worker, which then does not read the window's member from another thread.
    const DocumentListKind listKind = ListKind;
    RunWorker(this, [this, key, listKind] {
        WorkBehindWait([this, mode = listKind.rowRefreshWait](bool show, const QString &text) { ShowWait(show, text, mode); },
                       WaitTextLoading, [&] {
                           MemTable row;
                           if (!LoadDocumentRow(listKind, &row, key).ok)
                               return;
                           SyncStep([&] {
                               // The row keeps its place even where it no longer matches.
                               CopySavedRowToHost(row, FDM_Master1, SaveActionKind::UpdateAndClose,
                                                  listKind.list.keyField, int(key));
                               CurrentBillId = int(key);
                               StartLinesLoad();
                           });
                       });
    });
}

// ---- commands ---------------------------------------------------------------------------------

void TDocumentList::cxGDBTV_MDblClick()
{
    N8Click();
}

// Opens the editor on the focused document, asking first if it has been printed before. Declining
// the question leaves without opening anything; if the fresh read brings no row, the editor opens
// without a question.
void TDocumentList::N8Click()
{
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    const int key = FocusedBillId();
    const int state = FDM_Master1.asInt(QStringLiteral("billstate"));
    // The print count fresh from the database; the state as the row shows it.
    MemTable fresh;
    LoadPagedData(&fresh, PagedMode::AllRowsCounted, ListKind.list.table + QStringLiteral(" a"), QStringLiteral("*"),
                  ListKind.list.keyField + QStringLiteral(" asc"), false, QString(), 1,
                  KeyCondition(ListKind.list.keyField, key));
    if (fresh.recordCount() > 0 && fresh.asInt(QStringLiteral("printqty")) > 0
        && !Prompts::question(this, ReprintQuestionText))
        return;
    // The inner block destroys the editor before this window is activated again, so the result has
    // to be carried out in a variable declared outside it.
    bool changed = false;
    {
        TFrm_AA_ModalEdit1 editor(this);
        editor.BillId = key;
        editor.BillKind = ListKind.billKind;
        editor.LockState = state;
        editor.exec();
        changed = editor.Changed;
    }
    activateWindow();
    if (changed)
        StartRowRefresh();
}

void TDocumentList::N9Click()
{
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    if (TFrm_Main *main = TFrm_Main::instance())
        main->ShowOperationLog(FocusedBillId(), ListKind.billKind);
}

// Three tests in order: the right to add a receipt or payment, a focused row, and billstate 1,
// which is 已审核. A document still waiting for audit or voided gets the message instead of the
// editor.
void TDocumentList::SpBtPayAmtClick()
{
    if (!ListKind.chargeRights.check(ListKind.chargeRights.add(), QStringLiteral("新增"), this))
        return;
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    if (FDM_Master1.asInt(QStringLiteral("billstate")) != 1) {
        ShowInfoBox(AuditFirstText, this);
        return;
    }
    // The focused row's document, for the state test and the editor alike.
    const bool saved = RunRegisteredEditor(ChargeEditorClass, {{QStringLiteral("BillId"), FocusedBillId()},
                                                               {QStringLiteral("BillKind"), ListKind.billKind},
                                                               {QStringLiteral("OpenMode"), 0},
                                                               {QStringLiteral("ChargeId"), 0}});
    if (saved)
        StartRowRefresh();
}

// Opens an editor known only by its class name, so this window needs no knowledge of its type:
// inputs go in as Qt properties and the outcome comes back through the property "Saved". An editor
// without that property counts as not saved, since an invalid QVariant converts to false. The
// opener's dialog belongs to this method, which deletes it once the result is read.
bool TDocumentList::RunRegisteredEditor(const QString &windowClass, const QVariantMap &properties)
{
    const ModalOpener opener = FindModalOpener(windowClass);
    if (!opener) {
        ShowInfoBox(NotAvailableText, this);
        return false;
    }
    bool saved = false;
    if (QDialog *editor = opener(this)) {
        for (auto p = properties.cbegin(); p != properties.cend(); ++p)
            editor->setProperty(p.key().toLatin1().constData(), p.value());
        editor->exec();
        saved = editor->property("Saved").toBool();
        delete editor;
    }
    activateWindow();
    return saved;
}

void TDocumentList::SpBtDeleteClick()
{
    StateCommand(2);
}

namespace {

// By operation number: 作废, 反作废, 删除, 审核, 反审核.
struct StateCommandText {
    const char *right;
    QString name;
    QString question;
};
// The operation number is used directly as the array index, so the rows must stay in the order of
// the numbers and the argument must lie between 0 and 4. StateCommand first checks it against the
// list's stateOperations.
const StateCommandText &StateCommandTexts(int operation)
{
    static const StateCommandText texts[] = {
        {"10", QStringLiteral("作废"), QStringLiteral("是否确定作废单据？")},
        {"11", QStringLiteral("反作废"), QStringLiteral("是否确定反作废单据？")},
        {"05", QStringLiteral("删除"), DeleteQuestionText},
        {"08", QStringLiteral("审核"), QStringLiteral("是否确定审核单据？")},
        {"09", QStringLiteral("反审核"), QStringLiteral("是否确定反审核单据？")},
    };
    return texts[operation];
}

} // namespace

// The common way in for all five operations: the list must offer the operation, the user must hold
// its right, there must be rows, and the question must be answered with yes. Only then is
// BatchOperation set for StartBatchOperation to read.
void TDocumentList::StateCommand(int operation)
{
    if (!ListKind.stateOperations.contains(operation))
        return;
    const StateCommandText &text = StateCommandTexts(operation);
    if (!ListKind.rights.check(ListKind.rights.code(text.right), text.name, this))
        return;
    if (FDM_Master1.isEmpty())
        return;
    if (!Prompts::question(this, text.question))
        return;
    BatchOperation = operation;
    // Rows disappear during a delete: their lines must not be loaded meanwhile.
    if (operation == int(BillOperation::Delete))
        LinesFollowFocus = false;
    StartBatchOperation();
}

void TDocumentList::StartBatchOperation()
{
    // Positions and keys are read here: a shown table is not read from a worker.
    const TickedRowKeys ticked = CollectTickedRowKeys(cxGDBTV_M, FDM_Master1, ListKind.list.keyField);
    // With nothing ticked no worker runs and finish is never called, so the switch that a delete
    // turned off is turned on again here.
    if (ticked.positions.isEmpty()) {
        LinesFollowFocus = true;
        return;
    }
    const DocumentListKind listKind = ListKind;
    const auto change = StateChanger;
    const int operation = BatchOperation;
    // Everything the batch needs is captured by value, because the window's members may change
    // while the worker runs.
    RunWorker(this, [this, ticked, listKind, change, operation] {
        const QString &keyField = listKind.list.keyField;
        QString failures;
        // However the batch ends, the table's controls come on again and the lines follow the
        // focused order (after deletions the shown lines may be a deleted order's).
        const auto finish = [this] {
            // Enabling the controls can move the focus, so following is off during that call and
            // the lines are then requested once, for the row that ends up focused.
            LinesFollowFocus = false;
            FDM_Master1.enableControls();
            LinesFollowFocus = true;
            FocusedOrderChanged();
        };
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, ListWaitMode::Action); },
                       WaitTextSaving, [&] {
                           SyncStep([this] { FDM_Master1.disableControls(); });
                           try {
                               // Each row goes through the change on its own, and an empty answer
                               // means success. A refused row gives its text to the failure list
                               // and its shown row stays untouched.
                               failures = RunBatchOnRows(ticked.positions, [&](int position) {
                                   const qint64 key = ticked.keys.value(position);
                                   const QString answer =
                                       change(BillKind(listKind.billKind), BillOperation(operation), int(key));
                                   if (!answer.isEmpty())
                                       return answer;
                                   if (operation == int(BillOperation::Delete)) {
                                       // Removal goes by key and not by position, because rows
                                       // deleted earlier in the batch may have shifted the
                                       // positions read at the start.
                                       SyncStep([&] { RemoveRowByKey(cxGDBTV_M, FDM_Master1, keyField, key); });
                                       return answer;
                                   }
                                   // The row keeps its place even where it no longer matches.
                                   MemTable row;
                                   if (LoadDocumentRow(listKind, &row, key).ok)
                                       SyncStep([&] {
                                           CopySavedRowToHost(row, FDM_Master1, SaveActionKind::UpdateAndClose,
                                                              keyField, int(key));
                                       });
                                   return answer;
                               });
                           } catch (...) {
                               // The table must be released on this path too, or the grid would
                               // stay frozen; the exception is then passed on to the surrounding
                               // wait step.
                               SyncStep(finish);
                               throw;
                           }
                           SyncStep(finish);
                       });
        // Shown only after the wait step has ended, so the message does not appear beneath the
        // wait display.
        if (!failures.isEmpty())
            SyncStep([&] {
                ShowFailedRecords(this, failures);
                activateWindow();
            });
    });
}

// Builds the style menu anew at each click, replacing the previous one, so it reflects the current
// print styles. A list kind with several printKinds offers the styles of all of them; otherwise
// the single printKind is used.
void TDocumentList::PrintCommand()
{
    if (!SpeedButton19)
        return;
    if (!ListKind.rights.check(ListKind.rights.code("07"), QStringLiteral("打印"), this))
        return;
    delete PM_Print;
    PM_Print = new QMenu(this);
    PM_Print->setObjectName(QStringLiteral("PM_Print"));
    const QList<int> kinds = ListKind.printKinds.isEmpty() ? QList<int>{ListKind.printKind} : ListKind.printKinds;
    FillPrintStyleMenu(PM_Print, &FDM_PrintFile, kinds, [this](int key) { PrintMenuClick(key); });
    PopupMenuBelow(SpeedButton19, PM_Print);
}

// Runs when a style is chosen from the menu. With PrintSelectedTogether the ticked documents go
// into one report; otherwise each gets a print of its own, and if nothing is ticked the loop
// prints nothing.
void TDocumentList::PrintMenuClick(int printCfgId)
{
    PrintStyleId = printCfgId;
    // Together: one report, loaded, counted and shown by the call itself.
    if (PrintSelectedTogether) {
        PrintSelectedBills(this, cxGDBTV_M, &FDM_Master1, PrintStyleId);
        return;
    }
    // One print a document, the last ticked first; each raises its own row after its commit.
    const TickedRowKeys ticked = CollectTickedRowKeys(cxGDBTV_M, FDM_Master1, ListKind.list.keyField);
    // Walks the positions backwards: ticked positions 1, 4 and 6 are printed as 6, 4, 1.
    for (auto position = ticked.positions.crbegin(); position != ticked.positions.crend(); ++position)
        PrintBill(0, int(ticked.keys.value(*position)), QString(), &FDM_Master1, 1, PrintStyleId, this);
}
