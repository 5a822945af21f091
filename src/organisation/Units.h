// Units of measure: what the unit editor saves. Names may repeat among new units (only a
// rename is tested); the amount formula is never stored empty.
#pragma once

#include "organisation/MasterDataSave.h"

inline const QString UnitTable = QStringLiteral("aa_unit");
inline const QString UnitKey = QStringLiteral("unitid");

struct UnitEntry {
    QString name;
    QString code;          // namecode
    QString formula;       // calcformula; empty is stored as DefaultCalcFormula
    QString remark;
    bool isDefault = false;   // defaultflag
    bool stopped = false;     // useflag
};

MasterRecord UnitRecord(const UnitEntry &entry);

// Saves the unit: a new one for actions 0 and 1 (never refused as a duplicate), the changes
// of unit recordId for action 2 ("no" when nothing changed against the row in `edit`,
// "保存失败！该资料已存在！" when renamed to a taken name). Any thread.
QString SaveUnitRecord(const UnitEntry &entry, int saveAction, int recordId, MemTable *edit);
