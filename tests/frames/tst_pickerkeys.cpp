// The pickers by the keyboard from their search box and from their list: the first row is
// highlighted once the list is loaded, Down moves the highlight, Ctrl+Enter picks the
// highlighted row, no key opens an editor, and the status line names the pick key. Over the
// one-column and two-column drop-downs, the product picker and the pending-lines picker.
#include "GridShots.h"
#include "KeyboardKit.h"
#include "PagedListKit.h"
#include "PendingLinesFixture.h"

#include "organisation/AA_OneQuery.h"
#include "organisation/AA_UnitEdit1.h"
#include "outsourcing/OT_OutDetail1.h"
#include "partners/Clt_GoodsSel1.h"
#include "platform/DropDownBox.h"
#include "shared/AA_TwoQuery.h"
#include "shared/EditorOpeners.h"
#include "shared/ListPager.h"
#include "shared/PickerKeys.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Every window shown while it lives (an editor a key opened), closed as soon as it lets itself
// be closed, so that a modal one hands the test back.
class WindowWatch : public QObject
{
public:
    WindowWatch() { qApp->installEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
                shown << QString::fromLatin1(w->metaObject()->className());
                auto *closer = new QTimer(w);
                QObject::connect(closer, &QTimer::timeout, w, [w] { w->close(); });
                closer->start(10);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Tab from the focused widget until the target has the focus; false when it never came.
bool TabTo(QWidget *target)
{
    for (int i = 0; i < 12 && Focused() != target; ++i)
        Press(Qt::Key_Tab);
    return Focused() == target;
}

// One picker under test: opened with the list loaded and the search box focused.
class Harness
{
public:
    virtual ~Harness() = default;
    virtual bool open() = 0;
    virtual GridView *list() const = 0;
    virtual QLineEdit *search() const = 0;
    // The texts of the status line.
    virtual QStringList status() const = 0;
    // What names a row of the list, and what the pick wrote.
    virtual QString rowText(int sourceRow) const = 0;
    virtual QString picked() const = 0;
};

// A box in a window whose drop-down is a one- or two-column picker.
template <typename Frame>
class BoxHarness : public Harness
{
public:
    using Prepare = std::function<void(Frame *, QWidget *panel, TDropDownBox *)>;
    explicit BoxHarness(Prepare prepare)
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_box = new TDropDownBox(&m_window);
        layout->addWidget(m_box);
        m_frame = new Frame;
        m_panel = PickerPanel(&m_window, "panel", 600, m_frame);
        m_box->setPopupControl(m_panel);
        QObject::connect(m_box, &TDropDownBox::initPopup, m_box,
                         [this, prepare] { prepare(m_frame, m_panel, m_box); });
    }
    bool open() override
    {
        m_window.show();
        m_window.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window))
            return false;
        m_box->setFocus();
        QTest::keyClick(m_box, Qt::Key_F4);
        return QTest::qWaitFor([this] {
            return m_box->isDroppedDown() && !m_frame->isLoading() && Focused() == m_frame->Edit1;
        }, 5000);
    }
    GridView *list() const override { return m_frame->cxGDBTV_Q; }
    QLineEdit *search() const override { return m_frame->Edit1; }
    QStringList status() const override { return {m_frame->StatusBar1->text()}; }
    QString rowText(int sourceRow) const override
    {
        return m_frame->FDM_Pop.valueAt(sourceRow, u"name"_s).toString();
    }
    QString picked() const override { return m_box->text(); }

private:
    QWidget m_window;
    TDropDownBox *m_box;
    QWidget *m_panel;
    Frame *m_frame;
};

// A paged picker window over an outsourcing line table.
template <typename Window>
class ListHarness : public Harness
{
public:
    ListHarness(Window *window, QString key) : m_window(window), m_key(std::move(key))
    {
        m_window->HostTable = &m_host.table;
    }
    ~ListHarness() override { FreeListAfterWorkers(m_window); }
    bool open() override
    {
        if (!ShowPagedList(m_window.data()))
            return false;
        m_window->Edit1->setFocus();
        return QTest::qWaitFor([this] { return Focused() == m_window->Edit1; }, 5000);
    }
    GridView *list() const override { return m_window->cxGDBTV_M; }
    QLineEdit *search() const override { return m_window->Edit1; }
    QStringList status() const override
    {
        QStringList texts;
        for (const char *name : {"StatusPanel1", "StatusPanel2", "StatusPanel3", "StatusPanel4"})
            if (auto *panel = m_window->Pager->template findChild<QLabel *>(QLatin1String(name)))
                texts << panel->text();
        return texts;
    }
    QString rowText(int sourceRow) const override
    {
        return m_window->FDM_Master1.valueAt(sourceRow, m_key).toString();
    }
    QString picked() const override
    {
        const QString field = m_key == u"saledetailid"_s ? u"referbillid"_s : m_key;
        QStringList texts;
        for (int r = 0; r < m_host.table.recordCount(); ++r)
            texts << m_host.text(r, field);
        return texts.join(u',');
    }

private:
    OutLineHost m_host;
    QPointer<Window> m_window;
    QString m_key;
};

