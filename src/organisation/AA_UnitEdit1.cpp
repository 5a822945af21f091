/*
 * Lays out the unit editor, fills its boxes from the loaded record and collects them again for
 * saving. The formula box takes no typing: a click, Space, F4 or the button beside its label all
 * end in SpeedButton3Click, which runs the formula editor and takes over a confirmed text. An
 * empty formula is replaced by the default in PrepareSave, which has to run before CollectRecord
 * reads the boxes.
 */
#include "organisation/AA_UnitEdit1.h"

#include "organisation/AA_CalcformulaEdit1.h"
#include "organisation/Units.h"
#include "shared/EditorOpeners.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <memory>

TFrm_AA_UnitEdit1::TFrm_AA_UnitEdit1(QWidget *owner)
    : TMasterDataEdit(UnitRights, owner)
{
    setObjectName(QStringLiteral("Frm_AA_UnitEdit1"));
    setWindowTitle(QStringLiteral("计量单位资料"));
    setFixedSize(347, 336);
    TableName = UnitTable;
    KeyFieldName = UnitKey;
    Edit1 = MakeEditorBox(this, "Edit1", QStringLiteral("名称："), 92, 20, 230, 200);
    Edit5 = MakeEditorBox(this, "Edit5", QStringLiteral("助记码："), 92, 56, 230, 200);
    QLabel *formulaLabel = nullptr;
    Edit2 = MakeEditorBox(this, "Edit2", QStringLiteral("金额计算公式："), 92, 118, 230, 32767,
                          &formulaLabel);
    // The formula row departs from the other rows: its label stands above the box instead of
    // beside it, ending at 92 + 22 = 114, and the box starts at 118. Widened to 310 from x 12, the
    // box still ends at 322, like the others at 92 + 230 and the button at 222 + 100.
    formulaLabel->setGeometry(12, 92, 100, 22);
    formulaLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Edit2->setReadOnly(true);
    Edit2->setToolTip(QStringLiteral("点击编辑计算公式"));
    Edit2->setPlaceholderText(QStringLiteral("点击编辑计算公式"));
    Edit2->setGeometry(12, 118, 310, 22);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("编辑计算公式"));
    // Reached by Tab after the formula box; Enter or Space opens the formula editor.
    SpeedButton3->setFocusPolicy(Qt::TabFocus);
    SpeedButton3->setGeometry(222, 92, 100, 22);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrm_AA_UnitEdit1::SpeedButton3Click);
    Edit3 = MakeEditorBox(this, "Edit3", QStringLiteral("备注："), 92, 156, 230, 255);
    CheckBox2 = MakeEditorCheckBox(this, "CheckBox2", QStringLiteral("默认标志"), 92, 196);
    CheckBox1 = MakeEditorCheckBox(this, "CheckBox1", QStringLiteral("停用标志"), 200, 196);
    PlaceButtons(290);
    // The chain is set pair by pair, so a new control has to be put in this array at its place on
    // the form.
    QWidget *order[] = {Edit1, Edit5, Edit2, SpeedButton3, Edit3, CheckBox2, CheckBox1, BitBtn1, BitBtn2, BitBtn3};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    SetEntryChain({Edit1, Edit5, Edit2, Edit3}, Edit1, Edit5);
    Edit2->installEventFilter(this);
}

void TFrm_AA_UnitEdit1::FillUnitEditor(int mode)
{
    // Without a loaded row, or in another mode than 1, the boxes are blanked and the formula
    // starts as the default. The check boxes test this flag first, so no field is read when there
    // is no row.
    const bool fill = mode == 1 && FDM_Edit1.currentRow() >= 0;
    auto text = [&](const char *field) {
        return fill ? FDM_Edit1.asString(QLatin1String(field)) : QString();
    };
    Edit1->setText(text("name"));
    Edit5->setText(text("namecode"));
    Edit2->setText(fill ? text("calcformula") : DefaultCalcFormula);
    Edit3->setText(text("remark"));
    CheckBox2->setChecked(fill && FDM_Edit1.asInt(QStringLiteral("defaultflag")) == 1);
    // useflag counts the opposite way to its name: 1 means the unit is stopped.
    CheckBox1->setChecked(fill && FDM_Edit1.asInt(QStringLiteral("useflag")) == 1);
}

void TFrm_AA_UnitEdit1::SpeedButton3Click()
{
    auto editor = std::make_unique<TFrm_AA_CalcformulaEdit1>(this);
    editor->setFormula(Edit2->text());
    editor->exec();
    // A cancelled editor leaves the box as it was. A confirmed formula of blanks is trimmed to
    // nothing here and becomes the default in PrepareSave.
    if (editor->Accepted)
        Edit2->setText(editor->formula().trimmed());
    editor.reset();
    activateWindow();
    Edit2->setFocus();
}

void TFrm_AA_UnitEdit1::PrepareSave()
{
    if (Edit2->text().isEmpty())
        Edit2->setText(DefaultCalcFormula);
}

MasterRecord TFrm_AA_UnitEdit1::CollectRecord() const
{
    UnitEntry e;
    e.name = Edit1->text();
    e.code = Edit5->text();
    e.formula = Edit2->text();
    e.remark = Edit3->text();
    e.isDefault = CheckBox2->isChecked();
    e.stopped = CheckBox1->isChecked();
    return UnitRecord(e);
}

QString TFrm_AA_UnitEdit1::EmptyNameText() const
{
    return QStringLiteral("名称不能为空，请重新输入！");
}

bool TFrm_AA_UnitEdit1::eventFilter(QObject *watched, QEvent *event)
{
    // The box says "点击编辑计算公式": a click on it opens the formula editor.
    if (watched == Edit2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        SpeedButton3Click();
        return true;
    }
    // From the keyboard: Space or F4 (Enter moves on along the chain).
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift is let through, but Ctrl and Alt are not, so Alt+F4 keeps its usual meaning of
        // closing the window.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_F4)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            SpeedButton3Click();
            return true;
        }
    }
    return TMasterDataEdit::eventFilter(watched, event);
}

void OpenUnitEditor(const EditorRequest &request)
{
    auto *editor = new TFrm_AA_UnitEdit1(request.parent);
    editor->ApplyRequest(request);
    editor->exec();
    // The parent would otherwise keep the closed editor until it is destroyed itself.
    delete editor;
}
