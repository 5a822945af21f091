/*
 * Edits one product in a modal dialog: its basic fields, plus two grids with prices per customer
 * and per outsourcing company. An opener hands over the request before the dialog is shown; the
 * first show then loads the record, category tree, price rows and captions on workers, which pass
 * their results to the window in SyncStep blocks. Saving checks the input and builds the whole
 * request on the window thread, then a worker executes it, reloads the record and copies it into
 * the host's grid. A snapshot taken after each fill lets closing detect unsaved input, and
 * m_saving keeps saves from overlapping.
 */
#include "partners/AA_GoodsEdit1.h"

#include "organisation/AA_OneQuery.h"
#include "organisation/MasterDataSave.h"
#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/FocusReturn.h"
#include "platform/EnterChain.h"
#include "platform/grid/GridDelegates.h"
#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/AA_TwoQuery.h"
#include "shared/AmountHelpers.h"
#include "shared/CategoryTree.h"
#include "shared/DataAccess.h"
#include "shared/EditorOpeners.h"
#include "shared/GridKit.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/PickerKeys.h"
#include "shared/Pinyin.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

inline const QString BoxHintText = QStringLiteral("下拉选择或双击删除");
inline const QString CodeHintText = QStringLiteral("产品编号为空，保存新增时系统自动编号");
inline const QString EmptyNameText = QStringLiteral("产品名称不能为空！");
inline const QString EmptyCodeText = QStringLiteral("产品编号不能为空！");
inline const QString DeletePriceQuestion = QStringLiteral("是否确定删除数据？");
constexpr int MemoMaxLength = 255;

// Ctrl and Alt combinations do not count, so they stay free for shortcuts. Shift and the keypad
// modifier are let through, which lets the keypad's Enter match in isEnterKey.
bool isKey(QEvent *event, int key)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<QKeyEvent *>(event);
    return k->key() == key && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isEnterKey(QEvent *event)
{
    return isKey(event, Qt::Key_Return) || isKey(event, Qt::Key_Enter);
}

// The size is given in pixels, like the dialog's fixed size, and not in points, which would scale
// with the screen's resolution.
QFont WindowFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    return f;
}

// A dictionary box's table and key.
struct DictionaryBox {
    const char *name;
    const char *caption;
    const char *table;
    const char *key;
};
// The order is a contract: entry i belongs to dictionaryBoxes[i] in the constructor, and the box
// arrays in CollectEntry and FillGoodsEditor follow the same order. A new or moved entry has to be
// changed in all of them, and in GoodsDictionaryColumns too.
constexpr DictionaryBox DictionaryBoxes[6] = {
    {"Box_Texture", "材料类型", "aa_texture", "textureid"},
    {"Box_Craftwork", "工艺要求", "aa_craftwork", "craftworkid"},
    {"Box_Bind", "装订要求", "aa_bind", "bindid"},
    {"Box_Parea", "产地", "aa_parea", "pareaid"},
    {"Box_Brand", "品牌", "aa_brand", "brandid"},
    {"Box_Color", "颜色", "aa_color", "colorid"},
};

// The caption of price box i (PriceEdits order).
QString priceCaption(int i)
{
    // Index 0 gives "单价1", index 5 gives "单价6" and index 6, the last box, gives "成本价".
    return i < 6 ? QStringLiteral("单价%1").arg(i + 1) : QStringLiteral("成本价");
}

