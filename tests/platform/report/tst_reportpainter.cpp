// The font table of report output and the painter of prepared pages, on an image and in a PDF
// whose text reads back as written.
#include "ReportTestKit.h"

#include "platform/report/ReportFonts.h"
#include "platform/report/ReportPainter.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text has no spaces, so a reader that splits it with whitespace fails the PDF test, and
// familyTable checks that both output fonts have each of its characters.
const QString Sample = QStringLiteral("金额壹拾贰元零伍分第二页0123456789");

// One page: a yellow box with a bordered text in it and a dashed line.
PreparedPage SamplePage(const QString &family)
{
    // Sizes are millimetres. The objects stack down the 40 mm band without touching: box to 20,
    // text from 25 to 35, line at 38, which leaves clear gaps for the pixel checks.
    ReportTemplate t = SheetTemplate(100, 60);
    ReportObject box;
    box.kind = ReportObject::Kind::Rect;
    box.name = "Box";
    box.rect = {0, 0, 40, 20};
    box.fill = Qt::yellow;
    ReportObject text = TextObject("Text", {0, 25, 80, 10}, Sample);
    text.font = ReportFontSpec{family, 12, false, false, false};
    text.borders[3] = {0.5, Qt::blue};
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.name = "Line";
    line.p1 = {0, 38};
    line.p2 = {80, 38};
    line.dash = ReportDash::Dash;
    t.bands = {Band(ReportBandKind::PageHeader, 40, {box, text, line})};
    ReportEngine report;
    report.setTemplate(t);
    report.prepare();
    // The page is returned by value because the engine that prepared it is local and ends here.
    return report.prepared().pages[0];
}

} // namespace

class TestReportPainter : public QObject
{
    Q_OBJECT
private slots:
    void familyTable_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("output");
        const QString serif = ReportSerifFamily, sans = ReportSansFamily;
        QTest::newRow("宋体") << "宋体" << serif;
        QTest::newRow("SimSun") << "SimSun" << serif;
        QTest::newRow("simsun") << "simsun" << serif;
        QTest::newRow("新宋体") << "新宋体" << serif;
        QTest::newRow("仿宋") << "仿宋" << serif;
        QTest::newRow("楷体") << "楷体" << serif;
        QTest::newRow("黑体") << "黑体" << sans;
        QTest::newRow("SimHei") << "SimHei" << sans;
        QTest::newRow("微软雅黑") << "微软雅黑" << sans;
        QTest::newRow("Microsoft YaHei") << "Microsoft YaHei" << sans;
        QTest::newRow("Arial") << "Arial" << sans;
        QTest::newRow("TAHOMA") << "TAHOMA" << sans;
        // Unknown names and the empty name fall back to the sans family, while the last row checks
        // that an output family maps to itself.
        QTest::newRow("not installed") << "Some Font Nobody Has" << sans;
        QTest::newRow("empty") << "" << sans;
        QTest::newRow("Noto CJK") << "Noto Sans CJK SC" << sans;
        QTest::newRow("itself") << serif << serif;
    }
    void familyTable()
    {
        QFETCH(QString, family);
        QFETCH(QString, output);
        QCOMPARE(ReportOutputFamily(family), output);
        // Qt silently substitutes another font for a missing one, so the family must be listed
        // here and the raw font must also report the same name below.
        QVERIFY2(QFontDatabase::families().contains(output), qPrintable(output + " not installed"));
        const QRawFont raw = QRawFont::fromFont(QFont(output));
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), output);
        for (const QChar c : Sample)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(output + " lacks " + QString(c)));
    }

    void paintsOnAnImageAtItsResolution()
    {
        const PreparedPage page = SamplePage("宋体");
        QCOMPARE(TextsNamed(page, "Text"), QStringList{Sample});
        // The requested 宋体 is already replaced in the prepared item, before any painter sees it.
        QCOMPARE(ItemsNamed(page, "Text")[0].font.family, ReportSerifFamily);
        for (const double dpi : {96.0, 300.0}) {
            // Pixels per millimetre: 96 dpi gives about 3.78, so the 100 x 60 mm page becomes 377
            // x 226 pixels.
            const double px = dpi / 25.4;
            QImage image(int(100 * px), int(60 * px), QImage::Format_RGB32);
            // The painter call below is given no scale, so the resolution has to be on the image
            // before QPainter opens it. 96 dpi is 3780 dots per metre.
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintPreparedPage(painter, page);
            painter.end();
            // The box spans 10..50 x 10..30 mm (the left and top margins are 10 mm).
            QCOMPARE(image.pixelColor(int(30 * px), int(20 * px)), QColor(Qt::yellow));
            QCOMPARE(image.pixelColor(int(5 * px), int(5 * px)), QColor(Qt::white));
            // Text was drawn inside its rectangle, and nothing of it below the border.
            bool ink = false;
            // The text rectangle is 10..90 x 35..45 mm on the page. Scanning 1 mm inside it keeps
            // the blue border from counting as ink.
            for (int x = int(11 * px); x < int(89 * px) && !ink; ++x)
                for (int y = int(36 * px); y < int(44 * px) && !ink; ++y)
                    ink = image.pixelColor(x, y).lightness() < 128;
            QVERIFY(ink);
            // 46.5 mm lies between the text's lower edge at 45 and the dashed line at 48, so only
            // stray ink could colour it.
            const QColor below = image.pixelColor(int(30 * px), int(46.5 * px));
            QCOMPARE(below, QColor(Qt::white));
        }
    }

    void pdfTextReadsBackAsWritten_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("serif") << "宋体";
        QTest::newRow("sans") << "黑体";
    }
    void pdfTextReadsBackAsWritten()
    {
        QFETCH(QString, family);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        {
            // The inner block destroys the painter and then the writer, which completes the file
            // before pdftotext opens it.
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QSizeF(100, 60), QPageSize::Millimeter));
            // The prepared page already contains its own margins, so writer margins would shift
            // them a second time.
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            PaintPreparedPage(painter, SamplePage(family));
        }
        QProcess p;
        p.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        // Line breaks and runs of blanks become single spaces, but a break inside the sample still
        // fails the search.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains(Sample), qPrintable(text));
    }
};

QTEST_MAIN(TestReportPainter)
#include "tst_reportpainter.moc"
