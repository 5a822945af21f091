/*
 * Carries the whole course of a statistics window: conditions on the left, a grouped grid on the
 * right, and derived reports that supply a setup record and a few overrides. The first show sets
 * the opening condition and starts the grid set-up, which builds the columns and the field list
 * and then starts the load. "统计" stores a new ReportCondition and runs the same path; "刷新" repeats
 * the load alone. Workers do the column loading and the query, while widgets and shared members
 * are touched in steps synchronised with the window. FieldList must therefore be built before a
 * load reads it.
 */
#include "reports/ReportFrame.h"

#include "organisation/AA_OneQuery.h"
#include "platform/DropDownBox.h"
#include "platform/Prompts.h"
#include "platform/grid/GridView.h"
#include "frames/DocumentGrids.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DatePeriods.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"
#include "platform/EnterChain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

QString ReportOpeningCondition(const QString &dateField, const QDate &first, const QDate &last)
{
    return QLatin1Char(' ') + SqlDayRange(dateField, first, last) + QLatin1Char(' ');
}

// The leading "1=1" lets every later part begin with " and ", so filterPart must be empty or begin
// that way. Without the date and with company 7 the result is "1=1 and b.companyid=7".
QString ReportStatisticsCondition(const QString &dateField, bool dateTicked, const QDate &first,
                                  const QDate &last, const QString &filterPart)
{
    QString condition = QStringLiteral("1=1");
    if (dateTicked)
        condition += QStringLiteral(" and ") + SqlDayRange(dateField, first, last);
    return condition + filterPart;
}

// A ticked box without a choice restricts nothing. The number comes from the box's tag and not
// from its text, so a tag of 12 gives " and b.companyid=12"; the report's query must know the
// alias b.
QString ReportCompanyFilterPart(bool ticked, const QString &boxText, qint64 boxTag)
{
    if (!ticked || boxText.isEmpty())
        return QString();
    return QStringLiteral(" and b.companyid=") + QString::number(boxTag);
}

// Only the text is escaped; column goes into the statement as it stands and must be a plain column
// expression from the code.
QString ReportNameFilterPart(bool ticked, const QString &column, const QString &boxText)
{
    if (!ticked || boxText.isEmpty())
        return QString();
    return QStringLiteral(" and ") + column + QStringLiteral("='") + EscapeSqlText(boxText) + QLatin1Char('\'');
}

// Builds the select list from the wanted names: they are gathered in lower case, so duplicates and
// differences in case fall together, and the catalogue is then walked in its own order. A name the
// catalogue lacks is dropped silently. With the pairs (id, a.id) and (amt, a.amt), wanting "AMT"
// and "other" gives "a.amt as amt". Nothing wanted gives an empty string.
QString ReportCatalogueSelectList(const ReportFieldCatalogue &catalogue, const GridColumnSet &set,
                                  const QStringList &extraFields)
{
    QSet<QString> want;
    for (const QString &f : extraFields)
        if (!f.isEmpty())
            want.insert(f.toLower());
    // A column can name two fields, and both are needed in the rows.
    for (const GridCfgRow &row : set.rows)
        for (const QString &f : {row.s_truecolname, row.s_bycolname})
            if (!f.isEmpty())
                want.insert(f.toLower());
    QStringList parts;
    for (const auto &[field, expr] : catalogue)
        if (want.contains(field.toLower()))
            parts << expr + QStringLiteral(" as ") + field;
    return parts.join(QLatin1Char(','));
}

QString ReportCatalogueFields(const ReportFieldCatalogue &catalogue)
{
    QStringList parts;
    for (const auto &[field, expr] : catalogue)
        parts << expr + QStringLiteral(" as ") + field;
    return parts.join(QLatin1Char(','));
}

// Fills only the picker part of the setup; the filter label and the rest stay with the caller. The
// key matches the companyid that ReportCompanyFilterPart tests.
void UseCompanyPicker(ReportSetup &setup, const QString &where)
{
    setup.pickerFrom = QStringLiteral("aa_company");
    setup.pickerKey = QStringLiteral("companyid");
    setup.pickerFields = QStringLiteral("*");
    setup.pickerOrder = QStringLiteral("companyid");
    setup.pickerWhere = where;
}

