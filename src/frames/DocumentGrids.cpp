/*
 * Describes each document grid as a constant and builds the grid from it. BuildDocumentGrid turns
 * a description into options, lets BuildGridColumns make the columns, then applies the chosen
 * grouping. While columns are made, the customize step first gives state columns their texts and
 * images and then runs the window's own step, which OrderLineColumnsStep can supply for order
 * lines. The descriptions do not change at run time; the images come from the shared data module
 * Clt_DM1.
 */
#include "frames/DocumentGrids.h"

#include "platform/grid/GridView.h"
#include "shared/Clt_DM2.h"
#include "shared/KVZ63Clt.h"

namespace {

// These lists must stay above the grid descriptions that use them: objects of one source file are
// initialised in the order they are defined.
const QStringList StateImageFields = {QStringLiteral("billstate"), QStringLiteral("printqty")};
const QStringList ChargeImageFields = {QStringLiteral("billtype"), QStringLiteral("billstate"),
                                       QStringLiteral("printqty")};

// Field names are compared without regard to letter case, so "BillState" and "billstate" are the
// same column.
bool SameField(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Walks the whole table because a QHash lookup would demand the exact letter case. The pointer
// leads into the table and holds just as long as that table lives unchanged. Keys that differ only
// in case should be avoided, as the order of a QHash is not fixed.
template <typename T> const T *ByField(const QHash<QString, T> &table, const QString &field)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (SameField(it.key(), field))
            return &it.value();
    return nullptr;
}

QList<QImage> DataModuleImages(QList<QImage> TClt_DM1::*images)
{
    // Before the data module exists the list is empty; the columns then still get their texts.
    return Clt_DM1 ? Clt_DM1->*images : QList<QImage>();
}

// Replaces the items and images the column already had; nothing is merged.
void SetStateItems(GridColumn &column, const QList<GridImageItem> &items, const QList<QImage> &images)
{
    column.showDescriptions = true;
    column.imageItems = items;
    column.images = images;
}

} // namespace

const DocumentGridMember SaleLineGrid{QStringLiteral("TFrm_SS_SaleInfo1::BuildBillLineColumns"),
                                      GridSummaries::Footers, false, {}, {}};
const DocumentGridMember OutLineGrid{QStringLiteral("TFrm_OT_OutInfo1::BuildBillLineColumns"),
                                     GridSummaries::Footers, false, {}, {}};
const DocumentGridMember PendingLineGrid{QStringLiteral("BuildPendingLineColumns"),
                                         GridSummaries::Footers, false, {}, {}};
// The two list grids differ from the rest in having no footers and in passing true, which
// DocumentGridOptions hands on as readOnlyList.
const DocumentGridMember SaleListGrid{QStringLiteral("TFrm_SS_SaleQuery1::BuildListGridColumns"),
                                      GridSummaries::None, true, StateImageFields, {}};
const DocumentGridMember OutListGrid{QStringLiteral("TFrm_OT_OutQuery1::BuildListGridColumns"),
                                     GridSummaries::None, true, StateImageFields, {}};
const DocumentGridMember ChargeQuery1Grid{QStringLiteral("BuildChargeQuery1Columns"),
                                          GridSummaries::Footers, false, {}, {}};
const DocumentGridMember ChargeQuery2Grid{QStringLiteral("BuildChargeQuery2Columns"),
                                          GridSummaries::Footers, false, ChargeImageFields, {}};
// The inner lists are the groupings by choice number, counted from 0: choice 2 groups by billcode.
// Moving an entry changes what an existing choice number means.
const DocumentGridMember StatementGrid{
    QStringLiteral("BuildStatementColumns"), GridSummaries::FootersAndGroups, false, StateImageFields,
    {{QStringLiteral("by_companyname")}, {QStringLiteral("billdate")}, {QStringLiteral("billcode")},
     {QStringLiteral("tablecode")}, {QStringLiteral("name")}, {QStringLiteral("texture_name")}}};
const DocumentGridMember StaffStatsGrid{
    QStringLiteral("BuildStaffStatsColumns"), GridSummaries::FootersAndGroups, false, StateImageFields,
    {{QStringLiteral("op_name")}, {QStringLiteral("ywy_name")}, {QStringLiteral("sjy_name")}}};
const DocumentGridMember CompanyTotalsGrid{QStringLiteral("BuildCompanyTotalsColumns"),
                                           GridSummaries::Footers, false, {}, {}};
// Each choice groups on two levels, with billtype outermost, so receipts and payments stay in
// separate groups. Choice 1 gives billtype at level 0 and jskm_name at level 1.
const DocumentGridMember ChargeDetailGrid{
    QStringLiteral("BuildChargeDetailColumns"), GridSummaries::FootersAndGroups, false, ChargeImageFields,
    {{QStringLiteral("billtype"), QStringLiteral("billdate")},
     {QStringLiteral("billtype"), QStringLiteral("jskm_name")},
     {QStringLiteral("billtype"), QStringLiteral("skfs_name")},
     {QStringLiteral("billtype"), QStringLiteral("by_companyname")}}};
// The empty entries hold their places: choices 0, 2 and 4 show no groups, while 1, 3 and 5 to 9
// group by by_curdate. Dropping an empty entry would shift the later choices.
const DocumentGridMember MonthTotalGrid{
    QStringLiteral("BuildMonthTotalColumns"), GridSummaries::FootersAndGroups, false, {},
    {{}, {QStringLiteral("by_curdate")}, {}, {QStringLiteral("by_curdate")}, {},
     {QStringLiteral("by_curdate")}, {QStringLiteral("by_curdate")}, {QStringLiteral("by_curdate")},
     {QStringLiteral("by_curdate")}, {QStringLiteral("by_curdate")}}};

