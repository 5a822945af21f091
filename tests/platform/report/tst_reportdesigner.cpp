// The report designer driven as an operator would: tools, mouse and keys on the sheet, the
// property panel by keyboard, undo and redo, saving in place and closing with changes.
#include "KeyboardKit.h"
#include "ReportTestKit.h"
#include "TestSupport.h"

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportFieldTree.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "platform/grid/MemTable.h"
#include "platform/report/ReportFonts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <functional>

namespace {

// An order: a page header with the title and a master band with two fields and a line.
ReportTemplate OrderTemplate()
{
    // Tests address these objects by position: band 0 holds Title, BillCode and Memo as 0 to 2,
    // band 1 holds Goods, Amount and Line1 as 0 to 2. An object added to either band therefore
    // gets index 3, and reordering the lists here breaks those tests.
    ReportTemplate t;
    ReportObject title = TextObject("Title", {0, 2, 120, 8}, "销售订单");
    title.font = ReportFontSpec{"黑体", 16, true, false, false};
    title.hAlign = ReportHAlign::Center;
    ReportObject code = TextObject("BillCode", {0, 12, 60, 5}, "单号：[frxDBDataset1.\"billcode\"]");
    ReportObject hidden = TextObject("Memo", {70, 12, 60, 5}, "[frxDBDataset1.\"remark\"]");
    hidden.visible = false;
    ReportObject goods = TextObject("Goods", {0, 0, 80, 6}, "[frxDBDataset2.\"goodsname\"]");
    goods.borders[3] = {0.2, Qt::black};
    ReportObject amount = TextObject("Amount", {80, 0, 40, 6}, "[frxDBDataset2.\"amount\"]");
    amount.hAlign = ReportHAlign::Right;
    amount.formatKind = ReportFormatKind::Number;
    amount.format = "#,##0.00";
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.name = "Line1";
    // The line runs along the bottom of both fields, whose widths of 80 and 40 mm add up to its
    // 120 mm.
    line.p1 = {0, 6};
    line.p2 = {120, 6};
    t.bands = {Band(ReportBandKind::PageHeader, 20, {title, code, hidden}),
               Band(ReportBandKind::MasterData, 8, {goods, amount, line}, "frxDBDataset2")};
    return t;
}

// Finds a child by type and object name. A missing one ends the whole run through qFatal, so
// callers use the result without a null check. Actions can be found this way too, because
// findChild works on any QObject type.
template <typename T>
T *Field(QWidget *designer, const char *name)
{
    T *w = designer->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no field %s", name);
    return w;
}

void Trigger(QWidget *designer, const char *action)
{
    Field<QAction>(designer, action)->trigger();
}

// Types a value into a field as the operator does: focus, select all, type, Enter.
void Retype(QWidget *field, const QString &text)
{
    // Select all comes before typing so that the new text replaces the old value instead of
    // joining it. Enter commits the value and can move the focus on, so a caller must not expect
    // the field to keep it.
    field->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(text);
    Press(Qt::Key_Return);
}

// Holds one designer on a template file in a home folder of its own. The constructor writes the
// file and opens it. A test that wants other content overwrites the file at path and calls open
// again, which reads it from disk in a new window.
class DesignerFixture
{
public:
    explicit DesignerFixture(const ReportTemplate &t = OrderTemplate())
    {
        // The file must exist before open, because the designer is given a path and not the
        // template itself.
        path = home.file("order.fr3");
        if (!t.saveFile(path))
            qFatal("fixture not written");
        open();
    }
    // The destructor body runs before the members are destroyed, so the home folder still exists
    // while the designer is torn down.
    ~DesignerFixture() { delete designer; }
    void open()
    {
        // On the first call this is a null pointer, which delete accepts. On a later call the old
        // window goes without being closed, so unsaved changes are dropped, and pointers to its
        // document, sheet or fields are no longer valid.
        delete designer;
        designer = new ReportDesigner(path, sources());
        designer->show();
        if (!QTest::qWaitForWindowExposed(designer))
            qFatal("designer not shown");
        // Without a window manager (the picture under Xvfb) the window may not turn active.
        designer->activateWindow();
        (void)QTest::qWaitForWindowActive(designer, 1000);
        // Tests press keys right after construction and rely on the sheet receiving them.
        designer->canvas()->setFocus();
    }
    // Static, so that the reference check can use the same sources without a window. The qty field
    // is known here though the order does not print it, and the function entry gives its
    // declaration, category and description in that order.
    static ReportDesignSources sources()
    {
        return {{{"frxDBDataset1", {"billcode", "remark"}}, {"frxDBDataset2", {"goodsname", "amount", "qty"}}},
                {{"AmtToCN", "function AmtToCN(dAmt: Double): String;", "小写金额转大写",
                  "小写金额转大写的函数", {}}}};
    }
    ReportDesignDocument *doc() const { return designer->document(); }
    ReportDesignCanvas *sheet() const { return designer->canvas(); }
    // A reference to the live template, not a snapshot. Copy it to keep a state, and fetch objects
    // anew after an edit, since a changed list may move its elements.
    const ReportTemplate &tpl() const { return doc()->reportTemplate(); }
    // Returns an empty array when the file cannot be opened, which a comparison with saved content
    // then shows as a difference.
    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Moves through the midpoint before the end, so that the sheet sees movement while the button
    // is down. The whole gesture is still expected to be one undo step.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(sheet(), Qt::LeftButton, mods, from);
        QTest::mouseMove(sheet(), (from + to) / 2);
        QTest::mouseMove(sheet(), to);
        QTest::mouseRelease(sheet(), Qt::LeftButton, mods, to);
    }
    // Turns millimetres measured from a band's own origin into a sheet pixel. A negative y reaches
    // above the band, where its caption is.
    QPoint at(int band, QPointF mm) const { return sheet()->bandPixel(band, mm); }

    // Takes the place of the operator at the prompts. Messages and questions shown are collected
    // in infos and questions, while answers and fileAnswer must be filled before the action that
    // asks.
    TestHome home{false};
    QString path;
    ReportDesigner *designer = nullptr;
};

// Takes positions as they are, without a range check of its own, so tests compare list sizes first
// where the count is in doubt.
const ReportObject &Obj(const ReportTemplate &t, int band, int index)
{
    return t.bands[band].objects[index];
}

} // namespace

