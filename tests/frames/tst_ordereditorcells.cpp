// The sales and the outsourcing editors driven by the keyboard while a cell editor is open:
// every command takes the typed value first (or stops on a refused one), a save writes exactly
// what it checked, a second Save while one is under way does nothing, and a line without a
// discount of its own is a line without discount.
#include "OutFixture.h"

#include "platform/Prompts.h"
#include "platform/grid/GridModel.h"
#include "frames/OrderSave.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/DataAccess.h"
#include "shared/TextHelpers.h"
#include "shared/Workers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeView>

namespace {

struct Kind
{
    QString master, lines, key;
    int existingId;
    QString newRight, auditRight;
};

Kind KindOf(int kind)
{
    if (kind == 0)
        return {u"ss_sale"_s, u"ss_saledetail"_s, u"saleid"_s, FixtureOrderId, u"0101403"_s, u"0101408"_s};
    return {u"ot_out"_s, u"ot_outdetail"_s, u"outid"_s, FixtureOutId, u"0101603"_s, u"0101608"_s};
}

// A new order of the kind with its party picked, settled.
TOrderEditor *OpenNewOrder(int kind)
{
    TOrderEditor *e = nullptr;
    if (kind == 0) {
        auto *sales = new TFrm_SS_SaleInfo1;
        sales->resize(1000, 600);
        sales->LoadBill();
        e = ShowAndSettle(sales);
    } else {
        e = OpenOutEditor();
    }
    if (!e)
        return nullptr;
    e->CheckBox1->setChecked(false);
    SetFixtureParty(e, kind);
    return e;
}

// A line as a picker makes it, computed when posted.
void AddPickedLine(TOrderEditor *e, double qty, double price, double disc, double width = 0, double height = 0)
{
    QVERIFY(PostFixtureLine(e, qty, price, disc, width, height));
}

// Opens the cell and types over its text.
void TypeIntoCell(TOrderEditor *e, int row, const QString &field, const QString &text)
{
    GridView *grid = e->cxGDBTV_D1;
    QVERIFY(grid->editCell(row, field));
    QTRY_VERIFY(CellEditorOpen(grid));
    Press(Qt::Key_End);
    Press(Qt::Key_Home, Qt::ShiftModifier);
    Type(text);
}

int NewOrders(const Kind &k);

// A negative value of line 2 refused, at the key that left its cell or by the save: the
// message names the column by its caption, nothing is asked or stored, and the operator is on
// that cell; with `value`, typed into the cell's open editor (over its selected text), taken by
// Enter and saved by Alt+S.
void RefusedOnTheCell(TestHome &home, TOrderEditor *e, const Kind &k, const QString &field, const QString &caption,
                      const QString &value)
{
    GridView *grid = e->cxGDBTV_D1;
    QCOMPARE(home.infos, QStringList{u"第2行%1不能为负数！"_s.arg(caption)});
    QCOMPARE(home.questions, QStringList());
    QCOMPARE(NewOrders(k), 0);
    QTRY_VERIFY(grid->treeView()->isAncestorOf(Focused()) || Focused() == grid->treeView());
    QCOMPARE(grid->treeView()->currentIndex().row(), 1);
    QCOMPARE(grid->shownFields().value(CurrentColumn(grid)), field);
    QCOMPARE(grid->selectedSourceRows(), QList<int>{1});
    if (value.isEmpty())
        return;
    QVERIFY(CellEditorOpen(grid));
    Type(value);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!e->FDM_Detail1.isEditing());
    home.infos.clear();
    QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
}

int NewOrders(const Kind &k)
{
    return DataScalar(u"select count(*) from %1 where %2<>%3"_s.arg(k.master, k.key).arg(k.existingId)).toInt();
}

QVariant NewOrderValue(const Kind &k, const QString &column)
{
    return DataScalar(u"select %1 from %2 where %3<>%4"_s.arg(column, k.master, k.key).arg(k.existingId));
}

// The stored lines of the new order as "qty×price×disc=amt", by amount.
QStringList NewOrderLines(const Kind &k)
{
    const QString lines = DataScalar(
        u"select group_concat(line, ' ') from (select printf('%g×%g×%g=%g', qty, price, disc, amt) as line "
        "from %1 where %2 in (select %2 from %3 where %2<>%4) order by amt, disc)"_s
            .arg(k.lines, k.key, k.master).arg(k.existingId)).toString();
    return lines.split(u' ', Qt::SkipEmptyParts);
}

