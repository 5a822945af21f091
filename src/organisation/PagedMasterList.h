// The paged master-data list as a child window of the main window (staff, customers,
// suppliers...): a tree at the left that narrows the list, a search bar whose field box picks
// the search, one page of rows in a grid built from the operator's column set, the pager,
// and the commands add, edit, delete the ticked rows, refresh, export and column set. A list
// states what it shows (PagedListSetup) and supplies its tree, its condition and its editor.
//
// At showing the tree and the grid set-up run side by side; the first page loads once the
// set-up has built the select list, also when it failed.
#pragma once

#include "organisation/MasterDataForms.h"
#include "platform/grid/MemTable.h"
#include "shell/ChildWindow.h"

#include <functional>
#include <optional>

class GridView;
class QAction;
class QComboBox;
class QEventLoop;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TActivityIndicator;
class TListPager;
struct GridColumn;
struct TickedRowKeys;
struct GridColumnSet;
struct PagedResult;

// One item of the search box: its text and the condition it searches by, in which every
// "{K}" stands for the keyword (quotes doubled). An item without a condition ("显示全部")
// shows everything when chosen.
struct ListSearchItem {
    QString text;
    QString condition;
};
inline const QString ShowAllSearchItem = QStringLiteral("显示全部");

// A search item over fields (a table of the list's search modes): one field gives
// " field like '%{K}%'", several " (f1 like '%{K}%' or f2 ...)"; no fields gives the item
// without a condition.
ListSearchItem SearchOverFields(const QString &text, const QStringList &fields);

// The keyword condition of a search: " 1=1" for an empty keyword whatever the item; none
// (nothing happens) for an item without a condition or one not in the list; otherwise the
// item's condition with the keyword escaped. "%" and "_" stay wildcards.
std::optional<QString> ListKeywordCondition(const QList<ListSearchItem> &items,
                                            const QString &item, const QString &keyword);

struct PagedListSetup {
    QString caption;        // "员工目录"; also the export's file name
    QString gridName;       // the column set, "员工目录主项"
    QString from;           // "aa_staff a"
    QString fields;         // the select list; empty: the key and the column set's fields
    QString table;          // what a delete removes from, "aa_staff"
    QString keyField;       // "staffid": the paging key and the row's key
    QString order;          // the page order; empty: the key ascending
    bool descending = false;   // the order runs from high keys to low ("saleid desc")
    QString treeCaption;    // the tab over the tree, "部门"
    MasterRights rights;
    QList<ListSearchItem> searchItems;
    // The state choice under the tree, "全部" first: three or four texts, the one at
    // openingState on at opening, the one at redState (if any) in red.
    QStringList stateTexts;
    int openingState = 1;
    int redState = -1;
    // Without the state choice (a list that always shows one state) there are no state radios.
    bool stateRadios = true;
    // A second choice above the state choice, in a group of its own, its first text ("全部") on
    // at opening (the direction of receipts and payments); empty: none.
    QStringList filterTexts;
    // The footer row with the column set's summaries and the "合计" count.
    bool footers = true;
    // The fixed period tree (FillPeriodTree, 今日 at opening) in place of a loaded category
    // tree.
    bool periodTree = false;
    // The commands 新增 and 修改 (a list with commands of its own leaves them out), and the grid
    // menu's 导出数据.
    bool addAndEdit = true;
    bool exportRows = true;
    // A failed page load empties the grid and shows zero counts (otherwise the grid keeps
    // what it holds).
    bool emptyOnFailedLoad = false;
    // The window keeps a minimum size (the document lists do not).
    bool keepMinSize = true;
    // The command 删除 of the ticked rows (a list that deletes nothing leaves it out).
    bool deleteRows = true;
    // The wait mode a page load hides with (ListWaitMode): Load focuses and ticks the first
    // row, Action leaves focus and ticks alone.
    int pageLoadWait = 0;
};

// The state choice of a paged list, the three buttons under the tree: all, in use (staff on
// the job), stopped (staff who left).
enum class ListState { All, Normal, Stopped };

// The condition with the state filter and the category (a node and its whole subtree, by its
// level code; empty: none) appended.
QString AppendStateAndCategory(const QString &condition, ListState state, const QString &levelCode);

// The column step every paged list applies: image-combo columns show the nine price-rule
// captions, without images.
void AddPriceRuleItems(GridColumn &column);

// ---- batch updates of the ticked rows (one attribute set on every ticked row)

