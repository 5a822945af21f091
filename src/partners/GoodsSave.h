// The data side of the product editor: the insert or update of one product together with the
// pending rows of its customer and supplier price lists, as one save request run in one
// transaction. No widget is touched here; the editor calls SaveGoodsRecord on its save worker
// and tests call it directly.
#pragma once

#include "organisation/MasterDataSave.h" // SaveActionKind: the saveMode of the product save
#include "shared/SaveRequest.h"

#include <QString>

#include <array>

class MemTable;

inline const QString GoodsTable = QStringLiteral("aa_goods");
inline const QString GoodsKey = QStringLiteral("goodsid");
inline const QString CustomerPriceTable = QStringLiteral("aa_goodscprice");
inline const QString CustomerPriceKey = QStringLiteral("goodscpriceid");
inline const QString SupplierPriceTable = QStringLiteral("aa_goodspprice");
inline const QString SupplierPriceKey = QStringLiteral("goodsppriceid");
// Numbering rule of product codes.
inline constexpr int GoodsCodeRule = 1;
// The price lists are shown by company code.
inline const QString PriceListOrder = QStringLiteral("b.tablecode asc");

// What the operator typed, as the texts of the boxes (untrimmed).
struct GoodsEntry {
    QString name, namecode, tablecode;
    qint64 unitId = 0;        // 0: none chosen
    qint64 goodsTypeId = 0;   // 0: none chosen
    QString goodsmodal;
    // texture_name, craftwork_name, bind_name, parea_name, brand_name, color_name
    std::array<QString, 6> dictionaries;
    // price, price2 ... price6, costprice: number texts (NormalizedAmountText)
    std::array<QString, 7> prices;
    std::array<QString, 6> userTexts;     // suserdef1 ... suserdef6
    QString remark;
    bool outsourced = false;  // myprocessflag
    bool stopped = false;     // useflag

    bool operator==(const GoodsEntry &) const = default;
};

// The column names in the order of GoodsEntry's arrays.
extern const char *const GoodsDictionaryColumns[6];
extern const char *const GoodsPriceColumns[7];
extern const char *const GoodsUserTextColumns[6];

struct GoodsInsert {
    QString columns;            // without tablecode and goodsid, which the executor appends
    QString values;
    QString duplicateCondition;
};
// The insert lists. A price that is not a number text throws std::invalid_argument.
GoodsInsert BuildGoodsInsert(const GoodsEntry &entry);

struct GoodsUpdate {
    QString setList;            // the changed columns, then updatetime and updateop
    QString duplicateCondition; // the new code's test, or "goodsid<0" when the code is kept
};
// The update against the current row of `loaded` (every column counts as changed when it has
// none). Throws std::invalid_argument as BuildGoodsInsert.
GoodsUpdate BuildGoodsUpdate(const GoodsEntry &entry, const MemTable &loaded);

// The request of one save: the product row, line table 0 the customer prices, line table 1
// the supplier prices. An insert carries every row the two lists hold as a new row of the new
// product (also rows loaded for another product: they are copied, not moved); an update their
// pending inserts, changes and removals. Throws std::invalid_argument as BuildGoodsInsert.
SaveRequest BuildGoodsSaveRequest(const GoodsEntry &entry, int saveMode, int goodsId,
                                  const MemTable &loaded, const MemTable &customerPrices,
                                  const MemTable &supplierPrices);

// Builds and runs the request. Answers "" when saved, otherwise the message to show
// ("产品编号重复！", "保存失败！", "保存失败！该资料不存在！"); nothing is written then. After an
// insert goodsId becomes the new key (0 when the save failed). Any thread; the tables must
// not be changed meanwhile.
QString SaveGoodsRecord(const GoodsEntry &entry, int saveMode, int &goodsId,
                        const MemTable &loaded, const MemTable &customerPrices,
                        const MemTable &supplierPrices);

// The run of a built request (SaveGoodsRecord's second half, for an editor that builds the
// request on the window thread and runs it on a worker).
QString ExecuteGoodsSave(const SaveRequest &request, int saveMode, int &goodsId);

// A table of the same fields whose change log holds every row of `rows` as an insert.
void CopyRowsAsInserts(const MemTable &rows, MemTable &target);

// The first row (1-based) whose companyid does not read as a non-zero integer; 0 when every
// row has a company.
int FirstPriceRowWithoutCompany(const MemTable &prices);

// One price list of a product (0 customers, 1 suppliers) by company code into a table of the
// caller's own; none for product 0, which still gives the columns. False when the select failed.
bool LoadGoodsPriceRows(MemTable *target, int which, int goodsId);
