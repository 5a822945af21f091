#include "shell/LogLists.h"

#include "platform/grid/GridView.h"
#include "platform/Prompts.h"
#include "shared/DatePeriods.h"
#include "shared/GridKit.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <QHeaderView>
#include <QTreeView>

namespace {
const QString LogFrom = QStringLiteral("xt_log a");
const QString LogKey = QStringLiteral("logid");
} // namespace

void SetUpLogGrid(GridView *grid, bool tickBoxes)
{
    auto column = [](const char *field, const QString &caption, int width) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.caption = caption;
        c.width = width;
        c.readOnly = true;
        return c;
    };
    grid->setColumns({
        column("op_name", QStringLiteral("操作员"), 90),
        column("opdate", QStringLiteral("操作时间"), 150),
        column("billcode", QStringLiteral("单据编号"), 150),
        column("opcontent", QStringLiteral("事件"), 400),
    });
    grid->setEditable(false);
    grid->setFooterVisible(false);
    grid->setIndicatorVisible(true);
    grid->setIndicatorWidth(35);
    grid->setRowCheckBoxesVisible(tickBoxes);
    grid->header()->setSectionsMovable(false);
    // The event column takes what the window gives beyond the others.
    grid->header()->setStretchLastSection(true);
    UseGridIndicatorCells(grid);
    ApplyGridStyles(grid);
}

QString BillOpLogCondition(int billId, int logFlag)
{
    return QStringLiteral("billid=%1 and logflag=%2").arg(billId).arg(logFlag);
}

PagedResult LoadBillOpLog(MemTable *target, int billId, int logFlag)
{
    return LoadPagedData(target, PagedMode::AllRowsCounted, OperationLogTable, QStringLiteral("*"),
                         QStringLiteral("logid asc"), false, QString(), 1,
                         BillOpLogCondition(billId, logFlag));
}

QString SysLogKeywordCondition(const QString &keyword)
{
    if (keyword.isEmpty())
        return QStringLiteral("1=1");
    // Unlike the other search boxes (SqlContains), this one lets the operator type "%" and "_"
    // as wildcards, so only the quotes are escaped.
    const QString k = EscapeSqlText(SqlSearchWord(keyword));
    QStringList terms;
    for (const char *field : {"billcode", "opdate", "opcontent", "op_name"})
        terms << QLatin1String(field) + QStringLiteral(" like '%") + k + QStringLiteral("%'");
    return "(" + terms.join(QStringLiteral(" or ")) + ")";
}

QString SysLogListCondition(const QString &keywordCondition, const QString &periodWord)
{
    // The log grows at its newest end and the periods lie near it; "全部" (or none) adds nothing.
    const QString period = ListPeriodKeyWalkFilter(periodWord, QStringLiteral("opdate"));
    return period.isEmpty() ? keywordCondition : keywordCondition + " and " + period;
}

PagedResult LoadSysLogPage(MemTable *target, int mode, int page, const QString &condition)
{
    return LoadPagedData(target, mode, LogFrom, QStringLiteral("*"), QStringLiteral("logid desc"), true,
                         LogKey, page, condition);
}
