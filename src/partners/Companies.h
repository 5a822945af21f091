// Customers and outsourcing suppliers: rows of "aa_company", told apart by customerflag and
// providerflag. The record loads and saves of the two editors, one implementation with the
// role as a parameter; no widget is touched here, so the editors run these on their workers
// and tests call them directly.
#pragma once

#include <QDateTime>
#include <QString>

class MemTable;

enum class CompanyRole { Customer, Supplier };

// What tells the two roles apart.
struct CompanyRoleInfo {
    const char *typeTable;       // "aa_customertype"
    const char *typeKey;         // "customertypeid": the category column of "aa_company"
    const char *typeNameField;   // "by_customertype": the category name of the loaded row
    const char *ownFlag;         // "customerflag": 1 on every row the role inserts
    const char *otherFlag;       // "providerflag": the editor's second check box
    int numberingRule;           // 2 customers, 5 suppliers
    QString codeLabel;           // "客户编号"
    QString emptyNameText;       // "客户名称不能为空！"
    QString emptyCodeText;       // "客户编号不能为空！"
    QString labelSet;            // "客户目录主项": the list's column set, also the labels
    bool pricing;                // area, discount and price rule belong to the role
};
const CompanyRoleInfo &RoleInfo(CompanyRole role);

// The reload of one row: the role's join and fields (the row and its category name).
QString CompanySelectFrom(CompanyRole role);
QString CompanySelectFields(CompanyRole role);

// The editor's boxes as typed.
struct CompanyInput {
    QString name;
    QString namecode;
    QString tablecode;
    QString phone;
    QString linkman;
    qint64 typeId = 0;       // the chosen category, 0 none
    QString wxcode;
    QString zip;
    QString adr;
    QString url;
    QString email;
    QString qq;
    QString area;            // customers only
    QString disc;            // customers only: the discount box text
    int usePrice = 0;        // customers only: 0 to 8
    QString remark;
    bool otherFlag = false;  // customer: "外协标志"; supplier: "客户标志"
    bool stopped = false;    // "停用标志"
};

// Names of customers and suppliers when upper-cased: the letters a to z as A to Z; nothing
// else changes.
QString UpperCaseLatinLetters(const QString &text);

// The discount box read as a number, "." as the decimal mark whatever the locale; false for
// an empty, non-numeric or non-finite text.
bool ParseDiscountText(const QString &text, double *value);

// When and by whom a save happens.
struct SaveStamp {
    QDateTime now;
    QString operatorName;
};
// The local clock and the logged-in operator.
SaveStamp CurrentSaveStamp();

struct CompanyInsert {
    QString columns;              // code column last
    QString values;               // without the code when it is drawn
    QString duplicateCondition;   // "tablecode='…'", or "companyid<0" when the code is drawn
    bool drawCode = false;        // the code box is empty: the role's rule numbers the record
    bool valid = true;            // false: the discount is not a number
};
CompanyInsert BuildCompanyInsert(CompanyRole role, const CompanyInput &input, const SaveStamp &stamp);

struct CompanyUpdate {
    QString setList;              // changed columns, then updatetime and updateop
    QString duplicateCondition;   // the new code's test, or "companyid<0" when it is kept
    bool valid = true;            // false: the discount is not a number
};
// Against the current row of `loaded` (every box counts as changed when it has none).
CompanyUpdate BuildCompanyUpdate(CompanyRole role, const CompanyInput &input, const MemTable &loaded,
                                 const SaveStamp &stamp);

// Fills target with the row of that key (no row, but every field, for key 0). Any thread.
void LoadCompanyRecord(CompanyRole role, MemTable *target, qint64 key);
inline void LoadCustomerRecord(MemTable *target, qint64 key) { LoadCompanyRecord(CompanyRole::Customer, target, key); }
inline void LoadProviderRecord(MemTable *target, qint64 key) { LoadCompanyRecord(CompanyRole::Supplier, target, key); }

// Every category row of the role, by code, into target. Any thread.
void LoadCompanyTypes(CompanyRole role, MemTable *target);
inline void LoadCustomerTypes(MemTable *target) { LoadCompanyTypes(CompanyRole::Customer, target); }
inline void LoadProviderTypes(MemTable *target) { LoadCompanyTypes(CompanyRole::Supplier, target); }

// Saves the input: an insert for save modes 0 and 1, an update of the row companyId for 2.
// `edit` holds the loaded row (compared against by the update) and receives the saved row.
// Answers "" on success or the message to show. Any thread; edit must not be shown.
QString SaveCompanyRecord(CompanyRole role, const CompanyInput &input, int saveMode, qint64 companyId,
                          MemTable *edit, const SaveStamp &stamp = CurrentSaveStamp());
inline QString SaveCustomerRecord(const CompanyInput &input, int saveMode, qint64 companyId,
                                  MemTable *edit, const SaveStamp &stamp = CurrentSaveStamp())
{
    return SaveCompanyRecord(CompanyRole::Customer, input, saveMode, companyId, edit, stamp);
}
inline QString SaveProviderRecord(const CompanyInput &input, int saveMode, qint64 companyId,
                                  MemTable *edit, const SaveStamp &stamp = CurrentSaveStamp())
{
    return SaveCompanyRecord(CompanyRole::Supplier, input, saveMode, companyId, edit, stamp);
}