// Builds every widget but loads nothing: overrides of a derived class cannot be reached from here,
// so opening and loading wait for the first showEvent. The setup is copied into m_setup, because
// the pickers, conditions and export right are read from it later.
TReportFrame::TReportFrame(int billKind, const ReportSetup &setup, QWidget *owner)
    : TChildForm(setup.caption, owner, false), BillKind(billKind), GridName(setup.gridName),
      m_setup(setup)
{
    if (WorkAreaWidth > 0 && WorkAreaHeight > 0)
        resize(WorkAreaWidth, WorkAreaHeight);

    // ---- the conditions on the left ----
    auto *conditions = new QWidget;
    // Ticked and disabled, so the user cannot drop the period from the condition.
    CheckBox1 = new QCheckBox(conditions);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    SpdSelDate = new QPushButton(QStringLiteral("开单日期"), conditions);
    SpdSelDate->setObjectName(QStringLiteral("SpdSelDate"));
    SpdSelDate->setToolTip(ReportDateHint);
    SpdSelDate->setAutoDefault(false);
    PM_SelDate = new QMenu(this);
    PM_SelDate->setObjectName(QStringLiteral("PM_SelDate"));
    // Runs parallel to ReportDatePresets: entry i names preset i. The list of presets must not
    // grow beyond these ten names, or the loop reads past the array.
    static const char *const presetNames[] = {"N6", "N7", "N8", "N9", "N10", "N11", "N14", "N15", "N12", "N13"};
    for (int i = 0; i < ReportDatePresets.size(); ++i) {
        QAction *item = PM_SelDate->addAction(ReportDatePresets.at(i));
        item->setObjectName(QLatin1String(presetNames[i]));
        const QString word = ReportDatePresets.at(i);
        connect(item, &QAction::triggered, this, [this, word] { ApplyDatePreset(word); });
        DatePresetItems << item;
    }
    auto dateEdit = [conditions](const char *name) {
        auto *edit = new QDateEdit(conditions);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    };
    DateTimePicker1 = dateEdit("DateTimePicker1");
    DateTimePicker2 = dateEdit("DateTimePicker2");
    auto *to = new QLabel(QStringLiteral("至"), conditions);

    CheckBox6 = new QCheckBox(conditions);
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    Label12 = new QLabel(setup.filterLabel, conditions);
    Label12->setObjectName(QStringLiteral("Label12"));
    FilterBox = new TDropDownBox(conditions);
    FilterBox->setObjectName(setup.filterBoxName);
    FilterBox->setTextEditable(false);
    FilterBox->setPlaceholderText(ReportBoxHint);
    FilterBox->installEventFilter(this);
    Label12->setBuddy(FilterBox);
    // The panel belongs to the window and stays hidden until the filter box shows it as its
    // drop-down.
    auto *panel = new QWidget(this);
    panel->resize(setup.oneColumnPicker ? 300 : 400, 300);
    panel->hide();
    auto *pickerLayout = new QVBoxLayout(panel);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    // Just one of the two pickers is made; FilterBoxInitPopup tells by Frm_AA_OneQuery1 which one
    // it has to prepare.
    if (setup.oneColumnPicker) {
        PL_OneQuery = panel;
        PL_OneQuery->setObjectName(QStringLiteral("PL_OneQuery"));
        Frm_AA_OneQuery1 = new TFrm_AA_OneQuery(panel);
        Frm_AA_OneQuery1->setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
        pickerLayout->addWidget(Frm_AA_OneQuery1);
    } else {
        PL_TwoQuery = panel;
        PL_TwoQuery->setObjectName(QStringLiteral("PL_TwoQuery"));
        Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery(panel);
        Frm_AA_TwoQuery1->setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
        pickerLayout->addWidget(Frm_AA_TwoQuery1);
    }
    FilterBox->setPopupControl(panel);
    connect(FilterBox, &TDropDownBox::initPopup, this, &TReportFrame::FilterBoxInitPopup);

    auto *grid = new QGridLayout(conditions);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(CheckBox1, 0, 0);
    grid->addWidget(SpdSelDate, 0, 1);
    grid->addWidget(DateTimePicker1, 1, 1);
    grid->addWidget(to, 2, 1, Qt::AlignHCenter);
    grid->addWidget(DateTimePicker2, 3, 1);
    grid->addWidget(CheckBox6, 4, 0);
    grid->addWidget(Label12, 4, 1);
    grid->addWidget(FilterBox, 5, 1);
    // The widgets are taken out of the layout and hidden but not deleted, because the pointers are
    // still used, for example by the filter box's connection and event filter.
    if (!setup.periodAndFilter) {
        for (QWidget *w : {static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(SpdSelDate),
                           static_cast<QWidget *>(DateTimePicker1), static_cast<QWidget *>(DateTimePicker2),
                           static_cast<QWidget *>(to), static_cast<QWidget *>(CheckBox6),
                           static_cast<QWidget *>(Label12), static_cast<QWidget *>(FilterBox)}) {
            grid->removeWidget(w);
            w->hide();
        }
    }
    // An empty holder for a report's own conditions. The derived constructor fills it later, and
    // ConditionChain finds its focusable children.
    ConditionsExtra = new QWidget(conditions);
    ConditionsExtra->setObjectName(QStringLiteral("ConditionsExtra"));
    grid->addWidget(ConditionsExtra, 6, 0, 1, 2);
    // Rows 0 to 6 are taken. With a radio group it gets row 7, the button row 8 and the stretch
    // row 9; without one the button gets row 7 and the stretch row 8.
    int row = 7;
    if (!setup.radioItems.isEmpty()) {
        RadioGroup1 = new QGroupBox(setup.radioCaption, conditions);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        RadioButtons = new QButtonGroup(RadioGroup1);
        // Installed on the group box by its constructor; SetRadioItems fetches it back and casts
        // it to a grid layout, so it has to be there first.
        new QGridLayout(RadioGroup1);
        SetRadioItems(setup.radioItems);
        grid->addWidget(RadioGroup1, row++, 0, 1, 2);
    }
    // After the conditions in the Tab chain too.
    SpeedButton3 = new QPushButton(QStringLiteral("统计"), conditions);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setAutoDefault(false);
    grid->addWidget(SpeedButton3, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(conditions, QStringLiteral("统计条件"));

    // ---- the heading, the buttons and the grid ----
    auto *right = new QWidget;
    LB_Msg = new QLabel(right);
    LB_Msg->setObjectName(QStringLiteral("LB_Msg"));
    LB_Msg->setAlignment(Qt::AlignCenter);
    LB_Msg->setWordWrap(true);
    QFont bold = LB_Msg->font();
    bold.setBold(true);
    LB_Msg->setFont(bold);
    LB_Msg->setStyleSheet(QStringLiteral("color: red;"));
    auto button = [right](const char *name, const QString &text) {
        auto *b = new QPushButton(text, right);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumSize(64, 26);
        return b;
    };
    // Only reports that print get this button; in the others the pointer is tested before the
    // button is added to the bar.
    if (setup.printButton)
        SpeedButton1 = button("SpeedButton1", QStringLiteral("打印"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("导出"));
    SpBtClose = button("SpBtClose", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(LB_Msg, 1);
    if (SpeedButton1)
        bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpBtClose);

    cxGDBTV_M = new GridView(right);
    cxGDBTV_M->setObjectName(QStringLiteral("cxGDBTV_M"));
    cxGDBTV_M->setTable(&FDM_Master1);
    cxGDBTV_M->setEditable(false);
    // Row numbers without tick boxes: the export takes every row.
    cxGDBTV_M->setRowCheckBoxesVisible(false);
    ApplyGridStyles(cxGDBTV_M);
    UseGridIndicatorCells(cxGDBTV_M);

    AutoResfreshPop1 = new QMenu(this);
    AutoResfreshPop1->setObjectName(QStringLiteral("AutoResfreshPop1"));
    Refresh1 = AutoResfreshPop1->addAction(QStringLiteral("刷新"));
    Refresh1->setObjectName(QStringLiteral("Refresh1"));
    Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 also while the menu is closed, in this window only.
    Refresh1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut of this context works only through a widget that owns the action, so the window
    // needs it besides the menu.
    addAction(Refresh1);
    AutoResfreshPop1->addSeparator();
    N2 = AutoResfreshPop1->addAction(QStringLiteral("收拢"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = AutoResfreshPop1->addAction(QStringLiteral("展开"));
    N3->setObjectName(QStringLiteral("N3"));
    AutoResfreshPop1->addSeparator();
    N5 = AutoResfreshPop1->addAction(QStringLiteral("表格列配置"));
    N5->setObjectName(QStringLiteral("N5"));
    QTreeView *tree = cxGDBTV_M->treeView();
    // With this policy the tree emits a signal in place of a menu of its own. The position arrives
    // in viewport coordinates, hence the mapping through the viewport.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint &at) { AutoResfreshPop1->popup(tree->viewport()->mapToGlobal(at)); });

    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(cxGDBTV_M, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(PageControl1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The conditions get 220 pixels and the grid the rest: 780 at a width of 1000. The lower bound
    // of 1 keeps the size positive in a window narrower than the conditions.
    splitter->setSizes({220, qMax(width() - 220, 1)});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    ChainAfterGrid(cxGDBTV_M, {SpeedButton1, SpeedButton2, SpBtClose});

    connect(SpdSelDate, &QPushButton::clicked, this, &TReportFrame::SpdSelDateClick);
    connect(SpeedButton3, &QPushButton::clicked, this, &TReportFrame::SpeedButton3Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TReportFrame::SpeedButton2Click);
    connect(SpBtClose, &QPushButton::clicked, this, &TChildForm::closeForm);
    connect(Refresh1, &QAction::triggered, this, &TReportFrame::Refresh1Click);
    connect(N2, &QAction::triggered, this, &TReportFrame::N2Click);
    connect(N3, &QAction::triggered, this, &TReportFrame::N3Click);
    connect(N5, &QAction::triggered, this, &TReportFrame::N5Click);
}

// Members are destroyed before the QWidget base deletes its children, so the grid outlives
// FDM_Master1 and would be left with a dangling pointer.
TReportFrame::~TReportFrame()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

// Replaces the buttons of the group; without a group it does nothing. The id of a button is its
// index in items, which RadioItemIndex returns and the grouping relies on. The buttons fill two
// columns: index 5 lands in row 2, column 1. The first item is checked afterwards, whatever was
// checked before.
void TReportFrame::SetRadioItems(const QStringList &items)
{
    if (!RadioGroup1)
        return;
    for (QAbstractButton *b : RadioButtons->buttons()) {
        RadioButtons->removeButton(b);
        delete b;
    }
    auto *layout = static_cast<QGridLayout *>(RadioGroup1->layout());
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), RadioGroup1);
        b->installEventFilter(this);   // Enter runs "统计"
        RadioButtons->addButton(b, i);
        layout->addWidget(b, i / 2, i % 2);
    }
    if (!items.isEmpty())
        RadioButtons->button(0)->setChecked(true);
}

// Gives -1 both without a radio group and with no button checked, so callers must allow for it.
int TReportFrame::RadioItemIndex() const
{
    return RadioButtons ? RadioButtons->checkedId() : -1;
}

QString TReportFrame::RadioItemCaption() const
{
    QAbstractButton *b = RadioButtons ? RadioButtons->checkedButton() : nullptr;
    return b ? b->text() : QString();
}

// Only the first show opens the report; hiding and showing the window again keeps its conditions
// and rows. By then the derived constructor has run, so its overrides and extra conditions take
// part.
void TReportFrame::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The report's own conditions stand by now.
    for (QWidget *w : ConditionChain())
        w->installEventFilter(this);
    ReportOpening();
    // The window opens on its first condition. The grid's set-up ends by counting the opening
    // period; its wait then gives the focus to the first row, or back to the condition when
    // nothing was counted.
    if (const QList<QWidget *> chain = ConditionChain(); !chain.isEmpty())
        EnterAsTab(chain.constFirst());
    cxGDBTV_M->setToolTip(ReportGridHint);
    StartReportGridSetup();
}

// The opening period runs from the first of the month to today: on 17 March it is 1 to 17 March.
// An override has to set ReportCondition itself, since the first load uses it.
void TReportFrame::ReportOpening()
{
    const QDate today = Prompts::today();
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker2->setDate(today);
    ReportCondition = ReportOpeningCondition(m_setup.dateField, DateTimePicker1->date(), DateTimePicker2->date());
}

// The rows are let go only when the close was accepted; a refused close leaves the grid filled.
void TReportFrame::closeEvent(QCloseEvent *event)
{
    TChildForm::closeEvent(event);
    if (event->isAccepted())
        FDM_Master1.close();
}

// Lists the conditions in the order Enter walks them. It is put together at each call, so replaced
// radio buttons and added conditions are always the current ones.
QList<QWidget *> TReportFrame::ConditionChain() const
{
    QList<QWidget *> chain;
    if (m_setup.periodAndFilter)
        chain << DateTimePicker1 << DateTimePicker2 << CheckBox6 << FilterBox;
    // Only direct children that take Tab focus count, so a label beside an input is passed over.
    for (QWidget *w : ConditionsExtra->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
    // The group is entered at its checked button (the radio group's keys).
    if (RadioButtons && !RadioButtons->buttons().isEmpty())
        chain << RadioButtons->buttons().constFirst();
    return chain;
}

bool TReportFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Down opens the filter box's drop-down.
        if (watched == FilterBox && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier
            && !FilterBox->isDroppedDown()) {
            FilterBox->showPopup();
            return true;
        }
        // Enter goes through the conditions as Tab does; on the last one it runs "统计".
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter) {
            const QList<QWidget *> chain = ConditionChain();
            auto *radio = qobject_cast<QAbstractButton *>(watched);
            // The chain holds just the first radio button, but the focus may be on any of them, so
            // the whole group is tested. Without a group the last condition of the chain runs the
            // count.
            if ((radio && RadioButtons && RadioButtons->buttons().contains(radio))
                || (!chain.isEmpty() && watched == chain.constLast())) {
                SpeedButton3->click();
                return true;
            }
            if (FollowEnterChain(watched, event, chain))
                return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// ---- workers ------------------------------------------------------------------------------

void TReportFrame::ShowWait(bool show, const QString &text)
{
    ShowListWaitStep(this, cxGDBTV_M, {}, show, text, ListWaitMode::Load);
}

// First half of a run: the columns are read on the worker and built in the window's step.
// PrepareGridSetup comes first because it may change GridName, and the name is copied so that the
// worker does not read the member.
void TReportFrame::StartReportGridSetup()
{
    PrepareGridSetup();
    const QString gridName = GridName;
    RunWorker(this, [this, gridName] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); }, WaitTextGridConfig, [&] {
            const GridColumnSet set = LoadGridColumns(gridName, true);
            SyncStep([&] { BuildReportColumns(set); });
        });
        // Starts only after the columns are built, because the load reads the FieldList made with
        // them.
        SyncStep([this] { StartReportLoad(); });
    });
}

