// Order lines from files: one file's recognition over real images written by Pillow, the
// result list's sort, the lines appended to an editor's line table (price rules, unit
// conversion, failures), and the dialog driven by the keyboard with the file and folder
// prompts answering.
#include "sales/Clt_SS_FileInfo1.h"
#include "sales/FileLines.h"
#include "frames/OrderLineComputation.h"
#include "sales/SS_SaleInfo1.h"
#include "platform/ActivityIndicator.h"
#include "platform/DropDownBox.h"
#include "shared/AA_TwoQuery.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/ErrorLog.h"

#include "ImageFixtures.h"
#include "SalesFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The images of the recognition table; the names say what each one stores.
QString WriteFileImages(const QString &dir)
{
    // Sizes are chosen so that the centimetres come out round: 3000 pixels at 300 dpi are 10
    // inches, so 25.4 cm, and 100 pixels at 254 dpi are 1 cm. The folder arrives as the script's
    // first argument. "X.JPG" is saved with no resolution on purpose.
    const QString script = QStringLiteral(R"(
import os, sys
from PIL import Image
d = sys.argv[1]
def save(w, h, name, **kw):
    Image.new("RGB", (w, h), (30, 120, 200)).save(os.path.join(d, name), **kw)
save(3000, 1500, "条幅-2.jpg", dpi=(300, 300))
save(2480, 3508, "条幅.png", dpi=(300, 300))
save(720, 360, "X.JPG")
save(720, 360, "X.jpeg", dpi=(300, 300))
save(600, 150, "横幅-3.tif", dpi=(300, 150))
save(100, 100, "--.png", dpi=(254, 254))
save(100, 100, "条幅-x.bmp", dpi=(254, 254))
)");
    // The text returned is empty on success; initTestCase stops the whole run with it otherwise.
    return RunPythonFixture(dir, script, {dir});
}

// Stays void because QVERIFY leaves the function with a plain return when the file cannot be
// opened. Without bytes it makes an empty file, which is enough for a document, since a document
// is recognised from its name.
void WriteFile(const QString &path, const QByteArray &bytes = {})
{
    // Parent folders are made first, so a nested path such as "b/d/e.txt" can be written in one
    // call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Product 31 (FP01, 布 as its material, price levels 10 to 15, unit without a formula);
// customer 501 has an own price 18, customer 502 none; the newest sales line of FP01 is
// 22 (customer 502), the newest to customer 501 is 20.
void AddFileProducts()
{
    // Each price source has its own number (levels 10 to 15, own price 18, newest sales 20 and
    // 22), so a wrong rule shows up as a wrong price. Changing one of these numbers means changing
    // the expectations in priceRules, failedPriceLookUp and savesIntoTheEditor.
    ExecData({
        u"INSERT INTO aa_unit (unitid, name, calcformula) VALUES (7, '张', '')"_s,
        u"INSERT INTO aa_goods (goodsid, tablecode, name, unitid, goodsmodal, texture_name, craftwork_name, "
        "price, price2, price3, price4, price5, price6, costprice, myprocessflag, suserdef1, useflag) VALUES "
        "(31, 'FP01', '户外写真', 7, '标准', '布', '覆膜', 10, 11, 12, 13, 14, 15, 4, 1, '自定一', 0), "
        "(32, 'FP02', '车贴', 7, '', '', '', 5, 5, 5, 5, 5, 5, 1, 0, '', 0)"_s,
        u"INSERT INTO aa_company (companyid, tablecode, name, customerflag) VALUES (502, 'KH002', '乙客户', 1)"_s,
        u"INSERT INTO aa_goodscprice (goodscpriceid, goodsid, companyid, price) VALUES (1, 31, 501, 18)"_s,
        u"INSERT INTO ss_sale (saleid, billcode, billdate, companyid) VALUES "
        "(901, 'XS-1', '2026-01-01', 501), (902, 'XS-2', '2026-01-02', 502)"_s,
        u"INSERT INTO ss_saledetail (saledetailid, saleid, tablecode, name, qty, price) VALUES "
        "(951, 901, 'FP01', '户外写真', 1, 20), (952, 902, 'FP01', '户外写真', 1, 22)"_s,
    });
}

// The sales editor's line table: the line select's columns and the editor's hooks, posts
// counted; the before-post check refuses the post numbered refuseAt.
struct EditorLines
{
    // The lambdas set on this table hold `this`, so an EditorLines must stay where it was
    // constructed and must not be copied.
    MemTable table;
    // Rises after a line is posted, so during the before-post check it still counts the finished
    // lines alone.
    int posts = 0;
    // Counted from 1; 0 refuses nothing. It is read at posting time, so a test may set it after
    // construction.
    int refuseAt = 0;
    EditorLines()
    {
        // The condition 1=0 gives the table the columns of the line select with no rows in it.
        LoadPagedData(&table, PagedMode::AllRows, SaleLineSelectFrom, SaleLineSelectFields,
                      u"saledetailid asc"_s, false, u"saledetailid"_s, 1, u"1=0"_s);
        InstallOrderLineHooks(table, {true, [] { return u"0"_s; }, [this](const QString &) { ++posts; }});
        table.setBeforePost([this](MemTable &t) {
            // With refuseAt 3 and two lines posted, posts + 1 is 3 and the third post is aborted.
            // The count then stays at 2, so a repeated attempt would be refused too.
            if (refuseAt && posts + 1 == refuseAt)
                throw MemTable::Abort("数量不能为空");
            // Computes the line before it is stored, which is what lets the tests read a finished
            // amt straight after appending.
            ComputeOrderLineRecord(t, true);
        });
    }
    QStringList column(const char *field) const { return ColumnTexts(table, QLatin1String(field)); }
};

// Row i is named 条幅i and has quantity i, at 100 by 50, so lines can be told apart by name and by
// amount.
QList<FileLineRow> Rows(int count)
{
    QList<FileLineRow> rows;
    for (int i = 1; i <= count; ++i)
        rows << FileLineRow{u"条幅%1"_s.arg(i), u"100"_s, u"50"_s, QString::number(i)};
    return rows;
}

// The dialog shown for a test, over its own line table.
TFrm_Clt_SS_FileInfo1 *OpenDialog(MemTable *host, const PriceCustomer &party = {501, 0, 1.0})
{
    // Customer, price party and target table are set before the dialog is shown. The dialog keeps
    // a pointer to the host table, so the table has to outlive it. The default party is customer
    // 501 with price rule 0 and no discount.
    auto *d = new TFrm_Clt_SS_FileInfo1;
    d->CompanyId = party.companyId;
    d->Party = party;
    d->HostTable = host;
    return ShowAndSettle(d);
}

// Waits until the widget really has the focus, because the key presses that follow are meant for
// it.
void FocusOn(QWidget *w)
{
    w->setFocus();
    QTRY_COMPARE(Focused(), w);
}

// Down on the product box, a word typed into the picker's search, Enter to search and
// Ctrl+Enter to pick.
void PickProduct(TFrm_Clt_SS_FileInfo1 *d, const QString &word)
{
    // The order of the waits matters: the picker must be open, its search box focused and its
    // first load over before typing, and the search must have ended before Ctrl+Enter, or the pick
    // could fall on a row of the unfiltered list.
    FocusOn(d->Box_Goods);
    Press(Qt::Key_Down);
    QTRY_VERIFY(d->Box_Goods->isDroppedDown());
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(d->Frm_AA_TwoQuery1->Edit1));
    QTRY_VERIFY(!d->Frm_AA_TwoQuery1->isLoading());
    Type(word);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!d->Frm_AA_TwoQuery1->isLoading());
    Press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!d->Box_Goods->isDroppedDown());
}

