// The template file format: round trips, what survives from newer files, files that do not
// load, and a seeded fuzz run over damaged templates and expressions.
#include "ReportTestKit.h"

#include "platform/report/ReportPainter.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A template using every part of the model.
ReportTemplate FullTemplate()
{
    // Other tests index into this model: nine bands, with the title text first and the box second
    // in band 0. Reordering or adding parts means updating those indexes and counts.
    ReportTemplate t;
    t.page.paper = ReportPaper::B5;
    t.page.width = 176;
    t.page.height = 250;
    t.page.landscape = true;
    t.page.marginLeft = 12.5;
    t.page.marginTop = 8;
    t.page.marginRight = 7.25;
    t.page.marginBottom = 15;
    t.font = ReportFontSpec{QStringLiteral("黑体"), 10.5, true, false, true};
    ReportObject title = TextObject("Title", {1.5, 2, 100, 8.25}, "公司");
    title.visible = false;
    title.font = ReportFontSpec{QStringLiteral("楷体"), 16, true, true, false};
    title.textColor = QColor(0x12, 0x34, 0x56);
    // The alpha of 0x80 makes the round trip fail if only red, green and blue are stored.
    title.fill = QColor(0xFF, 0xEE, 0xDD, 0x80);
    title.hAlign = ReportHAlign::Center;
    title.vAlign = ReportVAlign::Bottom;
    ReportObject amount = TextObject("Amt", {0, 0, 30, 6}, "[frxDBDataset2.金额]");
    amount.wordWrap = true;
    amount.canGrow = true;
    amount.borders[0] = {0.3, Qt::red};
    amount.borders[3] = {0.1, Qt::black};
    amount.formatKind = ReportFormatKind::Number;
    // The quotes have to be escaped inside a JSON string, so this format also checks that escaping
    // is undone on load.
    amount.format = QStringLiteral("#,##0.00;-#,##0.00;\"\"");
    amount.hideZeros = true;
    amount.expressionsOff = true;
    amount.hAlign = ReportHAlign::Right;
    ReportObject date = TextObject("Date", {30, 0, 30, 6}, "[frxDBDataset1.开单日期]");
    date.formatKind = ReportFormatKind::Date;
    date.format = QStringLiteral("yyyy年M月d日");
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.name = "Line1";
    line.p1 = {0, 6};
    line.p2 = {150, 6};
    line.lineWidth = 0.5;
    line.lineColor = Qt::blue;
    line.dash = ReportDash::DashDot;
    ReportObject box;
    box.kind = ReportObject::Kind::Rect;
    box.name = "Box";
    box.rect = {0, 0, 150, 20};
    box.fill = QColor(Qt::yellow);
    // Zero is a real value here and must come back as zero, not as a missing width.
    box.lineWidth = 0;
    // The kinds beyond texts and shapes, each away from its defaults.
    ReportObject check;
    check.kind = ReportObject::Kind::CheckBox;
    check.name = "Audited";
    check.rect = {0, 0, 5, 5};
    check.text = "[frxDBDataset1.isaudit]";
    check.lineWidth = 0.4;
    check.lineColor = Qt::darkGreen;
    ReportObject rich;
    rich.kind = ReportObject::Kind::RichText;
    rich.name = "Note";
    rich.rect = {10, 0, 80, 6};
    rich.text = "<b>[frxDBDataset1.说明]</b>";
    rich.canGrow = true;
    rich.borders[2] = {0.2, Qt::gray};
    ReportObject code;
    code.kind = ReportObject::Kind::Barcode;
    code.name = "Code";
    code.rect = {100, 0, 40, 15};
    code.text = "[frxDBDataset1.单据编号]";
    code.barcodeKind = ReportBarcodeKind::QrCode;
    code.barcodeText = false;
    ReportObject picture;
    picture.kind = ReportObject::Kind::Picture;
    picture.name = "Logo";
    picture.rect = {150, 0, 20, 10};
    static const char notReallyPng[] = "\x89PNG\r\n\x1a\n\x00\xff not really";
    // The length comes from sizeof, less the closing NUL, because the data has a NUL byte in the
    // middle where a plain C string would end. The bytes are not valid UTF-8 either, so they
    // cannot go into JSON text as they are.
    picture.imageData = QByteArray(notReallyPng, sizeof notReallyPng - 1);
    picture.pictureFit = ReportPictureFit::Stretch;
    ReportBand group = Band(ReportBandKind::GroupHeader, 8, {date});
    // A group condition is a bare expression, while the texts above put theirs in square brackets.
    group.condition = "frxDBDataset1.客户名称";
    group.repeatOnNewPage = true;
    t.bands = {Band(ReportBandKind::ReportTitle, 10, {title, box}),
               Band(ReportBandKind::PageHeader, 5),
               group,
               Band(ReportBandKind::MasterData, 6, {}, "frxDBDataset1"),
               Band(ReportBandKind::DetailData, 6, {amount, line}, "frxDBDataset2"),
               Band(ReportBandKind::GroupFooter, 6),
               Band(ReportBandKind::ColumnHeader, 6),
               Band(ReportBandKind::PageFooter, 6),
               Band(ReportBandKind::Summary, 16, {check, rich, code, picture})};
    t.bands[1].name = "PageHeader1";
    return t;
}

