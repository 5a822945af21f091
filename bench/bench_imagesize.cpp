// The image size reader over a folder of mixed files (jpg, png, bmp and tif written by Pillow,
// psd written from the format's header layout), median per file, beside ImageMagick's own
// `identify -ping` of each file, which starts a process per file.
// Options: --files N (default 1000), --identify-files N (default all).
#include "BenchSupport.h"

#include "ImageFixtures.h"
#include "platform/ImageSizeReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// count files, a fifth each of jpg, png, bmp, tif and psd, of sizes and densities that vary.
QString WriteMixedFolder(const QString &dir, int count, QStringList *files)
{
    const QString script = QStringLiteral(R"(
import os, sys
from PIL import Image
d, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    kind = i % 5
    if kind == 4:
        continue
    w, h = 200 + (i * 37) % 800, 150 + (i * 53) % 600
    im = Image.new("RGB", (w, h), (i % 256, 90, 160))
    dpi = (72 + i % 300, 72 + i % 300)
    ext = ("jpg", "png", "bmp", "tif")[kind]
    im.save(os.path.join(d, "%05d.%s" % (i, ext)), dpi=dpi)
)");
    if (const QString error = RunPythonFixture(dir, script, {dir, QString::number(count)}); !error.isEmpty())
        return error;
    for (int i = 4; i < count; i += 5) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1.psd").arg(i, 5, 10, QLatin1Char('0')));
        if (const QString error = WritePsd(path, quint32(200 + (i * 37) % 800), quint32(150 + (i * 53) % 600),
                                           1 + i % 2, 72 + i % 300, 72 + i % 300);
            !error.isEmpty())
            return error;
    }
    for (const QFileInfo &f : QDir(dir).entryInfoList({QStringLiteral("0*")}, QDir::Files, QDir::Name))
        *files << f.absoluteFilePath();
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = BenchOption(QStringLiteral("--files"), 1000);
    QTemporaryDir dir;
    QStringList files;
    if (const QString error = WriteMixedFolder(dir.path(), count, &files); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int identifyCount = std::min<int>(BenchOption(QStringLiteral("--identify-files"), int(files.size())), int(files.size()));
    std::printf("%lld files (jpg, png, bmp, tif, psd), %.1f MB\n", qlonglong(files.size()),
                [&] { qint64 b = 0; for (const QString &f : files) b += QFileInfo(f).size(); return b / 1048576.0; }());

    ReadImageSize(files.first()); // the library's one-time set-up is not a file's cost
    int failed = 0;
    QElapsedTimer whole;
    whole.start();
    const std::vector<double> ours = SortedTimings(int(files.size()), [&](int i) {
        if (!ReadImageSize(files.at(i)).ok)
            ++failed;
    });
    const double oursTotal = whole.nsecsElapsed() / 1e6;
    if (failed) {
        std::fprintf(stderr, "%d files not read\n", failed);
        return 1;
    }

    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty()) {
        std::fprintf(stderr, "identify (imagemagick) is not installed\n");
        return 1;
    }
    int identifyFailed = 0;
    const std::vector<double> theirs = SortedTimings(identifyCount, [&](int i) {
        QProcess p;
        p.start(identify, {QStringLiteral("-ping"), files.at(i)});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            ++identifyFailed;
    });
    const double oursMedian = ours[ours.size() / 2], theirsMedian = theirs[theirs.size() / 2];
    std::printf("ReadImageSize:   median %.3f ms per file (min %.3f, max %.3f), %.0f ms for all\n",
                oursMedian, ours.front(), ours.back(), oursTotal);
    std::printf("identify -ping:  median %.3f ms per file (min %.3f, max %.3f) over %d files%s\n",
                theirsMedian, theirs.front(), theirs.back(), identifyCount,
                identifyFailed ? qPrintable(QStringLiteral(", %1 failed").arg(identifyFailed)) : "");
    std::printf("ratio ReadImageSize / identify -ping: %.4f (identify %.0fx slower)\n",
                oursMedian / theirsMedian, theirsMedian / oursMedian);
    return 0;
}
