/*
 * Runs the shared life of a master-data list and its modal item editor. The list loads on its
 * first show, and its buttons check a right before they open an editor, delete or export. The
 * editor loads its row on first show, fills its boxes and remembers their texts to detect unsaved
 * typing. A save collects the boxes on the window thread, works on a private row copy in a worker,
 * then returns through SyncStep to update the editor's table, the host's table and finally the
 * window. Open mode, host, table name and key name must therefore be set before either window is
 * shown.
 */
#include "organisation/MasterDataForms.h"

#include "platform/EnterChain.h"
#include "platform/FocusReturn.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/EditorOpeners.h"
#include "shared/GridExport.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <memory>

bool IsPlainEnterKey(QEvent *event)
{
    // The type is tested first because the cast below is valid only for a key event. Shift is not
    // excluded, so Shift+Enter counts as plain.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

QFont MasterWindowFont()
{
    QFont f(QStringLiteral("Tahoma"));
    // Sized in pixels, like the fixed editor geometry (boxes 22 high), so text and boxes keep
    // their proportion; a point size would vary with the screen's resolution.
    f.setPixelSize(12);
    return f;
}

// ---- the list's wait step and rights ---------------------------------------------------------

void ListShowWaitStep(QWidget *window, GridView *grid, bool show, const QString &text, int mode)
{
    // Must run before the focus test, which reads the enabled state this step leaves behind: a
    // window still disabled gets no focus, and a null window counts as enabled.
    ShowListWaitStep(window, grid, {}, show, text, mode);
    // The master-data lists keep the keyboard on their grid after any work.
    if (!show && grid && !(window && !window->isEnabled()))
        grid->treeView()->setFocus();
}

GridView *MakeMasterListGrid(QWidget *parent, MemTable *table)
{
    auto *grid = new GridView(parent);
    grid->setObjectName(QStringLiteral("cxGDBTV_M"));
    grid->setSortingEnabled(true);
    grid->setEditable(false);
    grid->setFooterVisible(false);
    grid->setIndicatorVisible(true);
    grid->setIndicatorWidth(35);
    grid->setRowCheckBoxesVisible(true);
    UseGridIndicatorCells(grid);
    ApplyGridStyles(grid);
    grid->setToolTip(GridHintText);
    // The grid only borrows the table, so the table's owner has to detach it before destroying it,
    // as ~TMasterDataList does.
    grid->setTable(table);
    return grid;
}

ListGridMenu MakeListGridMenu(QWidget *window, GridView *grid)
{
    ListGridMenu m;
    m.menu = new QMenu(window);
    m.menu->setObjectName(QStringLiteral("PopupMenu1"));
    m.refresh = m.menu->addAction(QStringLiteral("刷新"));
    m.refresh->setObjectName(QStringLiteral("N6"));
    m.refresh->setShortcut(QKeySequence(Qt::Key_F5));
    m.refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut's scope is the widget holding the action and its children. Held by the menu
    // alone, F5 would not work from the grid while the menu is closed.
    window->addAction(m.refresh);
    m.menu->addSeparator();
    m.exportRows = m.menu->addAction(QStringLiteral("导出数据"));
    m.exportRows->setObjectName(QStringLiteral("N8"));
    QTreeView *tree = grid->treeView();
    QMenu *menu = m.menu;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, hence the mapping through the viewport and not
    // the tree. With the menu as context object the connection ends when the menu is destroyed, so
    // the lambda cannot use a dead pointer.
    QObject::connect(tree, &QWidget::customContextMenuRequested, menu,
                     [menu, tree](const QPoint &at) { menu->popup(tree->viewport()->mapToGlobal(at)); });
    return m;
}

bool MasterRights::check(const QString &right, const QString &operation, QWidget *parent) const
{
    if (HasRight(right))
        return true;
    ShowInfoBox(RightRefusedText(windowName, operation, path), parent);
    return false;
}

// ---- the list ---------------------------------------------------------------------------------

TMasterDataList::TMasterDataList(const MasterRights &rights, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_rights(rights)
{
    setFont(MasterWindowFont());

    SpBtAdd = MakeToolButton(this, "SpBtAdd", QStringLiteral("新增"));
    SpBtEdit = MakeToolButton(this, "SpBtEdit", QStringLiteral("修改"));
    SpBtDelete = MakeToolButton(this, "SpBtDelete", QStringLiteral("删除"));
    SpBtClose = MakeToolButton(this, "SpBtClose", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(SpBtAdd);
    bar->addWidget(SpBtEdit);
    bar->addWidget(SpBtDelete);
    bar->addStretch(1);
    bar->addWidget(SpBtClose);

    cxGDBTV_M = MakeMasterListGrid(this, &FDM_Master1);
    cxGDBTV_M->treeView()->installEventFilter(this);
    const ListGridMenu menu = MakeListGridMenu(this, cxGDBTV_M);
    PopupMenu1 = menu.menu;
    N6 = menu.refresh;
    N8 = menu.exportRows;

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addLayout(bar);
    // Needs m_layout, and comes after the tool bar was added so that the body lands below it.
    SetBody(cxGDBTV_M);
    ChainAfterGrid(cxGDBTV_M, {SpBtAdd, SpBtEdit, SpBtDelete, SpBtClose});

    connect(SpBtAdd, &QToolButton::clicked, this, &TMasterDataList::SpBtAddClick);
    connect(SpBtEdit, &QToolButton::clicked, this, &TMasterDataList::SpBtEditClick);
    connect(SpBtDelete, &QToolButton::clicked, this, &TMasterDataList::SpBtDeleteClick);
    connect(SpBtClose, &QToolButton::clicked, this, &TMasterDataList::SpBtCloseClick);
    connect(cxGDBTV_M, &GridView::cellDoubleClicked, this, &TMasterDataList::cxGDBTV_MDblClick);
    connect(N6, &QAction::triggered, this, &TMasterDataList::N6Click);
    connect(N8, &QAction::triggered, this, &TMasterDataList::N8Click);
}

// FDM_Master1 is a member and is destroyed before the QDialog base deletes its child widgets, so
// without this the grid would outlive its table.
TMasterDataList::~TMasterDataList()
{
    // The grid lets go of the table before the table goes.
    cxGDBTV_M->setTable(nullptr);
}

void TMasterDataList::SetBody(QWidget *body)
{
    // The former body is only taken out of the layout. It is neither hidden nor deleted and stays
    // a child of the window, so a caller can place the grid inside the new body.
    if (m_body)
        m_layout->removeWidget(m_body);
    m_body = body;
    m_layout->addWidget(body, 1);
}

void TMasterDataList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first load waits for the first show because TableName and the other list members are set
    // after this class's constructor has run. The flag keeps a later show, such as a restore from
    // minimized, from loading again.
    if (!m_shown) {
        m_shown = true;
        // Columns fill the width, as the layout sets them after each load.
        cxGDBTV_M->header()->setSectionResizeMode(QHeaderView::Stretch);
        ReloadList();
    }
}

bool TMasterDataList::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a row edits it, as a double click does.
    if (watched == cxGDBTV_M->treeView() && IsPlainEnterKey(event)) {
        cxGDBTV_MDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TMasterDataList::ShowWait(bool show, const QString &text, int mode)
{
    ListShowWaitStep(this, cxGDBTV_M, show, text, mode);
    // Only the end of a load (mode 0) uses up the requested focus, and only once; a delete ends
    // with mode 1 and leaves it pending. It runs after the common step, which has just put the
    // keyboard on the grid. The QPointer reads as null if the widget has been destroyed meanwhile.
    if (!show && mode == 0 && m_focusAfterLoad && isEnabled()) {
        m_focusAfterLoad->setFocus();
        m_focusAfterLoad = nullptr;
    }
}

void TMasterDataList::ReloadList()
{
    // Copied on the window thread, so the worker never reads members that a change of kind could
    // be rewriting.
    const QString table = TableName, order = ListOrder, condition = KindCondition;
    if (table.isEmpty())
        return;
    RunWorker(this, [this, table, order, condition] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text, 0); },
                       WaitTextLoading, [&] {
                           // Filled here, shown on the window thread in one step.
                           MemTable rows;
                           LoadPagedData(&rows, PagedMode::AllRowsCounted, table,
                                         QStringLiteral("*"), order, false, QString(), 1, condition);
                           // The swap happens on the window thread because the grid reads
                           // FDM_Master1 there. Until then the grid keeps showing the old rows.
                           SyncStep([&] {
                               FDM_Master1.assign(std::move(rows));
                               ClearGridSortOrder(cxGDBTV_M);
                           });
                       });
    });
}

