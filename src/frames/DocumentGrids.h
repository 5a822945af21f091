// The grids of the document windows (order editors, document lists, the pending-lines picker,
// the receipts windows and the reports): what each of them chooses on top of the common
// grid-building rule of shared/GridLayout.h, and the steps that add those choices: the state
// images of the lists and reports, the popup panels, handlers and combo items of the order
// editors, and the group levels of the grouped reports.
#pragma once

#include "shared/GridLayout.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class GridView;
class MemTable;
class QWidget;

// A window's addition to the rule, run for every column after the rule filled it.
using GridCustomizeStep = std::function<void(GridColumn &, const GridCfgRow &)>;

// Which summaries a grid shows.
enum class GridSummaries {
    None,               // no footer row, no "合计"
    Footers,            // footer summaries and the first column's "合计"
    FootersAndGroups,   // also group summaries and the first column's "小计"
};

// The choices of one grid of the family.
struct DocumentGridMember
{
    QString builder;                 // the window's building step, for messages
    GridSummaries summaries = GridSummaries::None;
    bool comboAsText = false;        // combo columns (kind 8) shown as plain text
    QStringList imageFields;         // image-combo columns (kind 3) that get their items
    // The grouping fields, outermost first, per grouping choice of the window (its radio item
    // or statistic); empty for an ungrouped grid or choice.
    QList<QStringList> groupings;
};

// Sales-order editor lines ("业务查询明细1").
extern const DocumentGridMember SaleLineGrid;
// Outsourcing-order editor lines ("外协查询明细1").
extern const DocumentGridMember OutLineGrid;
// Sales lines waiting for outsourcing ("待外协明细").
extern const DocumentGridMember PendingLineGrid;
// Sales-order list ("业务查询主项").
extern const DocumentGridMember SaleListGrid;
// Outsourcing-order list ("外协查询主项").
extern const DocumentGridMember OutListGrid;
// Orders with an open balance ("业务收款主项", "外协付款主项").
extern const DocumentGridMember ChargeQuery1Grid;
// Receipts and payments list ("收付款查询主项").
extern const DocumentGridMember ChargeQuery2Grid;
// Line statement; groupings by radio item 0 to 5.
extern const DocumentGridMember StatementGrid;
// Staff statistics; groupings by radio item 0 to 2 (issuer, salesperson, designer).
extern const DocumentGridMember StaffStatsGrid;
// Company totals.
extern const DocumentGridMember CompanyTotalsGrid;
// Income and expense details; billtype outermost, then the radio item's field (0 to 3).
extern const DocumentGridMember ChargeDetailGrid;
// Monthly totals; statistics 1, 3 and 5 to 9 group by month.
extern const DocumentGridMember MonthTotalGrid;

// The twelve members, in the order above.
QList<const DocumentGridMember *> DocumentGridMembers();

// The grouping fields of a choice, outermost first; none for a choice the member lacks.
QStringList GroupFieldsOf(const DocumentGridMember &member, int choice);

// The items of a state column: "billstate" 0 "待审核", 1 "已审核", 2 "已作废" with the data
// module's cxImgs_BillStatus, "billtype" (of receipts and payments) 0 "收款", 1 "付款" with its
// images 9 and 10, "printqty" 0 "待打印" with cxImgs_PrintStatus; descriptions shown. Without a data module the items come without images. False (column unchanged) for
// any other field.
bool AddDocumentStateItems(GridColumn &column);

// The order editors' popup and combo columns. Fields match without letter case.
struct OrderLineColumnHooks
{
    QPointer<QWidget> oneQueryPanel;                // d_popupcontrolflag 0
    QPointer<QWidget> twoQueryPanel;                // d_popupcontrolflag 1
    QHash<QString, GridPopupHook> popupHandlers;    // by field; other fields get none
    QHash<QString, QStringList> comboItems;         // by field; other fields get none
};
// The editors' step: a popup column (kind 5) gets the panel of its row's d_popupcontrolflag
// (any other flag none) and the handler of its field; a combo column (kind 8) gets the items
// of its field and none otherwise.
GridCustomizeStep OrderLineColumnsStep(const OrderLineColumnHooks &hooks);

// The rule's options for a member: its summaries and combo handling, its image items, then
// the window's own step.
GridBuildOptions DocumentGridOptions(const DocumentGridMember &member,
                                     const QString &keyFields = QString(),
                                     const GridCustomizeStep &windowStep = GridCustomizeStep());

// Group level i for the i-th field; a field without a column gives no level.
void ApplyGroupLevels(GridView *view, const QStringList &fields);

// The whole building step of a member's grid on the window thread: closes the table, rebuilds
// the view's columns by the rule and the member's options, sets the group levels of the
// grouping choice, and answers the select list.
QString BuildDocumentGrid(GridView *view, MemTable *table, const GridColumnSet &set,
                          const DocumentGridMember &member, int groupChoice = 0,
                          const QString &keyFields = QString(),
                          const GridCustomizeStep &windowStep = GridCustomizeStep());
