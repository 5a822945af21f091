/*
 * Shapes the document list for sales orders and starts the copy of a saved one. The list runs on
 * the same selects as the sales editor; the copy passes its source through two shared ids that are
 * set before the main window is asked to open the order.
 */
#include "sales/SS_SaleQuery1.h"

#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shell/Main.h"

DocumentListKind SaleQueryKind()
{
    DocumentListKind listKind = OrderListKind(QStringLiteral("按客户资料查询"), QStringLiteral("按收款方式查询"));
    listKind.billKind = 0;
    PagedListSetup &list = listKind.list;
    list.caption = SaleQueryCaption;
    list.gridName = QStringLiteral("业务查询主项");
    list.from = SaleSelectFrom;
    list.fields = SaleSelectFields;
    list.table = QStringLiteral("ss_sale");
    list.keyField = QStringLiteral("saleid");
    list.order = QStringLiteral("saleid desc");
    listKind.linesFrom = SaleLineSelectFrom;
    listKind.linesFields = SaleLineSelectFields;
    // The lines are tied to an order by the header's key, not by their own saledetailid.
    listKind.linesKey = QStringLiteral("saleid");
    listKind.linesGridName = QStringLiteral("业务查询明细1");
    listKind.printKind = 0;
    listKind.rights = MasterRights{QStringLiteral("015"), SaleQueryCaption, StaffRightsPath};
    listKind.chargeRights = MasterRights{QStringLiteral("018"), QStringLiteral("业务收款"), StaffRightsPath};
    listKind.listGrid = &SaleListGrid;
    return listKind;
}

TFrm_SS_SaleQuery1::TFrm_SS_SaleQuery1(QWidget *owner)
    : TDocumentList(SaleQueryKind(), owner)
{
    setObjectName(QStringLiteral("Frm_SS_SaleQuery1"));
}

void TFrm_SS_SaleQuery1::CopyCommand()
{
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    // Without the right the main window refuses, and no copy may wait for a later new order.
    if (HasRight(NewSaleRight)) {
        CopySourceHeaderId = FocusedBillId();
        CopySourceLinesId = CopySourceHeaderId;
    }
    // Called without the right too, with the ids left as they were, so that the refusal comes from
    // the main window.
    if (TFrm_Main *main = TFrm_Main::instance())
        main->OpenSaleBillForCopy(false);
}
