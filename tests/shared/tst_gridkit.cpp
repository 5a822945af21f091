/*
 * Tests the helpers that dress a grid view and what surrounds it: styles, painted row numbers,
 * sort reset, first-row focus, a busy indicator, a menu under a button and the column dialog. Cell
 * painting is checked without a screen, by a paint device whose engine stores the drawn texts. The
 * styles test creates the global data module, and cleanup() waits for workers before deleting it.
 * The dialog tests set the global role and rights before the call, then drive the modal window
 * from a timer callback queued in advance.
 */
#include "EditorGuardCheck.h"
#include "TestSupport.h"

#include "platform/ActivityIndicator.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/Clt_DM2.h"
#include "shared/Clt_GridCfg.h"
#include "shared/DbConnection.h"
#include "shared/GridKit.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"

#include <QMenu>
#include <QPaintEngine>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// A paint device that keeps the texts drawn on it with their font and pen colour.
class TextRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        bool bold = false;
        QColor colour;
    };

    QList<Text> texts() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // QPainter asks the device for its size and resolution before it draws. The scaled ratio must
    // be the fixed-point form of 1, or font and coordinate scaling would go wrong.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 200;
        case PdmHeight: return 40;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // begin() has to answer true, or the painter stays inactive and no text reaches
    // drawTextItem(). Pixmaps are swallowed because the tests look at texts alone.
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // A text item carries its font but not its colour, so the pen is remembered here, whenever
        // its dirty flag is set, for the next drawTextItem().
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyPen)
                pen = state.pen();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts << Text{item.text(), item.font().bold(), pen.color()};
        }
        Type type() const override { return User; }
        QPen pen;
        QList<Text> texts;
    };
    // Mutable because paintEngine() is const yet must hand out a pointer through which the painter
    // changes the engine.
    mutable Engine m_engine;
};

// Amounts fall as the row number rises (100, 99, 98, ...), so an ascending sort on amt exactly
// reverses the rows and cannot be mistaken for the table's own order.
void FillRows(MemTable &t, int rows)
{
    t.addField("name", MemFieldType::Text);
    t.addField("amt", MemFieldType::Double);
    t.open();
    for (int i = 0; i < rows; ++i) {
        t.append();
        t.setValue("name", QString("行%1").arg(i));
        t.setValue("amt", 100.0 - i);
        t.post();
    }
}

QList<GridColumn> Columns()
{
    GridColumn name;
    name.field = "name";
    name.caption = "名称";
    GridColumn amt;
    amt.field = "amt";
    amt.caption = "金额";
    return {name, amt};
}

} // namespace

