/*
 * Runs a list window made of a category or period tree, filter radios, a search bar and a paged
 * grid, all shaped by a PagedListSetup. The first show starts the tree load and the grid set-up;
 * the set-up ends by loading the list, because the select list may come from the grid's columns.
 * Tree, radios and search each set BaseCondition, send the pager to its first page and call
 * StartListLoad, which replaces the rows of FDM_Master1. Batch updates write the ticked rows on a
 * worker and mirror each success in the shown page through SyncStep.
 */
#include "organisation/PagedMasterList.h"

#include "organisation/AA_PatchEdit1.h"
#include "organisation/Clt_TreeList.h"

#include "platform/ActivityIndicator.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/CategoryTree.h"
#include "shared/DatePeriods.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/ListPager.h"
#include "shared/PickerKeys.h"
#include "shared/PriceRule.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Stands for the typed word in a search item's condition. SearchOverFields writes it and
// ListKeywordCondition replaces it; the pattern there spells the token out again, so the two must
// change together.
const QString KeywordToken = QStringLiteral("{K}");
constexpr int LeftPanelWidth = 195;

} // namespace

// Gives an image combo column the price rules as its choices and leaves other columns alone. The
// old items are cleared first, so a second call on the same column doesn't double them.
void AddPriceRuleItems(GridColumn &column)
{
    if (column.kind != GridEditorKind::ImageCombo)
        return;
    column.showDescriptions = true;
    column.images.clear();
    column.imageItems.clear();
    // Both ends count: rules 0 to 8 make nine items.
    for (int rule = 0; rule <= 8; ++rule)
        column.imageItems.append({rule, PriceRuleCaption(rule), -1});
}

// Adds the radio's and the tree's filters to a condition that must not be empty, since each
// addition starts with " and". The from clause must name its tables a and b. With "1=1", Normal
// and level code 01 the result is 1=1 and a.useflag=0 and b.levelcode like '01%', which also takes
// in the nodes below whose codes begin with 01. ListState::All adds no state test.
QString AppendStateAndCategory(const QString &condition, ListState state, const QString &levelCode)
{
    QString where = condition;
    if (state == ListState::Normal)
        where += QStringLiteral(" and a.useflag=0");
    else if (state == ListState::Stopped)
        where += QStringLiteral(" and a.useflag=1");
    // A row without a category has no level code, so it never shows under a node.
    if (!levelCode.isEmpty())
        where += QStringLiteral(" and b.levelcode like '") + EscapeSqlText(levelCode) + QStringLiteral("%'");
    return where;
}

// Has three outcomes. An empty keyword gives " 1=1" whatever the item, so the search shows
// everything. An unknown item, or one without a condition, gives nullopt, on which
// SpeedButton3Click does nothing. Otherwise the item's condition comes back with the keyword put
// in.
std::optional<QString> ListKeywordCondition(const QList<ListSearchItem> &items,
                                            const QString &item, const QString &keyword)
{
    if (keyword.isEmpty())
        return QStringLiteral(" 1=1");
    for (const ListSearchItem &i : items) {
        if (i.text != item)
            continue;
        if (i.condition.isEmpty())
            return std::nullopt;
        // Each "field like '%{K}%'" becomes the shared search term: the word taken as typed,
        // its "%" and "_" no wildcards.
        static const QRegularExpression term(QStringLiteral("([A-Za-z_][A-Za-z0-9_.]*) like '%\\{K\\}%'"));
        // The text between the matches is copied unchanged: " (a.name like '%{K}%' or a.code like
        // '%{K}%')" becomes " (", the term for a.name, " or ", the term for a.code and ")".
        QString condition;
        qsizetype from = 0;
        for (auto it = term.globalMatch(i.condition); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            condition += i.condition.mid(from, m.capturedStart() - from);
            condition += SqlContains(m.captured(1), keyword);
            from = m.capturedEnd();
        }
        condition += i.condition.mid(from);
        // A token outside such a term, as in a.code='{K}', takes the escaped word directly.
        return condition.replace(KeywordToken, EscapeSqlText(keyword));
    }
    return std::nullopt;
}

// Builds a search item that looks for the word in any of the fields. Several terms are put in
// brackets, because further filters are joined on with " and ", which binds tighter than " or ".
// Without fields the condition stays empty, and ListKeywordCondition then refuses a typed word for
// this item.
ListSearchItem SearchOverFields(const QString &text, const QStringList &fields)
{
    QStringList terms;
    for (const QString &field : fields)
        terms << field + QStringLiteral(" like '%") + KeywordToken + QStringLiteral("%'");
    if (terms.isEmpty())
        return {text, QString()};
    if (terms.size() == 1)
        return {text, QLatin1Char(' ') + terms.first()};
    return {text, QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')')};
}

