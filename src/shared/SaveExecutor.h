// Runs a save request (SaveRequest.h) in one BEGIN IMMEDIATE transaction on a connection of
// its own: the duplicate test of master data, the number of a new record or document, new
// keys for the master row and every new line, the master insert or update, the deletes,
// inserts and updates of the lines and, for documents and settings, one operation-log row.
#pragma once

#include "shared/SaveRequest.h"

#include <QJsonObject>
#include <QString>

inline const QString ProductCodeTakenText = QStringLiteral("产品编号重复！");
inline const QString StaffCodeTakenText = QStringLiteral("员工编号重复！");
inline const QString BillCodeTakenText = QStringLiteral("单据编号重复！");
inline const QString BillStateChangedText = QStringLiteral("单据状态已改变或已删除！");

// Runs the request and answers {"msg", "m_pkid", "m_billcode"} (SaveReply::fromJson reads
// it). "msg" is empty on success; otherwise nothing was written and it holds the message:
// "产品编号重复！" / "员工编号重复！" (master-data duplicate, billflag 200 / 201: the sent
// condition, or a number drawn for a new record that another record already holds),
// "单据编号重复！" (a typed document number another document has), "单据状态已改变或已删除！"
// (the document to update is no longer pending or no longer exists), "保存失败！该资料不存在！"
// (the master-data record to update no longer exists) or "保存失败！" (any
// other refusal, a malformed request or a technical failure; the last two are written to the
// error log as "B_10000"). "m_pkid" is the master key, "0" after a failure; "m_billcode"
// the number sent or made.
//
// Runs on the caller's thread; one request at a time per request object.
QJsonObject ExecuteSaveRequest(const QJsonObject &request);

// The same for a request being built, with the reply read back.
SaveReply ExecuteSaveRequest(const SaveRequest &request);