// Second half of a run, and all of "刷新". It uses ReportCondition and FieldList as they were last
// stored.
void TReportFrame::StartReportLoad()
{
    RunWorker(this, [this] {
        bool failed = false;
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); }, WaitTextLoading, [&] {
            QString condition, fields;
            // Everything the query needs is taken in one step on the window's side and copied into
            // locals, so the worker reads no string that a click could change meanwhile. If the
            // step answers false, no query is run.
            const bool live = SyncStep([&] {
                ShowReportHeading();
                TakeLoadChoices();
                LoadCondition = ReportLoadCondition(ReportCondition);
                condition = LoadCondition;
                fields = FieldList;
            });
            if (!live)
                return;
            // The worker fills a table of its own; the grid's table is touched only in the step
            // below.
            MemTable rows;
            failed = !QueryReport(&rows, condition, fields).ok;
            // The order matters: ReportLoaded may sum FDM_Master1, so the rows have to be moved in
            // first. The step runs after a failure too, so the earlier rows do not stay under the
            // new condition.
            SyncStep([&] {
                FDM_Master1.assign(std::move(rows));
                ReportLoaded(!failed);
                ExpandAllGroups();
            });
        });
        // After the wait window: an empty grid alone would read as an empty period.
        if (failed)
            ShowResultText(ReportLoadFailedText);
    });
}

