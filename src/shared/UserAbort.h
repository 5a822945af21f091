// Leaves a transaction after the message for the operator has been chosen. Handlers
// recognise it by its text and neither show nor log it.
#pragma once

#include <QString>
#include <stdexcept>

inline const QString UserAbortText = QStringLiteral("自定义异常处理");

struct UserAbort : std::runtime_error
{
    UserAbort() : std::runtime_error(UserAbortText.toStdString()) {}
};

// True for UserAbort and for any exception carrying its text.
inline bool IsUserAbort(const std::exception &e)
{
    return dynamic_cast<const UserAbort *>(&e) != nullptr
           || QString::fromUtf8(e.what()) == UserAbortText;
}