// What a batch writes, copied on the window thread before its worker starts.
struct ListBatchUpdate {
    bool byId = true;       // column := valueId; otherwise nameColumn := valueText
    QString column;         // the id or flag column
    int valueId = 0;
    QString nameColumn;     // the column that shows the picked text; may be empty
    QString valueText;
};

// The SET text of one batch: the update itself, then the batch's time and the operator (both
// texts escaped).
QString BatchUpdateSetText(const ListBatchUpdate &batch, const QString &time, const QString &operatorName);

// Updates the ticked rows of `table` last to first, each by its key through UpdateRecord in a
// transaction of its own; rowUpdated(key) follows each row that went. Answers the failure lines
// (BatchUpdateLines): a refused row is listed and the batch goes on; an exception, also one
// from rowUpdated, ends it and the rows before stay updated.
QString UpdateTickedRows(const TickedRowKeys &ticked, const QString &table, const QString &keyField,
                         const QString &setText, const std::function<void(qint64 key)> &rowUpdated);

// The row of the key, where the table has the columns, takes the picked text and id (a
// Boolean column: true for any id but 0). The row keeps its tick and the table its current
// row. Window thread.
void SetBatchValuesInRow(MemTable &rows, const QString &keyField, qint64 key, const ListBatchUpdate &batch);

// The category picker of a list's category batch command.
struct CategoryBatchPicker {
    QString table;        // "aa_customertype"
    QString keyField;     // "customertypeid"
    QString caption;      // "客户分类"
    QString column;       // the list's id column, "customertypeid"
    QString nameColumn;   // the list's name column, "by_customertype"
};

class TPagedMasterList : public TChildForm
{
    Q_OBJECT
public:
    TPagedMasterList(const PagedListSetup &setup, QWidget *owner = nullptr);
    ~TPagedMasterList() override;

    // The search part of the condition: "1=1", or " 1=1" after an empty search.
    QString BaseCondition = QStringLiteral("1=1");
    QString FieldList;       // the loads' select list
    QString ListCondition;   // the condition of the last load
    // The paging members (CurrentPage, LoadMode, PagerAction, ListPageCount) are the pager's.
    int CurrentPage() const;
    int LoadMode() const;
    int PagerAction() const;
    int ListPageCount() const;
    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};

    QSplitter *Splitter1;
    QWidget *LeftPanel;          // the tree's tab and below it the list's own filters
    QVBoxLayout *LeftLayout;
    QTabWidget *PageControl1;
    QTreeWidget *TreeView1;
    TActivityIndicator *AID_Tree;
    QRadioButton *RadioButton1;  // state: all
    QRadioButton *RadioButton2;  // state: normal (on at opening)
    QRadioButton *RadioButton3;  // state: stopped
    QRadioButton *RadioButton4 = nullptr;   // a fourth state, where the list has one
    QList<QRadioButton *> StateButtons;     // the state radios in order
    QList<QRadioButton *> FilterButtons;    // the second choice, where the list has one
    QHBoxLayout *CommandBar;     // the search bar and the commands after it
    QLabel *Label1;              // "字段名："
    QComboBox *ComboBox1;
    QLabel *Label2;              // "条件："
    QLineEdit *Edit1;            // the keyword
    QPushButton *SpeedButton3;   // "查询"
    QPushButton *SpBtAdd = nullptr;    // without addAndEdit none
    QPushButton *SpBtEdit = nullptr;
    QPushButton *SpBtDelete = nullptr;  // without deleteRows none
    QPushButton *SpBtClose;
    GridView *cxGDBTV_M;
    QVBoxLayout *RightLayout;    // the search bar, the grid, the pager
    TListPager *Pager;           // CurrentPage, PagedMode, PageAction, ListPageCount
    QMenu *PopupMenu1;
    QAction *N6;                 // "刷新" (F5)
    QAction *N8 = nullptr;       // "导出数据", where the list exports
    QAction *N1;                 // "表格列配置"
    QMenu *PopupMenu2;           // the tree's
    QAction *MenuItem13;         // "刷新"
    QAction *MenuItem16;         // "展开"
    QAction *MenuItem17;         // "收拢"

    // Which grids the next grid set-up builds: 0 all, 1 the list's grid (a changed column
    // set of it), 2 the further grids only (SetupMoreGrids reads it too).
    int GridSetupScope = 0;

    // Shown as a modal window (the pickers): until it is closed; its workers have ended when
    // it returns.
    int exec();
    // The list as a picker: the picker keys (PickerKeys.h) run pick from the keyword box and
    // the grid, the status line names them, and neither Enter nor a double click on the grid
    // opens the item editor. A word typed into the keyword box and not searched yet is searched
    // first, the pick waiting for its rows (none: no pick). The constructor of a picker calls
    // it once.
    void ServeAsPicker(std::function<void()> pick);

    // Workers; each returns at once.
    void StartTreeLoad();
    // Loads the first page afterwards; with GridSetupScope 2 ReloadMoreGrids instead.
    void StartGridSetup();
    void StartListLoad();        // the pager's page and mode
    void StartDeleteTickedRows();

    // Steps on the window thread.
    virtual void ShowWait(bool show, const QString &text, int followUp);
    // The list grid's columns from the set; answers the select list the loads use.
    virtual QString BuildGridColumnsStep(const GridColumnSet &set);
    // The pager after a load: sort orders cleared, the buttons and the three status texts.
    void UpdatePagerState(const PagedResult &result);
    // A new filter: keyword condition "1=1" (the box keeps its text), page 1, load.
    void ResetListFilter();
    // The selected node, or null when none or the root is selected.
    QTreeWidgetItem *SelectedNode() const;
    ListState SelectedState() const;
    // The index of the checked state radio, 0 ("全部") when none is.
    int SelectedStateIndex() const;
    // The same for the second choice.
    int SelectedFilterIndex() const;
    // The category tree of the rows (key field keyField) with the root "全部".
    void FillCategoryNodes(const MemTable &rows, const QString &keyField);

    void SpeedButton3Click();    // "查询", Enter in the keyword box
    void ComboBox1Change();
    void TreeView1Click();
    void SpBtAddClick();
    void SpBtEditClick();
    virtual void SpBtDeleteClick();
    virtual void cxGDBTV_MDblClick();
    void N6Click();
    void N8Click();
    void N1Click();
    void MenuItem13Click();
    void MenuItem16Click();
    void MenuItem17Click();

    // The batch that runs, set just before its worker starts and kept until the next one.
    int BatchKind = 0;          // -20 a category; otherwise the value picker's mode
    QString BatchColumn;
    int BatchValueId = 0;
    QString BatchNameColumn;
    QString BatchValueText;

    // Batch commands (window thread): right 修改, nothing on an empty list, then the picker;
    // a confirmed pick runs the batch worker over the ticked rows.
    void StartPatchBatchUpdate(int kind, const QString &column);
    void StartCategoryBatchUpdate(const CategoryBatchPicker &target);
    // Reads the ticked rows and the batch members, then RunBatchUpdate on a worker.
    void StartBatchWorker();