void TMasterDataList::StartDeleteTickedRows()
{
    // Passes mode 1, so the grid keeps its current row after the delete instead of jumping to the
    // first.
    DeleteTickedListRows(this, cxGDBTV_M, FDM_Master1, TableName, KeyFieldName,
                         [this](bool show, const QString &text) { ShowWait(show, text, 1); });
}

void TMasterDataList::OpenItemEditor(int openMode)
{
    // The mode and host go in before exec, since the editor's showEvent reads them to find the
    // record. The result of exec is ignored and nothing is reloaded: each successful save has
    // already copied its row into FDM_Master1.
    std::unique_ptr<TMasterDataEdit> editor(MakeItemEditor());
    editor->OpenMode = openMode;
    editor->SetHost(cxGDBTV_M);
    editor->exec();
    editor.reset();
    // The keyboard comes back to the list, also where no window manager hands it back.
    activateWindow();
}

void TMasterDataList::SpBtAddClick()
{
    if (m_rights.check(m_rights.add(), QStringLiteral("新增"), this))
        OpenItemEditor(0);
}

void TMasterDataList::SpBtEditClick()
{
    // The right is checked before the row, so an operator without it gets the refusal even on an
    // empty list. Double click and Enter come through here too and need the same right.
    if (!m_rights.check(m_rights.change(), QStringLiteral("修改"), this))
        return;
    // The editor takes its key from the host's current row, so without one there is nothing to
    // open.
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    OpenItemEditor(1);
}

