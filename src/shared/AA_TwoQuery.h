// The two-column lookup picker: code and name of customers or suppliers, staff, products or
// units of measure, shown as the drop-down of a box (box mode) or of a line-grid cell (cell
// mode). The host prepares it from the drop-down's initPopup every time it opens; the list is
// then loaded afresh on a worker.
//
// Box mode: a pick writes the name into the box and the key into its tag; a company pick also
// fills the contact, phone and address edits (when it is the company the box holds already,
// only those still holding what the last pick wrote: what was typed there since stays) and
// reports the company's discount and price rule
// (CompanyPicked; the program-wide CurCustomerDisc / CurCustomerUsePrice keep the last pick
// for callers that read them).
// Cell mode: a pick fills and posts the current line (a product priced by the price rule;
// the product the line holds already leaves it as it is) and moves on to the next cell.
//
// The data work (conditions, the select, the line fill) is in free functions below, callable
// without a screen.
#pragma once

#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/PriceRule.h"

#include <QWidget>
#include <functional>
#include <optional>

class GridView;
class MemTableModel;
class QLabel;
class QLineEdit;
class QToolButton;
class TActivityIndicator;
class TDropDownBox;

// ---- Kinds of list --------------------------------------------------------------------------

enum class TwoQueryKind { Products, Companies, Units, Staff, Other };

// Products when fromText is GoodsSelectFrom, companies "aa_company", units "aa_unit", staff
// "aa_staff"; any other text is Other.
TwoQueryKind TwoQueryKindOf(const QString &fromText);

struct TwoQueryColumn {
    QString field;
    QString caption;
    int width = 100;
};
// The columns a kind shows, in order.
QList<TwoQueryColumn> TwoQueryColumns(TwoQueryKind kind);
// The columns a search looks in.
QStringList TwoQuerySearchFields(TwoQueryKind kind);
// " 1=1" for an empty word; otherwise " (a.f1 like '%word%' escape '\' or a.f2 like ...)"
// over the kind's searched columns, the word taken as typed (SqlContains).
QString TwoQuerySearchWhere(TwoQueryKind kind, const QString &word);
// Width of the host's drop-down panel: 600 in cell mode and for "aa_goods" and "aa_company",
// otherwise 400.
int TwoQueryPopupWidth(bool cellMode, const QString &fromText);

// ---- The select -----------------------------------------------------------------------------

struct TwoQuerySource {
    QString fromText;    // table, or a join such as GoodsSelectFrom
    QString keyField;    // order of the list and key of its rows
    QString fieldList;
    QString extraWhere;  // the caller's condition; empty for none
};
// The table expression: fromText itself when it is a join, otherwise fromText + " a".
QString TwoQueryTableExpression(const QString &fromText);
// searchWhere + " and a.useflag=0" (+ " and " + extraWhere when given).
QString TwoQueryCondition(const QString &searchWhere, const QString &extraWhere);
// One page (PageSize rows, first by ascending key) of the records in use that meet the
// caller's condition and the search, into target. Runs on any thread.
PagedResult LoadTwoQueryPage(MemTable *target, const TwoQuerySource &source,
                             const QString &searchWhere, int page = 1);

// ---- The pick in cell mode ------------------------------------------------------------------

// The kind of order a product cell prices for: sales when the caller's condition is exactly
// "1=1" (the sales editor), outsourcing otherwise.
PriceSide TwoQueryPriceSide(const QString &extraWhere);

// What the operator is told when a picked row cannot be written into the line (a value
// that does not fit its field, a line that cannot be edited).
inline const QString TwoQueryLineRefusedText = QStringLiteral("所选数据无法填入当前行！");

// The current line (or the one being edited) holds the product of row `row` of `picked`
// already: the same "goodsid", or, where the line has none, the same "tablecode".
bool LineHoldsProduct(const MemTable &line, const MemTable &picked, int row);

