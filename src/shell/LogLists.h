// The operation log ("xt_log"): the reads and the deletion behind the operation-log dialog
// and the system log, and the grid both show it in. Every routine opens its own connection,
// so it may run on a worker.
#pragma once

#include "shared/DataAccess.h"

#include <QString>

class GridView;
class MemTable;

inline const QString OperationLogTable = QStringLiteral("xt_log");

// The four read-only columns "操作员", "操作时间", "单据编号", "事件", rows selected whole, the
// row-number indicator and the program's styles; tick boxes in the indicator when asked.
void SetUpLogGrid(GridView *grid, bool tickBoxes);

// The rows of one document (key and kind both), oldest first, all of them.
QString BillOpLogCondition(int billId, int logFlag);
PagedResult LoadBillOpLog(MemTable *target, int billId, int logFlag);

// The keyword test of the system log over operator, time (its stored text), number and event:
// "1=1" for an empty keyword. Quotes are doubled; "%" and "_" in the keyword stay wildcards.
QString SysLogKeywordCondition(const QString &keyword);
// The keyword condition, narrowed to the days of a period word ("今日" ... "去年") on "opdate";
// no narrowing for "全部" or no word.
QString SysLogListCondition(const QString &keywordCondition, const QString &periodWord);
// One page (mode PagedMode::OnePage) or every row (PagedMode::AllRowsCounted), newest first.
PagedResult LoadSysLogPage(MemTable *target, int mode, int page, const QString &condition);