// Sets one value column, the id or the name but not both, plus the time and operator of the
// change. By id, column unitid and value 5 begin the text with unitid=5; otherwise the name column
// takes the escaped text in quotes.
QString BatchUpdateSetText(const ListBatchUpdate &batch, const QString &time, const QString &operatorName)
{
    const QString value = batch.byId ? batch.column + QLatin1Char('=') + QString::number(batch.valueId)
                                     : batch.nameColumn + QStringLiteral("='") + EscapeSqlText(batch.valueText)
                                           + QLatin1Char('\'');
    return value + QStringLiteral(",updatetime='") + time + QStringLiteral("',updateop='")
           + EscapeSqlText(operatorName) + QLatin1Char('\'');
}

// Updates the ticked rows one by one with the same SET text and returns what RunBatchOnRows makes
// of the answers. Each position is turned into its key through the map taken beforehand, so the
// shown table is not read here.
QString UpdateTickedRows(const TickedRowKeys &ticked, const QString &table, const QString &keyField,
                         const QString &setText, const std::function<void(qint64 key)> &rowUpdated)
{
    // No row has the key 0, so the duplicate test never refuses.
    const QString noDuplicate = keyField + QStringLiteral("=0");
    return RunBatchOnRows(ticked.positions, [&](int position) {
        const qint64 key = ticked.keys.value(position);
        const QString condition = keyField + QLatin1Char('=') + QString::number(key);
        const QString answer = UpdateRecord(0, nullptr, table, setText, condition, noDuplicate, condition,
                                            QString(), keyField, QString());
        // An empty answer means the row was written. Only then is rowUpdated told, so the page
        // doesn't show a value that was refused. The callback is not moved to the window thread
        // here; a caller on a worker has to do that.
        if (answer.isEmpty())
            rowUpdated(key);
        return answer;
    }, BatchUpdateLines);
}

// Repeats a saved batch value in the row shown, which spares a reload. Name and id are both set
// where the table has the fields, although the database statement wrote only one of them. A key
// that is no longer on the page changes nothing. It edits the shown table, so it belongs on the
// window thread.
void SetBatchValuesInRow(MemTable &rows, const QString &keyField, qint64 key, const ListBatchUpdate &batch)
{
    const int row = rows.findRow({keyField}, {key});
    const int back = rows.currentRow();
    if (row >= 0 && rows.moveTo(row) && rows.edit()) {
        if (!batch.nameColumn.isEmpty() && rows.fieldIndex(batch.nameColumn) >= 0)
            rows.setValue(batch.nameColumn, batch.valueText);
        const int id = rows.fieldIndex(batch.column);
        // A boolean field takes the id as a flag: 0 becomes false, any other value true.
        if (id >= 0)
            rows.setValue(id, rows.field(id).type == MemFieldType::Boolean ? QVariant(batch.valueId != 0)
                                                                         : QVariant(batch.valueId));
        if (!rows.post())
            rows.cancel();
    }
    // The cursor stays on the operator's row (what a detail view shows follows it).
    if (back >= 0)
        rows.moveTo(back);
}

