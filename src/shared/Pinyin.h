// Pinyin initials of a name, for the "namecode" columns that lists search by.
#pragma once

#include <QString>

// Each GB2312 Chinese character, and each Han character GBK adds, becomes the upper-case
// first letter of its reading; ASCII passes through unchanged and every other character
// (also a Han character without a reading) is kept as it is. Works on the name's GBK form,
// of which at most the first 255 bytes (whole characters) are read.
QString PinyinInitials(const QString &text);