QLabel *caption(QWidget *parent, const QString &text, bool red = false)
{
    auto *l = new QLabel(text + QStringLiteral("："), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (red)
        l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// The text cannot be typed, so it changes only through a pick, a clear or a fill. For the unit and
// the category the box's tag holds the id that belongs to the text, and the two have to change
// together.
TDropDownBox *pickBox(QWidget *parent, const char *name)
{
    auto *b = new TDropDownBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setTextEditable(false);
    b->setPlaceholderText(BoxHintText);
    b->setToolTip(BoxHintText);
    return b;
}

} // namespace

TFrm_AA_GoodsEdit1::TFrm_AA_GoodsEdit1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_AA_GoodsEdit1"));
    setWindowTitle(QStringLiteral("产品资料"));
    // The operator goes on after the stored name.
    OpenOnCaret(this);
    setFont(WindowFont());

    // ---- top panel: name, pinyin, code, unit ----
    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto *top = new QGridLayout(GridPanel1);
    top->setContentsMargins(4, 4, 4, 4);
    Edit1 = lineEdit(GridPanel1, "Edit1", 200);
    Edit2 = lineEdit(GridPanel1, "Edit2", 200);
    Edit3 = lineEdit(GridPanel1, "Edit3", 50);
    Edit3->setPlaceholderText(CodeHintText);
    Edit3->setToolTip(CodeHintText);
    Box_Unit = pickBox(GridPanel1, "Box_Unit");
    top->addWidget(caption(GridPanel1, QStringLiteral("产品名称"), true), 0, 0);
    top->addWidget(Edit1, 0, 1);
    top->addWidget(caption(GridPanel1, QStringLiteral("助记码")), 0, 2);
    top->addWidget(Edit2, 0, 3);
    top->addWidget(caption(GridPanel1, QStringLiteral("产品编号"), true), 1, 0);
    top->addWidget(Edit3, 1, 1);
    top->addWidget(caption(GridPanel1, QStringLiteral("单位"), true), 1, 2);
    top->addWidget(Box_Unit, 1, 3);

    // ---- "基本信息" ----
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    GridPanel2 = new QWidget;
    GridPanel2->setObjectName(QStringLiteral("GridPanel2"));
    auto *basic = new QGridLayout(GridPanel2);
    basic->setContentsMargins(4, 4, 4, 4);
    Box_Goodstype = pickBox(GridPanel2, "Box_Goodstype");
    Edit4 = lineEdit(GridPanel2, "Edit4", 100);
    // The array holds the addresses of the member pointers, so one loop can create the boxes and
    // store each in its named field. The drop-down wiring further down goes through the same
    // array.
    TDropDownBox **dictionaryBoxes[6] = {&Box_Texture, &Box_Craftwork, &Box_Bind,
                                         &Box_Parea, &Box_Brand, &Box_Color};
    QList<QPair<QString, QWidget *>> cells;
    cells << qMakePair(QStringLiteral("类别"), static_cast<QWidget *>(Box_Goodstype))
          << qMakePair(QStringLiteral("规格型号"), static_cast<QWidget *>(Edit4));
    for (int i = 0; i < 6; ++i) {
        *dictionaryBoxes[i] = pickBox(GridPanel2, DictionaryBoxes[i].name);
        cells << qMakePair(QString::fromUtf8(DictionaryBoxes[i].caption),
                           static_cast<QWidget *>(*dictionaryBoxes[i]));
    }
    // Edit10 comes before Edit8 on purpose: this is the price order that PriceEdits() returns and
    // that priceCaption and GoodsPriceColumns are indexed by. Sorting it by box number would put
    // prices under the wrong captions.
    QLineEdit **priceEdits[7] = {&Edit10, &Edit8, &Edit9, &Edit11, &Edit12, &Edit13, &Edit14};
    const char *priceNames[7] = {"Edit10", "Edit8", "Edit9", "Edit11", "Edit12", "Edit13", "Edit14"};
    for (int i = 0; i < 7; ++i) {
        *priceEdits[i] = lineEdit(GridPanel2, priceNames[i], 50);
        cells << qMakePair(priceCaption(i), static_cast<QWidget *>(*priceEdits[i]));
    }
    QLineEdit **userEdits[6] = {&Edit16, &Edit17, &Edit18, &Edit19, &Edit20, &Edit21};
    // Index 0 to 5 gives the names Edit16 to Edit21. The temporary Latin-1 text lives until the
    // call ends, and lineEdit has made its own string of it by then.
    for (int i = 0; i < 6; ++i) {
        *userEdits[i] = lineEdit(GridPanel2, QStringLiteral("Edit%1").arg(16 + i).toLatin1().constData(), 50);
        cells << qMakePair(QStringLiteral("自定义%1").arg(i + 1), static_cast<QWidget *>(*userEdits[i]));
    }
    constexpr int PerRow = 3;
    // Each cell takes two grid columns, caption and box, with three cells to a row. Cell 7, the
    // colour box, gets row 7 / 3 = 2, with its caption in column (7 % 3) * 2 = 2 and the box in
    // column 3.
    for (int i = 0; i < cells.size(); ++i) {
        basic->addWidget(caption(GridPanel2, cells.at(i).first), i / PerRow, (i % PerRow) * 2);
        basic->addWidget(cells.at(i).second, i / PerRow, (i % PerRow) * 2 + 1);
    }
    // Rounds up to the first free row: 2 + 6 + 7 + 6 = 21 cells give (21 + 2) / 3 = 7, so the
    // remark goes into row 7, below rows 0 to 6.
    int row = int((cells.size() + PerRow - 1) / PerRow);
    Memo1 = new QPlainTextEdit(GridPanel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the remark instead of typing a tab character, so the tab order set below goes on
    // past it.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(54);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        // The column holds 255 characters; a longer paste is cut there.
        const QString text = Memo1->toPlainText();
        // setPlainText raises textChanged again; in that nested call the text is exactly at the
        // limit, so it changes nothing and the recursion ends.
        if (text.size() > MemoMaxLength) {
            Memo1->setPlainText(text.left(MemoMaxLength));
            Memo1->moveCursor(QTextCursor::End);
        }
    });
    basic->addWidget(caption(GridPanel2, QStringLiteral("备注")), row, 0);
    basic->addWidget(Memo1, row, 1, 1, PerRow * 2 - 1);
    ++row;
    CheckBox2 = new QCheckBox(QStringLiteral("外协标志"), GridPanel2);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1 = new QCheckBox(QStringLiteral("停用标志"), GridPanel2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    LB_UpdateLog = new QLabel(GridPanel2);
    LB_UpdateLog->setObjectName(QStringLiteral("LB_UpdateLog"));
    LB_UpdateLog->setStyleSheet(QStringLiteral("color: gray;"));
    basic->addWidget(CheckBox2, row, 1);
    basic->addWidget(CheckBox1, row, 3);
    basic->addWidget(LB_UpdateLog, row + 1, 1, 1, PerRow * 2 - 1);
    basic->setRowStretch(row + 2, 1);
    PageControl1->addTab(GridPanel2, QStringLiteral("基本信息"));

    // ---- the price tabs ----
    auto priceTab = [this](GridView *&view, MemTable *table, QPushButton *&add, QPushButton *&remove,
                           int which, const QString &tabCaption, const QString &companyCaption) {
        // view, add and remove are references to the dialog's fields and are filled in here, so
        // each call of the lambda sets up one tab's members. which is 0 for customers and 1 for
        // outsourcing companies, the same index that PriceTable, PriceGrid and LoadPriceList take.
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 4, 4, 4);
        auto *bar = new QHBoxLayout;
        add = new QPushButton(QStringLiteral("添加(&A)"), page);
        add->setObjectName(which == 0 ? QStringLiteral("SpBtAdd1") : QStringLiteral("SpBtAdd2"));
        remove = new QPushButton(QStringLiteral("删除(&D)"), page);
        remove->setObjectName(which == 0 ? QStringLiteral("SpBtDelete1") : QStringLiteral("SpBtDelete2"));
        // Buttons in a dialog are auto-default unless told otherwise; switched off here, Enter
        // pressed in a price grid cannot trigger adding or deleting a row.
        add->setAutoDefault(false);
        remove->setAutoDefault(false);
        bar->addWidget(add);
        bar->addWidget(remove);
        bar->addStretch(1);
        layout->addLayout(bar);
        view = new GridView(page);
        view->setObjectName(which == 0 ? QStringLiteral("cxGDBTV_D1") : QStringLiteral("cxGDBTV_D2"));
        layout->addWidget(view, 1);
        BuildPriceGrid(view, table, companyCaption);
        connect(add, &QPushButton::clicked, this, [this, which] { AddPriceRow(which); });
        connect(remove, &QPushButton::clicked, this, [this, which] { DeletePriceRow(which); });
        PageControl1->addTab(page, tabCaption);
    };
    // The company picker first: the grids' popup columns lend its panel.
    Frm_AA_TwoQuery2 = new TFrm_AA_TwoQuery;
    Frm_AA_TwoQuery2->setObjectName(QStringLiteral("Frm_AA_TwoQuery2"));
    PL_CompanyQuery = PickerPanel(this, "PL_CompanyQuery",
                                  TwoQueryPopupWidth(true, QStringLiteral("aa_company")), Frm_AA_TwoQuery2);
    priceTab(cxGDBTV_D1, &FDM_Detail1, SpBtAdd1, SpBtDelete1, 0, QStringLiteral("客户价格"),
             QStringLiteral("客户名称"));
    priceTab(cxGDBTV_D2, &FDM_Detail2, SpBtAdd2, SpBtDelete2, 1, QStringLiteral("外协价格"),
             QStringLiteral("外协名称"));

    // ---- buttons and activity indicators on the right ----
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Enter presses the button that has the focus, and no other.
        b->setAutoDefault(true);
        b->setMinimumSize(100, 30);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("保存新增(&S)"));
    BitBtn2 = button("BitBtn2", QStringLiteral("保存退出(&A)"));
    BitBtn3 = button("BitBtn3", QStringLiteral("取消退出(&C)"));
    auto indicator = [this](const char *name) {
        auto *a = new TActivityIndicator(this);
        a->setObjectName(QLatin1String(name));
        a->setActive(false);
        return a;
    };
    AID_Tree = indicator("AID_Tree");
    AID_Detail1 = indicator("AID_Detail1");
    AID_Detail2 = indicator("AID_Detail2");
    AID_Label = indicator("AID_Label");
    auto *right = new QVBoxLayout;
    right->addWidget(BitBtn1);
    right->addWidget(BitBtn2);
    right->addWidget(BitBtn3);
    right->addStretch(1);
    for (TActivityIndicator *a : {AID_Tree, AID_Detail1, AID_Detail2, AID_Label})
        right->addWidget(a, 0, Qt::AlignHCenter);
    auto *left = new QVBoxLayout;
    left->addWidget(GridPanel1);
    left->addWidget(PageControl1, 1);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right);
    setFixedSize(860, 520);

    // "添加(&A)" of a price tab and "保存退出(&A)" share Alt+A: on a price tab it adds a row
    // (the exit button keeps its caption and its Alt+A on the first tab).
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        const bool priceTab = PageControl1->currentWidget() != GridPanel2;
        // The empty sequence removes the shortcut. mnemonic() reads it back from the "&" in the
        // caption, so a changed caption letter moves the shortcut along with it.
        BitBtn2->setShortcut(priceTab ? QKeySequence() : QKeySequence::mnemonic(BitBtn2->text()));
    });

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_AA_GoodsEdit1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_AA_GoodsEdit1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_AA_GoodsEdit1::BitBtn3Click);

    // ---- the drop-downs ----
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    PL_TreeView = PickerPanel(this, "PL_TreeView", 260, nullptr);
    SpBtTreeClear = MakePickerButton(PL_TreeView, "SpBtTreeClear", QStringLiteral("清空数据"), QStringLiteral("清空已选数据"));
    SpBtTreeClose = MakePickerButton(PL_TreeView, "SpBtTreeClose", QStringLiteral("退出"));
    auto *treeBar = new QHBoxLayout;
    treeBar->addWidget(SpBtTreeClear);
    treeBar->addStretch(1);
    treeBar->addWidget(SpBtTreeClose);
    // The cast relies on PickerPanel giving the panel a QVBoxLayout; with another layout type
    // these two lines would break.
    static_cast<QVBoxLayout *>(PL_TreeView->layout())->addWidget(TreeView1, 1);
    static_cast<QVBoxLayout *>(PL_TreeView->layout())->addLayout(treeBar);
    // Focus given to the panel lands in the tree, where the arrow keys move and Enter picks
    // through the event filter.
    PL_TreeView->setFocusProxy(TreeView1);
    Box_Goodstype->setPopupControl(PL_TreeView);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { PickTreeNode(item); });
    connect(SpBtTreeClear, &QToolButton::clicked, this, &TFrm_AA_GoodsEdit1::SpBtTreeClearClick);
    connect(SpBtTreeClose, &QToolButton::clicked, this, &TFrm_AA_GoodsEdit1::SpBtTreeCloseClick);
    TreeView1->installEventFilter(this);

    Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery;
    Frm_AA_TwoQuery1->setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
    PL_TwoQuery = PickerPanel(this, "PL_TwoQuery", TwoQueryPopupWidth(false, QStringLiteral("aa_unit")),
                              Frm_AA_TwoQuery1);
    Box_Unit->setPopupControl(PL_TwoQuery);
    // The picker is prepared on each opening, just before the panel appears, with this box as the
    // one that receives the pick.
    connect(Box_Unit, &TDropDownBox::initPopup, this, [this] {
        PrepareTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_TwoQuery,
                        Box_Unit, nullptr, nullptr, nullptr, nullptr, QStringLiteral("aa_unit"),
                        QStringLiteral("unitid"), QStringLiteral("*"), QStringLiteral("unitid"),
                        QString());
    });

    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery;
    Frm_AA_OneQuery1->setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
    PL_OneQuery = PickerPanel(this, "PL_OneQuery", 300, Frm_AA_OneQuery1);
    // The six boxes share one panel and one query form. What keeps them apart is the handler,
    // which points the form at the box being opened, its table and its key. These are captured by
    // value because the loop variables are gone by the time a popup opens.
    for (int i = 0; i < 6; ++i) {
        TDropDownBox *box = *dictionaryBoxes[i];
        const QString table = QLatin1String(DictionaryBoxes[i].table);
        const QString key = QLatin1String(DictionaryBoxes[i].key);
        box->setPopupControl(PL_OneQuery);
        connect(box, &TDropDownBox::initPopup, this, [this, box, table, key] {
            PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery,
                            box, table, key, QStringLiteral("*"), key, QString());
        });
    }

    // ---- keyboard ----
    m_boxes = {Box_Unit, Box_Goodstype, Box_Texture, Box_Craftwork, Box_Bind,
               Box_Parea, Box_Brand, Box_Color};
    for (TDropDownBox *box : std::as_const(m_boxes))
        box->setOpensOnDown(true);
    // This list serves both keys: Enter follows it in eventFilter, and the tab order below is
    // built from it. Its last entry has a role of its own, as Enter there jumps to the buttons, so
    // a field added at the end takes over that role.
    m_chain = {Edit1, Edit2, Edit3, Box_Unit, Box_Goodstype, Edit4, Box_Texture, Box_Craftwork,
               Box_Bind, Box_Parea, Box_Brand, Box_Color};
    for (QLineEdit *e : PriceEdits())
        m_chain << e;
    m_chain << Edit16 << Edit17 << Edit18 << Edit19 << Edit20 << Edit21;
    for (QWidget *w : std::as_const(m_chain))
        w->installEventFilter(this);
    // setTabOrder links only two widgets at a time, so the whole order is made pair by pair and
    // each call builds on the one before it.
    for (int i = 0; i + 1 < m_chain.size(); ++i)
        setTabOrder(m_chain.at(i), m_chain.at(i + 1));
    // The remark, the check boxes and the buttons are reached by Tab but are not in m_chain. Enter
    // therefore still starts a new line in the remark.
    setTabOrder(Edit21, Memo1);
    setTabOrder(Memo1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox1);
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
}