// A file that cannot be opened gives an empty array, the same result as an empty file, so callers
// that must tell them apart need another check.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and takes every byte. The file is closed when f goes out of
// scope, so the content can be read back after the call.
bool WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// The tests share one temporary folder, which is removed with the object. Each test uses its own
// file names in it, so none depends on another having run first.
class TestReportTemplate : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void saveAndLoadGiveAnEqualModel()
    {
        const ReportTemplate t = FullTemplate();
        const QString path = m_dir.filePath("full.json");
        QString error;
        QVERIFY2(t.saveFile(path, &error), qPrintable(error));
        const ReportTemplate loaded = ReportTemplate::loadFile(path);
        QVERIFY2(loaded.loaded(), qPrintable(loaded.loadError()));
        QVERIFY(loaded == t);
        // The loaded model is saved over its own file and read again, so a value that changes only
        // on the second pass is caught too.
        QVERIFY(loaded.saveFile(path));
        const ReportTemplate again = ReportTemplate::loadFile(path);
        QVERIFY(again == t);
        // Comparing the bytes, not just the models, shows that the output is stable: the same
        // model gives the same key order and number format.
        QCOMPARE(again.toJson(), loaded.toJson());
        // The file is UTF-8 JSON with the format's name and version.
        const QJsonObject root = QJsonDocument::fromJson(ReadAll(path)).object();
        QCOMPARE(root.value("format").toString(), QStringLiteral("TervolaReport"));
        QCOMPARE(root.value("version").toInt(), 1);
        QVERIFY(ReadAll(path).contains("金额"));
    }

    void unknownKeysAndKindsSurvive()
    {
        // Extra keys are added at each nesting level: root, page, margins, band and object. Each
        // level has to carry its own unknown keys through load and save.
        QJsonObject root = QJsonDocument::fromJson(FullTemplate().toJson()).object();
        root.insert("designer", QJsonObject{{"grid", 2.5}});
        QJsonObject page = root.value("page").toObject();
        page.insert("tray", "manual");
        QJsonObject margins = page.value("margins").toObject();
        margins.insert("gutter", 3);
        // QJsonObject and QJsonArray hand out copies, so every changed level is put back into its
        // parent, from the innermost outwards. Without one of these inserts the edits below it
        // would be lost.
        page.insert("margins", margins);
        root.insert("page", page);
        QJsonArray bands = root.value("bands").toArray();
        QJsonObject band = bands[0].toObject();
        band.insert("keepTogether", true);
        QJsonArray objects = band.value("objects").toArray();
        QJsonObject text = objects[0].toObject();
        text.insert("rotation", 90);
        objects[0] = text;
        // The type is what makes this object unknown. It still uses keys that known objects have,
        // such as name and text, next to its own key, series.
        const QJsonObject barcode{{"type", "chart"}, {"name", "Code1"}, {"x", 5},
                                  {"series", "bars"}, {"text", "[frxDBDataset1.单据编号]"}};
        objects.append(barcode);
        band.insert("objects", objects);
        bands[0] = band;
        const QJsonObject crossTab{{"type", "crossTab"}, {"height", 40}, {"rows", "x"}};
        bands.append(crossTab);
        root.insert("bands", bands);

        const ReportTemplate t = ReportTemplate::fromJson(QJsonDocument(root).toJson());
        QVERIFY(t.loaded());
        // Nine bands from FullTemplate and the appended one make ten, so the unknown band keeps
        // its place at index 9 instead of being dropped. Likewise band 0 had two objects and now
        // has three.
        QCOMPARE(t.bands.size(), 10);
        QCOMPARE(t.bands[0].objects.size(), 3);
        QCOMPARE(t.bands[0].objects[2].kind, ReportObject::Kind::Unknown);
        QCOMPARE(t.bands[9].kind, ReportBandKind::Unknown);
        const QString path = m_dir.filePath("newer.json");
        QVERIFY(t.saveFile(path));
        const QJsonObject saved = QJsonDocument::fromJson(ReadAll(path)).object();
        QCOMPARE(saved.value("designer"), root.value("designer"));
        QCOMPARE(saved.value("page").toObject().value("tray"), QJsonValue("manual"));
        QCOMPARE(saved.value("page").toObject().value("margins").toObject().value("gutter"),
                 QJsonValue(3));
        const QJsonObject savedBand = saved.value("bands").toArray()[0].toObject();
        QCOMPARE(savedBand.value("keepTogether"), QJsonValue(true));
        QCOMPARE(savedBand.value("objects").toArray()[0].toObject().value("rotation"),
                 QJsonValue(90));
        // The whole object is compared, so saving may neither lose a key of an unknown object nor
        // add defaults to it.
        QCOMPARE(savedBand.value("objects").toArray()[2].toObject(), barcode);
        QCOMPARE(saved.value("bands").toArray()[9].toObject(), crossTab);
        QVERIFY(ReportTemplate::loadFile(path) == t);

        // Preparing skips what it does not know.
        ReportEngine report;
        // No data sets are registered, so the data bands name sources that the engine does not
        // have. One page must come out all the same.
        report.setTemplate(t);
        report.prepare();
        QCOMPARE(report.prepared().pages.size(), 1);
        QVERIFY(ItemsNamed(report.prepared().pages[0], "Code1").isEmpty());
    }

    void filesThatDoNotLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        // The create flag separates a file that does not exist from one that exists with no
        // content. Both rows have the same empty array.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("blank") << QByteArray("  \n\t ") << true;
        // The length is passed explicitly because the content starts with a NUL byte. Without it
        // the array would be empty and repeat the row named empty.
        QTest::newRow("garbled") << QByteArray("\x00\xff\xfe{\"format\":\x01", 13) << true;
        // The first 200 bytes start like a good template but end before its JSON is closed.
        QTest::newRow("truncated") << FullTemplate().toJson().left(200) << true;
        QTest::newRow("not an object") << QByteArray("[1,2,3]") << true;
        QTest::newRow("foreign json") << QByteArray("{\"format\":\"Other\",\"version\":1,\"bands\":[]}") << true;
        QTest::newRow("no format") << QByteArray("{\"version\":1,\"bands\":[]}") << true;
        // A higher version is refused as a whole, even though the rest of the file is well formed.
        // Unknown keys in a version 1 file are kept instead, as the test above shows.
        QTest::newRow("newer version")
            << QByteArray("{\"format\":\"TervolaReport\",\"version\":2,\"bands\":[]}") << true;
        QTest::newRow("other report tool")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report Version=\"6\">"
                          "<Page Name=\"Page1\"><Band Name=\"Band1\"/></Page></Report>")
            << true;
    }
    void filesThatDoNotLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        // The row's tag becomes the file name, so no row finds a file left by another, which
        // matters most for the missing one.
        const QString path = m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".json"));
        if (create)
            QVERIFY(WriteAll(path, content));
        const ReportTemplate t = ReportTemplate::loadFile(path);
        QVERIFY(!t.loaded());
        QVERIFY(!t.loadError().isEmpty());
        // A failed load must not leave bands that were read before the error was met.
        QVERIFY(t.bands.isEmpty());
        ReportEngine report;
        QVERIFY(!report.loadFromFile(path));
        QVERIFY(!report.reportTemplate().loaded());
        report.prepare(); // prints an empty page, does not fail
        QCOMPARE(report.prepared().pages.size(), 1);
    }

    void saveWritesAllOrNothing()
    {
        const QString path = m_dir.filePath("kept.json");
        QVERIFY(FullTemplate().saveFile(path));
        const QByteArray before = ReadAll(path);
        QString error;
        // The folder does not exist, so the save must return false and fill in the error text.
        QVERIFY(!ReportTemplate().saveFile(m_dir.filePath("no/such/folder/x.json"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadAll(path), before);
    }

    void fuzzedTemplatesAndExpressionsNeverCrash()
    {
        // The fixed seed repeats the same damage on every run, so a failing round can be
        // reproduced. Adding, removing or reordering a call to rng changes all the rounds after
        // it.
        QRandomGenerator rng(37);
        // The engine is given pointers to these tables, so they are declared before it and
        // destroyed after it.
        MemTable master, lines;
        // The rows cover two neighbours with the same customer, which form one group, a row with
        // null amount and date, and a negative amount.
        FillTable(master,
                  {{"客户名称", MemFieldType::Text}, {"金额", MemFieldType::Currency},
                   {"开单日期", MemFieldType::Date}},
                  {{"甲", 1.5, QDate(2024, 1, 2)}, {"甲", 2.0, QDate(2024, 1, 3)},
                   {"乙", QVariant(), QVariant()}, {"丙", -3.25, QDate(2024, 2, 1)}});
        FillTable(lines, {{"金额", MemFieldType::Double}}, {{1.0}, {2.0}});
        ReportEngine report;
        report.setDataSet("frxDBDataset1", &master);
        report.setDataSet("frxDBDataset2", &lines);
        // A damaged expression can call the function with no arguments, so the list is checked
        // before a[0] is read. An argument of 2.5 gives 5, and text that is not a number gives 0.
        report.addFunction({"Twice", "", "", "", [](const QVariantList &a) {
                                return a.isEmpty() ? QVariant() : QVariant(a[0].toDouble() * 2);
                            }});
        QImage image(120, 160, QImage::Format_RGB32);
        // A failing QVERIFY returns only from this lambda: the test is marked as failed, but the
        // caller's loop goes on. The return also keeps pages[0] from being read when there are no
        // pages.
        auto prepareAndPaint = [&] {
            report.prepare();
            QVERIFY(!report.prepared().pages.isEmpty());
            // The limit catches a layout that keeps adding pages without getting through its
            // content.
            QVERIFY(report.prepared().pages.size() < 500);
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintPreparedPage(painter, report.prepared().pages[0], 10, 10);
        };

        // Damaged files: bytes flipped, cut out, repeated and inserted.
        const QByteArray base = FullTemplate().toJson();
        // These are JSON punctuation, number characters and the letters of true, false and null,
        // so a replaced byte often leaves text that gets further into the parser than random bytes
        // would.
        const QByteArray alphabet("[]{}(),:\"'0123456789.-+eE truefalsnul\\");
        int loaded = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray json = base;
            // One to six edits are made per round, always starting from the undamaged base, so
            // damage does not build up from round to round.
            const int edits = 1 + int(rng.bounded(6));
            // Cuts can use up the text, and an empty array has no position to pick, so the edits
            // stop there.
            for (int e = 0; e < edits && !json.isEmpty(); ++e) {
                const int at = int(rng.bounded(json.size()));
                switch (rng.bounded(4)) {
                case 0: json[at] = alphabet[int(rng.bounded(alphabet.size()))]; break;
                // Removes 1 to 20 bytes. A cut that reaches past the end just shortens the text.
                case 1: json.remove(at, 1 + int(rng.bounded(20))); break;
                // Copies up to 30 bytes from a random place to another, which can repeat keys,
                // values or brackets.
                case 2: json.insert(at, json.mid(int(rng.bounded(json.size())), 30)); break;
                // Any byte value may be inserted, including NUL and bytes that break the UTF-8
                // encoding.
                default: json.insert(at, char(rng.bounded(256))); break;
                }
            }
            ReportTemplate t = ReportTemplate::fromJson(json);
            loaded += t.loaded() ? 1 : 0;
            // Templates that failed to load are set and prepared as well, because the engine has
            // to print a page for them too.
            report.setTemplate(t);
            prepareAndPaint();
        }
        QVERIFY(loaded > 0); // some mutants still load and are prepared

        // Damaged expressions in every band.
        const QStringList tokens = {"[", "]", "(", ")", "+", "-", "*", "/", "'", "\"", ",", "=",
                                    "<", ">", "1", "0", "2.5", "IIF", "SUM", "COUNT", "Twice",
                                    "AmtToCN", "frxDBDataset1.", "frxDBDataset2.", "金额",
                                    "客户名称", "开单日期", "Page", "Pages", "Line", "Date", " ", "x"};
        ReportTemplate t = FullTemplate();
        t.page.landscape = false;
        for (int round = 0; round < 400; ++round) {
            for (ReportBand &band : t.bands) {
                QString text;
                // Zero to 13 tokens, so an empty text and an empty group condition also occur.
                const int n = int(rng.bounded(14));
                for (int i = 0; i < n; ++i)
                    text += tokens[int(rng.bounded(tokens.size()))];
                // The band's objects are replaced by this single text, so the damaged expression
                // is all that the band prints. Kind, height and data set stay as FullTemplate made
                // them.
                band.objects = {TextObject("F", {0, 0, 40, 4}, text)};
                // About half of the texts may grow. Together with word wrap this lets a long
                // result change the band height and the page breaks.
                band.objects[0].canGrow = rng.bounded(2) == 0;
                band.objects[0].wordWrap = true;
                // The same damaged text is also used as the group condition, which is evaluated
                // apart from the printed texts.
                if (band.kind == ReportBandKind::GroupHeader)
                    band.condition = text;
            }
            report.setTemplate(t);
            prepareAndPaint();
        }
    }
};

QTEST_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
