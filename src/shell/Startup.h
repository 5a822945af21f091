// The program's start: fixed values and texts, one instance per machine, the three database
// files, the data module, the database probe, the login, the first-run company question,
// the main window and the message loop. Each check is a function of its own; every failed
// check ends the start.
#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QObject;
class QWidget;

inline const QString DataFileMissingText = QStringLiteral("数据文件丢失！");
inline const QString GridFileMissingText = QStringLiteral("表格文件丢失！");
inline const QString UpdateFileMissingText = QStringLiteral("更新文件丢失！");
inline const QString StartupFailedText = QStringLiteral("系统启动失败！详细信息：");
inline const QString NoDatabaseEngineText = QStringLiteral("当前操作系统未安装数据库引擎！");
inline const QString CompanyQuestionCaption = QStringLiteral("请填写您的公司或个人信息");
// The word of the factory company name; while the stored name holds it, an administrator is
// asked for the real one at start-up.
inline const QString FactoryBrandWord = QStringLiteral("Tervola");

// Exit codes of RunStartup.
namespace StartupExit {
inline constexpr int Normal = 0;        // also: cancelled login, another instance running
inline constexpr int CheckFailed = 1;   // a message was shown and the start ended
} // namespace StartupExit

// The whole start and the message loop, with the program's arguments (`--home DIR`; `--check`
// runs only the file, data-module and database checks, with messages on stderr).
int RunStartup(QApplication &app, const QStringList &arguments);

// ---- The steps ------------------------------------------------------------------------

// The lock file that stands for a running instance: in the temporary folder, named from a
// hash of the application title.
QString SingleInstanceLockPath();
// True when this process now holds the instance lock (kept until the process ends, or until
// ReleaseSingleInstance); false when another running process holds it.
bool CheckSingleInstance();
void ReleaseSingleInstance();

// Tests the three database files in AppDir in order; shows the message of the first missing
// one and answers false.
bool CheckDataFiles(int kind = 0);

// Makes the data module Clt_DM1 (replacing an earlier one). On failure shows
// "系统启动失败！详细信息：" with the reason and answers false.
bool CreateDataModule(QObject *owner);

// Opens the business database and reads its catalogue; shows "当前操作系统未安装数据库引擎！"
// and answers false when that fails (no file, not a database, unreadable).
bool ProbeDatabaseEngine();

// After the start-up login: loads the company rows into the data module's FDM_UserInfo and
// answers whether the company question is due: the operator's role holds "管理员" and the
// first company's name still holds the factory word. A failed or empty load answers false.
bool CompanyQuestionNeeded();
bool CompanyQuestionNeeded(const QString &role, const QString &firstCompanyName);

// The company information dialog in its start-up form, modal and without an owner: the
// dialog registered as "TFrm_Clt_UserInfo" (RegisterModalOpener) with the property FromMenu
// false, the caption "请填写您的公司或个人信息", its button BitBtn1 reading "下次再说(&C)" and
// no close box. Its answer is not looked at. False when no such dialog is registered yet.
bool ShowStartupCompanyDialog();
