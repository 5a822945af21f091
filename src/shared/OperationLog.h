// Rows of the operation log "xt_log", the history shown for one document and in the system
// log. Every writer goes through InsertOperationLog.
#pragma once

#include <QString>

class DbConnection;

// One row on the caller's connection and in its transaction: the operator, now on the
// program's clock, the text, the document's number and key and the log flag (the document
// kind: 0 sales order, 1 outsourcing order, 2 receipt or payment, 100 system settings); the
// key drawn from the key table. Every text is stored exactly as given. Throws DbError, so
// the caller's change fails as a whole.
void InsertOperationLog(DbConnection &connection, const QString &content, const QString &billCode,
                        int billId, int logFlag);