// The line as the grid shows it: "qty×price×disc=amt" from the cells' texts.
QString ShownLine(TOrderEditor *e, int row)
{
    GridModel *m = e->cxGDBTV_D1->gridModel();
    auto cell = [&](const QString &field) {
        return m->indexOfSourceRow(row, m->columnOfField(field)).data().toString();
    };
    return cell(u"qty"_s) + u"×"_s + cell(u"price"_s) + u"×"_s + cell(u"disc"_s) + u"="_s + cell(u"amt"_s);
}

// The two editors as the rows of a test table.
void AddKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("sales") << 0;
    QTest::newRow("outsourcing") << 1;
}

// The refusal names the column by its caption.
const QString RefusedQty = u"数量：“-”不是有效的数字"_s;

} // namespace

class TestOrderEditorCells : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        LogInSeller();
        AllowNegativeAmount = false;
    }
    void cleanup()
    {
        QTRY_COMPARE(RunningWorkerCount(), 0);
    }

    // A quantity typed into a line of 2 × 10, the cell still open, then a command by the
    // keyboard: the command acts on the typed value; a value the cell refuses stops it with the
    // cell's message and nothing is written.
    void typedCellThenCommand_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("auditRight");
        QTest::addColumn<QString>("typed");
        for (int kind : {0, 1}) {
            for (const QString &command : {u"Alt+S"_s, u"Enter on 保存"_s, u"Ctrl+P"_s, u"新单"_s}) {
                // The outsourcing editor copies no lines.
                if (kind == 1 && command == u"Ctrl+P"_s)
                    continue;
                for (bool audit : {false, true}) {
                    for (const QString &typed : {u"3"_s, u"-"_s}) {
                        const QString name = u"%1 %2 %3 %4"_s.arg(kind == 0 ? u"sales"_s : u"outsourcing"_s, command,
                                                                   audit ? u"auditor"_s : u"clerk"_s,
                                                                   typed == u"-"_s ? u"refused"_s : u"typed"_s);
                        QTest::newRow(qPrintable(name)) << kind << command << audit << typed;
                    }
                }
            }
        }
    }
    void typedCellThenCommand()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        QFETCH(bool, auditRight);
        QFETCH(QString, typed);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        LogInSeller(false, auditRight ? k.newRight + u"-"_s + k.auditRight : k.newRight);
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        AddPickedLine(e, 2, 10, 1);
        TypeIntoCell(e, 0, u"qty"_s, typed);
        // 新单 kept (no), the audit declined (no).
        home.answers = {false, false};

        if (command == u"Alt+S"_s) {
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        } else if (command == u"Enter on 保存"_s) {
            FocusOn(e->BitBtn1);
            Press(Qt::Key_Return);
        } else if (command == u"Ctrl+P"_s) {
            Press(Qt::Key_P, Qt::ControlModifier);
        } else {
            QVERIFY(PressMnemonic(e->BitBtn4, Qt::Key_N));
        }
        QTRY_VERIFY(Idle(e));

        if (typed == u"-"_s) {
            QCOMPARE(home.infos, QStringList{RefusedQty});
            QCOMPARE(home.questions, QStringList());
            QCOMPARE(NewOrders(k), 0);
            QCOMPARE(t.recordCount(), 1);
            QCOMPARE(ShownLine(e, 0), u"2×10.00×1=20.00"_s);
            e->close();
            return;
        }

        QStringList questions;
        int lines = 1;
        if (command == u"Ctrl+P"_s) {
            lines = 2;
            QCOMPARE(t.recordCount(), 2);
            QCOMPARE(ShownLine(e, 1), u"3×10.00×1=30.00"_s);
        } else if (command == u"新单"_s) {
            questions << u"是否重新开单？"_s;
            QCOMPARE(t.recordCount(), 1);
        }
        if (NewOrders(k) == 0) {
            // The command left the order on screen: it is saved now.
            QCOMPARE(ShownLine(e, 0), u"3×10.00×1=30.00"_s);
            QCOMPARE(e->Edit6->text(), lines == 2 ? u"60.00"_s : u"30.00"_s);
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        }
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        if (auditRight)
            questions << AuditQuestionText;
        QCOMPARE(home.questions, questions);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrders(k), 1);
        QCOMPARE(NewOrderLines(k), QStringList(lines, u"3×10×1=30"_s));
        // The actual amount is the one of the lines stored beside it.
        QCOMPARE(NewOrderValue(k, u"factamt"_s).toDouble(), 30.0 * lines);
        QCOMPARE(NewOrderValue(k, u"totalamt"_s).toDouble(), 30.0 * lines);
        QCOMPARE(NewOrderValue(k, u"totalqty"_s).toDouble(), 3.0 * lines);
        QCOMPARE(NewOrderValue(k, u"billstate"_s).toInt(), 0);
        e->close();
    }

    // Save and 新单 pressed again while the first save's question is open, and Enter on 保存
    // whenever the window takes input while the save's worker or the reload of the next order
    // still runs: one order is stored, the next one is never saved, and afterwards Save works
    // again (and refuses the empty order).
    void secondSaveWhileUnderWay_data() { AddKindRows(); }
    void secondSaveWhileUnderWay()
    {
        QFETCH(int, kind);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        AddPickedLine(e, 2, 10, 1);

        Prompts::Handlers &handlers = Prompts::handlers();
        const auto answer = handlers.question;
        handlers.question = [&, answer](QWidget *parent, const QString &text, const QString &caption,
                                        Prompts::QuestionButtons buttons, Prompts::Answer byDefault) {
            if (text == AuditQuestionText && home.questions.isEmpty()) {
                PressMnemonic(e->BitBtn1, Qt::Key_S);
                PressMnemonic(e->BitBtn4, Qt::Key_N);
            }
            return answer(parent, text, caption, buttons, byDefault);
        };

        int presses = 0;
        EventHook enabled(e, QEvent::EnabledChange, [&] {
            if (e->isEnabled() && e->BitBtn1->isEnabled() && RunningWorkerCount(e) > 0) {
                ++presses;
                e->BitBtn1->setFocus();
                QTest::keyClick(e->BitBtn1, Qt::Key_Return);
            }
        });
        home.answers = {true};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.recordCount() == 0 && e->Box_Company->text().isEmpty());
        QTRY_VERIFY(Idle(e));
        enabled.stop();
        handlers.question = answer;

        QVERIFY(presses >= 2);   // after the save's wait and after the reload's
        QCOMPARE(home.questions, QStringList{AuditQuestionText});
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrders(k), 1);
        QCOMPARE(NewOrderValue(k, u"billstate"_s).toInt(), 1);
        QCOMPARE(NewOrderValue(k, u"companyid"_s).toInt(), kind == 0 ? FixtureCustomerId : FixtureSupplierId);
        QCOMPARE(NewOrderLines(k), QStringList{u"2×10×1=20"_s});

        // The next order, without its party, is checked and never written.
        QVERIFY(!e->isSaving());
        FocusOn(e->BitBtn1);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Idle(e));
        QCOMPARE(home.infos, QStringList{DropLastChar(e->Label1->text()) + u"不能为空，请重新选择！"_s});
        QCOMPARE(NewOrders(k), 1);
        e->close();
    }

    // A line added by 添加, 插入 or Down, its price typed without a product picked, shows and
    // stores the discount 1 and its priced amount; a line that carries a discount (a picked
    // product's, or a copy of it) keeps it.
    void newLineHasNoDiscount_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("stored");
        const QStringList plain{u"1×12×1=12"_s, u"2×10×0.9=18"_s};
        for (int kind : {0, 1}) {
            const QString name = kind == 0 ? u"sales "_s : u"outsourcing "_s;
            for (const QString &command : {u"添加"_s, u"插入"_s, u"Down"_s})
                QTest::newRow(qPrintable(name + command)) << kind << command << u"1×12.00×1=12.00"_s << plain;
        }
        QTest::newRow("sales 复制一行") << 0 << u"复制一行"_s << u"2×10.00×0.9=18.00"_s
                                     << QStringList{u"2×10×0.9=18"_s, u"2×10×0.9=18"_s};
    }
    void newLineHasNoDiscount()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(QStringList, stored);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        GridView *grid = e->cxGDBTV_D1;
        AddPickedLine(e, 2, 10, 0.9);
        QVERIFY(t.moveTo(0));
        FocusOn(grid->treeView());

        if (command == u"添加"_s)
            QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
        else if (command == u"插入"_s)
            Press(Qt::Key_I, Qt::ControlModifier);
        else if (command == u"Down"_s)
            Press(Qt::Key_Down);
        else
            Press(Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(t.recordCount(), 2);
        const int row = t.currentRow();
        QCOMPARE(row, command == u"插入"_s ? 0 : 1);
        if (command != u"复制一行"_s) {
            QVERIFY(ShownLine(e, row).endsWith(u"×1=0.00"_s));
            for (const auto &[field, text] : {std::pair{u"qty"_s, u"1"_s}, std::pair{u"price"_s, u"12"_s}}) {
                TypeIntoCell(e, row, field, text);
                Press(Qt::Key_Return);
                QTRY_VERIFY(!t.isEditing());
            }
        }
        QCOMPARE(ShownLine(e, row), shown);

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrderLines(k), stored);
        e->close();
    }

    // A second line of 2 × 10 made negative (quantity or price typed, an amount by its unit's
    // formula). With negative amounts not allowed a typed value is refused at the key that
    // leaves its cell, and the amount by the save, naming the line and the column by its
    // caption with the operator on that cell, where a value typed again is saved; allowed, the
    // order is saved as it stands.
    void negativeLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");     // renamed in the column set when not the usual one
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QStringList>("stored");  // the order's lines after the save
        QTest::addColumn<QList<double>>("totals"); // totalqty, factamt
        const QList<std::tuple<QString, QString, QStringList, QList<double>, QStringList, QList<double>>> cases = {
            // field, caption, stored when allowed, totals, stored after 3 typed, totals
            {u"qty"_s, u"数量"_s, {u"-5×10×1=-50"_s, u"2×10×1=20"_s}, {-3, -30},
             {u"2×10×1=20"_s, u"3×10×1=30"_s}, {5, 50}},
            {u"qty"_s, u"件数"_s, {u"-5×10×1=-50"_s, u"2×10×1=20"_s}, {-3, -30},
             {u"2×10×1=20"_s, u"3×10×1=30"_s}, {5, 50}},
            {u"price"_s, u"单价"_s, {u"2×-5×1=-10"_s, u"2×10×1=20"_s}, {4, 10},
             {u"2×3×1=6"_s, u"2×10×1=20"_s}, {4, 26}},
            {u"amt"_s, u"金额"_s, {u"2×10×1=-80"_s, u"2×10×1=20"_s}, {4, -60}, {}, {}},
        };
        for (int kind : {0, 1}) {
            for (const auto &[field, caption, storedAllowed, totalsAllowed, storedFixed, totalsFixed] : cases) {
                for (bool allowed : {false, true}) {
                    const QString name = u"%1 %2 %3 %4"_s.arg(kind == 0 ? u"sales"_s : u"outsourcing"_s, field, caption,
                                                               allowed ? u"allowed"_s : u"refused"_s);
                    QTest::newRow(qPrintable(name)) << kind << field << caption << allowed
                                                    << (allowed ? storedAllowed : storedFixed)
                                                    << (allowed ? totalsAllowed : totalsFixed);
                }
            }
        }
    }
    void negativeLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(bool, allowed);
        QFETCH(QStringList, stored);
        QFETCH(QList<double>, totals);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        const QString usual = field == u"qty"_s ? u"数量"_s : field == u"price"_s ? u"单价"_s : u"金额"_s;
        if (caption != usual)
            RenameDefaultColumn(home, kind == 0 ? u"业务查询明细1"_s : u"外协查询明细1"_s, field, caption);
        AllowNegativeAmount = allowed;
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        AddPickedLine(e, 2, 10, 1);
        home.answers = {false, false};
        if (field == u"amt"_s) {
            // A unit whose formula takes 100 off: no value typed is negative, the save refuses.
            QVERIFY(t.append());
            t.setValue(u"tablecode"_s, u"P02"_s);
            t.setValue(u"qty"_s, 2);
            t.setValue(u"price"_s, 10);
            t.setValue(u"by_calcformula"_s, u"数量*单价-100"_s);
            QVERIFY(t.post());
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(Idle(e));
            if (!allowed) {
                RefusedOnTheCell(home, e, k, field, caption, QString());
                e->close();
                return;
            }
        } else {
            // The value typed is refused at the key that leaves its cell (单价 by Tab, 数量 by
            // Enter): the cell stays open with it selected, and 3 typed over it is taken.
            AddPickedLine(e, 2, 10, 1);
            TypeIntoCell(e, 1, field, u"-5"_s);
            Press(field == u"price"_s ? Qt::Key_Tab : Qt::Key_Return);
            if (!allowed) {
                RefusedOnTheCell(home, e, k, field, caption, u"3"_s);
                if (QTest::currentTestFailed()) {
                    e->close();
                    return;
                }
            } else {
                QTRY_VERIFY(!t.isEditing());
                QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
            }
            QTRY_VERIFY(Idle(e));
        }
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrders(k), 1);
        QCOMPARE(NewOrderLines(k), stored);
        QCOMPARE(NewOrderValue(k, u"totalqty"_s).toDouble(), totals[0]);
        QCOMPARE(NewOrderValue(k, u"factamt"_s).toDouble(), totals[1]);
        e->close();
    }

    // A value typed into the second of two lines of 2 × 10 on 1 × 2 that makes a stored
    // value below 0 (the tax its tax, a width or height its area, a discount its amount, a
    // cost price its cost), left by Enter. With negative amounts not allowed Enter names the
    // line and the typed column by its caption and keeps that cell open, where the value typed
    // again is taken and saved by Alt+S; allowed, the order is saved as it stands.
    void negativeTypedValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");   // renamed in the column set when not the usual one
        QTest::addColumn<QString>("derived");   // the stored column the typed -0.5 makes negative
        QTest::addColumn<double>("made");       // its value then (0.5 typed again makes the opposite)
        QTest::addColumn<bool>("allowed");
        const QList<std::tuple<QString, QString, QString, double>> cases = {
            {u"taxrate"_s, u"税率"_s, u"taxamt"_s, -10},   // 20 × -0.5
            {u"taxrate"_s, u"增值税率"_s, u"taxamt"_s, -10},
            {u"d_width"_s, u"宽"_s, u"d_marea"_s, -1},     // -0.5 × 2
            {u"d_height"_s, u"高"_s, u"t_marea"_s, -1},    // 2 × (1 × -0.5)
            {u"disc"_s, u"折扣"_s, u"amt"_s, -10},          // 2 × 10 × -0.5
            {u"costprice"_s, u"成本价"_s, u"costamt"_s, -1}, // 2 × -0.5; sales lines only
        };
        for (int kind : {0, 1}) {
            for (const auto &[field, caption, derived, made] : cases) {
                if (kind == 1 && field == u"costprice"_s)
                    continue;
                for (bool allowed : {false, true}) {
                    const QString name = u"%1 %2 %3 %4"_s.arg(kind == 0 ? u"sales"_s : u"outsourcing"_s, field, caption,
                                                               allowed ? u"allowed"_s : u"refused"_s);
                    QTest::newRow(qPrintable(name)) << kind << field << caption << derived << made << allowed;
                }
            }
        }
    }
    void negativeTypedValues()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, derived);
        QFETCH(double, made);
        QFETCH(bool, allowed);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        const QStringList usual = {u"税率"_s, u"宽"_s, u"高"_s, u"折扣"_s, u"成本价"_s};
        if (!usual.contains(caption))
            RenameDefaultColumn(home, kind == 0 ? u"业务查询明细1"_s : u"外协查询明细1"_s, field, caption);
        AllowNegativeAmount = allowed;
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        AddPickedLine(e, 2, 10, 1, 1, 2);
        AddPickedLine(e, 2, 10, 1, 1, 2);
        TypeIntoCell(e, 1, field, u"-0.5"_s);
        home.answers = {false, false};
        Press(Qt::Key_Return);
        if (!allowed) {
            // Refused at the key that leaves the cell; 0.5 typed over it is taken and saved.
            RefusedOnTheCell(home, e, k, field, caption, u"0.5"_s);
            if (QTest::currentTestFailed()) {
                e->close();
                return;
            }
        } else {
            QTRY_VERIFY(!t.isEditing());
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        }
        QTRY_VERIFY(Idle(e));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrders(k), 1);
        // The typed line as stored: the value typed last and the one it made.
        const QString typedLine =
            DataScalar(u"select printf('%g %g', %1, %2) from %3 where %1 in (-0.5, 0.5) and %4 in "
                       "(select %4 from %5 where %4<>%6)"_s.arg(field, derived, k.lines, k.key, k.master)
                           .arg(k.existingId))
                .toString();
        QCOMPARE(typedLine, allowed ? u"-0.5 %1"_s.arg(made) : u"0.5 %1"_s.arg(-made));
        e->close();
    }

    // 预收金额 / 预付金额 beyond the order's 实际金额 of 100, typed in the box entered by Enter
    // from 实际金额 (its text selected), then Alt+S. With negative amounts not allowed the save
    // is refused as a receipt beyond the due is, nothing is stored, and the box has the
    // operator back with its text selected: 100 typed over it is saved. Allowed, or not beyond,
    // it is saved as typed.
    void advanceBeyondTheActual_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("stored");   // payamt
        QTest::addColumn<double>("balance");
        for (int kind : {0, 1}) {
            const QString name = kind == 0 ? u"sales"_s : u"outsourcing"_s;
            const QString refusal = kind == 0 ? u"预收金额不能大于实际金额！"_s : u"预付金额不能大于实际金额！"_s;
            QTest::newRow(qPrintable(name + u", beyond, refused"_s))
                << kind << u"500"_s << false << refusal << 100.0 << 100.0;
            QTest::newRow(qPrintable(name + u", beyond by a cent, refused"_s))
                << kind << u"100.01"_s << false << refusal << 100.0 << 100.0;
            QTest::newRow(qPrintable(name + u", beyond, allowed"_s))
                << kind << u"500"_s << true << QString() << 500.0 << 100.0;
            QTest::newRow(qPrintable(name + u", the whole order"_s))
                << kind << u"100"_s << false << QString() << 100.0 << 100.0;
        }
    }
    void advanceBeyondTheActual()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        QFETCH(QString, refusal);
        QFETCH(double, stored);
        QFETCH(double, balance);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        AllowNegativeAmount = allowed;
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        AddPickedLine(e, 2, 50, 1);
        QCOMPARE(e->Edit6->text(), u"100.00"_s);
        e->Edit6->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit6));
        Press(Qt::Key_Return);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit7));
        QCOMPARE(e->Edit7->selectedText(), u"0"_s);
        Type(typed);
        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e));
        if (!refusal.isEmpty()) {
            QCOMPARE(home.infos, QStringList{refusal});
            QCOMPARE(home.questions, QStringList());
            QCOMPARE(NewOrders(k), 0);
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit7));
            QCOMPARE(e->Edit7->selectedText(), typed);
            home.infos.clear();
            Type(u"100"_s);
            QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
            QTRY_VERIFY(Idle(e));
        }
        QTRY_VERIFY(Idle(e) && e->FDM_Detail1.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        QCOMPARE(NewOrders(k), 1);
        QCOMPARE(NewOrderValue(k, u"payamt"_s).toDouble(), stored);
        QCOMPARE(NewOrderValue(k, u"balance"_s).toDouble(), balance);
        e->close();
    }

    // A line appended by Tab past the last cell, by Down or by 添加 comes with the same
    // defaults; untouched it is left out of the footer's sums, of 实际金额 and of the save
    // (lines, 总数量 and 实际金额 as before it came). With a price, or only a remark or only a
    // width typed into it, it counts and is saved like any other: the footer shows what is
    // stored.
    void blankLineAppended_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        const QList<std::pair<QString, QString>> typings = {
            {QString(), QString()}, {u"price"_s, u"7"_s}, {u"d_remark"_s, u"见附件"_s}, {u"d_width"_s, u"1.5"_s}};
        for (int kind : {0, 1})
            for (const QString &command : {u"Tab"_s, u"Down"_s, u"添加"_s})
                for (const auto &[field, typed] : typings)
                    QTest::newRow(qPrintable(u"%1 %2 %3"_s.arg(kind == 0 ? u"sales"_s : u"outsourcing"_s, command,
                                                               field.isEmpty() ? u"untouched"_s : field + u" typed"_s)))
                        << kind << command << field << typed;
    }
    void blankLineAppended()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        TestHome home;
        AddFixtureOutOrder();
        const Kind k = KindOf(kind);
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        GridView *grid = e->cxGDBTV_D1;
        AddPickedLine(e, 2, 10, 1);

        if (command == u"Tab"_s) {
            grid->editCell(0, grid->shownFields().last());
            QTRY_VERIFY(grid->treeView()->isAncestorOf(Focused()) || Focused() == grid->treeView());
            Press(Qt::Key_Tab);
        } else if (command == u"Down"_s) {
            QVERIFY(t.moveTo(0));
            FocusOn(grid->treeView());
            Press(Qt::Key_Down);
        } else {
            FocusOn(grid->treeView());
            QVERIFY(PressMnemonic(e->SpBtAdd, Qt::Key_A));
        }
        QTRY_COMPARE(t.recordCount(), 2);
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(ShownLine(e, 1), u"1×0.00×1=0.00"_s);
        if (!typed.isEmpty()) {
            TypeIntoCell(e, 1, field, typed);
            // Shift+Tab takes the value and stays on the line: the remark is the sales grid's
            // last cell, where Enter moves on past the line.
            Press(field == u"d_remark"_s ? Qt::Key_Backtab : Qt::Key_Return,
                  field == u"d_remark"_s ? Qt::ShiftModifier : Qt::NoModifier);
            QTRY_VERIFY(!t.isEditing());
            QCOMPARE(t.recordCount(), 2);
            QCOMPARE(t.valueAt(1, field).toString(), typed);
        }
        const bool kept = !typed.isEmpty();
        const bool priced = field == u"price"_s;
        // The footer and 实际金额 as the save will store them.
        QCOMPARE(grid->footerValue(u"qty"_s).toDouble(), kept ? 3.0 : 2.0);
        QCOMPARE(grid->footerValue(u"amt"_s).toDouble(), priced ? 27.0 : 20.0);
        QCOMPARE(e->Edit6->text(), priced ? u"27.00"_s : u"20.00"_s);

        home.answers = {false};
        QVERIFY(PressMnemonic(e->BitBtn1, Qt::Key_S));
        QTRY_VERIFY(Idle(e) && t.recordCount() == 0);
        QCOMPARE(home.infos, QStringList());
        const QString line = priced ? u"1×7×1=7"_s : u"1×0×1=0"_s;
        QCOMPARE(NewOrderLines(k), (kept ? QStringList{line, u"2×10×1=20"_s} : QStringList{u"2×10×1=20"_s}));
        QCOMPARE(NewOrderValue(k, u"totalqty"_s).toDouble(), kept ? 3.0 : 2.0);
        QCOMPARE(NewOrderValue(k, u"factamt"_s).toDouble(), priced ? 27.0 : 20.0);
        QCOMPARE(NewOrderValue(k, u"totalamt"_s).toDouble(), priced ? 27.0 : 20.0);
        e->close();
    }

    // An existing order in the edit window's editor: a blank line made by Down past the last
    // line leaves the footer at the stored quantity and amount, and is no work of the
    // operator's; a remark typed into it counts it.
    void footerOfAnExistingOrder_data() { AddKindRows(); }
    void footerOfAnExistingOrder()
    {
        QFETCH(int, kind);
        TestHome home;
        // Pending orders of the kind.
        if (kind == 0)
            AddFixtureOrder(0);
        else
            AddFixtureOutOrder(0);
        const Kind k = KindOf(kind);
        TOrderEditor *e = nullptr;
        if (kind == 0) {
            auto *sales = new TFrm_SS_SaleInfo1;
            sales->EditMode = 1;
            sales->BillId = k.existingId;
            sales->resize(1000, 600);
            sales->LoadBill();
            e = ShowAndSettle(sales);
        } else {
            e = OpenOutEditor(1, k.existingId);
        }
        QVERIFY(e);
        MemTable &t = e->FDM_Detail1;
        GridView *grid = e->cxGDBTV_D1;
        const int stored = t.recordCount();
        const double qty = grid->footerValue(u"qty"_s).toDouble();
        const double amt = grid->footerValue(u"amt"_s).toDouble();
        QCOMPARE(qty, DataScalar(u"select sum(qty) from %1 where %2=%3"_s.arg(k.lines, k.key).arg(k.existingId)).toDouble());

        grid->setFocusedSourceRow(stored - 1);
        FocusOn(grid->treeView());
        Press(Qt::Key_Down);
        QTRY_COMPARE(t.recordCount(), stored + 1);
        QTRY_VERIFY(CellEditorOpen(grid));
        QCOMPARE(grid->footerValue(u"qty"_s).toDouble(), qty);
        QCOMPARE(grid->footerValue(u"amt"_s).toDouble(), amt);
        QVERIFY(!e->HasUnsavedWork());

        TypeIntoCell(e, stored, u"d_remark"_s, u"见附件"_s);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(!t.isEditing());
        QCOMPARE(t.valueAt(stored, u"d_remark"_s).toString(), u"见附件"_s);
        QCOMPARE(grid->footerValue(u"qty"_s).toDouble(), qty + 1);
        QCOMPARE(grid->footerValue(u"amt"_s).toDouble(), amt);
        QVERIFY(e->HasUnsavedWork());
        e->close();
    }

    // The bottom bar by Alt and its letters, none of them taken twice in the window: 优惠金额
    // takes the typed discount, 打印样式 the focus, 打印单据 is ticked.
    void bottomBarShortcuts_data() { AddKindRows(); }
    void bottomBarShortcuts()
    {
        QFETCH(int, kind);
        TestHome home;
        AddFixtureOutOrder();
        TOrderEditor *e = OpenNewOrder(kind);
        QVERIFY(e);
        AddPickedLine(e, 2, 10, 1);
        QCOMPARE(e->Label7->text(), u"优惠金额(&Y)："_s);   // kept through the label set
        QCOMPARE(e->Label29->text(), u"打印样式(&T)："_s);
        QCOMPARE(e->CheckBox1->text(), u"打印单据(&P)"_s);
        QStringList letters;
        for (QWidget *w : e->findChildren<QWidget *>()) {
            QString text;
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
                text = l->text();
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty() && w->isVisibleTo(e))
                letters << key.toString();
        }
        letters.sort();
        QCOMPARE(letters, (QStringList{u"Alt+A"_s, u"Alt+C"_s, u"Alt+D"_s, u"Alt+N"_s, u"Alt+P"_s, u"Alt+S"_s,
                                       u"Alt+T"_s, u"Alt+Y"_s}));

        FocusOn(e->cxGDBTV_D1->treeView());
        Press(Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit8));
        Type(u"5"_s);
        QCOMPARE(e->Edit8->text(), u"5"_s);
        QCOMPARE(e->Edit6->text(), u"15.00"_s);
        Press(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->BoxPrintStyle));
        QVERIFY(!e->CheckBox1->isChecked());
        QVERIFY(PressMnemonic(e->CheckBox1, Qt::Key_P));
        QCOMPARE(Focused(), static_cast<QWidget *>(e->CheckBox1));
        QVERIFY(e->CheckBox1->isChecked());
        QCOMPARE(home.infos, QStringList());
        e->close();
    }

    // Ctrl+P (the sales editor's) on a line stored while negatives were allowed, now that they
    // are not: no copy, and the operator is told why, the line named as the one copied; a line
    // the table takes is copied without a word.
    void refusedCopyOfALineIsTold()
    {
        TestHome home;
        AddFixtureOutOrder();
        AllowNegativeAmount = true;
        TOrderEditor *e = OpenNewOrder(0);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        AddPickedLine(e, 2, 10, 1);
        AddPickedLine(e, -5, 10, 1);
        AllowNegativeAmount = false;
        FocusOn(grid->treeView());
        Press(Qt::Key_Up);
        QTRY_COMPARE(grid->selectedSourceRows(), QList<int>{0});
        Press(Qt::Key_Down);
        QTRY_COMPARE(grid->selectedSourceRows(), QList<int>{1});
        Press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(home.infos, QStringList{u"第2行数量不能为负数！"_s});
        QCOMPARE(e->FDM_Detail1.recordCount(), 2);
        QVERIFY(!e->FDM_Detail1.isEditing());

        home.infos.clear();
        Press(Qt::Key_Up);
        QTRY_COMPARE(grid->selectedSourceRows(), QList<int>{0});
        Press(Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(e->FDM_Detail1.recordCount(), 3);
        QCOMPARE(ShownLine(e, 2), u"2×10.00×1=20.00"_s);
        QCOMPARE(home.infos, QStringList());
        e->close();
    }

    // Ctrl+P from a highlighted line: the copy is the one current line, highlighted alone.
    void copiedLineIsTheOneCurrentRow()
    {
        TestHome home;
        AddFixtureOutOrder();
        TOrderEditor *e = OpenNewOrder(0);
        QVERIFY(e);
        GridView *grid = e->cxGDBTV_D1;
        AddPickedLine(e, 2, 10, 1);
        AddPickedLine(e, 3, 10, 1);
        FocusOn(grid->treeView());
        Press(Qt::Key_Up);
        QTRY_COMPARE(grid->selectedSourceRows(), QList<int>{0});
        Press(Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(e->FDM_Detail1.recordCount(), 3);
        QCOMPARE(ShownLine(e, 2), u"2×10.00×1=20.00"_s);
        QCOMPARE(grid->treeView()->currentIndex().row(), 2);
        QCOMPARE(grid->selectedSourceRows(), QList<int>{2});
        QCOMPARE(grid->treeView()->selectionModel()->selectedRows().size(), 1);
        e->close();
    }
};

QTEST_MAIN(TestOrderEditorCells)
#include "tst_ordereditorcells.moc"