void TMasterDataList::cxGDBTV_MDblClick()
{
    SpBtEditClick();
}

void TMasterDataList::SpBtDeleteClick()
{
    if (!m_rights.check(m_rights.remove(), QStringLiteral("删除"), this))
        return;
    // Nothing ticked, nothing to delete: no question.
    if (FDM_Master1.isEmpty() || cxGDBTV_M->selectedRowCount() == 0)
        return;
    if (!Prompts::question(this, DeleteQuestionText))
        return;
    StartDeleteTickedRows();
}

void TMasterDataList::SpBtCloseClick()
{
    close();
}

void TMasterDataList::N6Click()
{
    ReloadList();
}

void TMasterDataList::N8Click()
{
    if (m_rights.check(m_rights.exportRows(), QStringLiteral("导出"), this))
        ExportGridWithDialog(this, cxGDBTV_M);
}

// ---- the item editor --------------------------------------------------------------------------

TMasterDataEdit::TMasterDataEdit(const MasterRights &rights, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_rights(rights)
{
    setFont(MasterWindowFont());
    BitBtn1 = MakeEditorButton(this, "BitBtn1", QStringLiteral("保存新增(&S)"));
    BitBtn2 = MakeEditorButton(this, "BitBtn2", QStringLiteral("保存退出(&A)"));
    BitBtn3 = MakeEditorButton(this, "BitBtn3", QStringLiteral("取消退出(&C)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TMasterDataEdit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMasterDataEdit::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TMasterDataEdit::BitBtn3Click);
}

void TMasterDataEdit::PlaceButtons(int top)
{
    const int w = 100, h = 30, gap = 8;
    // Right-aligns three buttons with a margin of 12: at a width of 400 x starts at 400 - 300 - 16
    // - 12 = 72, the others follow at 180 and 288, and the last ends at 388. The positions are not
    // updated later, so the window needs its final width before the call.
    int x = width() - 3 * w - 2 * gap - 12;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setGeometry(x, top, w, h);
        x += w + gap;
    }
}

void TMasterDataEdit::SetHost(GridView *view, MemTable *table)
{
    HostView = view;
    // An explicit table wins over the grid's own. With neither, HostTable is null: the editor then
    // opens without a record key and CopySavedToHost does nothing. Both pointers are borrowed and
    // must outlive the editor.
    HostTable = table ? table : (view ? view->table() : nullptr);
}

void TMasterDataEdit::ApplyRequest(const EditorRequest &request)
{
    OpenMode = request.openMode;
    // The cast gives null when the requesting view is not a GridView; the row can then be read and
    // written back only through hostTable.
    SetHost(qobject_cast<GridView *>(request.hostView), request.hostTable);
}

void TMasterDataEdit::SetEntryChain(const QList<QWidget *> &chain, QLineEdit *nameBox,
                                    QLineEdit *codeBox)
{
    m_chain = chain;
    m_nameBox = nameBox;
    m_codeBox = codeBox;
    // Only chain members and check boxes are watched, so the name and code boxes must be in the
    // chain for the pinyin fill to work. The check boxes must already exist, as findChildren sees
    // just those present at this call. One found by both loops is still filtered once, because Qt
    // replaces a repeated installation.
    for (QWidget *w : chain)
        w->installEventFilter(this);
    for (QWidget *w : findChildren<QCheckBox *>())
        w->installEventFilter(this);
}

void TMasterDataEdit::FillCodeFromName()
{
    // Fills only an empty code, so a typed or loaded code is never overwritten when the name
    // changes.
    if (m_codeBox && m_nameBox && m_codeBox->text().isEmpty() && !m_nameBox->text().isEmpty())
        m_codeBox->setText(PinyinInitials(m_nameBox->text()));
}

bool TMasterDataEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (IsPlainEnterKey(event)) {
        // The chain position decides first: in a chain of three, Enter in box 0 goes to box 1 and
        // in box 2 to the buttons. A check box inside the chain also moves on to the next box; one
        // outside it has index -1 and goes to the buttons.
        const int at = m_chain.indexOf(qobject_cast<QWidget *>(watched));
        if (at >= 0 && at + 1 < m_chain.size())
            EnterAsTab(m_chain.at(at + 1));
        else if (at >= 0 || qobject_cast<QCheckBox *>(watched))
            FocusFirstEnabledButton();
        else
            return QDialog::eventFilter(watched, event);
        // Swallowed, so that Enter does not also reach the dialog and press its default button.
        return true;
    }
    // Leaving is only observed: the event still goes on to the base class, so the box finishes its
    // own focus handling.
    if (LeavesTheBox(event) && (watched == m_nameBox || watched == m_codeBox)) {
        if (watched == m_nameBox)
            NameBoxLeft();
        else
            FillCodeFromName();
    }
    return QDialog::eventFilter(watched, event);
}

void TMasterDataEdit::FocusFirstEnabledButton()
{
    // Rights may have disabled the leading buttons: without the add right, Enter lands on BitBtn2
    // if the change right is held, else on BitBtn3.
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        if (b->isEnabled()) {
            b->setFocus();
            return;
        }
    }
}