TFrm_AA_GoodsEdit1::~TFrm_AA_GoodsEdit1()
{
    // The grids let go of the tables before the tables go.
    cxGDBTV_D1->setTable(nullptr);
    cxGDBTV_D2->setTable(nullptr);
}

// Both grids get the same three columns over their own table. PL_CompanyQuery must exist before
// this is called, because the company column stores the pointer to it.
void TFrm_AA_GoodsEdit1::BuildPriceGrid(GridView *view, MemTable *table, const QString &companyCaption)
{
    view->setEditable(true);
    view->setSortingEnabled(false);
    view->setEnterMovesToNextCell(true);
    view->setFooterVisible(false);
    view->setIndicatorVisible(true);
    view->setIndicatorWidth(35);
    view->setRowCheckBoxesVisible(false);
    UseGridIndicatorCells(view);
    ApplyGridStyles(view);
    view->setTable(table);

    GridColumn company;
    company.field = QStringLiteral("by_companyname");
    company.caption = companyCaption;
    company.width = 260;
    company.kind = GridEditorKind::Popup;
    company.popupPanel = PL_CompanyQuery;
    // The handler captures the table of its own grid, so the shared company picker is pointed at
    // the grid whose cell opened it and not at the other one.
    company.onPopup = [this, table](const GridPopupRequest &r) {
        PrepareTwoQuery(Frm_AA_TwoQuery2, 1, table, r.view, r.view, r.field, PL_CompanyQuery,
                        nullptr, nullptr, nullptr, nullptr, nullptr, QStringLiteral("aa_company"),
                        QStringLiteral("companyid"),
                        QStringLiteral("companyid,tablecode,name,linkman,phone,adr"),
                        QStringLiteral("companyid"), QString());
    };
    GridColumn price;
    price.field = QStringLiteral("price");
    price.caption = QStringLiteral("单价");
    price.width = 90;
    price.kind = GridEditorKind::Currency;
    price.decimals = 10;
    price.displayFormat = QStringLiteral("#.##########");
    GridColumn remark;
    remark.field = QStringLiteral("remark");
    remark.caption = QStringLiteral("备注");
    remark.width = 300;
    view->setColumns({company, price, remark});
}