// The pointers lead to the constants above, so callers must not delete them. The list is kept by
// hand, and a new grid description has to be added here too.
QList<const DocumentGridMember *> DocumentGridMembers()
{
    return {&SaleLineGrid,     &OutLineGrid,      &PendingLineGrid, &SaleListGrid,
            &OutListGrid,      &ChargeQuery1Grid, &ChargeQuery2Grid, &StatementGrid,
            &StaffStatsGrid,   &CompanyTotalsGrid, &ChargeDetailGrid, &MonthTotalGrid};
}

// A choice outside the list, such as -1, means no grouping; it is not an error.
QStringList GroupFieldsOf(const DocumentGridMember &member, int choice)
{
    if (choice < 0 || choice >= member.groupings.size())
        return {};
    return member.groupings.at(choice);
}

// Decides by the field name alone and reports whether the field is one of the three known ones.
// Other columns are left untouched.
bool AddDocumentStateItems(GridColumn &column)
{
    if (SameField(column.field, QStringLiteral("billstate"))) {
        SetStateItems(column,
                      {{0, QStringLiteral("待审核"), 0},
                       {1, QStringLiteral("已审核"), 1},
                       {2, QStringLiteral("已作废"), 2}},
                      DataModuleImages(&TClt_DM1::cxImgs_BillStatus));
        return true;
    }
    // The texts differ from billstate, but the images come from the same status list.
    if (SameField(column.field, QStringLiteral("billtype"))) {
        // Receipts and payments: a row of ac_charge is one or the other.
        SetStateItems(column, {{0, QStringLiteral("收款"), 9}, {1, QStringLiteral("付款"), 10}},
                      DataModuleImages(&TClt_DM1::cxImgs_BillStatus));
        return true;
    }
    if (SameField(column.field, QStringLiteral("printqty"))) {
        // Only an order never printed shows an item; any count shows empty.
        SetStateItems(column, {{0, QStringLiteral("待打印"), 0}},
                      DataModuleImages(&TClt_DM1::cxImgs_PrintStatus));
        return true;
    }
    return false;
}

// Returns a step that runs later, during column building, so it keeps its own copy of hooks. The
// panels inside are still plain pointers and must exist whenever the step runs.
GridCustomizeStep OrderLineColumnsStep(const OrderLineColumnHooks &hooks)
{
    return [hooks](GridColumn &column, const GridCfgRow &row) {
        if (column.kind == GridEditorKind::Popup) {
            // The panel follows the configured flag: 0 takes the first, 1 the second, and any
            // other value clears it.
            if (row.d_popupcontrolflag == 0)
                column.popupPanel = hooks.oneQueryPanel;
            else if (row.d_popupcontrolflag == 1)
                column.popupPanel = hooks.twoQueryPanel;
            else
                column.popupPanel = nullptr;
            const GridPopupHook *handler = ByField(hooks.popupHandlers, column.field);
            // A popup column without an entry gets an empty hook, so a handler set earlier does
            // not survive.
            column.onPopup = handler ? *handler : GridPopupHook();
        } else if (column.kind == GridEditorKind::Combo) {
            const QStringList *items = ByField(hooks.comboItems, column.field);
            // In the same way, a combo column without an entry ends up with an empty list.
            column.comboItems = items ? *items : QStringList();
        }
    };
}

GridBuildOptions DocumentGridOptions(const DocumentGridMember &member, const QString &keyFields,
                                     const GridCustomizeStep &windowStep)
{
    GridBuildOptions options;
    options.keyFields = keyFields;
    options.readOnlyList = member.comboAsText;
    // None turns both settings off, Footers sets just this one, and FootersAndGroups sets this one
    // and groupSummaries.
    options.footers = member.summaries != GridSummaries::None;
    options.groupSummaries = member.summaries == GridSummaries::FootersAndGroups;
    const QStringList imageFields = member.imageFields;
    // The closure copies the field list and the window's step, so the options stay usable after
    // the arguments are gone.
    options.customize = [imageFields, windowStep](GridColumn &column, const GridCfgRow &row) {
        // Both tests must hold: the column is configured as an image combo and the grid lists the
        // field. ChargeQuery1Grid lists none, so its billstate column would get no items here.
        if (column.kind == GridEditorKind::ImageCombo
            && imageFields.contains(column.field, Qt::CaseInsensitive))
            AddDocumentStateItems(column);
        // Running last, the window's step can override the state items. It may be empty, and
        // calling an empty std::function would throw.
        if (windowStep)
            windowStep(column, row);
    };
    return options;
}

void ApplyGroupLevels(GridView *view, const QStringList &fields)
{
    if (!view)
        return;
    // A field's position is its level, so the first field makes the outermost group. Only the
    // listed fields are set; grouping on other columns is not cleared here.
    for (int level = 0; level < fields.size(); ++level)
        view->setColumnGroupIndex(fields.at(level), level);
}

QString BuildDocumentGrid(GridView *view, MemTable *table, const GridColumnSet &set,
                          const DocumentGridMember &member, int groupChoice,
                          const QString &keyFields, const GridCustomizeStep &windowStep)
{
    // The columns have to exist before group levels can be given to them by field name, so
    // building comes first. Its select text goes back to the caller unchanged.
    const QString select =
        BuildGridColumns(view, table, set, DocumentGridOptions(member, keyFields, windowStep));
    ApplyGroupLevels(view, GroupFieldsOf(member, groupChoice));
    return select;
}
