// The update log (its colouring, its file, its window) and the about box.
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"
#include "shell/About.h"
#include "shell/Clt_LoginUser.h"
#include "shell/Clt_UpdateLog.h"
#include "shell/Main.h"
#include "shell/ShellOpeners.h"
#include "shell/WindowOpeners.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStringEncoder>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace Qt::StringLiterals;

// QFETCH and addColumn keep table values in a QVariant, so the list type has to be known to the
// meta-type system before the colouring table can have a column of it.
Q_DECLARE_METATYPE(QList<UpdateLogMark>)

namespace {

// Marks and character formats are compared with these by equality, so a change of shade in the
// window's code has to be made here too.
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
const QColor DarkRed(128, 0, 0);

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY returns from this helper only: the test that called it goes on and fails at its own
    // next check.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The line ends are CR LF on purpose, because the window has to show them as plain LF. The address
// is followed directly by a full-width stop, which must not become part of the link.
const QString SampleLog = u"Tervola 升级日志\r\n"
                          u"2022-02-10 6.3正式版发布！\r\n"
                          u"V6.3升级内容：\r\n"
                          u"    1. 详见 https://www.tervola.example/news。\r\n"_s;

} // namespace

// The tests go from the bare functions, which need no window, to the window and the about box,
// which are reached through the main window's commands as an operator would reach them.
class TestUpdateLog : public QObject
{
    Q_OBJECT

    QStringList m_opened;