protected:
    // Whether the batch writes BatchValueId into BatchColumn (else BatchValueText into
    // BatchNameColumn): the category and the fixed lists.
    virtual bool BatchWritesId() const { return BatchKind < 0; }
    // The worker: the update behind the wait window, then the failed rows.
    void RunBatchUpdate(const ListBatchUpdate &batch, const TickedRowKeys &ticked, const QString &operatorName);
    // The update of the ticked rows (worker thread), each row changed in FDM_Master1 in a
    // window-thread step; answers the failure lines.
    QString ApplyBatchUpdate(const ListBatchUpdate &batch, const TickedRowKeys &ticked, const QString &operatorName);

    // The tree's rows, on the tree worker (any thread); false when the select failed.
    virtual bool LoadTreeRows(MemTable *rows) = 0;
    // The tree from the rows, on the window thread; nothing selected afterwards.
    virtual void FillTree(MemTable &rows) = 0;
    // The condition of the next load from BaseCondition and the filters (window thread).
    virtual QString BuildListCondition() = 0;
    // Runs the item editor modally over this list's grid: 0 add, 1 edit the focused row.
    virtual void OpenItemEditor(int openMode) = 0;
    // The list's further grids, on the set-up worker behind its wait window.
    virtual void SetupMoreGrids() {}
    // After a set-up of the further grids alone (scope 2): their rows again. Window thread.
    virtual void ReloadMoreGrids() {}
    // A button of the list's own commands, made for the command bar (the caller places it).
    QPushButton *MakeCommandButton(const char *name, const QString &text);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    PagedListSetup m_setup;

private:
    bool m_shown = false;
    void PickSearchedRows();

    bool m_picker = false;
    std::function<void()> m_pick;
    QString m_searchedWord;              // the word the rows were searched for
    bool m_pickWhenLoaded = false;       // a pick waits for the rows of a search
    bool m_pickRowsLanded = false;       // and they came
    QEventLoop *m_modalLoop = nullptr;   // while exec runs
};
