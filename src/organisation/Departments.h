// Departments: what the department editor saves. The name is unique; the mark ("billmark")
// prefixes document numbers for operators of the department while it is not stopped.
#pragma once

#include "organisation/MasterDataSave.h"

inline const QString DepartmentTable = QStringLiteral("aa_department");
inline const QString DepartmentKey = QStringLiteral("departmentid");
inline const QString DepartmentNameLabel = QStringLiteral("名称");

struct DepartmentEntry {
    QString name;
    QString code;         // namecode
    QString controller;   // person in charge
    QString billmark;     // document mark; empty is stored as an empty text
    QString remark;
    bool stopped = false; // useflag
};

MasterRecord DepartmentRecord(const DepartmentEntry &entry);

// As SaveDictionaryRecord, on "aa_department" ("名称重复！" for a new department whose name
// is taken).
QString SaveDepartmentRecord(const DepartmentEntry &entry, int saveAction, int recordId,
                             MemTable *edit);
