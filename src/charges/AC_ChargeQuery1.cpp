#include "charges/AC_ChargeQuery1.h"

#include "frames/OrderHosts.h"
#include "platform/grid/GridView.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"

#include <QTimer>
#include <QTreeView>

DocumentListKind ChargeQuery1Kind(int side)
{
    const bool sales = side == 0;
    DocumentListKind listKind = DatedListKind();
    listKind.billKind = sales ? 0 : 1;
    PagedListSetup &list = listKind.list;
    list.caption = sales ? QStringLiteral("业务收款") : QStringLiteral("外协付款");
    list.gridName = sales ? QStringLiteral("业务收款主项") : QStringLiteral("外协付款主项");
    list.from = sales ? SaleSelectFrom : OutSelectFrom;
    list.fields = sales ? SaleSelectFields : OutSelectFields;
    list.table = sales ? QStringLiteral("ss_sale") : QStringLiteral("ot_out");
    list.keyField = sales ? QStringLiteral("saleid") : QStringLiteral("outid");
    list.order = list.keyField + QStringLiteral(" desc");
    list.searchItems = DocumentSearchModes(OrderFuzzyFields);
    list.searchItems += QList<ListSearchItem>{SearchOverFields(QStringLiteral("按单据备注查询"), {QStringLiteral("a.m_remark")}),
                                          SearchOverFields(ShowAllSearchItem, {})};
    list.stateRadios = false;
    list.deleteRows = false;
    // The first row is focused and ticked after a row refresh, not after a page load.
    list.pageLoadWait = ListWaitMode::Action;
    listKind.rowRefreshWait = ListWaitMode::Load;
    // 新增 opens the receipt or payment, 导出 exports: the side's rights ("01018xx", "01019xx").
    const MasterRights sideRights{sales ? QStringLiteral("018") : QStringLiteral("019"),
                                  sales ? QStringLiteral("业务收款") : QStringLiteral("业务付款"), StaffRightsPath};
    list.rights = sideRights;
    listKind.chargeRights = sideRights;
    listKind.fixedCondition = OpenBalanceCondition;
    listKind.stateOperations = {};
    listKind.printing = false;
    listKind.copyRows = false;
    listKind.operationLog = false;
    listKind.payCaption = list.caption;
    listKind.editCaption = QStringLiteral("业务明细");
    listKind.listGrid = &ChargeQuery1Grid;
    return listKind;
}

TFrm_AC_ChargeQuery1::TFrm_AC_ChargeQuery1(QWidget *owner)
    : TDocumentList(ChargeQuery1Kind(ChargeQueryKind), owner), QueryKind(ChargeQueryKind == 0 ? 0 : 1)
{
    setObjectName(QStringLiteral("Frm_AC_ChargeQuery1"));
}

void TFrm_AC_ChargeQuery1::ShowWait(bool show, const QString &text, int followUp)
{
    TDocumentList::ShowWait(show, text, followUp);
    // Opened, the keys start in the list so Down and Enter work at once; later the focus
    // stays where the operator put it.
    if (show || m_listFocused)
        return;
    m_listFocused = true;
    // The wait may still hold the window disabled: the focus goes once it is handed back.
    QWidget *view = cxGDBTV_M->treeView();
    QTimer::singleShot(0, view, [view] {
        if (view->isEnabled() && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
    });
}

void TFrm_AC_ChargeQuery1::N8Click()
{
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    {
        TFrm_AA_ModalEdit1 editor(this);
        editor.BillId = FocusedBillId();
        editor.BillKind = QueryKind;
        editor.LockState = 1;
        editor.exec();
    }
    activateWindow();
}
