/*
 * Edits one staff member: personal data on the first page, rights in a grid on the second.
 * FillStaffEditor puts the loaded record, or the defaults of a new one, into the widgets, and
 * CollectStaffEntry reads them back as a plain StaffEntry. That entry feeds both TypedTexts and
 * MakeSaveWork, which packs it with the rights model for SaveStaffRecord. The first show also
 * starts two background loads, one for the rights and one for the label captions, each with its
 * own indicator. OpenStaffEditor runs the whole cycle modally.
 */
#include "organisation/AA_StaffEdit1.h"

#include "organisation/AA_OneQuery.h"
#include "organisation/RightsGrid.h"
#include "organisation/RightsGridModel.h"
#include "organisation/Staff.h"
#include "platform/ActivityIndicator.h"
#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/EnterChain.h"
#include "platform/FocusReturn.h"
#include "shared/EditorOpeners.h"
#include "shared/GridLayout.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int RemarkMaxLength = 255;

const QStringList &EducationLevels()
{
    static const QStringList levels = {
        QStringLiteral("小学"), QStringLiteral("中学"), QStringLiteral("高中"), QStringLiteral("技校"),
        QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
        QStringLiteral("博士"), QStringLiteral("其它")};
    return levels;
}

QComboBox *MakeTypableCombo(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    // Typed text stays in the box but is not added to its list, which Enter in an editable combo
    // box would do by default.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void SetComboText(QComboBox *box, const QString &text)
{
    // A text that is not listed gives index -1, which empties the box, so the text has to be set
    // after the index. That way a stored value outside the list still shows.
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
}

} // namespace

