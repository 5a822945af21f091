// The daily error log: AppDir/ErrorLog/yyyy-mm-dd.txt, UTF-16LE, a byte-order mark before
// each record. Technical failures go here; the operator sees only the short message.
#pragma once

#include <QDate>
#include <QString>

// Codes of the writers.
namespace ErrorCode {
inline const QString Select = QStringLiteral("A_10000");
inline const QString Insert = QStringLiteral("A_10001");
inline const QString Update = QStringLiteral("A_10002");
inline const QString Delete = QStringLiteral("A_10003");
inline const QString SaveRequest = QStringLiteral("B_10000");
inline const QString BillState = QStringLiteral("B_10001");
inline const QString ChargeState = QStringLiteral("B_10002");
inline const QString CompanyTotals = QStringLiteral("B_10003");
inline const QString ImportRow = QStringLiteral("C_10000");
inline const QString UpgradeFirstPass = QStringLiteral("U_10000");
inline const QString UpgradeSecondPass = QStringLiteral("U_10001");
inline const QString UpgradeOther = QStringLiteral("U_10002");
// An exception a worker dropped.
inline const QString Worker = QStringLiteral("W_10000");
} // namespace ErrorCode

// The record text as written (without the byte-order mark).
QString ErrorLogRecordText(int opflag, int actid, int opid, const QString &code,
                           const QString &message);

// Appends one record. Never fails to its caller; records from several threads never
// interleave.
void WriteErrorLog(int opflag, int actid, int opid, const QString &code, const QString &message);

// Shorthand for the data routines' records: opflag 0, actid -1, opid 0.
inline void WriteErrorLog(const QString &code, const QString &message)
{
    WriteErrorLog(0, -1, 0, code, message);
}

// The file of a day.
QString ErrorLogFilePath(const QDate &day);
