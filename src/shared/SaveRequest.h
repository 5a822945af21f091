// The save request: one JSON object that names a master row and the changed rows of up to
// several line tables, every row already turned into SQL pieces, for ExecuteSaveRequest
// (SaveExecutor.h) to write in one transaction.
//
// Every value of the object is a JSON string, except the row entries, which are arrays of
// strings. The row lists and their running numbers belong to the request object: build one
// request per save and let it go out of scope.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class MemTable;

namespace SaveKey {
// Master keys.
inline const QString ModalFlag = QStringLiteral("modalflag");
inline const QString BillFlag = QStringLiteral("billflag");
inline const QString UpdateFlag = QStringLiteral("updateflag");
inline const QString Table = QStringLiteral("m_tbname");
inline const QString Fields = QStringLiteral("m_fldname");
inline const QString Content = QStringLiteral("m_content");
inline const QString KeyColumn = QStringLiteral("m_pkname");
inline const QString Key = QStringLiteral("m_pkid");
inline const QString BillCode = QStringLiteral("m_billcodde"); // spelled so
inline const QString Rule = QStringLiteral("m_billid");
inline const QString DetailTableCount = QStringLiteral("d_tbcnt");
inline const QString CheckCondition = QStringLiteral("m_checkfld");
// Ours: "1" when the number is the one NewBillCode showed and the operator left it; a
// shown number that another document took meanwhile is then drawn afresh instead of
// refused. Absent or "0": the operator typed it.
inline const QString BillCodeShown = QStringLiteral("m_billcodeshown");

// Per line table n: these followed by n.
inline const QString DetailTable = QStringLiteral("detailtbname");
inline const QString InsertCount = QStringLiteral("insertcnt");
inline const QString EditCount = QStringLiteral("editcnt");
inline const QString DeleteCount = QStringLiteral("delcnt");

// Per row k (running across the line tables): these followed by k.
inline const QString InsertData = QStringLiteral("insertdata"); // five texts
inline const QString EditData = QStringLiteral("editdata");     // four texts
inline const QString DeleteData = QStringLiteral("deldata");    // one text

// Reply keys.
inline const QString Message = QStringLiteral("msg");
inline const QString ReplyKey = QStringLiteral("m_pkid");
inline const QString ReplyBillCode = QStringLiteral("m_billcode");
} // namespace SaveKey

namespace SaveModal {
inline constexpr int Record = 0;   // master data: duplicate test, number column tablecode, no log row
inline constexpr int Document = 1; // documents and settings: number column billcode, one log row
} // namespace SaveModal

namespace SaveUpdate {
inline constexpr int LinesOnly = 0; // the master row is left alone
inline constexpr int Insert = 1;
inline constexpr int Update = 2;
} // namespace SaveUpdate

// billflag values.
namespace SaveBillFlag {
inline constexpr int SalesOrder = 0;
inline constexpr int OutsourcingOrder = 1;
inline constexpr int Charge = 2;
inline constexpr int Settings = 100;
inline constexpr int Product = 200;
inline constexpr int Staff = 201;
} // namespace SaveBillFlag

// The master part of a request. SQL pieces (fields, content, checkCondition) are composed by
// the sender with every typed text escaped; billCode is the number as shown or typed, NOT
// escaped: the executor quotes it itself.
struct SaveMaster {
    int modalFlag = SaveModal::Document;
    int billFlag = 0;
    int updateFlag = SaveUpdate::Insert;
    QString table;           // m_tbname
    QString fields;          // insert: columns without the number column and the key
    QString content;         // insert: the values of fields; update: the set list
    QString keyColumn;       // master key, also the column by which lines point to the master
    int key = 0;             // the existing row's key; 0 for an insert
    QString billCode;        // empty: the executor draws one from the rule on insert
    bool billCodeShown = false; // billCode is the number NewBillCode showed, left unchanged
    int rule = 0;            // numbering rule of xt_billconfig
    QString checkCondition;  // duplicate condition of master data, without "where"
};

// The SQL pieces of one line table's pending changes, in change-log order.
struct DeltaSqlLists {
    // Five texts each: column list, value list, key + "=0", "", key column name.
    QList<QStringList> insertRows;
    // Four texts each: set list, key + "=" + line key, key + "=0", key + "=" + line key.
    QList<QStringList> editRows;
    // key + "=" + line key.
    QStringList deleteRows;
};

// The pending changes of a line table (its change log) as SQL pieces. The key column and
// every looked-up column (name containing "by_") are never written, nor blob fields. Texts
// are quoted with their quotes doubled; an inserted row leaves null values out so that
// column defaults apply, a changed row writes them as null. In the sales lines
// ("saledetailid") the id columns goodsmodalid, pareaid, unitid, storeid, packingtypeid,
// deliverytypeid and c_opid are written as null when 0.
DeltaSqlLists BuildDeltaSqlLists(const MemTable &lines, const QString &keyColumn);

// One save request being built.
class SaveRequest
{
public:
    SaveRequest();
    explicit SaveRequest(const SaveMaster &master);

    // Writes the master keys ("d_tbcnt" is kept by addDetailTable).
    void setMaster(const SaveMaster &master);
    // The line table's pending changes as line table n (0, 1, ... in the order added): its
    // name and counts and its rows under the next running numbers. "d_tbcnt" grows to n + 1.
    void addDetailTable(const MemTable &lines, int n, const QString &tableName,
                        const QString &keyColumn);
    // The same from the SQL pieces taken from a line table beforehand (BuildDeltaSqlLists), for
    // a request built away from the thread that owns the table.
    void addDetailTable(const DeltaSqlLists &lists, int n, const QString &tableName);
    // Back to an empty request with the running numbers at 0.
    void clear();

    const QJsonObject &json() const { return m_json; }
    QJsonObject &json() { return m_json; }

    int insertDataIndex() const { return m_insertIndex; }
    int editDataIndex() const { return m_editIndex; }
    int deleteDataIndex() const { return m_deleteIndex; }

private:
    QJsonObject m_json;
    int m_insertIndex = 0;
    int m_editIndex = 0;
    int m_deleteIndex = 0;
};

// The builder routines under their usual names.
inline void AddDetailTableToRequest(const MemTable &lines, SaveRequest &request, int n,
                                    const QString &tableName, const QString &keyColumn)
{
    request.addDetailTable(lines, n, tableName, keyColumn);
}
inline void AddDetailTableToRequest(const DeltaSqlLists &lists, SaveRequest &request, int n,
                                    const QString &tableName)
{
    request.addDetailTable(lists, n, tableName);
}
inline void ClearSaveRequestLists(SaveRequest &request)
{
    request.clear();
}

// What ExecuteSaveRequest answered.
struct SaveReply {
    QString msg;      // empty on success, otherwise the message to show
    int key = 0;      // the master key (the new key after an insert); 0 after a failure
    QString billCode; // the number sent or made
    bool ok() const { return msg.isEmpty(); }

    QJsonObject toJson() const;
    static SaveReply fromJson(const QJsonObject &reply);
};
