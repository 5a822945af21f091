// "产品目录": the products a page at a time, narrowed by the category tree (a node and its
// whole subtree), the stop flag and a keyword; under the list the customer and supplier prices
// of the product under the cursor, one tab loaded at a time. Adding and editing go through the
// product editor, which writes into this list's grid.
#pragma once

#include "organisation/PagedMasterList.h"

#include <functional>

class QMenu;
class QTabWidget;

// The search box's items and what each searches by.
const QList<ListSearchItem> &GoodsSearchItems();

// The whole condition of a load: the search part, the state and the category's level code
// (empty: no category).
QString BuildGoodsListWhere(const QString &baseCondition, ListState state, const QString &levelCode);

PagedListSetup GoodsListSetup();

// The category rows of the product trees; false when the select failed. Any thread.
bool LoadGoodsTypeRows(MemTable *rows);
// Runs the product editor modally over a product list's grid (0 add under the selected
// category, 1 edit the focused row); true when it saved.
bool OpenGoodsEditorOverList(TPagedMasterList *list, int openMode);

// One batch update of the ticked products: the kind (-20 category, 0 to 6 the value picker's
// dictionary modes, -10 the stop flag, -13 the outsourcing flag), the value chosen, the id or
// flag column and the name column of the rows.
struct GoodsBatch {
    int kind = 0;
    int valueId = 0;
    QString column;
    QString valueText;
    QString nameColumn;
};
inline constexpr int GoodsCategoryBatch = -20;
// Whether a batch of that kind writes the picked id (the category, the unit, the flags) rather
// than the picked name (the six dictionaries).
bool GoodsBatchWritesId(int kind);
// The SET text of a batch, made once: the id or flag for the category, the unit and the flags,
// the escaped name for the six dictionaries; then the one time of the whole batch.
QString GoodsBatchSetText(const GoodsBatch &batch, const QString &time, const QString &operatorName);

inline const QString GoodsCustomerPriceGridName = QStringLiteral("产品目录明细1");
inline const QString GoodsSupplierPriceGridName = QStringLiteral("产品目录明细2");

class TFrm_AA_GoodsList : public TPagedMasterList
{
    Q_OBJECT
public:
    explicit TFrm_AA_GoodsList(QWidget *owner = nullptr);
    ~TFrm_AA_GoodsList() override;

    int GridSetupKind = 0;   // 0 the three grids, 1 the product grid only
    int CurGoodsId = 0;      // the product whose prices are shown
    // False until the first load ends, and while a load or a delete runs: the price tab
    // stays as it is meanwhile.
    bool ListLoaded = false;

    QMenu *BatchMenu;         // "批量更新"
    QAction *N20, *N9, *N4, *N5, *N11, *N3, *N23, *N14, *N15, *N21;

    QTabWidget *PageControl2;
    GridView *cxGDBTV_D1;    // "客户价格"
    GridView *cxGDBTV_D2;    // "外协价格"
    TActivityIndicator *AID_Detail1;
    TActivityIndicator *AID_Detail2;
    MemTable FDM_Detail1{QStringLiteral("FDM_Detail1")};
    MemTable FDM_Detail2{QStringLiteral("FDM_Detail2")};

    // The price rows of one product into a table of the worker's own (tests hand a loader
    // that answers late).
    std::function<bool(MemTable *target, int which, int goodsId)> PriceLoader;

    void ShowWait(bool show, const QString &text, int followUp) override;
    // The product under the cursor and the tab shown decide what the price worker loads;
    // nothing when they are those of the last load.
    void PriceTabChange();
    void StartPriceLoad();
    void ClosePriceTables();

    // The value-picker entries and the category entry of "批量更新", run by the list base's
    // batch.
    void StartGoodsBatchUpdate(int kind, const QString &column);
    void StartCategoryBatchUpdate();

protected:
    bool BatchWritesId() const override;
    bool LoadTreeRows(MemTable *rows) override;
    void FillTree(MemTable &rows) override;
    QString BuildListCondition() override;
    void OpenItemEditor(int openMode) override;
    void SetupMoreGrids() override;

private:
    int m_priceGoodsId = 0;   // what the last price load was started for
    int m_priceTab = -1;
    GridView *PriceGrid(int which) const { return which == 0 ? cxGDBTV_D1 : cxGDBTV_D2; }
    MemTable &PriceTable(int which) { return which == 0 ? FDM_Detail1 : FDM_Detail2; }
};
