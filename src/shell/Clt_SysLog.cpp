/*
 * Shows the operation log as a paged list that depends on three pieces of state: the keyword
 * condition, the period selected in the tree, and the pager's page and mode. The search, period,
 * refresh and paging handlers adjust that state where needed and then start the same load, which
 * builds a condition, reads one page on a worker and puts the rows into the grid's table. A search
 * keeps the selected period, while choosing a period drops the keyword. Deletion takes another
 * path: the rows leave the table without a load, and the pager is adjusted when the wait window
 * goes.
 */
#include "shell/Clt_SysLog.h"

#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/DatePeriods.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/SqlDialect.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "shell/LogLists.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The type is tested before the cast, because only key events are QKeyEvent objects. Qt reports
// the main key as Key_Return and the one on the number pad as Key_Enter.
bool IsEnterKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

TFrm_Clt_SysLog::TFrm_Clt_SysLog(QWidget *owner)
    : TChildForm(SysLogCaption, owner, false)
{
    setObjectName(QStringLiteral("Frm_Clt_SysLog"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
    // While the work area is not known (zero), the window keeps its default size.
    if (WorkAreaWidth > 0 && WorkAreaHeight > 0)
        resize(WorkAreaWidth, WorkAreaHeight);

    // ---- the period tree ----
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFrameShape(QFrame::NoFrame);
    FillPeriodTree(TreeView1);
    TreeView1->installEventFilter(this);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(TreeView1, QStringLiteral("日期"));

    // ---- the search and command bar ----
    auto *right = new QWidget;
    Label1 = new QLabel(QStringLiteral("请输入查询关键词："), right);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(right);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(SysLogKeywordHint);
    Edit1->setToolTip(SysLogKeywordHint);
    Edit1->setMaxLength(int(SqlSearchWordMaxLength));
    Edit1->setMinimumWidth(200);
    Label1->setBuddy(Edit1);
    auto button = [right](const char *name, const QString &text) {
        auto *b = new QPushButton(text, right);
        b->setObjectName(QLatin1String(name));
        // No button may claim the Enter key, which starts the search in the keyword box.
        b->setAutoDefault(false);
        b->setMinimumSize(64, 26);
        return b;
    };
    SpeedButton3 = button("SpeedButton3", QStringLiteral("查询"));
    SpBtDelete = button("SpBtDelete", QStringLiteral("删除"));
    SpBtClose = button("SpBtClose", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(Label1);
    bar->addWidget(Edit1);
    bar->addWidget(SpeedButton3);
    bar->addStretch(1);
    bar->addWidget(SpBtDelete);
    bar->addWidget(SpBtClose);

    // ---- the grid, its popup menu and the pager ----
    cxGDBTV_M = new GridView(right);
    cxGDBTV_M->setObjectName(QStringLiteral("cxGDBTV_M"));
    SetUpLogGrid(cxGDBTV_M, true);
    cxGDBTV_M->setTable(&FDM_Master1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N6 = PopupMenu1->addAction(QStringLiteral("刷新"));
    N6->setObjectName(QStringLiteral("N6"));
    N6->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 also while the menu is closed, but only in this window among the main window's children.
    N6->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut with this context works through the widget that holds the action. Belonging to
    // the menu alone would not make F5 work in the window.
    addAction(N6);
    PopupMenu1->addSeparator();
    N8 = PopupMenu1->addAction(QStringLiteral("导出数据"));
    N8->setObjectName(QStringLiteral("N8"));
    QTreeView *tree = cxGDBTV_M->treeView();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives the position in viewport coordinates, so it is the viewport that
    // maps it to the screen.
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint &at) { PopupMenu1->popup(tree->viewport()->mapToGlobal(at)); });

    Pager = new TListPager(right);

    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(cxGDBTV_M, 1);
    column->addWidget(Pager);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(PageControl1);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(1, 1);
    // The tree gets 160 pixels and the list the rest: a width of 1000 gives 160 and 840. The lower
    // limit of 1 keeps the second size positive in a narrow window.
    Splitter1->setSizes({160, qMax(width() - 160, 1)});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);
    // Reads the buttons out of the pager's layout, so the pager has to exist by now.
    ChainAfterGrid(cxGDBTV_M, QList<QWidget *>{SpBtDelete, SpBtClose} + LayoutButtons(Pager->layout()));

    connect(Edit1, &QLineEdit::returnPressed, this, &TFrm_Clt_SysLog::SpeedButton3Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrm_Clt_SysLog::SpeedButton3Click);
    // itemClicked reports clicks, not changes of the current item. Moving through the tree with
    // the arrow keys therefore loads nothing until Enter, which eventFilter handles.
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TFrm_Clt_SysLog::TreeView1Click);
    connect(SpBtDelete, &QPushButton::clicked, this, &TFrm_Clt_SysLog::SpBtDeleteClick);
    connect(SpBtClose, &QPushButton::clicked, this, &TChildForm::closeForm);
    connect(N6, &QAction::triggered, this, &TFrm_Clt_SysLog::N6Click);
    connect(N8, &QAction::triggered, this, &TFrm_Clt_SysLog::N8Click);
    // Paging goes straight to the load, which reads the new page and mode from the pager; keyword
    // and period stay as they are.
    connect(Pager, &TListPager::pageRequested, this, &TFrm_Clt_SysLog::StartSysLogLoad);
}

