#include "platform/ImageSizeReader.h"

#include <QFileInfo>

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
    InitialiseOnce();
    ImageSize out;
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
