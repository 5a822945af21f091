/*
 * Describes the outsourcing list to the document-list frame: it starts from the shared order-list
 * values, overwrites those that differ and hands the result to the frame's constructor, which
 * leaves the window itself only its object name.
 */
#include "outsourcing/OT_OutQuery1.h"

#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"

DocumentListKind OutQueryKind()
{
    DocumentListKind listKind = OrderListKind(QStringLiteral("按外协资料查询"), QStringLiteral("按付款方式查询"));
    listKind.billKind = int(BillKind::Outsourcing);
    // This must stay a reference; assignments to a copy would not reach the returned value.
    PagedListSetup &list = listKind.list;
    list.caption = OutQueryCaption;
    list.gridName = QStringLiteral("外协查询主项");
    list.from = OutSelectFrom;
    list.fields = OutSelectFields;
    list.table = QStringLiteral("ot_out");
    list.keyField = QStringLiteral("outid");
    list.order = QStringLiteral("outid desc");
    listKind.linesFrom = OutLineSelectFrom;
    listKind.linesFields = OutLineSelectFields;
    // The lines are keyed by the outid of their order, not by their own outdetailid, which the
    // order editor uses as its line key.
    listKind.linesKey = QStringLiteral("outid");
    listKind.linesGridName = QStringLiteral("外协查询明细1");
    listKind.printKind = 1;
    listKind.rights = MasterRights{QStringLiteral("017"), OutQueryCaption, StaffRightsPath};
    // The payment's refusal names the payment window's rights, 业务付款.
    listKind.chargeRights = MasterRights{QStringLiteral("019"), QStringLiteral("业务付款"), StaffRightsPath};
    listKind.payCaption = QStringLiteral("外协付款");
    listKind.linesCaption = QStringLiteral("外协明细");
    listKind.copyRows = false;
    listKind.listGrid = &OutListGrid;
    return listKind;
}

TFrm_OT_OutQuery1::TFrm_OT_OutQuery1(QWidget *owner)
    : TDocumentList(OutQueryKind(), owner)
{
    setObjectName(QStringLiteral("Frm_OT_OutQuery1"));
}
