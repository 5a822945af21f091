// The keyboard walk through "业务开单" in the main window, under a real X display: the fixed
// key lists first (each a fault once found), then the seeded walks.
#include "Walk.h"
#include "WalkFamilies.h"

#include "TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 业务开单, opened only the first `opens` times the walk asks for it: a walk that could not
// walk must say so.
class SeldomOpened : public WalkFamily
{
public:
    // OrderWindowFamily returns a maker, and the second pair of parentheses calls it at once, so
    // each SeldomOpened owns a real order window family of its own.
    explicit SeldomOpened(int opens) : m_window(OrderWindowFamily(0)()), m_opens(opens) {}
    QString name() const override { return m_window->name(); }
    void prepare() override { m_window->prepare(); }
    void open(TFrm_Main &main) override
    {
        // The count is tested before it is lowered. With 1, the first call sees 1 and opens, and
        // the second sees 0 and does nothing. With 0 no call opens. A refused call gives no sign
        // of it, so the walk has to notice by itself that no window came.
        if (m_opens-- > 0)
            m_window->open(main);
    }
    // The answers below come straight from the wrapped family, so only open() behaves differently.
    // A virtual with a default body that is added to WalkFamily needs a forward here too, or the
    // wrapper would answer with the default.
    QWidget *window() const override { return m_window->window(); }
    TOrderEditor *orderEditor() const override { return m_window->orderEditor(); }
    QList<GuardedBox> guardedBoxes() const override { return m_window->guardedBoxes(); }
    QWidget *numberBox() const override { return m_window->numberBox(); }
    QString storedSignature() const override { return m_window->storedSignature(); }
    QString shownDocument() const override { return m_window->shownDocument(); }
    QString storedDocument() const override { return m_window->storedDocument(); }

private:
    std::unique_ptr<WalkFamily> m_window;
    int m_opens;
};

// The count is captured by value because the maker is called after this function has returned.
// Every call of the maker builds a new SeldomOpened with the full count, so one walk does not use
// up the opens of another.
FamilyMaker SeldomOpenedFamily(int opens)
{
    return [opens] { return std::make_unique<SeldomOpened>(opens); };
}

} // namespace