void TMasterDataEdit::EnterNameBox()
{
    FocusOpeningBox(m_nameBox);
}

void TMasterDataEdit::FocusNameBox()
{
    if (!m_nameBox)
        return;
    m_nameBox->setFocus();
    // Moves the caret without marking text, so the next key appends to the name instead of
    // replacing it.
    m_nameBox->end(false);
}

void TMasterDataEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    BitBtn1->setEnabled(HasRight(m_rights.add()));
    BitBtn2->setEnabled(HasRight(m_rights.change()));
    // Stays 0 when adding, and also when editing without a host or a current row. The load then
    // asks for key 0.
    RecordId = 0;
    if (OpenMode == 1 && HostTable && HostTable->currentRow() >= 0)
        RecordId = HostTable->asInt(KeyFieldName);
    LoadRecord();
}

std::function<void(MemTable *, int)> TMasterDataEdit::RowLoader() const
{
    // Captures copies and not the editor, because it runs on the worker. With key "departmentid"
    // and id 7 the condition is "departmentid=7" and the order "departmentid asc".
    return [table = TableName, key = KeyFieldName](MemTable *target, int id) {
        LoadPagedData(target, PagedMode::AllRowsCounted, table, QStringLiteral("*"),
                      key + QStringLiteral(" asc"), false, key, 1,
                      key + QLatin1Char('=') + QString::number(id));
    };
}