// Column 0 holds the result text, 1 the path, 2 the file name and 5 the quantity. A row that is
// too short gives an empty text through value() instead of an assertion.
QStringList ColumnOf(const TFrm_Clt_SS_FileInfo1 *d, int column)
{
    QStringList texts;
    for (const QStringList &row : d->RowTexts())
        texts << row.value(column);
    return texts;
}

} // namespace

// Tests run from the single file to the finished dialog: recognition, sorting, appending to a line
// table, then the whole path by keyboard. The image folder is shared by all of them and filled
// once, so tests read or copy from it and write their own trees elsewhere.
class TestFileLines : public QObject
{
    Q_OBJECT

    QTemporaryDir m_images;

private slots:
    // Runs once before the first test; a failure here keeps the other tests from running against
    // missing images.
    void initTestCase()
    {
        QVERIFY(m_images.isValid());
        const QString error = WriteFileImages(m_images.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A .png name over plain text: the extension sends it to the image reader, which then
        // fails on the content.
        WriteFile(m_images.filePath(u"坏图.png"_s), "not an image at all");
    }

    // Qt Test calls this before each test function and again for each data row.
    void init() { LogInSeller(); }

    // ---- one file ----------------------------------------------------------------------------

    void recognition_data()
    {
        // Two kinds of row: for images the size comes from the pixels and the second name part is
        // the quantity; for documents the parts after the name are width, height and quantity in
        // that order. The documents listed here are names without a file on disk.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("separatorBox");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("qty");
        // 3000 / 300 × 2.54 = 25.4 and 1500 / 300 × 2.54 = 12.7. The 2 is taken as quantity, not
        // as width, because the file is an image.
        QTest::newRow("image, quantity from the name") << u"条幅-2.jpg"_s << u"-"_s << true << u"条幅"_s << 25.4 << 12.7 << 2.0;
        // 2480 / 300 × 2.54 is 20.997, which becomes 21.0 at two decimals.
        QTest::newRow("A4 scan, quantity 1") << u"条幅.png"_s << u"-"_s << true << u"条幅"_s << 21.0 << 29.7 << 1.0;
        // 720 / 72 is 10 inches, so 25.4 cm; the capital extension must still count as an image.
        QTest::newRow("no resolution: 72 dpi, capitals") << u"X.JPG"_s << u"-"_s << true << u"X"_s << 25.4 << 12.7 << 1.0;
        // The height uses the vertical resolution: 150 / 150 is 1 inch, so 2.54 cm. With the
        // horizontal 300 dpi it would come out as 1.27.
        QTest::newRow("300 by 150 dpi: the real height") << u"横幅-3.tif"_s << u"-"_s << true << u"横幅"_s << 5.08 << 2.54 << 3.0;
        QTest::newRow("image, second part no number") << u"条幅-x.bmp"_s << u"-"_s << true << u"条幅"_s << 1.0 << 1.0 << 1.0;
        // The size is known from the pixels, so a name of separators alone is no failure here; the
        // whole "--" stays as the name. The same name as a document fails further down.
        QTest::newRow("image named by separators") << u"--.png"_s << u"-"_s << true << u"--"_s << 1.0 << 1.0 << 1.0;
        // This file exists and holds 720 by 360 pixels at 300 dpi, so the zeros show that its
        // content was not used.
        QTest::newRow("jpeg is a document") << u"X.jpeg"_s << u"-"_s << true << u"X"_s << 0.0 << 0.0 << 1.0;
        QTest::newRow("document, all sizes") << u"条幅-2.1-3.6-10.pdf"_s << u"-"_s << true << u"条幅"_s << 2.1 << 3.6 << 10.0;
        QTest::newRow("document, name only") << u"条幅.pdf"_s << u"-"_s << true << u"条幅"_s << 0.0 << 0.0 << 1.0;
        // The x in the height's place ends the reading, so the 10 behind it is not taken as the
        // quantity and 1 remains.
        QTest::newRow("document, reading stops at x") << u"条幅-2.1-x-10.pdf"_s << u"-"_s << true << u"条幅"_s << 2.1 << 0.0 << 1.0;
        // Were each separator a cut of its own, 2.1 would land in the height and the width would
        // be missing.
        QTest::newRow("a run of separators cuts once") << u"条幅--2.1.pdf"_s << u"-"_s << true << u"条幅"_s << 2.1 << 0.0 << 1.0;
        // Fails, yet is still listed: the operator gets a row for it, unlike for an unreadable
        // image.
        QTest::newRow("separators only fail") << u"--.pdf"_s << u"-"_s << false << u"--"_s << 0.0 << 0.0 << 1.0;
        QTest::newRow("leading separators stay in the name") << u"-条幅-2-3.pdf"_s << u"-"_s << true << u"-条幅"_s << 2.0 << 3.0 << 1.0;
        QTest::newRow("blank separator is -") << u"海报-3-4-5.cdr"_s << u"   "_s << true << u"海报"_s << 3.0 << 4.0 << 5.0;
        // The blanks around the box text are trimmed, and each remaining character separates: 海报,
        // 2.5, 4 and 6.
        QTest::newRow("separator _- cuts at both") << u"海报_2.5-4_6.ai"_s << u" _- "_s << true << u"海报"_s << 2.5 << 4.0 << 6.0;
        // The last point is the one inside 3.6, so ".6-10" is dropped like an extension. What
        // remains is 条幅-2.1-3: width 2.1, height 3 and the default quantity 1.
        QTest::newRow("no extension: the last point cuts") << u"条幅-2.1-3.6-10"_s << u"-"_s << true << u"条幅"_s << 2.1 << 3.0 << 1.0;
        QTest::newRow("parts after the fourth ignored") << u"条幅-1-2-3-4.pdf"_s << u"-"_s << true << u"条幅"_s << 1.0 << 2.0 << 3.0;
    }

    void recognition()
    {
        QFETCH(QString, file);
        QFETCH(QString, separatorBox);
        QFETCH(bool, success);
        QFETCH(QString, fileName);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, qty);
        const QString path = m_images.filePath(file);
        const FileRecognition r = RecognizeFile(path, FileNameSeparator(separatorBox));
        // `listed` says whether the file gets a row at all, `success` whether that row can be
        // used; a failed document is listed without success.
        QVERIFY2(r.listed, qPrintable(r.error));
        QCOMPARE(r.success, success);
        QCOMPARE(r.path, path);
        QCOMPARE(r.fileName, fileName);
        QCOMPARE(r.width, width);
        QCOMPARE(r.height, height);
        QCOMPARE(r.qty, qty);
        // The texts for the list put width, height and quantity from the third place on, written
        // as general numbers.
        QCOMPARE(r.texts().mid(2), (QStringList{GeneralNumberText(width), GeneralNumberText(height),
                                                GeneralNumberText(qty)}));
    }

