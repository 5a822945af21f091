/*
 * Fills two grids from two tables, lets the user edit them in place and sends both tables in one
 * save request. The first show starts two workers, and each reads into a table of its own that a
 * step on the window thread then moves into the window's table. A save runs in a fixed order: open
 * edits are posted, the request is built and executed on a worker, and the reply text decides
 * whether the window closes or stays open. Posting a numbering rule also runs a check that
 * corrects its choices and rebuilds its example.
 */
#include "shell/Clt_SysCfg.h"

#include "platform/ActivityIndicator.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/SaveRequest.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

// Runs as the before-post hook of FDM_Master2, so setValue writes into the row that is about to be
// posted. Both corrections have to come before the prefix is built; otherwise the example would
// show a choice that the row no longer holds.
void CheckNumberingRule(MemTable &rule, const QDate &today)
{
    QString codeType = rule.asString(QStringLiteral("codetype"));
    // The list is the one the combo column offers. An empty "codetype" is not in it either and is
    // replaced too.
    if (!CodeTypeChoices.contains(codeType)) {
        codeType = CustomCodeType;
        rule.setValue(QStringLiteral("codetype"), codeType);
    }
    QString startNo = rule.asString(QStringLiteral("startno"));
    // Compared as text, so the number of digits counts: "001" is kept, while "1" or "00010" is
    // replaced by "0001".
    if (!StartNoChoices.contains(startNo)) {
        startNo = DefaultStartNo;
        rule.setValue(QStringLiteral("startno"), startNo);
    }
    // The same prefix a drawn number starts with, so the example shows what will be drawn.
    const QString prefix = BillCodePrefix(rule.asString(QStringLiteral("billmark")), codeType,
                                          rule.asString(QStringLiteral("separator")),
                                          rule.asBool(QStringLiteral("dateseparator")), today);
    // Both parts are joined as text, which keeps the leading zeros: a prefix "AB-" with the start
    // number "001" gives "AB-001".
    rule.setValue(QStringLiteral("example"), prefix + startNo);
}

namespace {

GridColumn Column(const QString &field, const QString &caption, int width, bool readOnly,
                  GridEditorKind kind = GridEditorKind::Text, const QStringList &items = {})
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = readOnly;
    c.kind = kind;
    c.comboItems = items;
    return c;
}

void SetUpGrid(GridView *view, const QList<GridColumn> &columns)
{
    ApplyGridStyles(view);
    UseGridIndicatorCells(view);
    view->setIndicatorWidth(35);
    view->setRowCheckBoxesVisible(false);
    view->setSortingEnabled(false);
    view->setFooterVisible(false);
    view->setEnterMovesToNextCell(true);
    view->setColumns(columns);
    view->setColumnsFitToWidth(true);
}

} // namespace

