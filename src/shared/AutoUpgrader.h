// The update check of the data module: an information file on the maker's server names the
// newest version with the size and SHA-256 of its setup program; a newer version, once the
// operator agrees, is downloaded to the system's temporary folder, checked and started.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What the information file says. It is UTF-8 text of "key=value" lines ("#" starts a
// comment, unknown keys are passed over):
//   version=9
//   size=1048576
//   sha256=<64 hexadecimal digits>
struct UpdateInfo {
    int version = 0;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};
// False when a key is missing or a value is not what it must be (version and size positive
// whole numbers, sha256 64 hexadecimal digits).
bool ParseUpdateInfo(const QByteArray &text, UpdateInfo *info);

// The update server: the environment's TERVOLA_UPDATE_URL, else WebSiteText; no trailing "/".
QString UpdateBaseAddress();
// base + "/down/upload/soft/x86/6.3/c/clt.inf" and ".../cltupdate.exe".
QString UpdateInfoAddress(const QString &base);
QString UpdateSetupAddress(const QString &base);

// The texts "在线升级" gives the checker.
inline const QString UpdateAskText =
    QStringLiteral("发现新版本，是否立即升级？\n升级时系统将自动退出，请先保存正在编辑的数据。");
inline const QString UpdateNoInfoText = QStringLiteral("无法获取升级信息，请检查网络连接后再试！");
inline const QString UpdateNoneText = QStringLiteral("当前已是最新版本，无需升级！");
// The checker's own texts.
inline const QString UpdateBadInfoText = QStringLiteral("升级信息有误，暂时无法升级！");
inline const QString UpdateDownloadFailedText = QStringLiteral("下载升级程序失败！");
inline const QString UpdateLaunchFailedText = QStringLiteral("无法启动升级程序！");
inline const QString UpdateCheckingText = QStringLiteral("正在检查更新，请稍候......");
inline const QString UpdateDownloadingText = QStringLiteral("正在下载升级程序，请稍候......");

enum class UpdateOutcome {
    NoInformation,  // the information file could not be fetched
    BadInformation, // it was fetched but says nothing usable
    UpToDate,
    Declined,       // a newer version, the operator said no
    DownloadFailed, // failed, stopped short or did not match; nothing started
    LaunchFailed,
    Started,        // the setup program runs: the program should close now
};

class TAutoUpgrader
{
public:
    int VersionNumber = 0;      // this program's update version
    QString InfoFileURL;
    QStringList UpdateFileURLs; // the setup program is the first
    // The question before upgrading and the two reports, set by the command.
    QString AskUpgradeText;
    QString NoInfoFileText;
    QString NoUpdateText;
    // A transfer that receives nothing for this long is given up.
    int TimeoutMs = 30000;

    using WaitStep = std::function<void(bool show, const QString &text)>;
    // The whole check, run on a worker (RunWorker): the transfers block the worker behind the
    // wait step, never the window thread; the wait step, the question, the reports and the
    // launch hook run as steps on the window thread (SyncStep). Fetches and reads the
    // information file, asks, downloads and checks the setup program (WriteFileReplacing),
    // starts it. Every outcome but Started and Declined is told in the information box.
    // Answers what it did.
    UpdateOutcome CheckUpdate(QWidget *parent, const WaitStep &wait = {});

    // Where the setup program is written: the system's temporary folder (never the
    // installation's "Tmp", which the exit clears) and the setup address's file name.
    QString SetupFilePath() const;
};