void TReportFrame::BuildReportColumns(const GridColumnSet &set)
{
    // The grouping is the radio item's at set-up; "刷新" keeps it.
    const int choice = RadioItemIndex();
    // One choice serves both the grouping and the select list, so the fields grouped by are in the
    // query even when no column shows them.
    BuildDocumentGrid(cxGDBTV_M, &FDM_Master1, set, *m_setup.gridMember, choice);
    FieldList = ReportSelectList(set, GroupFieldsOf(*m_setup.gridMember, choice));
}

// Runs after each load, so groups the user had collapsed are open again after "刷新".
void TReportFrame::ExpandAllGroups()
{
    ClearGridSortOrder(cxGDBTV_M);
    cxGDBTV_M->expandAllGroups();
}

// ---- commands -----------------------------------------------------------------------------

QString TReportFrame::ReportFilterPart() const
{
    // Fits reports whose picker is the company list; one that filters on a name must override
    // this.
    return ReportCompanyFilterPart(CheckBox6->isChecked(), FilterBox->text(), FilterBox->tag());
}

void TReportFrame::ShowReportHeading()
{
    LB_Msg->setText(RadioItemCaption());
}

QString TReportFrame::StatisticsCondition() const
{
    return ReportStatisticsCondition(m_setup.dateField, CheckBox1->isChecked(), DateTimePicker1->date(),
                                     DateTimePicker2->date(), ReportFilterPart());
}