    // Centimetres at the area decimals; a file the reader cannot read, or one at 0 dpi, gets no row.
    void imagesThatGiveNoRow()
    {
        // 25.4 cm at no decimals becomes 25. AreaDecimals is global, so it is set to 2 again
        // before the next checks; the other sizes expected in these tests rely on two decimals.
        AreaDecimals = 0;
        QCOMPARE(RecognizeFile(m_images.filePath(u"条幅-2.jpg"_s), u"-"_s).width, 25.0);
        AreaDecimals = 2;
        const FileRecognition bad = RecognizeFile(m_images.filePath(u"坏图.png"_s), u"-"_s);
        QVERIFY(!bad.listed);
        QVERIFY(!bad.error.isEmpty());
        // Stands in for the image reader and reports a good read with 0 dpi, a resolution from
        // which no size can be worked out.
        const auto zeroDpi = [](const QString &) {
            ImageSize s;
            s.ok = true;
            s.width = 100;
            s.height = 100;
            s.dpiX = 0;
            return s;
        };
        // The path does not exist, so the outcome depends on the reader handed in and not on a
        // file.
        QVERIFY(!RecognizeFile(u"/nowhere/a-2.png"_s, u"-"_s, zeroDpi).listed);
        // A document is never read.
        QVERIFY(RecognizeFile(u"/nowhere/a-2.pdf"_s, u"-"_s, zeroDpi).listed);
    }

