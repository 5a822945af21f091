// What kind of value a QVariant holds, where the grid and its exports need to tell.
#pragma once

#include <QMetaType>
#include <QVariant>

// True for the integer and floating types a table cell or a summary may hold: such a value
// is summed, compared and written as a number rather than as text.
inline bool IsNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
