/*
 * Sets up the department list by giving TMasterDataList its table, key, sort order and columns,
 * and supplies the editor that goes with it; loading and deleting are inherited.
 */
#include "organisation/Clt_DepartmentList.h"

#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Departments.h"
#include "platform/grid/GridView.h"

TFrm_Clt_DepartmentList::TFrm_Clt_DepartmentList(QWidget *owner)
    : TMasterDataList(DepartmentRights, owner)
{
    setObjectName(QStringLiteral("Frm_Clt_DepartmentList"));
    setWindowTitle(QStringLiteral("部门目录"));
    resize(734, 551);
    TableName = DepartmentTable;
    KeyFieldName = DepartmentKey;
    ListOrder = QStringLiteral("name asc");

    // useflag is shown as a check box; the editor takes the value 1 of that field as stopped.
    cxGDBTV_M->setColumns({
        ListColumn("name", QStringLiteral("名称")),
        ListColumn("namecode", QStringLiteral("助记码")),
        ListColumn("controller", QStringLiteral("负责人")),
        ListColumn("billmark", QStringLiteral("单据代号")),
        ListColumn("remark", QStringLiteral("备注")),
        ListColumn("useflag", QStringLiteral("停用标志"), GridEditorKind::CheckBox),
    });
}

TMasterDataEdit *TFrm_Clt_DepartmentList::MakeItemEditor()
{
    return new TFrm_Clt_DepartmentEdit1(this);
}
