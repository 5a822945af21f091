/*
 * Takes the program from its arguments to the running message loop and turns the outcome into an
 * exit code. RunStartup wraps Start, which goes through the checks in order and returns at the
 * first that fails. The order matters: the folder is settled before files are looked for, and the
 * data module exists before the login and the company question use it. The instance lock lives in
 * a function-local static, so the check and the release work on the same object.
 */
#include "shell/Startup.h"

#include "platform/KeyRules.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/Clt_DM2.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/WaitLoading1.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Main.h"
#include "shell/WindowOpeners.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <memory>

namespace {

// Null means that this process holds no lock. Destroying the QLockFile unlocks it, so the static
// also releases the lock at a normal process exit.
std::unique_ptr<QLockFile> &instanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// The start proper, after the application object and its arguments exist.
int Start(QApplication &app, const QStringList &arguments)
{
    // Fixed values and texts (the date and time formats are the constant texts every
    // routine writes with).
    LoginSucceeded = false;
    InitProgramTexts();
    // Must come before CheckDataFiles, which looks for its files in this folder.
    AppDir = ResolveAppDir(arguments);
    app.setApplicationName(ApplicationTitle());
    Prompts::installChineseTranslations();
    InstallKeyRules();

    // A check run does not take the instance lock, so it also works while the program is running.
    // Its messages go to stderr, where no one has to click them away.
    const bool checkOnly = arguments.contains(QStringLiteral("--check"));
    if (checkOnly) {
        Prompts::handlers().info = [](QWidget *, const QString &text, const QString &) {
            fprintf(stderr, "%s\n", text.toUtf8().constData());
        };
    } else if (!CheckSingleInstance()) {
        return StartupExit::Normal;   // silently: the running instance goes on
    }

    if (!CheckDataFiles(0))
        return StartupExit::CheckFailed;
    if (!CreateDataModule(&app))
        return StartupExit::CheckFailed;
    if (!ProbeDatabaseEngine())
        return StartupExit::CheckFailed;
    // A check run ends here, before the login and any window.
    if (checkOnly)
        return StartupExit::Normal;

    if (!RunLoginDialog(LoginMode::Startup))
        return StartupExit::Normal;

    if (CompanyQuestionNeeded())
        ShowStartupCompanyDialog();

    // The QPointer turns null if the window is deleted while the loop runs; the delete below then
    // does nothing instead of freeing it twice.
    QPointer<TFrm_Main> window = new TFrm_Main;
    SharedWaitWindow();
    window->showMaximized();
    const int code = app.exec();
    delete window.data();
    Frm_Main = nullptr;
    DestroySharedWaitWindow();
    return code;
}

} // namespace

int RunStartup(QApplication &app, const QStringList &arguments)
{
    // The message loop runs inside Start, so an exception that leaves it ends up here too. Both
    // handlers fall through to CheckFailed.
    try {
        return Start(app, arguments);
    } catch (const std::exception &e) {
        ShowInfoBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowInfoBox(QString());
    }
    return StartupExit::CheckFailed;
}

QString SingleInstanceLockPath()
{
    // SHA-256 gives 64 hex digits, of which the first 32 are kept: a name of fixed length and
    // plain ASCII, whatever characters the title holds.
    const QByteArray hash = QCryptographicHash::hash(ApplicationTitle().toUtf8(),
                                                     QCryptographicHash::Sha256).toHex().left(32);
    // The user's own runtime folder: two users of one machine each run the program.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The temporary folder serves only where the platform reports no runtime folder.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath("tervola-" + QString::fromLatin1(hash) + ".lock");
}

bool CheckSingleInstance()
{
    auto &lock = instanceLock();
    // A repeated call keeps the lock already held. Going on would replace the object, and
    // destroying the old one gives up the lock.
    if (lock && lock->isLocked())
        return true;
    lock = std::make_unique<QLockFile>(SingleInstanceLockPath());
    // Only a dead owner makes the lock stale, never its age: the first instance may run
    // for days.
    lock->setStaleLockTime(0);
    // A timeout of 0 tries once without waiting, so a second start ends at once.
    if (lock->tryLock(0))
        return true;
    // Back to null, so that the static holds an object only while the lock is held.
    lock.reset();
    return false;
}

