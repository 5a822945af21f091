/*
 * Fetches a small "key=value" information file and, when it names a higher version than the
 * running one, downloads the setup program and starts it. CheckUpdate drives the sequence and
 * returns at the first step that fails or ends it. Both transfers go through Fetch, which hands
 * the bytes to a callback, so the information file is gathered in memory while the setup program
 * goes to disk and into a hash. The size and hash parsed from the first transfer decide whether
 * the second is accepted.
 */
#include "shared/AutoUpgrader.h"

#include "platform/FileWrites.h"
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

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

// ok is set only at the end of Fetch, so an early return counts as a failure; error then holds the
// reason.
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
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    bool refused = false;
    const auto take = [&] {
        const QByteArray piece = reply->readAll();
        // Once the sink has said no it is not called again, although abort() ends the loop and
        // take runs once more after it.
        if (!refused && !piece.isEmpty() && !sink(piece)) {
            refused = true;
            reply->abort();
        }
    };
    // The caller's thread is a worker: this loop serves the transfer alone.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Picks up bytes still buffered when the reply finished, so the tail of the data is not lost.
    take();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested first because abort() leaves a cancel error on the reply, whose text would hide this
    // reason. The status counts for http and https alone: another scheme has none and would read
    // as 0.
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
    // A report text left empty by the command silences that report.
    if (!text.isEmpty())
        ShowInfoBox(text, parent);
}

} // namespace

bool ParseUpdateInfo(const QByteArray &text, UpdateInfo *info)
{
    // Filled apart from *info, which stays untouched when the answer is false.
    UpdateInfo read;
    bool haveVersion = false, haveSize = false, haveHash = false;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    for (const QString &raw : QString::fromUtf8(text).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=", or with nothing before it, rejects the whole text, unlike an unknown
        // key.
        if (eq <= 0)
            return false;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        bool ok = false;
        // When a key is repeated the last line decides, its validity included: "version=9"
        // followed by "version=x" leaves haveVersion false.
        if (key == u"version") {
            read.version = value.toInt(&ok);
            haveVersion = ok && read.version > 0;
        } else if (key == u"size") {
            read.size = value.toLongLong(&ok);
            haveSize = ok && read.size > 0;
        } else if (key == u"sha256") {
            // The pattern has to check the text, since fromHex skips characters that are not
            // hexadecimal instead of failing.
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
    // The folder path appended later begins with "/", so one left here would be doubled.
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
    // The added "/" keeps a sibling such as "Tmp2" from being taken for a folder inside "Tmp".
    if (QDir::cleanPath(folder) == installTmp || folder.startsWith(installTmp + u'/'))
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Taking the URL's path drops a query: ".../x.exe?v=2" gives "x.exe". An address ending in "/"
    // has no file name and gets the default below.
    QString name = UpdateFileURLs.isEmpty() ? QString() : QFileInfo(QUrl(UpdateFileURLs.first()).path()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("cltupdate.exe");
    return QDir(folder).filePath(name);
}

UpdateOutcome TAutoUpgrader::CheckUpdate(QWidget *parent, const WaitStep &wait)
{
    // The transfers block this thread (a worker) behind the wait step; the wait, the question,
    // the reports and the launch are steps on the window thread.
    const auto behindWait = [&wait](const QString &text, const std::function<void()> &work) {
        WorkBehindWait([&wait](bool show, const QString &t) {
            if (wait)
                wait(show, t);
        }, text, work);
    };
    const auto tell = [parent](const QString &text) { SyncStep([&] { Tell(parent, text); }); };

    QByteArray infoText;
    Transfer info;
    behindWait(UpdateCheckingText, [&] {
        info = Fetch(InfoFileURL, TimeoutMs, [&infoText](const QByteArray &piece) {
            infoText += piece;
            // The limit is tested after appending: 65536 bytes pass, one more stops the transfer
            // and ends as NoInformation.
            return infoText.size() <= MaxInfoBytes;
        });
    });
    if (!info.ok) {
        tell(NoInfoFileText);
        return UpdateOutcome::NoInformation;
    }
    UpdateInfo newest;
    if (!ParseUpdateInfo(infoText, &newest) || UpdateFileURLs.isEmpty()) {
        tell(UpdateBadInfoText);
        return UpdateOutcome::BadInformation;
    }
    // With VersionNumber 9, a file naming 8 or 9 ends here and 10 goes on to the question.
    if (newest.version <= VersionNumber) {
        tell(NoUpdateText);
        return UpdateOutcome::UpToDate;
    }
    bool agreed = false;
    SyncStep([&] { agreed = Prompts::question(parent, AskUpgradeText); });
    if (!agreed)
        return UpdateOutcome::Declined;

    // Into a file of its own first: only a complete, matching copy takes the setup's name.
    const QString target = SetupFilePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Stays in place unless the work below runs and replaces it; an empty text means success.
    QString failure = QStringLiteral("download stopped");
    behindWait(UpdateDownloadingText, [&] {
        failure = WriteFileReplacing(target, [&](const QString &partial) -> QString {
            QFile file(partial);
            if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
                return file.errorString();
            QCryptographicHash hash(QCryptographicHash::Sha256);
            qint64 received = 0;
            const Transfer download = Fetch(UpdateFileURLs.first(), TimeoutMs, [&](const QByteArray &piece) {
                received += piece.size();
                hash.addData(piece);
                // Counted before writing, so an excess piece never reaches the file: with size
                // 1000, pieces of 600 and 500 make 1100 and the second is refused.
                return received <= newest.size && file.write(piece) == piece.size();
            });
            file.close();
            if (!download.ok)
                return download.error;
            // Excess was already stopped in the sink, so this catches a transfer that ended early.
            if (received != newest.size)
                return QStringLiteral("%1 of %2 bytes received").arg(received).arg(newest.size);
            // Both sides are the raw 32 bytes, so the letter case of the hexadecimal text does not
            // matter.
            if (hash.result() != newest.sha256)
                return QStringLiteral("SHA-256 does not match");
            return QString();
        });
    });
    if (!failure.isEmpty()) {
        tell(UpdateDownloadFailedText + "\n" + failure);
        return UpdateOutcome::DownloadFailed;
    }
    // Adds the execute right to those the file has; on Unix-like systems it could not be started
    // without it.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    bool started = false;
    SyncStep([&] { started = Prompts::startProgram(target, {}); });
    if (!started) {
        tell(UpdateLaunchFailedText + "\n" + QDir::toNativeSeparators(target));
        return UpdateOutcome::LaunchFailed;
    }
    return UpdateOutcome::Started;
}