// Builds and connects the widgets but loads nothing; that waits for the first showEvent, so a
// derived list can add its own commands first. Parts the setup switches off (the add, edit and
// delete buttons, the export action) are not made, and code that uses them has to test the
// pointer.
TPagedMasterList::TPagedMasterList(const PagedListSetup &setup, QWidget *owner)
    : TChildForm(setup.caption, owner, setup.keepMinSize), m_setup(setup)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
    if (WorkAreaWidth > 0 && WorkAreaHeight > 0)
        resize(WorkAreaWidth, WorkAreaHeight);
    // Until the grid set-up has run, the key alone is the select list. It also stays in use when
    // that set-up fails, so the list can still load.
    FieldList = setup.fields.isEmpty() ? setup.keyField : setup.fields;

    // ---- the left panel: the tree, its indicator and the list's own filters
    LeftPanel = new QWidget;
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setToolTip(GridHintText);
    TreeView1->installEventFilter(this);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(TreeView1, setup.treeCaption);
    AID_Tree = new TActivityIndicator(TreeView1);
    AID_Tree->setObjectName(QStringLiteral("AID_Tree"));
    // Integer division: 195 / 2 - 16 puts the left edge at 81, a little left of the panel's
    // middle.
    AID_Tree->move(LeftPanelWidth / 2 - 16, 40);
    AID_Tree->setActive(false);
    LeftLayout = new QVBoxLayout(LeftPanel);
    LeftLayout->setContentsMargins(0, 0, 0, 0);
    LeftLayout->addWidget(PageControl1, 1);
    // The second choice first, in a box of its own; each choice is a group of its own (radios
    // that share a parent would otherwise exclude each other across both). The radios are
    // numbered on through both choices.
    if (!setup.filterTexts.isEmpty()) {
        auto *group = new QButtonGroup(this);
        auto *box = new QWidget(LeftPanel);
        box->setObjectName(QStringLiteral("FilterBox"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < setup.filterTexts.size(); ++i) {
            auto *b = new QRadioButton(setup.filterTexts.at(i), box);
            b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
            boxLayout->addWidget(b);
            group->addButton(b);
            // clicked comes from the operator only. The setChecked calls in showEvent don't raise
            // it, so preparing the radios starts no load.
            connect(b, &QRadioButton::clicked, this, [this] { ResetListFilter(); });
            FilterButtons << b;
        }
        LeftLayout->addWidget(box);
        LeftLayout->addSpacing(8);
    }
    // The setup's own texts count only when there are three or four of them; with any other number
    // the three default states are used. Without stateRadios the list is empty and no state radio
    // is made.
    const QStringList states = !setup.stateRadios ? QStringList()
                               : setup.stateTexts.size() == 3 || setup.stateTexts.size() == 4
                                   ? setup.stateTexts
                                   : QStringList{QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("停用")};
    auto *stateGroup = new QButtonGroup(this);
    for (int i = 0; i < states.size(); ++i) {
        auto *b = new QRadioButton(states.at(i), LeftPanel);
        stateGroup->addButton(b);
        // With two filter radios the first state radio is named RadioButton3, while the member
        // RadioButton1 set below still points to it: the members count the states only.
        b->setObjectName(QStringLiteral("RadioButton%1").arg(FilterButtons.size() + i + 1));
        // A redState outside the range of the states colours none of them.
        if (i == setup.redState) {
            QPalette red = b->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            b->setPalette(red);
        }
        LeftLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { ResetListFilter(); });
        StateButtons << b;
    }
    // value() gives null for a state that doesn't exist, so RadioButton4 is null with three states
    // and all four are null with none.
    RadioButton1 = StateButtons.value(0);
    RadioButton2 = StateButtons.value(1);
    RadioButton3 = StateButtons.value(2);
    RadioButton4 = StateButtons.value(3);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem13 = PopupMenu2->addAction(QStringLiteral("刷新"));
    MenuItem13->setObjectName(QStringLiteral("MenuItem13"));
    PopupMenu2->addSeparator();
    MenuItem16 = PopupMenu2->addAction(QStringLiteral("展开"));
    MenuItem16->setObjectName(QStringLiteral("MenuItem16"));
    MenuItem17 = PopupMenu2->addAction(QStringLiteral("收拢"));
    MenuItem17->setObjectName(QStringLiteral("MenuItem17"));
    if (setup.periodTree) {
        // Fixed periods: nothing to load, refresh or fold.
        FillPeriodTree(TreeView1);
    } else {
        TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(TreeView1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { PopupMenu2->popup(TreeView1->viewport()->mapToGlobal(at)); });
    }

    // ---- the search and command bar
    auto *right = new QWidget;
    Label1 = new QLabel(QStringLiteral("字段名："), right);
    Label1->setObjectName(QStringLiteral("LB_Fixed1"));
    ComboBox1 = new QComboBox(right);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (const ListSearchItem &item : setup.searchItems)
        ComboBox1->addItem(item.text);
    // At least 1, also when the setup brings no search items.
    ComboBox1->setMaxVisibleItems(qMax(1, int(setup.searchItems.size())));
    ComboBox1->installEventFilter(this);
    Label1->setBuddy(ComboBox1);
    Label2 = new QLabel(QStringLiteral("条件："), right);
    Label2->setObjectName(QStringLiteral("LB_Fixed2"));
    Edit1 = new QLineEdit(right);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(int(SqlSearchWordMaxLength));
    Edit1->setMinimumWidth(180);
    Edit1->installEventFilter(this);
    Label2->setBuddy(Edit1);
    SpeedButton3 = MakeCommandButton("SpeedButton3", QStringLiteral("查询"));
    if (setup.addAndEdit) {
        SpBtAdd = MakeCommandButton("SpBtAdd", QStringLiteral("新增"));
        SpBtEdit = MakeCommandButton("SpBtEdit", QStringLiteral("修改"));
    }
    if (setup.deleteRows)
        SpBtDelete = MakeCommandButton("SpBtDelete", QStringLiteral("删除"));
    SpBtClose = MakeCommandButton("SpBtClose", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    CommandBar = bar;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(Label1);
    bar->addWidget(ComboBox1);
    bar->addWidget(Label2);
    bar->addWidget(Edit1);
    bar->addWidget(SpeedButton3);
    bar->addStretch(1);
    // Buttons the setup left out are null here and are skipped, which keeps the order of the
    // others.
    for (QPushButton *b : {SpBtAdd, SpBtEdit, SpBtDelete, SpBtClose})
        if (b)
            bar->addWidget(b);

    // ---- the grid, its menu and the pager
    cxGDBTV_M = MakeMasterListGrid(right, &FDM_Master1);
    cxGDBTV_M->treeView()->installEventFilter(this);
    const ListGridMenu menu = MakeListGridMenu(this, cxGDBTV_M);
    PopupMenu1 = menu.menu;
    N6 = menu.refresh;
    // The shared menu always comes with an export action. Where the list may not export, deleting
    // the action also takes it off the menu, and N8 stays unset.
    if (setup.exportRows)
        N8 = menu.exportRows;
    else
        delete menu.exportRows;
    if (N8)
        PopupMenu1->addSeparator();
    N1 = PopupMenu1->addAction(QStringLiteral("表格列配置"));
    N1->setObjectName(QStringLiteral("N1"));

    Pager = new TListPager(right);

    RightLayout = new QVBoxLayout(right);
    RightLayout->setContentsMargins(0, 0, 0, 0);
    RightLayout->setSpacing(0);
    RightLayout->addLayout(bar);
    RightLayout->addWidget(cxGDBTV_M, 1);
    RightLayout->addWidget(Pager);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(LeftPanel);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(1, 1);
    // The right side gets what the panel leaves, but at least 1 pixel when the window is narrower
    // than the panel.
    Splitter1->setSizes({LeftPanelWidth, qMax(width() - LeftPanelWidth, 1)});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    connect(SpeedButton3, &QPushButton::clicked, this, &TPagedMasterList::SpeedButton3Click);
    connect(ComboBox1, &QComboBox::activated, this, &TPagedMasterList::ComboBox1Change);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TPagedMasterList::TreeView1Click);
    // Add and edit are made together, so testing one covers both.
    if (SpBtAdd) {
        connect(SpBtAdd, &QPushButton::clicked, this, &TPagedMasterList::SpBtAddClick);
        connect(SpBtEdit, &QPushButton::clicked, this, &TPagedMasterList::SpBtEditClick);
    }
    if (SpBtDelete)
        connect(SpBtDelete, &QPushButton::clicked, this, [this] { SpBtDeleteClick(); });
    connect(SpBtClose, &QPushButton::clicked, this, &TChildForm::closeForm);
    // m_picker is tested at the double click, not here, because ServeAsPicker can only be called
    // after the constructor.
    connect(cxGDBTV_M, &GridView::cellDoubleClicked, this, [this] {
        if (!m_picker)
            cxGDBTV_MDblClick();
    });
    connect(N6, &QAction::triggered, this, &TPagedMasterList::N6Click);
    if (N8)
        connect(N8, &QAction::triggered, this, &TPagedMasterList::N8Click);
    connect(N1, &QAction::triggered, this, &TPagedMasterList::N1Click);
    connect(MenuItem13, &QAction::triggered, this, &TPagedMasterList::MenuItem13Click);
    connect(MenuItem16, &QAction::triggered, this, &TPagedMasterList::MenuItem16Click);
    connect(MenuItem17, &QAction::triggered, this, &TPagedMasterList::MenuItem17Click);
    // The signal needs no handling of its own: StartListLoad reads the page and mode from the
    // pager.
    connect(Pager, &TListPager::pageRequested, this, &TPagedMasterList::StartListLoad);
}

