/*
 * Sets up the unit list's table, order and columns, and hands the base a unit editor when one is
 * needed. The window takes its size from the work area on first show, and the minimum is applied
 * again after every resize.
 */
#include "organisation/AA_UnitList.h"

#include "organisation/AA_UnitEdit1.h"
#include "organisation/Units.h"
#include "platform/grid/GridView.h"
#include "shell/ChildWindow.h"

TFrm_AA_UnitList::TFrm_AA_UnitList(QWidget *owner)
    : TMasterDataList(UnitRights, owner)
{
    setObjectName(QStringLiteral("Frm_AA_UnitList"));
    setWindowTitle(QStringLiteral("计量单位"));
    resize(972, 547);
    TableName = UnitTable;
    KeyFieldName = UnitKey;
    ListOrder = QStringLiteral("defaultflag asc,name asc");
    // True for each row, so the units are not narrowed by kind.
    KindCondition = QStringLiteral("1=1");

    cxGDBTV_M->setColumns({
        ListColumn("name", QStringLiteral("名称")),
        ListColumn("namecode", QStringLiteral("助记码")),
        ListColumn("calcformula", QStringLiteral("金额计算公式"), GridEditorKind::Text, 160),
        ListColumn("remark", QStringLiteral("备注")),
        ListColumn("defaultflag", QStringLiteral("默认标志"), GridEditorKind::CheckBox),
        ListColumn("useflag", QStringLiteral("停用标志"), GridEditorKind::CheckBox),
    });
    cxGDBTV_M->setToolTip(GridHintText);
}

void TFrm_AA_UnitList::showEvent(QShowEvent *event)
{
    // A window can be shown again after being hidden; the flag keeps a size the user has chosen
    // since.
    if (!m_sized) {
        m_sized = true;
        SizeFormToWorkArea(this);
    }
    TMasterDataList::showEvent(event);
}

void TFrm_AA_UnitList::resizeEvent(QResizeEvent *event)
{
    TMasterDataList::resizeEvent(event);
    EnforceMinFormSize(this);
}

TMasterDataEdit *TFrm_AA_UnitList::MakeItemEditor()
{
    return new TFrm_AA_UnitEdit1(this);
}