TFrm_AA_StaffEdit1::TFrm_AA_StaffEdit1(QWidget *owner)
    : TMasterDataEdit(StaffRights, owner)
{
    setObjectName(QStringLiteral("Frm_AA_StaffEdit1"));
    // The operator goes on after the stored name.
    OpenOnCaret(this);
    setWindowTitle(QStringLiteral("员工资料"));
    setFixedSize(844, 521);
    TableName = StaffTable;
    KeyFieldName = StaffKey;

    // ---- the top panel
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 724, 76);
    Edit1 = MakeEditorBox(Panel1, "Edit1", QStringLiteral("员工姓名："), 96, 14, 240, 200);
    Edit2 = MakeEditorBox(Panel1, "Edit2", QStringLiteral("助记码："), 440, 14, 240, 200);
    Edit3 = MakeEditorBox(Panel1, "Edit3", QStringLiteral("员工编号："), 96, 44, 240, 50);
    Edit3->setToolTip(QStringLiteral("员工编号为空，保存新增时系统自动编号"));
    Edit4 = MakeEditorBox(Panel1, "Edit4", QStringLiteral("联系电话："), 440, 44, 240, 100);

    // ---- the tabs
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, 80, 718, 435);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("基本信息"));
    PageControl1->addTab(TabSheet2, QStringLiteral("权限设置"));

    QWidget *p = TabSheet1;
    const int c1 = 88, c2 = 322, c3 = 556, w = 140;
    // Rows start at 12 and step by 32, so row(6) is 204. The columns are 234 apart, which leaves
    // 94 between two boxes for the next label.
    auto row = [](int n) { return 12 + 32 * n; };
    Edit_D1 = new TDateBox(p);
    PlaceEditorBox(Edit_D1, "Edit_D1", QStringLiteral("出生日期："), c1, row(0), w);
    Box_Sex = MakeTypableCombo(p);
    Box_Sex->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    PlaceEditorBox(Box_Sex, "Box_Sex", QStringLiteral("性别："), c2, row(0), w);
    Edit5 = MakeEditorBox(p, "Edit5", QStringLiteral("籍贯："), c3, row(0), w, 50);
    Box_EDU = MakeTypableCombo(p);
    PlaceEditorBox(Box_EDU, "Box_EDU", QStringLiteral("学历："), c1, row(1), w);
    Edit6 = MakeEditorBox(p, "Edit6", QStringLiteral("专业："), c2, row(1), w, 50);
    Edit7 = MakeEditorBox(p, "Edit7", QStringLiteral("毕业院校："), c3, row(1), w, 50);
    Edit8 = MakeEditorBox(p, "Edit8", QStringLiteral("职务："), c1, row(2), w, 50);
    Box_Department = new TDropDownBox(p);
    // Typing is off because the text itself is what CollectStaffEntry takes as the department; no
    // key goes into the entry.
    Box_Department->setTextEditable(false);
    Box_Department->setOpensOnDown(true);
    Box_Department->setPlaceholderText(QStringLiteral("下拉选择"));
    Box_Department->setToolTip(QStringLiteral("下拉选择"));
    PlaceEditorBox(Box_Department, "Box_Department", QStringLiteral("部门："), c2, row(2), w);
    Edit_D2 = new TDateBox(p);
    PlaceEditorBox(Edit_D2, "Edit_D2", QStringLiteral("入职日期："), c3, row(2), w);
    Edit_D3 = new TDateBox(p);
    PlaceEditorBox(Edit_D3, "Edit_D3", QStringLiteral("离职日期："), c1, row(3), w);
    Edit9 = MakeEditorBox(p, "Edit9", QStringLiteral("身份证号："), c2, row(3), w, 50);
    Edit10 = MakeEditorBox(p, "Edit10", QStringLiteral("邮编："), c3, row(3), w, 50);
    Edit11 = MakeEditorBox(p, "Edit11", QStringLiteral("地址："), c1, row(4), c2 + w - c1, 50);
    Edit12 = MakeEditorBox(p, "Edit12", QStringLiteral("微信："), c3, row(4), w, 50);
    Edit13 = MakeEditorBox(p, "Edit13", QStringLiteral("邮箱："), c1, row(5), w, 50);
    Edit14 = MakeEditorBox(p, "Edit14", QStringLiteral("QQ："), c2, row(5), w, 50);
    Memo1 = new QPlainTextEdit(p);
    PlaceEditorBox(Memo1, "Memo1", QStringLiteral("备注："), c1, row(6), c3 + w - c1);
    Memo1->setFixedHeight(80);
    Memo1->setTabChangesFocus(true);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        // A plain text box has no length limit of its own.
        const QString text = Memo1->toPlainText();
        if (text.size() <= RemarkMaxLength)
            return;
        // Setting the text raises textChanged again, and that nested call finds 255 characters and
        // returns. It also puts the caret at the start, so the caret is moved back to the end.
        Memo1->setPlainText(text.left(RemarkMaxLength));
        Memo1->moveCursor(QTextCursor::End);
    });

    // The remark starts at 204 and is 80 high, so flags at 300 leave a gap of 16.
    const int flagsY = row(6) + 96;
    CB_GLY = MakeEditorCheckBox(p, "CB_GLY", QStringLiteral("管理员标志"), c1, flagsY);
    CB_SJY = MakeEditorCheckBox(p, "CB_SJY", QStringLiteral("设计员标志"), c1 + 102, flagsY);
    CB_YWY = MakeEditorCheckBox(p, "CB_YWY", QStringLiteral("业务员标志"), c1 + 204, flagsY);
    CB_SKR = MakeEditorCheckBox(p, "CB_SKR", QStringLiteral("收款人标志"), c1 + 306, flagsY);
    CB_FKR = MakeEditorCheckBox(p, "CB_FKR", QStringLiteral("付款人标志"), c1 + 408, flagsY);
    CB_LZ = MakeEditorCheckBox(p, "CB_LZ", QStringLiteral("离职标志"), c1 + 510, flagsY);
    LB_UpdateLog = new QLabel(p);
    LB_UpdateLog->setObjectName(QStringLiteral("LB_UpdateLog"));
    LB_UpdateLog->setGeometry(c1, flagsY + 36, 600, 22);
    LB_UpdateLog->setStyleSheet(QStringLiteral("color: gray;"));
    LB_UpdateLog->hide();

    StringGrid1 = new TRightsGrid(TabSheet2);
    auto *rightsLayout = new QVBoxLayout(TabSheet2);
    rightsLayout->setContentsMargins(2, 2, 2, 2);
    rightsLayout->addWidget(StringGrid1);

    // ---- the right column
    CB_DL = MakeEditorCheckBox(this, "CB_DL", QStringLiteral("登陆标志"), 736, 104);
    QFont bold = CB_DL->font();
    bold.setBold(true);
    CB_DL->setFont(bold);
    CB_DL->setStyleSheet(QStringLiteral("color: red;"));
    AID_Label = new TActivityIndicator(this);
    AID_Label->setObjectName(QStringLiteral("AID_Label"));
    AID_Label->setGeometry(742, 150, 32, 32);
    AID_Label->setActive(false);
    AID_Right = new TActivityIndicator(this);
    AID_Right->setObjectName(QStringLiteral("AID_Right"));
    AID_Right->setGeometry(790, 150, 32, 32);
    AID_Right->setActive(false);
    // height() is already the fixed 521 here, so the three buttons stand at 403, 441 and 479.
    int y = height() - 3 * 38 - 4;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setGeometry(734, y, 100, 30);
        y += 38;
    }

    // ---- the department drop-down
    PL_OneQuery = new QWidget(this);
    PL_OneQuery->setObjectName(QStringLiteral("PL_OneQuery"));
    PL_OneQuery->resize(300, 260);
    PL_OneQuery->hide();
    auto *popupLayout = new QVBoxLayout(PL_OneQuery);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery(PL_OneQuery);
    Frm_AA_OneQuery1->setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
    popupLayout->addWidget(Frm_AA_OneQuery1);
    Box_Department->setPopupControl(PL_OneQuery);
    connect(Box_Department, &TDropDownBox::initPopup, this,
            &TFrm_AA_StaffEdit1::Box_DepartmentPropertiesInitPopup);

    // These 21 boxes serve two orders: the entry chain, and the Tab order, where the page tabs are
    // put in after Edit4 and the flags follow the remark. A new box belongs in this list to be
    // part of both; inserting it among the first four shifts the split below.
    const QList<QWidget *> chain = {Edit1, Edit2, Edit3, Edit4, Edit_D1, Box_Sex, Edit5,
                                    Box_EDU, Edit6, Edit7, Edit8, Box_Department, Edit_D2,
                                    Edit_D3, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Memo1};
    // Tab: the top boxes, the page tabs, the boxes of the first page or the rights grid of the
    // second (the hidden page's widgets are passed over), then the buttons.
    QList<QWidget *> order = chain.mid(0, 4);
    order << PageControl1->tabBar() << chain.mid(4);
    order << CB_GLY << CB_SJY << CB_YWY << CB_SKR << CB_FKR << CB_LZ << StringGrid1 << CB_DL
          << BitBtn1 << BitBtn2 << BitBtn3;
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    SetEntryChain(chain, Edit1, Edit2);
    // Enter in the remark breaks the line.
    Memo1->removeEventFilter(this);
}

