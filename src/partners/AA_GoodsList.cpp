/*
 * Runs the product list window on top of the paged list base, adding a batch-update menu and two
 * price tabs below the product grid. Cursor moves, tab changes and finished list loads meet in
 * PriceTabChange, which compares product and tab with the last price load and starts a worker when
 * either differs. The worker reads into a table of its own and hands the rows to the tab's table
 * in a window step, provided CurGoodsId still names the same product. ListLoaded gates this path,
 * so nothing is read while the list itself is being replaced. The free functions ahead of the
 * class supply the search conditions, the batch SET text and the modal editor call.
 */
#include "partners/AA_GoodsList.h"

#include "partners/AA_GoodsEdit1.h"
#include "partners/GoodsSave.h"
#include "platform/ActivityIndicator.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/CategoryTree.h"
#include "shared/DataAccess.h"
#include "shared/GridKit.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

const QList<ListSearchItem> &GoodsSearchItems()
{
    // {K} marks where the keyword goes, and one condition may hold it several times. Conditions
    // joined by "or" stand in their own parentheses, so a further "and" applies to the whole group
    // and not just to its last part. The prefixes a. and c. have to match aliases in the list's
    // FROM text. The show-all entry has an empty condition and narrows nothing.
    static const QList<ListSearchItem> items = {
        {QStringLiteral("模糊查询"),
         QStringLiteral(" (a.tablecode like '%{K}%' or (a.name like '%{K}%' or a.namecode like '%{K}%') or"
                        " a.goodsmodal like '%{K}%'  or a.texture_name like '%{K}%' or"
                        " a.craftwork_name like '%{K}%' or a.bind_name like '%{K}%' or"
                        " a.parea_name like '%{K}%' or a.brand_name like '%{K}%' or"
                        " a.color_name like '%{K}%' or c.name like '%{K}%' or a.remark like '%{K}%')")},
        {QStringLiteral("按产品编号查询"), QStringLiteral(" a.tablecode like '%{K}%'")},
        {QStringLiteral("按产品名称查询"), QStringLiteral(" (a.name like '%{K}%' or a.namecode like '%{K}%')")},
        {QStringLiteral("按规格型号查询"), QStringLiteral(" a.goodsmodal like '%{K}%'")},
        {QStringLiteral("按备注查询"), QStringLiteral(" a.remark like '%{K}%' ")},
        {ShowAllSearchItem, QString()},
    };
    return items;
}

QString BuildGoodsListWhere(const QString &baseCondition, ListState state, const QString &levelCode)
{
    return AppendStateAndCategory(baseCondition, state, levelCode);
}

bool LoadGoodsTypeRows(MemTable *rows)
{
    return LoadPagedData(rows, PagedMode::AllRowsCounted, QStringLiteral("aa_goodstype"), QStringLiteral("*"),
                         QStringLiteral("tablecode asc"), false, QString(), 1, QString())
        .ok;
}

bool OpenGoodsEditorOverList(TPagedMasterList *list, int openMode)
{
    // The list is the editor's parent, yet the unique_ptr deletes it on return, so editors do not
    // pile up as children of a window that stays open.
    auto editor = std::make_unique<TFrm_AA_GoodsEdit1>(list);
    editor->OpenMode = openMode;
    editor->SetHost(list->cxGDBTV_M, &list->FDM_Master1);
    // Only adding takes the category from the tree; with no node selected the editor keeps its own
    // preset values.
    if (openMode == 0)
        if (const QTreeWidgetItem *node = list->SelectedNode()) {
            const NODEDATA data = NodeDataOf(node);
            editor->PresetTypeId = data.id;
            editor->PresetTypeName = data.name;
        }
    editor->exec();
    // Copied out first, because the reset on the next line destroys the editor that holds it.
    const bool saved = editor->Saved;
    editor.reset();
    // The keyboard comes back to the list, also where no window manager hands it back.
    list->activateWindow();
    return saved;
}

// True for -20, -13, -10 and 2; false for 0, 1 and 3 to 6. BatchWritesId and GoodsBatchSetText
// both ask here, so the two cannot disagree about a kind.
bool GoodsBatchWritesId(int kind)
{
    // Units are written by id like the category and the flags; the dictionaries by name.
    return kind < 0 || kind == 2;
}