void ReleaseSingleInstance()
{
    instanceLock().reset();
}

bool CheckDataFiles(int kind)
{
    Q_UNUSED(kind);
    // The version is part of each file name, so files of another version count as missing.
    const QString ver = FormatVersionText(ProgramVersion);
    const struct {
        QString file;
        const QString &missing;
    } files[] = {
        {"TP_datacfg" + ver + ".db", DataFileMissingText},
        {"TP_gridcfg" + ver + ".db", GridFileMissingText},
        {"TP_updatecfg" + ver + ".db", UpdateFileMissingText},
    };
    for (const auto &f : files) {
        // Only presence is tested, and a folder of that name does not count. Whether the business
        // file is a database shows later in ProbeDatabaseEngine.
        if (!QFileInfo(AppPath(f.file)).isFile()) {
            ShowInfoBox(f.missing);
            return false;
        }
    }
    return true;
}

bool CreateDataModule(QObject *owner)
{
    try {
        delete Clt_DM1;
        // Cleared before the constructor runs: if it throws, the global is null and not a pointer
        // to the deleted module.
        Clt_DM1 = nullptr;
        Clt_DM1 = new TClt_DM1(owner);
        // The owner may delete the module as its child; the global then goes null with it. When a
        // module is replaced, this fires during the delete above, before the new pointer is
        // stored.
        QObject::connect(Clt_DM1, &QObject::destroyed, [] { Clt_DM1 = nullptr; });
        return true;
    } catch (const std::exception &e) {
        ShowInfoBox(StartupFailedText + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool ProbeDatabaseEngine()
{
    try {
        DbConnection c(DataConnDefName);
        // Opening is lazy: only a read shows whether the file is a database at all.
        c.scalar(QStringLiteral("select count(*) from sqlite_master"));
        return true;
    } catch (const DbError &) {
        ShowInfoBox(NoDatabaseEngineText);
    }
    return false;
}

bool CompanyQuestionNeeded(const QString &role, const QString &firstCompanyName)
{
    // Both tests look for a part of the text and are case-sensitive, so a role such as "系统管理员"
    // counts as well.
    return role.contains(QStringLiteral("管理员")) && firstCompanyName.contains(FactoryBrandWord);
}

bool CompanyQuestionNeeded()
{
    if (!Clt_DM1)
        return false;
    MemTable &rows = Clt_DM1->FDM_UserInfo;
    // Sorted by userinfoid ascending, so row 0 is the company with the lowest id.
    const PagedResult r = LoadPagedData(&rows, PagedMode::AllRows, QStringLiteral("xt_userinfo"),
                                        QStringLiteral("username"), QStringLiteral("userinfoid asc"),
                                        false, QString(), 1, QString());
    if (!r.ok || rows.isEmpty())
        return false;
    return CompanyQuestionNeeded(CurRole, rows.valueAt(0, QStringLiteral("username")).toString());
}

bool ShowStartupCompanyDialog()
{
    const ModalOpener opener = FindModalOpener(QStringLiteral("TFrm_Clt_UserInfo"));
    if (!opener)
        return false;
    QPointer<QDialog> dialog = opener(nullptr);
    if (!dialog)
        return false;
    dialog->setProperty("FromMenu", false);
    dialog->setWindowTitle(CompanyQuestionCaption);
    // A dialog without this button is still shown, just without the new caption.
    if (auto *button = dialog->findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
        button->setText(QStringLiteral("下次再说(&C)"));
    // A title bar without its buttons: the operator answers with the dialog's own buttons.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Caption, property and flags are set before this point, since changing the window flags of a
    // visible window hides it.
    dialog->exec();
    delete dialog.data();
    return true;
}