    // ---- the list's order ----------------------------------------------------------------------

    // In a fresh dialog: 数量 twice (descending, then ascending), then 文件名称 (ascending, as a
    // first click on it would); in another, 文件名称 right after 数量 (descending).
    void sortSequence()
    {
        TestHome home;
        EditorLines host;
        // The values expose a wrong comparison: as text "10" would come before "2", and with case
        // respected "C" would come before "a" and "b".
        const QList<FileRecognition> rows = [] {
            QList<FileRecognition> list;
            const QList<std::pair<QString, double>> values = {{u"b"_s, 2}, {u"C"_s, 10}, {u"a"_s, 1.5}};
            for (const auto &[name, qty] : values) {
                FileRecognition r;
                r.listed = r.success = true;
                r.path = u"/f/"_s + name;
                r.fileName = name;
                r.qty = qty;
                list << r;
            }
            return list;
        }();
        // The list remembers the sort direction from click to click, so each sequence needs a
        // dialog of its own. A null dialog is handed back for the caller's QVERIFY.
        auto fresh = [&] {
            auto *d = OpenDialog(&host.table);
            if (!d)
                return d;
            // Every column header in sight.
            d->resize(1300, 600);
            // Rows go in directly, without reading files, so their order before the first click is
            // known.
            for (const FileRecognition &r : rows)
                d->AddResultRow(r);
            return d;
        };
        // Clicks 5 pixels inside the left edge of the column's header, at half height. The
        // position is relative to the header's viewport, so the column must be in sight.
        auto click = [](TFrm_Clt_SS_FileInfo1 *d, int column) {
            QHeaderView *header = d->ListView1->header();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        auto *d = fresh();
        QVERIFY(d);
        click(d, 5);
        QCOMPARE(ColumnOf(d, 5), (QStringList{u"10"_s, u"2"_s, u"1.5"_s}));
        click(d, 5);
        QCOMPARE(ColumnOf(d, 5), (QStringList{u"1.5"_s, u"2"_s, u"10"_s}));
        // The second click on the quantity left the direction ascending, and the name column takes
        // that over.
        click(d, 2);
        QCOMPARE(ColumnOf(d, 2), (QStringList{u"a"_s, u"b"_s, u"C"_s}));
        d->close();
        d = fresh();
        QVERIFY(d);
        // After one click on the quantity the direction is descending, so the names come out as C,
        // b, a.
        click(d, 5);
        click(d, 2);
        QCOMPARE(ColumnOf(d, 2), (QStringList{u"C"_s, u"b"_s, u"a"_s}));
        d->close();
    }

    // The number comparison: below 0.0001 counts as equal, and differences beyond 64 bits keep
    // their sign.
    void numberComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("smaller") << u"1.5"_s << u"2"_s << -1;
        QTest::newRow("below 0.0001") << u"1.00001"_s << u"1"_s << 0;
        QTest::newRow("0.0002 apart") << u"1.0002"_s << u"1"_s << 1;
        // The difference is far beyond what a qint64 can hold; a plain conversion could lose the
        // sign, which is all that sorting needs.
        QTest::newRow("huge") << u"1E300"_s << u"0"_s << 1;
        QTest::newRow("huge negative") << u"-1E300"_s << u"1E300"_s << -1;
    }