// A box over the one-column picker of a table, or over the two-column picker.
std::unique_ptr<Harness> OneColumn(const QString &table, const QString &key)
{
    return std::make_unique<BoxHarness<TFrm_AA_OneQuery>>(
        [table, key](TFrm_AA_OneQuery *f, QWidget *panel, TDropDownBox *box) {
            PrepareOneQuery(f, 0, nullptr, nullptr, nullptr, QString(), panel, box, table, key, u"*"_s, QString(),
                            QString());
        });
}
std::unique_ptr<Harness> TwoColumn(const QString &table, const QString &key, const QString &condition)
{
    return std::make_unique<BoxHarness<TFrm_AA_TwoQuery>>(
        [table, key, condition](TFrm_AA_TwoQuery *f, QWidget *panel, TDropDownBox *box) {
            PrepareTwoQuery(f, 0, nullptr, nullptr, nullptr, QString(), panel, box, nullptr, nullptr, nullptr,
                            nullptr, table, key, u"*"_s, QString(), condition);
        });
}

std::unique_ptr<Harness> MakeHarness(const QString &picker)
{
    if (picker == u"one-column"_s)
        return OneColumn(u"aa_texture"_s, u"textureid"_s);
    if (picker == u"two-column"_s)
        return TwoColumn(u"aa_company"_s, u"companyid"_s, u"customerflag=1"_s);
    // Lists a fresh installation leaves empty.
    if (picker == u"methods"_s)
        return OneColumn(u"aa_chargetype"_s, u"chargetypeid"_s);
    if (picker == u"units"_s)
        return TwoColumn(u"aa_unit"_s, u"unitid"_s, QString());
    if (picker == u"products"_s) {
        auto *window = new TFrm_Clt_GoodsSel1;
        window->SelMode = 1;
        window->CompanyId = PendingSupplierId;
        return std::make_unique<ListHarness<TFrm_Clt_GoodsSel1>>(window, u"tablecode"_s);
    }
    auto *window = new TFrm_OT_OutDetail1;
    window->CompanyId = PendingSupplierId;
    return std::make_unique<ListHarness<TFrm_OT_OutDetail1>>(window, u"saledetailid"_s);
}

} // namespace

class TestPickerKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<PagedListHome> home;