void TMasterDataEdit::LoadRecord()
{
    const int id = RecordId, mode = OpenMode;
    // RowLoader is called here, on the window thread, as the capture is set up; only the function
    // it returns runs on the worker.
    RunWorker(this, [this, load = RowLoader(), id, mode] {
        // The worker fills a table of its own: the editor may be gone when it ends. In add
        // mode no row meets the condition, but the table gets the columns.
        WorkBehindWait(WaitTextLoading, [&] {
            MemTable row;
            load(&row, id);
            SyncStep([&] {
                // The order matters: FillEditor reads FDM_Edit1, and the texts are remembered only
                // once the boxes are filled. Taken earlier, they would make the freshly loaded
                // values look like unsaved typing.
                FDM_Edit1.assign(std::move(row));
                FillEditor(mode);
                TakeFilledTexts();
            });
        });
        // A step of its own after WorkBehindWait has returned, so the focus is set when the wait
        // is over.
        SyncStep([this] { EnterNameBox(); });
    });
}

bool TMasterDataEdit::CheckSave()
{
    // An editor that registered no name box passes this default check.
    if (m_nameBox && m_nameBox->text().isEmpty()) {
        ShowInfoBox(EmptyNameText(), this, m_nameBox);
        return false;
    }
    return true;
}

TMasterDataEdit::SaveWork TMasterDataEdit::MakeSaveWork(int saveAction, int recordId)
{
    // The boxes are read now, on the window thread. The worker gets a copy of the record and
    // touches no widget.
    const MasterRecord record = CollectRecord();
    return [record, saveAction, recordId](MemTable *edit) {
        return SaveMasterRecord(record, saveAction, recordId, edit);
    };
}

void TMasterDataEdit::StartSave()
{
    if (CheckSave())
        RunSave();
}

void TMasterDataEdit::RunSave()
{
    // A shortcut leaves the box without a focus change: the boxes are filled as on leaving.
    if (QWidget *f = focusWidget(); f == m_nameBox)
        NameBoxLeft();
    else if (f && f == m_codeBox)
        FillCodeFromName();
    // Has to precede MakeSaveWork, which reads the boxes, or the defaults would be missing from
    // the saved record.
    PrepareSave();
    const int action = SaveAction;
    SaveWork work = MakeSaveWork(action, RecordId);
    // The loaded row to compare with, and where the saved row comes back, owned by the worker.
    auto edit = std::make_shared<MemTable>();
    // A copy, because FDM_Edit1 must keep the loaded row if the save is refused; the next attempt
    // compares against it again.
    edit->copyFrom(FDM_Edit1);
    RunWorker(this, [this, work, action, edit] {
        QString answer = SaveFailedText;   // also when the work raised
        WorkBehindWait(WaitTextSaving, [&] {
            answer = work(edit.get());
            // "No change" takes the same path as success, so the host receives the row here as
            // well. Any other answer leaves FDM_Edit1 and the host table as they were.
            if (answer.isEmpty() || answer == NothingChangedAnswer) {
                SyncStep([&] {
                    FDM_Edit1.assign(std::move(*edit));
                    CopySavedToHost();
                });
            }
        });
        // Comes after the wait has ended, since AfterSave may show a message, close the editor or
        // move the focus.
        SyncStep([&] { AfterSave(answer, action); });
    });
}

QStringList TMasterDataEdit::TypedTexts() const
{
    QStringList texts;
    // Only the values are compared, as texts, so a changed check box counts as typed work just
    // like a changed name. Table, key and duplicate label play no part.
    for (const MasterValue &v : CollectRecord().values)
        texts << v.value.toString();
    return texts;
}

bool TMasterDataEdit::HoldsUnsavedWork() const
{
    // Before the first fill there is nothing to compare with, so nothing is held. Because texts
    // are compared and not edits counted, typing a letter and removing it again leaves no unsaved
    // work.
    return m_filledTexts && RunningWorkerCount(this) == 0 && TypedTexts() != *m_filledTexts;
}

void TMasterDataEdit::reject()
{
    // Not while a load or save is under way: its result belongs in this editor.
    if (RunningWorkerCount(this) != 0)
        return;
    if (HoldsUnsavedWork() && !AskDiscardUnsaved(this))
        return;
    QDialog::reject();
}