TFrm_Clt_SysCfg::TFrm_Clt_SysCfg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Clt_SysCfg"));
    setWindowTitle(QStringLiteral("系统设置"));
    // Closing only hides the window, so a caller can still read Saved afterwards. Its lifetime is
    // left to the caller or the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The grids are created without a parent; addTab below hands them to PageControl1, which then
    // owns them.
    cxGDBTV_M1 = new GridView;
    cxGDBTV_M1->setObjectName(QStringLiteral("cxGDBTV_M1"));
    cxGDBTV_M2 = new GridView;
    cxGDBTV_M2->setObjectName(QStringLiteral("cxGDBTV_M2"));
    PageControl1->addTab(cxGDBTV_M1, QStringLiteral("功能设置"));
    PageControl1->addTab(cxGDBTV_M2, QStringLiteral("编号设置"));
    PageControl1->setFocusPolicy(Qt::NoFocus);

    // Only "cfgvalues" can be edited here; the name and the remark are there to read.
    SetUpGrid(cxGDBTV_M1, {Column(QStringLiteral("name"), QStringLiteral("功能名称"), 300, true),
                           Column(QStringLiteral("cfgvalues"), QStringLiteral("值"), 200, false),
                           Column(QStringLiteral("remark"), QStringLiteral("说明"), 400, true)});
    const auto K = GridEditorKind::CheckBox;
    SetUpGrid(cxGDBTV_M2,
              {Column(QStringLiteral("billtype"), QStringLiteral("单据类型"), 100, true),
               Column(QStringLiteral("billmark"), QStringLiteral("单据单号"), 100, false),
               Column(QStringLiteral("codetype"), QStringLiteral("编号方式"), 120, false,
                      GridEditorKind::Combo, CodeTypeChoices),
               Column(QStringLiteral("separator"), QStringLiteral("分隔符"), 90, false,
                      GridEditorKind::Combo, SeparatorChoices),
               Column(QStringLiteral("startno"), QStringLiteral("起始编号"), 140, false,
                      GridEditorKind::Combo, StartNoChoices),
               Column(QStringLiteral("dateseparator"), QStringLiteral("日期包含分隔符"), 100, false, K),
               Column(QStringLiteral("notype"), QStringLiteral("当日日期连续流水"), 120, false, K),
               Column(QStringLiteral("departmentlimit"), QStringLiteral("按部门生成编号"), 100, false, K),
               Column(QStringLiteral("example"), QStringLiteral("示例"), 200, true)});
    cxGDBTV_M1->setTable(&FDM_Master1);
    cxGDBTV_M2->setTable(&FDM_Master2);
    // The date is asked for at each post, not once here, so a window left open past midnight
    // builds its examples with the new day.
    FDM_Master2.setBeforePost([](MemTable &rule) { CheckNumberingRule(rule, Prompts::today()); });

    // As a child of the second grid the indicator lies on top of it, outside any layout;
    // resizeEvent has to centre it by hand.
    AID_Tree = new TActivityIndicator(cxGDBTV_M2);
    AID_Tree->setObjectName(QStringLiteral("AID_Tree"));
    AID_Tree->setActive(false);

    BitBtn4 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn1 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter belongs to the grids: it moves to the next cell, it does not save.
    BitBtn4->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_Clt_SysCfg::StartSettingsSave);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    resize(MinFormWidth, MinFormHeight);
}

TFrm_Clt_SysCfg::~TFrm_Clt_SysCfg()
{
    // The member tables are destroyed before the base class deletes the child widgets. Without
    // this the grids would for a moment point to tables that are gone.
    cxGDBTV_M1->setTable(nullptr);
    cxGDBTV_M2->setTable(nullptr);
}

void TFrm_Clt_SysCfg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes again whenever the window is shown anew. The loads must not run a second
    // time, because they would replace rows the user has edited.
    if (m_shown)
        return;
    m_shown = true;
    SizeFormToWorkArea(this);
    EnforceMinFormSize(this);
    CentreOnWorkArea(this);
    StartLoads();
}

void TFrm_Clt_SysCfg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    EnforceMinFormSize(this);
    // Positions are relative to the grid, the indicator's parent: a grid 800 wide and an indicator
    // 40 wide give x = 380.
    AID_Tree->move((cxGDBTV_M2->width() - AID_Tree->width()) / 2,
                   (cxGDBTV_M2->height() - AID_Tree->height()) / 2);
}

// Static and without access to the window, so a worker can run it while the user works. The caller
// learns only whether the load succeeded.
bool TFrm_Clt_SysCfg::LoadSettingsRows(MemTable &rows)
{
    return LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("xt_accountset"), QStringLiteral("*"),
                         QStringLiteral("remark asc,cfgkey asc"), false, QString(), 1,
                         QStringLiteral("typeflag=0"))
        .ok;
}

bool TFrm_Clt_SysCfg::LoadNumberingRules(MemTable &rows)
{
    return LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("xt_billconfig"), QStringLiteral("*"),
                         QStringLiteral("billconfigid asc"), false, QString(), 1, QString())
        .ok;
}