private slots:
    void init()
    {
        home = std::make_unique<PagedListHome>();
        PageSize = 30;
        AmountDecimals = 2;
        AreaDecimals = 2;
        AddPendingLines();
        // Three rows in every list.
        ExecData({u"INSERT INTO aa_company (companyid, tablecode, name, customerflag) VALUES "
                  "(503, 'KH003', '丁图文', 1)"_s,
                  u"INSERT INTO aa_goods (goodsid, tablecode, name, unitid) VALUES (23, 'CP23', '写真纸', 2)"_s,
                  u"INSERT INTO aa_texture (textureid, name, namecode, useflag) VALUES "
                  "(1, '铜版纸', 'TBZ', 0), (2, '哑粉纸', 'YFZ', 0), (3, '灯片', 'DP', 0)"_s});
    }

    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(10000));
        home.reset();
    }

    void downThenCtrlEnterPicksTheHighlightedRow_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<bool>("fromList");
        for (const QString &picker : {u"one-column"_s, u"two-column"_s, u"products"_s, u"pending"_s}) {
            QTest::addRow("%s, search box", qPrintable(picker)) << picker << false;
            QTest::addRow("%s, list", qPrintable(picker)) << picker << true;
        }
    }
    void downThenCtrlEnterPicksTheHighlightedRow()
    {
        QFETCH(QString, picker);
        QFETCH(bool, fromList);
        const std::unique_ptr<Harness> h = MakeHarness(picker);
        QVERIFY(h->open());
        GridView *list = h->list();
        QWidget *keys = h->search();
        if (fromList) {
            keys = list->treeView();
            QVERIFY(TabTo(keys));
        }
        QVERIFY(list->dataRowCount() >= 3);
        const int first = list->sourceRowAt(0), second = list->sourceRowAt(1), third = list->sourceRowAt(2);
        QVERIFY(h->status().contains(PickKeysText));
        QVERIFY(h->status().size() == 1 || h->status().first().startsWith(u"总记录："_s));

        // Loaded: the first row is the highlighted one (rows 1 and 3 share their plain look).
        const QImage loaded = GrabRows(list);
        QCOMPARE(list->focusedSourceRow(), first);
        QVERIFY(MainColour(loaded, RowRect(list, first)) != MainColour(loaded, RowRect(list, third)));

        // Down moves the highlight; the search box or the list keeps the focus.
        Press(Qt::Key_Down);
        QCOMPARE(Focused(), keys);
        QCOMPARE(list->focusedSourceRow(), second);
        const QImage moved = GrabRows(list);
        QCOMPARE(MainColour(moved, RowRect(list, first)), MainColour(moved, RowRect(list, third)));
        QVERIFY(MainColour(moved, RowRect(list, second)) != MainColour(loaded, RowRect(list, second)));
        QCOMPARE(MainColour(moved, RowRect(list, second)), MainColour(loaded, RowRect(list, first)));
        const QString folder = qEnvironmentVariable("TERVOLA_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(list->window()->grab().save(folder + u"/picker_"_s + picker + (fromList ? u"_list"_s : u""_s)
                                                + u".png"_s));

        // Down and Up come back to the second.
        Press(Qt::Key_Down);
        QCOMPARE(list->focusedSourceRow(), third);
        Press(Qt::Key_Up);
        QCOMPARE(list->focusedSourceRow(), second);

        const QString expected = h->rowText(second);
        QVERIFY(!expected.isEmpty());
        WindowWatch watch;
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(h->picked(), expected);
        QCOMPARE(watch.shown, QStringList());
    }

    // Enter on the list of a paged picker neither picks nor opens the item's editor (a list
    // that is no picker edits its row); Ctrl+Enter then picks.
    void enterOnAPagedPickersListOpensNothing_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::newRow("products") << u"products"_s;
        QTest::newRow("pending lines") << u"pending"_s;
    }
    void enterOnAPagedPickersListOpensNothing()
    {
        QFETCH(QString, picker);
        const std::unique_ptr<Harness> h = MakeHarness(picker);
        QVERIFY(h->open());
        QTreeView *rows = h->list()->treeView();
        QVERIFY(TabTo(rows));
        WindowWatch watch;
        Press(Qt::Key_Return);
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, RowRect(h->list(), h->list()->sourceRowAt(1)).center());
        QCoreApplication::processEvents();
        QCOMPARE(watch.shown, QStringList());
        QCOMPARE(h->picked(), QString());
        QVERIFY(rows->isVisible());
        QCOMPARE(Focused(), static_cast<QWidget *>(rows));
        Press(Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier);
        QTRY_COMPARE(h->picked(), h->rowText(h->list()->sourceRowAt(1)));
        QCOMPARE(watch.shown, QStringList());
    }

    // A word typed into a picker's search box, or into its list (it goes to the box), and not
    // searched yet: Ctrl+Enter searches it first and picks among its rows; a word that finds
    // nothing picks nothing, not the row highlighted before.
    void typedWordIsSearchedBeforeThePick_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("picked");
        QTest::newRow("products, a code") << u"products"_s << false << u"CP23"_s << u"CP23"_s;
        QTest::newRow("products, nothing found") << u"products"_s << false << u"zzzq"_s << QString();
        QTest::newRow("pending lines, nothing found") << u"pending"_s << false << u"zzzq"_s << QString();
        QTest::newRow("products, a code in the list") << u"products"_s << true << u"CP23"_s << u"CP23"_s;
        QTest::newRow("products, nothing found in the list") << u"products"_s << true << u"zzzq"_s << QString();
        QTest::newRow("pending lines, a product in the list") << u"pending"_s << true << u"CP22"_s << u"16"_s;
        QTest::newRow("pending lines, nothing found in the list") << u"pending"_s << true << u"zzzq"_s << QString();
        QTest::newRow("two-column, a code in the list") << u"two-column"_s << true << u"KH003"_s << u"丁图文"_s;
        QTest::newRow("one-column, initials in the list") << u"one-column"_s << true << u"DP"_s << u"灯片"_s;
    }
    void typedWordIsSearchedBeforeThePick()
    {
        QFETCH(QString, picker);
        QFETCH(bool, fromList);
        QFETCH(QString, word);
        QFETCH(QString, picked);
        const std::unique_ptr<Harness> h = MakeHarness(picker);
        QVERIFY(h->open());
        QVERIFY(h->list()->dataRowCount() >= 3);
        QVERIFY(h->rowText(h->list()->focusedSourceRow()) != picked);
        if (fromList) {
            QVERIFY(TabTo(h->list()->treeView()));
            // Every character pressed on the list lands in the box, after the ones before.
            QTest::keyClicks(Focused(), word);
            QCOMPARE(Focused(), static_cast<QWidget *>(h->search()));
            QCOMPARE(h->search()->text(), word);
        } else {
            QTest::keyClicks(Focused(), word);
        }
        Press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(WaitForAllWorkers(TestWaitMs));
        QTRY_COMPARE(h->picked(), picked);
        // Nothing picked: the window stays, showing what the word found.
        if (picked.isEmpty())
            QCOMPARE(h->list()->dataRowCount(), 0);
    }

    // A drop-down picker by the keyboard, empty as on a fresh installation or not: Tab from the search box walks 查询, 清空数据,
    // 新增 and 退出 to the list and round to the box; Enter on 新增 opens the editor, and the
    // entry saved there is the focused row of the drop-down, which Ctrl+Enter picks.
    void emptyPickerFilledByKeys_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("entry");
        QTest::newRow("one-column, payment methods") << u"methods"_s << u"支票"_s;
        QTest::newRow("two-column, units") << u"units"_s << u"平方米"_s;
        // A list with entries: the one added comes last, and is the focused row all the same.
        QTest::newRow("one-column, three materials") << u"one-column"_s << u"相纸"_s;
    }
    void emptyPickerFilledByKeys()
    {
        QFETCH(QString, picker);
        QFETCH(QString, entry);
        RegisterEditorOpener(EditorKind::Unit, OpenUnitEditor);
        // As a fresh installation has them.
        ExecData({u"DELETE FROM aa_chargetype"_s, u"DELETE FROM aa_unit"_s,
                  // The materials of the fixture came with their keys.
                  u"INSERT INTO xt_tablekey (tablename, maxkey) VALUES ('aa_texture', 3) "
                  "ON CONFLICT(tablename) DO UPDATE SET maxkey=3"_s});
        const std::unique_ptr<Harness> h = MakeHarness(picker);
        QVERIFY(h->open());
        const int entries = h->list()->dataRowCount();
        QCOMPARE(entries, picker == u"one-column"_s ? 3 : 0);
        QWidget *frame = h->search()->parentWidget();
        QList<QWidget *> chain;
        for (const char *name : {"SpBtSearch", "SpBtClear", "SpBtAdd", "SpBtClose"})
            chain << frame->findChild<QToolButton *>(QLatin1String(name));
        chain << h->list()->treeView() << h->search();
        for (QWidget *next : std::as_const(chain)) {
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), next);
        }
        Press(Qt::Key_Backtab);
        QCOMPARE(Focused(), chain.at(4));
        for (int i = 0; i < 2; ++i)
            Press(Qt::Key_Backtab);
        QCOMPARE(Focused(), chain.at(2));

        QString editor;
        OnModal<QDialog>(this, [&](QDialog *dialog) {
            editor = dialog->windowTitle();
            Type(entry);
            Press(Qt::Key_A, Qt::AltModifier);   // 保存退出
        });
        Press(Qt::Key_Return);   // back once the editor has closed
        QVERIFY(!editor.isEmpty());
        // The editor's window took the drop-down away; it is back, on the entry.
        QTRY_VERIFY(h->list()->isVisible() && h->list()->dataRowCount() == entries + 1);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(h->search()));
        QCOMPARE(h->rowText(h->list()->focusedSourceRow()), entry);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(h->picked(), entry);
        RegisterEditorOpener(EditorKind::Unit, {});
    }
};

QTEST_MAIN(TestPickerKeys)
#include "tst_pickerkeys.moc"
