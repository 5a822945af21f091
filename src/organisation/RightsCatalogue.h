// The catalogue of operation codes: 36 modules by 10 operations. A code is "01", the module
// number in three digits and the operation number in two ("0100403": 员工目录, 新增).
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int RightsModuleCount = 36;
inline constexpr int RightsOperationCount = 10;
inline constexpr int FirstRightsOperation = 2;   // "浏览"
inline constexpr int LastRightsOperation = 11;   // "反作废"
inline const QString RightsGroup = QStringLiteral("01");

// Module n (1-36) is item n - 1; built once, read-only.
const QStringList &RightsModuleNames();
// Operation n (2-11) is item n - 2; built once, read-only.
const QStringList &RightsOperationNames();

// The code of a module (1-36) and operation (2-11); empty when either is out of range.
QString RightsCode(int module, int operation);

// The module and operation a code names; false (and both left alone) for anything but seven
// digits of group "01", module 1-36 and operation 2-11.
bool ParseRightsCode(const QString &code, int *module, int *operation);
