/*
 * Edits one company of aa_company, as a customer or as an outsourcing supplier; the role given to
 * the constructor picks the rights, titles, column names and the boxes that exist. After the
 * base's show event has loaded the opener's row, two workers fetch the category tree and the label
 * captions. FillCompanyEditor moves a row into the boxes and CollectInput reads them back.
 * CheckSave tests the boxes before a save, and MakeSaveWork packs their values into a function
 * that touches no widget. ApplyCompanyRequest must run before the fill if a preset category is to
 * show.
 */
#include "partners/AA_CompanyEdit.h"

#include "organisation/AA_OneQuery.h"
#include "partners/CategoryTreeBox.h"
#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "platform/EnterChain.h"
#include "shared/EditorOpeners.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/PriceRule.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// After the code label: "客户编号为空，…" or "外协编号为空，…".
const QString CodePlaceholderTail = QStringLiteral("编号为空，保存新增时系统自动编号");
// Counted in QString units, so a character outside the basic plane, such as an emoji, takes two.
constexpr int RemarkMaxLength = 255;
// The rules are numbered 0 to 8, and the number is also the item's index in Box_Useprice.
constexpr int PriceRuleCount = 9;

// Left edges of the two columns of boxes; a label stands in the 80 pixels before its box.
constexpr int Col1 = 90, Col2 = 430, BoxWidth = 240, WideWidth = 580, RowHeight = 32;

void paintRed(QWidget *w)
{
    QPalette p = w->palette();
    // A label draws with WindowText and a line edit with Text; setting both lets one function
    // serve either control.
    p.setColor(QPalette::WindowText, Qt::red);
    p.setColor(QPalette::Text, Qt::red);
    w->setPalette(p);
}

// A control with its label; the label set can rename the label.
template <typename Control>
Control *makeLabelled(QWidget *parent, const char *name, const QString &label, int x, int y, int width)
{
    auto *control = new Control(parent);
    PlaceEditorBox(control, name, label, x, y, width);
    return control;
}

TDropDownBox *makeDropDownBox(QWidget *parent, const char *name, const QString &label, int x, int y)
{
    auto *box = makeLabelled<TDropDownBox>(parent, name, label, x, y, BoxWidth);
    // The text cannot be typed, so a choice comes from the drop-down. For the category the key
    // travels in the box's tag, which CollectInput reads.
    box->setTextEditable(false);
    box->setPlaceholderText(CategoryBoxPlaceholder);
    return box;
}

} // namespace

