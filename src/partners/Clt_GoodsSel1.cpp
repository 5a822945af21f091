/*
 * Lets the operator tick products on a paged list and turns them into lines of the opener's table.
 * ToolButton1Click gathers the ticked keys, TakeGoodsIntoLines raises or fills one host line per
 * product, and the positions it returns decide which ticks are removed. The opener has to set
 * HostTable first, and BlankRow if an empty line should be used up. The list itself comes from the
 * base class, with the condition, tree and editor supplied by the overrides here.
 */
#include "partners/Clt_GoodsSel1.h"

#include "partners/AA_GoodsList.h"
#include "partners/GoodsSave.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/AA_TwoQuery.h"
#include "shared/CategoryTree.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/ListPager.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"
#include "shell/ChildWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>


QString BuildGoodsSelWhere(const QString &baseCondition, const QString &levelCode)
{
    // The stop filter is joined with "and", so it relies on BuildGoodsListWhere returning a
    // condition that is not empty. ListState::All leaves the state open there, and useflag=0 then
    // settles it.
    return BuildGoodsListWhere(baseCondition, ListState::All, levelCode) + QStringLiteral(" and a.useflag=0");
}

namespace {

// Adds one to the host's current line, so the caller must have located that line first. Text that
// is no number reads as 0 and becomes 1. Fifteen significant digits keep binary noise out of the
// stored text: 0.1 becomes "1.1", not "1.1000000000000001".
QString RaiseQuantity(MemTable &host)
{
    const double qty = host.asString(QStringLiteral("qty")).toDouble();
    if (!host.edit() || !host.setValue(QStringLiteral("qty"), QString::number(qty + 1, 'g', 15)))
        return TwoQueryLineRefusedText;
    return PostHostLine(host);
}

} // namespace

GoodsChooseResult TakeGoodsIntoLines(MemTable &host, MemTable &products, const QList<qint64> &keys,
                                     PriceSide side, const PriceCustomer &customer, double taxRate,
                                     int blankRow)
{
    GoodsChooseResult result;
    // Both guards are scope objects, so the controls come back on at every return, including after
    // the break below.
    ControlsOff hostOff(host);
    ControlsOff productsOff(products);
    for (int i = int(keys.size()) - 1; i >= 0; --i) {
        // Products are looked up by key rather than by position. One that is no longer in the
        // table is skipped without an error and is not reported as taken.
        const int row = products.findRow({GoodsKey}, {keys.at(i)});
        if (row < 0)
            continue;
        const QString why = GuardedLineStep(host, [&]() -> QString {
            const QString code = products.valueAt(row, QStringLiteral("tablecode")).toString();
            // The code is searched again for each product, so a line added earlier in this same
            // loop is found too: two products with codes "a1" and "A1" give one line with its
            // quantity raised.
            if (host.locate(QStringLiteral("tablecode"), code, MemTable::CaseInsensitive))
                return RaiseQuantity(host);
            // The blank line is used once at most. Products that only raise a quantity do not use
            // it up, so it waits for the first product that needs a line of its own.
            const bool intoBlank = !result.blankRowFilled && blankRow >= 0 && blankRow < host.recordCount();
            if (!(intoBlank ? host.moveTo(blankRow) && host.edit() : host.append()))
                return TwoQueryLineRefusedText;
            const QString why =
                FillTwoQueryLine(host, TwoQueryKind::Products, products, row, side, customer, taxRate);
            // The flag is set only after the line was accepted; after a refusal the caller still
            // knows the line as blank.
            if (why.isEmpty() && intoBlank)
                result.blankRowFilled = true;
            return why;
        });
        if (!why.isEmpty()) {
            result.failure = LineStepFailureText(why);
            break;
        }
        // Records the position in keys, not the key, because the caller uses it to find the tick
        // to remove.
        result.taken << i;
    }
    return result;
}

namespace {

PagedListSetup GoodsSelSetup()
{
    // Starts from the product list's own setup and changes only caption, grid name and search
    // items, so other changes to that setup reach the picker too.
    PagedListSetup setup = GoodsListSetup();
    setup.caption = QStringLiteral("批量选择产品");
    setup.gridName = GoodsSelGridName;
    // One keyword, searched as the list's fuzzy search does.
    setup.searchItems = {GoodsSearchItems().first()};
    return setup;
}

} // namespace