void TMasterDataEdit::AfterSave(const QString &answer, int action)
{
    if (!answer.isEmpty() && answer != NothingChangedAnswer) {
        // Refused: everything typed stays for the operator to put right, from the name box.
        // The box names it, so the keys come back there however late the window is handed
        // back, not to the box the save was pressed from.
        ShowInfoBox(answer, this, m_nameBox);
        FocusNameBox();
        return;
    }
    // Adding or updating with close ends here, and so does "no": an update without changes closes
    // the editor like a successful one.
    if (action != SaveActionKind::AddAndStay) {
        accept();
        return;
    }
    // Ready for the next entry: what follows is saved as a new one.
    FillEditor(0);
    // Remembered after the boxes were emptied, so a blank form, with whatever defaults FillEditor
    // gives it, can be closed without a question.
    TakeFilledTexts();
    // Drops the row just saved, so the next new entry does not start with it as its loaded row.
    // The host has its copy already, since CopySavedToHost ran before AfterSave.
    if (FDM_Edit1.currentRow() >= 0)
        FDM_Edit1.deleteRecord();
    // Needed when the editor was opened on an existing row: with OpenMode still 1, the next
    // BitBtn2 would save as action 2, a change of the old record, instead of action 1, a new one.
    OpenMode = 0;
    RecordId = 0;
    EnterNameBox();
}

void TMasterDataEdit::CopySavedToHost()
{
    // Reads the members SaveAction and RecordId, so both must still be those of this save. An
    // update keeps the host grid's selection; an added row is selected alone, and only if the view
    // really shows the host table.
    if (HostTable && CopySavedRowToHost(FDM_Edit1, *HostTable, SaveAction, KeyFieldName, RecordId)
        && SaveAction != SaveActionKind::UpdateAndClose && HostView && HostView->table() == HostTable)
        HostView->selectSourceRowAlone(HostTable->currentRow());
}

void TMasterDataEdit::BitBtn1Click()
{
    // Set whatever OpenMode is: pressed on an opened record, this saves the boxes as a new one and
    // leaves the original row alone. It must be set before StartSave, which reads it.
    SaveAction = SaveActionKind::AddAndStay;
    StartSave();
}

void TMasterDataEdit::BitBtn2Click()
{
    // Mode 0 gives action 1, add and close; mode 1 gives action 2, update and close.
    SaveAction = OpenMode + 1;
    StartSave();
}

void TMasterDataEdit::BitBtn3Click()
{
    reject();
}

// ---- editor controls --------------------------------------------------------------------------

QToolButton *MakeToolButton(QWidget *parent, const char *name, const QString &text, int minWidth)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAutoRaise(true);
    b->setMinimumSize(minWidth, 28);
    return b;
}

QPushButton *MakeEditorButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(true);
    return b;
}

GridColumn ListColumn(const char *field, const QString &caption, GridEditorKind kind, int width)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.caption = caption;
    c.kind = kind;
    c.readOnly = true;
    c.width = width;
    return c;
}

QLabel *PlaceEditorBox(QWidget *box, const char *name, const QString &label, int x, int y,
                       int width)
{
    // The label takes its parent from the box, so the box must already have one. The label spans x
    // - 80 to x - 4: for x = 90 it runs from 10 to 86, leaving a gap of 4. An x below 80 would
    // push it past the left edge.
    auto *l = new QLabel(label, box->parentWidget());
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(x - 80, y, 76, 22);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, y, width, 22);
    l->setBuddy(box);
    return l;
}

QLineEdit *MakeEditorBox(QWidget *parent, const char *name, const QString &label, int x, int y,
                         int width, int maxLength, QLabel **labelOut)
{
    auto *box = new QLineEdit(parent);
    // Counts characters and also cuts longer text set by code, so a stored value longer than
    // maxLength would be shown shortened and saved that way.
    box->setMaxLength(maxLength);
    QLabel *l = PlaceEditorBox(box, name, label, x, y, width);
    if (labelOut)
        *labelOut = l;
    return box;
}

QCheckBox *MakeEditorCheckBox(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    // The width is fixed at 90, so a longer caption is clipped unless the caller resizes the box.
    c->setGeometry(x, y, 90, 22);
    return c;
}
