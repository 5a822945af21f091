/*
 * Turns a typed product into SQL lists and one save request, runs that request, and reads the
 * price lists back. SaveGoodsRecord is the whole path: BuildGoodsSaveRequest picks the insert or
 * update builder by save mode and attaches both price tables, then ExecuteGoodsSave runs the
 * result. Values enter the SQL as literals, so typed texts pass through quoted and prices through
 * priceLiteral. A bad price throws while the request is being built, before anything is executed.
 */
#include "partners/GoodsSave.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <cmath>
#include <stdexcept>

// The builders pair these names with GoodsEntry's arrays by index alone: prices[6] goes to
// costprice. Reordering one side without the other would store values in the wrong columns.
const char *const GoodsDictionaryColumns[6] = {"texture_name", "craftwork_name", "bind_name",
                                               "parea_name",   "brand_name",     "color_name"};
const char *const GoodsPriceColumns[7] = {"price",  "price2", "price3",   "price4",
                                          "price5", "price6", "costprice"};
const char *const GoodsUserTextColumns[6] = {"suserdef1", "suserdef2", "suserdef3",
                                             "suserdef4", "suserdef5", "suserdef6"};

namespace {

QString quoted(const QString &text)
{
    return SqlQuoted(text);
}

// Prices go into the SQL unquoted, so only a number text may pass.
QString priceLiteral(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw std::invalid_argument("price is not a number");
    return text.trimmed();
}

QString goodsCodeCondition(const QString &code)
{
    return QStringLiteral("tablecode=") + quoted(code);
}

QString nowText()
{
    return Prompts::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

GoodsInsert BuildGoodsInsert(const GoodsEntry &e)
{
    // Both lists grow only through add, which keeps position n of the columns matched to position
    // n of the values.
    QStringList columns, values;
    auto add = [&](const QString &column, const QString &value) {
        columns << column;
        values << value;
    };
    // An empty text leaves its column out of the insert, so the table's default applies instead of
    // ''.
    auto addText = [&](const QString &column, const QString &text) {
        if (!text.isEmpty())
            add(column, quoted(text));
    };
    addText(QStringLiteral("name"), e.name);
    addText(QStringLiteral("namecode"), e.namecode);
    if (e.unitId != 0)
        add(QStringLiteral("unitid"), QString::number(e.unitId));
    // Written even when it is 0, unlike the unit above, which is left out when none is chosen.
    add(QStringLiteral("goodstypeid"), QString::number(e.goodsTypeId));
    addText(QStringLiteral("goodsmodal"), e.goodsmodal);
    for (int i = 0; i < 6; ++i)
        addText(QLatin1String(GoodsDictionaryColumns[i]), e.dictionaries[i]);
    // Prices are not skipped when empty: an empty text does not read as a number, so priceLiteral
    // throws and no insert is built.
    for (int i = 0; i < 7; ++i)
        add(QLatin1String(GoodsPriceColumns[i]), priceLiteral(e.prices[i]));
    for (int i = 0; i < 6; ++i)
        addText(QLatin1String(GoodsUserTextColumns[i]), e.userTexts[i]);
    addText(QStringLiteral("remark"), e.remark);
    add(QStringLiteral("myprocessflag"), SqlFlag(e.outsourced));
    add(QStringLiteral("useflag"), SqlFlag(e.stopped));
    add(QStringLiteral("startdate"), quoted(Prompts::today().toString(QStringLiteral("yyyy-MM-dd"))));
    add(QStringLiteral("updatetime"), quoted(nowText()));
    add(QStringLiteral("updateop"), quoted(CurOperatorName));

    GoodsInsert insert;
    insert.columns = columns.join(QLatin1Char(','));
    insert.values = values.join(QLatin1Char(','));
    // No code typed: the executor draws one and tests that instead (an empty test would
    // refuse every new product while one stored product has an empty code).
    insert.duplicateCondition = e.tablecode.isEmpty() ? QStringLiteral("goodsid<0")
                                                      : goodsCodeCondition(e.tablecode);
    return insert;
}

GoodsUpdate BuildGoodsUpdate(const GoodsEntry &e, const MemTable &loaded)
{
    // Without a current row there is nothing to compare with, and the three helpers below then
    // write each column they are given.
    const bool hasRow = loaded.currentRow() >= 0;
    QStringList set;
    auto text = [&](const char *column, const QString &typed) {
        const QString name = QLatin1String(column);
        if (!hasRow || loaded.asString(name) != typed)
            set << name + QLatin1Char('=') + quoted(typed);
    };
    auto key = [&](const char *column, qint64 typed) {
        const QString name = QLatin1String(column);
        if (!hasRow || loaded.asLongLong(name) != typed)
            set << name + QLatin1Char('=') + QString::number(typed);
    };
    auto onOff = [&](const char *column, bool typed) {
        const QString name = QLatin1String(column);
        if (!hasRow || loaded.asBool(name) != typed)
            set << name + QLatin1Char('=') + SqlFlag(typed);
    };

    text("name", e.name);
    text("namecode", e.namecode);
    // Kept apart from the set list because the duplicate test depends on it too: only a changed
    // code has to be looked for among the stored products.
    const bool codeChanged = !hasRow || loaded.asString(QStringLiteral("tablecode")) != e.tablecode;
    text("tablecode", e.tablecode);
    key("unitid", e.unitId);
    key("goodstypeid", e.goodsTypeId);
    text("goodsmodal", e.goodsmodal);
    for (int i = 0; i < 6; ++i)
        text(GoodsDictionaryColumns[i], e.dictionaries[i]);
    for (int i = 0; i < 7; ++i) {
        const QString name = QLatin1String(GoodsPriceColumns[i]);
        // Made before the comparison, so an unreadable price throws even if it was not changed.
        // The comparison is between texts: a loaded "12.5" and a typed "12.50" differ, and the
        // price is written again.
        const QString literal = priceLiteral(e.prices[i]);
        if (!hasRow || loaded.asString(name) != e.prices[i])
            set << name + QLatin1Char('=') + literal;
    }
    for (int i = 0; i < 6; ++i)
        text(GoodsUserTextColumns[i], e.userTexts[i]);
    text("remark", e.remark);
    onOff("myprocessflag", e.outsourced);
    onOff("useflag", e.stopped);
    // These two are added unconditionally, so the set list is never empty, even when no box was
    // changed.
    set << QStringLiteral("updatetime=") + quoted(nowText());
    set << QStringLiteral("updateop=") + quoted(CurOperatorName);

    GoodsUpdate update;
    update.setList = set.join(QLatin1Char(','));
    update.duplicateCondition = codeChanged ? goodsCodeCondition(e.tablecode) : QStringLiteral("goodsid<0");
    return update;
}

void CopyRowsAsInserts(const MemTable &rows, MemTable &target)
{
    // Values are copied by field position, which works because the structure has just been taken
    // from the same table. Going through append and post for each row is what records it as an
    // insert.
    target.copyStructureFrom(rows);
    for (int r = 0; r < rows.recordCount(); ++r) {
        target.append();
        for (int f = 0; f < rows.fieldCount(); ++f)
            target.setValue(f, rows.valueAt(r, f));
        target.post();
    }
}

SaveRequest BuildGoodsSaveRequest(const GoodsEntry &entry, int saveMode, int goodsId,
                                  const MemTable &loaded, const MemTable &customerPrices,
                                  const MemTable &supplierPrices)
{
    // Every mode but UpdateAndClose inserts. ExecuteGoodsSave and the catch in SaveGoodsRecord
    // repeat this test to decide whether goodsId is replaced, so the three must stay in agreement.
    const bool insert = saveMode != SaveActionKind::UpdateAndClose;
    SaveMaster m;
    m.modalFlag = SaveModal::Record;
    m.billFlag = SaveBillFlag::Product;
    m.updateFlag = insert ? SaveUpdate::Insert : SaveUpdate::Update;
    m.table = GoodsTable;
    m.keyColumn = GoodsKey;
    m.key = goodsId;
    m.billCode = entry.tablecode;
    m.rule = GoodsCodeRule;
    if (insert) {
        const GoodsInsert lists = BuildGoodsInsert(entry);
        m.fields = lists.columns;
        m.content = lists.values;
        m.checkCondition = lists.duplicateCondition;
    } else {
        // An update has no separate column list: its assignments, such as name='x',unitid=3,
        // travel in content, and fields is left unset.
        const GoodsUpdate lists = BuildGoodsUpdate(entry, loaded);
        m.content = lists.setList;
        m.checkCondition = lists.duplicateCondition;
    }

    SaveRequest request(m);
    if (insert) {
        // The rows shown belong to the new product; those of an opened product stay with it.
        MemTable customers, suppliers;
        CopyRowsAsInserts(customerPrices, customers);
        CopyRowsAsInserts(supplierPrices, suppliers);
        AddDetailTableToRequest(customers, request, 0, CustomerPriceTable, CustomerPriceKey);
        AddDetailTableToRequest(suppliers, request, 1, SupplierPriceTable, SupplierPriceKey);
    } else {
        AddDetailTableToRequest(customerPrices, request, 0, CustomerPriceTable, CustomerPriceKey);
        AddDetailTableToRequest(supplierPrices, request, 1, SupplierPriceTable, SupplierPriceKey);
    }
    return request;
}

QString ExecuteGoodsSave(const SaveRequest &request, int saveMode, int &goodsId)
{
    const SaveReply reply = ExecuteSaveRequest(request);
    // Only an insert takes over the reply's key; after an update the caller's goodsId stays as it
    // was.
    if (saveMode != SaveActionKind::UpdateAndClose)
        goodsId = reply.key;
    return reply.msg;
}

QString SaveGoodsRecord(const GoodsEntry &entry, int saveMode, int &goodsId,
                        const MemTable &loaded, const MemTable &customerPrices,
                        const MemTable &supplierPrices)
{
    // The request is complete before ExecuteGoodsSave is entered. A price refused by the builders
    // and a standard exception from the run end alike, in the general failure message.
    try {
        return ExecuteGoodsSave(
            BuildGoodsSaveRequest(entry, saveMode, goodsId, loaded, customerPrices, supplierPrices),
            saveMode, goodsId);
    } catch (const std::exception &) {
        if (saveMode != SaveActionKind::UpdateAndClose)
            goodsId = 0;
        return SaveFailedText;
    }
}

int FirstPriceRowWithoutCompany(const MemTable &prices)
{
    // An empty text does not convert, so a blank company counts as missing just like 0. Companies
    // 12, "" and 7 answer 2; counting from 1 leaves 0 free to mean that no row was found.
    for (int r = 0; r < prices.recordCount(); ++r) {
        bool ok = false;
        const qint64 company = prices.valueAt(r, QStringLiteral("companyid")).toString().trimmed().toLongLong(&ok);
        if (!ok || company == 0)
            return r + 1;
    }
    return 0;
}

bool LoadGoodsPriceRows(MemTable *target, int which, int goodsId)
{
    // Each value of which other than 0 selects the supplier list. The order and the condition use
    // the aliases a and b, so both select-from texts must define them.
    return LoadPagedData(target, PagedMode::AllRowsCounted,
                         which == 0 ? CustomerPriceSelectFrom : ProviderPriceSelectFrom,
                         which == 0 ? CustomerPriceSelectFields : ProviderPriceSelectFields,
                         PriceListOrder, false, QString(), 1,
                         QStringLiteral("a.goodsid=") + QString::number(goodsId))
        .ok;
}