void TFrm_AA_GoodsEdit1::SetHost(GridView *view, MemTable *table)
{
    HostView = view;
    // An opener may give only the view, whose table is then used. With neither, HostTable stays
    // null, and both finding the record and copying the saved row back are skipped.
    HostTable = table ? table : (view ? view->table() : nullptr);
}

// Has to run before the dialog is shown, because the first showEvent reads the open mode and the
// host to decide which record to load.
void TFrm_AA_GoodsEdit1::ApplyRequest(const EditorRequest &request)
{
    OpenMode = request.openMode;
    SetHost(qobject_cast<GridView *>(request.hostView), request.hostTable);
    PresetTypeId = request.categoryId;
    PresetTypeName = request.categoryName;
}

QList<QLineEdit *> TFrm_AA_GoodsEdit1::PriceEdits() const
{
    return {Edit10, Edit8, Edit9, Edit11, Edit12, Edit13, Edit14};
}

GoodsEntry TFrm_AA_GoodsEdit1::CollectEntry() const
{
    GoodsEntry e;
    e.name = Edit1->text();
    e.namecode = Edit2->text();
    e.tablecode = Edit3->text();
    // The visible text decides, not the tag: an emptied box counts as no choice and gives id 0,
    // even if an old id is still in its tag.
    e.unitId = Box_Unit->text().isEmpty() ? 0 : Box_Unit->tag();
    e.goodsTypeId = Box_Goodstype->text().isEmpty() ? 0 : Box_Goodstype->tag();
    e.goodsmodal = Edit4->text();
    const TDropDownBox *boxes[6] = {Box_Texture, Box_Craftwork, Box_Bind, Box_Parea, Box_Brand, Box_Color};
    for (int i = 0; i < 6; ++i)
        e.dictionaries[i] = boxes[i]->text();
    // Prices are taken as typed text. StartGoodsSave has checked and normalised the boxes before
    // it collects; ComparableEntry evens them out on its own copy.
    const QList<QLineEdit *> prices = PriceEdits();
    for (int i = 0; i < 7; ++i)
        e.prices[i] = prices.at(i)->text();
    const QLineEdit *user[6] = {Edit16, Edit17, Edit18, Edit19, Edit20, Edit21};
    for (int i = 0; i < 6; ++i)
        e.userTexts[i] = user[i]->text();
    e.remark = Memo1->toPlainText();
    e.outsourced = CheckBox2->isChecked();
    e.stopped = CheckBox1->isChecked();
    return e;
}

