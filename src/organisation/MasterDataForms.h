// The list and item-editor pattern of the master-data windows (dictionaries, departments,
// units ...). A list loads one table whole into its memory table behind the wait window and
// adds, edits, deletes ticked rows, exports and refreshes; an item editor loads one record,
// saves it as a new one or as changes on a worker and copies the saved row into its opener's
// memory table. The windows only show and collect: what is saved and how is MasterDataSave.h.
#pragma once

#include "organisation/MasterDataSave.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/MemTable.h"
#include "shared/GridKit.h"
#include "shared/Rights.h"
#include "shared/UnsavedWork.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class GridView;
class QAction;
class QBoxLayout;
class QCheckBox;
class QFont;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
struct EditorRequest;

// The three-argument ShowWait step of a list (window thread). show: the grid stops painting,
// the shared wait window shows the text and the window is disabled. hide: the reverse; with
// mode 0 the grid's first row is focused, with mode 1 the grid keeps its current row; either
// way the keyboard lands in the grid.
void ListShowWaitStep(QWidget *window, GridView *grid, bool show, const QString &text, int mode);

// The main grid of a master-data list over its table: read-only, sortable, no footer, row
// numbers and tick boxes (with the tick-all box) in an indicator column 35 wide, the
// program's styles and the hint "单击右键更多操作......".
GridView *MakeMasterListGrid(QWidget *parent, MemTable *table);
// The grid's popup menu "PopupMenu1" with "刷新" (N6, F5 also while the menu is closed, in
// this window only) and "导出数据" (N8).
struct ListGridMenu {
    QMenu *menu;
    QAction *refresh;
    QAction *exportRows;
};
ListGridMenu MakeListGridMenu(QWidget *window, GridView *grid);

// The rights of one master-data module: "01" + module + "03" add, "04" change, "05" delete,
// "06" export; refusals name the module's window and where its rights are granted.
struct MasterRights {
    QString module;       // "001"
    QString windowName;   // "系统字典"
    QString path = BaseDataRightsPath;
    QString code(const char *operation) const { return QStringLiteral("01") + module + QLatin1String(operation); }
    QString add() const { return code("03"); }
    QString change() const { return code("04"); }
    QString remove() const { return code("05"); }
    QString exportRows() const { return code("06"); }
    // True when held; otherwise shows the refusal naming the operation (新增, 修改 ...).
    bool check(const QString &right, const QString &operation, QWidget *parent) const;
};

inline const QString DeleteQuestionText = QStringLiteral("是否确定删除？");
inline const QString GridHintText = QStringLiteral("单击右键更多操作......");

class TMasterDataEdit;

class TMasterDataList : public QDialog
{
    Q_OBJECT
public:
    explicit TMasterDataList(const MasterRights &rights, QWidget *owner = nullptr);
    ~TMasterDataList() override;

    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};
    GridView *cxGDBTV_M;
    QToolButton *SpBtAdd;      // "新增"
    QToolButton *SpBtEdit;     // "修改"
    QToolButton *SpBtDelete;   // "删除"
    QToolButton *SpBtClose;    // "退出"
    QMenu *PopupMenu1;
    QAction *N6;               // "刷新" (F5)
    QAction *N8;               // "导出数据"

    // What the list shows: every row of TableName meeting KindCondition, in ListOrder.
    QString TableName;
    QString KeyFieldName;
    QString ListOrder;
    QString KindCondition;

    // Loads the rows on a worker behind the wait window; the first row is focused afterwards.
    void ReloadList();
    // Deletes the ticked rows on a worker, last to first; failures go to the failed-records
    // dialog. Window thread; the question has been answered.
    void StartDeleteTickedRows();

    void ShowWait(bool show, const QString &text, int mode);
    // Where the keyboard goes after the next load instead of the grid (a kind list that is
    // walked with the arrow keys keeps the focus).
    void SetFocusAfterLoad(QWidget *widget) { m_focusAfterLoad = widget; }

    void SpBtAddClick();
    void SpBtEditClick();
    void SpBtDeleteClick();
    void SpBtCloseClick();
    void cxGDBTV_MDblClick();
    void N6Click();
    void N8Click();

protected:
    // A new item editor of this list, its kind members set; the list sets the open mode and
    // the host, runs it modally and frees it.
    virtual TMasterDataEdit *MakeItemEditor() = 0;
    // openMode 0 add, 1 edit the current row.
    void OpenItemEditor(int openMode);
    // The area under the tool bar; the grid by default.
    void SetBody(QWidget *body);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    MasterRights m_rights;

private:
    QBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QPointer<QWidget> m_focusAfterLoad;
    bool m_shown = false;
};

