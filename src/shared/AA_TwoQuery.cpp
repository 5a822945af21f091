/*
 * Runs a search-and-pick list that serves either a drop-down box or a cell of a line grid.
 * PrepareTwoQuery stores the host's pointers and query texts in the frame, then a worker loads a
 * page of rows into a table of its own, which is moved into FDM_Pop when it is done. A pick or a
 * clear goes by CellMode: zero writes to the box and the edits beside it, any other value writes
 * to the host's current line through free functions that know only memory tables. A serial number
 * given to each load decides which result is shown and whether a pick has to wait.
 */
#include "shared/AA_TwoQuery.h"

#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTableModel.h"
#include "shared/EditorOpeners.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/PickerKeys.h"
#include "shared/Rights.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <utility>

namespace {

// Kept on a contact, phone or address box: the text the last company pick wrote into it.
constexpr const char *PickWroteProperty = "twoQueryPickWrote";

} // namespace

// ---- Kinds of list --------------------------------------------------------------------------

TwoQueryKind TwoQueryKindOf(const QString &fromText)
{
    // Without the emptiness test an empty from text would match a GoodsSelectFrom not yet set and
    // count as products. The comparisons here are exact, so a table name with an alias or a join
    // added falls through to Other.
    if (!GoodsSelectFrom.isEmpty() && fromText == GoodsSelectFrom)
        return TwoQueryKind::Products;
    if (fromText == QLatin1String("aa_company"))
        return TwoQueryKind::Companies;
    if (fromText == QLatin1String("aa_unit"))
        return TwoQueryKind::Units;
    if (fromText == QLatin1String("aa_staff"))
        return TwoQueryKind::Staff;
    return TwoQueryKind::Other;
}

QList<TwoQueryColumn> TwoQueryColumns(TwoQueryKind kind)
{
    switch (kind) {
    case TwoQueryKind::Products:
        return {{"tablecode", QStringLiteral("产品编号"), 100},
                {"name", QStringLiteral("产品名称"), 100},
                {"goodsmodal", QStringLiteral("规格型号"), 100},
                {"by_goodsunit", QStringLiteral("单位"), 100},
                {"price", QStringLiteral("单价"), 100}};
    case TwoQueryKind::Companies:
        return {{"tablecode", QStringLiteral("客户编号"), 100},
                {"name", QStringLiteral("客户名称"), 100},
                {"linkman", QStringLiteral("联系人"), 100},
                {"phone", QStringLiteral("联系电话"), 100},
                {"adr", QStringLiteral("地址"), 100}};
    case TwoQueryKind::Units:
        return {{"name", QStringLiteral("名称"), 100},
                {"namecode", QStringLiteral("助记码"), 70},
                {"calcformula", QStringLiteral("计算公式"), 120}};
    case TwoQueryKind::Staff:
        return {{"tablecode", QStringLiteral("员工编号"), 100},
                {"name", QStringLiteral("员工姓名"), 100},
                {"namecode", QStringLiteral("助记码"), 100}};
    case TwoQueryKind::Other:
        break;
    }
    return {{"name", QStringLiteral("名称"), 100}, {"namecode", QStringLiteral("助记码"), 100}};
}

// Wider than the columns shown: a product can be found by its remark or colour though no visible
// cell holds the word. Each name gets the prefix "a." in TwoQuerySearchWhere, so the select must
// offer it under that alias.
QStringList TwoQuerySearchFields(TwoQueryKind kind)
{
    switch (kind) {
    case TwoQueryKind::Products:
        return {"tablecode", "name", "namecode", "goodsmodal", "texture_name", "parea_name",
                "brand_name", "color_name", "remark"};
    case TwoQueryKind::Companies:
        return {"name", "namecode", "tablecode", "linkman", "phone", "adr"};
    case TwoQueryKind::Units:
        return {"name", "namecode"};
    case TwoQueryKind::Staff:
        return {"name", "namecode", "tablecode", "phone", "adr", "remark"};
    case TwoQueryKind::Other:
        break;
    }
    return {"name", "namecode"};
}

QString TwoQuerySearchWhere(TwoQueryKind kind, const QString &word)
{
    if (word.isEmpty())
        return QStringLiteral(" 1=1");
    QStringList tests;
    for (const QString &field : TwoQuerySearchFields(kind))
        tests << SqlContains("a." + field, word);
    // The brackets keep the alternatives together once TwoQueryCondition adds its "and" tests;
    // without them the useflag test would bind to the last alternative alone. For a unit the
    // result is " (T1 or T2)", with T1 on a.name and T2 on a.namecode.
    return " (" + tests.join(QStringLiteral(" or ")) + ")";
}

// Only the bare table names are compared, so in box mode a joined select gets 400 while a cell
// gets 600 whatever its text.
int TwoQueryPopupWidth(bool cellMode, const QString &fromText)
{
    if (cellMode || fromText == QLatin1String("aa_goods") || fromText == QLatin1String("aa_company"))
        return 600;
    return 400;
}

// ---- The select -----------------------------------------------------------------------------