// Members are destroyed before the QWidget base deletes its child widgets, so the grid outlives
// FDM_Master1 and would be left pointing to it.
TPagedMasterList::~TPagedMasterList()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

// The set-up runs at the first show only; a window hidden and shown again keeps its rows, filters
// and page.
void TPagedMasterList::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Tab from the rows reaches every command of the bar as it stands (the lists add their
    // own before showing), then the pager; 查询 stays after the keyword it runs.
    QList<QWidget *> commands = LayoutButtons(CommandBar);
    commands.removeOne(SpeedButton3);
    ChainAfterGrid(cxGDBTV_M, commands + LayoutButtons(Pager->layout()));
    // An opening state outside the range falls back to the second radio. Without radios that is
    // null too, and nothing is checked.
    if (QRadioButton *state = StateButtons.value(m_setup.openingState, RadioButton2))
        state->setChecked(true);
    if (!FilterButtons.isEmpty())
        FilterButtons.first()->setChecked(true);
    ComboBox1->setCurrentIndex(0);
    Pager->Start(PagerAction::First);
    BaseCondition = QStringLiteral("1=1");
    m_searchedWord.clear();
    // 0 and 1 set up the list grid together with any further grids; 2 leaves the list grid out
    // (see StartGridSetup).
    GridSetupScope = 0;
    // The period has to be selected before StartGridSetup, because the end of that set-up starts
    // the first list load. A category tree loads on a worker of its own, and the list doesn't wait
    // for it.
    if (m_setup.periodTree) {
        AID_Tree->setActive(false);
        SelectPeriodNode(TreeView1, QStringLiteral("今日"));
    } else {
        StartTreeLoad();
    }
    StartGridSetup();
}

// Turns the window into a picker: a double click or Enter on a row no longer opens the editor, and
// the keys from InstallPickerKeys lead to PickSearchedRows. pick must hold a function, since it is
// called without a test.
void TPagedMasterList::ServeAsPicker(std::function<void()> pick)
{
    m_picker = true;
    m_pick = std::move(pick);
    InstallPickerKeys(Edit1, cxGDBTV_M, [this] { PickSearchedRows(); });
    Pager->AddStatusPanel("StatusPanel4", PickKeysText);
}