// ---- showing and loading ------------------------------------------------------------------------

void TFrm_AA_GoodsEdit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be hidden and shown again; without this check a second show would reload
    // everything over the operator's input.
    if (m_shown)
        return;
    m_shown = true;
    BitBtn1->setEnabled(HasRight(GoodsAddRight));
    BitBtn2->setEnabled(HasRight(GoodsChangeRight));
    LoadGoodsTypeTree();
    // The loads below take GoodsId at the moment they are called, so it has to be settled first.
    // It stays 0 when adding, and also when the host has no current row.
    GoodsId = 0;
    if (OpenMode != 0 && HostTable && HostTable->currentRow() >= 0)
        GoodsId = HostTable->asInt(GoodsKey);
    RunRecordLoad();
    LoadCustomerPriceList();
    LoadSupplierPriceList();
    LoadEditorLabels();
}

void TFrm_AA_GoodsEdit1::LoadGoodsTypeTree()
{
    RunWorker(this, [this] {
        WorkBehindIndicator(AID_Tree, [&] {
            // The worker fills a table of its own, and only the SyncStep touches the tree and the
            // member table. The step captures by reference, so the worker's locals have to outlive
            // it. After a failed load the tree stays as it was.
            MemTable rows;
            if (!LoadPagedData(&rows, PagedMode::AllRowsCounted, QStringLiteral("aa_goodstype"),
                               QStringLiteral("*"), QStringLiteral("tablecode asc"), false, QString(),
                               1, QString()).ok)
                return;
            SyncStep([&] {
                FDM_Treeview.assign(std::move(rows));
                FillCategoryTree(FDM_Treeview, true, TreeView1, QStringLiteral("goodstypeid"));
            });
        });
    });
}

namespace {

// The product with its category and unit names, into a table of the worker's own.
bool LoadGoodsRecord(MemTable *target, int goodsId)
{
    return LoadPagedData(target, PagedMode::AllRowsCounted, GoodsSelectFrom, GoodsSelectFields,
                         QStringLiteral("a.goodsid asc"), false, GoodsKey, 1,
                         QStringLiteral("a.goodsid=") + QString::number(goodsId))
        .ok;
}

} // namespace

void TFrm_AA_GoodsEdit1::RunRecordLoad()
{
    // Copied on the window thread, so the worker does not read members that may change while it
    // runs.
    const int id = GoodsId, mode = OpenMode;
    RunWorker(this, [this, id, mode] {
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextLoading, [&] {
                           MemTable row;
                           if (!LoadGoodsRecord(&row, id))
                               return;
                           SyncStep([&] {
                               FDM_Edit1.assign(std::move(row));
                               FillGoodsEditor(mode);
                               // This snapshot is what HoldsUnsavedWork compares with, so it must
                               // follow the fill directly. If the load fails it is never taken,
                               // and the editor then reports no unsaved work.
                               m_filledEntry = ComparableEntry();
                           });
                       });
        // Stands outside the waiting block, so the focus moves only once that block is done. The
        // return after a failed load leaves just the inner lambda, so the name box gets the focus
        // in that case too.
        SyncStep([this] { FocusNameBox(); });
    });
}

void TFrm_AA_GoodsEdit1::LoadPriceList(int which, int id)
{
    TActivityIndicator *indicator = which == 0 ? AID_Detail1 : AID_Detail2;
    GridView *grid = PriceGrid(which);
    // Runs on the calling worker: at showing a worker of its own, after a 保存新增 the save's.
    WorkBehindIndicator(indicator, [&] {
        MemTable rows;
        if (!LoadGoodsPriceRows(&rows, which, id))
            return;
        SyncStep([&] {
            MemTable &shown = PriceTable(which);
            shown.assign(std::move(rows));
            // Done after the assign, on the rows just taken over, so that the operator can edit
            // them.
            SetFieldsReadOnly(shown, false);
        });
    }, grid);
}

void TFrm_AA_GoodsEdit1::LoadCustomerPriceList()
{
    // The id is copied in the capture, on the window thread, before the worker starts.
    RunWorker(this, [this, id = GoodsId] { LoadPriceList(0, id); });
}

void TFrm_AA_GoodsEdit1::LoadSupplierPriceList()
{
    RunWorker(this, [this, id = GoodsId] { LoadPriceList(1, id); });
}

void TFrm_AA_GoodsEdit1::LoadEditorLabels()
{
    RunWorker(this, [this] {
        WorkBehindIndicator(AID_Label, [&] {
            // The captions come from the product list's own label settings, so a field renamed
            // there carries the same name in this editor.
            const GridColumnSet labels = LoadLabelConfig(GoodsListGridName);
            SyncStep([&] {
                ApplyLabelCaptions(GridPanel1, labels);
                ApplyLabelCaptions(GridPanel2, labels);
            });
        });
    });
}

