// The data of the category trees (products, customers, suppliers): the level code that spells
// each category's path from the top, two characters a level, the insert of a category under
// its parent, its update and the delete of one without sub-categories. No widget here: the
// tree manager and its editor call these on the window thread, tests call them directly.
#pragma once

#include "organisation/MasterDataForms.h"

#include <QString>

inline const QString LevelCodeAlphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");

inline const QString CategoryNameEmptyText = QStringLiteral("名称不能为空！");
inline const QString NodeOverflowText = QStringLiteral("节点溢出！");
inline const QString CategoryCodeTakenText = QStringLiteral("编号重复，请重新输入！");
inline const QString CategoryParentGoneText =
    QStringLiteral("您所选择的隶属于(父项)已被其他用户删除，请重新选择！");
inline const QString CategoryHasChildrenText = QStringLiteral("该类别包含下级分类，请先删除下级分类！");

// The rights module of a category table and the refusals' wording: 005 "产品分类" for
// "aa_goodstype", 008 "客户分类" for "aa_customertype", 011 "外协分类" for any other table.
MasterRights CategoryRights(const QString &table);

// The level code of a new category: parentCode followed by the two characters that come after
// the last two of `greatest` (the greatest level code among the new category's siblings,
// empty when it has none, which gives parentCode + "01"). The last character steps through
// the alphabet and carries into the one before it ("0z" → "10"). Empty when the last two are
// "zz" or are not level-code characters: the parent has no room left.
QString NextLevelCode(const QString &parentCode, const QString &greatest);

// What a new category sends: the value list "'name','initials',parentId", the duplicate
// condition (the typed code, or a condition no row meets when it is empty) and the code as
// it goes into SQL. Every text escaped.
struct CategoryInsert {
    QString values;
    QString duplicateCondition;
    QString code;
};
CategoryInsert BuildCategoryInsert(const QString &name, const QString &code, int parentId,
                                   const QString &key);

// What an edit of a category sends: name and initials only when the name changed, the code
// always (a cleared code as null); the code's duplicate test only when it changed to a text,
// leaving out the node itself (key recordId), so a change of letter case alone is no
// duplicate. changed is false when neither the name nor the code differs from the original.
struct CategoryUpdate {
    bool changed = false;
    QString setList;
    QString duplicateCondition;
};
CategoryUpdate BuildCategoryUpdate(const QString &name, const QString &code,
                                   const QString &originalName, const QString &originalCode,
                                   const QString &key, int recordId);

// Inserts one category under parentId (-1: at the top): in one BEGIN IMMEDIATE transaction on
// its own connection it reads the greatest level code among the siblings, refuses an
// overflow ("节点溢出！"), a row meeting duplicateCondition ("编号重复，请重新输入！") and a
// parent (key above 0) that is gone ("您所选择的隶属于(父项)已被其他用户删除，请重新选择！"),
// draws the key and inserts "name,namecode,parentid,levelcode,tablecode" with `values` (the
// first three) followed by the level code and `code` (the level code when code is empty;
// already escaped). Answers an empty text, the refusal, or "保存失败！" after a technical
// failure, which is written to the error log as "A_10001". newKey receives the new key.
QString InsertCategoryNode(const QString &table, const QString &values,
                           const QString &duplicateCondition, const QString &key, int parentId,
                           const QString &code, int *newKey = nullptr);

// Deletes the category with the key id, unless a category names it as its parent
// ("该类别包含下级分类，请先删除下级分类！"), tested inside the delete's transaction.
// Answers an empty text, the refusal, or "删除失败！" (logged as "A_10003").
QString DeleteCategoryNode(const QString &table, const QString &key, int id);