// Picks at once when the rows shown already belong to the word in the box; otherwise it searches
// first. The flags are set before the search, since the load reads them. SpeedButton3Click stores
// the word only when it accepts the search, so comparing again afterwards tells whether a load was
// started.
void TPagedMasterList::PickSearchedRows()
{
    if (Edit1->text() == m_searchedWord) {
        m_pick();
        return;
    }
    // The rows of the word in the box first; the pick runs once they are shown (ShowWait).
    m_pickWhenLoaded = true;
    m_pickRowsLanded = false;
    SpeedButton3Click();
    // The chosen search item takes no word (显示全部): the rows shown are the ones to pick from.
    if (Edit1->text() != m_searchedWord) {
        m_pickWhenLoaded = false;
        m_pick();
    }
}

// Shows the window and blocks in a local event loop until closeEvent ends it. The result is 0 in
// every case, so a caller has to learn what was chosen in another way.
int TPagedMasterList::exec()
{
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    // If the window is already gone again after show(), no close event would come to end the loop,
    // so it is not entered.
    if (isVisible())
        loop.exec();
    m_modalLoop = nullptr;
    // The window's workers hold it: it is freed only after them.
    WaitForWindowWorkers(this);
    return 0;
}

// The base class decides whether the window may close. A refused close leaves the event
// unaccepted, and exec keeps running.
void TPagedMasterList::closeEvent(QCloseEvent *event)
{
    TChildForm::closeEvent(event);
    if (event->isAccepted() && m_modalLoop)
        m_modalLoop->quit();
}

bool TPagedMasterList::eventFilter(QObject *watched, QEvent *event)
{
    // A period walked to by the arrow keys loads as a click on it does (once the tree moved).
    if (m_setup.periodTree && watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End
            || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The filter sees the key before the tree does. The zero timer runs after the tree has
            // moved, and a key that moves nothing, such as Up on the first item, causes no load.
            // The old item is only compared as a pointer, never read.
            const QTreeWidgetItem *before = TreeView1->currentItem();
            QTimer::singleShot(0, this, [this, before] {
                if (TreeView1->currentItem() != before)
                    TreeView1Click();
            });
        }
    }
    // Enter leads from the search field to the keyword, from there to the search, and acts on a
    // grid row or tree node as the mouse would. Returning true stops the widget from handling the
    // key as well.
    if (IsPlainEnterKey(event)) {
        if (watched == ComboBox1) {
            Edit1->setFocus();
            Edit1->selectAll();
            return true;
        }
        if (watched == Edit1) {
            SpeedButton3Click();
            return true;
        }
        // A picker swallows the key here without opening the editor.
        if (watched == cxGDBTV_M->treeView()) {
            if (!m_picker)
                cxGDBTV_MDblClick();
            return true;
        }
        if (watched == TreeView1) {
            TreeView1Click();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// Called at the start and at the end of each wait; followUp tells what the work was. At the end
// the wait step comes first, then the pager's count, and a waiting pick last. Both pick flags are
// cleared as they are read, so one search leads to one pick and a later wait doesn't repeat it.
void TPagedMasterList::ShowWait(bool show, const QString &text, int followUp)
{
    ShowListWaitStep(this, cxGDBTV_M, {}, show, text, followUp);
    // Deletes take rows out of the page without a load.
    if (!show && followUp == ListWaitMode::Action)
        Pager->FollowRows(FDM_Master1);
    // A pick that waited for a search: from its rows, none when it found none or failed.
    if (!show && std::exchange(m_pickWhenLoaded, false) && std::exchange(m_pickRowsLanded, false)
        && FDM_Master1.recordCount() > 0)
        m_pick();
}

int TPagedMasterList::CurrentPage() const
{
    return Pager->CurrentPage;
}

int TPagedMasterList::LoadMode() const
{
    return Pager->PagedMode;
}

int TPagedMasterList::PagerAction() const
{
    return Pager->PageAction;
}

int TPagedMasterList::ListPageCount() const
{
    return Pager->ListPageCount;
}

// 0 stands both for the first radio and for none checked, so a list without state radios reads as
// its first state.
int TPagedMasterList::SelectedStateIndex() const
{
    for (int i = 0; i < StateButtons.size(); ++i)
        if (StateButtons.at(i)->isChecked())
            return i;
    return 0;
}

QPushButton *TPagedMasterList::MakeCommandButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // In a dialog an auto-default button would answer Enter, a key that eventFilter gives meanings
    // of its own.
    b->setAutoDefault(false);
    b->setMinimumSize(64, 26);
    return b;
}

int TPagedMasterList::SelectedFilterIndex() const
{
    for (int i = 0; i < FilterButtons.size(); ++i)
        if (FilterButtons.at(i)->isChecked())
            return i;
    return 0;
}

// Goes by position, not by caption: the second radio is Normal, the third Stopped. The first, a
// fourth and no radio at all give All, so a list with its own four states has to use
// SelectedStateIndex to tell them apart.
ListState TPagedMasterList::SelectedState() const
{
    if (RadioButton2 && RadioButton2->isChecked())
        return ListState::Normal;
    if (RadioButton3 && RadioButton3->isChecked())
        return ListState::Stopped;
    return ListState::All;
}

void TPagedMasterList::FillCategoryNodes(const MemTable &rows, const QString &keyField)
{
    FillCategoryTree(rows, true, TreeView1, keyField);
}

// Null for a top-level item as well as for no choice, so callers can treat the root as no
// category. An item can be current without being selected, hence both tests.
QTreeWidgetItem *TPagedMasterList::SelectedNode() const
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    if (!item || !item->isSelected() || !item->parent())
        return nullptr;
    return item;
}

