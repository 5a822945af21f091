// Small text helpers every subsystem calls. None shows a window except ShowInfoBox.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Doubles every single quote and drops every NUL, for a text placed inside an SQL literal.
QString EscapeSqlText(const QString &text);
// The text as a quoted SQL literal: 'it''s'.
QString SqlQuoted(const QString &text);
// " where condition", or "" when the condition is empty or blank (every row).
QString SqlWhere(const QString &condition);

// A new GUID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
QString NewGuidText();

// The number in the pattern "0.0" ("6.3").
QString FormatVersionText(double number);

// Birth date "yyyy-mm-dd" from a 15- or 18-character resident identity number; empty when
// the number cannot be read.
QString BirthDateFromIdNumber(const QString &idNumber);

// The text without its last character.
QString DropLastChar(const QString &text);

// Names for a message, each in 【】 and joined by "、" as the operation log joins its pieces:
// "【业务单】、【外协单】".
QString BracketedNames(const QStringList &names);

// Deletes every file and subfolder of a folder; stops silently at the first failure.
void DeleteFolderTree(const QString &folder);
// Empties and removes AppDir/Tmp, leaving what cannot be deleted.
void ClearTempFolder();

// Information box captioned "提示"; focusAfter: the control it names, focused after it.
void ShowInfoBox(const QString &text, QWidget *parent = nullptr, QWidget *focusAfter = nullptr);
