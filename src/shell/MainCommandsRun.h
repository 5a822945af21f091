// What the main window's commands check and start besides opening windows: the rights test
// with its refusal texts, the window kind a new window keeps, and the launches of the
// tools tab and the help tab.
#pragma once

#include "shell/MainCommands.h"

#include <QString>

class QWidget;

// The operation named in a refusal for a right code: "浏览" for codes ending in 02, "新增"
// for codes ending in 03.
QString OperationNameOfCode(QStringView code);

// The text the command is refused with for the operator logged in now; empty when the
// operator may run it. Operation rights go through HasRight, administrator commands through
// the role.
QString CommandRefusalText(const MainCommand &command);

// The property a window made by a command with a window kind receives right after it is
// made ("NewBillKind", "ChargeQueryKind" …), so it keeps its own side whatever is opened
// after it; nullptr for WindowKind::None.
const char *WindowKindPropertyName(WindowKind kind);

// Launches: the installation folder, the error-log folder, the calculator, the readme file
// of the installation folder and the web site. Each answers the empty text when the launch
// started, else the message naming what could not be opened ("无法打开安装目录：…").
QString OpenInstallFolder();
QString OpenErrorLogFolder();
QString StartCalculator();
QString OpenReadmeFile();
QString OpenWebSite();
// Shows a launch's failure in the information box; nothing for a launch that started.
void TellLaunchFailure(const QString &failure, QWidget *parent);

inline const QString ReadmeFileName = QStringLiteral("自述文件.txt");