// ---- the tree ---------------------------------------------------------------------------------

void TPagedMasterList::StartTreeLoad()
{
    // The rows are read on the worker and the tree is filled in a SyncStep. When LoadTreeRows
    // fails, the old nodes stay.
    RunWorker(this, [this] {
        WorkBehindIndicator(AID_Tree, [this] {
            MemTable rows;
            if (!LoadTreeRows(&rows))
                return;
            // rows lives in the worker's function and is captured by reference, so this relies on
            // SyncStep returning only after the step has run.
            SyncStep([&] {
                FillTree(rows);
                // Leaves no node chosen, so SelectedNode answers null after each load. Neither
                // call raises itemClicked, so the list isn't reloaded.
                TreeView1->clearSelection();
                TreeView1->setCurrentItem(nullptr);
            });
        });
    });
}

// ---- the grid ---------------------------------------------------------------------------------

QString TPagedMasterList::BuildGridColumnsStep(const GridColumnSet &set)
{
    // Builds the grid's columns and returns the field list that goes with them, which
    // StartGridSetup may use as the select list. It changes the grid, so it is called inside a
    // SyncStep.
    GridBuildOptions options;
    options.keyFields = m_setup.keyField;
    options.readOnlyList = true;
    options.footers = m_setup.footers;
    options.customize = [](GridColumn &column, const GridCfgRow &) { AddPriceRuleItems(column); };
    return BuildGridColumns(cxGDBTV_M, &FDM_Master1, set, options);
}

void TPagedMasterList::StartGridSetup()
{
    // Grid name and scope are read before the worker starts, so a later change of GridSetupScope
    // doesn't affect a set-up already running.
    const QString gridName = m_setup.gridName;
    const bool listGrid = GridSetupScope != 2;
    RunWorker(this, [this, gridName, listGrid] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, ListWaitMode::Rebuild); },
                       WaitTextGridConfig, [&] {
                           if (listGrid) {
                               // The configuration is read on the worker; only building the
                               // columns from it goes to the window thread.
                               const GridColumnSet set = LoadGridColumns(gridName, true);
                               SyncStep([&] {
                                   const QString columnFields = BuildGridColumnsStep(set);
                                   // Fields fixed by the setup win over those of the columns. This
                                   // has to be stored before StartListLoad below, which selects by
                                   // FieldList.
                                   FieldList = m_setup.fields.isEmpty() ? columnFields : m_setup.fields;
                               });
                           }
                           SetupMoreGrids();
                       });
        // Also after a failed set-up: the list loads with the select list it has.
        SyncStep([this, listGrid] {
            if (listGrid)
                StartListLoad();
            else
                ReloadMoreGrids();
        });
    });
}

// ---- the list ---------------------------------------------------------------------------------

void TPagedMasterList::UpdatePagerState(const PagedResult &result)
{
    // The new page comes in the order of its select, so a sort order left from the page before
    // would no longer be true.
    ClearGridSortOrder(cxGDBTV_M);
    Pager->ShowLoad(result, FDM_Master1.recordCount());
}

