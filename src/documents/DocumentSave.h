// What the save of every document shares, the orders' and the charges' alike: its answers and
// texts, and the stored row an edit is compared with.
#pragma once

#include "shared/UnsavedWork.h"

#include <QHash>
#include <QString>

class MemTable;

// The answer of a save that found nothing to write.
inline const QString NothingToSaveAnswer = QStringLiteral("no");
inline const QString OrderSaveFailedText = QStringLiteral("保存失败！");
inline const QString AuditQuestionText = QStringLiteral("是否审核该单？");
inline const QString EmptyLinesText = QStringLiteral("明细不能为空，请新增！");

// The stored row of a loaded header table (its first row), as texts by lower-case column name
// (null as "").
QHash<QString, QString> StoredRowTexts(const MemTable &master);