QString TwoQueryTableExpression(const QString &fromText)
{
    // The conditions address the table as "a", so a plain name gets that alias here: "aa_unit"
    // becomes "aa_unit a". A text with a left join is taken to declare the alias itself.
    return fromText.contains(QLatin1String("left join"), Qt::CaseInsensitive) ? fromText
                                                                              : fromText + " a";
}

// Joins the parts with "and": " 1=1" and "customerflag=1" give " 1=1 and a.useflag=0 and
// customerflag=1". The extra condition goes in without brackets, so one with an "or" at its top
// level has to bring its own.
QString TwoQueryCondition(const QString &searchWhere, const QString &extraWhere)
{
    QString condition = searchWhere + " and a.useflag=0";
    if (!extraWhere.isEmpty())
        condition += " and " + extraWhere;
    return condition;
}

PagedResult LoadTwoQueryPage(MemTable *target, const TwoQuerySource &source,
                             const QString &searchWhere, int page)
{
    // The key serves as sort order too, which keeps the order of rows the same from one load to
    // the next. The table expression and the condition belong together: one declares the alias
    // that the other uses.
    return LoadPagedData(target, PagedMode::OnePage, TwoQueryTableExpression(source.fromText),
                         source.fieldList, source.keyField + " asc", false, source.keyField,
                         page, TwoQueryCondition(searchWhere, source.extraWhere));
}

// ---- The pick in cell mode ------------------------------------------------------------------

PriceSide TwoQueryPriceSide(const QString &extraWhere)
{
    // The side is read off the exact text of the goods condition. "1=1" is what the sales editor's
    // values carry; any other text, an empty one included, means outsourcing prices.
    return extraWhere == QLatin1String("1=1") ? PriceSide::Sales : PriceSide::Outsourcing;
}

bool LineHoldsProduct(const MemTable &line, const MemTable &picked, int row)
{
    if (row < 0 || row >= picked.recordCount() || (line.currentRow() < 0 && !line.isEditing()))
        return false;
    // By the product's key; a line that names its product by code alone, by the code (codes
    // compare without letter case, as the database compares them).
    const QString key = QStringLiteral("goodsid"), code = QStringLiteral("tablecode");
    // A key other than 0 settles the matter and the codes are not looked at: a line with goodsid 7
    // does not hold picked product 9 even if both show the same code. With key 0, a line code "
    // ab1 " matches a picked "AB1".
    if (line.hasField(key) && picked.hasField(key) && line.value(key).toLongLong() != 0)
        return line.value(key).toLongLong() == picked.valueAt(row, key).toLongLong();
    if (line.hasField(code) && picked.hasField(code) && !line.value(code).toString().trimmed().isEmpty())
        return line.value(code).toString().trimmed().compare(picked.valueAt(row, code).toString().trimmed(),
                                                              Qt::CaseInsensitive) == 0;
    return false;
}

// Returns an empty text once the line is written and posted, otherwise the words for the operator.
// A product the line already holds is not copied again; an open edit is merely posted, so typed
// prices and quantities survive a second pick.
QString FillTwoQueryLine(MemTable &line, TwoQueryKind kind, const MemTable &picked, int row,
                         PriceSide side, const PriceCustomer &customer, double taxRate)
{
    if (row < 0 || row >= picked.recordCount())
        return TwoQueryLineRefusedText;
    // The product the line holds already: what the operator typed into it stays.
    if (kind == TwoQueryKind::Products && LineHoldsProduct(line, picked, row))
        return line.isEditing() ? PostHostLine(line) : QString();
    // A line already being edited, such as one just appended, is used as it stands. Otherwise an
    // empty table gets its first line and a filled one has its current line opened.
    if (!line.isEditing()) {
        const bool started = line.isEmpty() ? line.append() : line.edit();
        if (!started)
            return TwoQueryLineRefusedText;
    }
    bool ok = true;
    // A field the host's table lacks is skipped and is no failure, so one function serves line
    // tables of different shape. A refused value is remembered while the remaining fields are
    // still tried.
    auto put = [&](const QString &field, const QVariant &value) {
        if (line.hasField(field) && !line.setValue(field, value))
            ok = false;
    };
    // A field missing from the picked row writes null, so that nothing of an earlier pick stays
    // beside the new entry's values.
    auto copy = [&](const QString &to, const QString &from) {
        put(to, picked.hasField(from) ? picked.valueAt(row, from) : QVariant());
    };
    switch (kind) {
    case TwoQueryKind::Companies:
        copy("companyid", "companyid");
        copy("by_companyname", "name");
        break;
    case TwoQueryKind::Units:
        copy("unitid", "unitid");
        copy("by_goodsunit", "name");
        copy("by_calcformula", "calcformula");
        break;
    case TwoQueryKind::Products:
        ok = FillProductLine(line, picked, row, side, customer, taxRate);
        break;
    case TwoQueryKind::Staff:
    case TwoQueryKind::Other:
        break;
    }
    // The memory table's own reason is for the developer; the operator is told in words of
    // the program. A refusal of the host's checks on post is already the operator's text.
    if (!ok)
        return TwoQueryLineRefusedText;
    return PostHostLine(line);
}

