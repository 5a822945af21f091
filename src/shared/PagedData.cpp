// The paged select every list reads through.
#include "shared/DataAccess.h"

#include "platform/grid/MemTable.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/SqlDialect.h"

int EffectivePageSize()
{
    const int n = PageSize.load();
    return n > 0 ? n : 30;
}

PagedStatements BuildPagedStatements(int mode, const QString &from, const QString &fields,
                                     const QString &order, bool descending, const QString &key,
                                     int page, const QString &condition, int pageSize, int totalRows)
{
    PagedStatements st;
    const QString where = condition.isEmpty() ? QStringLiteral("where 1=1") : "where " + condition;
    const QString body = " from " + from + " " + where;
    switch (mode) {
    case PagedMode::AllRowsCounted:
    case PagedMode::AllRows:
        st.page = "select " + fields + body + " order by " + order;
        break;
    case PagedMode::Aggregate:
        st.page = "select " + fields + body;
        break;
    case PagedMode::OnePage: {
        // The count reads every matching row: no walk hint, and joins that add no row left out
        // (a count of one table needs no inner select for that).
        const QString plain = condition.isEmpty() ? where : "where " + SqlWithoutLikely(condition);
        st.count = from.contains(QLatin1String("join"), Qt::CaseInsensitive)
                       ? SqlCountRows(from + " " + plain)
                       : "select count(*) as iCnt from " + from + " " + plain;
        // The page starts at the ((page-1)*N+1)-th key of the order, or at the last key when
        // the page lies beyond the end. Walking the keys costs one step per key, so the walk
        // starts from whichever end of the order is nearer.
        const qint64 n = qMax(pageSize, 1);
        const qint64 last = qMax(totalRows, 1) - 1;
        const qint64 index = qMin((qMax(page, 1) - 1) * n, last);
        QString anchor;
        if (index > last / 2) {
            // From the far end a hint to walk the key (matching rows lie near the order's start)
            // does not hold: the condition's indexes find the key instead.
            const QString reverse = key + (descending ? " asc" : " desc");
            anchor = "select " + key + " from " + from + " " + plain + " order by " + reverse
                     + SqlLimit(1, int(last - index));
        } else {
            anchor = "select " + key + body + " order by " + order + SqlLimit(1, int(index));
        }
        // The page holds no more rows than the count leaves after its start, so that the walk
        // of a last page stops at its last row instead of reading on to the end of the table.
        const qint64 rows = totalRows > 0 ? qMin(n, qint64(totalRows) - index) : n;
        const QString bounded = condition.isEmpty() ? where : "where (" + condition + ")";
        st.page = "select " + fields + " from " + from + " " + bounded + " and " + key
                  + (descending ? " <= (" : " >= (") + anchor + ") order by " + order
                  + SqlLimit(int(rows));
        break;
    }
    default:
        break;   // an unknown mode has no statement and fails
    }
    return st;
}

PagedResult LoadPagedData(MemTable *target, int mode, const QString &from, const QString &fields,
                          const QString &order, bool descending, const QString &key, int page,
                          const QString &condition)
{
    PagedResult r;
    if (target)
        target->close();
    PageCount = 0;
    TotalRows = 0;
    const int n = EffectivePageSize();
    PagedStatements st = BuildPagedStatements(mode, from, fields, order, descending, key, page,
                                              condition, n, 0);
    try {
        if (st.page.isEmpty())
            throw DbError(QStringLiteral("unknown paged-select mode %1").arg(mode));
        DbConnection c(DataConnDefName);
        if (mode == PagedMode::OnePage) {
            // Count and page from one snapshot, so the pager matches the rows shown.
            c.exec(QStringLiteral("BEGIN"));
            r.totalRows = c.scalar(st.count).toInt();
            r.pageCount = r.totalRows / n + (r.totalRows % n ? 1 : 0);
            TotalRows = r.totalRows;
            PageCount = r.pageCount;
            st = BuildPagedStatements(mode, from, fields, order, descending, key, page, condition,
                                      n, r.totalRows);
        }
        int fetched = 0;
        {
            if (target) {
                c.loadInto(st.page, target);
                fetched = target->recordCount();
            } else {
                QSqlQuery q = c.select(st.page);
                while (q.next())
                    ++fetched;
            }
        }
        if (mode == PagedMode::AllRowsCounted) {
            r.totalRows = fetched;
            r.pageCount = fetched > 0 ? 1 : 0;
            TotalRows = r.totalRows;
            PageCount = r.pageCount;
        }
        c.rollback();   // ends the read snapshot
        r.ok = true;
    } catch (const DbError &e) {
        if (target)
            target->close();
        WriteErrorLog(ErrorCode::Select, e.message() + "(" + st.page + ")");
    }
    return r;
}