void TFrm_AA_StaffEdit1::FillStaffEditor(int mode)
{
    // Every mode but 1 means a new member: RecordId 0 and empty boxes, except that the department
    // comes from the opener and "登陆标志" and "收款人标志" start ticked.
    if (mode != 1) {
        RecordId = 0;
        for (QLineEdit *box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9,
                               Edit10, Edit11, Edit12, Edit13, Edit14})
            box->clear();
        SetComboText(Box_Sex, QString());
        SetComboText(Box_EDU, QString());
        Memo1->clear();
        Box_Department->setText(PresetDepartment);
        for (TDateBox *box : {Edit_D1, Edit_D2, Edit_D3})
            box->setDate({});
        CB_DL->setChecked(true);
        CB_SKR->setChecked(true);
        for (QCheckBox *box : {CB_LZ, CB_SJY, CB_FKR, CB_YWY, CB_GLY})
            box->setChecked(false);
        LB_UpdateLog->hide();
        return;
    }
    // A member that failed to load leaves the boxes as they are.
    if (FDM_Edit1.currentRow() < 0)
        return;
    auto text = [this](const char *field) { return FDM_Edit1.asString(QLatin1String(field)); };
    auto flag = [this](const char *field) { return FDM_Edit1.asBool(QLatin1String(field)); };
    auto date = [this](TDateBox *box, const char *field) {
        const QDate d = FDM_Edit1.asDate(QLatin1String(field));
        if (d.isValid())
            box->setDate(d);
    };
    Edit1->setText(text("name"));
    Edit2->setText(text("namecode"));
    Edit3->setText(text("tablecode"));
    Edit4->setText(text("phone"));
    date(Edit_D1, "birthday");
    SetComboText(Box_Sex, text("sex"));
    Edit5->setText(text("place"));
    SetComboText(Box_EDU, text("education"));
    Edit6->setText(text("professional"));
    Edit7->setText(text("school"));
    Edit8->setText(text("job"));
    Box_Department->setText(text("department_name"));
    date(Edit_D2, "entrydate");
    date(Edit_D3, "leavedate");
    Edit9->setText(text("idcard"));
    Edit10->setText(text("zip"));
    Edit11->setText(text("adr"));
    Edit12->setText(text("wxcode"));
    Edit13->setText(text("e_mail"));
    Edit14->setText(text("qq"));
    Memo1->setPlainText(text("remark"));
    CB_GLY->setChecked(flag("gly_flag"));
    CB_SJY->setChecked(flag("sjy_flag"));
    CB_YWY->setChecked(flag("ywy_flag"));
    CB_SKR->setChecked(flag("sk_flag"));
    CB_FKR->setChecked(flag("fk_flag"));
    // The field useflag is true for a member who has left, not for one in use; CollectStaffEntry
    // takes it from the same check box.
    CB_LZ->setChecked(flag("useflag"));
    CB_DL->setChecked(flag("loginflag"));
    LB_UpdateLog->setText(text("updateop") + UpdateLogJoinText + text("updatetime"));
    LB_UpdateLog->show();
}