// Writes row `row` of `picked` into the current line of `line` (appended when it has no
// row), by kind: companies the key and "by_companyname"; units the key, "by_goodsunit" and
// "by_calcformula"; products their descriptive fields, "qty" 1, the price rule's fields
// (ApplyPriceRule) and the free texts; other kinds nothing. Then posts the line, running the
// host's checks. A product the line holds already (LineHoldsProduct) writes nothing: the
// line keeps its quantity, sizes, price, discount and every typed cell, and is posted only
// when it was being edited. Answers an empty text, or why the line was refused (left in edit
// state): TwoQueryLineRefusedText, or the host's own message when its checks refused the post.
QString FillTwoQueryLine(MemTable &line, TwoQueryKind kind, const MemTable &picked, int row,
                         PriceSide side, const PriceCustomer &customer, double taxRate);

// The product part of that fill, without the post, for every place that makes a line of a
// product (the picker's cell, the product picker, the order-from-files dialog): row `row`
// of `picked` into the line being edited, with the price rule's fields. rulePrice: the price
// RulePrice gave already (looked up on a worker); none looks it up here. False when the line
// refused a value.
bool FillProductLine(MemTable &line, const MemTable &picked, int row, PriceSide side,
                     const PriceCustomer &customer, double taxRate,
                     const std::optional<QVariant> &rulePrice = std::nullopt);

// The product taken out of the line being edited as a whole: the product's own fields, its
// free texts and its pricing (outsourcing flag, price, cost price, discount, tax rate) become
// empty; the quantity, the sizes and what else the line holds stay. False when the line
// refused a value.
bool ClearProductLine(MemTable &line);
// 清空数据 in a cell: what a pick of the kind writes is taken out of the current line, a
// product (ClearProductLine) or a unit (key, name and formula) as a whole, and the line is
// posted through the host's checks; a list's name empties the cell alone, unposted. Answers
// an empty text, or why the line was refused (left in edit state). Nothing on an empty table.
QString ClearTwoQueryLine(MemTable &line, TwoQueryKind kind, const QString &lineField);

// Posts the line being edited through the host's checks: empty, or why it was refused (the
// refusal of the host's checks, MemTable::refusal, else TwoQueryLineRefusedText). A refused
// line stays in edit state.
QString PostHostLine(MemTable &line);

// One step that writes a line of a host's line table (append or edit, fill, post), answering
// why it failed or an empty text. Any exception is logged and answered by
// TwoQueryLineRefusedText; a line the failed step left being edited is cancelled, so no half
// line stays.
QString GuardedLineStep(MemTable &host, const std::function<QString()> &step);
// What the operator is told when such a step failed: "操作失败：" + why + "！".
QString LineStepFailureText(const QString &why);

// ---- The frame ------------------------------------------------------------------------------