// Besides the opening, the only place that stores a new ReportCondition. The whole set-up runs
// again, not just the load, because the radio item may have changed the grouping and with it the
// fields.
void TReportFrame::SpeedButton3Click()
{
    ReportCondition = StatisticsCondition();
    StartReportGridSetup();
}

// Choosing a preset counts at once, with the filter and radio item as they stand.
void TReportFrame::ApplyDatePreset(const QString &word)
{
    SetDatePeriodRange(word, DateTimePicker1, DateTimePicker2);
    SpeedButton3Click();
}

void TReportFrame::SpdSelDateClick()
{
    PopupMenuBelow(SpdSelDate, PM_SelDate);
}

void TReportFrame::SpeedButton2Click()
{
    if (!HasRight(m_setup.exportRight)) {
        ShowInfoBox(RightRefusedText(caption(), QStringLiteral("导出")), this);
        return;
    }
    ExportGridWithDialog(this, cxGDBTV_M);
}

// Dates or a filter changed since the last "统计" do not count here, because the stored condition is
// used again.
void TReportFrame::Refresh1Click()
{
    StartReportLoad();
}

void TReportFrame::N2Click()
{
    cxGDBTV_M->collapseAllGroups();
}

void TReportFrame::N3Click()
{
    cxGDBTV_M->expandAllGroups();
}

// A confirmed change needs the set-up and a new load: a column just added may show a field that
// the loaded rows do not have.
void TReportFrame::N5Click()
{
    if (OpenGridColumnConfig(GridName))
        StartReportGridSetup();
}

// Prepares the picker each time the box is about to drop down, with the table, key, fields, order
// and condition of the setup.
void TReportFrame::FilterBoxInitPopup()
{
    if (Frm_AA_OneQuery1) {
        PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery, FilterBox,
                        m_setup.pickerFrom, m_setup.pickerKey, m_setup.pickerFields, m_setup.pickerOrder,
                        m_setup.pickerWhere);
        return;
    }
    PrepareTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_TwoQuery, FilterBox, nullptr,
                    nullptr, nullptr, nullptr, m_setup.pickerFrom, m_setup.pickerKey, m_setup.pickerFields,
                    m_setup.pickerOrder, m_setup.pickerWhere);
}
