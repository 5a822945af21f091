/*
 * Turns values into text for SQL, messages and version display, and clears the temporary folder.
 * SqlQuoted relies on EscapeSqlText for the content between its quotes. Folder clearing runs from
 * ClearTempFolder through DeleteFolderTree to the recursive deleteTree, whose failure result is
 * dropped, so callers are not told of leftovers.
 */
#include "shared/TextHelpers.h"

#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

QString EscapeSqlText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    // A NUL (pasted text) would end the statement there.
    out.remove(QChar(u'\0'));
    return out;
}

QString SqlQuoted(const QString &text)
{
    return QLatin1Char('\'') + EscapeSqlText(text) + QLatin1Char('\'');
}

QString SqlWhere(const QString &condition)
{
    // Trimming serves the test only; the condition is added with its own spacing.
    return condition.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString FormatVersionText(double number)
{
    // Writes a point whatever the system's locale, and 6 as "6.0".
    return QString::number(number, 'f', 1);
}

QString BirthDateFromIdNumber(const QString &idNumber)
{
    if (idNumber.isEmpty())
        return {};
    QString year, month, day;
    // The short form has a two-digit year, taken as 19xx: 800512 from the seventh character on
    // reads as 1980-05-12.
    if (idNumber.size() == 15) {
        year = "19" + idNumber.mid(6, 2);
        month = idNumber.mid(8, 2);
        day = idNumber.mid(10, 2);
    } else if (idNumber.size() == 18) {
        year = idNumber.mid(6, 4);
        month = idNumber.mid(10, 2);
        day = idNumber.mid(12, 2);
    } else {
        return {};
    }
    const QString text = year + '-' + month + '-' + day;
    // Reading the text back as a date rejects letters and impossible days such as 02-30.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString DropLastChar(const QString &text)
{
    return text.isEmpty() ? text : text.left(text.size() - 1);
}

QString BracketedNames(const QStringList &names)
{
    QStringList bracketed;
    for (const QString &name : names)
        bracketed << QStringLiteral("【") + name + QStringLiteral("】");
    return bracketed.join(QStringLiteral("、"));
}

namespace {
bool deleteTree(const QString &folder)
{
    QDir dir(folder);
    // Hidden and system entries must be listed too: one left behind would make rmdir of its folder
    // fail.
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // A link to a folder is not entered, so the files it points to stay.
        if (fi.isDir() && !fi.isSymLink()) {
            if (!deleteTree(fi.absoluteFilePath()) || !dir.rmdir(fi.fileName()))
                return false;
        } else if (!dir.remove(fi.fileName())) {
            return false;
        }
    }
    return true;
}
} // namespace

void DeleteFolderTree(const QString &folder)
{
    // QDir takes an empty path as the current folder, which must not be emptied.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    deleteTree(folder);
}

void ClearTempFolder()
{
    const QString tmp = AppPath(QStringLiteral("Tmp"));
    // A link in place of the folder goes alone: what it points to is not ours.
    if (QFileInfo(tmp).isSymLink()) {
        QFile::remove(tmp);
        return;
    }
    if (!QFileInfo(tmp).isDir())
        return;
    DeleteFolderTree(tmp);
    // Removes only an empty folder, so Tmp stays when something in it could not be deleted.
    QDir().rmdir(tmp);
}

void ShowInfoBox(const QString &text, QWidget *parent, QWidget *focusAfter)
{
    Prompts::info(parent, text, Prompts::InfoCaption, focusAfter);
}