TFrm_Clt_SysLog::~TFrm_Clt_SysLog()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

void TFrm_Clt_SysLog::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Pager, keyword and period are all set before the load, which reads each of them. Only the
    // first show does this, so a window shown again keeps its page and filter.
    Pager->Start(PagerAction::First);
    KeywordCondition = QStringLiteral("1=1");
    cxGDBTV_M->setToolTip(SysLogGridHint);
    SelectPeriodNode(TreeView1, QStringLiteral("今日"));
    StartSysLogLoad();
}

bool TFrm_Clt_SysLog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a period chooses it, as a click does.
    if (watched == TreeView1 && IsEnterKey(event)) {
        TreeView1Click();
        // The key is used up here, so the tree does not act on it as well.
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

QString TFrm_Clt_SysLog::SelectedPeriod() const
{
    return SelectedPeriodWord(TreeView1);
}

// The follow-up tells the two uses apart: after a load the pager gets its figures from
// UpdateSysLogPager, after a deletion from the rows left in the table.
void TFrm_Clt_SysLog::ShowWait(bool show, const QString &text, int followUp)
{
    ShowListWaitStep(this, cxGDBTV_M, {}, show, text, followUp);
    // Deletes take rows out of the page without a load.
    if (!show && followUp == ListWaitMode::Action)
        Pager->FollowRows(FDM_Master1);
}

void TFrm_Clt_SysLog::BuildSysLogCondition()
{
    // The period is read from the tree at each load, but the keyword comes from KeywordCondition.
    // Text typed in the box and not yet searched for has no effect on a refresh or a page change.
    ListCondition = SysLogListCondition(KeywordCondition, SelectedPeriod());
}

void TFrm_Clt_SysLog::UpdateSysLogPager(const PagedResult &result)
{
    ClearGridSortOrder(cxGDBTV_M);
    // Counts the rows of FDM_Master1, so the new page has to be assigned before this runs.
    Pager->ShowLoad(result, FDM_Master1.recordCount());
}

// Hands StartPageLoad four steps: the wait display, the request, the read and the display of the
// result. The read step captures nothing and works only from the PageRequest, which keeps the
// worker away from the window's members.
void TFrm_Clt_SysLog::StartSysLogLoad()
{
    StartPageLoad(
        this, [this](bool show, const QString &text) { ShowWait(show, text, ListWaitMode::Load); },
        [this] {
            // Has to come first, since the request takes ListCondition; without it the load would
            // use the filter of the previous one.
            BuildSysLogCondition();
            return PageRequest{ListCondition, QString(), Pager->PagedMode, Pager->CurrentPage};
        },
        [](MemTable *rows, const PageRequest &r) { return LoadSysLogPage(rows, r.mode, r.page, r.condition); },
        [this](MemTable &rows, const PagedResult &result) {
            FDM_Master1.assign(std::move(rows));
            UpdateSysLogPager(result);
        });
}

void TFrm_Clt_SysLog::SpeedButton3Click()
{
    KeywordCondition = SysLogKeywordCondition(Edit1->text());
    // Back to the first page, because a narrower result may not have the current one: page 7 means
    // nothing when only two pages match.
    Pager->Start(PagerAction::First);
    StartSysLogLoad();
}

void TFrm_Clt_SysLog::TreeView1Click()
{
    // Without a current item, as when Enter is pressed in a tree with nothing selected, the list
    // stays as it is.
    if (!TreeView1->currentItem())
        return;
    // A period starts a new filter: the keyword goes, though the box keeps its text.
    KeywordCondition = QStringLiteral("1=1");
    Pager->Start(PagerAction::First);
    StartSysLogLoad();
}

void TFrm_Clt_SysLog::N6Click()
{
    // Neither the keyword nor the pager is touched, so the same page is read again under the same
    // filter.
    StartSysLogLoad();
}

void TFrm_Clt_SysLog::N8Click()
{
    ExportGridWithDialog(this, cxGDBTV_M);
}

void TFrm_Clt_SysLog::SpBtDeleteClick()
{
    // Nothing ticked, nothing to delete: no question.
    if (FDM_Master1.isEmpty() || cxGDBTV_M->selectedRowCount() == 0
        || !Prompts::question(this, SysLogDeleteQuestion))
        return;
    StartSysLogDelete();
}

void TFrm_Clt_SysLog::StartSysLogDelete()
{
    // Rows are identified by "logid". The Action mode passed to ShowWait is what makes the pager
    // follow the shortened table.
    DeleteTickedListRows(this, cxGDBTV_M, FDM_Master1, OperationLogTable, QStringLiteral("logid"),
                         [this](bool show, const QString &text) { ShowWait(show, text, ListWaitMode::Action); });
}