// Reads widgets, so it belongs in the window thread. The texts go in as typed, without trimming.
// Each field must come from the box that FillStaffEditor fills from it, or a change would store
// one box's text under another's name.
StaffEntry TFrm_AA_StaffEdit1::CollectStaffEntry() const
{
    StaffEntry e;
    e.name = Edit1->text();
    e.namecode = Edit2->text();
    e.tablecode = Edit3->text();
    e.phone = Edit4->text();
    e.birthday = Edit_D1->date();
    e.sex = Box_Sex->currentText();
    e.place = Edit5->text();
    e.education = Box_EDU->currentText();
    e.professional = Edit6->text();
    e.school = Edit7->text();
    e.job = Edit8->text();
    e.department = Box_Department->text();
    e.entrydate = Edit_D2->date();
    e.leavedate = Edit_D3->date();
    e.idcard = Edit9->text();
    e.zip = Edit10->text();
    e.adr = Edit11->text();
    e.wxcode = Edit12->text();
    e.e_mail = Edit13->text();
    e.qq = Edit14->text();
    e.remark = Memo1->toPlainText();
    e.useflag = CB_LZ->isChecked();
    e.loginflag = CB_DL->isChecked();
    e.sjy_flag = CB_SJY->isChecked();
    e.sk_flag = CB_SKR->isChecked();
    e.fk_flag = CB_FKR->isChecked();
    e.ywy_flag = CB_YWY->isChecked();
    e.gly_flag = CB_GLY->isChecked();
    return e;
}

// The state of the form as a flat list in a fixed order: 21 texts, 7 flags as "0" or "1" and the
// number of rights marks. Two calls on an unchanged form give equal lists. A field added to
// StaffEntry has to be added here too, or a change to it would not show in the list.
QStringList TFrm_AA_StaffEdit1::TypedTexts() const
{
    const StaffEntry e = CollectStaffEntry();
    auto date = [](const QDate &d) { return d.toString(Qt::ISODate); };
    QStringList texts = {e.name, e.namecode, e.tablecode, e.phone, date(e.birthday), e.sex, e.place,
                         e.education, e.professional, e.school, e.job, e.department,
                         date(e.entrydate), date(e.leavedate), e.idcard, e.zip, e.adr, e.wxcode,
                         e.e_mail, e.qq, e.remark};
    for (bool flag : {e.useflag, e.loginflag, e.sjy_flag, e.sk_flag, e.fk_flag, e.ywy_flag, e.gly_flag})
        texts << QString::number(flag);
    // A save clears the rights' marks: a mark is work the next save would store.
    texts << QString::number(StringGrid1->Rights->CountRightsGridChanges());
    return texts;
}

QString TFrm_AA_StaffEdit1::EmptyNameText() const
{
    return StaffNameEmptyText;
}

bool TFrm_AA_StaffEdit1::CheckSave()
{
    // Blanks alone count as empty.
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfoBox(StaffNameEmptyText, this, Edit1);
        return false;
    }
    // Only this action insists on the number: a new member may leave it empty and get one on
    // saving, as the box's tooltip tells the operator.
    if (SaveAction == SaveActionKind::UpdateAndClose && Edit3->text().trimmed().isEmpty()) {
        ShowInfoBox(StaffCodeEmptyText, this, Edit3);
        return false;
    }
    return true;
}