void TFrm_AA_GoodsEdit1::FillGoodsEditor(int mode)
{
    // Stored values are shown only in mode 1 and with a row loaded. In every other case the boxes
    // are emptied, whatever FDM_Edit1 still holds; the reset after a save that stays open relies
    // on this.
    const bool fill = mode == 1 && FDM_Edit1.currentRow() >= 0;
    auto text = [&](const QString &field) { return fill ? FDM_Edit1.asString(field) : QString(); };
    Edit1->setText(text(QStringLiteral("name")));
    Edit2->setText(text(QStringLiteral("namecode")));
    Edit3->setText(text(QStringLiteral("tablecode")));
    Box_Unit->setText(text(QStringLiteral("by_goodsunit")));
    Box_Unit->setTag(fill ? FDM_Edit1.asLongLong(QStringLiteral("unitid")) : 0);
    if (fill) {
        Box_Goodstype->setText(text(QStringLiteral("by_goodstype")));
        Box_Goodstype->setTag(FDM_Edit1.asLongLong(QStringLiteral("goodstypeid")));
    } else {
        // The preset outlives a save: RunGoodsSave calls this again with mode 0, so a series of
        // new products starts in the same category each time.
        Box_Goodstype->setText(PresetTypeName);
        Box_Goodstype->setTag(PresetTypeId);
    }
    Edit4->setText(text(QStringLiteral("goodsmodal")));
    TDropDownBox *boxes[6] = {Box_Texture, Box_Craftwork, Box_Bind, Box_Parea, Box_Brand, Box_Color};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setText(text(QLatin1String(GoodsDictionaryColumns[i])));
    const QList<QLineEdit *> prices = PriceEdits();
    // A new product starts with "0" in each price box and not with a blank.
    for (int i = 0; i < 7; ++i)
        prices.at(i)->setText(fill ? text(QLatin1String(GoodsPriceColumns[i])) : QStringLiteral("0"));
    QLineEdit *user[6] = {Edit16, Edit17, Edit18, Edit19, Edit20, Edit21};
    for (int i = 0; i < 6; ++i)
        user[i]->setText(text(QLatin1String(GoodsUserTextColumns[i])));
    Memo1->setPlainText(text(QStringLiteral("remark")));
    CheckBox1->setChecked(fill && FDM_Edit1.asBool(QStringLiteral("useflag")));
    CheckBox2->setChecked(fill && FDM_Edit1.asBool(QStringLiteral("myprocessflag")));
    if (fill) {
        LB_UpdateLog->setText(text(QStringLiteral("updateop")) + QStringLiteral("最后更新于")
                              + text(QStringLiteral("updatetime")));
        LB_UpdateLog->show();
    } else {
        LB_UpdateLog->clear();
        LB_UpdateLog->hide();
    }
}

// ---- steps ------------------------------------------------------------------------------------

void TFrm_AA_GoodsEdit1::ShowWait(bool show, const QString &text)
{
    ShowWaitStep(this, show, text);
}

void TFrm_AA_GoodsEdit1::ShowSaveError(const QString &text)
{
    // The box names the name box: its focus return, however late the window is handed back,
    // gives the focus there and leaves the caret where FocusNameBox puts it, not where it stood
    // when the save was pressed.
    ShowInfoBox(text, this, Edit1);
    FocusNameBox();
}

void TFrm_AA_GoodsEdit1::FocusNameBox()
{
    activateWindow();
    FocusOpeningBox(Edit1);
}

void TFrm_AA_GoodsEdit1::FocusFirstEnabledButton()
{
    // showEvent switches the two save buttons by right. The cancel button is not switched there,
    // so an operator without either right ends up on it.
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        if (b->isEnabled()) {
            b->setFocus();
            return;
        }
    }
}

void TFrm_AA_GoodsEdit1::FillPinyin()
{
    // An existing pinyin text is the operator's and is never replaced.
    if (Edit2->text().isEmpty() && !Edit1->text().isEmpty())
        Edit2->setText(PinyinInitials(Edit1->text()));
}

// ---- saving -----------------------------------------------------------------------------------

void TFrm_AA_GoodsEdit1::NormalizePriceEdit(QLineEdit *edit)
{
    // "1,234.5" is stored as the number it reads as.
    double value = 0;
    if (edit->text().contains(u',') && ReadTypedNumber(edit->text(), value))
        edit->setText(GeneralNumberText(value));
    // Runs for each price, with or without a comma; the step above has already rewritten the ones
    // with separators.
    NormalizeAmountText(edit);
}

bool TFrm_AA_GoodsEdit1::CheckPriceEdits()
{
    // A typed price that is no number is refused: stored as 0 it would be lost without a word.
    const QList<QLineEdit *> prices = PriceEdits();
    // A blank price passes. The check stops at the first bad box, so the operator is shown one
    // error at a time.
    for (int i = 0; i < prices.size(); ++i) {
        QLineEdit *e = prices.at(i);
        double value = 0;
        if (e->text().trimmed().isEmpty() || ReadTypedNumber(e->text(), value))
            continue;
        // The save may have been pressed from a price tab; the first tab is brought forward so
        // that the box named in the message can be seen and take the focus.
        PageControl1->setCurrentWidget(GridPanel2);
        ShowInfoBox(NotANumberText(priceCaption(i)), this, e);
        e->selectAll();
        return false;
    }
    return true;
}

void TFrm_AA_GoodsEdit1::CommitPriceCell(QWidget *focusTarget)
{
    // A button pressed by its shortcut leaves the cell editor open: moving the focus away
    // writes what was typed into the row first.
    QWidget *f = focusWidget();
    // Nothing moves unless the focus is inside one of the two grids, so a save pressed from an
    // ordinary box leaves the focus where it is.
    for (GridView *grid : {cxGDBTV_D1, cxGDBTV_D2}) {
        if (f && grid->isAncestorOf(f)) {
            focusTarget->setFocus();
            return;
        }
    }
}

