#include "shared/AutoUpgrader.h"

#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// An information file is a few lines; anything larger is not one.
constexpr qint64 MaxInfoBytes = 64 * 1024;

struct Transfer {
    bool ok = false;
    QString error;
};

// GETs the address, handing every piece received to sink (false stops the transfer).
Transfer Fetch(const QString &address, int timeoutMs, const std::function<bool(const QByteArray &)> &sink)
{
    Transfer result;
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        result.error = QStringLiteral("invalid address ") + address;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    bool refused = false;
    const auto take = [&] {
        const QByteArray piece = reply->readAll();
        if (!refused && !piece.isEmpty() && !sink(piece)) {
            refused = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Nothing the operator does reaches the windows meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    take();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (refused)
        result.error = QStringLiteral("more data than expected");
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (url.scheme().startsWith(u"http") && status != 200)
        result.error = QStringLiteral("HTTP status %1").arg(status);
    else
        result.ok = true;
    delete reply;
    return result;
}

void Tell(QWidget *parent, const QString &text)
{
    if (!text.isEmpty())
        ShowInfoBox(text, parent);
}

} // namespace

bool ParseUpdateInfo(const QByteArray &text, UpdateInfo *info)
{
    UpdateInfo read;
    bool haveVersion = false, haveSize = false, haveHash = false;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    for (const QString &raw : QString::fromUtf8(text).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return false;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        bool ok = false;
        if (key == u"version") {
            read.version = value.toInt(&ok);
            haveVersion = ok && read.version > 0;
        } else if (key == u"size") {
            read.size = value.toLongLong(&ok);
            haveSize = ok && read.size > 0;
        } else if (key == u"sha256") {
            haveHash = hex.match(value).hasMatch();
            read.sha256 = QByteArray::fromHex(value.toLatin1());
        }
    }
    if (!haveVersion || !haveSize || !haveHash)
        return false;
    *info = read;
    return true;
}

QString UpdateBaseAddress()
{
    QString base = qEnvironmentVariable("TERVOLA_UPDATE_URL");
    if (base.isEmpty())
        base = WebSiteText;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

static QString UpdateFolderAddress(const QString &base)
{
    return base + "/down/upload/soft/x86/" + FormatVersionText(ProgramVersion) + "/c/";
}

QString UpdateInfoAddress(const QString &base)
{
    return UpdateFolderAddress(base) + "clt.inf";
}

QString UpdateSetupAddress(const QString &base)
{
    return UpdateFolderAddress(base) + "cltupdate.exe";
}

QString TAutoUpgrader::SetupFilePath() const
{
    QString folder = QDir::tempPath();
    const QString installTmp = QDir::cleanPath(AppPath(QStringLiteral("Tmp")));
    if (QDir::cleanPath(folder) == installTmp || folder.startsWith(installTmp + u'/'))
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QString name = UpdateFileURLs.isEmpty() ? QString() : QFileInfo(QUrl(UpdateFileURLs.first()).path()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("cltupdate.exe");
    return QDir(folder).filePath(name);
}

UpdateOutcome TAutoUpgrader::CheckUpdate(QWidget *parent, const WaitStep &wait)
{
    const auto waitStep = [&wait](bool show, const QString &text) {
        if (wait)
            wait(show, text);
    };

    QByteArray infoText;
    waitStep(true, UpdateCheckingText);
    const Transfer info = Fetch(InfoFileURL, TimeoutMs, [&infoText](const QByteArray &piece) {
        infoText += piece;
        return infoText.size() <= MaxInfoBytes;
    });
    waitStep(false, QString());
    if (!info.ok) {
        Tell(parent, NoInfoFileText);
        return UpdateOutcome::NoInformation;
    }
    UpdateInfo newest;
    if (!ParseUpdateInfo(infoText, &newest) || UpdateFileURLs.isEmpty()) {
        Tell(parent, UpdateBadInfoText);
        return UpdateOutcome::BadInformation;
    }
    if (newest.version <= VersionNumber) {
        Tell(parent, NoUpdateText);
        return UpdateOutcome::UpToDate;
    }
    if (!Prompts::question(parent, AskUpgradeText))
        return UpdateOutcome::Declined;

    // Into a file of its own first: only a complete, matching copy takes the setup's name.
    const QString target = SetupFilePath();
    const QString partial = target + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString failure;
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failure = file.errorString();
        } else {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            qint64 received = 0;
            waitStep(true, UpdateDownloadingText);
            const Transfer download = Fetch(UpdateFileURLs.first(), TimeoutMs, [&](const QByteArray &piece) {
                received += piece.size();
                hash.addData(piece);
                return received <= newest.size && file.write(piece) == piece.size();
            });
            waitStep(false, QString());
            file.close();
            if (!download.ok)
                failure = download.error;
            else if (received != newest.size)
                failure = QStringLiteral("%1 of %2 bytes received").arg(received).arg(newest.size);
            else if (hash.result() != newest.sha256)
                failure = QStringLiteral("SHA-256 does not match");
        }
    }
    if (failure.isEmpty()) {
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            failure = QStringLiteral("cannot write ") + target;
    }
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        Tell(parent, UpdateDownloadFailedText + "\n" + failure);
        return UpdateOutcome::DownloadFailed;
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    if (!Prompts::startProgram(target, {})) {
        Tell(parent, UpdateLaunchFailedText + "\n" + QDir::toNativeSeparators(target));
        return UpdateOutcome::LaunchFailed;
    }
    return UpdateOutcome::Started;
}
