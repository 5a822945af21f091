// "批量选择产品": the products in use a page at a time, narrowed by the category tree and a
// keyword; the ticked ones become lines of the order being edited (the opener's line table),
// priced by the price rule, or add one to the line that carries the product's code already.
#pragma once

#include "organisation/PagedMasterList.h"
#include "shared/PriceRule.h"

#include <optional>

class QCheckBox;
class QToolButton;

inline const QString GoodsSelGridName = QStringLiteral("选择产品主项");
inline const QString NothingTickedText = QStringLiteral("请先勾选！");

// The whole condition of a load: the keyword part, the category's level code (empty: none),
// and never a stopped product.
QString BuildGoodsSelWhere(const QString &baseCondition, const QString &levelCode);

// What a choose step did: the products taken (their positions among the ticked rows) and,
// when a product could not be taken, the text for the operator; that product and those
// before it in the list were not taken.
struct GoodsChooseResult {
    QList<int> taken;
    QString failure;
    bool blankRowFilled = false;
};

// Turns the products (keys of rows of `products`, in grid order) into lines of `host`, last
// to first: a line whose code equals the product's in any letter case gets qty + 1, otherwise
// a line is filled and priced (FillTwoQueryLine): the first such into the host's blank line
// blankRow (-1: none), the others appended. Each line is posted through the host's hooks; a
// refused line is cancelled (a blank line stays as it was) and the step stops there. Both
// tables' controls are off for the step and on again however it ends. Window thread.
GoodsChooseResult TakeGoodsIntoLines(MemTable &host, MemTable &products, const QList<qint64> &keys,
                                     PriceSide side, const PriceCustomer &customer, double taxRate,
                                     int blankRow = -1);

class TFrm_Clt_GoodsSel1 : public TPagedMasterList
{
    Q_OBJECT
public:
    explicit TFrm_Clt_GoodsSel1(QWidget *owner = nullptr);
    ~TFrm_Clt_GoodsSel1() override;

    // Set by the opener.
    int CompanyId = 0;
    int SelMode = 0;                        // 0 sales, otherwise outsourcing
    MemTable *HostTable = nullptr;
    std::optional<PriceCustomer> Customer;  // none: CompanyId with the last picked rule
    // The host's line the picker was opened on when it holds nothing: the first product taken
    // fills it rather than a line added after it. -1: none.
    int BlankRow = -1;

    QToolButton *ToolButton1;   // 选择
    QToolButton *ToolButton4;   // 退出
    QToolButton *ToolButton7;   // 新增 (hidden)
    QToolButton *ToolButton8;   // 修改 (hidden)
    QPushButton *SpeedButton1;  // 查询
    QCheckBox *CheckBox1;       // 连续选择
    QAction *N3;                // 新增
    QAction *N4;                // 修改

    PriceCustomer EffectiveCustomer() const;
    void ToolButton1Click();

protected:
    bool LoadTreeRows(MemTable *rows) override;
    void FillTree(MemTable &rows) override;
    QString BuildListCondition() override;
    void OpenItemEditor(int openMode) override;
};
