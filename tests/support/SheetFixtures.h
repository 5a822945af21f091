// The workbooks the reading tests read: written by the fixture program (libxlsxwriter) and by
// python3 with openpyxl, both tools this program did not write.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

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
