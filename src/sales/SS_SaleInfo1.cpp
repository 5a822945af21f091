/*
 * Supplies what turns the shared order editor into the one for sales orders. One record carries
 * captions, selects, tables, keys and rights to the base constructor, the file dialog writes into
 * that editor's own line grid and table, and registration ties the class to document kind 0.
 */
#include "sales/SS_SaleInfo1.h"

#include "frames/DocumentGrids.h"
#include "frames/OrderHosts.h"
#include "platform/DropDownBox.h"
#include "sales/Clt_SS_FileInfo1.h"
#include "shared/KVZ63Clt.h"

#include <QLineEdit>

OrderEditorValues SalesEditorValues()
{
    OrderEditorValues v;
    v.kind = 0;
    v.title = QStringLiteral("业务单");
    v.partyCaption = QStringLiteral("客户名称：");
    v.advanceCaption = QStringLiteral("预收金额：");
    v.chargeCaption = QStringLiteral("收款方式：");
    v.linesFromCaption = QStringLiteral("文件开单");
    v.labelSet = QStringLiteral("业务查询主项");
    v.lineColumnSet = QStringLiteral("业务查询明细1");
    v.lineGrid = &SaleLineGrid;
    v.numberingRule = 4;
    v.printKind = 0;
    v.printRight = QStringLiteral("0101407");
    v.headerFrom = SaleSelectFrom;
    v.headerFields = SaleSelectFields;
    v.keyField = QStringLiteral("saleid");
    v.lineFrom = SaleLineSelectFrom;
    v.lineFields = SaleLineSelectFields;
    v.lineKeyField = QStringLiteral("saledetailid");
    v.partyCondition = QStringLiteral("customerflag=1");
    v.side = PriceSide::Sales;
    v.masterTable = QStringLiteral("ss_sale");
    v.lineTable = QStringLiteral("ss_saledetail");
    v.rightModule = QStringLiteral("业务开单");
    v.newRight = QStringLiteral("0101403");
    v.editRight = QStringLiteral("0101404");
    v.auditRight = QStringLiteral("0101408");
    v.goodsCondition = QStringLiteral("1=1");
    v.hasDesigner = true;
    v.copiesOrders = true;
    return v;
}

TFrm_SS_SaleInfo1::TFrm_SS_SaleInfo1(QWidget *owner)
    : TOrderEditor(SalesEditorValues(), owner)
{
    setObjectName(QStringLiteral("Frm_SS_SaleInfo1"));
}

// The party check comes first because the dialog takes its company from the tag of Box_Company.
// The dialog holds pointers to this editor's grid and line table; exec() returns only once it is
// closed, so they outlive it.
void TFrm_SS_SaleInfo1::SpdBillCntClick()
{
    if (!RequireParty())
        return;
    TFrm_Clt_SS_FileInfo1 dialog(this);
    dialog.CompanyId = int(Box_Company->tag());
    dialog.HostGrid = cxGDBTV_D1;
    dialog.HostTable = &FDM_Detail1;
    dialog.Party = Party;
    dialog.exec();
}

void RegisterSalesOpeners()
{
    RegisterOrderHostOpeners();
    // The 0 here must equal the kind set in SalesEditorValues.
    RegisterOrderEditor(0, [](QWidget *host) -> TOrderEditor * { return new TFrm_SS_SaleInfo1(host); });
}