TFrm_Clt_GoodsSel1::TFrm_Clt_GoodsSel1(QWidget *owner)
    : TPagedMasterList(GoodsSelSetup(), owner)
{
    setObjectName(QStringLiteral("Frm_Clt_GoodsSel1"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // Closing only hides the window, so its maker can still read it afterwards and remains
    // responsible for freeing it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SizeFormToWorkArea(this);

    // The list's own filters and commands give way to the picker's.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, ComboBox1, RadioButton1, RadioButton2, RadioButton3,
                                                       SpBtAdd, SpBtEdit, SpBtDelete, SpBtClose})
        w->hide();
    Label2->setText(QStringLiteral("请输入查询关键词："));
    // This is the base list's query button under a second name, not a new one; its existing
    // connections stay in force.
    SpeedButton1 = SpeedButton3;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    CheckBox1 = new QCheckBox(QStringLiteral("连续选择"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    if (auto *bar = qobject_cast<QHBoxLayout *>(RightLayout->itemAt(0)->layout()))
        bar->insertWidget(bar->indexOf(SpeedButton1) + 1, CheckBox1);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [tools](const char *name, const QString &text) {
        auto *b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        tools->addWidget(b);
        return b;
    };
    ToolButton1 = tool("ToolButton1", QStringLiteral("选择"));
    ToolButton7 = tool("ToolButton7", QStringLiteral("新增"));
    ToolButton8 = tool("ToolButton8", QStringLiteral("修改"));
    ToolButton4 = tool("ToolButton4", QStringLiteral("退出"));
    // A widget placed in a QToolBar is shown or hidden through its action, so the two buttons are
    // hidden by way of the actions that carry them.
    for (QAction *a : tools->actions())
        if (tools->widgetForAction(a) == ToolButton7 || tools->widgetForAction(a) == ToolButton8)
            a->setVisible(false);
    // The cast is unchecked: the base list's top-level layout has to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, tools);

    // Grid menu: 刷新, 新增, 修改, 表格列配置.
    N8->setVisible(false);
    N3 = new QAction(QStringLiteral("新增"), this);
    N3->setObjectName(QStringLiteral("N3"));
    N4 = new QAction(QStringLiteral("修改"), this);
    N4->setObjectName(QStringLiteral("N4"));
    PopupMenu1->insertActions(N1, {N3, N4});
    PopupMenu1->insertSeparator(N1);

    // Ctrl+Enter chooses as 选择 does.
    ServeAsPicker([this] { ToolButton1Click(); });

    connect(ToolButton1, &QToolButton::clicked, this, &TFrm_Clt_GoodsSel1::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &QWidget::close);
    connect(ToolButton7, &QToolButton::clicked, this, &TPagedMasterList::SpBtAddClick);
    connect(ToolButton8, &QToolButton::clicked, this, &TPagedMasterList::SpBtEditClick);
    connect(N3, &QAction::triggered, this, &TPagedMasterList::SpBtAddClick);
    connect(N4, &QAction::triggered, this, &TPagedMasterList::SpBtEditClick);
}

TFrm_Clt_GoodsSel1::~TFrm_Clt_GoodsSel1() = default;

bool TFrm_Clt_GoodsSel1::LoadTreeRows(MemTable *rows)
{
    return LoadGoodsTypeRows(rows);
}

void TFrm_Clt_GoodsSel1::FillTree(MemTable &rows)
{
    FillCategoryNodes(rows, QStringLiteral("goodstypeid"));
    // The nodes are built before the rows are closed; the order must stay so, since the fill reads
    // them.
    rows.close();
}

QString TFrm_Clt_GoodsSel1::BuildListCondition()
{
    const QTreeWidgetItem *node = SelectedNode();
    // With no node selected the level code is empty, and the load is not narrowed by category.
    return BuildGoodsSelWhere(BaseCondition, node ? NodeDataOf(node).levelcode : QString());
}

void TFrm_Clt_GoodsSel1::OpenItemEditor(int openMode)
{
    // The picker reloads nothing: a saved product reaches its grid through the editor.
    OpenGoodsEditorOverList(this, openMode);
}

PriceCustomer TFrm_Clt_GoodsSel1::EffectiveCustomer() const
{
    // A Customer set by the opener wins as a whole. Otherwise CompanyId is combined with the price
    // rule and discount held in the shared globals at the moment of the call.
    return Customer.value_or(PriceCustomer{CompanyId, CurCustomerUsePrice, CurCustomerDisc});
}

void TFrm_Clt_GoodsSel1::ToolButton1Click()
{
    const TickedRowKeys ticked = CollectTickedRowKeys(cxGDBTV_M, FDM_Master1, GoodsKey);
    if (ticked.positions.isEmpty()) {
        ShowInfoBox(NothingTickedText, this);
        return;
    }
    if (!HostTable)
        return;
    QList<qint64> keys;
    // Keys follow the order of the ticked positions, so index i means the same product in keys, in
    // positions and in result.taken.
    for (int p : ticked.positions)
        keys << ticked.keys.value(p);
    // The product rows are only read: their grid keeps its ticks through the step.
    const GoodsChooseResult result =
        TakeGoodsIntoLines(*HostTable, FDM_Master1, keys, SelMode == 0 ? PriceSide::Sales : PriceSide::Outsourcing,
                           EffectiveCustomer(), TaxRate, BlankRow);
    // Forgetting the blank line matters when the window stays open: the next choice would
    // otherwise overwrite the line just filled.
    if (result.blankRowFilled)
        BlankRow = -1;
    // Only taken products lose their tick. With rows 3, 7 and 9 ticked and row 3 refused, taken is
    // {2, 1}, so rows 9 and 7 are cleared and row 3 stays ticked.
    for (int i : result.taken)
        cxGDBTV_M->setSourceRowSelected(cxGDBTV_M->sourceRowAt(ticked.positions.at(i)), false);
    if (!result.failure.isEmpty())
        ShowInfoBox(result.failure, this);
    if (!CheckBox1->isChecked())
        close();
}
