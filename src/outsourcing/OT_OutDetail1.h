// "待外协明细": the sales lines that wait for outside work (audited orders, lines made outside,
// not yet held by an audited outsourcing order), oldest first, of every customer. The ticked
// ones become lines of the outsourcing order being edited (the opener's line table), priced by
// its supplier and naming the sales line they come from.
#pragma once

#include "organisation/PagedMasterList.h"

#include <functional>

class GridView;

inline const QString PendingLinesCaption = QStringLiteral("待外协明细");

// The page's tables and columns: every column of the line "a", the order "b"'s but its key
// and digit columns (which the line has too), the unit's name and formula and the customer's
// name.
extern const QString PendingLineSelectFrom;
extern const QString PendingLineSelectFields;
// The search: the keyword in the order number, the customer's name and initials and the
// line's product code, name, model, material, work content and remark.
ListSearchItem PendingLineSearchItem();

// The condition of a page: the search, the pending lines (the partial index's terms), and
// none of the lines the host holds already.
QString BuildPendingLineCondition(const QString &searchCondition, const QList<qint64> &heldLines);

// The sales lines a host line table names (referbilltype 1), posted or not. Window thread.
QList<qint64> HeldSalesLines(const MemTable &host);

// The supplier's price of a product, null when none (SupplierListPrice).
using SupplierPriceLookUp = std::function<QVariant(qint64 goodsId, int companyId)>;

// What a transfer did: the lines appended, and the failure text for the operator.
struct PendingTakeResult {
    int taken = 0;
    QString failure;
};

// Appends the ticked pending lines (keys by grid position) to the host, the last ticked first,
// each from its own row of `lines`, priced for the supplier, and posts it through the host's
// hooks. A line that fails is cancelled and ends the transfer; the lines before it stay.
// Both tables' controls are off for the step. Window thread.
PendingTakeResult TakePendingLines(MemTable &host, MemTable &lines, const QList<int> &positions,
                                   const QHash<int, qint64> &keys, int companyId,
                                   const SupplierPriceLookUp &price);

class TFrm_OT_OutDetail1 : public TPagedMasterList
{
    Q_OBJECT
public:
    explicit TFrm_OT_OutDetail1(QWidget *owner = nullptr);
    ~TFrm_OT_OutDetail1() override;

    // Set by the editor.
    int CompanyId = 0;
    GridView *HostGrid = nullptr;
    MemTable *HostTable = nullptr;
    // The price look-up (tests inject failures).
    SupplierPriceLookUp PriceLookUp;

    // The base's SpeedButton3 is this window's "查询" (SpeedButton1); its own SpeedButton3 is
    // "确定".
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton3;
    QPushButton *SpeedButton2;   // "导出"

    void SpeedButton3Click();    // 确定
    void SpeedButton2Click();    // 导出

protected:
    QString BuildGridColumnsStep(const GridColumnSet &set) override;
    QString BuildListCondition() override;
    bool LoadTreeRows(MemTable *) override { return false; }
    void FillTree(MemTable &) override {}
    void OpenItemEditor(int) override {}
    void showEvent(QShowEvent *event) override;

private:
    QList<qint64> m_heldLines;   // read from the host at showing
    bool m_heldRead = false;
};
