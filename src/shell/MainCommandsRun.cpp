/*
 * Checks whether the logged-in operator may run a command, and does the work of commands that open
 * no window of their own. Checks and launches share one convention: they return a text, empty when
 * there is nothing to report, and leave showing it to commandAllowed or TellLaunchFailure.
 * installCommandActions ties handler names to the launch functions and to methods of the main
 * window. The last two methods drive the main window from code: one has a stored order copied into
 * a sale window, the other closes without asking.
 */
#include "shell/MainCommandsRun.h"

#include "platform/Prompts.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Rights.h"
#include "shared/TextHelpers.h"
#include "shell/ClockSync.h"
#include "shell/Main.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>

QString OperationNameOfCode(QStringView code)
{
    // Only the last two digits count: a code such as 0000103 gives "新增". Any other ending gives a
    // null text, which CommandRefusalText passes on as the operation name.
    if (code.endsWith(u"02"))
        return QStringLiteral("浏览");
    if (code.endsWith(u"03"))
        return QStringLiteral("新增");
    return QString();
}

QString CommandRefusalText(const MainCommand &command)
{
    // Rights are asked for again at each call, so the text must not be kept across a change of
    // operator. Without a default branch, compilers can warn about a RightCheck value left out
    // here.
    switch (command.check) {
    case RightCheck::None:
        return QString();
    case RightCheck::Administrator:
        return IsAdministrator() ? QString() : AdminRefusedText;
    case RightCheck::Operation:
        if (HasRight(command.rightCode.toString()))
            return QString();
        return RightRefusedText(command.refusalName.toString(), OperationNameOfCode(command.rightCode));
    }
    return QString();
}

const char *WindowKindPropertyName(WindowKind kind)
{
    // The literals live as long as the program, so callers neither copy nor free them. A spelling
    // changed here must also change wherever the property is read.
    switch (kind) {
    case WindowKind::None: return nullptr;
    case WindowKind::NewBill: return "NewBillKind";
    case WindowKind::ChargeQuery: return "ChargeQueryKind";
    case WindowKind::Statement: return "StatementKind";
    case WindowKind::CompanyTotals: return "CompanyTotalsKind";
    case WindowKind::StaffStats: return "StaffStatsKind";
    }
    return nullptr;
}

// ---- Launches -----------------------------------------------------------------------------

namespace {
QString Launched(bool ok, const QString &what, const QString &target)
{
    return Prompts::launchAnswer(ok, what, target);
}
} // namespace

QString OpenInstallFolder()
{
    return Launched(Prompts::openUrl(AppDir), QStringLiteral("安装目录"), AppDir);
}

QString OpenErrorLogFolder()
{
    // The folder appears with the first record; opening it before then shows it empty.
    const QString folder = QFileInfo(ErrorLogFilePath(Prompts::today())).absolutePath();
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // repeated calls do no harm.
    QDir().mkpath(folder);
    return Launched(Prompts::openUrl(folder), QStringLiteral("错误日志文件夹"), folder);
}

QString StartCalculator()
{
#if defined(Q_OS_WIN)
    const QString program = QStringLiteral("calc.exe");
    const QStringList args;
#elif defined(Q_OS_MACOS)
    // "open -a" finds the application by name, so no path has to be known here.
    const QString program = QStringLiteral("open");
    const QStringList args{QStringLiteral("-a"), QStringLiteral("Calculator")};
#else
    // The desktop's own calculator, whichever is installed.
    QString program;
    const QStringList args;
    static const char *const candidates[] = {"gnome-calculator", "kcalc", "mate-calc",
                                             "galculator", "qalculate-gtk", "xcalc"};
    // The list order is the order of preference. findExecutable gives an empty text for a missing
    // program, so program is empty after the loop only when none was found; xcalc is then tried
    // anyway, which gives the failure message a name.
    for (const char *name : candidates) {
        program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            break;
    }
    if (program.isEmpty())
        program = QStringLiteral("xcalc");
#endif
    return Launched(Prompts::startProgram(program, args), QStringLiteral("计算器"), program);
}