// Calls must come in pairs, since beginUpdate on showing is undone by endUpdate on hiding. After
// hiding, the focus goes to the grid of the page in front: index 0 is the settings, otherwise the
// rules.
void TFrm_Clt_SysCfg::ShowWait(bool show, const QString &text)
{
    if (show) {
        cxGDBTV_M1->beginUpdate();
        ShowWaitStep(this, true, text);
        return;
    }
    cxGDBTV_M1->endUpdate();
    ShowWaitStep(this, false, QString());
    FocusFirstGridRow(PageControl1->currentIndex() == 0 ? cxGDBTV_M1 : cxGDBTV_M2);
}

// The two workers do not wait for each other, so either table may be filled first. Each step
// borrows the worker's local `rows` by reference, which relies on SyncStep returning only after
// the step has run.
void TFrm_Clt_SysCfg::StartLoads()
{
    RunWorker(this, [this] {
        MemTable rows;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextLoading, [&] {
                           // After a failed load nothing is assigned, and the grid keeps the rows
                           // it had.
                           if (LoadSettingsRows(rows))
                               SyncStep([&] {
                                   FDM_Master1.assign(std::move(rows));
                                   ClearGridSortOrder(cxGDBTV_M1);
                               });
                       });
    });
    RunWorker(this, [this] {
        MemTable rows;
        WorkBehindIndicator(AID_Tree, [&] {
            if (LoadNumberingRules(rows))
                SyncStep([&] {
                    FDM_Master2.assign(std::move(rows));
                    ClearGridSortOrder(cxGDBTV_M2);
                });
        }, cxGDBTV_M2);
    });
}

void TFrm_Clt_SysCfg::StartSettingsSave()
{
    // An open cell editor hands its value over as it loses the focus; a row still in edit is
    // posted, which runs the rule check.
    BitBtn4->setFocus();
    // The focus has to move before this test, or a value still in a cell editor would miss the
    // post. Both posts have to come before the worker starts, because SaveSystemSettings reads the
    // two tables there.
    if (FDM_Master1.isEditing())
        FDM_Master1.post();
    if (FDM_Master2.isEditing())
        FDM_Master2.post();
    RunSettingsSave();
}

void TFrm_Clt_SysCfg::RunSettingsSave()
{
    RunWorker(this, [this] {
        // Starts as the failure text, so only a reply that really arrived can turn the result into
        // a success.
        QString message = SaveFailedText;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextSaving, [&] { message = SaveSystemSettings(); });
        SyncStep([&] { AfterSettingsSave(message); });
    });
}

QString TFrm_Clt_SysCfg::SaveSystemSettings()
{
    try {
        SaveMaster master;
        master.modalFlag = SaveModal::Document;
        master.billFlag = SaveBillFlag::Settings;
        // The master part carries nothing but flags. The rows travel as detail tables 0 and 1,
        // each with its table name and key field.
        master.updateFlag = SaveUpdate::LinesOnly;
        SaveRequest request(master);
        AddDetailTableToRequest(FDM_Master1, request, 0, QStringLiteral("xt_accountset"),
                                QStringLiteral("accountsetid"));
        AddDetailTableToRequest(FDM_Master2, request, 1, QStringLiteral("xt_billconfig"),
                                QStringLiteral("billconfigid"));
        const SaveReply reply = ExecuteSaveRequest(request);
        return reply.msg;
    } catch (...) {
        // Exceptions end here, so a failure while building or executing the request reaches the
        // user as a message like any other refusal.
        return SaveFailedText;
    }
}

void TFrm_Clt_SysCfg::AfterSettingsSave(const QString &message)
{
    // On failure the window stays open with its edits, so the user can correct them and save
    // again.
    if (!message.isEmpty()) {
        ShowInfoBox(message, this);
        return;
    }
    // Set before accept, so the value is already there when the caller regains control.
    Saved = true;
    accept();
}