    void numberComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sixth text differs, the quantity in column 5, so the result comes from the
        // number comparison alone.
        const qint64 c = CompareFileRows({u""_s, u""_s, u""_s, u""_s, u""_s, a}, {u""_s, u""_s, u""_s, u""_s, u""_s, b},
                                         5, false, false);
        QCOMPARE(c > 0 ? 1 : c < 0 ? -1 : 0, sign);
        // Swapping the last flag must give exactly the negated value. This also means the
        // comparison may not return the lowest qint64, as its negative does not fit.
        const qint64 turned = CompareFileRows({u""_s, u""_s, u""_s, u""_s, u""_s, a},
                                              {u""_s, u""_s, u""_s, u""_s, u""_s, b}, 5, false, true);
        QCOMPARE(turned, -c);
    }

    // ---- appending -----------------------------------------------------------------------------

    void priceRules_data()
    {
        QTest::addColumn<int>("companyId");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("price");   // empty: no price
        // Rule r reads price level r + 1, and the fixture prices these 10 + r: rule 0 gives 10,
        // rule 5 gives 15.
        for (int rule = 0; rule <= 5; ++rule)
            QTest::addRow("rule %d, level %d", rule, rule + 1) << 501 << rule << QString::number(10 + rule);
        // The newest sale went to customer 502, so 22 shows that this rule does not look at the
        // customer asked for.
        QTest::newRow("rule 6, newest to anyone") << 501 << 6 << u"22"_s;
        QTest::newRow("rule 7, own price") << 501 << 7 << u"18"_s;
        // Without an own price the result is 0; it does not fall back to the price levels.
        QTest::newRow("rule 7 without an own price") << 502 << 7 << u"0"_s;
        QTest::newRow("rule 8, newest to this customer") << 501 << 8 << u"20"_s;
        QTest::newRow("rule out of range") << 501 << 9 << u"0"_s;
    }

    void priceRules()
    {
        QFETCH(int, companyId);
        QFETCH(int, rule);
        QFETCH(QString, price);
        TestHome home;
        AddFixtureOrder();
        AddFileProducts();
        EditorLines host;
        // The discount of 0.5 is carried into the disc field and halves the amount, while the
        // price field keeps the undiscounted price.
        const PriceCustomer customer{companyId, rule, 0.5};
        const FileLinesLoad load = LoadFileLinesData(31, customer, 2);
        QVERIFY(load.failure.isEmpty());
        // Loading and appending are separate steps, and the line count given to the load matches
        // the rows appended here. The empty text is the material, 0 the unit choice and 0.13 the
        // tax rate.
        const FileLinesResult result = AppendFileLines(host.table, load, Rows(2), u""_s, 0, customer, 0.13);
        QVERIFY(result.failure.isEmpty());
        QCOMPARE(result.appended, 2);
        QCOMPARE(host.posts, 2);
        for (int r = 0; r < 2; ++r) {
            const QVariant got = host.table.valueAt(r, u"price"_s);
            QCOMPARE(got.isNull() ? QString() : GeneralNumberText(got.toDouble()), price);
            QCOMPARE(host.table.valueAt(r, u"disc"_s).toDouble(), 0.5);
            QCOMPARE(host.table.valueAt(r, u"taxrate"_s).toDouble(), 0.13);
            // Posting computed the line: quantity × discounted price, plus tax.
            const double base = price.isEmpty() ? 0.0 : price.toDouble() * 0.5 * (r + 1);
            // For rule 0 the first line is 10 × 0.5 × 1 × 1.13 = 5.65, and the second, with
            // quantity 2, is 11.3.
            QCOMPARE(host.table.valueAt(r, u"amt"_s).toDouble(), base * 1.13);
        }
    }

    // The product's fields, the box's material (none: empty, whatever the product has), the
    // file name as the work, the quantity, the sizes through "/100", in the rows' order.
    void lineFields()
    {
        TestHome home;
        AddFileProducts();
        EditorLines host;
        const PriceCustomer customer{501, 0, 1.0};
        // 55.5 is there for the rounding and 0 for a size that was not recognised, which must pass
        // through as 0.
        const QList<FileLineRow> rows = {{u"条幅"_s, u"210"_s, u"55.5"_s, u"3"_s}, {u"海报"_s, u"1000"_s, u"0"_s, u"1"_s}};
        const FileLinesResult result =
            AppendFileLines(host.table, LoadFileLinesData(31, customer, 2), rows, u""_s, 1, customer, 0);
        QCOMPARE(result.appended, 2);
        QCOMPARE(host.column("workcontent"), (QStringList{u"条幅"_s, u"海报"_s}));
        QCOMPARE(host.column("d_width"), (QStringList{u"2.1"_s, u"10"_s}));
        // 55.5 / 100 is 0.555, stored as 0.56 at two decimals.
        QCOMPARE(host.column("d_height"), (QStringList{u"0.56"_s, u"0"_s}));
        QCOMPARE(host.column("qty"), (QStringList{u"3"_s, u"1"_s}));
        // The product's own material is 布, so a null proves that the empty box wins over it.
        QVERIFY(host.table.valueAt(0, u"texture_name"_s).isNull());
        QCOMPARE(host.column("tablecode"), (QStringList{u"FP01"_s, u"FP01"_s}));
        QCOMPARE(host.table.valueAt(0, u"craftwork_name"_s).toString(), u"覆膜"_s);
        QCOMPARE(host.table.valueAt(0, u"goodsmodal"_s).toString(), u"标准"_s);
        QCOMPARE(host.table.valueAt(0, u"suserdef1"_s).toString(), u"自定一"_s);
        QCOMPARE(host.table.valueAt(0, u"costprice"_s).toDouble(), 4.0);
        QCOMPARE(host.table.valueAt(0, u"unitid"_s).toInt(), 7);
        QCOMPARE(host.table.valueAt(0, u"by_goodsunit"_s).toString(), u"张"_s);

        // The material of the box; "*100" the other way round.
        EditorLines second;
        // Choice 3 multiplies: 210 × 100 = 21000. The quantity is no size and stays 3.
        AppendFileLines(second.table, LoadFileLinesData(31, customer, 1), {rows.first()}, u"灯布"_s, 3, customer, 0);
        QCOMPARE(second.column("texture_name"), QStringList{u"灯布"_s});
        QCOMPARE(second.column("d_width"), QStringList{u"21000"_s});
        QCOMPARE(second.column("qty"), QStringList{u"3"_s});
    }

    // A failed price look-up on the third line leaves that price at 0 (a line stores no null
    // price) with one record, and the fourth line is still made.
    void failedPriceLookUp()
    {
        TestHome home;
        AddFileProducts();
        EditorLines host;
        // Rule 7 reads the own prices in aa_goodscprice, the table that the look-up below takes
        // away.
        const PriceCustomer customer{501, 7, 1.0};
        int calls = 0;
        // The look-up runs once per line. On the third call the table is renamed away, the real
        // RulePrice fails on it, and the table is put back at once so that the fourth call finds
        // its price again.
        const FileLinesLoad load = LoadFileLinesData(31, customer, 4, [&](const PriceProduct &p, const PriceCustomer &c) {
            if (++calls != 3)
                return RulePrice(PriceSide::Sales, p, c);
            ExecData({u"ALTER TABLE aa_goodscprice RENAME TO aa_goodscprice_gone"_s});
            const QVariant price = RulePrice(PriceSide::Sales, p, c);
            ExecData({u"ALTER TABLE aa_goodscprice_gone RENAME TO aa_goodscprice"_s});
            return price;
        });
        const FileLinesResult result = AppendFileLines(host.table, load, Rows(4), u""_s, 0, customer, 0);
        QVERIFY(result.failure.isEmpty());
        QCOMPARE(host.column("price"), (QStringList{u"18"_s, u"18"_s, u"0"_s, u"18"_s}));
        // The log file goes by the day, so its path is built from the day the prompts report.
        // Exactly one record means the three good look-ups wrote nothing.
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().contains(u"A_10000"_s));
    }

    // Any other failure keeps the lines before it, leaves no half line and says why.
    void failuresEndTheAppending_data()
    {
        // refuseAt counts lines from 1 while badRow is an index from 0, so badRow 1 is the second
        // row and leaves one line appended.
        QTest::addColumn<qint64>("goodsId");
        QTest::addColumn<int>("refuseAt");
        QTest::addColumn<int>("badRow");      // a row whose width is no number; -1 none
        QTest::addColumn<int>("appended");
        QTest::addColumn<QString>("failure");
        // The host's own reason, "数量不能为空", is wrapped into the message the operator reads.
        QTest::newRow("host refuses the third line") << qint64(31) << 3 << -1 << 2 << u"操作失败：数量不能为空！"_s;
        // The fixture has products 31 and 32, so 99 is missing and the appending ends before the
        // first line.
        QTest::newRow("product gone") << qint64(99) << 0 << -1 << 0 << u"操作失败：所选产品不存在！"_s;
        QTest::newRow("a size that is no number") << qint64(31) << 0 << 1 << 1
                                                  << u"操作失败：尺寸或数量不是有效的数字！"_s;
    }

    void failuresEndTheAppending()
    {
        QFETCH(qint64, goodsId);
        QFETCH(int, refuseAt);
        QFETCH(int, badRow);
        QFETCH(int, appended);
        QFETCH(QString, failure);
        TestHome home;
        AddFileProducts();
        EditorLines host;
        host.refuseAt = refuseAt;
        QList<FileLineRow> rows = Rows(4);
        if (badRow >= 0)
            rows[badRow].width = u"宽"_s;
        const PriceCustomer customer{501, 0, 1.0};
        const FileLinesResult result =
            AppendFileLines(host.table, LoadFileLinesData(goodsId, customer, 4), rows, u""_s, 1, customer, 0);
        QCOMPARE(result.appended, appended);
        QCOMPARE(result.failure, failure);
        // The count would be one higher if the line that failed had been left in the table.
        QCOMPARE(host.table.recordCount(), appended);
        // After a failure the table must be out of editing and its controls enabled again, or the
        // editor could not go on working with it.
        QVERIFY(!host.table.isEditing());
        QVERIFY(!host.table.controlsDisabled());
    }

    // ---- the dialog ----------------------------------------------------------------------------

    // By the keyboard: Down picks the product; files chosen, then a folder tree (hidden file,
    // sub-folders, an unreadable image) added below; a blank folder answer is refused; 清空
    // asks and empties; Esc closes.
    void runsByTheKeyboard()
    {
        TestHome home;
        AddFileProducts();
        EditorLines host;
        QTemporaryDir tree;
        const QString root = tree.path();
        // One hidden file, one two folders down and a .txt, to show that neither hiding nor depth
        // nor type keeps a file out of the list.
        for (const char *name : {"a-1-2-3.pdf", ".hidden-5.pdf", "b/d/e.txt", "z.pdf"})
            WriteFile(root + u'/' + QLatin1String(name));
        QVERIFY(QFile::copy(m_images.filePath(u"坏图.png"_s), root + u"/a坏.png"_s));
        QVERIFY(QFile::copy(m_images.filePath(u"条幅-2.jpg"_s), root + u"/b/c-2.jpg"_s));

        auto *d = OpenDialog(&host.table);
        QVERIFY(d);
        QCOMPARE(d->Box_Unit->currentText(), u"原始尺寸"_s);
        QCOMPARE(d->Box_Unit->count(), 5);
        QVERIFY(d->width() >= 835 && d->height() >= 500);
        PickProduct(d, u"FP01"_s);
        QCOMPARE(d->Box_Goods->text(), u"户外写真"_s);
        // The tag carries the product's id, while the text is what the operator sees.
        QCOMPARE(d->Box_Goods->tag(), qint64(31));

        // Files chosen: in the dialog's order; the unreadable one gets no row.
        home.filesAnswer = {m_images.filePath(u"横幅-3.tif"_s), m_images.filePath(u"坏图.png"_s),
                            m_images.filePath(u"--.pdf"_s)};
        FocusOn(d->SpeedButton1);
        Press(Qt::Key_Space);
        // The rows are compared once the dialog is idle, as the recognition may still be running
        // after the key press.
        QTRY_VERIFY(Idle(d));
        // Three files were chosen and two rows result: the unreadable image is left out, the
        // failed document keeps its row.
        QCOMPARE(ColumnOf(d, 2), (QStringList{u"横幅"_s, u"--"_s}));
        QCOMPARE(ColumnOf(d, 0), (QStringList{u"识别成功"_s, u"识别失败"_s}));
        QVERIFY(d->ProgressBar1->isHidden());
        QVERIFY(!d->AID_Tree->isVisible());

        // A folder: every file but the unreadable image, depth first, below the earlier rows.
        home.fileAnswer = root;
        FocusOn(d->SpeedButton2);
        Press(Qt::Key_Space);
        QTRY_VERIFY(Idle(d));
        // mid(2) skips the rows of the first choice. The contents of folder b come before z.pdf,
        // so a folder is walked to its end where it stands in the order.
        QCOMPARE(ColumnOf(d, 1).mid(2), (QStringList{root + u"/.hidden-5.pdf"_s, root + u"/a-1-2-3.pdf"_s,
                                                     root + u"/b/c-2.jpg"_s, root + u"/b/d/e.txt"_s,
                                                     root + u"/z.pdf"_s}));
        // In .hidden-5.pdf the 5 is the width, as it is a document, so its quantity is 1; in
        // c-2.jpg, an image, the 2 is the quantity.
        QCOMPARE(ColumnOf(d, 5).mid(2), (QStringList{u"1"_s, u"3"_s, u"2"_s, u"1"_s, u"1"_s}));
        Screenshot(d, u"file_lines"_s);

        // An answer of blanks counts as empty; the message appears and the seven rows, two from
        // the files and five from the folder, stay.
        home.fileAnswer = u"  "_s;
        d->SpeedButton2->click();
        QCOMPARE(home.infos, QStringList{u"文件夹路径不能为空，请重新选择！"_s});
        QCOMPARE(d->RowTexts().size(), 7);

        // 删除 asks about the selected row; 清空 about all of them.
        FocusOn(d->ListView1);
        Press(Qt::Key_Down);
        QVERIFY(d->ListView1->currentItem() && d->ListView1->currentItem()->isSelected());
        // The first question is answered with no and the row stays, the second with yes and it
        // goes: 7, then 6.
        home.answers = {false, true};
        d->N2->trigger();
        QCOMPARE(d->RowTexts().size(), 7);
        d->N2->trigger();
        QCOMPARE(d->RowTexts().size(), 6);
        home.answers = {true};
        d->N3->trigger();
        QCOMPARE(home.questions, (QStringList{u"是否确定删除？"_s, u"是否确定删除？"_s, u"是否确定清空？"_s}));
        QCOMPARE(d->RowTexts().size(), 0);

        // The pointer turns null if closing deletes the dialog, so the check below holds for a
        // deleted dialog and for a hidden one.
        const QPointer<TFrm_Clt_SS_FileInfo1> guard(d);
        FocusOn(d->ListView1);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(host.table.isEmpty());
    }

    // The editor's 文件开单 opens the dialog for its customer; 保存 without a product stays
    // open; with one the success rows become computed lines of the editor and it closes.
    void savesIntoTheEditor()
    {
        TestHome home;
        AddFixtureOrder();
        AddFileProducts();
        auto *e = new TFrm_SS_SaleInfo1;
        e->resize(1000, 600);
        e->LoadBill();
        QVERIFY(ShowAndSettle(e));
        e->Box_Company->setText(u"甲广告公司"_s);
        e->Box_Company->setTag(FixtureCustomerId);
        // Rule 7 gives this customer the own price 18 from the fixture, and 0.8 is the discount
        // expected in the lines.
        e->Party = PriceCustomer{FixtureCustomerId, 7, 0.8};
        const QStringList files = {m_images.filePath(u"条幅-2.jpg"_s), m_images.filePath(u"--.pdf"_s),
                                   m_images.filePath(u"条幅-2.1-3.6-10.pdf"_s)};
        home.filesAnswer = files;
        // A failed check inside the handler leaves just the handler, so this flag shows the outer
        // test that it ran through to the save.
        bool checked = false;
        // Must be set up before the button is clicked, because the handler works on the dialog
        // while that click is still in progress.
        OnModal<TFrm_Clt_SS_FileInfo1>(this, [&](TFrm_Clt_SS_FileInfo1 *d) {
            QCOMPARE(d->CompanyId, FixtureCustomerId);
            QCOMPARE(d->HostTable, &e->FDM_Detail1);
            QCOMPARE(d->HostGrid, e->cxGDBTV_D1);
            QCOMPARE(d->Party.usePrice, 7);
            d->SpeedButton1->click();
            QTRY_VERIFY(Idle(d));
            d->BitBtn1->click();
            QCOMPARE(home.infos, QStringList{u"产品名称不能为空，请重新选择！"_s});
            QVERIFY(d->isVisible());
            // Choice 1 divides the sizes by 100: 25.4 becomes 0.254 and is stored as 0.25, and 2.1
            // becomes 0.02.
            d->Box_Unit->setCurrentIndex(1);
            PickProduct(d, u"FP01"_s);
            // Set before the Return key, since that key press saves and closes the dialog.
            checked = true;
            FocusOn(d->BitBtn1);
            Press(Qt::Key_Return);
        });
        e->SpdBillCnt->click();
        QVERIFY(checked);
        MemTable &t = e->FDM_Detail1;
        // Three files give two lines: the name made of separators failed and is not saved.
        QCOMPARE(ColumnTexts(t, u"workcontent"_s), (QStringList{u"条幅"_s, u"条幅"_s}));
        QCOMPARE(ColumnTexts(t, u"d_width"_s), (QStringList{u"0.25"_s, u"0.02"_s}));
        QCOMPARE(ColumnTexts(t, u"qty"_s), (QStringList{u"2"_s, u"10"_s}));
        QCOMPARE(ColumnTexts(t, u"price"_s), (QStringList{u"18"_s, u"18"_s}));
        QCOMPARE(ColumnTexts(t, u"disc"_s), (QStringList{u"0.8"_s, u"0.8"_s}));
        // 10 × 18 × 0.8 = 144, with no tax added.
        QCOMPARE(t.valueAt(1, u"amt"_s).toDouble(), 10 * 18 * 0.8);
        // Still the one message about the missing product; the successful save adds none.
        QCOMPARE(home.infos.size(), 1);
        QVERIFY(e->isEnabled());
        e->close();
    }

    // Recognised files are work that 保存 would make lines of: Esc, 退出 and the close box ask
    // "单据尚未保存，是否放弃？" first, 否 (the default) keeps the dialog and its rows. A list with
    // nothing to save (empty, or failures only) closes at once, and so does 保存.
    void loadedLinesAreNotDroppedUnasked_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("save");
        const QStringList recognised = {u"条幅-2.jpg"_s, u"--.pdf"_s};
        // The answer is not used in this row and the next, as no question is expected there.
        QTest::newRow("no files") << QStringList() << true << false;
        QTest::newRow("failures only") << QStringList{u"--.pdf"_s} << true << false;
        QTest::newRow("recognised, 否") << recognised << false << false;
        QTest::newRow("recognised, 是") << recognised << true << false;
        QTest::newRow("recognised, saved") << recognised << true << true;
    }
    void loadedLinesAreNotDroppedUnasked()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, answer);
        QFETCH(bool, save);
        TestHome home;
        AddFileProducts();
        EditorLines host;
        auto *d = OpenDialog(&host.table);
        QVERIFY(d);
        const QPointer<TFrm_Clt_SS_FileInfo1> guard(d);
        if (!files.isEmpty()) {
            for (const QString &f : files)
                home.filesAnswer << m_images.filePath(f);
            FocusOn(d->SpeedButton1);
            Press(Qt::Key_Space);
            QTRY_VERIFY(Idle(d));
            QCOMPARE(d->RowTexts().size(), files.size());
        }
        // Short for this table's rows: the list of two files is the one holding a recognised
        // image, and a single file is the failing document.
        const bool work = files.size() > 1;
        QCOMPARE(d->HoldsUnsavedWork(), work);
        if (save) {
            PickProduct(d, u"FP01"_s);
            FocusOn(d->BitBtn1);
            Press(Qt::Key_Return);
            QTRY_VERIFY(!guard || !guard->isVisible());
            // Saving closes the dialog without the question about unsaved work, though the list
            // still held recognised rows when it was pressed.
            QVERIFY(home.questions.isEmpty());
            QCOMPARE(host.table.recordCount(), 1);
            return;
        }
        const QList<QStringList> rows = d->RowTexts();
        FocusOn(d->ListView1);
        home.answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home.questions, work ? QStringList{DiscardUnsavedText} : QStringList());
        // Each question asked must have 否 as its default button, so a careless Enter does not drop
        // the rows.
        QCOMPARE(home.questionDefaults, NoByDefault(home.questions.size()));
        if (work && !answer) {
            QVERIFY(d->isVisible());
            QCOMPARE(d->RowTexts(), rows);
            QCOMPARE(Focused(), d->ListView1);
            // One answer for each remaining way out: 退出 by its mnemonic is refused, then the close
            // box is accepted.
            home.answers = {false, true};
            QVERIFY(PressMnemonic(d->BitBtn3, Qt::Key_C));
            QVERIFY(d->isVisible());
            d->close();
            // Esc, 退出 and the close box have each asked once, which makes three.
            QCOMPARE(home.questions, QStringList(3, DiscardUnsavedText));
        }
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(host.table.isEmpty());
    }

    // 保存 with an empty list, and with failure rows only, closes and appends nothing.
    void savingNothing()
    {
        TestHome home;
        AddFileProducts();
        EditorLines host;
        // The first pass has neither rows nor a product. No message is expected at the end, so an
        // empty list must close the dialog without asking for a product.
        for (bool withFailureRow : {false, true}) {
            auto *d = OpenDialog(&host.table);
            QVERIFY(d);
            const QPointer<TFrm_Clt_SS_FileInfo1> guard(d);
            if (withFailureRow) {
                home.filesAnswer = {m_images.filePath(u"--.pdf"_s)};
                d->SpeedButton1->click();
                QTRY_VERIFY(Idle(d));
                QCOMPARE(d->RowTexts().size(), 1);
                // The product is set directly, text and id together, so that the failure row alone
                // is the reason why nothing is appended.
                d->Box_Goods->setText(u"户外写真"_s);
                d->Box_Goods->setTag(31);
            }
            d->BitBtn1->click();
            QTRY_VERIFY(!guard || !guard->isVisible());
        }
        QVERIFY(host.table.isEmpty());
        QVERIFY(home.infos.isEmpty());
    }
};

// Supplies main() with a widget application. The class is declared in this .cpp, so its moc output
// has to be included after it.
QTEST_MAIN(TestFileLines)
#include "tst_filelines.moc"
