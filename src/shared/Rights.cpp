/*
 * Answers whether the logged-in operator may run an operation, from the shared texts CurRole and
 * CurRights, and handles the stored loginpwd value: hashing, checking, changing it and deriving
 * the remembered login's token. HashPassword writes a four-part text that PasswordMatches takes
 * apart again, so the two must change together. The token is keyed with that stored text, so
 * replacing the text voids the token too. ChangeOperatorPassword joins these steps with the staff
 * table in one transaction.
 */
#include "shared/Rights.h"

#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Also the mark PasswordMatches looks for: with another text here, hashes already stored would be
// compared as plain passwords.
const QString HashScheme = QStringLiteral("pbkdf2-sha256");
const QString TokenScheme = QStringLiteral("rt1$");
// Enough to make guessing slow, little enough for a login to feel instant.
constexpr int HashIterations = 60000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

// Serves new hashes only. PasswordMatches reads the iteration count and length from the stored
// text, so changing the constants leaves older hashes valid.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, HashBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all pairs: 0x61 against 0x63 leaves 0x02, and no later pair
    // can clear it. The size test above keeps b.at(i) in range.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

bool IsAdministrator()
{
    return CurRole.contains(AdminRoleText);
}

bool HasRight(const QString &code)
{
    if (IsAdministrator())
        return true;
    // Whole codes only: a part of a held code is not held.
    return !code.isEmpty()
           && CurRights.split(QLatin1Char('-'), Qt::SkipEmptyParts).contains(code);
}

QString RightRefusedText(const QString &module, const QString &operation, const QString &path)
{
    return QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在") + path + module
           + QStringLiteral("中添加【") + operation + QStringLiteral("】权限！");
}

// Base64 has no "$", so splitting the result at "$" gives exactly four parts. With the present
// constants the text is 13 + 5 + 24 + 44 characters and three separators, 89 in all.
QString HashPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return HashScheme + QLatin1Char('$') + QString::number(HashIterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
           + QString::fromLatin1(derive(password, salt, HashIterations).toBase64());
}

bool PasswordMatches(const QVariant &stored, const QString &typed)
{
    if (!stored.isValid() || stored.isNull())
        return true;
    const QString text = stored.toString();
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != HashScheme)
        return sameBytes(text.toUtf8(), typed.toUtf8());
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts.at(3).toLatin1());
    // A damaged hash matches nothing. Without the test for an empty hash, a key of zero bytes
    // would be derived, and two empty arrays compare equal.
    if (!ok || iterations <= 0 || salt.isEmpty() || hash.isEmpty())
        return false;
    return sameBytes(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed.toUtf8(),
                                                        salt, iterations, quint64(hash.size())),
                     hash);
}

QString RememberToken(const QVariant &storedPassword, const QString &operatorName)
{
    // A password never set gives a key of its own, apart from an empty one.
    const QByteArray key = storedPassword.isNull() ? QByteArrayLiteral("\0null")
                                                   : storedPassword.toString().toUtf8();
    // The salt in a hashed value is new each time, so setting the same password again also changes
    // the key and voids the token.
    const QByteArray mac = QMessageAuthenticationCode::hash(operatorName.toLower().toUtf8(), key,
                                                            QCryptographicHash::Sha256);
    return TokenScheme + QString::fromLatin1(mac.toBase64());
}

bool IsRememberToken(const QString &text)
{
    return text.startsWith(TokenScheme);
}

bool RememberTokenMatches(const QVariant &storedPassword, const QString &operatorName,
                          const QString &token)
{
    return IsRememberToken(token)
           && sameBytes(RememberToken(storedPassword, operatorName).toLatin1(), token.toUtf8());
}

QString ChangeOperatorPassword(int mode, const QString &oldPassword, const QString &newPassword,
                               const QString &operatorName, int staffId)
{
    const bool reset = mode == 0 || mode == 1;
    // Hashed before the transaction, so the write lock is held no longer than needed.
    const QString stored = HashPassword(reset ? QString() : newPassword);
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        // With the key a namesake's row is never touched.
        QString where = "name=" + SqlQuoted(operatorName);
        if (staffId != 0)
            where += " and staffid=" + QString::number(staffId);
        QSqlQuery q = c.select("select staffid,loginpwd from aa_staff where " + where);
        QStringList ids;
        while (q.next()) {
            // Several rows may bear the name. If rows 4 and 9 do and the old password fits only 9,
            // the update below touches only 9.
            if (reset || PasswordMatches(q.value(1), oldPassword))
                ids.append(QString::number(q.value(0).toLongLong()));
        }
        q.finish();
        // Returning before the commit leaves every row unchanged.
        if (ids.isEmpty())
            return reset ? OperatorMissingText : OldPasswordWrongText;
        c.exec("update aa_staff set loginpwd=" + SqlQuoted(stored) + " where staffid in ("
               + ids.join(QLatin1Char(',')) + ")");
        c.commit();
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Update, e.logText());
        return SaveFailedText;
    }
    return {};
}