// Takes what the save needs from the widgets now, so the returned work reads no box and later
// typing cannot slip into it. The entry is a copy, but rights is a bare pointer to the model of
// StringGrid1, so the editor must live until the work has ended.
TMasterDataEdit::SaveWork TFrm_AA_StaffEdit1::MakeSaveWork(int saveAction, int recordId)
{
    const StaffEntry entry = CollectStaffEntry();
    const bool mayGrant = HasRight(GrantRightsRight);
    TRightsGridModel *rights = StringGrid1->Rights;
    return [entry, saveAction, recordId, rights, mayGrant](MemTable *edit) {
        return SaveStaffRecord(entry, saveAction, recordId, rights, mayGrant, edit);
    };
}

void TFrm_AA_StaffEdit1::showEvent(QShowEvent *event)
{
    const bool first = !m_started;
    // Set before the base handler runs, so a further show event arriving meanwhile does not count
    // as the first.
    m_started = true;
    if (first) {
        // The levels must be in the list before the member's values go in: clear() and the
        // automatic selection of the first added item would replace a text that FillStaffEditor
        // had set.
        Box_EDU->clear();
        Box_EDU->addItems(EducationLevels());
    }
    // Buttons by rights, the member's key and its load behind the wait window.
    TMasterDataEdit::showEvent(event);
    if (!first)
        return;
    // Started after the base handler because the rights load takes RecordId, which has to be
    // settled by then.
    StartStaffRightsLoad();
    StartStaffLabelLoad();
    const bool mayGrant = HasRight(GrantRightsRight);
    // Without the right to grant, the administrator flag is shown but cannot be changed and the
    // rights page is hidden; the rights load above runs all the same.
    CB_GLY->setEnabled(mayGrant);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), mayGrant);
}

void TFrm_AA_StaffEdit1::StartStaffRightsLoad()
{
    StringGrid1->StartStaffRightsLoad(RecordId, AID_Right);
}

void TFrm_AA_StaffEdit1::StartStaffLabelLoad()
{
    RunWorker(this, [this] {
        WorkBehindIndicator(AID_Label, [this] {
            // The captions are read in the worker and applied in SyncStep, which uses labels by
            // reference and so must finish before the block is left. Only Panel1 and TabSheet1 are
            // gone through; CB_DL belongs to the window itself and is not reached.
            const GridColumnSet labels = LoadLabelConfig(StaffGridName);
            SyncStep([&] {
                ApplyLabelCaptions(Panel1, labels);
                ApplyLabelCaptions(TabSheet1, labels);
            });
        });
    });
}

void TFrm_AA_StaffEdit1::Edit9Exit()
{
    // An empty answer leaves the birthday as it is. Any other replaces it, even one typed by hand:
    // "1990-05-17" sets 17 May 1990. The format below must match the text returned here, or
    // fromString gives an invalid date.
    const QString birth = BirthDateFromIdNumber(Edit9->text().trimmed());
    if (!birth.isEmpty())
        Edit_D1->setDate(QDate::fromString(birth, QStringLiteral("yyyy-MM-dd")));
}

void TFrm_AA_StaffEdit1::Box_DepartmentPropertiesInitPopup()
{
    // Cell mode 0 is box mode, so the line arguments are empty and the pick puts the name into the
    // box's text and departmentid into its tag.
    PrepareOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, nullptr, QString(), PL_OneQuery,
                    Box_Department, QStringLiteral("aa_department"), QStringLiteral("departmentid"),
                    QStringLiteral("*"), QStringLiteral("departmentid"), QString());
}

bool TFrm_AA_StaffEdit1::eventFilter(QObject *watched, QEvent *event)
{
    // The event is looked at but not consumed; the base handler still needs it, for instance to
    // move on to the next box.
    if (watched == Edit9 && LeavesTheBox(event))
        Edit9Exit();
    return TMasterDataEdit::eventFilter(watched, event);
}

void OpenStaffEditor(const EditorRequest &request)
{
    auto *editor = new TFrm_AA_StaffEdit1(request.parent);
    editor->ApplyRequest(request);
    // Has to be set before exec(), as FillStaffEditor reads it for a new member when the form is
    // filled.
    editor->PresetDepartment = request.presetDepartment;
    editor->exec();
    // exec() returns once the window has closed. Freed here, the editor does not pile up under its
    // parent with each opening.
    delete editor;
}
