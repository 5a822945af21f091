/*
 * Builds the SQL pieces for category nodes and inserts or deletes nodes in whichever category
 * table the caller names. A node's place in the tree is held twice, as parentid and as a level
 * code that adds two characters to the parent's code. BuildCategoryInsert prepares the escaped
 * texts that InsertCategoryNode splices into its statement, so the two must agree on column order
 * and quoting. Insert and delete each run in one transaction and return an empty text on success,
 * otherwise the message to show.
 */
#include "organisation/CategoryNodes.h"

#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/TextHelpers.h"
#include "shared/UserAbort.h"

MasterRights CategoryRights(const QString &table)
{
    const QString t = table.trimmed().toLower();
    if (t == u"aa_goodstype")
        return {QStringLiteral("005"), QStringLiteral("产品分类"), StaffRightsPath};
    if (t == u"aa_customertype")
        return {QStringLiteral("008"), QStringLiteral("客户分类"), StaffRightsPath};
    // Any other table name gets the rights of module 011.
    return {QStringLiteral("011"), QStringLiteral("外协分类"), StaffRightsPath};
}

// Counts the last two characters up by one in the order of LevelCodeAlphabet, carrying from the
// low to the high one. The first child of "01" gets "0101". An empty result means that no code is
// left or that the greatest one can't be read. Since the greatest comes from max() in the
// database, the alphabet has to follow the database's sort order.
QString NextLevelCode(const QString &parentCode, const QString &greatest)
{
    if (greatest.isEmpty())
        return parentCode + QStringLiteral("01");
    if (greatest.size() < 2)
        return {};
    int high = LevelCodeAlphabet.indexOf(greatest.at(greatest.size() - 2).toLower());
    int low = LevelCodeAlphabet.indexOf(greatest.back().toLower());
    const int last = LevelCodeAlphabet.size() - 1;
    if (high < 0 || low < 0 || (high == last && low == last))
        return {};
    if (low == last) {
        low = 0;
        ++high;
    } else {
        ++low;
    }
    return parentCode + LevelCodeAlphabet.at(high) + LevelCodeAlphabet.at(low);
}

CategoryInsert BuildCategoryInsert(const QString &name, const QString &code, int parentId,
                                   const QString &key)
{
    CategoryInsert insert;
    // The order matches name, namecode, parentid at the head of InsertCategoryNode's column list.
    insert.values = SqlQuoted(name) + QLatin1Char(',') + SqlQuoted(PinyinInitials(name))
                    + QLatin1Char(',') + QString::number(parentId);
    // Escaped but not quoted, as InsertCategoryNode puts the quotes round it.
    insert.code = EscapeSqlText(code);
    // Without a code there is nothing to compare, so the condition asks for a negative key, which
    // ordinary records don't have.
    insert.duplicateCondition = code.isEmpty() ? key + QStringLiteral("<0")
                                               : QStringLiteral("tablecode=") + SqlQuoted(code);
    return insert;
}

CategoryUpdate BuildCategoryUpdate(const QString &name, const QString &code,
                                   const QString &originalName, const QString &originalCode,
                                   const QString &key, int recordId)
{
    CategoryUpdate update;
    const bool nameChanged = name != originalName;
    const bool codeChanged = code != originalCode;
    update.changed = nameChanged || codeChanged;
    QStringList sets;
    if (nameChanged)
        sets << QStringLiteral("name=") + SqlQuoted(name)
                    << QStringLiteral("namecode=") + SqlQuoted(PinyinInitials(name));
    // Set even when unchanged, so the list is never empty; whether there is anything to save is
    // told by changed. A cleared code is stored as null.
    sets << QStringLiteral("tablecode=") + (code.isEmpty() ? QStringLiteral("null") : SqlQuoted(code));
    update.setList = sets.join(QLatin1Char(','));
    // The record itself is left out: changing record 7 to code A2 looks for A2 where the key is
    // not 7.
    update.duplicateCondition = codeChanged && !code.isEmpty()
                                    ? QStringLiteral("tablecode=") + SqlQuoted(code) + QStringLiteral(" and ")
                                          + key + QStringLiteral("<>") + QString::number(recordId)
                                    : key + QStringLiteral("<0");
    return update;
}

// The table, key, values, condition and code go into the SQL as they are, so they must arrive
// escaped. newKey stays 0 unless the insert was committed.
QString InsertCategoryNode(const QString &table, const QString &values,
                           const QString &duplicateCondition, const QString &key, int parentId,
                           const QString &code, int *newKey)
{
    if (newKey)
        *newKey = 0;
    QString refusal;
    int drawnKey = 0;
    try {
        DbConnection c(DataConnDefName);
        // The greatest code is read under the write lock, so two inserts under one parent
        // never take the same level code.
        c.begin();
        QString parentCode;
        QVariant greatest;
        if (parentId == -1) {
            greatest = c.scalar("select max(levelcode) as mLV from " + table + " where parentid=-1");
        } else {
            parentCode = c.scalar("select levelcode from " + table + " where " + key + "=?",
                                  {parentId}).toString();
            // Each underscore matches one character, so only direct children count: under "01",
            // "0102" fits and "010203" does not.
            greatest = c.scalar("select max(levelcode) as mLV from " + table
                                    + " where levelcode like ?",
                                {parentCode + QStringLiteral("__")});
        }
        const QString levelCode = NextLevelCode(parentCode, greatest.toString());
        auto refuse = [&refusal](const QString &text) {
            refusal = text;
            throw UserAbort();   // rolls back, logs nothing
        };
        if (levelCode.isEmpty())
            refuse(NodeOverflowText);
        if (c.scalar("select count(" + key + ") as iCnt from " + table + SqlWhere(duplicateCondition))
                .toLongLong() > 0)
            refuse(CategoryCodeTakenText);
        if (parentId > 0
            && c.scalar("select count(" + key + ") as iCnt from " + table + " where " + key + "=?",
                        {parentId}).toLongLong() == 0)
            refuse(CategoryParentGoneText);
        // Drawn after the checks, so a refused insert takes no key.
        drawnKey = NextTableKey(table, c);
        // A node without a code of its own gets its level code as tablecode too.
        c.exec("insert into " + table + "(name,namecode,parentid,levelcode,tablecode," + key
               + ")values(" + values + ",'" + EscapeSqlText(levelCode) + "','"
               + (code.isEmpty() ? EscapeSqlText(levelCode) : code) + "',"
               + QString::number(drawnKey) + ")");
        c.commit();
    } catch (const UserAbort &) {
        return refusal;
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Insert, e.logText());
        return SaveFailedText;
    }
    if (newKey)
        *newKey = drawnKey;
    return {};
}

QString DeleteCategoryNode(const QString &table, const QString &key, int id)
{
    try {
        DbConnection c(DataConnDefName);
        c.begin();
        // A sub-category added since the tree was loaded counts too.
        if (c.scalar("select count(" + key + ") as iCnt from " + table + " where parentid=?", {id})
                .toLongLong() > 0)
            return CategoryHasChildrenText;   // the connection rolls back
        c.exec("delete from " + table + " where " + key + "=?", {id});
        c.commit();
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Delete, e.logText());
        return DeleteFailedText;
    }
    return {};
}