void TFrm_AA_GoodsEdit1::StartGoodsSave()
{
    // Shortcuts can ask for a save again while one is running; the second request ends here.
    if (m_saving)
        return;
    // The order matters: the open cell is written into its row first, then the rows are posted,
    // and only then are the tables checked and read. Otherwise the value typed last could be
    // missing from the request.
    CommitPriceCell(SaveMode == SaveActionKind::AddAndStay ? BitBtn1 : BitBtn2);
    for (MemTable *t : {&FDM_Detail1, &FDM_Detail2})
        if (t->isEditing())
            t->post();
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfoBox(EmptyNameText, this, Edit1);
        return;
    }
    // The code is required only when changing a product. A new one may leave it empty and is
    // numbered during the save, as the hint in the box tells the operator.
    if (SaveMode == SaveActionKind::UpdateAndClose && Edit3->text().trimmed().isEmpty()) {
        ShowInfoBox(EmptyCodeText, this, Edit3);
        return;
    }
    // A shortcut leaves the box without a focus change: the pinyin is filled as on leaving it.
    if (QWidget *f = focusWidget(); f == Edit1 || f == Edit2)
        FillPinyin();
    if (!CheckPriceEdits())
        return;
    // Rewrites the boxes only after all of them have passed the check, so a refused save leaves
    // the prices as they were typed.
    for (QLineEdit *e : PriceEdits())
        NormalizePriceEdit(e);
    // The result is a row number for the message, and 0 means that each row has a company, which
    // is why it can serve as the condition. AddPriceRow creates rows without a company, so a row
    // that was added and then forgotten is caught here.
    if (const int row = FirstPriceRowWithoutCompany(FDM_Detail1)) {
        ShowInfoBox(QStringLiteral("请删除第(%1)行，客户名称为空的客户价格！").arg(row), this);
        return;
    }
    if (const int row = FirstPriceRowWithoutCompany(FDM_Detail2)) {
        ShowInfoBox(QStringLiteral("请删除第(%1)行，外协名称为空的外协价格！").arg(row), this);
        return;
    }
    // The request is built here: the shown tables are read on the window thread only.
    SaveRequest request;
    try {
        // An exception while building ends the attempt before anything is sent. m_saving is not
        // set yet, so the operator can correct the input and save again.
        request = BuildGoodsSaveRequest(CollectEntry(), SaveMode, GoodsId, FDM_Edit1, FDM_Detail1,
                                        FDM_Detail2);
    } catch (const std::exception &) {
        ShowSaveError(SaveFailedText);
        return;
    }
    RunGoodsSave(request, SaveMode);
}

void TFrm_AA_GoodsEdit1::RunGoodsSave(const SaveRequest &request, int saveMode)
{
    // Set before the worker starts, so no second save can slip in between; the last step of the
    // worker clears it.
    m_saving = true;
    const int id = GoodsId;
    RunWorker(this, [this, request, saveMode, id] {
        QString answer = SaveFailedText;   // also when the work raised before the answer
        WorkBehindWait([this](bool show, const QString &text) { ShowWait(show, text); },
                       WaitTextSaving, [&] {
                           int savedId = id;
                           // savedId goes in as the current id and is read back afterwards, since
                           // an insert has its id only then. An empty answer means success;
                           // otherwise the text is shown, and the editor keeps its input and stays
                           // open.
                           answer = ExecuteGoodsSave(request, saveMode, savedId);
                           if (!answer.isEmpty())
                               return;
                           MemTable row;
                           LoadGoodsRecord(&row, savedId);
                           SyncStep([&] {
                               // The id and the reloaded row have to be in place before the copy,
                               // because CopySavedGoodsToGrid reads both members.
                               GoodsId = savedId;
                               FDM_Edit1.assign(std::move(row));
                               CopySavedGoodsToGrid();
                               Saved = 1;
                           });
                           if (saveMode != SaveActionKind::AddAndStay)
                               return;
                           // Ready for the next product: what follows is saved as a new one.
                           SyncStep([&] {
                               // With OpenMode at 0, a later 保存退出 works out 0 + 1 and inserts,
                               // where an editor opened for changing would otherwise try to update
                               // again.
                               GoodsId = 0;
                               OpenMode = 0;
                           });
                           // Called directly, on this worker, so both price tables have been
                           // reloaded for id 0 before the boxes are refilled in the next step.
                           LoadPriceList(0, 0);
                           LoadPriceList(1, 0);
                           SyncStep([&] {
                               // The boxes are emptied and the snapshot renewed, so the fresh form
                               // counts as unchanged. The saved row is then removed from
                               // FDM_Edit1, because BuildGoodsSaveRequest is given that table and
                               // must not find the previous product in it.
                               FillGoodsEditor(0);
                               m_filledEntry = ComparableEntry();
                               if (FDM_Edit1.currentRow() >= 0)
                                   FDM_Edit1.deleteRecord();
                           });
                       });
        // Runs after the waiting block, whatever the outcome. m_saving is cleared first, so the
        // editor is usable again by the time a message closes or the focus returns to the name
        // box.
        SyncStep([&] {
            m_saving = false;
            if (!answer.isEmpty())
                ShowSaveError(answer);
            else if (saveMode != SaveActionKind::AddAndStay)
                accept();
            else
                FocusNameBox();
        });
    });
}

void TFrm_AA_GoodsEdit1::CopySavedGoodsToGrid()
{
    // After an insert the new row becomes the only selected one; after an update the selection is
    // left alone. The view is touched only while it still shows HostTable, since the row number
    // belongs to that table.
    if (HostTable && CopySavedRowToHost(FDM_Edit1, *HostTable, SaveMode, GoodsKey, GoodsId)
        && SaveMode != SaveActionKind::UpdateAndClose && HostView && HostView->table() == HostTable)
        HostView->selectSourceRowAlone(HostTable->currentRow());
}

void TFrm_AA_GoodsEdit1::BitBtn1Click()
{
    SaveMode = SaveActionKind::AddAndStay;
    StartGoodsSave();
}

void TFrm_AA_GoodsEdit1::BitBtn2Click()
{
    // Open mode 0 (adding) gives 1, insert and close; open mode 1 (changing) gives 2, update and
    // close.
    SaveMode = OpenMode + 1;
    StartGoodsSave();
}

void TFrm_AA_GoodsEdit1::BitBtn3Click()
{
    reject();
}