    // The shell's windows registered, and the addresses handed to the desktop recorded.
    const QStringList &recordOpenedAddresses()
    {
        m_opened.clear();
        // The handler stores into the member whose reference is returned, so a test takes the
        // reference once and sees later clicks in it without asking again.
        Prompts::handlers().openUrl = [this](const QString &url) {
            m_opened << url;
            return true;
        };
        // The openers are registered outside the main window object and would outlive it, so the
        // tests that register them also clear them at their end.
        ClearWindowOpeners();
        RegisterShellOpeners();
        return m_opened;
    }

private slots:
    void colouring_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<UpdateLogMark>>("marks");
        // Positions count from 0, so 171 characters end at position 170 and the green run, which
        // starts at 171, has nothing to cover.
        QTest::newRow("shorter than 172") << QString(171, u'x') << QList<UpdateLogMark>{};
        QTest::newRow("172 characters") << QString(172, u'x') << QList<UpdateLogMark>{{171, 1, Green, false}};
        QTest::newRow("200 characters") << QString(200, u'x') << QList<UpdateLogMark>{{171, 29, Green, false}};
        // The green run is limited: 171 + 83 = 254, so the characters from 254 on stay plain. At
        // 200 characters the text ends first, which leaves 200 - 171 = 29.
        QTest::newRow("300 characters") << QString(300, u'x') << QList<UpdateLogMark>{{171, 83, Green, false}};
        // Both searches find the first line: only it is coloured (twice).
        QTest::newRow("two identical headings")
            << u"V6.3升级内容：新增\nV6.3升级内容：新增\n"_s
            << QList<UpdateLogMark>{{0, 13, Red, true}, {0, 13, Red, true}};
        // "ab" and its line feed take positions 0 to 2, so the heading starts at 3. A red mark is
        // 13 characters long whatever the length of its line, and a line with both phrases gets
        // the red mark alone.
        QTest::newRow("both marks: an upgrade heading")
            << u"ab\n6.3正式版发布！升级内容：增加\n"_s << QList<UpdateLogMark>{{3, 13, Red, true}};
        // A release mark is 14 characters long, here the date, the blank and "6.3"; the rest of
        // the line is left uncoloured.
        QTest::newRow("release heading")
            << u"ab\n2022-02-10 6.3正式版发布！\n"_s << QList<UpdateLogMark>{{3, 14, DarkRed, true}};
        // The second line's text stands inside the first, but not as a whole word there.
        QTest::newRow("not a whole word")
            << u"旧版V1升级内容：略\nV1升级内容：\n"_s
            << QList<UpdateLogMark>{{0, 13, Red, true}, {11, 8, Red, true}};
        // Only 5 characters are left from the start of the heading, so the mark of 13 is shortened
        // to 5. In the row before, the second mark starts at 11 in a text of 19 and gets 8.
        QTest::newRow("cut at the end") << u"升级内容："_s << QList<UpdateLogMark>{{0, 5, Red, true}};
        // Without the full-width colon or exclamation mark behind them the phrases are ordinary
        // text.
        QTest::newRow("no headings") << u"升级内容\n正式版发布"_s << QList<UpdateLogMark>{};
    }

    void colouring()
    {
        QFETCH(QString, text);
        QFETCH(QList<UpdateLogMark>, marks);
        QCOMPARE(UpdateLogColouring(text), marks);
    }

    void webAddresses()
    {
        const QString text = u"见 https://a.example/x?y=1。或 www.b.example/c, 与 http://c.example)"_s;
        QList<QString> found;
        for (const auto &[start, length] : WebAddressRuns(text))
            found << text.mid(start, length);
        QCOMPARE(found, QList<QString>({u"https://a.example/x?y=1"_s, u"www.b.example/c"_s,
                                        u"http://c.example"_s}));
    }

    void fileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = u"V6.3升级内容：\r\n新增“备份数据”。\r\n"_s;
        QTest::newRow("UTF-8") << text.toUtf8();
        // The three bytes of the mark must not reach the text, which is expected to begin with "V"
        // in this row as in the others.
        QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QStringEncoder gbk("GBK");
        // The encoder returns a deferred conversion; QByteArray makes the bytes at once, as the
        // column needs them.
        QTest::newRow("GBK") << QByteArray(gbk(text));
    }

    void fileEncodings()
    {
        QFETCH(QByteArray, bytes);
        TestHome home(false);
        WriteBytes(home.file(u"log.txt"_s), bytes);
        QString text, error;
        QVERIFY(ReadUpdateLogText(home.file(u"log.txt"_s), &text, &error));
        // One expected text serves all rows: the encoding leaves no trace and CR LF has become LF,
        // so a line end counts as one position in the marks.
        QCOMPARE(text, u"V6.3升级内容：\n新增“备份数据”。\n"_s);

        // A file that cannot be read gives false and an error naming it, which is the text the
        // operator can be shown.
        QVERIFY(!ReadUpdateLogText(home.file(u"none.txt"_s), &text, &error));
        QVERIFY2(error.contains(u"none.txt"_s), qPrintable(error));
    }

    void shippedLogHasBothHeadings()
    {
        QString text, error;
        QVERIFY2(ReadUpdateLogText(TERVOLA_BUILD_HOME "/TP_updatelog6.3.txt", &text, &error), qPrintable(error));
        int upgrade = 0, release = 0;
        // A comparison adds 0 or 1 to each count. Marks are counted, not lines, since two
        // identical headings give two marks on the first of them.
        for (const UpdateLogMark &m : UpdateLogColouring(text)) {
            upgrade += m.colour == Red;
            release += m.colour == DarkRed;
        }
        QVERIFY(upgrade >= 2 && release >= 2);
        QVERIFY(WebAddressRuns(text).size() >= 2);
    }

    void windowShowsTheColouredLog()
    {
        TestHome home;
        // The log has to be in place before the command runs: without the file the command shows a
        // message and opens no window.
        WriteBytes(UpdateLogFilePath(), SampleLog.toUtf8());
        const QStringList &opened = recordOpenedAddresses();
        TFrm_Main main;
        main.resize(1200, 800);
        main.show();
        // Focus and mouse clicks below need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        main.RunCommand(u"B_M_UpdatelogClick"_s);
        QMdiSubWindow *sub = main.FindChildWindow(UpdateLogCaption);
        QVERIFY(sub);
        auto *log = qobject_cast<TFrm_Clt_UpdateLog *>(sub->widget());
        QVERIFY(log);
        QCOMPARE(main.cxPageControl1->tabText(main.cxPageControl1->currentIndex()), UpdateLogCaption);
        // The focus arrives through the event loop, so it is waited for and not read once.
        QTRY_COMPARE(QApplication::focusWidget(), log->RichEdit1);
        QVERIFY(log->RichEdit1->isReadOnly());
        QCOMPARE(log->RichEdit1->textCursor().position(), 0);
        QCOMPARE(log->RichEdit1->toPlainText(), QString(SampleLog).replace(u"\r\n"_s, u"\n"_s));

        // A cursor reports the format of the character before it, hence position + 1 to read the
        // one at the position itself.
        const auto formatAt = [&](int position) {
            QTextCursor c(log->RichEdit1->document());
            c.setPosition(position + 1);
            return c.charFormat();
        };
        const int release = int(log->RichEdit1->toPlainText().indexOf(u"2022"_s));
        QCOMPARE(formatAt(release).foreground().color(), DarkRed);
        QCOMPARE(formatAt(release).fontWeight(), int(QFont::Bold));
        // The release line has "6.3" without a "V", so the first "V6.3" is the start of the
        // upgrade heading.
        const int upgrade = int(log->RichEdit1->toPlainText().indexOf(u"V6.3"_s));
        QCOMPARE(formatAt(upgrade).foreground().color(), Red);
        const int link = int(log->RichEdit1->toPlainText().indexOf(u"https"_s));
        QCOMPARE(formatAt(link).anchorHref(), u"https://www.tervola.example/news"_s);

        // A click on the address hands it to the desktop.
        QTextCursor at(log->RichEdit1->document());
        // Five characters in, the point is well inside the link. cursorRect counts in viewport
        // coordinates, so the click must go to the viewport and not to the edit itself.
        at.setPosition(link + 5);
        const QPoint point = log->RichEdit1->cursorRect(at).center();
        QTest::mouseClick(log->RichEdit1->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(opened, QStringList{u"https://www.tervola.example/news"_s});

        // The command brings the open one forward instead of making a second.
        main.RunCommand(u"B_M_UpdatelogClick"_s);
        QCOMPARE(main.ChildWindows().size(), 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!main.FindChildWindow(UpdateLogCaption));
        QCOMPARE(main.cxPageControl1->count(), 0);
        QVERIFY(home.infos.isEmpty());
        // Workers are waited for while the main window and the home still exist, since both are
        // destroyed when the test returns.
        QVERIFY(WaitForAllWorkers(5000));
        ClearWindowOpeners();
    }

    void missingLogOpensNoWindow()
    {
        TestHome home;
        ClearWindowOpeners();
        RegisterShellOpeners();
        TFrm_Main main;
        // The main window is never shown here; running a command does not depend on that.
        main.RunCommand(u"B_M_UpdatelogClick"_s);
        QCOMPARE(home.infos.size(), 1);
        QVERIFY2(home.infos[0].contains(u"TP_updatelog6.3.txt"_s), qPrintable(home.infos[0]));
        // The refusal must come before anything is built: neither a child window nor a tab may be
        // left behind.
        QVERIFY(main.ChildWindows().isEmpty());
        QCOMPARE(main.cxPageControl1->count(), 0);
        ClearWindowOpeners();
    }

    void aboutBox()
    {
        TestHome home(false);
        const QStringList &opened = recordOpenedAddresses();
        TFrm_Main main;
        QStringList seen;
        // The command returns only after the modal box has closed, so the checks are queued first
        // and run inside the box's own event loop. The last step sends Esc, which lets the command
        // return.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<TFrm_About *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen << box->windowTitle() << box->LB_Ver->text() << box->LB_Notice->text();
            QCOMPARE(box->size(), QSize(534, 355));
            QCOMPARE(box->LB_OfficialURL->toolTip(), u"访问官方网站"_s);
            QCOMPARE(box->LB_QQ->toolTip(), u"点击联系我们"_s);
            // Each click overwrites the clipboard, so its text is collected before the next click.
            QTest::mouseClick(box->LB_OfficialURL, Qt::LeftButton);
            seen << QGuiApplication::clipboard()->text();
            QTest::mouseClick(box->LB_QQ, Qt::LeftButton);
            seen << QGuiApplication::clipboard()->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        main.RunCommand(u"B_M_AboutClick"_s);
        // A failed check inside the timer leaves only the lambda; the comparison of all entries
        // here shows that it ran through to its last clipboard reading.
        QCOMPARE(seen, QStringList({u"关于我们..."_s, u"V6.3(Build2022021001)[A2-S1]"_s, NoticeLongText,
                                    WebSiteText, MakerMessengerNumber}));
        QCOMPARE(LoginVersionText(), seen[1]);
        // The clipboard receives the bare number, while the desktop receives the chat address
        // built from it.
        QCOMPARE(opened, QStringList({WebSiteText, MessengerChatAddress(MakerMessengerNumber)}));
        QVERIFY(!QApplication::activeModalWidget());
        ClearWindowOpeners();
    }

    // The banner's title breaks between the name and the edition, never inside a word.
    void aboutBannerTitleKeepsItsWords()
    {
        QFont font;
        font.setPixelSize(26);
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int wide = metrics.horizontalAdvance(ProductTitle);
        QCOMPARE(AboutBannerTitle(ProductTitle, metrics, wide), ProductTitle);
        // A width equal to the title's still fits; one pixel less forces the break. The last three
        // characters move to the second line and none is lost.
        const QString broken = AboutBannerTitle(ProductTitle, metrics, wide - 1);
        QCOMPARE(broken.split(u'\n'), QStringList({ProductTitle.chopped(3), u"标准版"_s}));
        // The banner's own width: the name fits on its line.
        QVERIFY(metrics.horizontalAdvance(broken.section(u'\n', 0, 0)) <= 534 - 180);
        // A title that does not end in the edition has no place to break and stays whole, even at
        // a width of 10 pixels.
        QCOMPARE(AboutBannerTitle(u"其他软件"_s, metrics, 10), u"其他软件"_s);
    }
};

QTEST_MAIN(TestUpdateLog)
#include "tst_updatelog.moc"
