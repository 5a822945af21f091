// The export of a grid to a file the operator chooses: Excel 2007 (.xlsx), Excel 97-2003
// (.xls), comma-separated text, HTML and an XML spreadsheet. The shown columns in their order,
// with their captions; the rows in the order the grid shows them, group rows expanded; only
// the ticked rows when the grid shows tick boxes. Numbers stay numbers in the spreadsheets,
// with the number format of their column.
#pragma once

#include "platform/ExportTexts.h"
#include "platform/sheets/SheetData.h"

#include <QDateTime>
#include <QString>

class GridView;
class QWidget;

namespace ErrorCode {
// A failed export.
inline const QString Export = QStringLiteral("E_10000");
} // namespace ErrorCode

enum class GridExportFormat { Xlsx, Xls, Text, Html, Xml };

// The save dialog's filter: Excel2007, Excel2003, text, HTML and XML files, in that order.
QString GridExportFilter();
// The format of a file by its extension (letter case ignored); false when it names none.
bool GridExportFormatOf(const QString &fileName, GridExportFormat *format);
// The extension of a format, without the dot ("xlsx").
QString GridExportExtension(GridExportFormat format);

// The proposed file name: the time as fourteen digits (year to second), with the caption and
// "_" in front when there is a caption: "员工目录_20220210090507".
QString GridExportDefaultName(const QString &caption, const QDateTime &time);
// The caption of a caption control: a label's or button's text, otherwise the window title.
QString GridExportCaption(const QWidget *captionControl);

// The cells of the grid as they are exported: one heading row of captions, then the rows
// (ticked ones only when the grid shows tick boxes), group rows included with the rows under
// them; group footers and the footer row when every row is exported.
SheetData GridExportSheet(const GridView *view, const QString &sheetName = QString());

// The spreadsheet number format of a grid display format ("#,##0.00" for ",0.00"); empty for
// the general form.
QString SpreadsheetNumberFormat(const QString &displayFormat, int decimals = -1);

// Writes the grid to the file (replacing it only once the new one is complete); "" on
// success, otherwise the reason.
QString ExportGridToFile(const GridView *view, const QString &path, GridExportFormat format);

// The export command of the lists and reports. Nothing when the grid has no rows. Otherwise a
// save dialog with the proposed name (captionControl may be null); a name without one of the
// five extensions gets ".xlsx"; an existing file is replaced only after "文件名已存在，是否覆盖？"
// is answered yes. Shows "导出成功！已保存到本机电脑上：" + the file, or "导出失败！" with the
// reason (also written to the error log).
void ExportGridWithDialog(QWidget *captionControl, GridView *view);
