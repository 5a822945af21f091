// Report output read back by tools we did not write: PDF text, sizes and metadata through
// poppler, images through Qt's readers, bar codes through zbar; silent printing to a printer
// that writes PDF; the new object kinds; the preview driven by its keys.
#include "KeyboardKit.h"
#include "ReportTestKit.h"
#include "TestSupport.h"

#include "platform/ExportTexts.h"
#include "platform/Prompts.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The amount 1234.56 written out in Chinese capital numerals. The fixture prints it under its
// digits on the first page, and FixtureTexts expects the same constant back, so both sides change
// together.
const QString Capital = QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");

// A one-page document whose report title holds the texts one under the other, 10 mm apart.
ReportTemplate TextsTemplate(ReportPaper paper, bool landscape, const QStringList &texts,
                             QSizeF custom = {})
{
    ReportTemplate t;
    t.page.paper = paper;
    // Only Custom reads the custom argument. Its default is an invalid QSizeF, so a caller that
    // asks for Custom paper has to pass a size as well.
    const QSizeF size = paper == ReportPaper::Custom ? custom : ReportTemplate::paperSize(paper);
    t.page.width = size.width();
    t.page.height = size.height();
    // Width and height go in unswapped and the turn is left to the flag. FixtureSizes shows the
    // effect: the A5 landscape page is expected as 210 x 148 mm.
    t.page.landscape = landscape;
    QList<ReportObject> objects;
    for (int i = 0; i < texts.size(); ++i) {
        // Each text gets a box 8 mm high on a 10 mm pitch, so neighbours stay 2 mm apart. With
        // three texts the boxes start at 0, 10 and 20 mm and the band below is 30 mm high.
        ReportObject o = TextObject(QStringLiteral("T%1").arg(i), {0, i * 10.0, 120, 8}, texts[i]);
        o.font = ReportFontSpec{QStringLiteral("宋体"), 12, false, false, false};
        objects.append(o);
    }
    t.bands = {Band(ReportBandKind::ReportTitle, texts.size() * 10.0, objects)};
    return t;
}

// Three appended one-page documents on A4 portrait, A5 landscape and a custom 241 x 140 mm.
PreparedReport Fixture()
{
    // One engine prepares all three documents. The first prepare starts the page list and each
    // prepare(true) adds to it, which is why the template can be replaced in between without
    // losing the pages already made.
    ReportEngine report;
    report.setTemplate(TextsTemplate(ReportPaper::A4, false, {"金额", "1234.56", Capital}));
    report.prepare();
    report.setTemplate(TextsTemplate(ReportPaper::A5, true, {"第二页", "20240305"}));
    report.prepare(true);
    report.setTemplate(TextsTemplate(ReportPaper::Custom, false, {"第三页", "0123456789"},
                                     QSizeF(241, 140)));
    report.prepare(true);
    return report.prepared();
}

// FixtureTexts and FixtureSizes are both indexed by page, in the order in which Fixture appends
// its documents. A change to the fixture has to be made in both lists, or the checks compare the
// wrong pages.
const QList<QStringList> FixtureTexts = {{"金额", "1234.56", Capital},
                                         {"第二页", "20240305"},
                                         {"第三页", "0123456789"}};
const QList<QSizeF> FixtureSizes = {{210, 297}, {210, 148}, {241, 140}}; // mm, as printed

// Page sizes in mm as pdfinfo reads them.
QList<QSizeF> PdfPageSizes(const QString &pdf, int pages)
{
    // With a page range pdfinfo prints a numbered size line for each page. The pattern below needs
    // that page number, so the general size line printed without a range would not match.
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf});
    QList<QSizeF> sizes;
    static const QRegularExpression re(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        // PDF points are 1/72 inch, so 595.28 pts becomes 595.28 * 25.4 / 72 = 210 mm. If nothing
        // matches, the list stays empty, and callers compare its size before they index it.
        sizes.append(QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72));
    }
    return sizes;
}

