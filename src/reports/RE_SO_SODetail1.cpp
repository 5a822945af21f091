/*
 * Lists order lines as a statement for one of two bill kinds and prints it. The kind is fixed at
 * construction and chooses the texts, picker, line key, query and print styles. Printing takes the
 * condition stored by the last load, so a load has to come first.
 */
#include "reports/RE_SO_SODetail1.h"

#include "documents/BillPrint.h"
#include "documents/PrintKinds.h"
#include "reports/LineStatement.h"
#include "frames/DocumentGrids.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
ReportSetup StatementSetup(int billKind)
{
    const StatementKindTexts k = StatementKindOf(billKind);
    ReportSetup s;
    s.caption = k.caption;
    s.gridName = k.gridName;
    s.filterLabel = k.filterLabel;
    UseCompanyPicker(s, k.pickerWhere);
    s.radioCaption = StatementGroupCaption;
    s.radioItems = k.groupItems;
    s.exportRight = k.exportRight;
    s.printButton = true;
    s.gridMember = &StatementGrid;
    return s;
}
} // namespace

// Any kind other than 1 becomes 0, so a StatementKind of 5 opens as kind 0. The base keeps the
// result in BillKind, and later changes of the global do not reach an open window.
TFrm_RE_SO_SODetail1::TFrm_RE_SO_SODetail1(QWidget *owner)
    : TReportFrame(StatementKind == 1 ? 1 : 0, StatementSetup(StatementKind == 1 ? 1 : 0), owner)
{
    setObjectName(QStringLiteral("Frm_RE_SO_SODetail1"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrm_RE_SO_SODetail1::SpeedButton1Click);
}

QString TFrm_RE_SO_SODetail1::ReportLoadCondition(const QString &reportCondition) const
{
    return StatementWhereOf(reportCondition);
}

// The kind's line key is selected even when no column shows it.
QString TFrm_RE_SO_SODetail1::ReportSelectList(const GridColumnSet &set, const QStringList &groupFields) const
{
    return StatementSelectList(BillKind, set, QStringList{StatementKindOf(BillKind).lineKey} + groupFields);
}

PagedResult TFrm_RE_SO_SODetail1::QueryReport(MemTable *target, const QString &loadCondition,
                                              const QString &selectList) const
{
    return QueryBillLineStatement(target, BillKind, loadCondition, selectList);
}

void TFrm_RE_SO_SODetail1::SpeedButton1Click()
{
    const StatementKindTexts k = StatementKindOf(BillKind);
    if (!HasRight(k.printRight)) {
        ShowInfoBox(RightRefusedText(caption(), QStringLiteral("打印")), this);
        return;
    }
    // The old menu goes first, so repeated clicks do not pile up menus under the window; on the
    // first click the pointer is null and delete does nothing.
    delete PM_Print;
    PM_Print = new QMenu(this);
    PM_Print->setObjectName(QStringLiteral("PM_Print"));
    // The style kind is 6 for bill kind 0 and 7 for bill kind 1.
    FillPrintStyleMenu(PM_Print, &FDM_PrintFile, {BillKind + 6},
                       [this](int key) { PrintStatementWithTemplate(key); });
    PopupMenuBelow(SpeedButton1, PM_Print);
}

void TFrm_RE_SO_SODetail1::PrintStatementWithTemplate(int printCfgId)
{
    if (FDM_Master1.recordCount() == 0)
        return;
    PrintBill(0, 0, StatementWhere(), nullptr, 0, printCfgId, this);
}
