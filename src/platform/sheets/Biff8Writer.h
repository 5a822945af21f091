// The .xls form of a sheet: an Excel 97-2003 (BIFF8) workbook with one worksheet of texts and
// numbers, inside the compound-file container the format lives in.
//
// The workbook stream holds the globals (fonts, number formats, the cell formats Excel
// requires, one sheet entry and the shared string table with its index) followed by the
// worksheet (dimensions, column widths, text cells referring to the string table, number
// cells). Texts are written as UTF-16.
#pragma once

#include "platform/sheets/SheetData.h"

inline constexpr int Biff8MaxRows = 65536;
inline constexpr int Biff8MaxColumns = 256;

// The file's bytes; empty with the reason in error when the sheet does not fit the format
// (more than 65,536 rows or 256 columns, a text over 32,767 characters).
QByteArray SheetToXls(const SheetData &sheet, QString *error = nullptr);

// The workbook stream alone (the records, without the container).
QByteArray Biff8WorkbookStream(const SheetData &sheet, QString *error = nullptr);

// A compound file (version 3, 512-byte sectors) holding one stream under the root storage.
// Streams shorter than 4096 bytes are padded with zeros to that size so that they live in
// ordinary sectors.
QByteArray CompoundFileWithStream(const QString &streamName, const QByteArray &stream);
