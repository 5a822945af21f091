// The page view: local pages decoded by their declaration, with their style sheet and icons,
// scripts left out, and every move put to the navigation filter first.
#include "platform/report/PageView.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Truncate matters because tests reuse names such as index.html, so no tail of an earlier page may
// survive. The file closes when f goes out of scope, which puts the bytes on disk before a view
// reads them.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// GBK is not one of the Unicode encodings built into QStringConverter, so the lookup by name needs
// a Qt build that offers further converters, for example through ICU.
QByteArray Gbk(const QString &text)
{
    QStringEncoder e("GBK");
    return e.encode(text);
}

// The head argument comes first, so a charset declaration stands ahead of the style sheet and
// script references. The inline script carries a marker text that decodesByTheDeclaration looks
// for to prove that script source does not leak into the page.
QString Page(const QString &head, const QString &body)
{
    return u"<html><head>"_s + head + u"<link href=\"page.css\" rel=\"stylesheet\" type=\"text/css\" />"
           "<script type=\"text/javascript\" src=\"page.js\"></script></head><body>"_s
           + body + u"<script>var hidden = \"脚本文字\";</script></body></html>"_s;
}

// The two links stand in the order linksByTheKeyboard expects from Tab. The amount sits in a bold
// element inside the red span, so its colour has to be inherited from the class rule in page.css.
const QString Links = u"<a href=\"ShowForm_A\"><img src=\"images/a.ico\" width=\"48\" height=\"48\">产品目录</a>"
                      "<p>应收款合计<span class=\"red\"><b>(12.5)</b></span></p>"
                      "<a href=\"other.html\">下一页</a>"_s;

} // namespace

