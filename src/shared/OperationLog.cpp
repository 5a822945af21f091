/*
 * Adds one row to xt_log over the caller's connection, drawing the key first and turning null
 * texts into empty ones.
 */
#include "shared/OperationLog.h"

#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"

namespace {

// A null text would bind as NULL; the log keeps an empty text instead.
QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

void InsertOperationLog(DbConnection &connection, const QString &content, const QString &billCode,
                        int billId, int logFlag)
{
    const int key = NextTableKey(QStringLiteral("xt_log"), connection);
    // The values are bound by position, so their order must match the column list; key comes last,
    // for logid. No commit happens here, which leaves that to the caller.
    connection.exec(QStringLiteral("insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid)"
                                   "values(?,?,?,?,?,?,?)"),
                    {stored(CurOperatorName), SqlDateTimeText(Prompts::now()), stored(content),
                     stored(billCode), billId, logFlag, key});
}