TCompanyEdit::TCompanyEdit(CompanyRole role, QWidget *owner)
    : TMasterDataEdit(role == CompanyRole::Customer
                          ? MasterRights{QStringLiteral("009"), QStringLiteral("客户目录")}
                          : MasterRights{QStringLiteral("012"), QStringLiteral("外协目录")},
                      owner),
      Role(role)
{
    const bool customer = role == CompanyRole::Customer;
    // The operator goes on after the stored name.
    OpenOnCaret(this);
    setObjectName(customer ? QStringLiteral("Frm_AA_CustomerEdit1") : QStringLiteral("Frm_AA_ProviderEdit1"));
    setWindowTitle(customer ? QStringLiteral("客户资料") : QStringLiteral("外协资料"));
    // The controls are placed at fixed coordinates without a layout, so a different window size
    // means moving them by hand.
    setFixedSize(844, 521);
    // Both roles share one table and key; a company can be customer and supplier at once, which
    // the flag behind CheckBox2 records.
    TableName = QStringLiteral("aa_company");
    KeyFieldName = QStringLiteral("companyid");

    // Top block: name, pinyin code, code, phone.
    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setGeometry(10, 10, 690, 104);
    const QString who = customer ? QStringLiteral("客户") : QStringLiteral("外协");
    QLabel *nameLabel = nullptr, *codeLabel = nullptr;
    Edit1 = MakeEditorBox(GridPanel1, "Edit1", who + QStringLiteral("名称："), Col1, 8, WideWidth, 200,
                          &nameLabel);
    Edit2 = MakeEditorBox(GridPanel1, "Edit2", QStringLiteral("助记码："), Col1, 8 + RowHeight, BoxWidth, 200);
    Edit3 = MakeEditorBox(GridPanel1, "Edit3", who + QStringLiteral("编号："), Col2, 8 + RowHeight, BoxWidth,
                          50, &codeLabel);
    Edit3->setPlaceholderText(who + CodePlaceholderTail);
    Edit4 = MakeEditorBox(GridPanel1, "Edit4", QStringLiteral("联系电话："), Col1, 8 + 2 * RowHeight, BoxWidth, 100);
    // Red marks the two fields that CheckSave tests. The code's box keeps its normal colour, as a
    // new record may leave it empty and be numbered.
    paintRed(nameLabel);
    paintRed(Edit1);
    paintRed(codeLabel);

    // The page with the rest.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(10, 118, 690, 393);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("基本信息"));
    int y = 12;
    Box_Goodstype = makeDropDownBox(TabSheet1, "Box_Goodstype", QStringLiteral("类别："), Col1, y);
    Box_Goodstype->setOpensOnDown(true);
    Edit5 = MakeEditorBox(TabSheet1, "Edit5", QStringLiteral("联系人："), Col2, y, BoxWidth, 50);
    y += RowHeight;
    Edit6 = MakeEditorBox(TabSheet1, "Edit6", QStringLiteral("微信："), Col1, y, BoxWidth, 50);
    Edit7 = MakeEditorBox(TabSheet1, "Edit7", QStringLiteral("邮编："), Col2, y, BoxWidth, 10);
    y += RowHeight;
    Edit8 = MakeEditorBox(TabSheet1, "Edit8", QStringLiteral("地址："), Col1, y, WideWidth, 100);
    y += RowHeight;
    Edit9 = MakeEditorBox(TabSheet1, "Edit9", QStringLiteral("网址："), Col1, y, BoxWidth, 50);
    Edit10 = MakeEditorBox(TabSheet1, "Edit10", QStringLiteral("邮箱："), Col2, y, BoxWidth, 50);
    y += RowHeight;
    Edit11 = MakeEditorBox(TabSheet1, "Edit11", QStringLiteral("QQ："), Col1, y, BoxWidth, 50);
    // The area, discount and price rule boxes exist for customers only, so code outside this
    // constructor has to test their pointers before use, as CollectInput and FillCompanyEditor do.
    if (customer) {
        Box_Carea = makeDropDownBox(TabSheet1, "Box_Carea", QStringLiteral("客户区域："), Col2, y);
        Box_Carea->setOpensOnDown(true);
        y += RowHeight;
        Edit12 = MakeEditorBox(TabSheet1, "Edit12", QStringLiteral("折扣："), Col1, y, BoxWidth, 50);
        Box_Useprice = makeLabelled<QComboBox>(TabSheet1, "Box_Useprice", QStringLiteral("使用价格："),
                                               Col2, y, BoxWidth);
        // One more than the number of rules, so that the whole list drops down without scrolling.
        Box_Useprice->setMaxVisibleItems(PriceRuleCount + 1);
    }
    // The remark starts at 204 for a customer (12 plus six rows of 32) and at 172 for a supplier,
    // which has no discount row. The check boxes follow from y as well.
    y += RowHeight;
    auto *remarkLabel = new QLabel(QStringLiteral("备注："), TabSheet1);
    remarkLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    remarkLabel->setGeometry(Col1 - 80, y + 3, 76, 22);
    Memo1 = new QPlainTextEdit(TabSheet1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(Col1, y, WideWidth, 100);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control here, as in the single-line boxes; otherwise it would
    // insert a tab character.
    Memo1->setTabChangesFocus(true);
    remarkLabel->setBuddy(Memo1);
    // Pasting 300 characters leaves the first 255. Setting the text fires this signal again, but
    // the second pass finds the length within the limit and stops. The cursor is moved because
    // setPlainText puts it at the start.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Memo1->toPlainText();
        if (text.size() > RemarkMaxLength) {
            Memo1->setPlainText(text.left(RemarkMaxLength));
            Memo1->moveCursor(QTextCursor::End);
        }
    });
    y += 100 + 10;
    // The check boxes' captions are labels, so that the label set can rename them.
    CheckBox2 = makeLabelled<QCheckBox>(TabSheet1, "CheckBox2",
                                        customer ? QStringLiteral("外协标志：") : QStringLiteral("客户标志："),
                                        Col1, y, 22);
    CheckBox1 = makeLabelled<QCheckBox>(TabSheet1, "CheckBox1", QStringLiteral("停用标志："), Col2, y, 22);
    LB_UpdateLog = new QLabel(TabSheet1);
    LB_UpdateLog->setObjectName(QStringLiteral("LB_UpdateLog"));
    LB_UpdateLog->setGeometry(Col1 - 70, 330, WideWidth + 70, 22);
    {
        QPalette p = LB_UpdateLog->palette();
        p.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
        LB_UpdateLog->setPalette(p);
    }
    LB_UpdateLog->hide();

    // The button column with the two indicators.
    int by = 28;
    // The buttons belong to the base and are only placed here, at heights 28, 70 and 112.
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setGeometry(716, by, 116, 32);
        by += 42;
    }
    AID_Tree = new TActivityIndicator(this);
    AID_Tree->setObjectName(QStringLiteral("AID_Tree"));
    AID_Tree->setGeometry(758, 170, 32, 32);
    AID_Tree->setActive(false);
    AID_Label = new TActivityIndicator(this);
    AID_Label->setObjectName(QStringLiteral("AID_Label"));
    AID_Label->setGeometry(758, 212, 32, 32);
    AID_Label->setActive(false);

    // Drop-downs: the category tree, and for customers the area picker.
    CategoryBox = new TCategoryTreeBox(this, Box_Goodstype, Edit5);
    if (customer) {
        PL_OneQuery = new QWidget(this);
        PL_OneQuery->setObjectName(QStringLiteral("PL_OneQuery"));
        PL_OneQuery->hide();
        PL_OneQuery->resize(400, 260);
        auto *layout = new QVBoxLayout(PL_OneQuery);
        layout->setContentsMargins(0, 0, 0, 0);
        Frm_OneQuery = new TFrm_AA_OneQuery(PL_OneQuery);
        Frm_OneQuery->setObjectName(QStringLiteral("Frm_OneQuery"));
        layout->addWidget(Frm_OneQuery);
        Box_Carea->setPopupControl(PL_OneQuery);
        // Set up afresh each time the list drops down.
        connect(Box_Carea, &TDropDownBox::initPopup, this, [this] {
            PrepareOneQuery(Frm_OneQuery, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery,
                            Box_Carea, QStringLiteral("aa_carea"), QStringLiteral("careaid"),
                            QStringLiteral("*"), QStringLiteral("careaid"), QString());
        });
    }

    QList<QWidget *> chain{Edit1, Edit2, Edit3, Edit4, Box_Goodstype, Edit5, Edit6, Edit7,
                           Edit8, Edit9, Edit10, Edit11};
    if (customer)
        chain << Box_Carea << Edit12 << Box_Useprice;
    chain << Memo1;
    // Tab continues to the check boxes and buttons, while the entry chain ends at the remark.
    QList<QWidget *> tabOrder = chain;
    tabOrder << CheckBox2 << CheckBox1 << BitBtn1 << BitBtn2 << BitBtn3;
    // Qt links one pair per call, so the pairs have to be set from first to last for the whole
    // order to hold.
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i), tabOrder.at(i + 1));
    // The remark is in the chain so that it can be reached from the box before it. Its event
    // filter is taken off after this call, because removing it earlier would not undo a filter
    // installed here.
    SetEntryChain(chain, Edit1, Edit2);
    // The remark takes Enter as a line break.
    Memo1->removeEventFilter(this);
}

