/*
 * Builds the department dialog and moves its six values between the widgets and the shared load
 * and save code of TMasterDataEdit. The constructor names the table and key and lays out the
 * boxes, FillDepartmentEditor writes a grid row into them, and CollectRecord reads them back as a
 * MasterRecord. OpenDepartmentEditor runs the dialog once for a caller, with the request applied
 * before it is shown.
 */
#include "organisation/Clt_DepartmentEdit1.h"

#include "organisation/Departments.h"
#include "shared/EditorOpeners.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TFrm_Clt_DepartmentEdit1::TFrm_Clt_DepartmentEdit1(QWidget *owner)
    : TMasterDataEdit(DepartmentRights, owner)
{
    setObjectName(QStringLiteral("Frm_Clt_DepartmentEdit1"));
    setWindowTitle(QStringLiteral("部门资料"));
    setFixedSize(347, 336);
    TableName = DepartmentTable;
    KeyFieldName = DepartmentKey;
    Edit1 = MakeEditorBox(this, "Edit1", QStringLiteral("名称："), 92, 20, 230, 200);
    Edit5 = MakeEditorBox(this, "Edit5", QStringLiteral("助记码："), 92, 56, 230, 200);
    Edit2 = MakeEditorBox(this, "Edit2", QStringLiteral("负责人："), 92, 92, 230, 50);
    Edit4 = MakeEditorBox(this, "Edit4", QStringLiteral("单据代号："), 92, 128, 230, 10);
    Edit3 = MakeEditorBox(this, "Edit3", QStringLiteral("备注："), 92, 164, 230, 255);
    CheckBox1 = MakeEditorCheckBox(this, "CheckBox1", QStringLiteral("停用标志"), 92, 200);
    PlaceButtons(290);
    QWidget *order[] = {Edit1, Edit5, Edit2, Edit4, Edit3, CheckBox1, BitBtn1, BitBtn2, BitBtn3};
    // Nine widgets make eight pairs; testing i + 1 keeps order[i + 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    SetEntryChain({Edit1, Edit5, Edit2, Edit4, Edit3}, Edit1, Edit5);
}

void TFrm_Clt_DepartmentEdit1::FillDepartmentEditor(int mode)
{
    // Only mode 1 with a current row in FDM_Edit1 copies values; otherwise the boxes are emptied
    // and the check box cleared, so nothing of an earlier record remains.
    const bool fill = mode == 1 && FDM_Edit1.currentRow() >= 0;
    auto text = [&](const char *field) {
        return fill ? FDM_Edit1.asString(QLatin1String(field)) : QString();
    };
    Edit1->setText(text("name"));
    Edit5->setText(text("namecode"));
    Edit2->setText(text("controller"));
    Edit4->setText(text("billmark"));
    Edit3->setText(text("remark"));
    CheckBox1->setChecked(fill && FDM_Edit1.asInt(QStringLiteral("useflag")) == 1);
}

MasterRecord TFrm_Clt_DepartmentEdit1::CollectRecord() const
{
    DepartmentEntry e;
    e.name = Edit1->text();
    e.code = Edit5->text();
    e.controller = Edit2->text();
    e.billmark = Edit4->text();
    e.remark = Edit3->text();
    e.stopped = CheckBox1->isChecked();
    return DepartmentRecord(e);
}

QString TFrm_Clt_DepartmentEdit1::EmptyNameText() const
{
    return QStringLiteral("名称不能为空，请重新输入！");
}

void OpenDepartmentEditor(const EditorRequest &request)
{
    auto *editor = new TFrm_Clt_DepartmentEdit1(request.parent);
    editor->ApplyRequest(request);
    // exec() returns once the dialog is closed, so the delete frees it at once instead of leaving
    // it to the parent.
    editor->exec();
    delete editor;
}