void TPagedMasterList::StartListLoad()
{
    // StartPageLoad gets four callbacks: show the wait, collect the request, load the page and
    // take over the rows. Condition, fields, mode and page travel in the request value, so the
    // load doesn't read them from the pager or the filters.
    StartPageLoad(
        this, [this](bool show, const QString &text) { ShowWait(show, text, m_setup.pageLoadWait); },
        [this] {
            ListCondition = BuildListCondition();
            return PageRequest{ListCondition, FieldList, Pager->PagedMode, Pager->CurrentPage};
        },
        [this](MemTable *rows, const PageRequest &r) {
            // Without an order of its own the list sorts by its key: key field id gives "id asc".
            const QString order =
                m_setup.order.isEmpty() ? m_setup.keyField + QStringLiteral(" asc") : m_setup.order;
            // With emptyOnFailedLoad a failure is passed on as a successful load of 0 rows, so the
            // grid is emptied; otherwise the failed result goes back as it is.
            const PagedResult result = LoadPagedData(rows, r.mode, m_setup.from, r.fields, order,
                                                     m_setup.descending, m_setup.keyField, r.page, r.condition);
            // The select has logged its failure; the rows stay closed and the counts are 0.
            if (!result.ok && m_setup.emptyOnFailedLoad)
                return PagedResult{true, 0, 0};
            return result;
        },
        [this](MemTable &rows, const PagedResult &result) {
            if (rows.isActive())
                FDM_Master1.assign(std::move(rows));
            else
                FDM_Master1.close();   // a failed select (emptyOnFailedLoad)
            // Must follow the change of FDM_Master1, whose record count the pager is given.
            UpdatePagerState(result);
            // Notes landed rows only when a pick is waiting for them. ShowWait reads the note when
            // the wait ends, so a load that fails before this point leads to no pick.
            m_pickRowsLanded = m_pickWhenLoaded;
        });
}

// Drops the keyword search and returns to the first page. The text in the box stays, but it no
// longer counts as searched, so a picker's next Enter runs the search again instead of picking.
void TPagedMasterList::ResetListFilter()
{
    BaseCondition = QStringLiteral("1=1");
    m_searchedWord.clear();
    Pager->Start(PagerAction::First);
    StartListLoad();
}

// Condition, searched word and first page are set before the load, which reads the pager's page. A
// search that ListKeywordCondition refuses leaves all of them and the rows as they were.
void TPagedMasterList::SpeedButton3Click()
{
    const std::optional<QString> condition =
        ListKeywordCondition(m_setup.searchItems, ComboBox1->currentText(), Edit1->text());
    if (!condition)
        return;
    BaseCondition = *condition;
    m_searchedWord = Edit1->text();
    Pager->Start(PagerAction::First);
    StartListLoad();
}

// Only the show-all item acts at once; any other waits for a word. The signal also comes when the
// same item is chosen again, so show-all can be repeated.
void TPagedMasterList::ComboBox1Change()
{
    if (ComboBox1->currentText() == ShowAllSearchItem)
        ResetListFilter();
    else
        Edit1->setFocus();
}

// Choosing a node ends a keyword search, because ResetListFilter clears it. The test is for Enter
// in a tree without a current item.
void TPagedMasterList::TreeView1Click()
{
    if (!TreeView1->currentItem())
        return;
    ResetListFilter();
}

// ---- commands ---------------------------------------------------------------------------------

void TPagedMasterList::SpBtAddClick()
{
    if (!m_setup.rights.check(m_setup.rights.add(), QStringLiteral("新增"), this))
        return;
    // 0 opens the editor for a new item, 1 for the current row.
    OpenItemEditor(0);
    // A saved new row joins the page without a load, where the page has room for it.
    Pager->FollowRows(FDM_Master1);
}

void TPagedMasterList::SpBtEditClick()
{
    if (!m_setup.rights.check(m_setup.rights.change(), QStringLiteral("修改"), this))
        return;
    // The right is checked first, so an operator without it is refused even on an empty list.
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    OpenItemEditor(1);
    // 保存新增 in an opened item's editor adds rows too: the count follows them.
    Pager->FollowRows(FDM_Master1);
}

void TPagedMasterList::cxGDBTV_MDblClick()
{
    SpBtEditClick();
}

// Works on the ticked rows, not the current one. The question stands last in the test, so it is
// asked only when there is something to delete.
void TPagedMasterList::SpBtDeleteClick()
{
    if (!m_setup.rights.check(m_setup.rights.remove(), QStringLiteral("删除"), this))
        return;
    // Nothing ticked, nothing to delete: no question.
    if (FDM_Master1.isEmpty() || cxGDBTV_M->selectedRowCount() == 0
        || !Prompts::question(this, DeleteQuestionText))
        return;
    StartDeleteTickedRows();
}

// The wait ends with ListWaitMode::Action, at which ShowWait lets the pager follow the rows left
// in the page.
void TPagedMasterList::StartDeleteTickedRows()
{
    DeleteTickedListRows(this, cxGDBTV_M, FDM_Master1, m_setup.table, m_setup.keyField,
                         [this](bool show, const QString &text) { ShowWait(show, text, ListWaitMode::Action); });
}

// Loads the same page with the same search again, since neither the pager nor BaseCondition is
// reset.
void TPagedMasterList::N6Click()
{
    StartListLoad();
}

void TPagedMasterList::N8Click()
{
    if (m_setup.rights.check(m_setup.rights.exportRows(), QStringLiteral("导出"), this))
        ExportGridWithDialog(this, cxGDBTV_M);
}

// A configuration closed without a change to apply leaves the grid alone. Otherwise the columns
// are rebuilt and the list is loaded again, because new columns may need other fields.
void TPagedMasterList::N1Click()
{
    if (!OpenGridColumnConfig(m_setup.gridName))
        return;
    GridSetupScope = 1;
    StartGridSetup();
}

