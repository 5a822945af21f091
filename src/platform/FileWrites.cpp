#include "platform/FileWrites.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString errnoText(const QString &what, const QString &path)
{
    return what + QStringLiteral(" ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes the file's content to disk, so that the rename never publishes a file whose
// content a crash could still lose.
QString syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errnoText(QStringLiteral("cannot open"), path);
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0 ? QString() : errnoText(QStringLiteral("cannot flush"), path);
}

} // namespace

QString WriteFileReplacing(const QString &target, const std::function<QString(const QString &)> &write)
{
    if (target.isEmpty())
        return QStringLiteral("no file name");
    const QString temporary = target + PartialFileSuffix;
    const QByteArray tempName = QFile::encodeName(temporary);
    // A piece left by an interrupted write, or a link planted at the name: only the name
    // itself goes (unlink never follows a link; a folder stays and fails the create).
    if (::unlink(tempName.constData()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM)
        return errnoText(QStringLiteral("cannot remove"), temporary);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errnoText(QStringLiteral("cannot create"), temporary);
    ::close(fd);

    QString failure;
    try {
        failure = write(temporary);
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (failure.isEmpty())
        failure = syncFile(temporary);
    // rename replaces whatever entry holds the target's name, a link included.
    if (failure.isEmpty() && ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0)
        failure = errnoText(QStringLiteral("cannot rename to"), target);
    if (!failure.isEmpty())
        ::unlink(tempName.constData());
    return failure;
}

QString WriteFileReplacing(const QString &target, const std::function<bool(QIODevice &)> &write)
{
    return WriteFileReplacing(target, [&write](const QString &temporary) -> QString {
        // The file was just made by us; ExistingOnly never makes another one in its place.
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
            return file.errorString();
        if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError)
            return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
        file.close();
        return QString();
    });
}

QString WriteFileReplacing(const QString &target, const QByteArray &bytes)
{
    return WriteFileReplacing(target, std::function<bool(QIODevice &)>(
                                          [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); }));
}

bool AppendToFile(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0666);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file.write(bytes) == bytes.size() && file.flush();
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name.contains(u".."))
        return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}
