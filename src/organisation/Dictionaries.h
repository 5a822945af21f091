// The system dictionaries: the fifteen kinds the dictionary list offers (thirteen tables, two
// of them holding two kinds told apart by "typeflag"), and the save of one entry.
#pragma once

#include "organisation/MasterDataSave.h"

#include <QList>
#include <QString>

struct DictionaryKind {
    QString caption;     // KindCaption, "材料类型"
    QString table;       // TableName
    QString key;         // KeyFieldName
    QString label;       // FieldLabel: the editor's caption, name label and message prefix
    QString condition;   // KindCondition: "typeflag=0" / "typeflag=1" or empty
};

// In the order of the list.
const QList<DictionaryKind> &DictionaryKinds();
// Null when the caption is none of the fifteen.
const DictionaryKind *FindDictionaryKind(const QString &caption);

// The kind the one-column picker adds to besides the fifteen: long texts, no type flag.
inline const QString ShortMessageKind = QStringLiteral("常用短信");

// 0 or 1 for the kinds that share a table, -1 for the others.
int DictionaryTypeFlag(const QString &kindCaption);
// How many characters the name and code boxes take: 255 for the remarks and short
// messages, 50 for the rest.
int DictionaryTextLimit(const QString &kindCaption);

// What the item editor saves.
struct DictionaryEntry {
    QString kindCaption;
    QString table;
    QString key;
    QString label;
    QString nameField = QStringLiteral("name");
    QString name;
    QString code;
    bool isDefault = false;   // defaultflag
    bool stopped = false;     // useflag
};

MasterRecord DictionaryRecord(const DictionaryEntry &entry);

// Saves the entry: a new one for actions 0 and 1 (label + "重复！" when the name is taken
// in its kind), the changes of entry recordId for action 2 ("no" when nothing changed
// against the row in `edit`). The saved row is reloaded into `edit`. Any thread.
QString SaveDictionaryRecord(const DictionaryEntry &entry, int saveAction, int recordId,
                             MemTable *edit);