class TMasterDataEdit : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    TMasterDataEdit(const MasterRights &rights, QWidget *owner = nullptr);

    int OpenMode = 0;             // 0 add, 1 edit the host's current row
    GridView *HostView = nullptr; // the opener's grid
    MemTable *HostTable = nullptr; // the memory table behind it, which receives the saved row
    int RecordId = 0;             // key of the edited row; 0 when adding
    int SaveAction = 0;           // see SaveActionKind

    MemTable FDM_Edit1{QStringLiteral("FDM_Edit1")};
    QPushButton *BitBtn1;   // "保存新增(&S)"
    QPushButton *BitBtn2;   // "保存退出(&A)"
    QPushButton *BitBtn3;   // "取消退出(&C)"

    QString TableName;
    QString KeyFieldName;

    // The opener's grid and table; the table defaults to the grid's.
    void SetHost(GridView *view, MemTable *table = nullptr);
    void ApplyRequest(const EditorRequest &request);

    // Loads the edited row (none when adding) on a worker, then fills the boxes.
    void LoadRecord();
    // Checks the input and starts the save worker; answers, closes or clears when it is done.
    void StartSave();
    // The save worker alone, on the input as it stands.
    void RunSave();
    // Step: the saved (or, for "no", the loaded) row into the host table.
    void CopySavedToHost();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Step: the name box focused, the caret after its last character (a refused save: the
    // operator goes on where the text ends).
    void FocusNameBox();
    // Step: the name box as a loaded or new record opens on it (FocusOpeningBox): the caret
    // after the name in an editor that opens on the caret (OpenOnCaret in its constructor),
    // else the name selected.
    void EnterNameBox();

    // Typed work that is not saved: a box differs from what the editor was filled with, by
    // its load or for the next new record. Never while a load or save runs, nor in an editor
    // whose boxes say nothing (TypedTexts empty).
    bool HoldsUnsavedWork() const override;

protected:
    // 0 empties every box, 1 fills them from FDM_Edit1.
    virtual void FillEditor(int mode) = 0;
    // What the operator typed, as the record to save (window thread).
    virtual MasterRecord CollectRecord() const { return {}; }
    // The message for an empty name.
    virtual QString EmptyNameText() const = 0;
    // The checks before a save (window thread): false when refused, the message shown and
    // the box to put right focused. By default the name must not be empty.
    virtual bool CheckSave();
    // Defaults put into the boxes once the checks have passed, before the record is collected.
    virtual void PrepareSave() {}
    // The save of what the boxes show: made on the window thread, run on the save worker.
    // It answers "", "no" or the message to show and leaves the saved row in the table it is
    // handed, which holds the loaded row before. By default CollectRecord saved by
    // SaveMasterRecord.
    using SaveWork = std::function<QString(MemTable *edit)>;
    virtual SaveWork MakeSaveWork(int saveAction, int recordId);
    // The load of the edited row, made on the window thread and run by the load worker: the
    // row of the key (no row for 0, but every field) into the target. By default every column
    // of TableName.
    virtual std::function<void(MemTable *target, int id)> RowLoader() const;
    // The name box was left (not the window): by default the code takes the name's initials.
    virtual void NameBoxLeft() { FillCodeFromName(); }
    // What the operator typed, as texts, to tell typed work by: by default the values of
    // CollectRecord, so whatever an editor saves is what it guards.
    virtual QStringList TypedTexts() const;

    // The boxes Enter walks through, the name box first, each entered as Tab enters it (its
    // page brought forward, its text selected); Enter in the last (or in a check box) moves to
    // the first enabled button. The code box takes the pinyin initials of the name when either
    // is left while the code is empty.
    void SetEntryChain(const QList<QWidget *> &chain, QLineEdit *nameBox, QLineEdit *codeBox);
    void FillCodeFromName();
    // The buttons in a row at the bottom right of the client area.
    void PlaceButtons(int top);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // Esc, the close box and "取消退出(&C)": closes without saving, once no worker runs;
    // typed work asks DiscardUnsavedText first, and the default answer keeps the window.
    void reject() override;

protected:
    MasterRights m_rights;
    QLineEdit *m_nameBox = nullptr;
    QLineEdit *m_codeBox = nullptr;
    QList<QWidget *> m_chain;

private:
    void FocusFirstEnabledButton();
    void AfterSave(const QString &answer, int action);
    // The boxes as the editor filled them (TypedTexts).
    void TakeFilledTexts() { m_filledTexts = TypedTexts(); }
    bool m_shown = false;
    std::optional<QStringList> m_filledTexts;
};

// Enter or Return without Ctrl or Alt.
bool IsPlainEnterKey(QEvent *event);
// The font of the master-data windows.
QFont MasterWindowFont();

// A flat tool-bar button with its object name.
QToolButton *MakeToolButton(QWidget *parent, const char *name, const QString &text, int minWidth = 60);
// An editor's button: Enter presses it when it has the focus, and no other.
QPushButton *MakeEditorButton(QWidget *parent, const char *name, const QString &text);

// A read-only column of a list's grid.
GridColumn ListColumn(const char *field, const QString &caption,
                      GridEditorKind kind = GridEditorKind::Text, int width = 110);

// Helpers for the editors' look: a right-aligned label and a box beside it at (x, y).
QLineEdit *MakeEditorBox(QWidget *parent, const char *name, const QString &label, int x, int y,
                         int width, int maxLength, QLabel **labelOut = nullptr);
// The same for a box of any kind made by the caller; answers the label.
QLabel *PlaceEditorBox(QWidget *box, const char *name, const QString &label, int x, int y,
                       int width);
QCheckBox *MakeEditorCheckBox(QWidget *parent, const char *name, const QString &text, int x, int y);
