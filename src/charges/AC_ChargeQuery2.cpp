/*
 * Describes the list of receipts, payments and vouchers to the shared list frame and opens the
 * focused row for editing. ChargeQuery2Kind gathers columns, searches, filters, rights and
 * operations in one value, which the constructor hands to TDocumentList. N8Click then works on the
 * focused row of FDM_Master1: it picks one of two editors by what the row refers to and starts a
 * row refresh if the editor reports success.
 */
#include "charges/AC_ChargeQuery2.h"

#include "documents/PrintKinds.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"

DocumentListKind ChargeQuery2Kind()
{
    DocumentListKind listKind = DatedListKind();
    listKind.billKind = int(BillKind::Charge);
    PagedListSetup &list = listKind.list;
    list.caption = ChargeQuery2Caption;
    list.gridName = QStringLiteral("收付款查询主项");
    list.from = ChargeSelectFrom;
    list.fields = ChargeSelectFields;
    list.table = QStringLiteral("ac_charge");
    list.keyField = QStringLiteral("chargeid");
    list.order = QStringLiteral("chargeid desc");
    // 模糊查询 also finds the order a receipt or payment was taken against.
    QStringList fuzzy = OrderFuzzyFields;
    // fuzzy is a copy, so the shared field list stays as it is. The new field goes in just before
    // a.m_remark, which must therefore be present in OrderFuzzyFields.
    fuzzy.insert(fuzzy.indexOf(QStringLiteral("a.m_remark")), QStringLiteral("a.referbillcode"));
    list.searchItems = DocumentSearchModes(fuzzy);
    list.searchItems += QList<ListSearchItem>{
        SearchOverFields(QStringLiteral("按收付款项目查询"), {QStringLiteral("a.jskm_name")}),
        SearchOverFields(QStringLiteral("按收款人查询"), {QStringLiteral("a.skr_name")}),
        SearchOverFields(QStringLiteral("按收付款方式查询"), {QStringLiteral("a.skfs_name")}),
        SearchOverFields(QStringLiteral("按发票资料查询"), {QStringLiteral("a.fplb_name"), QStringLiteral("a.fplb_no")}),
        SearchOverFields(QStringLiteral("按单据备注查询"), {QStringLiteral("a.m_remark")}),
        SearchOverFields(QStringLiteral("按引用单号查询"), {QStringLiteral("a.referbillcode")}),
        SearchOverFields(ShowAllSearchItem, {}),
    };
    list.filterTexts = {QStringLiteral("全部"), QStringLiteral("收款"), QStringLiteral("付款")};
    list.stateTexts = {QStringLiteral("全部"), QStringLiteral("待审核"), QStringLiteral("已审核")};
    list.openingState = 0;
    list.redState = 1;
    // The export's refusal names the base-data path; the other commands' the staff path.
    list.rights = MasterRights{QStringLiteral("022"), ChargeQuery2Caption, BaseDataRightsPath};
    listKind.rights = MasterRights{QStringLiteral("022"), ChargeQuery2Caption, StaffRightsPath};
    // Matched by position with filterTexts: 收款 is entry 1 and gives billtype 0, 付款 is entry 2 and
    // gives billtype 1, and the empty entry 0 narrows nothing. stateConditions pairs with
    // stateTexts in the same way.
    listKind.filterConditions = {QString(), QStringLiteral("a.billtype=0"), QStringLiteral("a.billtype=1")};
    listKind.stateConditions = {QString(), QStringLiteral("a.billstate=0"), QStringLiteral("a.billstate=1")};
    listKind.stateOperations = {int(BillOperation::Delete), int(BillOperation::Audit), int(BillOperation::Unaudit)};
    listKind.printKinds = ChargePrintKinds;
    listKind.copyRows = false;
    listKind.payCaption.clear();
    listKind.listGrid = &ChargeQuery2Grid;
    return listKind;
}

TFrm_AC_ChargeQuery2::TFrm_AC_ChargeQuery2(QWidget *owner)
    : TDocumentList(ChargeQuery2Kind(), owner)
{
    setObjectName(QStringLiteral("Frm_AC_ChargeQuery2"));
}

void TFrm_AC_ChargeQuery2::N8Click()
{
    if (FDM_Master1.isEmpty() || FDM_Master1.currentRow() < 0)
        return;
    const int referType = FDM_Master1.asInt(QStringLiteral("referbilltype"));
    const int billType = FDM_Master1.asInt(QStringLiteral("billtype"));
    const bool voucher = referType == 0 || referType == 1;
    QVariantMap properties{{QStringLiteral("ChargeId"), FocusedBillId()}, {QStringLiteral("OpenMode"), 1}};
    if (voucher) {
        // Passing 0 does not force editing: the voucher editor still keeps Save disabled unless
        // the row's billstate is 0.
        properties.insert(QStringLiteral("ViewOnly"), 0);
        properties.insert(QStringLiteral("BillType"), billType);
    } else {
        // A row with referbilltype 2, referbillid 57 and billtype 0 opens with BillId 57 and
        // BillKind 0.
        properties.insert(QStringLiteral("BillId"), FDM_Master1.asInt(QStringLiteral("referbillid")));
        properties.insert(QStringLiteral("BillKind"), billType);
    }
    if (RunRegisteredEditor(voucher ? VoucherEditorClass : ChargeEditorClass, properties))
        StartRowRefresh();
}
