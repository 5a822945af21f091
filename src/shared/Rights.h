// The rights check, the refusal texts the commands show, and the operator's password: its
// change and reset and the salted hash it is stored as.
#pragma once

#include <QString>
#include <QVariant>

// ---- Rights -----------------------------------------------------------------------------

// True when the logged-in operator may run the operation with the seven-digit code: an
// administrator (CurRole contains "管理员权限") holds every code, anyone else the codes in
// CurRights. An empty code is held by administrators only. No database access; any thread.
bool HasRight(const QString &code);
// True when CurRole contains "管理员权限".
bool IsAdministrator();

// Where a refusal tells the operator to have the right added.
inline const QString StaffRightsPath = QStringLiteral("员工目录->员工资料->");
inline const QString BaseDataRightsPath = QStringLiteral("基础数据->员工资料->");

// "操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在" + path + module + "中添加【"
// + operation + "】权限！"; operation is the name of the operation ("浏览", "新增" ...).
QString RightRefusedText(const QString &module, const QString &operation,
                         const QString &path = StaffRightsPath);
// The refusal of the administrator-only commands.
inline const QString AdminRefusedText = QStringLiteral(
    "操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工目录->员工资料中勾选管理员标志！");

// ---- Passwords --------------------------------------------------------------------------

inline const QString OperatorMissingText = QStringLiteral("操作员不存在！");
inline const QString OldPasswordWrongText = QStringLiteral("旧密码错误！");

// The stored form of a password: "pbkdf2-sha256$iterations$salt$hash" (base64), with a fresh
// random salt each time. Never equal to the password, also not for an empty one.
QString HashPassword(const QString &password);

// Whether a typed password matches the stored "loginpwd" value. A null value (never set)
// accepts any password; a stored hash accepts only its password (a hash of the empty text
// only the empty text). A value not in the hashed form is taken as a plain password kept
// from before hashing and compared as it stands.
bool PasswordMatches(const QVariant &stored, const QString &typed);

// The remembered login's token of an operator: derived from the staff row's stored
// "loginpwd" (null when never set) and the name (letter case aside), so a change of password
// voids it and the password itself is never kept.
QString RememberToken(const QVariant &storedPassword, const QString &operatorName);
// Whether a remembered "pwd" is a token (else a plain password kept from before tokens).
bool IsRememberToken(const QString &text);
// Whether the token is the operator's present one.
bool RememberTokenMatches(const QVariant &storedPassword, const QString &operatorName,
                          const QString &token);

// Changes the password of the staff rows named `operatorName` (names match without letter
// case). mode 0 or 1 resets it to empty, any other mode changes it to newPassword when
// oldPassword matches the stored one (or none was ever set). Answers empty on success,
// "操作员不存在！" (reset, no such name), "旧密码错误！" (change, no row matches) or
// "保存失败！" after a technical failure, which is written to the error log as "A_10002".
// staffId other than 0: only the row with that key, and only while it still bears the name.
// One BEGIN IMMEDIATE transaction; any thread.
QString ChangeOperatorPassword(int mode, const QString &oldPassword, const QString &newPassword,
                               const QString &operatorName, int staffId = 0);