class TFrm_AA_TwoQuery : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_AA_TwoQuery(QWidget *owner = nullptr);
    ~TFrm_AA_TwoQuery() override;

    // Members set by PrepareTwoQuery, held until the next call.
    int CellMode = 0;
    MemTable *LineDataSet = nullptr;
    QWidget *LineGrid = nullptr;
    GridView *LineView = nullptr;
    QString LineField;
    QWidget *PopupPanel = nullptr;
    TDropDownBox *TargetBox = nullptr;
    QLineEdit *ContactEdit = nullptr;
    QLineEdit *PhoneEdit = nullptr;
    QLineEdit *AddressEdit = nullptr;
    QWidget *DepartmentEdit = nullptr;   // kept, not used
    QString FromText;
    QString KeyField;
    QString FieldList;
    QString OrderText;                   // kept, not used: the list is ordered by KeyField
    QString ExtraWhere;
    QString SearchWhere;
    qint64 PickedKey = 0;
    bool Preparing = false;

    // Where a product cell's price rule takes the customer from. Unset, it is the TargetBox's
    // tag with the program-wide CurCustomerUsePrice and CurCustomerDisc; an order editor sets
    // its own customer's values.
    void SetLineCustomerSource(std::function<PriceCustomer()> source);
    PriceCustomer LineCustomer() const;

    TwoQueryKind kind() const { return TwoQueryKindOf(FromText); }
    // The paging figures of the last load.
    PagedResult lastPage() const { return m_lastPage; }
    // True while a load runs.
    bool isLoading() const { return m_pendingLoads > 0; }

    // Components.
    MemTable FDM_Pop;
    MemTableModel *DS_Pop = nullptr;
    GridView *cxGDBTV_Q = nullptr;      // the list's grid (cxGrid1 with its view)
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpBtSearch = nullptr;
    QToolButton *SpBtClear = nullptr;
    QToolButton *SpBtAdd = nullptr;
    QToolButton *SpBtClose = nullptr;
    TActivityIndicator *AID_PopData = nullptr;
    QLabel *StatusBar1 = nullptr;        // the picker's keys

    // Starts a load with the current members (worker; window thread returns at once).
    void RunTwoQueryLoad();
    // The pick of the focused row (a picker of other lists writes its own way).
    virtual void PickTwoQueryRow();
    // Ctrl+Enter: the pick among the rows of the word in the search box. A word typed but not
    // searched yet is searched first, and the first row found is picked once the list is in;
    // nothing is picked when none is found.
    void PickSearchedRow();
    // The search box emptied and the list's word forgotten, before a preparation's first load.
    void ResetSearch();

    // Handlers.
    void SpBtSearchClick();
    void SpBtClearClick();
    void SpBtCloseClick();
    virtual void SpBtAddClick();

signals:
    // A company was picked in box mode: its key, discount and price rule.
    void CompanyPicked(qint64 companyId, double disc, int usePrice);
    // Any pick that wrote a box or a line.
    void Picked();
    // A load has been shown (or failed); the list is usable again.
    void LoadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend void PrepareTwoQuery(TFrm_AA_TwoQuery *, int, MemTable *, QWidget *, GridView *,
                                const QString &, QWidget *, TDropDownBox *, QLineEdit *,
                                QLineEdit *, QLineEdit *, QWidget *, const QString &,
                                const QString &, const QString &, const QString &,
                                const QString &);
    void SetTwoQueryLoading(bool on);
    void BuildColumns();
    // 新增: the add of the kind (SpBtAddClick), then the entry added is the focused row.
    void AddEntry();

protected:
    // After a pick or "退出": the line grid's next cell, or the box with the caret at its end.
    void LeaveCell();
    void LeaveBox();

private:

    std::function<PriceCustomer()> m_customerSource;
    QVariant m_focusKeyAfterLoad;   // the next load focuses this key's row
    PagedResult m_lastPage;
    QString m_searchedWord;          // the word the list was last searched with
    bool m_pickWhenLoaded = false;   // Ctrl+Enter waits for the list being loaded
    quint64 m_loadSerial = 0;
    quint64 m_shownSerial = 0;       // the load whose list is shown
    int m_pendingLoads = 0;
    bool m_loadingShown = false;
};

// A hidden panel of the host that a drop-down box or a popup cell shows: the picker frame
// (when given) fills it.
QWidget *PickerPanel(QWidget *owner, const char *name, int width, QWidget *frame);

// Sets the picker up and starts the load; window thread, from the host's initPopup. Absent
// controls are passed as nullptr; in box mode the line arguments are nullptr, in cell mode
// the company edits.
void PrepareTwoQuery(TFrm_AA_TwoQuery *frame, int cellMode, MemTable *lineDataSet,
                     QWidget *lineGrid, GridView *lineView, const QString &lineField,
                     QWidget *popupPanel, TDropDownBox *targetBox, QLineEdit *contactEdit,
                     QLineEdit *phoneEdit, QLineEdit *addressEdit, QWidget *departmentEdit,
                     const QString &fromText, const QString &keyField, const QString &fieldList,
                     const QString &orderText, const QString &extraWhere);
