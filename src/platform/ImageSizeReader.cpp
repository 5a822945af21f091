#include "platform/ImageSizeReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <Magick++.h>

#include <cmath>
#include <mutex>

namespace {

// Once per process. The caps apply to every ping: a header may claim any size, and the
// library's coders size some buffers by it. The machine's policy file (/etc/ImageMagick-6)
// may only lower them: Debian's caps a side at 16,384 pixels, and a wider file is an error.
void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::memory(256ull << 20);
        Magick::ResourceLimits::map(512ull << 20);
        Magick::ResourceLimits::disk(0);
        // The largest side a large-document file may hold.
        Magick::ResourceLimits::width(300000);
        Magick::ResourceLimits::height(300000);
    });
}

QString ErrorText(const std::exception &e)
{
    const QString text = QString::fromLocal8Bit(e.what()).trimmed();
    return text.isEmpty() ? QStringLiteral("unreadable image") : text;
}

// Photoshop files (PSD, and PSB for large documents) are read from their header here: the
// library's reader touches every row even when only pinging, which takes a large document
// hundreds of milliseconds. The header gives the size, the resolution resource (0x03ED) the
// densities, always in pixels per inch as 16.16 fixed-point numbers.
bool ReadPhotoshopHeader(QFile &file, ImageSize &out)
{
    const QByteArray head = file.read(26);
    if (head.size() < 4 || !head.startsWith("8BPS"))
        return false;
    out.format = QStringLiteral("PSD");
    const auto u16 = [](const QByteArray &b, int at) { return qFromBigEndian<quint16>(b.constData() + at); };
    const auto u32 = [](const QByteArray &b, int at) { return qFromBigEndian<quint32>(b.constData() + at); };
    if (head.size() < 26) {
        out.error = QStringLiteral("%1: the Photoshop header is cut short").arg(file.fileName());
        return true;
    }
    const int version = u16(head, 4);
    const quint32 height = u32(head, 14);
    const quint32 width = u32(head, 18);
    const quint32 sideLimit = version == 1 ? 30000 : 300000;
    if ((version != 1 && version != 2) || width == 0 || height == 0 || width > sideLimit
        || height > sideLimit) {
        out.error = QStringLiteral("%1: not a valid Photoshop header").arg(file.fileName());
        return true;
    }
    const QByteArray modeLength = file.read(4);
    if (modeLength.size() < 4 || !file.seek(file.pos() + u32(modeLength, 0))) {
        out.error = QStringLiteral("%1: the Photoshop file is cut short").arg(file.fileName());
        return true;
    }
    const QByteArray resourcesLength = file.read(4);
    if (resourcesLength.size() < 4) {
        out.error = QStringLiteral("%1: the Photoshop file is cut short").arg(file.fileName());
        return true;
    }
    // Resources are small; a header claiming more than this is no document of a shop.
    const quint32 length = u32(resourcesLength, 0);
    const QByteArray res = file.read(qMin<quint32>(length, 64u << 20));
    if (quint32(res.size()) < qMin<quint32>(length, 64u << 20)) {
        out.error = QStringLiteral("%1: the Photoshop file is cut short").arg(file.fileName());
        return true;
    }
    for (int at = 0; at + 12 <= res.size();) {
        if (!res.mid(at, 4).startsWith("8BIM"))
            break;
        const int id = u16(res, at + 4);
        const int nameLength = quint8(res.at(at + 6));
        int p = at + 6 + ((nameLength + 2) & ~1); // the Pascal name, padded to even
        if (p + 4 > res.size())
            break;
        const quint32 size = u32(res, p);
        p += 4;
        if (size > quint32(res.size() - p))
            break;
        if (id == 0x03ED && size >= 16) {
            const double x = u32(res, p) / 65536.0;
            const double y = u32(res, p + 8) / 65536.0;
            if (x > 0 && y > 0) {
                out.dpiX = x;
                out.dpiY = y;
                out.storedResolution = true;
            }
        }
        at = p + int((size + 1) & ~1u);
    }
    out.width = width;
    out.height = height;
    out.ok = true;
    return true;
}

} // namespace

bool DpiFromDensity(double density, int units, double *dpi)
{
    if (!std::isfinite(density) || density <= 0)
        return false;
    switch (units) {
    case MagickCore::PixelsPerInchResolution:
        *dpi = density;
        return true;
    case MagickCore::PixelsPerCentimeterResolution:
        *dpi = density * 2.54;
        return true;
    default:
        return false;
    }
}

ImageSize ReadImageSize(const QString &path)
{
    ImageSize out;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && ReadPhotoshopHeader(file, out))
            return out;
    }
    InitialiseOnce();
    // Absolute, so that no part of a name before a colon is taken for a format prefix.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    Magick::Image image;
    try {
        image.subImage(0);
        image.subRange(1);
        try {
            image.ping(std::string(name.constData(), size_t(name.size())));
        } catch (const Magick::Warning &w) {
            // A warning that still left a size (an unknown tag, say) is no failure.
            if (image.columns() == 0 || image.rows() == 0) {
                out.error = ErrorText(w);
                return out;
            }
        }
        out.width = qint64(image.columns());
        out.height = qint64(image.rows());
        out.format = QString::fromStdString(image.magick());
        const int units = int(image.resolutionUnits());
        double x = 0, y = 0;
        if (DpiFromDensity(image.xResolution(), units, &x) && DpiFromDensity(image.yResolution(), units, &y)) {
            out.dpiX = x;
            out.dpiY = y;
            out.storedResolution = true;
        }
    } catch (const Magick::Exception &e) {
        out.error = ErrorText(e);
        return out;
    } catch (const std::exception &e) {
        out.error = ErrorText(e);
        return out;
    }
    if (out.width <= 0 || out.height <= 0) {
        out.error = QStringLiteral("%1: the image has no pixel size").arg(path);
        return out;
    }
    out.ok = true;
    return out;
}