// One folder serves all tests. initTestCase puts the shared files there and the tests write their
// own pages beside them, while asked and allow connect a test with the filter that makeView
// installs.
class TestPageView : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The addresses put to the filter in the order of asking, refused ones included.
    QList<QUrl> asked;
    // The answer the filter gives next. Tests may leave it false, so init sets it back before the
    // next one.
    bool allow = true;

    QUrl fileUrl(const QString &name) const { return QUrl::fromLocalFile(QDir(dir.path()).filePath(name)); }

    // Clears what an earlier view asked, then installs a filter that records first and answers
    // afterwards. The lambda captures the test object, so changing allow later affects a view that
    // already exists.
    void makeView(TPageView &view)
    {
        asked.clear();
        view.setNavigationFilter([this](const QUrl &url) {
            asked << url;
            return allow;
        });
        view.resize(600, 400);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The folder has to be there before the icon is written, since QImageWriter does not
        // create directories. A missing ico image plugin shows up in the error text of the check
        // below.
        QVERIFY(QDir(dir.path()).mkpath(u"images"_s));
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor(0x20, 0x80, 0x40));
        QImageWriter writer(QDir(dir.path()).filePath(u"images/a.ico"_s), "ico");
        QVERIFY2(writer.write(icon), qPrintable(writer.errorString()));
        WriteBytes(QDir(dir.path()).filePath(u"page.css"_s), ".red { color: #ff0000; }\n");
        WriteBytes(QDir(dir.path()).filePath(u"page.js"_s), "function f() {}\n");
        WriteBytes(QDir(dir.path()).filePath(u"other.html"_s), "<html><body>second page</body></html>");
    }

    void init() { allow = true; }

    void decodesByTheDeclaration_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString body = u"<p>系统提醒 今日订单数</p>"_s;
        // GBK extends GB2312, so these bytes are valid under the declared name as well.
        QTest::newRow("gb2312 declared, GBK bytes")
            << Gbk(Page(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"_s, body));
        QTest::newRow("gbk declared")
            << Gbk(Page(u"<meta charset=\"GBK\">"_s, body));
        QTest::newRow("utf-8 declared")
            << Page(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"_s, body).toUtf8();
        // Passes only when a page without a declaration is read as UTF-8.
        QTest::newRow("nothing declared") << Page(QString(), body).toUtf8();
    }

    void decodesByTheDeclaration()
    {
        QFETCH(QByteArray, bytes);
        WriteBytes(QDir(dir.path()).filePath(u"decode.html"_s), bytes);
        TPageView view;
        makeView(view);
        QVERIFY(view.navigate(fileUrl(u"decode.html"_s)));
        const QString text = view.toPlainText();
        QVERIFY2(text.contains(u"系统提醒 今日订单数"_s), qPrintable(text));
        // Scripts neither run nor show.
        QVERIFY(!text.contains(u"脚本文字"_s));
    }

    void styleSheetAndIconsAreRead()
    {
        WriteBytes(QDir(dir.path()).filePath(u"index.html"_s), Page(QString(), Links).toUtf8());
        TPageView view;
        makeView(view);
        QVERIFY(view.navigate(fileUrl(u"index.html"_s)));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.grab(); // lays the page out, which reads its pictures

        // find returns a cursor with its match selected, and charFormat describes the character
        // before the cursor position, here the closing bracket of the amount.
        QTextCursor found = view.document()->find(u"(12.5)"_s);
        QVERIFY(!found.isNull());
        QCOMPARE(found.charFormat().foreground().color(), QColor(0xff, 0, 0));

        // The resource is asked for by the address as written in the page, relative to it, and not
        // by its full path.
        const QVariant icon = view.document()->resource(QTextDocument::ImageResource, QUrl(u"images/a.ico"_s));
        const QImage image = icon.value<QImage>();
        QCOMPARE(image.size(), QSize(48, 48));
        QCOMPARE(image.pixelColor(24, 24), QColor(0x20, 0x80, 0x40));
    }

    void everyMoveAsksTheFilter()
    {
        WriteBytes(QDir(dir.path()).filePath(u"index.html"_s), Page(QString(), Links).toUtf8());
        TPageView view;
        makeView(view);
        QVERIFY(view.navigate(fileUrl(u"index.html"_s)));
        // The first page is put to the filter like a followed link.
        QCOMPARE(asked, QList<QUrl>{fileUrl(u"index.html"_s)});

        // Refused: the view stays where it is.
        allow = false;
        QVERIFY(!view.followLink(QUrl(u"ShowForm_A"_s)));
        QVERIFY(!view.followLink(QUrl(u"other.html"_s)));
        // mid(1) skips the opening of index.html. The relative links arrive as full file
        // addresses, resolved against the page that is showing.
        QCOMPARE(asked.mid(1), (QList<QUrl>{fileUrl(u"ShowForm_A"_s), fileUrl(u"other.html"_s)}));
        QCOMPARE(view.pageUrl(), fileUrl(u"index.html"_s));
        QVERIFY(view.toPlainText().contains(u"产品目录"_s));

        // Let through: the other page shows.
        allow = true;
        QVERIFY(view.followLink(QUrl(u"other.html"_s)));
        QCOMPARE(view.pageUrl(), fileUrl(u"other.html"_s));
        QVERIFY(view.toPlainText().contains(u"second page"_s));

        // A page that is not there: asked, but nothing moves.
        QVERIFY(!view.followLink(QUrl(u"missing.html"_s)));
        QCOMPARE(view.pageUrl(), fileUrl(u"other.html"_s));

        // Back through the history (Alt+Left) asks too.
        allow = false;
        asked.clear();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
        // Back leads to index.html, so the failed move to missing.html has left no entry in the
        // history.
        QCOMPARE(asked, QList<QUrl>{fileUrl(u"index.html"_s)});
        QCOMPARE(view.pageUrl(), fileUrl(u"other.html"_s));
        // The mouse goes to the viewport, which receives the mouse events of a scroll area. The
        // size of 2 is one question from the key and one from this button.
        QTest::mouseClick(view.viewport(), Qt::BackButton);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(view.pageUrl(), fileUrl(u"other.html"_s));
        allow = true;
        // The two refusals have not used up the history entry, so the same key works once the
        // filter agrees.
        QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view.pageUrl(), fileUrl(u"index.html"_s));
        QVERIFY(view.toPlainText().contains(u"产品目录"_s));
    }

    void linksByTheKeyboard()
    {
        WriteBytes(QDir(dir.path()).filePath(u"index.html"_s), Page(QString(), Links).toUtf8());
        TPageView view;
        makeView(view);
        QVERIFY(view.navigate(fileUrl(u"index.html"_s)));
        // With moves refused, Return records the target and the page stays, so the second Tab
        // continues from the first link. Otherwise the last Return would open other.html.
        allow = false;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        asked.clear();
        QTest::keyClick(&view, Qt::Key_Tab);
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Tab);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(asked, (QList<QUrl>{fileUrl(u"ShowForm_A"_s), fileUrl(u"other.html"_s)}));
        QCOMPARE(view.pageUrl(), fileUrl(u"index.html"_s));
    }

    void theSamePageIsReadAgain()
    {
        const QString path = QDir(dir.path()).filePath(u"again.html"_s);
        WriteBytes(path, "<html><body>first</body></html>");
        TPageView view;
        makeView(view);
        QVERIFY(view.navigate(fileUrl(u"again.html"_s)));
        QVERIFY(view.toPlainText().contains(u"first"_s));
        // The address is the same and only the content differs, so the check below fails if
        // navigate treats the current page as already loaded.
        WriteBytes(path, "<html><body>rewritten</body></html>");
        QVERIFY(view.navigate(fileUrl(u"again.html"_s)));
        QVERIFY(view.toPlainText().contains(u"rewritten"_s));
    }
};

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