void TCompanyEdit::ApplyCompanyRequest(const EditorRequest &request)
{
    ApplyRequest(request);
    // Only a new record uses the preset category; an opened one shows the category of its own row.
    PresetTypeId = request.categoryId;
    PresetTypeName = request.categoryName;
}

CompanyInput TCompanyEdit::CollectInput() const
{
    CompanyInput in;
    in.name = Edit1->text();
    in.namecode = Edit2->text();
    in.tablecode = Edit3->text();
    in.phone = Edit4->text();
    in.linkman = Edit5->text();
    // The category is saved by key, while the area below is passed on by its text.
    in.typeId = Box_Goodstype->tag();
    in.wxcode = Edit6->text();
    in.zip = Edit7->text();
    in.adr = Edit8->text();
    in.url = Edit9->text();
    in.email = Edit10->text();
    in.qq = Edit11->text();
    if (Box_Carea)
        in.area = Box_Carea->text();
    if (Edit12)
        in.disc = Edit12->text();
    if (Box_Useprice)
        in.usePrice = qMax(0, Box_Useprice->currentIndex());
    in.remark = Memo1->toPlainText();
    in.otherFlag = CheckBox2->isChecked();
    in.stopped = CheckBox1->isChecked();
    return in;
}

// Built from the same input as the save, so both see the same values. Nothing ties this list to
// CompanyInput: a field added there and in CollectInput has to be added here by hand.
QStringList TCompanyEdit::TypedTexts() const
{
    const CompanyInput in = CollectInput();
    return {in.name,  in.namecode, in.tablecode, in.phone, in.linkman, QString::number(in.typeId),
            in.wxcode, in.zip,     in.adr,       in.url,   in.email,   in.qq,
            in.area,  in.disc,     QString::number(in.usePrice),       in.remark,
            QString::number(in.otherFlag),       QString::number(in.stopped)};
}

