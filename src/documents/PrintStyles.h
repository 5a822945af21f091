// Saving a print style as the style editor does: a new style's template copied into Print
// under the kind's stem and number and its row inserted, or only the changed columns of an
// existing style written. Runs on any thread; no screen.
#pragma once

#include "organisation/MasterDataSave.h"
#include "platform/ExportTexts.h"

#include <QString>

class MemTable;

inline const QString TemplateMissingText = QStringLiteral("模板报表文件不存在或丢失！");
inline const QString StyleNameEmptyText = QStringLiteral("样式名称不能为空，请重新输入！");
inline const QString StyleRestoredText = QStringLiteral("恢复成功！");
inline const QString StyleRestoreFailedText = QStringLiteral("恢复失败！");
inline const QString StyleExportedText = QStringLiteral("导出成功！");

struct PrintStyleInput
{
    int mode = 0;      // 0 new style, 1 edit the stored one
    int kind = 0;
    int styleKey = 0;  // mode 1
    int number = 0;    // mode 0: the new style's number
    QString name, title, remark;
    bool isDefault = false;
    QString copySource; // mode 0: the template the new style's file is copied from
};

// The largest style number of the kind (0 when none); -1 when the read failed.
int LargestPrintStyleNumber(int kind);

// Whether the file is a template of this program's format.
bool IsUsableTemplate(const QString &path);

// Empty after a save (`stored` then holds the row as stored), "no" when an edit changed
// nothing (`stored` untouched), otherwise the message for the operator. In mode 1 `stored`
// holds the row loaded when the editor opened: the reference for what changed. A new
// style's copy is made only after the name is known to be free, and removed again when the
// insert fails.
QString SavePrintStyle(const PrintStyleInput &input, MemTable *stored);

// Copies source over target through a temporary file beside it (WriteFileReplacing): the
// target changes only when the whole copy has been written, so a failed copy leaves it as it
// was, and a link at the target is replaced, never written through.
bool CopyFileReplacing(const QString &source, const QString &target);

// The kind's sample copied over the style's template: "恢复成功！", "恢复失败！" (the old
// template kept), or "样式文件不存在或丢失！" when the sample is missing.
QString RestoreStyleTemplate(int kind, const QString &printFile);
// The style's template copied to target, replacing a file there: "导出成功！" or "导出失败！".
QString ExportStyleTemplate(const QString &printFile, const QString &target);
