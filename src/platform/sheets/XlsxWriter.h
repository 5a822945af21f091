// The .xlsx form of a sheet, written through libxlsxwriter.
#pragma once

#include "platform/sheets/SheetData.h"

// The workbook's bytes (one worksheet); empty with the reason in error when the sheet does not
// fit the format or the library failed.
QByteArray SheetToXlsx(const SheetData &sheet, QString *error = nullptr);

// A sheet name the spreadsheet formats accept: at most 31 characters, none of []:*?/\ and not
// empty.
QString SpreadsheetSheetName(const QString &name);