// Besides the fixed and the seeded walks, which must come back with an empty failure text, this
// suite tests the walker itself: walkThatCouldNotWalk hands it a window that refuses to open and
// demands a failure. The other two tests mean little without that one, since a walk that typed
// nothing could otherwise pass.
class TestSaleWalk : public QObject
{
    Q_OBJECT

private slots:
    void fixedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        // Explored keys replace the fixed rows of this test, while walkThatCouldNotWalk keeps its
        // own rows.
        if (!ExploredKeys().isEmpty()) {
            QTest::newRow("explored") << ExploredKeys();
            return;
        }
        QTest::newRow("Tab from the code cell after 添加, then a name typed") << u"A-a Tab x y z"_s;
        QTest::newRow("Esc on the code cell's picker, then Tab") << u"A-a F4 Esc Tab p 0 1"_s;
        QTest::newRow("the first character typed into the code cell") << u"A-a p 0"_s;
        QTest::newRow("a minus typed into the code cell") << u"A-a -"_s;
        QTest::newRow("Alt+Y, then a digit in 联系人") << u"Enter A-y 1"_s;
        QTest::newRow("Alt+P, then x in 联系人") << u"Enter A-p x"_s;
        QTest::newRow("Alt+T, then x in 联系人") << u"Enter A-t x"_s;
        // A lone minus is not a number yet. This row and the next two leave the cell with it by
        // Tab, Enter and Up, since each key may end the edit by another path.
        QTest::newRow("a minus in 数量, then Tab") << u"A-a Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter - Tab"_s;
        QTest::newRow("a minus in 数量, then Enter") << u"A-a Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter - Enter"_s;
        QTest::newRow("a minus in 数量, then Up") << u"A-a Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter - Up"_s;
        // The picker is open when F2 comes, or Ctrl+P in the next row, so both rows check where
        // the typed character and the Alt+S go afterwards.
        QTest::newRow("F2 while the code cell's picker is open, then typing and Alt+S") << u"A-a F4 F2 1 A-s"_s;
        QTest::newRow("Ctrl+P while the code cell's picker is open, then typing and Alt+S") << u"A-a F4 C-p p A-s"_s;
        QTest::newRow("Alt+S while the customer picker is open") << u"Down A-s"_s;
        QTest::newRow("Shift+Tab out of the grid, then Esc with typed work") << u"Enter 1 A-a S-Tab Esc"_s;
        QTest::newRow("Esc with a contact typed") << u"Enter w Esc"_s;
        QTest::newRow("新单 answered no") << u"Enter A-n n"_s;
        QTest::newRow("the footer after a blank line") << u"A-a Enter"_s;
        QTest::newRow("a digit while the contact box's menu is open") << u"Enter S-F10 1"_s;
        QTest::newRow("a customer and a product picked by keys, saved") << u"F4 C-Enter A-a F4 C-Enter A-s y"_s;
        QTest::newRow("the key tips left after a cell's picker closed by 清空数据") << u"A-a p Tab Tab Enter Alt Esc"_s;
        QTest::newRow("Shift+Tab out of a grid without lines") << u"A-t S-Tab S-Tab"_s;
        QTest::newRow("Tab on a cell whose editor Alt+T left open") << u"A-a 1 Esc A-t S-Tab Tab"_s;
        QTest::newRow("a letter in 优惠金额, then Esc") << u"A-y x Esc"_s;
        QTest::newRow("an amount typed into 优惠金额, then Tab") << u"A-y 5 Tab"_s;
        QTest::newRow("a blank typed into a new line's name") << u"A-a Enter Space Enter"_s;
        QTest::newRow("the line grid's menu walked by Down") << u"Down S-F10 Down"_s;
        QTest::newRow("F2 with a word no product holds, then Ctrl+Enter") << u"A-a F2 x C-Enter"_s;
        // A cell being typed in stays in edit while the focus is away and back, and what is typed
        // next goes on after what was typed before (数量 2, then 5: 25).
        QTest::newRow("数量 typed, the key tips woken and left, typed on, saved")
            << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab 2 Alt Esc 5 Tab A-s n"_s;
        // The way back here is Ctrl+Shift+Tab. The 制作内容 row below goes on with a second Ctrl+Tab
        // instead, so the cell is entered again from both directions.
        QTest::newRow("数量 typed, 导航窗口 by Ctrl+Tab and back by Ctrl+Shift+Tab, typed on")
            << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab 2 C-Tab S-C-Tab 5"_s;
        QTest::newRow("数量 typed, the main window minimised and restored, typed on")
            << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab 2 Minimise 5"_s;
        QTest::newRow("制作内容 typed, the key tips woken by F10 and left, typed on") << u"A-a Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab a b F10 Esc c d"_s;
        QTest::newRow("制作内容 typed, 导航窗口 by Ctrl+Tab and back by Ctrl+Tab, typed on") << u"A-a Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab a b C-Tab C-Tab c d"_s;
        // A box entered by a key has its text selected, also once the focus is back: what is
        // typed next replaces it.
        QTest::newRow("预收金额 entered by Enter, 导航窗口 by Ctrl+Tab and back, typed over") << u"A-y Enter Enter C-Tab S-C-Tab 5"_s;
        // The 3 between the two C-F4 is the typed work, so the second C-F4 meets a question, where
        // Left and Enter choose 是.
        QTest::newRow("the last child window closed over typed work by Ctrl+F4 and 是") << u"Tab C-Tab C-F4 3 C-F4 Left Enter"_s;
        QTest::newRow("a line's own product picked again by F4 and Ctrl+Enter") << u"F4 C-Enter A-a F4 C-Enter Tab 5 Tab Tab F4 C-Enter A-s n"_s;
        QTest::newRow("清空数据 in a line's picker, then saved") << u"F4 C-Enter A-a F4 C-Enter Esc Left F4 Tab Tab Enter A-s n"_s;
        // The three nines make 999, which must stay above the amount of the picked product for the
        // row to test what its name says.
        QTest::newRow("预收金额 beyond 实际金额, then saved") << u"F4 C-Enter A-a F4 C-Enter A-y Enter Enter 9 9 9 Enter F4 C-Enter A-s n"_s;
        QTest::newRow("a negative 单价 left by Tab") << u"A-a F4 C-Enter Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab - 5 Tab"_s;
        QTest::newRow("Ctrl+F4 on 客户名称") << u"C-F4"_s;
        // The first Esc brings up the question and the second answers it with 否.
        QTest::newRow("a minus in 优惠金额 with a customer picked, then Esc answered 否") << u"F4 C-Enter A-y - Esc Esc"_s;
    }
    void fixedKeys()
    {
        QFETCH(QString, keys);
        const QString failure = CheckKeys(OrderWindowFamily(0), ParseKeys(keys));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A walk whose window never opened, or did not open again after the walk closed it, typed
    // fewer keys than it drew: it fails.
    void walkThatCouldNotWalk_data()
    {
        // The column types have to match the QFETCH types in the test below, int and QString, or
        // Qt Test aborts the run.
        QTest::addColumn<int>("opens");
        QTest::addColumn<QString>("keys");
        QTest::newRow("never opened") << 0 << u"A-a Tab x y z"_s;
        // Esc closes the window of the single open allowed. The next open is refused, so A-a has
        // no window to go to.
        QTest::newRow("not opened again") << 1 << u"Esc A-a"_s;
    }
    void walkThatCouldNotWalk()
    {
        QFETCH(int, opens);
        QFETCH(QString, keys);
        const QString failure = CheckKeys(SeldomOpenedFamily(opens), ParseKeys(keys));
        // The check is turned round here: the walk has to fail, and by the rule "walk". An empty
        // text, which is a pass elsewhere, fails this line, and so does a failure by another rule.
        QVERIFY2(failure.contains(u"broke \"walk\""_s), qPrintable(failure));
        // Only the family that never opens is sure to fail for a seed. With one open allowed, a
        // drawn walk might never close its window and so never need the second.
        if (opens == 0)
            QVERIFY(CheckSeed(SeldomOpenedFamily(opens), 1000, WalkLength()).contains(u"broke \"walk\""_s));
    }

    void seededWalks_data() { AddSeedRows(1000, SuiteWalks); }
    void seededWalks()
    {
        QFETCH(quint32, seed);
        const QString failure = CheckSeed(OrderWindowFamily(0), seed, WalkLength());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

WALK_MAIN(TestSaleWalk)
#include "tst_salewalk.moc"
