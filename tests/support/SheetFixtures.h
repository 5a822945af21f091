// The workbooks the reading tests read: written by the fixture program (libxlsxwriter) and by
// python3 with openpyxl, both tools this program did not write.
#pragma once

#include "platform/sheets/XlsChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// The test programs live apart from the installation folder the .xls reader's child is built
// into: a program that reads .xls points the reader at the build's own (every program that
// links TestSupport.cpp does so as it starts).
inline void UseBuiltXlsReader()
{
    XlsChild::SetProgram(QStringLiteral(TERVOLA_XLS_READER));
}

// Runs a program and gives its error output when it fails, empty on success.
inline QString RunFixtureTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000))
        return program + QStringLiteral(": ") + p.errorString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

#ifdef SHEET_FIXTURES
// types.xlsx and inline.xlsx into dir.
inline QString WriteSheetFixtures(const QString &dir)
{
    return RunFixtureTool(QStringLiteral(SHEET_FIXTURES), {dir});
}
#endif

// The Debian python3, whose packages (openpyxl, xlwt) the setup script installs.
inline QString FixturePython()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs a python script given as text, with the arguments after it.
inline QString RunPythonFixture(const QString &dir, const QString &script, const QStringList &arguments = {})
{
    const QString path = QDir(dir).filePath(QStringLiteral("fixture.py"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0)
        return QStringLiteral("cannot write ") + path;
    f.close();
    return RunFixtureTool(FixturePython(), QStringList{path} + arguments);
}

// A workbook of the 1904 date system (openpyxl): a date, a date-time, a time and a number.
inline QString Write1904Fixture(const QString &path)
{
    const QString script = QStringLiteral(R"(
import datetime, sys
import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = "1904"
ws.append(["日期", "日期时间", "时间", "数"])
ws.append([datetime.date(2024, 1, 15), datetime.datetime(2024, 1, 15, 13, 45, 30),
           datetime.time(13, 45, 30), 42])
ws.append([datetime.date(1904, 1, 2), None, None, 0.5])
wb.save(sys.argv[1])
)");
    return RunPythonFixture(QFileInfo(path).absolutePath(), script, {path});
}

// types.xls (python3-xlwt, BIFF8): the data sheet of the .xlsx fixtures as far as xlwt writes
// it (its formulas carry no result), a header-only sheet and a sheet of blank rows.
inline QString WriteXlsFixture(const QString &path)
{
    const QString script = QStringLiteral(R"PY(
import datetime, sys, xlwt
out = sys.argv[1]
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("数据")
bold = xlwt.easyxf("font: bold on")
d = xlwt.easyxf(num_format_str="yyyy-mm-dd")
dt = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
t = xlwt.easyxf(num_format_str="hh:mm:ss")
cn = xlwt.easyxf(num_format_str='yyyy"年"m"月"d"日"')
money = xlwt.easyxf(num_format_str="#,##0.00")
for c, h in enumerate(["编号", "名称 ", None, "数量", "单价", "电话", "外协", "日期", "日期时间", "时间", "小计", "说明", "到期"]):
    if h is not None:
        ws.write(0, c, h, bold)
row = ["A001", "海报", "备注甲", 42, 3.14, 13800138000, True, datetime.date(2024, 1, 15),
       datetime.datetime(2024, 1, 15, 13, 45, 30), datetime.time(13, 45, 30)]
styles = [None, None, None, None, money, None, None, d, dt, t]
for c, v in enumerate(row):
    ws.write(1, c, v, styles[c]) if styles[c] else ws.write(1, c, v)
ws.write(1, 10, xlwt.Formula("D2*E2"))
ws.write(1, 11, "海报")
ws.write(1, 12, datetime.date(2024, 2, 29), cn)
row = ["A002", "展架", None, -5, 0.1, "0201234", False, datetime.date(1999, 12, 31), datetime.datetime(2000, 1, 1)]
for c, v in enumerate(row):
    if v is None: continue
    if c == 7: ws.write(2, c, v, d)
    elif c == 8: ws.write(2, c, v, dt)
    else: ws.write(2, c, v)
ws.write(4, 0, "A003")
ws.write(4, 3, 1234567.891)
ws.write(4, 4, 2.5e-7)
ws.write(4, 11, " 前后空格 ")
ws.write(6, 2, "", bold)
h = wb.add_sheet("仅表头")
h.write(0, 0, "产品编号"); h.write(0, 1, "产品名称")
b = wb.add_sheet("空行")
b.write(0, 0, "a"); b.write(0, 1, "b"); b.write(1, 0, 1); b.write(4, 1, 2)
wb.save(out)
)PY");
    return RunPythonFixture(QFileInfo(path).absolutePath(), script, {path});
}

// An .xls of `rows` rows and `columns` columns of numbers that need a record of their own
// each (python3-xlwt): past about 7 MB its FAT needs DIFAT sectors. The first row holds
// headers "c1", "c2", ...; cell (r, c) holds r + c / 8 + 0.001.
inline QString WriteLargeXls(const QString &path, int rows, int columns)
{
    const QString script = QStringLiteral(R"PY(
import sys, xlwt
path, rows, columns = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wb = xlwt.Workbook()
ws = wb.add_sheet("large")
for c in range(columns):
    ws.write(0, c, "c%d" % (c + 1))
for r in range(1, rows):
    row = ws.row(r)
    for c in range(columns):
        row.set_cell_number(c, r + c / 8.0 + 0.001)
    if r % 4096 == 0:
        ws.flush_row_data()
wb.save(path)
)PY");
    return RunPythonFixture(QFileInfo(path).absolutePath(), script,
                            {path, QString::number(rows), QString::number(columns)});
}
