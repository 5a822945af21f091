// Messages of every export to a file the operator names: grids, report previews.
#pragma once

#include <QString>

inline const QString ExportSucceededText = QStringLiteral("导出成功！已保存到本机电脑上：");
inline const QString ExportFailedText = QStringLiteral("导出失败！");
inline const QString ExportOverwriteText = QStringLiteral("文件名已存在，是否覆盖？");