// Reloads the tree only. The node selection is lost, while the rows stay until the next list load.
void TPagedMasterList::MenuItem13Click()
{
    StartTreeLoad();
}

void TPagedMasterList::MenuItem16Click()
{
    TreeView1->expandAll();
}

void TPagedMasterList::MenuItem17Click()
{
    TreeView1->collapseAll();
}

// ---- batch updates ----------------------------------------------------------------------------

void TPagedMasterList::StartPatchBatchUpdate(int kind, const QString &column)
{
    // Asks for one value in a picker and writes it to the ticked rows. The picked values are
    // copied out before the picker goes out of scope. When it is cancelled, the batch members keep
    // their old values and no worker starts.
    if (!m_setup.rights.check(m_setup.rights.change(), QStringLiteral("修改"), this))
        return;
    if (FDM_Master1.isEmpty())
        return;
    bool picked = false;
    {
        TFrm_AA_PatchEdit1 picker(this);
        picker.PatchMode = kind;
        picker.exec();
        if (picker.Picked) {
            picked = true;
            BatchValueId = picker.PickedId;
            BatchNameColumn = picker.PatchColumn;
            BatchValueText = picker.PickedText;
        }
    }
    // The keyboard comes back to the list, also where no window manager hands it back.
    activateWindow();
    if (!picked)
        return;
    BatchKind = kind;
    BatchColumn = column;
    StartBatchWorker();
}

// Moves the ticked rows to a category chosen from the target's tree. The node is copied out of the
// picker before that is destroyed; without a choice nothing is written.
void TPagedMasterList::StartCategoryBatchUpdate(const CategoryBatchPicker &target)
{
    if (!m_setup.rights.check(m_setup.rights.change(), QStringLiteral("修改"), this))
        return;
    if (FDM_Master1.isEmpty())
        return;
    std::optional<NODEDATA> node;
    {
        TFrm_Clt_TreeList picker(this);
        picker.PickMode = 1;
        picker.TableName = target.table;
        picker.KeyFieldName = target.keyField;
        picker.setWindowTitle(target.caption);
        picker.exec();
        if (picker.Picked == 1)
            node = picker.SelectedNode();
    }
    activateWindow();
    if (!node)
        return;
    BatchKind = -20;
    BatchNameColumn = target.nameColumn;
    // The root "全部" takes the rows out of every category.
    const bool root = node->id == -1;
    // A node with id 12 and name A writes 12 or A; the root, id -1, writes 0 or an empty text.
    BatchValueText = root ? QString() : node->name;
    BatchValueId = root ? 0 : node->id;
    BatchColumn = target.column;
    StartBatchWorker();
}

// Copies the batch members, the ticked keys and the operator's name into values the worker owns,
// so another choice in the window can't change a batch already running. BatchWritesId decides
// whether the id or the name column is written.
void TPagedMasterList::StartBatchWorker()
{
    ListBatchUpdate batch;
    batch.byId = BatchWritesId();
    batch.column = BatchColumn;
    batch.valueId = BatchValueId;
    batch.nameColumn = BatchNameColumn;
    batch.valueText = BatchValueText;
    // Positions and keys are read here: a shown table is not read from a worker.
    const TickedRowKeys ticked = CollectTickedRowKeys(cxGDBTV_M, FDM_Master1, m_setup.keyField);
    const QString operatorName = CurOperatorName;
    RunWorker(this, [this, batch, ticked, operatorName] { RunBatchUpdate(batch, ticked, operatorName); });
}

// Runs on the worker. The failures are collected behind the wait display and shown only after it
// has ended; when every row was saved, nothing is shown.
void TPagedMasterList::RunBatchUpdate(const ListBatchUpdate &batch, const TickedRowKeys &ticked,
                                      const QString &operatorName)
{
    QString failures;
    WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, ListWaitMode::Action); },
                   WaitTextSaving, [&] { failures = ApplyBatchUpdate(batch, ticked, operatorName); });
    if (!failures.isEmpty())
        SyncStep([&] {
            ShowFailedRecords(this, failures);
            activateWindow();
        });
}

QString TPagedMasterList::ApplyBatchUpdate(const ListBatchUpdate &batch, const TickedRowKeys &ticked,
                                           const QString &operatorName)
{
    // One time and one SET text for the whole batch.
    const QString setText = BatchUpdateSetText(batch, SqlDateTimeText(Prompts::now()), operatorName);
    const QString key = m_setup.keyField;
    return UpdateTickedRows(ticked, m_setup.table, key, setText, [&](qint64 k) {
        // Each saved row is updated on the window thread as soon as it is written, so rows saved
        // before a later failure still show their new value.
        SyncStep([&] { SetBatchValuesInRow(FDM_Master1, key, k, batch); });
    });
}
