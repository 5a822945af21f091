#include "organisation/Clt_DepartmentList.h"

#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Departments.h"
#include "platform/GridView.h"

TFrm_Clt_DepartmentList::TFrm_Clt_DepartmentList(QWidget *owner)
    : TMasterDataList({QStringLiteral("003"), QStringLiteral("部门目录")}, owner)
{
    setObjectName(QStringLiteral("Frm_Clt_DepartmentList"));
    setWindowTitle(QStringLiteral("部门目录"));
    resize(734, 551);
    TableName = DepartmentTable;
    KeyFieldName = DepartmentKey;
    ListOrder = QStringLiteral("name asc");

    auto column = [](const char *field, const QString &caption,
                     GridEditorKind kind = GridEditorKind::Text) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.caption = caption;
        c.kind = kind;
        c.readOnly = true;
        c.width = 110;
        return c;
    };
    cxGDBTV_M->setColumns({
        column("name", QStringLiteral("名称")),
        column("namecode", QStringLiteral("助记码")),
        column("controller", QStringLiteral("负责人")),
        column("billmark", QStringLiteral("单据代号")),
        column("remark", QStringLiteral("备注")),
        column("useflag", QStringLiteral("停用标志"), GridEditorKind::CheckBox),
    });
}

TMasterDataEdit *TFrm_Clt_DepartmentList::MakeItemEditor()
{
    return new TFrm_Clt_DepartmentEdit1(this);
}
