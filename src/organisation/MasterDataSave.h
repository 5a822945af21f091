// The data side of the master-data editors (dictionary entries, departments, units...): the
// insert and the update of one record from what the operator typed, built from a description
// of the editor's fields, and the copy of the saved row into the opener's memory table. No
// widget is touched here; the editors call these on their workers and tests call them directly.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class MemTable;

// One value of the editor: a text box (a QString, written as a quoted literal) or a check
// box (a bool, written as 1 or 0).
struct MasterValue {
    QString column;
    QVariant value;
    bool insertOnly = false;   // written at insert, never compared nor updated (type flags)
};

struct MasterRecord {
    QString table;
    QString key;                 // key column
    QString nameColumn = QStringLiteral("name");   // the unique name among the values
    QString duplicateLabel;      // an insert of a taken name answers label + "重复！"
    QString duplicateScope;      // added to the name test, such as " and typeflag=0"
    bool nameTestedAtInsert = true;   // false: a new record may take a name already used
    QList<MasterValue> values;   // in column order
};

// How the editor saves: 0 a new record, stay; 1 a new record, close; 2 the changes, close.
namespace SaveActionKind {
inline constexpr int AddAndStay = 0;
inline constexpr int AddAndClose = 1;
inline constexpr int UpdateAndClose = 2;
} // namespace SaveActionKind

// "no": the answer of a save that found nothing changed (nothing is written or shown).
inline const QString NothingChangedAnswer = QStringLiteral("no");

// The literal of a value: texts escaped and quoted, flags 1 or 0.
QString MasterValueLiteral(const QVariant &value);

struct MasterInsert {
    QString columns;              // "name,namecode,defaultflag,useflag"
    QString values;               // "'A','B',0,0"
    QString duplicateCondition;   // "name='A'" + scope
};
MasterInsert BuildMasterInsert(const MasterRecord &record);

// The update of the row with the key recordId against the row the editor loaded (the current
// row of `loaded`; every value counts as changed when it has none). Texts compare exactly,
// flags as numbers. The name test leaves the row itself out: a rename that changes only the
// letter case is no duplicate of itself.
struct MasterUpdate {
    bool changed = false;
    QString setList;              // changed columns only, in value order
    QString duplicateCondition;   // the name test when the name changed, else key + "<0"
};
MasterUpdate BuildMasterUpdate(const MasterRecord &record, const MemTable &loaded, int recordId);

// Saves the record: an insert for actions 0 and 1, an update of the row with the key
// recordId for action 2 ("no" when nothing changed). The saved row is reloaded into `edit`.
// Answers "" on success, "no", or the message to show. Any thread; edit must not be shown.
QString SaveMasterRecord(const MasterRecord &record, int saveAction, int recordId, MemTable *edit);

// Copies the current row of `saved` into the host table, field by field by name: appended
// for actions 0 and 1, into the host row whose key column holds recordId for action 2. Host
// fields that `saved` lacks or whose value does not convert are left as they are. A closed
// host takes the saved row's fields first. False when nothing could be copied (no saved
// row, the host row gone). Window thread, for a shown host.
bool CopySavedRowToHost(const MemTable &saved, MemTable &host, int saveAction,
                        const QString &key, int recordId);