class TestGridKit : public QObject
{
    Q_OBJECT
private slots:
    // Workers must have ended before the data module goes. If the wait fails, QVERIFY returns at
    // once and the module is not deleted. Tests that never created it delete a null pointer, which
    // does nothing.
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(10000));
        delete Clt_DM1;
        Clt_DM1 = nullptr;
    }

    void stylesAndNoDataTextComeFromTheDataModule()
    {
        TestHome home;
        Clt_DM1 = new TClt_DM1;
        GridView view;
        ApplyGridStyles(&view);
        QCOMPARE(view.noDataText(), QString("提示：当前没有可显示的数据！"));
        const GridViewStyles &s = view.styles();
        QCOMPARE(s.content.background, Clt_DM1->Style_Content.background);
        QCOMPARE(s.contentOdd.background, Clt_DM1->Style_ContentOdd.background);
        QCOMPARE(s.selection.textColor, Clt_DM1->Style_Selection.textColor);
        QCOMPARE(s.selection.bold, Clt_DM1->Style_Selection.bold);
        QCOMPARE(s.footer.textColor, Clt_DM1->Style_Footer.textColor);
        QCOMPARE(s.group.textColor, Clt_DM1->Style_Group.textColor);
        QCOMPARE(s.groupSummary.background, Clt_DM1->Style_GroupSummary.background);
        QCOMPARE(s.header.font.pixelSize(), 12);
    }

    // Positions count from 0 and the painted number from 1, so position 11 gives "12". An empty
    // text means that the cell must draw no text at all.
    void indicatorCellTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");
        const QColor plain = QApplication::palette().color(QPalette::WindowText);
        QTest::newRow("header") << int(GridIndicatorCell::Header) << -1 << false << "序号" << false << plain;
        QTest::newRow("row") << int(GridIndicatorCell::Row) << 0 << false << "1" << false << plain;
        QTest::newRow("selected row") << int(GridIndicatorCell::Row) << 11 << true << "12" << true
                                      << QColor(128, 0, 0);
        QTest::newRow("footer") << int(GridIndicatorCell::Footer) << -1 << false << "" << false << plain;
    }
    void indicatorCellTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, position);
        QFETCH(bool, selected);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        GridView view;
        GridIndicatorCell cell;
        cell.kind = GridIndicatorCell::Kind(kind);
        cell.rect = QRect(1, 1, 33, 20);
        cell.position = position;
        cell.selected = selected;
        // The view has no table here, so the cell itself has to say that there are records.
        cell.viewHasRecords = true;
        TextRecorder device;
        QPainter p(&device);
        QVERIFY(DrawGridIndicatorCell(&view, p, cell));
        p.end();
        const auto texts = device.texts();
        // Nothing drawn is expected, not an empty string drawn; returning here also keeps first()
        // off an empty list.
        if (text.isEmpty()) {
            QVERIFY(texts.isEmpty());
            return;
        }
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().text, text);
        QCOMPARE(texts.first().bold, bold);
        QCOMPARE(texts.first().colour, colour);
    }

    // The guard every test program carries (tests/support/EditorWarnings.cpp), in a program
    // with the installation fixture.
    void aForeignEditorFailsTheTest()
    {
        // Applies to the next check alone: the helper has to return false. Should it return true,
        // Qt Test reports an unexpected pass, which counts as a failure.
        QEXPECT_FAIL("", "the guard fails a test on a foreign editor's warning", Continue);
        QVERIFY(HandAViewAForeignEditor());
    }

    // The row numbers follow the view: after sorting, row 1 is the top row.
    void indicatorNumbersFollowTheView()
    {
        MemTable t;
        FillRows(t, 3);
        GridView view;
        view.setColumns(Columns());
        view.setTable(&t);
        view.resize(400, 300);
        QList<int> positions;
        // Notes the row position, then lets the shared painter do the work and passes its answer
        // back to the view.
        view.setIndicatorPainter([&](QPainter &p, const GridIndicatorCell &cell) {
            if (cell.kind == GridIndicatorCell::Row)
                positions << cell.position;
            return DrawGridIndicatorCell(&view, p, cell);
        });
        view.sortByField("amt");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // repaint() paints before it returns, so the positions are complete at the next line.
        // Showing the window may have painted already, hence the comparison of the first three
        // entries only.
        view.findChild<QWidget *>("indicator")->repaint();
        QCOMPARE(positions.mid(0, 3), QList<int>({0, 1, 2}));
        // Source row 2 holds 98, the smallest of 100, 99 and 98, so it stands on top while its
        // painted position is 0.
        QCOMPARE(view.sourceRowAt(0), 2);
    }

    void sortOrderClearsAndFirstRowFocuses()
    {
        MemTable t;
        FillRows(t, 4);
        GridView view;
        view.setColumns(Columns());
        view.setTable(&t);
        view.sortByField("amt", Qt::AscendingOrder);
        QCOMPARE(view.sourceRowAt(0), 3);
        ClearGridSortOrder(&view);
        QCOMPARE(view.sortField(), QString());
        QCOMPARE(view.sourceRowAt(0), 0);

        // Moves the table off row 0 first, so that the checks below prove that focusing moves the
        // table's current row as well as the view's.
        t.moveTo(2);
        view.show();
        FocusFirstGridRow(&view);
        QCOMPARE(view.focusedSourceRow(), 0);
        QCOMPARE(t.currentRow(), 0);

        // No rows: nothing happens.
        MemTable empty;
        FillRows(empty, 0);
        GridView none;
        none.setColumns(Columns());
        none.setTable(&empty);
        FocusFirstGridRow(&none);
        // The table is open and has its fields but no rows; -1 means that no row has the focus.
        QCOMPARE(none.focusedSourceRow(), -1);
    }

    void activityIndicatorAndMenuBelow()
    {
        QWidget window;
        auto *indicator = new TActivityIndicator(&window);
        auto *button = new QPushButton("更多", &window);
        button->setGeometry(30, 40, 80, 24);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One call switches both visibility and animation. isVisible() is true only inside a shown
        // window, which is why the test waits for exposure first.
        ShowActivityIndicator(indicator, true);
        QVERIFY(indicator->isVisible());
        QVERIFY(indicator->animate());
        ShowActivityIndicator(indicator, false);
        QVERIFY(!indicator->isVisible());
        QVERIFY(!indicator->animate());

        QMenu menu;
        menu.addAction("刷新");
        // The button is 24 high, so the point is its lower left corner: (0, 24) in the button,
        // (30, 64) in the window, then mapped to the screen.
        QCOMPARE(PopupPointBelow(button), button->mapToGlobal(QPoint(0, 24)));
        // Returns while the menu is still open, so the test can look at its position and must hide
        // it itself.
        PopupMenuBelow(button, &menu);
        QVERIFY(menu.isVisible());
        QCOMPARE(menu.pos(), button->mapToGlobal(QPoint(0, button->height())));
        menu.hide();
    }

    void columnDialogNeedsItsRight()
    {
        TestHome home;
        CurRole = OtherRoleText;
        // The codes held do not open the dialog; 0103502 differs from the 0103503 used in the next
        // test by its last digit.
        CurRights = "0100502-0103502";
        QVERIFY(!OpenGridColumnConfig("员工目录主项"));
        QCOMPARE(home.infos, QStringList({"操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在"
                                          "员工目录->员工资料->表格列配置中添加【新增】权限！"}));
        // The refusal must not leave a dialog behind, not even a hidden one.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TFrm_Clt_GridCfg *>(w));
    }

    // With the right the dialog opens modally; a restore there makes the answer true.
    void columnDialogAnswersWhetherALayoutChanged()
    {
        TestHome home;
        CurRole = OtherRoleText;
        CurRights = "0103503";
        CurStaffId = 3;
        {
            DbConnection c(GridConnDefName);
            c.exec("insert into xt_gridcfg(gridname,s_truecolname,d_colcaption,m_colcaption,d_colno,m_colno)"
                   " values('测试主项','name','名称','名称',0,0)");
        }
        // The first round closes the dialog untouched and expects false, the second restores the
        // defaults and expects true.
        for (const bool restore : {false, true}) {
            QString seenName;
            int seenRows = -1;
            // Must be queued before the dialog opens, because OpenGridColumnConfig() blocks until
            // it closes. The callback then runs in the dialog's event loop, while the captured
            // locals are still alive.
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<TFrm_Clt_GridCfg *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // The dialog loads on a worker; its row count and buttons mean something only once
                // no worker runs and it is enabled again.
                QTRY_VERIFY(RunningWorkerCount(dialog) == 0 && dialog->isEnabled());
                seenName = dialog->GridName;
                seenRows = dialog->FDM_Master1.recordCount();
                if (restore) {
                    dialog->SpeedButton7->click();
                    // The restore has to finish before Escape is sent, or the dialog would be
                    // closed in the middle of it.
                    QTRY_VERIFY(RunningWorkerCount(dialog) == 0 && dialog->isEnabled());
                }
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            QCOMPARE(OpenGridColumnConfig("测试主项"), restore);
            QCOMPARE(seenName, QString("测试主项"));
            QCOMPARE(seenRows, 1);
        }
        // One question over both rounds: closing an untouched dialog asks nothing.
        QCOMPARE(home.questions, QStringList({"是否确定恢复默认列配置？"}));
    }
};

QTEST_MAIN(TestGridKit)
#include "tst_gridkit.moc"
