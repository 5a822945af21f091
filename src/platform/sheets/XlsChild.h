// .xls workbooks are read in a child process: FreeXL, the only library that reads them here,
// can be made to read out of bounds by a damaged file, and a fault there must end the child,
// not the program with every window's unsaved work. The child ("tervola-xlsread", installed
// beside the program) opens the file with the in-process reader and hands the sheet names or
// one sheet's cells back over its standard output. It runs under limits of time and memory;
// a child that crashes, overruns them or answers nonsense makes the file a damaged one.
#pragma once

#include "platform/sheets/SheetData.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace XlsChild {

inline constexpr const char *ProgramName = "tervola-xlsread";

struct Limits
{
    int seconds = 60;                              // wall time of one read, and its CPU time
    qint64 memoryBytes = 2048LL * 1024 * 1024;     // address space (resident size under ASan)
};

// The reader program: the one set by SetProgram, else ProgramName beside the running program.
QString Program();
// Tests point the reader elsewhere (the build's own, or one that fails on purpose); an empty
// path returns to the default.
void SetProgram(const QString &path);
Limits CurrentLimits();
void SetLimits(const Limits &limits);

// The parent's side: the sheet names (index < 0) or the cells of sheet `index`. False with
// the error text the operator sees.
bool ReadSheetNames(const QString &path, QStringList *sheets, QString *error);
bool ReadSheet(const QString &path, int index, SheetData *sheet, QString *error);

// The child's side: `tervola-xlsread SECONDS MEMORY_MB PATH [SHEET]`. Sets its own limits,
// then runs beforeRead (a test reader's fault, nothing in the shipped one) and reads.
int ChildMain(int argc, char **argv, const std::function<void(const QString &path)> &beforeRead = {});

} // namespace XlsChild
