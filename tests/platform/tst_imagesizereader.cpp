// The pixel size and resolution of image files written by other tools, read without decoding.
#include "platform/ImageSizeReader.h"

#include "ImageFixtures.h"
#include "ProcessMemory.h"
#include "TestSupport.h"
#include "ZipFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

// Puts image files into one temporary folder and checks what ReadImageSize reports for them:
// format, pixel size, dpi, and whether the dpi was stored in the file or is the default.
// initTestCase fills the folder shared by the tests, and later tests copy, cut or patch those
// files, so nothing works without it. Further tests cover odd file names, damaged and missing
// files, the cost of reading very large images, and reads from several threads at once.
class TestImageSizeReader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error = WritePillowImages(m_dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void readsWhatPillowWrote_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::addColumn<bool>("stored");
        // PNG and BMP store whole pixels per metre: 300 dpi is 11811, 150 dpi 5906.
        const double png300 = 11811 * 0.0254, png150 = 5906 * 0.0254;
        // JPEG keeps whole dots per inch here, so the values come back as given. The last column
        // is true only where the file itself holds a usable resolution.
        QTest::newRow("jpg 300") << "jpg300.jpg" << "JPEG" << 40ll << 30ll << 300.0 << 300.0 << true;
        QTest::newRow("jpg 300x150") << "jpg300x150.jpg" << "JPEG" << 40ll << 30ll << 300.0 << 150.0 << true;
        // With no resolution in the file, 72 dpi is reported and stored is false, which tells this
        // default apart from a real 72.
        QTest::newRow("jpg none") << "jpgnone.jpg" << "JPEG" << 40ll << 30ll << 72.0 << 72.0 << false;
        QTest::newRow("jpg cmyk progressive") << "jpgcmykprogressive.jpg" << "JPEG" << 40ll << 30ll << 200.0 << 200.0 << true;
        QTest::newRow("png 300") << "png300.png" << "PNG" << 40ll << 30ll << png300 << png300 << true;
        QTest::newRow("png 300x150") << "png300x150.png" << "PNG" << 40ll << 30ll << png300 << png150 << true;
        QTest::newRow("png none") << "pngnone.png" << "PNG" << 40ll << 30ll << 72.0 << 72.0 << false;
        // A lopsided size shows up swapped width and height. 3780 pixels per metre make 96.012
        // dpi, not a round 96.
        QTest::newRow("png 1x500") << "png1x500.png" << "PNG" << 1ll << 500ll << 3780 * 0.0254 << 3780 * 0.0254 << true;
        QTest::newRow("bmp 300") << "bmp300.bmp" << "BMP3" << 40ll << 30ll << png300 << png300 << true;
        // A density of 0 counts as none, so the default takes its place instead of a resolution of
        // 0.
        QTest::newRow("bmp 0") << "bmp0.bmp" << "BMP3" << 40ll << 30ll << 72.0 << 72.0 << false;
        QTest::newRow("tif 300") << "tif300.tif" << "TIFF" << 40ll << 30ll << 300.0 << 300.0 << true;
        QTest::newRow("tif 300x150") << "tif300x150.tif" << "TIFF" << 40ll << 30ll << 300.0 << 150.0 << true;
        QTest::newRow("tif none") << "tifnone.tif" << "TIFF" << 40ll << 30ll << 72.0 << 72.0 << false;
        // 118.11 per centimetre is 299.9994 dpi and 59.055 is 149.9997. The result must not be
        // rounded to 300 and 150: the check allows a difference of only 0.00001.
        QTest::newRow("tif per cm") << "tifcm.tif" << "TIFF" << 40ll << 30ll << 118.11 * 2.54 << 59.055 * 2.54 << true;
        // Without a unit the two numbers give only the shape of a pixel, not its size, so they
        // must not be taken as dpi.
        QTest::newRow("tif aspect only") << "tifaspect.tif" << "TIFF" << 40ll << 30ll << 72.0 << 72.0 << false;
        QTest::newRow("tif 16 big-endian") << "tif16bigendian.tif" << "TIFF" << 40ll << 30ll << 300.0 << 300.0 << true;
        QTest::newRow("tif 16 little-endian") << "tif16littleendian.tif" << "TIFF" << 40ll << 30ll << 300.0 << 300.0 << true;
        QTest::newRow("tif first of two pages") << "tifpages.tif" << "TIFF" << 40ll << 30ll << 200.0 << 200.0 << true;
    }

    void readsWhatPillowWrote()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(double, dpiX);
        QFETCH(double, dpiY);
        QFETCH(bool, stored);
        const ImageSize s = ReadImageSize(path(name));
        QVERIFY2(s.ok, qPrintable(s.error));
        QVERIFY(s.error.isEmpty());
        QCOMPARE(s.format, format);
        QCOMPARE(s.width, width);
        QCOMPARE(s.height, height);
        // TIFF keeps a density per centimetre as a fraction near the value given.
        QVERIFY2(qAbs(s.dpiX - dpiX) < 1e-5, qPrintable(QString::number(s.dpiX, 'g', 12)));
        QVERIFY2(qAbs(s.dpiY - dpiY) < 1e-5, qPrintable(QString::number(s.dpiY, 'g', 12)));
        QCOMPARE(s.storedResolution, stored);
    }

    void readsPsd_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::newRow("psd 300") << 1 << 300.0 << 300.0;
        QTest::newRow("psd 300x150") << 1 << 300.0 << 150.0;
        // A dpi of 0 stands for a file without resolution; readsPsd then expects
        // ImageDpiWhenUnstored on both axes and storedResolution false.
        QTest::newRow("psd none") << 1 << 0.0 << 0.0;
        QTest::newRow("psb 300") << 2 << 300.0 << 300.0;
        QTest::newRow("psb none") << 2 << 0.0 << 0.0;
    }

    void readsPsd()
    {
        QFETCH(int, version);
        QFETCH(double, dpiX);
        QFETCH(double, dpiY);
        // The row's tag names the file, so the large-document rows get .psd as well, as in "psb
        // 300.psd". The version has to be told from the content, and the format is reported as PSD
        // for both.
        const QString file = path(QStringLiteral("%1.psd").arg(QTest::currentDataTag()));
        QCOMPARE(WritePsd(file, 40, 30, version, dpiX, dpiY), QString());
        const ImageSize s = ReadImageSize(file);
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.format, QStringLiteral("PSD"));
        QCOMPARE(s.width, 40);
        QCOMPARE(s.height, 30);
        QCOMPARE(s.storedResolution, dpiX > 0);
        QCOMPARE(s.dpiX, dpiX > 0 ? dpiX : ImageDpiWhenUnstored);
        QCOMPARE(s.dpiY, dpiY > 0 ? dpiY : ImageDpiWhenUnstored);
    }

    // Names the library could take for a format prefix, a frame selection or a file list are
    // read as the files they name.
    void readsAnyFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << QStringLiteral("条幅-2.jpg");
        // The content is JPEG throughout: taking "png:" for a format would choose the wrong reader
        // and look for another file.
        QTest::newRow("format prefix") << QStringLiteral("png:条幅.jpg");
        QTest::newRow("frame selection") << QStringLiteral("条幅.jpg[1]");
        QTest::newRow("list") << QStringLiteral("@list.jpg");
        QTest::newRow("blanks") << QStringLiteral(" 条 幅 .JPG");
    }

    void readsAnyFileName()
    {
        QFETCH(QString, name);
        QDir(m_dir.path()).mkpath(QStringLiteral("names"));
        const QString file = path(QStringLiteral("names/") + name);
        // The copied source has different densities across and down, so the 150 checked below for
        // dpiY cannot be met by a reader that repeats the horizontal 300.
        QVERIFY(QFile::copy(path(QStringLiteral("jpg300x150.jpg")), file));
        const ImageSize s = ReadImageSize(file);
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.format, QStringLiteral("JPEG"));
        QCOMPARE(s.width, 40);
        QCOMPARE(s.dpiY, 150.0);
        // Relative to the working folder as well.
        const QString before = QDir::currentPath();
        QDir::setCurrent(path(QStringLiteral("names")));
        const ImageSize relative = ReadImageSize(name);
        // The working folder belongs to the whole process. It is put back before the checks,
        // because a failing QVERIFY2 leaves the function at once and later tests would run in the
        // wrong folder.
        QDir::setCurrent(before);
        QVERIFY2(relative.ok, qPrintable(relative.error));
        QCOMPARE(relative.width, 40);
    }

    // Pixels are never decoded: 144 million of them would take hundreds of megabytes. Both
    // stop at the header.
    void readsLargeImagesWithoutDecoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tif") << QStringLiteral("large.tif");
        QTest::newRow("psd") << QStringLiteral("large.psd");
        QTest::newRow("psb") << QStringLiteral("large.psb");
    }

    void readsLargeImagesWithoutDecoding()
    {
        QFETCH(QString, name);
        const QString file = path(name);
        // The extension picks the writer and the version: .psb passes 2 to WritePsd, .psd passes
        // 1, and .tif goes to the Pillow writer.
        const QString error = name.endsWith(QLatin1String(".tif")) ? WriteLargePillowTiff(file)
            : WritePsd(file, 12000, 12000, name.endsWith(QLatin1String(".psb")) ? 2 : 1, 300, 300);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The library's set-up and the format's reader, loaded at first use, are no file's cost.
        QVERIFY(ReadImageSize(file).ok);
        // Taken after the first read, so memory already held by the library and by writing the
        // file is not counted. The peak is reset next, and the later VmHWM less this value is what
        // the second read added.
        const qint64 before = StatusKb("VmRSS:");
        ResetPeak();
        QElapsedTimer clock;
        clock.start();
        const qint64 readBefore = ReadBytesSoFar();
        const ImageSize s = ReadImageSize(file);
        const qint64 readKb = (ReadBytesSoFar() - readBefore) / 1024;
        const double ms = clock.nsecsElapsed() / 1e6;
        const qint64 peakAddedKb = StatusKb("VmHWM:") - before;
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.width, 12000);
        QCOMPARE(s.height, 12000);
        QCOMPARE(s.dpiX, 300.0);
        qInfo("%s of %.1f MB: %.2f ms, %lld KB read, peak resident memory added %lld KB", qPrintable(name),
              QFileInfo(file).size() / 1048576.0, ms, readKb, peakAddedKb);
        // What was read, not how long it took: the header, never the pixels.
        QVERIFY2(readKb >= 0 && readKb < 256, qPrintable(QString::number(readKb)));
        // Even at one byte each, 12000 x 12000 decoded pixels would need 140625 KB, far above this
        // limit of 32768 KB.
        QVERIFY2(peakAddedKb < 32 * 1024, qPrintable(QString::number(peakAddedKb)));
    }

    void brokenFilesAreErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        const QByteArray png = ReadFileBytes(path(QStringLiteral("png300.png")));
        const QByteArray jpg = ReadFileBytes(path(QStringLiteral("jpg300.jpg")));
        const QByteArray tif = ReadFileBytes(path(QStringLiteral("tif300.tif")));
        const QByteArray bmp = ReadFileBytes(path(QStringLiteral("bmp300.bmp")));
        // The rows below are cut from these bytes. An unreadable source would turn them all into
        // empty files, which fail to read for another reason than the one each row is about.
        QVERIFY(!png.isEmpty() && !jpg.isEmpty() && !tif.isEmpty() && !bmp.isEmpty());
        QTest::newRow("empty jpg") << "empty.jpg" << QByteArray();
        QTest::newRow("empty psd") << "empty.psd" << QByteArray();
        QTest::newRow("wrong signature png") << "text.png" << QByteArray("this is no picture at all\n").repeated(20);
        // Only the fourth byte of the signature is wrong, since a Photoshop file starts with
        // "8BPS"; a check of the first three would let it through.
        QTest::newRow("wrong signature psd") << "text.psd" << QByteArray("8BPX").append(200, '\1');
        // 20 bytes reach the end of the PNG width but stop before the height.
        QTest::newRow("png cut in header") << "cut.png" << png.left(20);
        QTest::newRow("jpg cut in header") << "cut.jpg" << jpg.left(30);
        // A TIFF header has 8 bytes; 6 leave the offset of the first directory half there.
        QTest::newRow("tif cut in header") << "cut.tif" << tif.left(6);
        // The width field takes bytes 18-21, so the cut falls in its middle.
        QTest::newRow("bmp cut in header") << "cut.bmp" << bmp.left(20);
        QByteArray psd;
        {
            // The folder and its file vanish at the end of this block, so the bytes are read into
            // psd before then.
            QTemporaryDir scratch;
            const QString p = scratch.filePath(QStringLiteral("p.psd"));
            QCOMPARE(WritePsd(p, 40, 30, 1, 300, 300), QString());
            psd = ReadFileBytes(p);
        }
        // The height fills bytes 14-17 of the header, so 16 bytes hold only half of it.
        QTest::newRow("psd cut in header") << "cut.psd" << psd.left(16);
        // The first directory's offset (bytes 4-7, little-endian) points past the end.
        QByteArray farTif = tif;
        // "II" marks little-endian order. In a big-endian file the offset patched in below would
        // mean some other number.
        QVERIFY(farTif.startsWith("II*"));
        qToLittleEndian<quint32>(quint32(tif.size() + 100000), farTif.data() + 4);
        QTest::newRow("tif offset past end") << "far.tif" << farTif;
        // Start of image and the markers before the first start-of-frame, then end of image.
        const qsizetype sof = jpg.indexOf(QByteArray("\xFF\xC0", 2));
        // indexOf gives -1 if the source has no baseline frame marker, and cutting there would not
        // make the file this row describes.
        QVERIFY(sof > 0);
        QTest::newRow("jpg without frame header") << "noframe.jpg" << jpg.left(sof) + QByteArray("\xFF\xD9", 2);
        // Width (bytes 18-21) and height (22-25) of the info header set to 0.
        QByteArray flatBmp = bmp;
        qToLittleEndian<qint32>(0, flatBmp.data() + 18);
        qToLittleEndian<qint32>(0, flatBmp.data() + 22);
        QTest::newRow("bmp of 0 pixels") << "zero.bmp" << flatBmp;
        QByteArray zeroPsd = psd;
        // Only the height, big-endian at byte 14, becomes 0; the width stays 40. One empty side is
        // enough for an error.
        qToBigEndian<quint32>(0, zeroPsd.data() + 14);
        QTest::newRow("psd of 0 pixels") << "zero.psd" << zeroPsd;
    }

    void brokenFilesAreErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QDir(m_dir.path()).mkpath(QStringLiteral("broken"));
        const QString file = path(QStringLiteral("broken/") + name);
        QVERIFY(WriteFileBytes(file, data));
        const ImageSize s = ReadImageSize(file);
        // When a broken file is accepted by mistake, the message shows the size and format that
        // were read from it.
        QVERIFY2(!s.ok, qPrintable(QStringLiteral("%1 x %2 %3").arg(s.width).arg(s.height).arg(s.format)));
        QVERIFY(!s.error.isEmpty());
        qInfo("%s", qPrintable(s.error));
    }

    void missingFileAndFolderAreErrors()
    {
        // The folder exists but is no image file, so checking for existence alone would not catch
        // it.
        for (const QString &p : {path(QStringLiteral("none.jpg")), m_dir.path()}) {
            const ImageSize s = ReadImageSize(p);
            QVERIFY2(!s.ok, qPrintable(p));
            QVERIFY(!s.error.isEmpty());
        }
    }

    // Workers of the order-from-files dialog read side by side.
    void readsOnSeveralThreads()
    {
        // Good files are mixed with a broken one, far.tif from brokenFilesAreErrors, so failing
        // reads run beside successful ones.
        const QStringList names = {QStringLiteral("jpg300x150.jpg"), QStringLiteral("png300x150.png"),
                                   QStringLiteral("tif300x150.tif"), QStringLiteral("bmp300.bmp"),
                                   QStringLiteral("tifnone.tif"), QStringLiteral("broken/far.tif")};
        QList<QString> files;
        for (int i = 0; i < 40; ++i)
            files << path(names.at(i % names.size()));
        // Sized in full before the threads start: each worker then writes only its own elements
        // and the vector never moves, so no lock is needed.
        std::vector<ImageSize> got(size_t(files.size()));
        std::vector<std::thread> workers;
        // t is captured by value because the loop changes it while workers run. Worker 1 takes
        // files 1, 5, 9 and so on up to 37, so no two workers share an index.
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([&, t] {
                for (qsizetype i = t; i < files.size(); i += 4)
                    got[size_t(i)] = ReadImageSize(files.at(i));
            });
        // All workers must end before their results are read, and destroying a thread that is not
        // joined would end the program.
        for (std::thread &w : workers)
            w.join();
        for (int i = 0; i < files.size(); ++i) {
            // A read on this thread alone is the reference; a difference means that parallel reads
            // disturbed each other.
            const ImageSize one = ReadImageSize(files.at(i));
            QCOMPARE(got.at(size_t(i)).ok, one.ok);
            QCOMPARE(got.at(size_t(i)).width, one.width);
            QCOMPARE(got.at(size_t(i)).dpiY, one.dpiY);
            QCOMPARE(got.at(size_t(i)).storedResolution, one.storedResolution);
        }
        // Index 5 is the broken file. Without this check, the comparison above would also pass if
        // both reads wrongly accepted it.
        QVERIFY(!got.at(5).ok);
    }
};

QTEST_GUILESS_MAIN(TestImageSizeReader)
#include "tst_imagesizereader.moc"