namespace {

// The product's own fields of a line, copied from the product's row.
const QStringList &ProductLineFields()
{
    // Shared by FillProductLine and ClearProductLine, so a clear empties the same product fields
    // that a fill writes. A field added here takes part in both.
    static const QStringList fields = {
        QStringLiteral("goodsid"),      QStringLiteral("tablecode"),      QStringLiteral("name"),
        QStringLiteral("unitid"),       QStringLiteral("by_goodsunit"),   QStringLiteral("by_calcformula"),
        QStringLiteral("goodsmodal"),   QStringLiteral("texture_name"),   QStringLiteral("craftwork_name"),
        QStringLiteral("bind_name"),    QStringLiteral("parea_name"),     QStringLiteral("brand_name"),
        QStringLiteral("color_name")};
    return fields;
}

QString UserTextField(int i)
{
    return QStringLiteral("suserdef") + QString::number(i);
}

bool SetNull(MemTable &line, const QString &field)
{
    // A field the line does not have counts as already empty.
    return !line.hasField(field) || line.setValue(field, QVariant());
}

} // namespace

// Works on a line that is already in edit and leaves posting to the caller. An absent rulePrice
// and one that holds a null value are different: only the absent one selects the overload of
// ApplyPriceRule that gets no price.
bool FillProductLine(MemTable &line, const MemTable &picked, int row, PriceSide side,
                     const PriceCustomer &customer, double taxRate, const std::optional<QVariant> &rulePrice)
{
    if (row < 0 || row >= picked.recordCount() || !line.isEditing())
        return false;
    bool ok = true;
    auto copy = [&](const QString &field) {
        const QVariant value = picked.hasField(field) ? picked.valueAt(row, field) : QVariant();
        if (line.hasField(field) && !line.setValue(field, value))
            ok = false;
    };
    for (const QString &f : ProductLineFields())
        copy(f);
    // A newly picked product starts at quantity 1, replacing what the line had. It is set before
    // the price step, which therefore works on a line with the product's fields and quantity in
    // place.
    if (line.hasField(QStringLiteral("qty")) && !line.setValue(QStringLiteral("qty"), QStringLiteral("1")))
        ok = false;
    const PriceProduct product = PriceProductFromRow(picked, row);
    const bool priced = rulePrice ? ApplyPriceRule(line, side, product, *rulePrice, customer, taxRate)
                                  : ApplyPriceRule(line, side, product, customer, taxRate);
    // Keeps an earlier refusal: a successful price step must not turn a failed copy into success.
    ok = priced && ok;
    // suserdef1 to suserdef6 are written last, so they end up with the product's texts whatever
    // the price step did to the line.
    for (int i = 1; i <= 6; ++i)
        copy(UserTextField(i));
    return ok;
}

bool ClearProductLine(MemTable &line)
{
    if (!line.isEditing())
        return false;
    bool ok = true;
    // SetNull stands before ok so that it runs even after a refusal. With the operands swapped,
    // the && would skip the remaining fields once one had failed.
    for (const QString &f : ProductLineFields())
        ok = SetNull(line, f) && ok;
    for (int i = 1; i <= 6; ++i)
        ok = SetNull(line, UserTextField(i)) && ok;
    // The product's pricing goes with it; the quantity and the sizes are the job's.
    for (const char *f : {"myprocessflag", "price", "costprice", "disc", "taxrate"})
        ok = SetNull(line, QLatin1String(f)) && ok;
    return ok;
}

// With no line there is nothing to clear, which counts as success. Products and units lose their
// whole group of fields and are posted at once; for the other kinds only the named cell is emptied
// and the line stays in edit.
QString ClearTwoQueryLine(MemTable &line, TwoQueryKind kind, const QString &lineField)
{
    if (line.isEmpty() && !line.isEditing())
        return {};
    if (!line.isEditing() && !line.edit())
        return TwoQueryLineRefusedText;
    switch (kind) {
    case TwoQueryKind::Products:
        if (!ClearProductLine(line))
            return TwoQueryLineRefusedText;
        return PostHostLine(line);
    case TwoQueryKind::Units:
        for (const char *f : {"unitid", "by_goodsunit", "by_calcformula"})
            if (!SetNull(line, QLatin1String(f)))
                return TwoQueryLineRefusedText;
        return PostHostLine(line);
    case TwoQueryKind::Companies:
    case TwoQueryKind::Staff:
    case TwoQueryKind::Other:
        break;
    }
    // A name of a list: the cell alone, posted when the line is left.
    if (line.hasField(lineField) && !line.setValue(lineField, QString()))
        return TwoQueryLineRefusedText;
    return {};
}

// Turns the result of a post into the convention of this unit: empty means posted. Where the table
// gives no refusal of its own, the general text is returned, so that a failure is not mistaken for
// success.
QString PostHostLine(MemTable &line)
{
    if (line.post())
        return {};
    // The table's own reason is for the log; a check's refusal is the operator's text.
    const QString why = line.refusal();
    return why.isEmpty() ? TwoQueryLineRefusedText : why;
}