QString OpenReadmeFile()
{
    const QString path = AppPath(ReadmeFileName);
    return Launched(Prompts::openUrl(path), QStringLiteral("自述文件"), path);
}

QString OpenWebSite()
{
    return Launched(Prompts::openUrl(WebSiteText), QStringLiteral("官方网站"), WebSiteText);
}

void TellLaunchFailure(const QString &failure, QWidget *parent)
{
    if (!failure.isEmpty())
        ShowInfoBox(failure, parent);
}

// "复制单据(&C)" and "复制&单据" read as "复制单据".
static QString CaptionWithoutMnemonic(QString text)
{
    // The suffix has to go before the bare ampersands: removing "&" first would leave "复制单据(C)",
    // which the pattern no longer matches.
    static const QRegularExpression suffix(QStringLiteral("\\(&.\\)$"));
    return text.remove(suffix).remove(u'&');
}

// ---- The main window's side ----------------------------------------------------------------

bool TFrm_Main::commandAllowed(const MainCommand &command)
{
    // Nothing starts once the exit has begun.
    if (m_exiting)
        return false;
    const QString refusal = CommandRefusalText(command);
    if (refusal.isEmpty())
        return true;
    ShowInfoBox(refusal, this);
    return false;
}

void TFrm_Main::installCommandActions()
{
    // Handler names are matched as text, so renaming one in the command table means renaming it
    // here too.
    SetCommandAction(QStringLiteral("B_T_AzmlClick"), [this] { TellLaunchFailure(OpenInstallFolder(), this); });
    SetCommandAction(QStringLiteral("B_T_CwrzClick"), [this] { TellLaunchFailure(OpenErrorLogFolder(), this); });
    SetCommandAction(QStringLiteral("B_T_SxdnsjClick"), [this] { StartClockSync(this); });
    SetCommandAction(QStringLiteral("B_T_JsqClick"), [this] { TellLaunchFailure(StartCalculator(), this); });
    SetCommandAction(QStringLiteral("B_M_ZswjClick"), [this] { TellLaunchFailure(OpenReadmeFile(), this); });
    SetCommandAction(QStringLiteral("B_M_URLClick"), [this] { TellLaunchFailure(OpenWebSite(), this); });
    SetCommandAction(QStringLiteral("B_S_LockClick"), [this] { B_S_LockClick(); });
    SetCommandAction(QStringLiteral("B_S_ChangeOPClick"), [this] { B_S_ChangeOPClick(); });
    SetCommandAction(QStringLiteral("B_B_Close1Click"), [this] { close(); });
    SetCommandAction(QStringLiteral("B_S_Close2Click"), [this] { close(); });
}

void TFrm_Main::OpenSaleBillForCopy(bool flag)
{
    if (flag)
        return;
    // Cleared first, so that a true value after RunCommand comes from this run and not from an
    // earlier one.
    SaleWindowExisted = false;
    RunCommand(QStringLiteral("B_Y_NewShdClick"));
    // A new window copies the stored order by itself; an open one is told to.
    if (!SaleWindowExisted)
        return;
    QMdiSubWindow *sub = FindChildWindow(QStringLiteral("业务开单"));
    if (!sub || !sub->widget())
        return;
    // The search covers all descendants of the child window. The break below leaves only the inner
    // loop, so each matching menu triggers at most one action.
    for (QMenu *menu : sub->widget()->findChildren<QMenu *>(QStringLiteral("Pop_CopyData"))) {
        for (QAction *action : menu->actions()) {
            if (CaptionWithoutMnemonic(action->text()) == u"复制单据") {
                action->trigger();
                break;
            }
        }
    }
}

void TFrm_Main::CloseForUpdate()
{
    // Must come before close(): the close event is handled inside that call, so a flag set
    // afterwards would be too late.
    CloseWithoutAsking = true;
    close();
}