void TCompanyEdit::FillCompanyEditor(int mode)
{
    const CompanyRoleInfo &info = RoleInfo(Role);
    if (Box_Useprice) {
        // Items are added in rule order, so that an item's index is the rule number stored in
        // useprice. The refill has to come before an index is set, since clearing drops the
        // selection.
        Box_Useprice->clear();
        for (int rule = 0; rule < PriceRuleCount; ++rule)
            Box_Useprice->addItem(PriceRuleCaption(rule));
    }
    QLineEdit *texts[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11};
    // Mode 0 gives an empty editor for a new record; the other modes show the row held in
    // FDM_Edit1.
    if (mode == 0) {
        for (QLineEdit *e : texts)
            e->clear();
        if (Box_Carea) {
            Box_Carea->clear();
            Box_Carea->setTag(0);
        }
        if (Edit12)
            Edit12->setText(QStringLiteral("1"));
        if (Box_Useprice)
            Box_Useprice->setCurrentIndex(0);
        Memo1->clear();
        CheckBox2->setChecked(false);
        CheckBox1->setChecked(false);
        // Without a request these are whatever the presets started as; ApplyCompanyRequest
        // replaces them with the opener's category.
        CategoryBox->SetCategory(PresetTypeId, PresetTypeName);
        LB_UpdateLog->hide();
        return;
    }
    // A failed load leaves the boxes as they are.
    if (FDM_Edit1.currentRow() < 0)
        return;
    auto text = [this](const char *field) { return FDM_Edit1.asString(QLatin1String(field)); };
    // This list runs parallel to texts above: the fifth name, linkman, goes to Edit5 and the
    // sixth, wxcode, to Edit6. Both lists must keep the same order and length, or values land in
    // the wrong boxes.
    const char *fields[] = {"name", "namecode", "tablecode", "phone", "linkman", "wxcode",
                            "zip", "adr", "url", "e_mail", "qq"};
    for (size_t i = 0; i < std::size(fields); ++i)
        texts[i]->setText(text(fields[i]));
    // The column depends on the role. The name is taken from the row along with the key, because
    // the worker that loads the tree may not have finished yet.
    CategoryBox->SetCategory(FDM_Edit1.asLongLong(QLatin1String(info.typeKey)), text(info.typeNameField));
    if (Box_Carea)
        Box_Carea->setText(text("carea_name"));
    if (Edit12)
        Edit12->setText(text("disc"));
    if (Box_Useprice)
        Box_Useprice->setCurrentIndex(FDM_Edit1.asInt(QStringLiteral("useprice")));
    Memo1->setPlainText(text("remark"));
    // This is the flag of the opposite role: ticked in the customer editor, it marks the company
    // as an outsourcing supplier too.
    CheckBox2->setChecked(FDM_Edit1.asInt(QLatin1String(info.otherFlag)) != 0);
    CheckBox1->setChecked(FDM_Edit1.asInt(QStringLiteral("useflag")) != 0);
    LB_UpdateLog->setText(text("updateop") + QStringLiteral("最后更新于") + text("updatetime"));
    LB_UpdateLog->show();
}