// Gives a step on the host's line one way to fail: an exception becomes a text like any refusal.
// The line is cancelled only when there is such a text and it is still in edit, so half-written
// values are dropped. A successful step that leaves the line in edit, as clearing a single name
// cell does, is not disturbed.
QString GuardedLineStep(MemTable &host, const std::function<QString()> &step)
{
    QString why;
    try {
        why = step();
    } catch (...) {
        // The exception's own text goes to the log, the operator's words to the screen.
        DropWorkerException(std::current_exception());
        why = TwoQueryLineRefusedText;
    }
    if (!why.isEmpty() && host.isEditing())
        host.cancel();
    return why;
}

QString LineStepFailureText(const QString &why)
{
    return QStringLiteral("操作失败：") + why + QStringLiteral("！");
}

// ---- The frame ------------------------------------------------------------------------------

namespace {

// Runs once when the window is next activated, then goes.
class OnNextActivation : public QObject
{
public:
    // The window is the parent, so the object goes with it if no activation ever comes.
    OnNextActivation(QWidget *window, std::function<void()> act)
        : QObject(window), m_act(std::move(act))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The exchange below empties m_act, so a second activation arriving before deleteLater has
        // taken effect finds nothing to run.
        if (event->type() == QEvent::WindowActivate && m_act) {
            watched->removeEventFilter(this);
            // After the activation has settled the focus.
            QTimer::singleShot(0, watched, std::exchange(m_act, nullptr));
            // Not a plain delete, because the object is still inside its own event filter. The
            // false returned afterwards lets the window handle the activation as usual.
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_act;
};

} // namespace

TFrm_AA_TwoQuery::TFrm_AA_TwoQuery(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("Frm_AA_TwoQuery"));
    FDM_Pop.setName(QStringLiteral("FDM_Pop"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("按回车(Enter)查询，按Ctrl+回车(Enter)选择数据......"));
    Edit1->setPlaceholderText(QStringLiteral("请输入查询内容"));
    Edit1->installEventFilter(this);

    SpBtSearch = MakePickerButton(this, "SpBtSearch", QStringLiteral("查询"));
    SpBtClear = MakePickerButton(this, "SpBtClear", QStringLiteral("清空数据"), QStringLiteral("清空已选数据"));
    SpBtAdd = MakePickerButton(this, "SpBtAdd", QStringLiteral("新增"));
    SpBtClose = MakePickerButton(this, "SpBtClose", QStringLiteral("退出"));

    // The model reads FDM_Pop through a pointer, so the table has to exist for as long as the
    // model uses it; the destructor cuts that link.
    DS_Pop = new MemTableModel(&FDM_Pop, this);
    DS_Pop->setObjectName(QStringLiteral("DS_Pop"));
    cxGDBTV_Q = new GridView(this);
    cxGDBTV_Q->setObjectName(QStringLiteral("cxGDBTV_Q"));
    cxGDBTV_Q->setSourceModel(DS_Pop);
    cxGDBTV_Q->setToolTip(QStringLiteral("双击选择数据......"));
    cxGDBTV_Q->setEditable(false);
    cxGDBTV_Q->setHeaderVisible(false);
    cxGDBTV_Q->setSortingEnabled(false);
    cxGDBTV_Q->setFooterVisible(false);
    cxGDBTV_Q->setRowCheckBoxesVisible(false);
    cxGDBTV_Q->setIndicatorWidth(35);
    ApplyGridStyles(cxGDBTV_Q);
    cxGDBTV_Q->treeView()->installEventFilter(this);

    AID_PopData = new TActivityIndicator(this);
    AID_PopData->setObjectName(QStringLiteral("AID_PopData"));
    AID_PopData->setActive(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    bar->addWidget(Edit1, 1);
    bar->addWidget(SpBtSearch);
    bar->addWidget(SpBtClear);
    bar->addWidget(SpBtAdd);
    bar->addWidget(SpBtClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(cxGDBTV_Q, 1);
    StatusBar1 = new QLabel(PickKeysText, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(StatusBar1);
    // Focus given to the frame lands in the search box. PickerPanel adds one more link, so
    // focusing the panel ends up here as well.
    setFocusProxy(Edit1);
    // Ctrl+Enter goes through PickSearchedRow because the typed word may not have been searched
    // yet. A double click or Enter in the list picks the row seen there and needs no such check.
    InstallPickerKeys(Edit1, cxGDBTV_Q, [this] { PickSearchedRow(); });

    connect(SpBtSearch, &QToolButton::clicked, this, &TFrm_AA_TwoQuery::SpBtSearchClick);
    connect(SpBtClear, &QToolButton::clicked, this, &TFrm_AA_TwoQuery::SpBtClearClick);
    connect(SpBtAdd, &QToolButton::clicked, this, &TFrm_AA_TwoQuery::AddEntry);
    connect(SpBtClose, &QToolButton::clicked, this, &TFrm_AA_TwoQuery::SpBtCloseClick);
    connect(cxGDBTV_Q, &GridView::cellDoubleClicked, this, [this](int sourceRow, const QString &) {
        // The row is made current first, since PickTwoQueryRow takes its row from FDM_Pop and not
        // from an argument.
        if (sourceRow >= 0 && FDM_Pop.moveTo(sourceRow))
            PickTwoQueryRow();
    });
}

TFrm_AA_TwoQuery::~TFrm_AA_TwoQuery()
{
    // DS_Pop is a child and is deleted by the QObject base, after the member FDM_Pop is already
    // gone. Detaching it here keeps the model from reading a destroyed table in between.
    DS_Pop->setTable(nullptr);
}

void TFrm_AA_TwoQuery::SetLineCustomerSource(std::function<PriceCustomer()> source)
{
    m_customerSource = std::move(source);
}

// A source set by the host wins. Without one, the company comes from the box's tag, or 0 when
// there is no box, and the price terms are those kept from the last company picked in this frame.
PriceCustomer TFrm_AA_TwoQuery::LineCustomer() const
{
    if (m_customerSource)
        return m_customerSource();
    PriceCustomer c;
    c.companyId = TargetBox ? int(TargetBox->tag()) : 0;
    c.usePrice = CurCustomerUsePrice;
    c.disc = CurCustomerDisc;
    return c;
}

void TFrm_AA_TwoQuery::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The indicator sits over the middle of the list.
    const QSize s = AID_PopData->sizeHint();
    const QRect grid = cxGDBTV_Q->geometry();
    // Both rectangles are in the frame's coordinates. For a grid of 400 by 200 at (0, 30) the
    // centre is (199, 129), and an indicator of 32 by 32 is placed at (183, 113).
    AID_PopData->setGeometry(QRect(grid.center() - QPoint(s.width() / 2, s.height() / 2), s));
}

void TFrm_AA_TwoQuery::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown in a drop-down: the search box takes the keys. Restored with its window after a
    // minimise, the focus stays where the operator left it.
    if (event->spontaneous())
        return;
    // Put off until the event loop runs again, so the focus is set after the show is over. The
    // list may have been closed by then, hence the visibility test; with Edit1 as context the call
    // is dropped if the box is destroyed first.
    QTimer::singleShot(0, Edit1, [this] {
        if (isVisible())
            Edit1->setFocus(Qt::PopupFocusReason);
    });
}

// Points the frame at a new host and loads its list. Everything the load reads, the from text,
// key, field list and conditions, has to be stored before RunTwoQueryLoad, which copies it at
// once. While Preparing is set, a search click does nothing, so no query starts from half-changed
// settings.
void PrepareTwoQuery(TFrm_AA_TwoQuery *frame, int cellMode, MemTable *lineDataSet,
                     QWidget *lineGrid, GridView *lineView, const QString &lineField,
                     QWidget *popupPanel, TDropDownBox *targetBox, QLineEdit *contactEdit,
                     QLineEdit *phoneEdit, QLineEdit *addressEdit, QWidget *departmentEdit,
                     const QString &fromText, const QString &keyField, const QString &fieldList,
                     const QString &orderText, const QString &extraWhere)
{
    if (!frame)
        return;
    TFrm_AA_TwoQuery &f = *frame;
    f.Preparing = true;
    f.FDM_Pop.close();

    f.CellMode = cellMode;
    f.LineDataSet = lineDataSet;
    f.LineGrid = lineGrid;
    f.LineView = lineView;
    f.LineField = lineField;
    f.PopupPanel = popupPanel;
    f.TargetBox = targetBox;
    f.ContactEdit = contactEdit;
    f.PhoneEdit = phoneEdit;
    f.AddressEdit = addressEdit;
    f.DepartmentEdit = departmentEdit;
    f.FromText = fromText;
    f.KeyField = keyField;
    f.FieldList = fieldList;
    f.OrderText = orderText;
    f.ExtraWhere = extraWhere;
    f.SpBtClear->setVisible(true);
    // The login dialog's operator box adds nobody.
    f.SpBtAdd->setVisible(extraWhere != QLatin1String("loginflag=1"));

    // A pick of the kinds Staff and Other leaves PickedKey alone and writes it back to the box, so
    // it has to start as the box's own key.
    if (cellMode == 0 && targetBox)
        f.PickedKey = targetBox->tag();
    // The list opens on what the box or the cell holds, so Ctrl+Enter keeps it (unless 新增
    // has just named the entry to open on).
    if (!f.m_focusKeyAfterLoad.isValid()) {
        QVariant own;
        if (cellMode == 0 && targetBox)
            own = targetBox->tag();
        else if (cellMode != 0 && lineDataSet && lineDataSet->currentRow() >= 0 && lineDataSet->hasField(keyField))
            own = lineDataSet->value(keyField);
        // 0 stands for no entry, in a tag as in a line's key, and then the list opens on its first
        // row. ResetSearch below does not touch this key, so it is still there when the load ends.
        if (!own.isNull() && own.toLongLong() != 0)
            f.m_focusKeyAfterLoad = own;
    }
    f.ResetSearch();
    if (popupPanel)
        popupPanel->resize(TwoQueryPopupWidth(cellMode != 0, fromText), popupPanel->height());

    // The columns depend on the kind, so they are built only after the new from text is stored.
    f.BuildColumns();
    f.RunTwoQueryLoad();
    f.Preparing = false;
}

// The kind's columns: plain read-only text, in the kind's order and widths.
void TFrm_AA_TwoQuery::BuildColumns()
{
    QList<GridColumn> columns;
    int order = 0;
    for (const TwoQueryColumn &c : TwoQueryColumns(kind())) {
        GridColumn column;
        column.field = c.field;
        column.caption = c.caption;
        column.width = c.width;
        column.order = order++;
        column.readOnly = true;
        column.kind = GridEditorKind::Text;
        columns << column;
    }
    cxGDBTV_Q->setColumns(columns);
}

// Makes the two grid update calls pair up. When a second load starts during the first, the
// repeated "on" returns at once, so the single "off" of the latest load is enough to release the
// grid.
void TFrm_AA_TwoQuery::SetTwoQueryLoading(bool on)
{
    if (on == m_loadingShown)
        return;
    m_loadingShown = on;
    if (on) {
        cxGDBTV_Q->beginUpdate();
        AID_PopData->raise();
        AID_PopData->setActive(true);
    } else {
        cxGDBTV_Q->endUpdate();
        if (FDM_Pop.recordCount() > 0) {
            // Highlighted from the start: Ctrl+Enter picks the row the operator sees. That is
            // the first, or the entry 新增 has just added where the list holds it.
            int row = 0;
            if (m_focusKeyAfterLoad.isValid() && FDM_Pop.hasField(KeyField))
                row = qMax(0, FDM_Pop.findRow({KeyField}, {m_focusKeyAfterLoad}));
            FDM_Pop.moveTo(row);
            cxGDBTV_Q->selectSourceRowAlone(row);
        }
        // Used for one load only; the next list starts at its first row unless a new key is set.
        m_focusKeyAfterLoad = QVariant();
        AID_PopData->setActive(false);
    }
}

// Loads page 1 only, so entries beyond it are reached by narrowing the search word. The worker
// fills a table of its own and FDM_Pop is touched only in the SyncStep, so the grid's table is
// never filled from the worker's part.
void TFrm_AA_TwoQuery::RunTwoQueryLoad()
{
    // A newer load replaces an older one's result: only the latest is shown.
    const quint64 serial = ++m_loadSerial;
    ++m_pendingLoads;
    // Copies, because the frame may be prepared for another host while the worker is still
    // running.
    const TwoQuerySource source{FromText, KeyField, FieldList, ExtraWhere};
    const QString search = SearchWhere;
    SetTwoQueryLoading(true);
    RunWorker(this, [this, serial, source, search] {
        auto rows = std::make_shared<MemTable>();
        auto page = std::make_shared<PagedResult>();
        ProtectedWork([&] {
            *page = LoadTwoQueryPage(rows.get(), source, search, 1);
            rows->setAllFieldsReadOnly(false);
        });
        SyncStep([this, serial, rows, page] {
            // Counted down before the serial test, so that replaced loads are taken off as well.
            --m_pendingLoads;
            // With loads 4 and 5 under way, 4 is dropped here whether it ends first or last. It
            // must not switch off the loading state either, since that belongs to load 5.
            if (serial != m_loadSerial)
                return;
            m_lastPage = *page;
            // Equal to m_loadSerial from here on, which tells PickSearchedRow that the list is up
            // to date. The rows are moved in before the loading state ends, because ending it
            // selects a row in them.
            m_shownSerial = serial;
            FDM_Pop.assign(std::move(*rows));
            SetTwoQueryLoading(false);
            emit LoadFinished();
            // A pick waiting for this list runs once the worker's step is over (an older load
            // may still end after it, and is not waited for), unless a newer list is coming.
            if (std::exchange(m_pickWhenLoaded, false))
                QMetaObject::invokeMethod(this, [this, serial] {
                    // Another load may have started between queuing and running this call; the
                    // pick would then take a row from a list about to be replaced.
                    if (serial == m_loadSerial)
                        PickTwoQueryRow();
                }, Qt::QueuedConnection);
        });
    });
}

void TFrm_AA_TwoQuery::SpBtSearchClick()
{
    if (Preparing)
        return;
    // Remembered as typed, blanks included, so PickSearchedRow can tell whether the box has
    // changed since.
    m_searchedWord = Edit1->text();
    // A searched word's list starts at its first row.
    m_focusKeyAfterLoad = QVariant();
    SearchWhere = TwoQuerySearchWhere(kind(), m_searchedWord);
    RunTwoQueryLoad();
}

// Box and remembered word are emptied together, so they agree and Ctrl+Enter in a fresh list does
// not start a needless search. A pick still waiting for the previous list is dropped, or it would
// fall on the new host.
void TFrm_AA_TwoQuery::ResetSearch()
{
    Edit1->clear();
    SearchWhere = QStringLiteral(" 1=1");
    m_searchedWord.clear();
    m_pickWhenLoaded = false;
}

void TFrm_AA_TwoQuery::PickSearchedRow()
{
    // The rows of the word in the box: a word typed and not searched yet is searched first,
    // and a list still loading is waited for; the pick is the first row found, or none.
    if (Edit1->text() != m_searchedWord)
        SpBtSearchClick();
    // A search started just above has already raised m_loadSerial, say to 4 while 3 is shown, so
    // the pick is noted and the load's last step carries it out.
    if (m_shownSerial != m_loadSerial) {
        m_pickWhenLoaded = true;
        return;
    }
    PickTwoQueryRow();
}

void TFrm_AA_TwoQuery::PickTwoQueryRow()
{
    // Nothing to pick: the box and the line stay as they are.
    if (FDM_Pop.recordCount() == 0 || FDM_Pop.currentRow() < 0)
        return;
    const int row = FDM_Pop.currentRow();
    const TwoQueryKind k = kind();
    if (CellMode != 0) {
        if (!LineDataSet)
            return;
        // On a refusal the list stays open and Picked is not emitted, so the operator can choose
        // another row.
        const QString refused = FillTwoQueryLine(*LineDataSet, k, FDM_Pop, row,
                                                 TwoQueryPriceSide(ExtraWhere), LineCustomer(),
                                                 TaxRate);
        if (!refused.isEmpty()) {
            ShowInfoBox(refused, this);
            return;
        }
        emit Picked();
        LeaveCell();
        return;
    }

    const QString text = FDM_Pop.valueAt(row, QStringLiteral("name")).toString();
    switch (k) {
    case TwoQueryKind::Companies: {
        // The tag still holds the previous company here; it is replaced only after the switch.
        const qint64 held = TargetBox ? TargetBox->tag() : 0;
        PickedKey = FDM_Pop.valueAt(row, QStringLiteral("companyid")).toLongLong();
        // The company the box holds already keeps what the operator typed beside it since the
        // last pick; a box still holding what that pick wrote takes the record as it is now (a
        // contact changed in the company's record meanwhile).
        const bool again = held != 0 && held == PickedKey;
        // Suppose the box holds company 12, whose pick wrote phone "A". Picking 12 again keeps a
        // phone changed to "B", but refreshes one still reading "A". Picking company 15 overwrites
        // all three edits. An edit never written has no property, which reads as empty text, so it
        // is filled if it is empty.
        auto fill = [&](QLineEdit *edit, const char *field) {
            if (!edit || (again && edit->text() != edit->property(PickWroteProperty).toString()))
                return;
            const QString value = FDM_Pop.valueAt(row, QLatin1String(field)).toString();
            edit->setText(value);
            edit->setProperty(PickWroteProperty, value);
        };
        fill(ContactEdit, "linkman");
        fill(PhoneEdit, "phone");
        fill(AddressEdit, "adr");
        const double disc = FDM_Pop.valueAt(row, QStringLiteral("disc")).toDouble();
        const int usePrice = FDM_Pop.valueAt(row, QStringLiteral("useprice")).toInt();
        CurCustomerDisc = disc;
        CurCustomerUsePrice = usePrice;
        // Sent before the box gets its new text and tag, so a receiver must take the company from
        // the arguments. Picked follows once the box is up to date.
        emit CompanyPicked(PickedKey, disc, usePrice);
        break;
    }
    case TwoQueryKind::Products:
        PickedKey = FDM_Pop.valueAt(row, QStringLiteral("goodsid")).toLongLong();
        break;
    case TwoQueryKind::Units:
        PickedKey = FDM_Pop.valueAt(row, QStringLiteral("unitid")).toLongLong();
        break;
    case TwoQueryKind::Staff:
    case TwoQueryKind::Other:
        break;   // the key stays what the box had
    }
    if (TargetBox) {
        TargetBox->setText(text);
        TargetBox->setTag(PickedKey);
    }
    emit Picked();
    LeaveBox();
}

// Closes the popup through the grid view, or through the box around the frame when there is no
// view. The focus goes back to the grid before the view advances from the picked field, so entry
// continues in the line.
void TFrm_AA_TwoQuery::LeaveCell()
{
    if (LineView)
        LineView->closePopup();
    else if (TDropDownBox *box = TDropDownBox::hostingBox(this))
        box->closePopup();
    if (LineGrid)
        LineGrid->setFocus(Qt::OtherFocusReason);
    if (LineView)
        LineView->advanceFrom(LineField);
}

void TFrm_AA_TwoQuery::LeaveBox()
{
    if (TargetBox)
        TargetBox->closePopupAndFocus();
    else if (TDropDownBox *box = TDropDownBox::hostingBox(this))
        box->closePopup();
}

void TFrm_AA_TwoQuery::SpBtClearClick()
{
    if (CellMode != 0) {
        // A refused clear leaves the list open with its message. A missing line table counts as
        // nothing to clear, and the list just closes.
        const QString refused = LineDataSet ? ClearTwoQueryLine(*LineDataSet, kind(), LineField) : QString();
        if (!refused.isEmpty()) {
            ShowInfoBox(refused, this);
            return;
        }
    } else if (TargetBox) {
        TargetBox->clear();
        TargetBox->setTag(0);
    }
    SpBtCloseClick();
}

void TFrm_AA_TwoQuery::SpBtCloseClick()
{
    if (CellMode != 0)
        LeaveCell();
    else
        LeaveBox();
}

void TFrm_AA_TwoQuery::SpBtAddClick()
{
    EditorRequest request;
    request.openMode = 0;
    request.parent = this;
    // The editor gets this list's own table and view, and AddEntry relies on that to find the new
    // row.
    request.hostTable = &FDM_Pop;
    request.hostView = cxGDBTV_Q;

    struct Choice {
        EditorKind kind;
        const char *right;
        QString module;
    };
    // Stays empty for a from text without a catalogue editor here, and for companies whose
    // condition is neither the customer nor the supplier one; the click then does nothing. The
    // right is tested before the editor opens.
    std::optional<Choice> choice;
    if (FromText == QLatin1String("aa_staff")) {
        choice = Choice{EditorKind::Staff, "0100403", QStringLiteral("员工目录")};
    } else if (FromText == QLatin1String("aa_company") || FromText == CustomerSelectFrom
               || FromText == ProviderSelectFrom) {
        if (ExtraWhere == QLatin1String("customerflag=1"))
            choice = Choice{EditorKind::Customer, "0100903", QStringLiteral("客户目录")};
        else if (ExtraWhere == QLatin1String("providerflag=1"))
            choice = Choice{EditorKind::Supplier, "0101203", QStringLiteral("外协目录")};
    } else if (FromText == QLatin1String("aa_goods") || FromText == GoodsSelectFrom) {
        choice = Choice{EditorKind::Product, "0100603", QStringLiteral("产品目录")};
    } else if (FromText == QLatin1String("aa_unit")) {
        choice = Choice{EditorKind::Unit, "0100203", QStringLiteral("计量单位")};
    }
    if (!choice)
        return;
    if (!HasRight(QLatin1String(choice->right))) {
        ShowInfoBox(RightRefusedText(choice->module, QStringLiteral("新增"), BaseDataRightsPath), this);
        return;
    }
    OpenEditor(choice->kind, request);
}

void TFrm_AA_TwoQuery::AddEntry()
{
    // The row count before and after is the only sign that an entry was saved; a cancelled editor
    // or a refused right leaves it unchanged and ends the method below.
    const int before = FDM_Pop.recordCount();
    SpBtAddClick();
    // The entry just added (the editor appended it as the current row) is the one the operator
    // picks next.
    if (FDM_Pop.recordCount() <= before || FDM_Pop.currentRow() < 0 || !FDM_Pop.hasField(KeyField))
        return;
    if (isVisible()) {
        // With the focus in the list, Enter picks the new current row at once; in the search box
        // it would start a search.
        cxGDBTV_Q->treeView()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The editor's window closed the drop-down: it opens again, loaded afresh, on that entry.
    if (CellMode != 0 || !TargetBox)
        return;
    // Read now, because reopening runs through PrepareTwoQuery, which closes FDM_Pop. That
    // function keeps a valid key and does not replace it with the box's old one.
    m_focusKeyAfterLoad = FDM_Pop.value(KeyField);
    // Guarded, since the box may be destroyed before the window becomes active again.
    QPointer<TDropDownBox> box = TargetBox;
    box->setFocus(Qt::OtherFocusReason);
    QWidget *window = box->window();
    if (window->isActiveWindow()) {
        box->showPopup();
        return;
    }
    // A drop-down opened before its window is active again would keep it from the activation.
    window->activateWindow();
    new OnNextActivation(window, [box] {
        // The list opens only if the box still has its window's focus and is not open already; an
        // operator who has moved to another field is left alone.
        if (box && box->window()->focusWidget() == box && !box->isDroppedDown())
            box->showPopup();
    });
}

// Plain Enter searches from the box and picks from the list. It is consumed in both places, so it
// does not also reach the widget's own handling. Enter with Ctrl in the search box is passed on.
bool TFrm_AA_TwoQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == Edit1) {
            // Up, Down and Ctrl+Enter are the picker keys (InstallPickerKeys).
            if (enter && !(key->modifiers() & Qt::ControlModifier)) {
                SpBtSearchClick();
                return true;
            }
        } else if (watched == cxGDBTV_Q->treeView() && enter) {
            PickTwoQueryRow();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == Edit1) {
        // Only the text goes; the list shown stays. After a search for "ab" the box now differs
        // from the remembered word, so Ctrl+Enter first runs the empty search over all entries.
        Edit1->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Wraps a picker frame in a hidden panel for a drop-down. The panel becomes the frame's parent and
// so owns it; a null frame gives an empty panel. PrepareTwoQuery later changes the width by kind
// of list but keeps the height set here.
QWidget *PickerPanel(QWidget *owner, const char *name, int width, QWidget *frame)
{
    auto *panel = new QWidget(owner);
    panel->setObjectName(QLatin1String(name));
    panel->resize(width, 260);
    panel->hide();
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (frame) {
        frame->setParent(panel);
        layout->addWidget(frame);
        // Dropped down, the frame (its search box) takes the keys at once.
        panel->setFocusProxy(frame);
    }
    return panel;
}