bool SameSize(const QSizeF &a, const QSizeF &b)
{
    // Half a millimetre absorbs the rounding of sizes to points. It is still far too little for a
    // page turned the wrong way to pass, where 210 would meet 148.
    return std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

// KEEP_REPORT_OUTPUT=1 keeps the files written, to look at them.
void KeepIfAsked(QTemporaryDir &dir)
{
    if (qEnvironmentVariableIsSet("KEEP_REPORT_OUTPUT"))
        dir.setAutoRemove(false);
}

bool HasPoppler()
{
    // All three tools are asked for at once, so a test that needs only one of them also counts
    // poppler as absent when another is not found.
    return !QStandardPaths::findExecutable("pdftotext").isEmpty()
           && !QStandardPaths::findExecutable("pdfinfo").isEmpty()
           && !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// Whether any pixel of the rectangle (mm) is dark.
bool Ink(const QImage &image, const QRectF &mm, double dpi)
{
    // Pixels per millimetre, about 5.9 at 150 dpi. The rectangle has to lie inside the image,
    // because pixelColor gives no valid colour beyond its edges.
    const double px = dpi / 25.4;
    // Both ends are cut down to whole pixels and the far end is left out. At 50 dpi, 10 to 18 mm
    // means rows 19 to 34. Lightness runs to 255, so the limit of 100 passes over pale edge pixels
    // and even pure red, which has 127.
    for (int y = int(mm.top() * px); y < int(mm.bottom() * px); ++y)
        for (int x = int(mm.left() * px); x < int(mm.right() * px); ++x)
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
    return false;
}

QImage PaintPage(const PreparedPage &page, double dpi)
{
    // The size is cut down, not rounded: a sheet of 100 x 60 mm at 150 dpi gives 590 x 354 pixels.
    // ExportReportImages is expected to round instead, so sizes from the two should not be
    // compared.
    QImage image(int(page.size.width() * dpi / 25.4), int(page.size.height() * dpi / 25.4),
                 QImage::Format_RGB32);
    // A painter takes its resolution from these values, and point-sized fonts depend on it.
    // Without them the text would not be in proportion to a page measured in millimetres at the
    // given dpi.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels. Ink and the colour checks need a white background to
    // tell what was painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPreparedPage(painter, page);
    return image;
}

// Records every output asked for; takes over those of the kinds given.
struct Capture
{
    QList<ReportOutputKind> kinds;
    QList<PreparedReport> reports;
    explicit Capture(QSet<ReportOutputKind> takeOver)
    {
        // The hook holds a pointer to this object, so a Capture must stay where it was made while
        // the hook is installed. A test that also replaces the printer hook does so after making
        // the Capture.
        ReportOutput::hooks().output = [this, takeOver](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            // The request only points to its report. The copy lets a test look at the pages after
            // the request has ended.
            reports.append(*r.report);
            // True means the request has been dealt with here. False lets the normal output go on,
            // which is how a Print request can be recorded and still lead to a Preview request.
            return takeOver.contains(r.kind);
        };
    }
    // Removes the hook before the lists it writes to are destroyed.
    ~Capture() { ReportOutput::resetHooks(); }
};

ReportObject Barcode(const QString &name, const QRectF &rect, ReportBarcodeKind kind,
                     const QString &data)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Barcode;
    o.name = name;
    o.rect = rect;
    o.barcodeKind = kind;
    // The data may be a literal or a bracketed field expression. The engine resolves the
    // expression when it prepares the page, so it is the value that gets encoded.
    o.text = data;
    return o;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name, which then runs once for each row.
class TestReportOutput : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The handlers and hooks are
    // global, and some tests leave lambdas there that refer to their own local variables, so they
    // must be gone before the next test starts.
    void init()
    {
        Prompts::resetHandlers();
        ReportOutput::resetHooks();
    }

    void pdfReadsBackByPoppler()
    {
        if (!HasPoppler())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        KeepIfAsked(dir);
        const QString pdf = dir.filePath("fixture.pdf");
        // The export returns an empty string on success and the reason otherwise, so comparing
        // with QString() also prints that reason when the test fails.
        QCOMPARE(ExportReportPdf(Fixture(), pdf, QStringLiteral("销售单")), QString());

        for (int p = 0; p < 3; ++p) {
            // Poppler counts pages from 1, the expected lists from 0.
            const QString text = PdfPageText(pdf, p + 1);
            QVERIFY2(InOrder(text, FixtureTexts[p]), qPrintable(text));
        }
        const QList<QSizeF> sizes = PdfPageSizes(pdf, 3);
        // A failed QCOMPARE ends the test here, so the loop below does not index a list that is
        // too short.
        QCOMPARE(sizes.size(), 3);
        for (int p = 0; p < 3; ++p)
            QVERIFY2(SameSize(sizes[p], FixtureSizes[p]),
                     qPrintable(QStringLiteral("page %1: %2 x %3").arg(p + 1)
                                    .arg(sizes[p].width()).arg(sizes[p].height())));

        const QString info = RunTool("pdfinfo", {pdf});
        // The line end in the pattern pins the whole value: 30 pages would not pass for 3, nor a
        // longer title for the expected one.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Creator:\\s+KVZ\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+销售单\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Encrypted:\\s+no\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("PDF version:\\s+1.6\\n")), qPrintable(info));
        // The XMP metadata is stored apart from the document information read above, so the names
        // are checked in both places.
        const QString meta = RunTool("pdfinfo", {"-meta", pdf});
        QVERIFY2(meta.contains("<rdf:li>KVZ</rdf:li>"), qPrintable(meta));
        QVERIFY2(meta.contains("KVZ PDF export"), qPrintable(meta));
        QVERIFY2(meta.contains("<pdf:Producer>KVZ</pdf:Producer>"), qPrintable(meta));

        bool ok = false;
        // The -singlefile option keeps the page number out of the name, so the result is
        // page1.png. At 50 dpi an A4 page is about 413.4 x 584.6 pixels.
        RunTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "50", "-png", "-singlefile", pdf,
                             dir.filePath("page1")}, &ok);
        QVERIFY(ok);
        const QImage png(dir.filePath("page1.png"));
        // Poppler rounds the page up to whole pixels.
        QVERIFY(std::abs(png.width() - 210 * 50 / 25.4) < 1.5);
        QVERIFY(std::abs(png.height() - 297 * 50 / 25.4) < 1.5);
        // The text layer was checked above. This shows that glyphs are really drawn, in the place
        // of the first text, 10 mm in from both edges.
        QVERIFY(Ink(png, {10, 10, 40, 8}, 50));
    }

    void exportReplacesOnlyWhenComplete()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("old.pdf");
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Closing writes the buffered bytes out, so the export meets a file that really contains
        // the old text.
        old.close();
        // A report without pages writes nothing and keeps the file.
        QVERIFY(!ExportReportPdf(PreparedReport(), pdf, "x").isEmpty());
        QVERIFY(!ExportReportImages(PreparedReport(), dir.filePath("a.jpg")).isEmpty());
        QFile check(pdf);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("old"));
        // A folder that does not exist gives the reason.
        QVERIFY(!ExportReportPdf(Fixture(), dir.filePath("no/such/x.pdf"), "x").isEmpty());
        QVERIFY(!ExportReportImages(Fixture(), dir.filePath("no/such/x.bmp")).isEmpty());
        // The folder exists and the fixture has pages, so the refusal has to come from the suffix.
        QVERIFY(!ExportReportImages(Fixture(), dir.filePath("x.tiff")).isEmpty());
    }

    void imageFileNames()
    {
        // A single page keeps the chosen name. With more pages a number counted from 1 goes in
        // before the extension.
        QCOMPARE(ReportImageFileNames("/t/单据.jpg", 1), QStringList{"/t/单据.jpg"});
        QCOMPARE(ReportImageFileNames("/t/单据.jpg", 3),
                 (QStringList{"/t/单据_1.jpg", "/t/单据_2.jpg", "/t/单据_3.jpg"}));
        // Only the last dot of the file name starts the extension. The dots in the folder t.d and
        // in a.b stay where they are.
        QCOMPARE(ReportImageFileNames("/t.d/a.b.gif", 2), (QStringList{"/t.d/a.b_1.gif", "/t.d/a.b_2.gif"}));
        // The suffix is compared without regard to case, and the long form jpeg is accepted too.
        QVERIFY(IsReportImageFile("a.JPEG"));
        QVERIFY(IsReportImageFile("a.bmp"));
        QVERIFY(!IsReportImageFile("a.png"));
    }

    void imagesOnePerPage_data()
    {
        // The suffix and the format name are separate columns because they differ for JPEG: the
        // file ends in jpg while QImageReader reports jpeg.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg") << "jpg" << QByteArray("jpeg");
        QTest::newRow("gif") << "gif" << QByteArray("gif");
        QTest::newRow("bmp") << "bmp" << QByteArray("bmp");
    }
    void imagesOnePerPage()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath("单据." + suffix);
        QCOMPARE(ExportReportImages(Fixture(), path, 150), QString());
        // With three pages only the numbered files are written. The chosen path itself must not
        // appear.
        QVERIFY(!QFile::exists(path));
        const QStringList names = ReportImageFileNames(path, 3);
        for (int p = 0; p < 3; ++p) {
            QImageReader reader(names[p]);
            QCOMPARE(reader.format(), format);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            // Rounded to the nearest pixel: A4 at 150 dpi is 1240.2 x 1753.9, so 1240 x 1754 is
            // expected.
            const QSize expected(qRound(FixtureSizes[p].width() * 150 / 25.4),
                                 qRound(FixtureSizes[p].height() * 150 / 25.4));
            QCOMPARE(image.size(), expected);
            // The first text lies at 10 mm from the corner; the corner itself is margin.
            QVERIFY(Ink(image, {10, 10, 30, 8}, 150));
            QVERIFY(!Ink(image, {0, 0, 8, 8}, 150));
            // Pixel 20 lies about 3.4 mm in, still in the margin. The check above would accept a
            // grey background, this one needs near white. The limit is 240 and not 255 because
            // JPEG does not keep colours exactly.
            QVERIFY(image.pixelColor(20, 20).lightness() > 240);
        }
        // A one-page report keeps the chosen name.
        ReportEngine one;
        one.setTemplate(TextsTemplate(ReportPaper::A5, false, {"金额"}));
        one.prepare();
        const QString single = dir.filePath("one." + suffix);
        QCOMPARE(ExportReportImages(one.prepared(), single, 72), QString());
        // At 72 dpi, 148 x 210 mm is 419.5 x 595.3 pixels, which rounds to 420 x 595.
        QCOMPARE(QImage(single).size(), QSize(qRound(148 * 72 / 25.4), qRound(210 * 72 / 25.4)));
    }

    void barcodesDecodeBack()
    {
        if (!HasPoppler() || QStandardPaths::findExecutable("zbarimg").isEmpty())
            QSKIP("poppler-utils or zbar-tools are not installed");
        MemTable data;
        FillTable(data, {{"单据编号", MemFieldType::Text}, {"网址", MemFieldType::Text}},
                  {{"XS20240305-0012", "https://www.example.com/order?id=42"}});
        ReportTemplate t = SheetTemplate(160, 200);
        // The first two codes take their data from the record and the other two from literals, so
        // both ways into the encoder are covered. The data set name given to the band must match
        // the one passed to setDataSet.
        t.bands = {Band(ReportBandKind::MasterData, 180,
                        {Barcode("C128", {5, 5, 90, 25}, ReportBarcodeKind::Code128,
                                 "[frxDBDataset1.单据编号]"),
                         Barcode("QR", {5, 40, 40, 40}, ReportBarcodeKind::QrCode,
                                 "[frxDBDataset1.网址]"),
                         Barcode("C39", {5, 90, 90, 25}, ReportBarcodeKind::Code39, "ABC-123"),
                         Barcode("EAN", {5, 130, 60, 30}, ReportBarcodeKind::Ean13, "6901234567892")},
                        "frxDBDataset1")};
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet("frxDBDataset1", &data);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        // Asking for value(0) gives a default item when no item has that name, where an index
        // would read past the end of the list.
        for (const QString &name : {"C128", "QR", "C39", "EAN"})
            QVERIFY2(ItemsNamed(page, name).value(0).barcode.valid, qPrintable(name));
        QCOMPARE(TextsNamed(page, "C128"), QStringList{"XS20240305-0012"});

        QTemporaryDir dir;
        KeepIfAsked(dir);
        const QString pdf = dir.filePath("codes.pdf");
        QCOMPARE(ExportReportPdf(report.prepared(), pdf, "codes"), QString());
        bool ok = false;
        // The bars are much finer than the ink looked for at 50 dpi. At 300 dpi they stay separate
        // enough for zbarimg to read.
        RunTool("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, dir.filePath("codes")}, &ok);
        QVERIFY(ok);
        // Each code comes out as one line of type, colon and data. The checks look lines up by
        // content, so the order in which zbarimg finds the codes does not matter.
        const QStringList decoded = RunTool("zbarimg", {"-q", dir.filePath("codes.png")})
                                        .split('\n', Qt::SkipEmptyParts);
        QVERIFY2(decoded.contains("CODE-128:XS20240305-0012"), qPrintable(decoded.join('|')));
        QVERIFY2(decoded.contains("QR-Code:https://www.example.com/order?id=42"), qPrintable(decoded.join('|')));
        QVERIFY2(decoded.contains("CODE-39:ABC-123"), qPrintable(decoded.join('|')));
        QVERIFY2(decoded.contains("EAN-13:6901234567892"), qPrintable(decoded.join('|')));
        // The readable text under a linear code reads back from the PDF.
        QVERIFY(PdfPageText(pdf, 1).contains("XS20240305-0012"));
    }

    void barcodeThatCannotEncodeLeavesItsFrameEmpty_data()
    {
        // The enum travels as an int, a type QTest columns accept without registration, and is
        // cast back when the object is built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("data");
        // Eight digits and five letters make the right length of 13, so it is the letters that
        // must be refused.
        QTest::newRow("letters in EAN-13") << int(ReportBarcodeKind::Ean13) << "69012345ABCDE";
        QTest::newRow("short EAN-13") << int(ReportBarcodeKind::Ean13) << "12345";
        // The digits before the last, weighted 1 and 3 in turn, add up to 26 + 3 * 34 = 128. The
        // check digit that completes the next ten is 2, as in the code used in the decoding test,
        // so 1 is wrong.
        QTest::newRow("wrong check digit") << int(ReportBarcodeKind::Ean13) << "6901234567891";
        QTest::newRow("Chinese in Code 39") << int(ReportBarcodeKind::Code39) << "金额";
        QTest::newRow("empty") << int(ReportBarcodeKind::Code128) << "";
    }
    void barcodeThatCannotEncodeLeavesItsFrameEmpty()
    {
        QFETCH(int, kind);
        QFETCH(QString, data);
        ReportTemplate t = SheetTemplate(100, 60);
        t.bands = {Band(ReportBandKind::PageHeader, 30,
                        {Barcode("Bad", {0, 0, 60, 20}, ReportBarcodeKind(kind), data),
                         TextObject("After", {0, 22, 60, 6}, "之后")})};
        ReportEngine report;
        report.setTemplate(t);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        QVERIFY(!ItemsNamed(page, "Bad")[0].barcode.valid);
        // A code that cannot be encoded must not stop the engine from laying out the objects after
        // it.
        QCOMPARE(TextsNamed(page, "After"), QStringList{"之后"});
        const QImage image = PaintPage(page, 150);
        // The sheet has a 10 mm margin, so the code covers 10 to 30 mm from the top and the text
        // after it starts at 22 + 10 = 32 mm. The two areas do not overlap.
        QVERIFY(!Ink(image, {10, 10, 60, 20}, 150));
        QVERIFY(Ink(image, {10, 32, 60, 6}, 150));
    }

    void checkBoxTicksByItsExpression_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ticked");
        const int num = int(MemFieldType::Double), text = int(MemFieldType::Text);
        // Numbers tick when they are not zero, negative ones included, and a null number counts as
        // zero. Text ticks unless it is empty, null or "0".
        QTest::newRow("1") << QVariant(1.0) << num << true;
        QTest::newRow("-2.5") << QVariant(-2.5) << num << true;
        QTest::newRow("0") << QVariant(0.0) << num << false;
        QTest::newRow("null number") << QVariant() << num << false;
        QTest::newRow("text") << QVariant("是") << text << true;
        QTest::newRow("text 1") << QVariant("1") << text << true;
        QTest::newRow("text 0") << QVariant("0") << text << false;
        QTest::newRow("empty text") << QVariant("") << text << false;
        QTest::newRow("null text") << QVariant() << text << false;
    }
    void checkBoxTicksByItsExpression()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(bool, ticked);
        MemTable data;
        FillTable(data, {{"审核", MemFieldType(type)}}, {{value}});
        ReportObject box;
        box.kind = ReportObject::Kind::CheckBox;
        box.name = "Box";
        box.rect = {0, 0, 10, 10};
        // The copy is taken before the text is set. The two boxes then differ in name, place and
        // expression: one has the field in brackets, the other bare, and both must give the same
        // result.
        ReportObject bare = box;
        box.text = "[frxDBDataset1.审核]";
        bare.name = "Bare";
        bare.rect = {20, 0, 10, 10};
        bare.text = "frxDBDataset1.审核";
        ReportTemplate t = SheetTemplate(100, 60);
        t.bands = {Band(ReportBandKind::MasterData, 12, {box, bare}, "frxDBDataset1")};
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet("frxDBDataset1", &data);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        QCOMPARE(ItemsNamed(page, "Box")[0].checked, ticked);
        QCOMPARE(ItemsNamed(page, "Bare")[0].checked, ticked);
        // The frame always shows; the tick inside only when ticked.
        const QImage image = PaintPage(page, 150);
        // The box covers 10 to 20 mm in both directions. This narrow strip straddles its left
        // edge, while the area checked next starts 2 mm inside, so the frame cannot be taken for a
        // tick.
        QVERIFY(Ink(image, {9.8, 9.8, 0.5, 10.4}, 150));
        QCOMPARE(Ink(image, {12, 12, 6, 6}, 150), ticked);
    }

    void richTextEscapesValuesAndGrowsItsBand()
    {
        MemTable data;
        // The value looks like markup on purpose. It has to print as these very characters and
        // must not turn the name italic.
        const QString name = QStringLiteral("<i>广告</i>有限公司");
        // 240 characters cannot fit into a box 80 mm wide and 6 mm high, so the object has to
        // grow.
        const QString remark = QString("很长的说明文字，").repeated(30);
        FillTable(data, {{"客户", MemFieldType::Text}, {"说明", MemFieldType::Text}},
                  {{name, remark}});
        ReportObject rich;
        rich.kind = ReportObject::Kind::RichText;
        rich.name = "Rich";
        rich.rect = {0, 0, 80, 6};
        rich.canGrow = true;
        rich.text = "<p>客户：<b>[frxDBDataset1.客户]</b></p><p>[frxDBDataset1.说明]</p>";
        ReportTemplate t = SheetTemplate(120, 200);
        t.bands = {Band(ReportBandKind::MasterData, 8, {rich}, "frxDBDataset1"),
                   Band(ReportBandKind::Summary, 6, {TextObject("End", {0, 0, 50, 6}, "合计")})};
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet("frxDBDataset1", &data);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        const PreparedItem it = ItemsNamed(page, "Rich")[0];
        // The template's own b tags survive while the angle brackets from the data are escaped.
        // Escaping after the value was inserted would destroy the tags as well.
        QVERIFY2(it.text.contains("<b>&lt;i&gt;广告&lt;/i&gt;有限公司</b>"), qPrintable(it.text));
        QVERIFY2(it.rect.height() > 20, qPrintable(QString::number(it.rect.height())));
        // The band grew: the summary follows the whole text.
        QVERIFY(ItemsNamed(page, "End")[0].rect.top() >= it.rect.bottom() - 0.01);

        // A plain return keeps the engine checks above as a passed test. QSKIP would report the
        // whole test as skipped.
        if (!HasPoppler())
            return;
        QTemporaryDir dir;
        KeepIfAsked(dir);
        const QString pdf = dir.filePath("rich.pdf");
        QCOMPARE(ExportReportPdf(report.prepared(), pdf, "rich"), QString());
        const QString text = PdfPageText(pdf, 1);
        // The PDF text holds the name with its angle brackets, so the escaping is undone exactly
        // once on the way to the page.
        QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY2(text.contains("合计"), qPrintable(text));
    }

    void pictureSurvivesSaveAndLoadAndPrints_data()
    {
        QTest::addColumn<int>("fit");
        QTest::addColumn<QRectF>("red");   // mm on the page that must be red
        QTest::addColumn<QRectF>("white"); // mm inside the object left white
        // The object spans 10..50 x 10..30 mm; the image is 20 x 20 pixels at 10 px per mm (2 mm).
        QTest::newRow("stretch") << int(ReportPictureFit::Stretch) << QRectF(11, 11, 38, 18)
                                 << QRectF();
        // The square image fills the height of 20 mm and sits in the middle of the 40 mm width,
        // from 20 to 40 mm on the page. The red area stays 1 mm inside that, clear of blended edge
        // pixels.
        QTest::newRow("proportional") << int(ReportPictureFit::Proportional)
                                      << QRectF(21, 11, 18, 18) << QRectF(11, 11, 8, 18);
        // The image keeps its own 2 mm, so it covers 29 to 31 mm across and 19 to 21 mm down,
        // around the centre of the object at 30, 20.
        QTest::newRow("center") << int(ReportPictureFit::Center) << QRectF(29.3, 19.3, 1.4, 1.4)
                                << QRectF(11, 11, 12, 18);
    }
    void pictureSurvivesSaveAndLoadAndPrints()
    {
        QFETCH(int, fit);
        QFETCH(QRectF, red);
        QFETCH(QRectF, white);
        QImage source(20, 20, QImage::Format_RGB32);
        source.fill(Qt::red);
        // 10000 dots per metre are 10 pixels per mm. The PNG carries this value, and the centred
        // case depends on it to get the size of 2 mm.
        source.setDotsPerMeterX(10000);
        source.setDotsPerMeterY(10000);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&buffer, "PNG"));
        ReportObject picture;
        picture.kind = ReportObject::Kind::Picture;
        picture.name = "Logo";
        picture.rect = {0, 0, 40, 20};
        picture.imageData = png;
        picture.pictureFit = ReportPictureFit(fit);
        picture.borders[3] = {0.2, Qt::black};
        ReportTemplate t = SheetTemplate(100, 60);
        t.bands = {Band(ReportBandKind::PageHeader, 30, {picture})};

        QTemporaryDir dir;
        const QString path = dir.filePath("logo.json");
        QVERIFY(t.saveFile(path));
        const ReportTemplate loaded = ReportTemplate::loadFile(path);
        QVERIFY(loaded.loaded());
        QVERIFY(loaded == t);
        // Compares the image bytes themselves, so the file has to hold the PNG data unchanged.
        QCOMPARE(loaded.bands[0].objects[0].imageData, png);

        ReportEngine report;
        report.setTemplate(loaded);
        report.prepare();
        // Painted from the loaded template, not from the one built above, so anything lost in the
        // file would show on the page.
        const QImage image = PaintPage(report.prepared().pages[0], 100);
        const double px = 100 / 25.4;
        // Every third pixel is enough for a flat colour. Even the small centred area is sampled:
        // 19.3 to 20.7 mm at 100 dpi gives rows 75 and 78.
        for (int y = int(red.top() * px); y < int(red.bottom() * px); y += 3)
            for (int x = int(red.left() * px); x < int(red.right() * px); x += 3)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::red));
        // Stretch leaves no part of the object uncovered, so its row has an empty rectangle and
        // this check is left out.
        if (!white.isEmpty())
            QCOMPARE(image.pixelColor(int(white.center().x() * px), int(white.center().y() * px)),
                     QColor(Qt::white));
    }

    void silentPrintingMatchesThePdfExport()
    {
        if (!HasPoppler())
            QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const QString printed = dir.filePath("printed.pdf");
        // The hook supplies the printer, here one that writes to a PDF file, so the print path
        // runs without a real device.
        ReportOutput::hooks().printer = PdfPrinter(printed);
        const PreparedReport fixture = Fixture();
        QVERIFY(PrintReport(fixture, "销售单", nullptr));
        const QString exported = dir.filePath("exported.pdf");
        QCOMPARE(ExportReportPdf(fixture, exported, "销售单"), QString());
        const QList<QSizeF> a = PdfPageSizes(printed, 3), b = PdfPageSizes(exported, 3);
        QCOMPARE(a.size(), 3);
        for (int p = 0; p < 3; ++p) {
            // The fixture has three different page sizes, so the print path has to change the
            // paper between pages to match the export.
            QVERIFY(SameSize(a[p], b[p]));
            QCOMPARE(PdfPageText(printed, p + 1), PdfPageText(exported, p + 1));
        }
    }

    void withoutAPrinterThePreviewIsAskedFor()
    {
        Capture capture({ReportOutputKind::Preview});
        // A null pointer stands for having no printer at all.
        ReportOutput::hooks().printer = [] { return std::unique_ptr<QPrinter>(); };
        QVERIFY(PrintReport(Fixture(), "销售单", nullptr));
        // The Print request is recorded but not taken over. It finds no printer and turns into a
        // Preview request, which the Capture takes over, so no window opens.
        QCOMPARE(capture.kinds, (QList<ReportOutputKind>{ReportOutputKind::Print, ReportOutputKind::Preview}));
        QCOMPARE(capture.reports[1].pages.size(), 3);
    }

    void previewMovesAndZoomsByKeys()
    {
        ReportEngine report;
        ReportTemplate t = SheetTemplate(148, 100);
        t.bands = {Band(ReportBandKind::PageHeader, 10, {TextObject("P", {0, 0, 60, 8}, "第[Page]页")})};
        report.setTemplate(t);
        // The first pass starts a new report and the other four append, which makes five pages.
        for (int i = 0; i < 5; ++i)
            report.prepare(i > 0);
        auto *preview = ShowAndSettle(new ReportPreviewWindow(report.prepared(), "五页"));
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
        QCOMPARE(preview->pageCount(), 5);
        QCOMPARE(preview->currentPage(), 0);
        // The window counts pages from 0 and the page box from 1. A failed QCOMPARE returns only
        // from the lambda: the failure is recorded, but the key presses after it still run.
        const auto expectPage = [preview](int page) {
            QCOMPARE(preview->currentPage(), page);
            QCOMPARE(preview->pageBox()->value(), page + 1);
        };
        Press(Qt::Key_PageDown);
        expectPage(1);
        Press(Qt::Key_PageDown);
        expectPage(2);
        Press(Qt::Key_End);
        expectPage(4);
        Press(Qt::Key_PageDown); // stays on the last page
        expectPage(4);
        Press(Qt::Key_PageUp);
        expectPage(3);
        Press(Qt::Key_Home);
        expectPage(0);
        Press(Qt::Key_PageUp);
        expectPage(0);

        const double before = preview->zoomFactor();
        Press(Qt::Key_Plus);
        // One press must enlarge by more than a fifth. It also changes the mode to a fixed factor.
        QVERIFY(preview->zoomFactor() > before * 1.2);
        QCOMPARE(preview->zoomMode(), ReportPreviewWindow::Zoom::Factor);
        // The first press takes back the enlargement, the second goes below the starting zoom.
        Press(Qt::Key_Minus);
        Press(Qt::Key_Minus);
        QVERIFY(preview->zoomFactor() < before);
        preview->setZoom(ReportPreviewWindow::Zoom::WholePage);
        QVERIFY(preview->zoomFactor() < before);

        // The page box takes a number typed into it.
        preview->pageBox()->setFocus();
        preview->pageBox()->selectAll();
        // The selected text is replaced, so the box holds 4 and not 14 or 41. Enter then goes to
        // the page with index 3.
        Type("4");
        Press(Qt::Key_Enter);
        expectPage(3);

        // Taking over PrintDialog keeps a modal dialog from opening, which would block the test.
        Capture capture({ReportOutputKind::PrintDialog});
        Press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(capture.kinds, QList<ReportOutputKind>{ReportOutputKind::PrintDialog});
        QCOMPARE(capture.reports[0].pages.size(), 5);

        // A QPointer becomes null when its object is destroyed. The check waits because the window
        // may be deleted only once the event loop runs again.
        QPointer<ReportPreviewWindow> alive(preview);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    void previewOfATwoPageOrder()
    {
        MemTable master, lines;
        FillTable(master, {{"客户名称", MemFieldType::Text}, {"单据编号", MemFieldType::Text},
                           {"金额", MemFieldType::Double}},
                  {{"长城广告有限公司", "XS20240305-0012", 1234.56}});
        QList<QVariantList> rows;
        // Sixty lines of 6 mm need 360 mm, which is what carries the order on to a second page.
        // The price has a third decimal, more than the two-decimal format of its column shows.
        for (int i = 1; i <= 60; ++i)
            rows.append({QStringLiteral("写真喷绘%1").arg(i), double(i), 20.576});
        FillTable(lines, {{"名称", MemFieldType::Text}, {"数量", MemFieldType::Double},
                          {"金额", MemFieldType::Double}}, rows);
        ReportObject amount = TextObject("金额", {120, 0, 40, 6}, "[frxDBDataset2.金额]");
        amount.formatKind = ReportFormatKind::Number;
        amount.format = "#,##0.00";
        amount.hAlign = ReportHAlign::Right;
        ReportObject code = Barcode("Code", {130, 0, 60, 14}, ReportBarcodeKind::Code128,
                                    "[frxDBDataset1.单据编号]");
        ReportTemplate t;
        // The master band has no height and no objects. It is there to step through the order so
        // that the detail band under it runs. The footer uses [Pages], a total that is known only
        // when the layout is complete.
        t.bands = {Band(ReportBandKind::ReportTitle, 30,
                        {TextObject("Title", {0, 0, 120, 10}, "销售单"),
                         TextObject("客户", {0, 14, 120, 6}, "客户：[frxDBDataset1.客户名称]"),
                         TextObject("单号", {0, 20, 120, 6}, "单号：[frxDBDataset1.单据编号]"), code}),
                   Band(ReportBandKind::MasterData, 0, {}, "frxDBDataset1"),
                   Band(ReportBandKind::DetailData, 6,
                        {TextObject("名称", {0, 0, 80, 6}, "[frxDBDataset2.名称]"),
                         TextObject("数量", {80, 0, 40, 6}, "[frxDBDataset2.数量]"), amount},
                        "frxDBDataset2"),
                   Band(ReportBandKind::PageFooter, 8,
                        {TextObject("页", {0, 0, 100, 6}, "第[Page]页 共[Pages]页"),
                         TextObject("大写", {100, 0, 90, 6}, "大写：壹仟贰佰叁拾肆元伍角陆分")})};
        t.font.size = 10.5;
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet("frxDBDataset1", &master);
        report.setDataSet("frxDBDataset2", &lines);
        report.setTitle("长城广告销售单");
        report.prepare();
        QCOMPARE(report.prepared().pages.size(), 2);
        auto *preview = ShowAndSettle(new ReportPreviewWindow(report.prepared(), "销售单"));
        QVERIFY(preview);
        preview->setZoom(ReportPreviewWindow::Zoom::WholePage);
        // Drawing happens while events are processed, so the count is polled and not read once.
        QTRY_VERIFY(preview->pagesDrawn() >= 1);
        // PREVIEW_SCREENSHOT=file saves the window as shown (run under Xvfb to see it).
        const QString shot = qEnvironmentVariable("PREVIEW_SCREENSHOT");
        if (!shot.isEmpty()) {
            preview->resize(1100, 800);
            // Gives the window time to lay out and paint itself again at the new size before it is
            // grabbed.
            QTest::qWait(200);
            QVERIFY(preview->grab().save(shot));
        }
        preview->close();
    }

    void previewDrawsOnlyWhatItShows()
    {
        ReportEngine report;
        ReportTemplate t = SheetTemplate(210, 297);
        t.bands = {Band(ReportBandKind::PageHeader, 10, {TextObject("P", {0, 0, 60, 8}, "第[Page]页")})};
        report.setTemplate(t);
        for (int i = 0; i < 300; ++i)
            report.prepare(i > 0);
        auto *preview = ShowAndSettle(new ReportPreviewWindow(report.prepared(), "长"));
        QVERIFY(preview);
        QTRY_VERIFY(preview->pagesDrawn() >= 1);
        // Out of 300 pages at most three may be drawn at first. Painting the whole report on
        // opening would fail here.
        QVERIFY(preview->pagesDrawn() <= 3);
        Press(Qt::Key_End);
        QTRY_VERIFY(preview->pagesDrawn() >= 2);
        // The jump to the end may draw the pages around its target but not the hundreds passed on
        // the way.
        QVERIFY(preview->pagesDrawn() <= 6);
        preview->close();
    }

    void previewExportsThroughThePromptHooks()
    {
        QTemporaryDir dir;
        QString answer;
        QStringList infos;
        // The handler holds answer by reference, so each assignment below decides what the next
        // file prompt returns.
        Prompts::handlers().saveFile = [&answer](QWidget *, const QString &, const QString &,
                                                 const QString &) { return answer; };
        Prompts::handlers().info = [&infos](QWidget *, const QString &text, const QString &) {
            infos.append(text);
        };
        // Any question is answered with Yes at once, so none can hold up the test.
        Prompts::handlers().question = [](QWidget *, const QString &, const QString &, Prompts::QuestionButtons,
                                          Prompts::Answer) {
            return Prompts::Answer::Yes;
        };
        auto *preview = ShowAndSettle(new ReportPreviewWindow(Fixture(), "销售单"));
        QVERIFY(preview);

        answer = dir.filePath("导出"); // no extension: ".pdf" is added
        preview->exportPdf();
        // The message must name the file really written, including the added extension.
        QCOMPARE(infos, QStringList{ExportSucceededText + dir.filePath("导出.pdf")});
        QVERIFY(QFileInfo(dir.filePath("导出.pdf")).size() > 1000);

        infos.clear();
        answer = dir.filePath("no/such/folder/x.pdf");
        preview->exportPdf();
        QCOMPARE(infos.size(), 1);
        // The failure text comes first and the reason follows on its own line. Only the first part
        // is compared, as the reason depends on the error.
        QVERIFY2(infos[0].startsWith(ExportFailedText + "\r\n"), qPrintable(infos[0]));

        infos.clear();
        answer = dir.filePath("页.bmp");
        preview->dpiBox()->setValue(60);
        preview->exportImages();
        // The message names the chosen file, although the pages go to numbered ones.
        QCOMPARE(infos, QStringList{ExportSucceededText + dir.filePath("页.bmp")});
        // Page 2 is the A5 landscape page. At the 60 dpi set in the box it measures 496 x 350
        // pixels, which shows that the setting reaches the export.
        QCOMPARE(QImage(dir.filePath("页_2.bmp")).size(),
                 QSize(qRound(210 * 60 / 25.4), qRound(148 * 60 / 25.4)));

        infos.clear();
        answer.clear(); // cancelled: nothing happens
        preview->exportPdf();
        QVERIFY(infos.isEmpty());
        preview->close();
    }
};

// Supplies main with the application object that the windows need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