bool TCompanyEdit::CheckSave()
{
    const CompanyRoleInfo &info = RoleInfo(Role);
    // Blanks alone count as empty, but trimming is for the test only: CollectInput passes the name
    // on as typed.
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfoBox(info.emptyNameText, this, Edit1);
        return false;
    }
    // A new record with an empty code is numbered; an opened one keeps a code.
    if (SaveAction == SaveActionKind::UpdateAndClose && Edit3->text().trimmed().isEmpty()) {
        ShowInfoBox(info.emptyCodeText, this, Edit3);
        return false;
    }
    // The base's own checks run last and decide the result, so they are skipped once a test here
    // has refused.
    return TMasterDataEdit::CheckSave();
}

TMasterDataEdit::SaveWork TCompanyEdit::MakeSaveWork(int saveAction, int recordId)
{
    // The boxes are read and the stamp is taken now, when the work is made. The function holds
    // copies and not the window, so later typing cannot change what is saved.
    return [role = Role, input = CollectInput(), mode = saveAction, id = recordId,
            stamp = CurrentSaveStamp()](MemTable *edit) {
        return SaveCompanyRecord(role, input, mode, id, edit, stamp);
    };
}

std::function<void(MemTable *, int)> TCompanyEdit::RowLoader() const
{
    // The role is copied for the same reason: the loader does not need the window when it runs.
    return [role = Role](MemTable *target, int id) { LoadCompanyRecord(role, target, id); };
}

void TCompanyEdit::NameBoxLeft()
{
    // Upper-casing comes first, so that the code is derived from the name in its final form.
    if (UpperCaseNames)
        Edit1->setText(UpperCaseLatinLetters(Edit1->text()));
    FillCodeFromName();
}

void TCompanyEdit::showEvent(QShowEvent *event)
{
    // The base sets the buttons' rights, takes the key of the opener's row and loads it.
    TMasterDataEdit::showEvent(event);
    // Later show events reach the base but start no second load of the tree and captions.
    if (m_started)
        return;
    m_started = true;
    StartTypesLoad();
    StartCaptionsLoad();
}

void TCompanyEdit::StartTypesLoad()
{
    const CompanyRole role = Role;
    RunWorker(this, [this, role] {
        // The rows are loaded into a table local to the worker and moved over inside SyncStep,
        // where the window's table and tree may be touched. The captures by reference rely on that
        // step finishing before the local table goes.
        WorkBehindIndicator(AID_Tree, [&] {
            MemTable rows;
            LoadCompanyTypes(role, &rows);
            SyncStep([&] {
                FDM_Treeview.assign(std::move(rows));
                // The tree is filled from the window's own table, so the move into it has to come
                // first.
                CategoryBox->Fill(FDM_Treeview, QLatin1String(RoleInfo(role).typeKey));
            });
        });
    });
}

void TCompanyEdit::StartCaptionsLoad()
{
    // The set's name is read before the worker starts, so the worker uses a copy and not the
    // window's field.
    const QString set = RoleInfo(Role).labelSet;
    RunWorker(this, [this, set] {
        WorkBehindIndicator(AID_Label, [&] {
            const GridColumnSet labels = LoadLabelConfig(set);
            SyncStep([&] {
                // The labels stand in two containers, the top block and the tab page, and each is
                // relabelled from the same set. Until then the captions given in the constructor
                // show.
                ApplyLabelCaptions(GridPanel1, labels);
                ApplyLabelCaptions(TabSheet1, labels);
            });
        });
    });
}