QString GoodsBatchSetText(const GoodsBatch &batch, const QString &time, const QString &operatorName)
{
    // The id pair and the name pair are both passed, and the leading flag says which one counts:
    // kind 2 goes by column and valueId, kind 4 by nameColumn and valueText.
    return BatchUpdateSetText({GoodsBatchWritesId(batch.kind), batch.column, batch.valueId, batch.nameColumn,
                               batch.valueText},
                              time, operatorName);
}

PagedListSetup GoodsListSetup()
{
    PagedListSetup setup;
    setup.caption = QStringLiteral("产品目录");
    setup.gridName = GoodsListGridName;
    setup.from = GoodsSelectFrom;
    setup.fields = GoodsSelectFields;
    setup.table = GoodsTable;
    setup.keyField = GoodsKey;
    setup.treeCaption = QStringLiteral("类别");
    // Reads setup.caption, so it has to stay below the line that sets it.
    setup.rights = MasterRights{QStringLiteral("006"), setup.caption};
    setup.searchItems = GoodsSearchItems();
    setup.stateTexts = {QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("停用")};
    setup.footers = false;
    return setup;
}

TFrm_AA_GoodsList::TFrm_AA_GoodsList(QWidget *owner)
    : TPagedMasterList(GoodsListSetup(), owner), PriceLoader(LoadGoodsPriceRows)
{
    setObjectName(QStringLiteral("Frm_AA_GoodsList"));
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // 0 is the customer tab and 1 the supplier tab. The same number picks the grid, the table and
    // the loader's rows and equals the tab's index, so the tabs must be added in this order.
    for (int which : {0, 1}) {
        auto *grid = new GridView;
        grid->setObjectName(which == 0 ? QStringLiteral("cxGDBTV_D1") : QStringLiteral("cxGDBTV_D2"));
        grid->setEditable(false);
        grid->setFooterVisible(false);
        grid->setIndicatorVisible(true);
        grid->setIndicatorWidth(35);
        grid->setRowCheckBoxesVisible(false);
        UseGridIndicatorCells(grid);
        ApplyGridStyles(grid);
        // The grid keeps pointing at a member of this window, which is why the destructor detaches
        // it again.
        grid->setTable(&PriceTable(which));
        auto *indicator = new TActivityIndicator(grid);
        indicator->setObjectName(which == 0 ? QStringLiteral("AID_Detail1") : QStringLiteral("AID_Detail2"));
        indicator->move(200, 30);
        indicator->setActive(false);
        PageControl2->addTab(grid, which == 0 ? QStringLiteral("客户价格") : QStringLiteral("外协价格"));
        (which == 0 ? cxGDBTV_D1 : cxGDBTV_D2) = grid;
        (which == 0 ? AID_Detail1 : AID_Detail2) = indicator;
    }
    // "批量更新" between "刷新" and "导出数据".
    BatchMenu = new QMenu(QStringLiteral("批量更新"), this);
    BatchMenu->setObjectName(QStringLiteral("N2"));
    struct Entry {
        // Address of the member that receives the created action; the loop fills it in.
        QAction **action;
        const char *name;
        const char *text;
        int kind;
        const char *column;
    };
    // The order here is the order in the menu. A kind decides through GoodsBatchWritesId whether
    // the id or the name is written, so kind and column have to fit together.
    const Entry entries[] = {
        {&N20, "N20", "更新产品类别", GoodsCategoryBatch, "goodstypeid"},
        {&N9, "N9", "更新产品单位", 2, "unitid"},
        {&N4, "N4", "更新材料类型", 0, "textureid"},
        {&N5, "N5", "更新工艺要求", 5, "craftworkid"},
        {&N11, "N11", "更新装订要求", 6, "bindid"},
        {&N3, "N3", "更新产品产地", 1, "pareaid"},
        {&N23, "N23", "更新产品品牌", 3, "brandid"},
        {&N14, "N14", "更新产品颜色", 4, "colorid"},
        {&N15, "N15", "更新外协标志", -13, "myprocessflag"},
        {&N21, "N21", "更新产品标志", -10, "useflag"},
    };
    for (const Entry &e : entries) {
        QAction *a = BatchMenu->addAction(QString::fromUtf8(e.text));
        a->setObjectName(QLatin1String(e.name));
        *e.action = a;
        // Copied into locals because the lambda lives on after the constructor, while e refers to
        // an array that ends with it.
        const int kind = e.kind;
        const QString column = QLatin1String(e.column);
        if (kind == GoodsCategoryBatch)
            connect(a, &QAction::triggered, this, &TFrm_AA_GoodsList::StartCategoryBatchUpdate);
        else
            connect(a, &QAction::triggered, this, [this, kind, column] { StartGoodsBatchUpdate(kind, column); });
        // Compares addresses of the members, not the actions. The separators leave three groups:
        // the category, the seven dictionary entries and the two flags.
        if (e.action == &N20 || e.action == &N14)
            BatchMenu->addSeparator();
    }
    // Each insertion lands directly before N8, so the three calls come out in the order written:
    // separator, submenu, separator, N8.
    PopupMenu1->insertSeparator(N8);
    PopupMenu1->insertMenu(N8, BatchMenu);
    PopupMenu1->insertSeparator(N8);

    // The product grid and the price tabs share the list's place, the prices a third.
    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("Splitter2"));
    // The position has to be read before the grid is removed; afterwards indexOf would answer -1
    // and the splitter would lose the grid's place.
    const int at = RightLayout->indexOf(cxGDBTV_M);
    RightLayout->removeWidget(cxGDBTV_M);
    split->addWidget(cxGDBTV_M);
    split->addWidget(PageControl2);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    RightLayout->insertWidget(at, split, 1);

    // Connected after the tabs exist, since adding the first tab to a tab widget already emits
    // currentChanged.
    connect(cxGDBTV_M, &GridView::focusedRowChanged, this, [this] { PriceTabChange(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { PriceTabChange(); });
}

TFrm_AA_GoodsList::~TFrm_AA_GoodsList()
{
    // The price tables are members and die before the base destructor deletes the child grids.
    // Detaching first keeps a grid from reaching a destroyed table.
    cxGDBTV_D1->setTable(nullptr);
    cxGDBTV_D2->setTable(nullptr);
}

bool TFrm_AA_GoodsList::LoadTreeRows(MemTable *rows)
{
    return LoadGoodsTypeRows(rows);
}

void TFrm_AA_GoodsList::FillTree(MemTable &rows)
{
    FillCategoryNodes(rows, QStringLiteral("goodstypeid"));
    rows.close();
}

QString TFrm_AA_GoodsList::BuildListCondition()
{
    const QTreeWidgetItem *node = SelectedNode();
    return BuildGoodsListWhere(BaseCondition, SelectedState(), node ? NodeDataOf(node).levelcode : QString());
}

void TFrm_AA_GoodsList::SetupMoreGrids()
{
    // The price grids get their columns once; GridSetupKind is set to 1 at the end and later calls
    // return here.
    if (GridSetupKind != 0)
        return;
    for (int which : {0, 1}) {
        const GridColumnSet set =
            LoadGridColumns(which == 0 ? GoodsCustomerPriceGridName : GoodsSupplierPriceGridName, true);
        // The column set is read outside the step, and just the building of the grid runs in the
        // window's turn.
        SyncStep([&] {
            GridBuildOptions options;
            options.readOnlyList = true;
            options.footers = false;
            BuildGridColumns(PriceGrid(which), &PriceTable(which), set, options);
        });
    }
    // A later column set concerns the product grid only.
    GridSetupKind = 1;
}

void TFrm_AA_GoodsList::ShowWait(bool show, const QString &text, int followUp)
{
    // A rebuild leaves the loaded rows in place, so it neither closes the ListLoaded gate nor
    // touches the prices.
    const bool listWork = followUp != ListWaitMode::Rebuild;
    if (listWork && show)
        ListLoaded = false;
    if (listWork && !show) {
        // Set before the first row takes the focus, which loads its prices.
        ListLoaded = true;
        // The rows are new even where the first product is the one shown before.
        if (followUp == ListWaitMode::Load) {
            // No product and no tab match 0 and -1, so the next PriceTabChange cannot take the new
            // rows for the ones already shown.
            m_priceGoodsId = 0;
            m_priceTab = -1;
        }
    }
    // The base call stands between the two halves on purpose: the gate must be open before it, and
    // the check for an empty list needs the state it leaves behind.
    TPagedMasterList::ShowWait(show, text, followUp);
    if (!listWork || show)
        return;
    if (FDM_Master1.isEmpty())
        ClosePriceTables();
    else if (followUp == ListWaitMode::Load)
        PriceTabChange();   // where the focus did not move, the first row is still to load
}

void TFrm_AA_GoodsList::ClosePriceTables()
{
    FDM_Detail1.close();
    FDM_Detail2.close();
}

void TFrm_AA_GoodsList::PriceTabChange()
{
    if (!ListLoaded)
        return;
    // Without a current row the id becomes 0, which below means that no product is selected and
    // the price tables are closed.
    const int goodsId = FDM_Master1.currentRow() >= 0 ? FDM_Master1.asInt(GoodsKey) : 0;
    // With product 12 on tab 0 loaded, a repeated signal stops here; turning to tab 1 goes on and
    // loads, and so does turning back to tab 0.
    if (goodsId == m_priceGoodsId && PageControl2->currentIndex() == m_priceTab)
        return;
    // Set before the load starts, because workers still running compare their product with it and
    // drop their rows. A value of 0 turns them all away.
    CurGoodsId = goodsId;
    if (CurGoodsId <= 0) {
        m_priceGoodsId = 0;
        ClosePriceTables();
    } else {
        StartPriceLoad();
    }
}

void TFrm_AA_GoodsList::StartPriceLoad()
{
    const int which = PageControl2->currentIndex() == 1 ? 1 : 0;
    const int goodsId = CurGoodsId;
    // Noted at the start of the load, not at its end, so a second signal for the same product and
    // tab does not start another worker.
    m_priceGoodsId = goodsId;
    m_priceTab = which;
    RunWorker(this, [this, which, goodsId] {
        TActivityIndicator *indicator = which == 0 ? AID_Detail1 : AID_Detail2;
        WorkBehindIndicator(indicator, [&] {
            MemTable rows;
            // A failed read closes the table, and the step below then empties the tab instead of
            // leaving another product's prices in it.
            if (!PriceLoader(&rows, which, goodsId))
                rows.close();
            SyncStep([&] {
                // A quicker cursor has moved on: these rows belong to another product.
                if (goodsId != CurGoodsId)
                    return;
                // Chosen by the tab the load began with, not the one now shown. Each tab has its
                // own table, so turning the tab meanwhile does no harm and only the product needs
                // checking.
                MemTable &shown = PriceTable(which);
                if (rows.isActive())
                    shown.assign(std::move(rows));
                else
                    shown.close();
            });
        }, PriceGrid(which));
    });
}

void TFrm_AA_GoodsList::OpenItemEditor(int openMode)
{
    // Starts the load directly: after editing the same product PriceTabChange would see no change
    // and return, leaving the prices from before the save.
    if (OpenGoodsEditorOverList(this, openMode) && FDM_Master1.currentRow() >= 0) {
        CurGoodsId = FDM_Master1.asInt(GoodsKey);
        StartPriceLoad();
    }
}

// ---- batch updates ----------------------------------------------------------------------------

void TFrm_AA_GoodsList::StartGoodsBatchUpdate(int kind, const QString &column)
{
    StartPatchBatchUpdate(kind, column);
}

void TFrm_AA_GoodsList::StartCategoryBatchUpdate()
{
    // The qualified name is needed, as this parameterless method hides the base method of the same
    // name.
    TPagedMasterList::StartCategoryBatchUpdate({QStringLiteral("aa_goodstype"), QStringLiteral("goodstypeid"),
                                                QStringLiteral("产品分类"), QStringLiteral("goodstypeid"),
                                                QStringLiteral("by_goodstype")});
}

bool TFrm_AA_GoodsList::BatchWritesId() const
{
    return GoodsBatchWritesId(BatchKind);
}
