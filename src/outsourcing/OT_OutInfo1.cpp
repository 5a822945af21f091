#include "outsourcing/OT_OutInfo1.h"

#include "outsourcing/OT_OutDetail1.h"
#include "platform/DropDownBox.h"
#include "platform/FocusReturn.h"
#include "platform/grid/GridView.h"

#include "frames/DocumentGrids.h"
#include "frames/OrderHosts.h"
#include "shared/EditorOpeners.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QTreeView>

OrderEditorValues OutsourcingEditorValues()
{
    OrderEditorValues v;
    v.kind = 1;
    v.title = QStringLiteral("外协单");
    v.partyCaption = QStringLiteral("外协名称：");
    v.advanceCaption = QStringLiteral("预付金额：");
    v.chargeCaption = QStringLiteral("付款方式：");
    v.linesFromCaption = QStringLiteral("待外协明细");
    v.labelSet = QStringLiteral("外协查询主项");
    v.lineColumnSet = QStringLiteral("外协查询明细1");
    v.lineGrid = &OutLineGrid;
    v.numberingRule = 6;
    v.printKind = 1;
    v.printRight = QStringLiteral("0101607");
    v.headerFrom = OutSelectFrom;
    // The supplier's discount and price rule, which the shared field list leaves out, so that a
    // loaded order prices its new lines for its own supplier.
    v.headerFields = OutSelectFields + QStringLiteral(",b.disc as by_disc,b.useprice as by_useprice");
    v.keyField = QStringLiteral("outid");
    v.lineFrom = OutLineSelectFrom;
    v.lineFields = OutLineSelectFields;
    v.lineKeyField = QStringLiteral("outdetailid");
    v.partyCondition = QStringLiteral("providerflag=1");
    v.side = PriceSide::Outsourcing;
    v.masterTable = QStringLiteral("ot_out");
    v.lineTable = QStringLiteral("ot_outdetail");
    v.rightModule = QStringLiteral("外协开单");
    v.newRight = QStringLiteral("0101603");
    v.editRight = QStringLiteral("0101604");
    v.auditRight = QStringLiteral("0101608");
    v.hasDesigner = false;
    v.copiesOrders = false;
    // Not "1=1": the product cell prices from the supplier's price list.
    v.goodsCondition = QString();
    return v;
}

TFrm_OT_OutInfo1::TFrm_OT_OutInfo1(QWidget *owner)
    : TOrderEditor(OutsourcingEditorValues(), owner)
{
    setObjectName(QStringLiteral("Frm_OT_OutInfo1"));
}

void TFrm_OT_OutInfo1::SpdBillCntClick()
{
    if (!RequireParty())
        return;
    TFrm_OT_OutDetail1 picker(this);
    picker.CompanyId = int(Box_Company->tag());
    picker.HostGrid = cxGDBTV_D1;
    picker.HostTable = &FDM_Detail1;
    picker.exec();
    // The keyboard comes back to the lines (the grid's rows, not the frame around them), also
    // once a window manager has handed the window back with its old focus.
    ReturnFocusTo(cxGDBTV_D1->treeView());
}

void RegisterOutsourcingOpeners()
{
    RegisterOrderHostOpeners();
    RegisterOrderEditor(1, [](QWidget *host) -> TOrderEditor * { return new TFrm_OT_OutInfo1(host); });
}