GoodsEntry TFrm_AA_GoodsEdit1::ComparableEntry() const
{
    GoodsEntry e = CollectEntry();
    // Prices are brought to one comparable form in both the snapshot and the current entry, so the
    // comparison does not work on the raw text of the boxes.
    for (QString &price : e.prices)
        price = ComparableAmountText(price);
    return e;
}

bool TFrm_AA_GoodsEdit1::HoldsUnsavedWork() const
{
    // Before the first fill, or while a worker or save is running, there is nothing settled to
    // compare, so the answer is no.
    if (!m_filledEntry || m_saving || RunningWorkerCount(this) != 0)
        return false;
    // The price rows are not part of GoodsEntry, so each table has to be asked separately for its
    // changes.
    return ComparableEntry() != *m_filledEntry || FDM_Detail1.hasChanges() || FDM_Detail2.hasChanges();
}

// The cancel button calls this directly, and QDialog sends Escape and the title bar's close button
// here as well, so the checks below cover these ways out. A successful save closes through
// accept() and skips them.
void TFrm_AA_GoodsEdit1::reject()
{
    // Not while a load or save is under way: its result belongs in this editor.
    if (RunningWorkerCount(this) != 0 || m_saving)
        return;
    if (HoldsUnsavedWork() && !AskDiscardUnsaved(this))
        return;
    QDialog::reject();
}

// ---- price rows -------------------------------------------------------------------------------

void TFrm_AA_GoodsEdit1::AddPriceRow(int which)
{
    MemTable &t = PriceTable(which);
    GridView *grid = PriceGrid(which);
    // The cell still being edited is written to its row before the append moves the table to a new
    // one.
    CommitPriceCell(which == 0 ? SpBtAdd1 : SpBtAdd2);
    // The table is not open until its load has delivered, so a click before that does nothing.
    if (!t.isActive())
        return;
    // If the row being edited cannot be posted, no new row is added and the operator stays on that
    // one.
    if (t.isEditing() && !t.post())
        return;
    if (!t.append())
        return;
    // The new row is posted with price 0 and no company. It may stay like that while editing, but
    // StartGoodsSave refuses it until a company is picked or the row is deleted.
    t.setValue(QStringLiteral("price"), 0);
    if (!t.post()) {
        t.cancel();
        return;
    }
    grid->setFocus();
    // The view lays the new row out on its next turn; a cell editor opened before that is
    // dropped with it.
    const int row = t.currentRow();
    // The grid is the timer's context object, so the call is dropped if the grid is destroyed
    // first. The row number is copied because the table's current row may have moved by then.
    QTimer::singleShot(0, grid, [grid, row] {
        if (!grid->editCell(row, QStringLiteral("by_companyname")))
            return;
        QTreeView *tree = grid->treeView();
        // Opens the company picker at once, so that adding a row leads straight to choosing its
        // company.
        if (auto *cell = qobject_cast<GridPopupEdit *>(tree->indexWidget(tree->currentIndex())))
            cell->openPopup();
    });
}

void TFrm_AA_GoodsEdit1::DeletePriceRow(int which)
{
    MemTable &t = PriceTable(which);
    // Checked before the question, so the operator is not asked to confirm deleting from an empty
    // list.
    if (t.isEmpty())
        return;
    if (!Prompts::question(this, DeletePriceQuestion))
        return;
    t.deleteRecord();
}

// ---- the category drop-down -------------------------------------------------------------------

void TFrm_AA_GoodsEdit1::PickTreeNode(QTreeWidgetItem *item)
{
    // Enter in the tree passes the current item, which is null when nothing is selected.
    if (!item)
        return;
    const NODEDATA node = NodeDataOf(item);
    // A node without a positive id is no category to store, so picking it empties the box, just as
    // the clear button does.
    if (node.id > 0) {
        Box_Goodstype->setTag(node.id);
        Box_Goodstype->setText(node.name);
    } else {
        Box_Goodstype->setTag(0);
        Box_Goodstype->clear();
    }
    Box_Goodstype->closePopup();
    // Picking counts as finishing the category box, so the input goes on from there to Edit4, the
    // next box in the chain.
    EnterAsTab(Edit4);
}

void TFrm_AA_GoodsEdit1::SpBtTreeClearClick()
{
    Box_Goodstype->setTag(0);
    Box_Goodstype->clear();
    Box_Goodstype->closePopup();
}

void TFrm_AA_GoodsEdit1::SpBtTreeCloseClick()
{
    // Leaves without picking: the box keeps its text and id.
    Box_Goodstype->closePopupAndFocus();
}

// ---- keyboard ---------------------------------------------------------------------------------

bool TFrm_AA_GoodsEdit1::eventFilter(QObject *watched, QEvent *event)
{
    // Checked first because the tree is not part of m_chain; Enter here picks a node, and the key
    // must not travel any further.
    if (watched == TreeView1 && isEnterKey(event)) {
        PickTreeNode(TreeView1->currentItem());
        return true;
    }
    if (isEnterKey(event)) {
        if (FollowEnterChain(watched, event, m_chain))
            return true;
        // The last box goes on to the first button that saves, or to 取消退出.
        if (watched == m_chain.last()) {
            // Reached only when the chain did not take the key, which leaves Edit21, the last box,
            // to be handled here.
            FocusFirstEnabledButton();
            return true;
        }
    }
    // The event is not swallowed: the pinyin is filled on the way and the focus change goes on as
    // usual. Edit2 is watched as well, so a code the operator has emptied is filled again from the
    // name on leaving it.
    if (LeavesTheBox(event) && (watched == Edit1 || watched == Edit2))
        FillPinyin();
    return QDialog::eventFilter(watched, event);
}

// ---- opener -----------------------------------------------------------------------------------

void OpenGoodsEditor(const EditorRequest &request)
{
    auto *editor = new TFrm_AA_GoodsEdit1(request.parent);
    // The request is applied before exec(), as the first show already reads it. exec() returns
    // only when the dialog has closed, so the editor can be deleted right after.
    editor->ApplyRequest(request);
    editor->exec();
    delete editor;
}