// Each test builds its own fixture, so files, undo history and recorded prompts do not carry over
// from one test to the next.
class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    // Sets a known interface font for each test, so that field sizes do not depend on the
    // desktop's settings.
    void init() { QApplication::setFont(QFont(ReportSansFamily, 9)); }

    // Insert, move, resize, nudge, font and format: each step undone and redone, then saved
    // and read back as built.
    void buildUndoRedoSave()
    {
        DesignerFixture f;
        // steps[0] is the untouched order, and a copy is added after each edit. The undo and redo
        // loops below compare against these copies by index.
        QList<ReportTemplate> steps{f.tpl()};

        Trigger(f.designer, "toolText");
        // The click at 90.3 and 1.8 mm rounds to the nearest whole millimetre, giving 90 and 2.
        // The new text gets its default size of 30 by 5 mm.
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {90.3, 1.8}));
        QCOMPARE(f.tpl().bands[1].objects.size(), 4);
        const ReportObject &added = Obj(f.tpl(), 1, 3);
        QCOMPARE(added.kind, ReportObject::Kind::Text);
        QCOMPARE(added.name, QString("Text1"));
        QCOMPARE(added.rect, QRectF(90, 2, 30, 5)); // on the grid
        // The new object is selected and the tool falls back to selecting, so the next press on
        // the sheet moves it instead of inserting another.
        QCOMPARE(f.doc()->selection(), QList<ReportObjectRef>({{1, 3}}));
        QCOMPARE(f.sheet()->tool(), ReportDesignCanvas::Tool::Select);
        steps << f.tpl();

        // Moved 10 mm right and 1 mm down by the mouse: one step, on the grid.
        f.drag(f.at(1, {95, 4}), f.at(1, {105.2, 5.1}));
        // The pointer travels 10.2 mm right and 1.1 mm down, which takes the corner from (90, 2)
        // to (100.2, 3.1), and the grid makes that (100, 3).
        QCOMPARE(Obj(f.tpl(), 1, 3).rect, QRectF(100, 3, 30, 5));
        steps << f.tpl();

        // The bottom-right handle makes it 40 x 6.
        f.drag(f.at(1, {130, 8}), f.at(1, {140, 9}));
        // The corner of the 30 by 5 object at (100, 3) lies at (130, 8). Pulling it to (140, 9)
        // leaves the top left where it was.
        QCOMPARE(Obj(f.tpl(), 1, 3).rect, QRectF(100, 3, 40, 6));
        steps << f.tpl();

        QVERIFY(f.sheet()->hasFocus());
        // A plain arrow key nudges by 1 mm, and with Shift by 0.1 mm, which may leave the grid: 3
        // becomes 3.1.
        Press(Qt::Key_Left);
        QCOMPARE(Obj(f.tpl(), 1, 3).rect.topLeft(), QPointF(99, 3));
        steps << f.tpl();
        Press(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(Obj(f.tpl(), 1, 3).rect.topLeft(), QPointF(99, 3.1));
        QCOMPARE(f.designer->selectionText(), QString("Text1：左 99.0 上 3.1 宽 40.0 高 6.0 mm"));
        steps << f.tpl();

        // A double click puts the cursor into the text, all of it selected.
        QTest::mouseDClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {101, 4}));
        QCOMPARE(Focused(), Field<QPlainTextEdit>(f.designer, "objectText"));
        // The old text is selected, so the first character replaces it. All the key presses
        // together must make a single undo step, although the template follows the typing.
        Type("[frxDBDataset2.\"qty\"]");
        QCOMPARE(Obj(f.tpl(), 1, 3).text, QString("[frxDBDataset2.\"qty\"]"));
        steps << f.tpl(); // typing makes one step
        Retype(Field<QDoubleSpinBox>(f.designer, "fontSize"), "12");
        // Only the size was typed. The family of the object's font has to come from the template's
        // own font.
        QCOMPARE(Obj(f.tpl(), 1, 3).font->size, 12.0);
        QCOMPARE(Obj(f.tpl(), 1, 3).font->family, f.tpl().font.family);
        QCOMPARE(Focused(), Field<QCheckBox>(f.designer, "fontBold")); // Enter moved on
        steps << f.tpl();
        Field<QCheckBox>(f.designer, "fontBold")->setFocus();
        Press(Qt::Key_Space);
        QVERIFY(Obj(f.tpl(), 1, 3).font->bold);
        steps << f.tpl();
        Field<QComboBox>(f.designer, "formatKind")->setFocus();
        // Down on a closed combo box takes the next entry and applies it at once, without opening
        // the list.
        Press(Qt::Key_Down);
        QCOMPARE(Obj(f.tpl(), 1, 3).formatKind, ReportFormatKind::Number);
        steps << f.tpl();
        Field<QLineEdit>(f.designer, "formatPattern")->setFocus();
        Type("0.00");
        QCOMPARE(Obj(f.tpl(), 1, 3).format, QString("0.00"));
        steps << f.tpl();

        // Back to the start one step at a time, and forward again.
        f.sheet()->setFocus();
        // Eleven states were kept, so ten undos run from steps[9] down to steps[0]. An edit that
        // made two undo steps, or none, would shift the comparisons that follow it, and the
        // message names the first step that differs.
        for (int i = int(steps.size()) - 2; i >= 0; --i) {
            Press(Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(f.tpl() == steps[i], qPrintable(QString("undo to step %1").arg(i)));
        }
        // Undoing back to the state that was loaded counts as unmodified again, not merely as
        // another change.
        QVERIFY(!f.doc()->isModified());
        for (int i = 1; i < steps.size(); ++i) {
            Press(Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(f.tpl() == steps[i], qPrintable(QString("redo to step %1").arg(i)));
        }

        Press(Qt::Key_S, Qt::ControlModifier);
        // Saving makes the redone state the clean one, so closing below has nothing to ask about.
        QVERIFY(!f.doc()->isModified());
        QVERIFY(f.home.infos.isEmpty());
        QCOMPARE(ReportTemplate::loadFile(f.path), steps.last());
        f.designer->close();
        QVERIFY(f.home.questions.isEmpty()); // nothing unsaved
    }

    void bandHeightDraggedAndBandsAddedOncePerKind()
    {
        DesignerFixture f;
        // Takes hold of the lower edge of the 20 mm header and pulls it to 27.3, which the grid
        // rounds to 27. The panel field must follow the mouse.
        f.drag(f.at(0, {50, 20}), f.at(0, {50, 27.3}));
        QCOMPARE(f.tpl().bands[0].height, 27.0);
        QCOMPARE(f.doc()->currentBand(), 0);
        QCOMPARE(Field<QDoubleSpinBox>(f.designer, "bandHeight")->value(), 27.0);

        // The group pair comes in together, in print order around the master band.
        QCOMPARE(f.doc()->addBand(ReportBandKind::GroupFooter), 3);
        // addBand returned 3, the final place of the footer that was asked for, counted after the
        // header of the pair had gone in as well.
        QList<ReportBandKind> kinds;
        for (const ReportBand &b : f.tpl().bands)
            kinds << b.kind;
        QCOMPARE(kinds, QList<ReportBandKind>({ReportBandKind::PageHeader, ReportBandKind::GroupHeader,
                                               ReportBandKind::MasterData, ReportBandKind::GroupFooter}));
        // A result of -1 means refused, because the template already has a band of that kind.
        QCOMPARE(f.doc()->addBand(ReportBandKind::GroupHeader), -1);
        QCOMPARE(f.doc()->addBand(ReportBandKind::MasterData), -1);
        // Removing the group header takes its footer along, so four bands become two. One undo
        // brings both back.
        f.doc()->removeBand(1);
        QCOMPARE(f.tpl().bands.size(), 2);
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.tpl().bands.size(), 4);
    }

    // At 200 %: a line drawn from the tool bar, its end dragged, its width typed; a rectangle.
    void lineAndRectangleZoomed()
    {
        DesignerFixture f;
        auto *zoom = Field<QComboBox>(f.designer, "zoom");
        zoom->setFocus();
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        QCOMPARE(f.sheet()->zoom(), 2.0);
        // At 96 pixels to the inch of 25.4 mm, one millimetre is about 3.78 pixels, and at double
        // size about 7.56. The millimetres in the rest of this test are converted through this
        // scale.
        QCOMPARE(f.sheet()->pixelsPerMm(), 2 * 96 / 25.4);

        Trigger(f.designer, "toolLine");
        // Rounded to (140, 3), the line starts out level and 30 mm long, hence its end at (170,
        // 3).
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(0, {140.4, 3.3}));
        QCOMPARE(Obj(f.tpl(), 0, 3).kind, ReportObject::Kind::Line);
        QCOMPARE(Obj(f.tpl(), 0, 3).name, QString("Line2")); // Line1 is in the master band
        QCOMPARE(Obj(f.tpl(), 0, 3).p1, QPointF(140, 3));
        QCOMPARE(Obj(f.tpl(), 0, 3).p2, QPointF(170, 3));
        f.drag(f.at(0, {170, 3}), f.at(0, {165.2, 15.9}));
        // The end goes to the nearest grid point, 165.2 to 165 and 15.9 to 16, and the line may
        // become slanted.
        QCOMPARE(Obj(f.tpl(), 0, 3).p2, QPointF(165, 16));
        Retype(Field<QDoubleSpinBox>(f.designer, "lineWidth"), "0.5");
        QCOMPARE(Obj(f.tpl(), 0, 3).lineWidth, 0.5);

        Trigger(f.designer, "toolRect");
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {150, 1}));
        QCOMPARE(Obj(f.tpl(), 1, 3).kind, ReportObject::Kind::Rect);
        // The rectangle keeps its default height of 10 mm although it starts at 1 mm in a band 8
        // mm high, so an inserted object is not cut to its band.
        QCOMPARE(Obj(f.tpl(), 1, 3).rect, QRectF(150, 1, 30, 10));
        // The top-left handle pulled in.
        f.drag(f.at(1, {150, 1}), f.at(1, {160, 3}));
        // The bottom right corner stays at (180, 11). With the top left at (160, 3), that leaves
        // 20 by 8 mm.
        QCOMPARE(Obj(f.tpl(), 1, 3).rect, QRectF(160, 3, 20, 8));
    }

    void objectDraggedIntoAnotherBand()
    {
        DesignerFixture f;
        // The bill code (0, 12) of the header dropped 2 mm into the master band.
        const double into = f.doc()->bandRect(1).top() - f.doc()->bandRect(0).top() - 12 + 2;
        // The object is held 2 mm below its top, at y 14. With the master band D mm below the
        // header, into is D - 10, so the top moves from 12 to D + 2 in header terms, which is 2 mm
        // inside the master band.
        f.drag(f.at(0, {5, 14}), f.at(0, {5, 14 + into}));
        // The object changes lists: the header goes from three objects to two and the master band
        // from three to four, with the selection following to the new place.
        QCOMPARE(f.tpl().bands[0].objects.size(), 2);
        QCOMPARE(f.tpl().bands[1].objects.size(), 4);
        QCOMPARE(Obj(f.tpl(), 1, 3).name, QString("BillCode"));
        QCOMPARE(Obj(f.tpl(), 1, 3).rect, QRectF(0, 2, 60, 5));
        QCOMPARE(f.doc()->selection(), QList<ReportObjectRef>({{1, 3}}));
        Press(Qt::Key_Z, Qt::ControlModifier); // one step
        QCOMPARE(f.tpl(), OrderTemplate());
    }

    void pageSetupSaved()
    {
        DesignerFixture f;
        // A click beside the bands selects the page.
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.sheet()->toPixel({5, 200}).toPoint());
        // A current band of -1 stands for the page itself, and the panel then shows the paper
        // fields.
        QCOMPARE(f.doc()->currentBand(), -1);
        auto *paper = Field<QComboBox>(f.designer, "paper");
        QVERIFY(paper->isVisibleTo(f.designer));
        paper->setFocus();
        Press(Qt::Key_Down); // A5
        // Choosing a paper also sets its measures, here 148 by 210 mm.
        QCOMPARE(f.tpl().page.paper, ReportPaper::A5);
        QCOMPARE(f.tpl().page.width, 148.0);
        QCOMPARE(Field<QDoubleSpinBox>(f.designer, "pageHeight")->value(), 210.0);
        Retype(Field<QDoubleSpinBox>(f.designer, "pageWidth"), "241");
        Retype(Field<QDoubleSpinBox>(f.designer, "pageHeight"), "140");
        // Typing a measure of one's own turns the paper into Custom. The combo box index is
        // compared with the enum value, so the list must keep the order of ReportPaper.
        QCOMPARE(f.tpl().page.paper, ReportPaper::Custom);
        QCOMPARE(paper->currentIndex(), int(ReportPaper::Custom));
        Field<QComboBox>(f.designer, "orientation")->setFocus();
        Press(Qt::Key_Down);
        Retype(Field<QDoubleSpinBox>(f.designer, "marginLeft"), "15");
        Retype(Field<QDoubleSpinBox>(f.designer, "marginTop"), "5.5");
        QVERIFY(f.designer->save());
        const ReportPage page = ReportTemplate::loadFile(f.path).page;
        QCOMPARE(page.paper, ReportPaper::Custom);
        // Landscape is stored as a flag beside the measures. Width and height stay as typed, 241
        // and 140, and are not swapped.
        QCOMPARE(QSizeF(page.width, page.height), QSizeF(241, 140));
        QVERIFY(page.landscape);
        QCOMPARE(page.marginLeft, 15.0);
        QCOMPARE(page.marginTop, 5.5);
        // This margin was not typed, so it must come through the save with its old value.
        QCOMPARE(page.marginRight, 10.0);
    }

    // Tab walks the band's objects round; a copy pasted gets a name of its own; a name taken
    // is refused.
    void tabCopyPasteAndNames()
    {
        DesignerFixture f;
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {10, 3}));
        QCOMPARE(f.doc()->current(), ReportObjectRef({1, 0}));
        // Tab follows the order in the band's list and includes the line. After the last object,
        // index 2, it comes round to 0 instead of passing the focus to another control.
        Press(Qt::Key_Tab);
        QCOMPARE(f.doc()->current(), ReportObjectRef({1, 1}));
        Press(Qt::Key_Tab);
        QCOMPARE(f.doc()->current(), ReportObjectRef({1, 2}));
        Press(Qt::Key_Tab);
        QCOMPARE(f.doc()->current(), ReportObjectRef({1, 0}));
        // Qt reports Shift+Tab as Key_Backtab, which is why the key is not Key_Tab with a
        // modifier.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.doc()->current(), ReportObjectRef({1, 2}));
        QVERIFY(f.sheet()->hasFocus());

        // Shift+click adds the amount; both copied and pasted twice.
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {10, 3}));
        QTest::mouseClick(f.sheet(), Qt::LeftButton, Qt::ShiftModifier, f.at(1, {100, 3}));
        QCOMPARE(f.doc()->selection().size(), 2);
        Press(Qt::Key_C, Qt::ControlModifier);
        Press(Qt::Key_V, Qt::ControlModifier);
        Press(Qt::Key_V, Qt::ControlModifier);
        QStringList names;
        for (const ReportObject &o : f.tpl().bands[1].objects)
            names << o.name;
        // Both pastes come from one copy, and each pasted object takes the next free number for
        // its base name.
        QCOMPARE(names, QStringList({"Goods", "Amount", "Line1", "Goods1", "Amount1", "Goods2", "Amount2"}));
        // In the band it was copied from, the first paste is set off by 2 mm both ways, so the
        // copy does not hide its original.
        QCOMPARE(Obj(f.tpl(), 1, 3).rect.topLeft(), QPointF(2, 2));
        QCOMPARE(Obj(f.tpl(), 1, 4).format, QString("#,##0.00"));
        QCOMPARE(f.doc()->selection(), QList<ReportObjectRef>({{1, 5}, {1, 6}}));
        // Into another band (its caption clicked) they keep their place.
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(0, {100, -2}));
        // The y of -2 lies above the band's area, on its caption. That makes the band current and
        // leaves no object selected, so the next paste goes into the header.
        QCOMPARE(f.doc()->currentBand(), 0);
        QVERIFY(f.doc()->selection().isEmpty());
        Press(Qt::Key_V, Qt::ControlModifier);
        // Names are unique across the template and not just within a band, so numbering goes on to
        // Goods3. The amount lands at (80, 0), exactly its place in the master band.
        QCOMPARE(Obj(f.tpl(), 0, 3).name, QString("Goods3"));
        QCOMPARE(Obj(f.tpl(), 0, 4).rect.topLeft(), QPointF(80, 0));
        // Takes the paste away again, so the header is back to its three texts for the frame.
        Press(Qt::Key_Z, Qt::ControlModifier);

        // A frame over the header picks its three texts; Delete removes them.
        f.drag(f.at(0, {150, 1}), f.at(0, {0.5, 19}));
        // The frame starts on an empty spot, as a press on an object would drag that object. It
        // ends at x 0.5 while the title and the bill code begin at 0, so touching an object is
        // enough, and the hidden one counts too.
        QCOMPARE(f.doc()->selection().size(), 3);
        f.sheet()->setFocus();
        Press(Qt::Key_Delete);
        QVERIFY(f.tpl().bands[0].objects.isEmpty());
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.tpl().bands[0].objects.size(), 3);

        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {1, 1})); // beside the copies
        // Names are compared without regard to case, so "amount" clashes with Amount. The object
        // and the field keep the old name, and one message is shown.
        Retype(Field<QLineEdit>(f.designer, "objectName"), "amount");
        QCOMPARE(Obj(f.tpl(), 1, 0).name, QString("Goods"));
        QCOMPARE(Field<QLineEdit>(f.designer, "objectName")->text(), QString("Goods"));
        QCOMPARE(f.home.infos.size(), 1);
        Retype(Field<QLineEdit>(f.designer, "objectName"), "GoodsName");
        QCOMPARE(Obj(f.tpl(), 1, 0).name, QString("GoodsName"));
    }

    // What the file holds and this designer does not know stays, and a save without a change
    // writes the same bytes.
    void unchangedSaveKeepsContent()
    {
        // Adds content the designer does not know in four places: a key at the top, an object
        // type, a key on a known object and a band type.
        QJsonObject root = QJsonDocument::fromJson(OrderTemplate().toJson()).object();
        root.insert("script", "begin end.");
        QJsonArray bands = root.value("bands").toArray();
        QJsonObject master = bands[1].toObject();
        QJsonArray objects = master.value("objects").toArray();
        objects.append(QJsonObject{{"type", "chart"}, {"name", "Chart1"}, {"x", 1}});
        QJsonObject goods = objects[0].toObject();
        goods.insert("hint", "from a newer version");
        // Values taken out of Qt's JSON containers are copies. Each changed piece has to be put
        // back into its parent, from the object up to the root, or the file would lack the change.
        objects[0] = goods;
        master.insert("objects", objects);
        bands[1] = master;
        bands.append(QJsonObject{{"type", "overlay"}, {"height", 5}});
        root.insert("bands", bands);
        // The save is compared byte for byte, so the test must write the same indented layout that
        // the designer writes.
        const QByteArray original = QJsonDocument(root).toJson(QJsonDocument::Indented);

        DesignerFixture f;
        QFile file(f.path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original);
        file.close();
        // The fixture has already opened the plain order. Only opening again reads the file
        // written here, which had to be closed first so that its content is complete.
        f.open();
        QVERIFY(!f.doc()->isModified());
        Press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.fileBytes(), original);

        // Copying an object keeps its unknown keys; the unknown kind is not selectable.
        f.doc()->select({{1, 0}});
        f.doc()->copySelection();
        f.doc()->paste();
        // The unknown chart keeps its place in the list as index 3, so the pasted copy of Goods is
        // index 4.
        QCOMPARE(Obj(f.tpl(), 1, 4).extra.value("hint").toString(), QString("from a newer version"));
    }

    // Makes the folder unwritable, so that a save which builds a new file there cannot succeed,
    // and checks that the old file and the unsaved changes both survive.
    void failedSaveKeepsOldFile()
    {
        DesignerFixture f;
        const QByteArray before = f.fileBytes();
        const QString dir = f.home.path();
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup);
        bool immutable = false;
        // Permission bits do not stop root, so a trial file shows whether the folder really
        // refuses writing.
        if (QFile probe(dir + "/probe"); probe.open(QIODevice::WriteOnly)) {
            // The owner may write anyway (root): make the folder immutable instead.
            probe.close();
            probe.remove();
            // chattr must end with exit code 0 to count. QProcess::execute gives a negative value
            // when the program cannot be started, which leads to the skip as well.
            immutable = QProcess::execute("chattr", {"+i", dir}) == 0;
            if (!immutable) {
                // QSKIP leaves the test at once, so the rights are restored first. Otherwise the
                // temporary folder could not be cleared away.
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("no folder here can be made unwritable");
            }
        }
        // Gives the document a change to save. Its survival is checked below through isModified.
        f.doc()->insertObject(0, ReportObject::Kind::Rect, {1, 1});
        Press(Qt::Key_S, Qt::ControlModifier);
        // The folder is made writable again before the checks, since a failing one returns from
        // the test immediately. The immutable flag goes first because it blocks a change of
        // permissions too.
        if (immutable)
            QProcess::execute("chattr", {"-i", dir});
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(f.fileBytes(), before);
        QVERIFY(f.doc()->isModified());
        QCOMPARE(f.home.infos.size(), 1);
        QVERIFY(f.home.infos[0].startsWith("模板保存失败，原文件未改动。\n原因："));
        // Something must follow the heading, namely the reason for the failure. A bare heading
        // would pass the check above but not this one.
        QVERIFY(f.home.infos[0].size() > QString("模板保存失败，原文件未改动。\n原因：").size());
        QCOMPARE(f.designer->statusText(), f.home.infos[0]);
    }

    // The panes by keys alone: F6 from the sheet to the property panel, Tab round its fields
    // (a value typed there), Shift+F6 back to the sheet, whose keys work again; F6 goes on to
    // the field list and round; Esc from a pane returns to the sheet, and only there closes.
    void panesReachedAndLeftByKeys()
    {
        // The round of the panes is sheet, property panel, field list and sheet again, with
        // Shift+F6 going the other way.
        DesignerFixture f;
        QCOMPARE(Focused(), f.sheet());
        Press(Qt::Key_Tab);
        QCOMPARE(f.doc()->current(), ReportObjectRef({0, 0})); // Title
        Press(Qt::Key_F6);
        QCOMPARE(Focused(), Field<QLineEdit>(f.designer, "objectName"));
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), Field<QDoubleSpinBox>(f.designer, "objectX"));
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("25");
        // Enter commits the 25 and moves on to the next field, so objectY has the focus without
        // another Tab.
        Press(Qt::Key_Return);
        QCOMPARE(Obj(f.tpl(), 0, 0).rect.x(), 25.0);
        QCOMPARE(Focused(), Field<QDoubleSpinBox>(f.designer, "objectY"));
        // Round within the panel, both ways.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), Field<QLineEdit>(f.designer, "objectName"));
        // One step back from the first field goes to the last one in the panel. Which field that
        // is depends on the kind of object, so the test asks only that it lies within the panel.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *last = Focused();
        QVERIFY(f.designer->findChild<QWidget *>("properties")->isAncestorOf(last));
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), Field<QLineEdit>(f.designer, "objectName"));

        Press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(Focused(), f.sheet());
        // The arrow key proves that the sheet really has the keys again: x goes from the typed 25
        // to 26.
        Press(Qt::Key_Right);
        QCOMPARE(Obj(f.tpl(), 0, 0).rect.x(), 26.0);
        Press(Qt::Key_F6);
        Press(Qt::Key_F6);
        QCOMPARE(Focused(), Field<ReportFieldTree>(f.designer, "fields"));
        Press(Qt::Key_F6);
        QCOMPARE(Focused(), f.sheet());
        Press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(Focused(), Field<ReportFieldTree>(f.designer, "fields"));
        Press(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(Focused(), Field<QLineEdit>(f.designer, "objectName"));

        Press(Qt::Key_Escape);
        QCOMPARE(Focused(), f.sheet());
        QVERIFY(f.designer->isVisible());
        QVERIFY(f.home.questions.isEmpty());
        // The second Esc comes from the sheet and closes the window. The template was changed
        // above, so a question appears, and its answer has to be ready beforehand.
        f.home.answers = {false};
        Press(Qt::Key_Escape);
        QCOMPARE(f.home.questions, QStringList({SaveTemplateQuestion}));
        QVERIFY(!f.designer->isVisible());
    }

    // A text object's text by keys: selected by Tab, opened by F2 or Enter with the old text
    // selected, typed over (Enter is a new line of the text), ended by Ctrl+Enter or Esc back
    // on the sheet, and saved. An object without a text keeps the focus on the sheet.
    void textEditedByKeys_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("doneModifiers");
        QTest::newRow("F2, Ctrl+Enter") << int(Qt::Key_F2) << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Enter, Esc") << int(Qt::Key_Return) << int(Qt::Key_Escape) << int(Qt::NoModifier);
        // Keypad Enter is a key code of its own, Key_Enter instead of Key_Return, so handling one
        // does not cover the other.
        QTest::newRow("keypad Enter, keypad Ctrl+Enter")
            << int(Qt::Key_Enter) << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
    }
    void textEditedByKeys()
    {
        QFETCH(int, open);
        QFETCH(int, done);
        QFETCH(int, doneModifiers);
        DesignerFixture f;
        Press(Qt::Key_Tab);
        QCOMPARE(f.doc()->current(), ReportObjectRef({0, 0}));
        Press(Qt::Key(open), open == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        auto *text = Field<QPlainTextEdit>(f.designer, "objectText");
        QCOMPARE(Focused(), text);
        // The whole old text is selected on opening, so typing replaces it.
        QCOMPARE(text->textCursor().selectedText(), QString("销售订单"));
        Type("报价单");
        // In this field Enter belongs to the text and does not finish the entry, unlike in the
        // fields that hold a single line.
        Press(Qt::Key_Return);
        Type("第二行");
        QCOMPARE(Obj(f.tpl(), 0, 0).text, QString("报价单\n第二行"));
        // Esc ends the editing but does not take the typed text back, as the save below shows for
        // the row that uses it.
        Press(Qt::Key(done), Qt::KeyboardModifiers(doneModifiers));
        QCOMPARE(Focused(), f.sheet());
        QVERIFY(f.designer->isVisible());
        QCOMPARE(f.doc()->current(), ReportObjectRef({0, 0}));
        Press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReportTemplate::loadFile(f.path).bands[0].objects[0].text, QString("报价单\n第二行"));
        QVERIFY(f.home.questions.isEmpty());

        // The master band's line has no text.
        f.doc()->selectBand(1);
        // With only the band selected, going backwards starts from its last object, the line.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.doc()->object(f.doc()->current())->name, QString("Line1"));
        Press(Qt::Key(open), open == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(Focused(), f.sheet());
    }

    // No control of the window holds the keyboard: F6 leaves each, Esc from each but the
    // sheet goes back to the sheet, the window open; on every page of the panel.
    void noControlTrapsTheKeys()
    {
        // The two extra objects stand to the right of the amount, which ends at 120 mm, and get
        // the indexes 3 and 4 used in the choices below.
        ReportTemplate t = OrderTemplate();
        ReportObject code;
        code.kind = ReportObject::Kind::Barcode;
        code.name = "Barcode1";
        code.rect = {130, 0, 40, 8};
        code.text = "[frxDBDataset1.\"billcode\"]";
        ReportObject tick;
        tick.kind = ReportObject::Kind::CheckBox;
        tick.name = "Tick";
        tick.rect = {175, 0, 5, 5};
        t.bands[1].objects << code << tick;
        DesignerFixture f(t);
        // The page, a band, then each kind of object: every field shows on one of them.
        const QList<std::function<void()>> choices = {
            [&] { f.doc()->selectBand(-1); }, [&] { f.doc()->selectBand(1); },
            [&] { f.doc()->select({{1, 0}}); }, [&] { f.doc()->select({{1, 2}}); },
            [&] { f.doc()->select({{1, 3}}); }, [&] { f.doc()->select({{1, 4}}); }};
        // Records which controls were really tested, because the loop passes over those that
        // cannot take the focus at that moment.
        QSet<QWidget *> tried;
        for (const auto &choose : choices) {
            choose();
            // The children are looked up again after each choice, since the selection decides
            // which fields are visible. A widget with a focus proxy is passed over because the
            // focus would land on the proxy.
            for (QWidget *w : f.designer->findChildren<QWidget *>()) {
                if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || !w->isVisible() || !w->isEnabled())
                    continue;
                w->setFocus();
                if (Focused() != w)
                    continue;
                tried.insert(w);
                const QString name = w->objectName() + " " + w->metaObject()->className();
                Press(Qt::Key_F6);
                // The focus must leave the control altogether. Moving to a child inside it would
                // still count as being held.
                QVERIFY2(Focused() && Focused() != w && !w->isAncestorOf(Focused()), qPrintable(name));
                // Esc on the sheet closes the window, so the second half of the check is not for
                // it.
                if (w == f.sheet())
                    continue;
                w->setFocus();
                Press(Qt::Key_Escape);
                QVERIFY2(Focused() == f.sheet(), qPrintable(name));
                QVERIFY2(f.designer->isVisible(), qPrintable(name));
            }
        }
        // Guards against a loop that skips too much: at least these controls, taken from the
        // different pages and panes, must have been reached.
        for (const char *name : {"objectText", "barcodeData", "checkExpression", "paper", "bandHeight", "zoom", "fields"})
            QVERIFY2(tried.contains(Field<QWidget>(f.designer, name)), name);
        // F2 on the bar code and the check box: their texts.
        f.sheet()->setFocus();
        f.doc()->select({{1, 3}});
        Press(Qt::Key_F2);
        QCOMPARE(Focused(), Field<QLineEdit>(f.designer, "barcodeData"));
        // F2 works from the sheet, so the focus has to return there before the next object is
        // tried.
        Press(Qt::Key_Escape);
        f.doc()->select({{1, 4}});
        Press(Qt::Key_F2);
        QCOMPARE(Focused(), Field<QLineEdit>(f.designer, "checkExpression"));
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("byEsc"); // else the window's close button
        QTest::newRow("Esc, no: closed, file as it was") << false << true;
        QTest::newRow("Esc, yes: saved and closed") << true << true;
        QTest::newRow("close, no") << false << false;
        QTest::newRow("close, yes") << true << false;
    }
    void closingWithChangesAsks()
    {
        QFETCH(bool, answer);
        QFETCH(bool, byEsc);
        DesignerFixture f;
        const QByteArray before = f.fileBytes();
        // Selects the title and deletes it, which gives the document an unsaved change.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Delete);
        const ReportTemplate edited = f.tpl();
        f.home.answers = {answer};
        if (byEsc)
            Press(Qt::Key_Escape);
        else
            QVERIFY(f.designer->close());
        // Either way of closing asks once, and the window closes whichever answer is given.
        QCOMPARE(f.home.questions, QStringList({SaveTemplateQuestion}));
        QVERIFY(!f.designer->isVisible());
        // After a yes the file is read back and compared as a template. After a no it must still
        // have the very bytes it had before.
        if (answer)
            QCOMPARE(ReportTemplate::loadFile(f.path), edited);
        else
            QCOMPARE(f.fileBytes(), before);
    }

    // A file that does not load opens as a new template and is left alone until a save.
    void newTemplateDefaults()
    {
        DesignerFixture f;
        QFile file(f.path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This is XML and not JSON, so loading fails and the designer starts with its defaults.
        file.write("<?xml version=\"1.0\"?><Report/>");
        file.close();
        f.open();
        QCOMPARE(f.tpl().page.paper, ReportPaper::A4);
        QVERIFY(!f.tpl().page.landscape);
        QCOMPARE(QSizeF(f.tpl().page.width, f.tpl().page.height), QSizeF(210, 297));
        for (double m : {f.tpl().page.marginLeft, f.tpl().page.marginTop, f.tpl().page.marginRight,
                         f.tpl().page.marginBottom})
            QCOMPARE(m, 10.0);
        QCOMPARE(f.tpl().font.family, QString("Arial"));
        QVERIFY(f.tpl().bands.isEmpty());
        QVERIFY(f.designer->statusText().contains("新模板"));
        // The status line carries the loader's own reason, obtained here by loading the same file
        // once more.
        QVERIFY(f.designer->statusText().contains(ReportTemplate::loadFile(f.path).loadError()));
        // The defaults that replace an unreadable file do not count as a change, so closing asks
        // nothing and the file is untouched.
        Press(Qt::Key_Escape);
        QVERIFY(f.home.questions.isEmpty());
        QCOMPARE(f.fileBytes(), QByteArray("<?xml version=\"1.0\"?><Report/>"));

        f.open();
        // Once there is a real change, a save replaces the unreadable file with a template that
        // loads.
        f.doc()->addBand(ReportBandKind::MasterData);
        QVERIFY(f.designer->save());
        const ReportTemplate saved = ReportTemplate::loadFile(f.path);
        QVERIFY(saved.loaded());
        QCOMPARE(saved.font.family, QString("Arial"));
        QCOMPARE(saved.bands.size(), 1);
    }

    // Objects are painted with their source text; a hidden one is dimmed.
    void hiddenObjectDimmed()
    {
        DesignerFixture f;
        const QImage sheet = f.sheet()->grab().toImage();
        // Gives the darkest grey, from 0 for black to 255 for white, within a rectangle of sheet
        // millimetres. Two pixels are taken off each side to keep edges and neighbours out. Pixels
        // of the picture are read at sheet coordinates, which assumes a device pixel ratio of 1.
        auto darkest = [&](const QRectF &mm) {
            const QRect r = QRectF(f.sheet()->toPixel(mm.topLeft()), f.sheet()->toPixel(mm.bottomRight()))
                                .toRect()
                                .adjusted(2, 2, -2, -2);
            // Starts at white, so a rectangle without pixels yields 255 and fails both checks
            // instead of passing by accident.
            int least = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    least = std::min(least, qGray(sheet.pixel(x, y)));
            return least;
        };
        // Band positions are relative, so the header's origin is added before the rectangles of
        // BillCode and Memo are measured.
        const QPointF header = f.doc()->bandOrigin(0);
        const int shown = darkest(QRectF(header + QPointF(0, 12), QSizeF(60, 5)));
        const int hidden = darkest(QRectF(header + QPointF(70, 12), QSizeF(60, 5)));
        QVERIFY2(shown < 60, qPrintable(QString::number(shown)));
        // Drawn (darker than the grid's lines), but faint.
        QVERIFY2(hidden > 120 && hidden < 200, qPrintable(QString::number(hidden)));
    }

    // The field tree by keyboard: Ctrl+D reaches it, the arrows walk it, Enter puts the entry
    // into the selected text at the caret; with only a band selected the entry gets a text
    // object of its own at a free place; a drop onto a band makes one where it lands.
    void fieldTreeInsertsReferences()
    {
        DesignerFixture f;
        auto *tree = Field<ReportFieldTree>(f.designer, "fields");
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {10, 3})); // Goods
        QCOMPARE(f.doc()->current(), (ReportObjectRef{1, 0}));
        Press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(Focused(), tree);
        // The tree starts on the heading of the first data set, so one step down is its first
        // field.
        Press(Qt::Key_Down);
        QCOMPARE(tree->currentReference(), QString("[frxDBDataset1.\"billcode\"]"));
        Press(Qt::Key_Return);
        // The caret of a text that has not been edited stands at its end, so the entry is added
        // after the existing reference. The focus remains in the tree for the next one.
        QCOMPARE(Obj(f.tpl(), 1, 0).text, QString("[frxDBDataset2.\"goodsname\"][frxDBDataset1.\"billcode\"]"));
        QCOMPARE(Focused(), tree);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return); // after the first, where the caret stands
        QCOMPARE(Obj(f.tpl(), 1, 0).text,
                 QString("[frxDBDataset2.\"goodsname\"][frxDBDataset1.\"billcode\"][frxDBDataset1.\"remark\"]"));

        // Headings open and close; the system values and functions are entries too.
        Press(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QString("frxDBDataset2"));
        QVERIFY(tree->currentReference().isEmpty());
        // On a heading, Enter folds the branch and inserts nothing. Its fields are then passed
        // over, so the next Down goes straight to the system values.
        Press(Qt::Key_Return);
        QVERIFY(!tree->currentItem()->isExpanded());
        Press(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QString("系统变量"));
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        QCOMPARE(tree->currentReference(), QString("[Pages]"));

        // Only the page header's band: a new object right of the title, the only free place.
        f.doc()->selectBand(0);
        const int before = int(f.tpl().bands[0].objects.size());
        Press(Qt::Key_Return);
        QCOMPARE(f.tpl().bands[0].objects.size(), before + 1);
        const ReportObject &added = f.tpl().bands[0].objects.last();
        QCOMPARE(added.text, QString("[Pages]"));
        // The title reaches to 120 mm, so the new text of 30 by 5 mm begins exactly there, at the
        // top of the band.
        QCOMPARE(added.rect, QRectF(120, 0, 30, 5));
        QCOMPARE(f.doc()->current(), (ReportObjectRef{0, before}));
        Press(Qt::Key_Z, Qt::ControlModifier); // one step
        QCOMPARE(f.tpl().bands[0].objects.size(), before);

        // A function entry: declaration, category above it, description beside it.
        const QList<QTreeWidgetItem *> found = tree->findItems("function AmtToCN(dAmt: Double): String;",
                                                              Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->parent()->text(0), QString("小写金额转大写"));
        QCOMPARE(found[0]->text(1), QString("小写金额转大写的函数"));
        // A function is inserted with empty brackets, leaving the operator to fill in the
        // arguments.
        QCOMPARE(found[0]->data(0, ReportFieldTree::ReferenceRole).toString(), QString("[AmtToCN()]"));
        // These built-in functions are listed although the sources of the fixture name only
        // AmtToCN.
        for (const char *name : {"SUM", "COUNT", "IIF"})
            QVERIFY(!tree->findItems(QString("function %1").arg(name), Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty());

        // Dropped onto the lines' band at 150 x 1 mm.
        QMimeData mime;
        // The events are built by hand and sent straight to the sheet, so no real drag with its
        // own event loop is needed. They hold just a pointer to the mime data, which must
        // therefore outlive both.
        mime.setData(ReportReferenceMimeType, QByteArray("[frxDBDataset2.\"amount\"]"));
        const QPointF where = f.at(1, {150.2, 1.1});
        QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.sheet(), &enter);
        // In a real drag the drop arrives only after the enter event has been accepted, so this is
        // checked first.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(where, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.sheet(), &drop);
        QCOMPARE(f.tpl().bands[1].objects.last().text, QString("[frxDBDataset2.\"amount\"]"));
        QCOMPARE(f.tpl().bands[1].objects.last().rect.topLeft(), QPointF(150, 1));
    }

    // "Title" goes into a report title band made for it, once; the name stays unique.
    void titleObjectOnce()
    {
        ReportTemplate t = OrderTemplate();
        // Takes the order's own title away so that the name is free for the first use of the
        // command.
        t.bands[0].objects.removeFirst();
        DesignerFixture f(t);
        Trigger(f.designer, "addTitle");
        // The new band comes first, which moves the page header to index 1.
        QCOMPARE(f.tpl().bands[0].kind, ReportBandKind::ReportTitle);
        const ReportObject &title = Obj(f.tpl(), 0, 0);
        QCOMPARE(title.name, QString("Title"));
        // An A4 page of 210 mm with margins of 10 mm on both sides leaves these 190 mm, so the
        // title fills the printable width.
        QCOMPARE(title.rect, QRectF(0, 0, 190, 10));
        QCOMPARE(title.hAlign, ReportHAlign::Center);
        Trigger(f.designer, "addTitle");
        QCOMPARE(f.home.infos, QStringList{"模板中已有名为“Title”的对象！"});
        // Object {1, 0} is now BillCode, the first one left in the page header. Renaming it is
        // refused although the case differs.
        QVERIFY(!f.doc()->renameObject({1, 0}, "title"));
        int titles = 0;
        for (const ReportBand &b : f.tpl().bands)
            for (const ReportObject &o : b.objects)
                titles += o.name.compare("Title", Qt::CaseInsensitive) == 0;
        QCOMPARE(titles, 1);
        QVERIFY(f.designer->save());
        QCOMPARE(ReportTemplate::loadFile(f.path), f.tpl());
    }

    // References the sources lack are listed once each after the save, which still happens.
    void saveWarnsOfUnknownReferences()
    {
        ReportTemplate t = OrderTemplate();
        // The text mixes good and bad references. The misspelt field occurs twice but is reported
        // once, amttocn passes because case is ignored, system values and built-in functions are
        // known, and the bracket left open at the end is not read as a reference.
        t.bands[1].objects.append(TextObject(
            "Check", {0, 0, 80, 5},
            "[frxDBDataset1.\"bilcode\"] [AmtToCM(1)] [amttocn(1)] [frxDBDataset3.x] [SUM(frxDBDataset2.amount)] "
            "[IIF(Page > 1, Date, Time)] [COUNT()] [Line] [Pages] [frxDBDataset1.bilcode] [not (parsed"));
        ReportObject tick;
        tick.kind = ReportObject::Kind::CheckBox;
        tick.name = "Tick";
        // The expression of a check box is searched like a text.
        tick.text = "[NumToCN(frxDBDataset2.qty) = 1]";
        t.bands[1].objects.append(tick);
        // The data set a band is bound to is checked too, even when the band has no objects.
        t.bands.append(Band(ReportBandKind::DetailData, 5, {}, "frxDBDataset9"));
        const QStringList expected = {"未知字段：frxDBDataset1.bilcode", "未知函数：AmtToCM",
                                      "未知数据集：frxDBDataset3", "未知函数：NumToCN",
                                      "未知数据集：frxDBDataset9"};
        QCOMPARE(UnknownReportReferences(t, DesignerFixture::sources()), expected);
        // Without sources there is nothing to compare with, so no reference is reported.
        QVERIFY(UnknownReportReferences(t, {}).isEmpty());
        QVERIFY(UnknownReportReferences(OrderTemplate(), DesignerFixture::sources()).isEmpty());

        DesignerFixture f(t);
        f.doc()->select({{1, 0}});
        // Nudges an object to give the save a change to write. The warning must not hold it back.
        Press(Qt::Key_Right);
        Press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!f.doc()->isModified());
        QCOMPARE(ReportTemplate::loadFile(f.path), f.tpl());
        QCOMPARE(f.home.infos.size(), 1);
        QVERIFY2(f.home.infos[0].endsWith(expected.join('\n')), qPrintable(f.home.infos[0]));
    }

    // The preview with empty data sets, and with each field showing its own name.
    void previewEmptyAndSample()
    {
        DesignerFixture f;
        QList<PreparedReport> shown;
        // Takes the place of the real output and copies the report, so it can be examined after
        // the call. The lambda refers to the local list, so the hooks are reset before the first
        // check, which could leave the test early.
        ReportOutput::hooks().output = [&shown](const ReportOutputRequest &r) {
            if (r.kind == ReportOutputKind::Preview)
                shown.append(*r.report);
            return true;
        };
        Press(Qt::Key_P, Qt::ControlModifier);
        Trigger(f.designer, "previewSample");
        ReportOutput::resetHooks();
        QCOMPARE(shown.size(), 2);
        // An empty data set leaves the fixed label and an empty field. The master band has no rows
        // and so does not print.
        QCOMPARE(TextsNamed(shown[0].pages[0], "BillCode"), QStringList{"单号："});
        QVERIFY(TextsNamed(shown[0].pages[0], "Goods").isEmpty());
        // In the sample each field prints its own name, and the master band appears with one row.
        QCOMPARE(TextsNamed(shown[1].pages[0], "BillCode"), QStringList{"单号：billcode"});
        QCOMPARE(TextsNamed(shown[1].pages[0], "Goods"), QStringList{"goodsname"});
        QVERIFY(!f.doc()->isModified());
    }

    // Picture (from a file chosen through the prompt, kept in the template), check box, rich
    // text and bar code: each inserted by its tool, set in the panel by keyboard, saved and
    // read back equal, then printed.
    void outputObjectsInsertedSetSavedAndPrinted()
    {
        DesignerFixture f;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        const QString png = f.home.file("logo.png");
        QVERIFY(logo.save(png));
        // The answer for the file prompt has to be set before the button is clicked.
        f.home.fileAnswer = png;
        // Chooses a tool, clicks it into place and returns the new object, which is current after
        // the insertion. The result is a band and an index, and it stays valid because later
        // insertions are added at the end.
        const auto insert = [&](const char *tool, int band, QPointF mm) {
            Trigger(f.designer, tool);
            QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(band, mm));
            return f.doc()->current();
        };

        const ReportObjectRef picture = insert("toolPicture", 0, {150, 0});
        Field<QPushButton>(f.designer, "loadPicture")->click();
        Field<QComboBox>(f.designer, "pictureFit")->setFocus();
        Press(Qt::Key_Down);
        QCOMPARE(Field<QLabel>(f.designer, "pictureInfo")->text(), QString("40 × 20 像素"));

        const ReportObjectRef tick = insert("toolCheckBox", 1, {125, 1});
        // The panel swaps its fields with the kind of object: a check box has an expression and no
        // text field.
        QVERIFY(!Field<QWidget>(f.designer, "objectText")->isVisibleTo(f.designer));
        Retype(Field<QLineEdit>(f.designer, "checkExpression"), "frxDBDataset2.\"amount\" > 0");

        const ReportObjectRef rich = insert("toolRichText", 0, {0, 0});
        Field<QPlainTextEdit>(f.designer, "objectText")->setFocus();
        Type("<b>No.</b> [frxDBDataset1.\"billcode\"]");

        const ReportObjectRef code = insert("toolBarcode", 1, {135, 1});
        Field<QComboBox>(f.designer, "barcodeKind")->setFocus();
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Retype(Field<QLineEdit>(f.designer, "barcodeData"), "[frxDBDataset1.\"billcode\"]");
        Field<QCheckBox>(f.designer, "barcodeText")->setFocus();
        // The text under the code is on by default, so Space switches it off.
        Press(Qt::Key_Space);

        // These pointers are taken after the last insertion, since a growing list may move the
        // objects they point to.
        const ReportObject *p = f.doc()->object(picture), *t = f.doc()->object(tick),
                           *r = f.doc()->object(rich), *b = f.doc()->object(code);
        QCOMPARE(p->kind, ReportObject::Kind::Picture);
        QFile file(png);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The template keeps the bytes of the file as they are, not a picture encoded anew.
        QCOMPARE(p->imageData, file.readAll());
        QCOMPARE(p->pictureFit, ReportPictureFit::Center);
        QCOMPARE(t->kind, ReportObject::Kind::CheckBox);
        QCOMPARE(t->text, QString("frxDBDataset2.\"amount\" > 0"));
        QCOMPARE(r->kind, ReportObject::Kind::RichText);
        QCOMPARE(r->text, QString("<b>No.</b> [frxDBDataset1.\"billcode\"]"));
        QCOMPARE(b->kind, ReportObject::Kind::Barcode);
        QCOMPARE(b->barcodeKind, ReportBarcodeKind::Code39);
        QCOMPARE(b->text, QString("[frxDBDataset1.\"billcode\"]"));
        QVERIFY(!b->barcodeText);
        // The first object of each kind gets number 1 after a prefix for its kind.
        QCOMPARE(QStringList({p->name, t->name, r->name, b->name}),
                 (QStringList{"Picture1", "CheckBox1", "Rich1", "Barcode1"}));

        QVERIFY(f.designer->save());
        QVERIFY(f.home.infos.isEmpty());
        const ReportTemplate saved = ReportTemplate::loadFile(f.path);
        QCOMPARE(saved, f.tpl());

        MemTable master, lines;
        // One row in each table is enough: the bill code feeds the rich text and the bar code, and
        // the amount feeds the check box.
        FillTable(master, {{"billcode", MemFieldType::Text}, {"remark", MemFieldType::Text}}, {{"XS001", "备注"}});
        FillTable(lines, {{"goodsname", MemFieldType::Text}, {"amount", MemFieldType::Double}}, {{"写真", 5.0}});
        ReportEngine engine;
        engine.setTemplate(saved);
        engine.setDataSet("frxDBDataset1", &master);
        engine.setDataSet("frxDBDataset2", &lines);
        engine.prepare();
        // value(0) gives an empty page when nothing was prepared, so the checks below fail in the
        // ordinary way instead of reading past the list.
        const PreparedPage &page = engine.prepared().pages.value(0);
        QCOMPARE(ItemsNamed(page, "Picture1").value(0).image.size(), QSize(40, 20));
        // The amount of 5.0 makes the expression "> 0" true.
        QVERIFY(ItemsNamed(page, "CheckBox1").value(0).checked);
        // The field is filled in while the bold markup stays part of the prepared text.
        QCOMPARE(TextsNamed(page, "Rich1"), QStringList{"<b>No.</b> XS001"});
        QCOMPARE(TextsNamed(page, "Barcode1"), QStringList{"XS001"});
        // XS001 consists of capitals and digits, which Code 39 can encode.
        QVERIFY(ItemsNamed(page, "Barcode1").value(0).barcode.valid);
    }

    // The designer with the order open, the amount selected: written to a picture when
    // REPORT_DESIGNER_SHOT names a file.
    void screenshot()
    {
        // An ordinary run does not set this variable and skips the test before a window is opened.
        const QString out = qEnvironmentVariable("REPORT_DESIGNER_SHOT");
        if (out.isEmpty())
            QSKIP("REPORT_DESIGNER_SHOT not set");
        DesignerFixture f;
        QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, f.at(1, {100, 3}));
        QCoreApplication::processEvents(); // the labels' new sizes laid out
        // QPixmap picks the image format from the file name's suffix, and an unknown suffix or a
        // path that cannot be written makes the check fail.
        QVERIFY(f.designer->grab().save(out));
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
