/*
 * Checks how an order line is computed, first on plain inputs, then through a MemTable whose hooks
 * compute the line on post and the actual amount on post and delete. The decimals and the currency
 * sign are globals the computation reads, so a test applies its settings before it computes, and
 * cleanup puts the defaults back after each row. The hook tests define the fields, open the table,
 * install the hooks and only then append, because the derived columns are filled at post. The last
 * tests cover refused negative values and the lines that count as blank.
 */
#include "platform/grid/MemTable.h"
#include "frames/OrderLineComputation.h"
#include "shared/KVZ63Clt.h"

#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One row's values for the three globals that Apply writes. A default Settings is two decimals for
// amounts and areas, the state cleanup returns to.
struct Settings
{
    int amountDecimals = 2;
    int areaDecimals = 2;
    QString unit;
};

// Writes all three globals together, so a row cannot keep one setting from the row before.
// AllowNegativeAmount is not among them.
void Apply(const Settings &s)
{
    AmountDecimals = s.amountDecimals;
    AreaDecimals = s.areaDecimals;
    AmountUnit = s.unit;
}

// A line table as the order editors hold it: inputs, the joined formula, derived columns.
void DefineLines(MemTable &t)
{
    namespace F = OrderLineField;
    for (const QString &f : {F::Width, F::Height, F::Qty, F::Price, F::Disc, F::TaxRate, F::CostPrice,
                             F::NewPrice, F::Area, F::TotalArea, F::TaxAmt, F::Amt, F::CostAmt, F::Profit})
        t.addField(f, MemFieldType::Double);
    t.addField(F::Formula, MemFieldType::Text);
    // One text column per digit slot, fourteen from f1 to qy1, as digitSlots pins them.
    for (const QString &f : AmountDigitFields())
        t.addField(f, MemFieldType::Text);
    t.open();
}

// Posts a line with discount 1, tax 0 and cost price 1, so without a formula the amount is qty *
// price. A failed QVERIFY here returns from this helper only; the calling test carries on with its
// own checks.
void AppendLine(MemTable &t, double width, double height, double qty, double price,
                const QString &formula = QString())
{
    QVERIFY(t.append());
    t.setValue(OrderLineField::Width, width);
    t.setValue(OrderLineField::Height, height);
    t.setValue(OrderLineField::Qty, qty);
    t.setValue(OrderLineField::Price, price);
    t.setValue(OrderLineField::Disc, 1.0);
    t.setValue(OrderLineField::TaxRate, 0.0);
    t.setValue(OrderLineField::CostPrice, 1.0);
    t.setValue(OrderLineField::Formula, formula);
    // Installed hooks run inside post, so the caller can read the derived columns right after
    // this.
    QVERIFY(t.post());
}

} // namespace

// The macro has to stand at global scope, outside the anonymous namespace, and ahead of the
// addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(OrderLineInputs)

class TestOrderLines : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, a failed one included.
    void cleanup() { Apply(Settings()); }

    // The eight expected values stand in the order in which lineComputation fills its list, so
    // both must change together. The first row shows that the total area is made from the rounded
    // area: 1.234 * 2 = 2.468 becomes 2.47, and times 3 that is 7.41, where the unrounded area
    // would give 7.40.
    void lineComputation_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<OrderLineInputs>("in");
        QTest::addColumn<QList<double>>("expected");
        const QString product = QStringLiteral("宽*高*数量*单价");
        auto in = [](double w, double h, double qty, double price, double disc, double tax,
                     double cost, const QString &formula = QString()) {
            return OrderLineInputs{w, h, qty, price, disc, tax, cost, formula};
        };
        // newprice, d_marea, t_marea, base, taxamt, amt, cost, profit
        QTest::newRow("example without formula")
            << Settings() << in(1.234, 2, 3, 10, 0.95, 0, 4)
            << QList<double>{9.5, 2.47, 7.41, 28.5, 0, 28.5, 12, 16.5};
        // The formula takes the raw width and the discounted price: 1.234 * 2 * 3 * 9.5 = 70.338,
        // rounded to 70.34. The cost runs through the same formula with the cost price in place of
        // 单价: 1.234 * 2 * 3 * 4 = 29.616, rounded to 29.62.
        QTest::newRow("example with formula")
            << Settings() << in(1.234, 2, 3, 10, 0.95, 0, 4, product)
            << QList<double>{9.5, 2.47, 7.41, 70.34, 0, 70.34, 29.62, 40.72};
        // 10.01 * 0.13 = 1.3013 keeps its four decimals, and so do the amount and the profit made
        // from it. Rounding comes later, when the actual amount is summed.
        QTest::newRow("tax 0.13 is not rounded")
            << Settings() << in(0, 0, 1, 10.01, 1, 0.13, 6)
            << QList<double>{10.01, 0, 0, 10.01, 1.3013, 11.3113, 6, 5.3113};
        // 10 * 0.95 = 9.5 becomes 10 before it is multiplied, so three pieces cost 30 and not
        // 28.5. The cost is rounded after the multiplication: 2.4 * 3 = 7.2 becomes 7.
        QTest::newRow("AmountDecimals 0 rounds the price first")
            << Settings{0, 2, {}} << in(0, 0, 3, 10, 0.95, 0, 2.4)
            << QList<double>{10, 0, 0, 30, 0, 30, 7, 23};
        // -1 means neither whole numbers nor two decimals: a third of the price 1 stays
        // 0.333333333333333, and three of them make the base.
        QTest::newRow("AmountDecimals -1 keeps 15 digits")
            << Settings{-1, -1, {}} << in(1.0 / 3, 3, 3, 1, 1.0 / 3, 0, 0)
            << QList<double>{0.333333333333333, 1, 3, 0.999999999999999, 0, 0.999999999999999, 0,
                             0.999999999999999};
        // The missing bracket makes the formula count as 1, for the base and for the cost alike:
        // the amount is 1 + 0.13 and the profit 1.13 - 1. The areas do not depend on the formula
        // and stay 6 and 24.
        QTest::newRow("formula that does not evaluate")
            << Settings() << in(2, 3, 4, 10, 1, 0.13, 5, QStringLiteral("(宽*高*数量"))
            << QList<double>{10, 6, 24, 1, 0.13, 1.13, 1, 0.13};
        // Nothing in this formula takes a price, so base and cost both come to 2 * 3 * 4 = 24 and
        // the profit is 0, whatever the cost price 7 says. The discounted price 5 is still
        // reported.
        QTest::newRow("formula without 单价 ignores price and discount")
            << Settings() << in(2, 3, 4, 10, 0.5, 0, 7, QStringLiteral("宽*高*数量"))
            << QList<double>{5, 6, 24, 24, 0, 24, 24, 0};
        // 2 * 3 * 5 = 30 uses the discounted price, and the quantity 5 enters only the total area,
        // 6 * 5 = 30.
        QTest::newRow("formula without 数量 ignores the quantity")
            << Settings() << in(2, 3, 5, 10, 0.5, 0, 2, QStringLiteral("宽*高*单价"))
            << QList<double>{5, 6, 30, 30, 0, 30, 12, 18};
        // Without a formula, zeros stay zeros; the fallback to 1 belongs to formulas that do not
        // evaluate.
        QTest::newRow("empty inputs")
            << Settings() << OrderLineInputs() << QList<double>{0, 0, 0, 0, 0, 0, 0, 0};
        // Six area decimals keep the width from being rounded away. 0.000001 * 1 * 1000000 * 2 = 2
        // also needs the width written out in plain digits, because the exponent form is refused
        // and would give 1.
        QTest::newRow("width 0.000001 under a formula")
            << Settings{2, 6, {}} << in(0.000001, 1, 1000000, 2, 1, 0, 3, product)
            << QList<double>{2, 0.000001, 1, 2, 0, 2, 3, -1};
    }
    void lineComputation()
    {
        QFETCH(Settings, settings);
        QFETCH(OrderLineInputs, in);
        QFETCH(QList<double>, expected);
        Apply(settings);
        const OrderLineResult r = ComputeOrderLine(in);
        const QList<double> got{r.newprice, r.area, r.totalArea, r.base, r.taxamt, r.amt, r.cost, r.profit};
        for (int i = 0; i < got.size(); ++i) {
            // qFuzzyCompare is relative and cannot compare against 0, so both sides are shifted by
            // 1. A value of -1 then lands on 0 and has to match exactly, as the profit 2 - 3 does.
            if (!qFuzzyCompare(1.0 + got.at(i), 1.0 + expected.at(i)))
                QFAIL(qPrintable(QStringLiteral("value %1: got %2, expected %3")
                                     .arg(i)
                                     .arg(got.at(i), 0, 'g', 17)
                                     .arg(expected.at(i), 0, 'g', 17)));
        }
        // The variant of the outsourcing lines computes the same line without its cost.
        const OrderLineResult out = ComputeOrderLine(in, false);
        QCOMPARE(out.amt, r.amt);
        QCOMPARE(out.digits, r.digits);
        // The result holds 0 here, while the hooks leave the cost columns of the table null, as
        // theOutsourcingHooksWriteNoCostAndNoProfit shows.
        QCOMPARE(out.cost, 0.0);
        QCOMPARE(out.profit, 0.0);
    }

    void tinyNumbersReachTheFormulaInPlainNotation()
    {
        // A negative value goes in with its sign and no brackets, and 1e16 is written with all its
        // seventeen digits.
        QCOMPARE(FormulaWithValues(QStringLiteral("宽*高*数量*单价"), 0.000001, 2.5, 1e16, -0.00000015),
                 QString("0.000001*2.5*10000000000000000*-0.00000015"));
        QCOMPARE(FormulaValueOrOne(QStringLiteral("0.000001*1000000")), 1.0);
        QCOMPARE(FormulaValueOrOne(QStringLiteral("1E-6*1000000")), 1.0);   // refused: 1
        // The product of the first check is 1, the same as a refusal gives. A product of 2 shows
        // that plain notation really is evaluated.
        QCOMPARE(FormulaValueOrOne(QStringLiteral("0.000002*1000000")), 2.0);
    }

    // The slots run from the lowest place up: hundredths, tenths, ones, tens and so on, with the
    // currency sign in the slot after the top digit. 123.45 therefore reads 5, 4, 3, 2, 1, ¥.
    void digitSlots_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("digits");
        QTest::newRow("123.45 with a currency sign")
            << "¥" << 123.45
            << QStringList{"5", "4", "3", "2", "1", "¥", "", "", "", "", "", "", "", ""};
        // The minus sign takes a slot of its own between the top digit and the currency sign.
        QTest::newRow("negative amount")
            << "¥" << -12.5
            << QStringList{"0", "5", "2", "1", "-", "¥", "", "", "", "", "", "", "", ""};
        QTest::newRow("no currency sign")
            << "" << 7.0 << QStringList{"0", "0", "7", "", "", "", "", "", "", "", "", "", "", ""};
        // Thirteen slots hold the two decimals and the lowest eleven whole digits. What is left,
        // 1234, goes into the last slot together with the sign, so no digit is lost.
        QTest::newRow("above 仟亿")
            << "¥" << 123456789012345.0
            << QStringList{"0", "0", "5", "4", "3", "2", "1", "0", "9", "8", "7", "6", "5", "¥1234"};
    }
    void digitSlots()
    {
        QFETCH(QString, unit);
        QFETCH(double, price);
        QFETCH(QStringList, digits);
        Apply(Settings{2, 2, unit});
        // Quantity 1, discount 1 and tax 0 make the amount equal to the price, so the slots show
        // the price itself.
        const OrderLineResult r = ComputeOrderLine(OrderLineInputs{0, 0, 1, price, 1, 0, 0, {}});
        QCOMPARE(QStringList(r.digits.begin(), r.digits.end()), digits);
        QCOMPARE(AmountDigitFields().size(), 14);
        QCOMPARE(AmountDigitFields().first(), QString("f1"));
        QCOMPARE(AmountDigitFields().last(), QString("qy1"));
    }

    void actualAmount_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<int>("deleted");   // row deleted before the sum, -1 none
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("actual");
        // Row 1 is the 20.5, so 10 + 30 - 5 = 35 remains.
        QTest::newRow("deleted line not counted") << QList<double>{10, 20.5, 30} << 1 << "5" << "35.00";
        // No lines sum to 0 and the discount still comes off. This text may go below zero;
        // refusing that is left to the checks before a save.
        QTest::newRow("empty table") << QList<double>{} << -1 << "3" << "-3.00";
        QTest::newRow("discount that is no number") << QList<double>{10, 2.25} << -1 << "abc" << "12.25";
        QTest::newRow("empty discount") << QList<double>{10} << -1 << "" << "10.00";
        QTest::newRow("unrounded amounts rounded once")
            << QList<double>{11.3113, 11.3113} << -1 << "0" << "22.62";
    }
    // No hooks are installed and the table has just the amount column, so ActualAmountText is
    // tested on amounts exactly as given.
    void actualAmount()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(int, deleted);
        QFETCH(QString, discount);
        QFETCH(QString, actual);
        Apply(Settings());
        MemTable t;
        t.addField(OrderLineField::Amt, MemFieldType::Double);
        t.open();
        for (double a : amounts) {
            t.append();
            t.setValue(OrderLineField::Amt, a);
            t.post();
        }
        if (deleted >= 0) {
            QVERIFY(t.moveTo(deleted));
            QVERIFY(t.deleteRecord());
        }
        QCOMPARE(ActualAmountText(t, discount), actual);
    }

    void theHooksComputeOnPostAndRecomputeTheActualAmount()
    {
        Apply(Settings{2, 2, QStringLiteral("¥")});
        MemTable t;
        DefineLines(t);
        // The order's discount lives outside the table and is read when a post or delete
        // recomputes, so changing this variable alone shows nothing. The hooks hold references to
        // it and to the list below, which must both outlive the later posts.
        QString discount = QStringLiteral("1");
        QStringList shown;
        InstallOrderLineHooks(t, {true, [&] { return discount; },
                                  [&](const QString &text) { shown << text; }});

        // 2 * 10 = 20 at a cost of 2 * 1. The digits 0 and 2 land in y1 and s1, the sign in b1,
        // and 20 less the discount 1 is shown as 19.00.
        AppendLine(t, 0, 0, 2, 10);
        QCOMPARE(t.valueAt(0, OrderLineField::Amt).toDouble(), 20.0);
        QCOMPARE(t.valueAt(0, OrderLineField::CostAmt).toDouble(), 2.0);
        QCOMPARE(t.valueAt(0, OrderLineField::Profit).toDouble(), 18.0);
        QCOMPARE(t.valueAt(0, "y1").toString(), QString("0"));
        QCOMPARE(t.valueAt(0, "s1").toString(), QString("2"));
        QCOMPARE(t.valueAt(0, "b1").toString(), QString("¥"));
        QCOMPARE(shown, QStringList{"19.00"});

        // 1.5 * 2 * 3 * 4 = 36, and both lines together less the discount show 20 + 36 - 1 = 55.
        AppendLine(t, 1.5, 2, 3, 4, QStringLiteral("宽*高*数量*单价"));
        QCOMPARE(t.valueAt(1, OrderLineField::Area).toDouble(), 3.0);
        QCOMPARE(t.valueAt(1, OrderLineField::TotalArea).toDouble(), 9.0);
        QCOMPARE(t.valueAt(1, OrderLineField::Amt).toDouble(), 36.0);
        QCOMPARE(shown.last(), QString("55.00"));

        // A value typed into a derived column does not survive the next post.
        QVERIFY(t.moveTo(0));
        QVERIFY(t.edit());
        t.setValue(OrderLineField::Amt, 999.0);
        t.setValue(OrderLineField::NewPrice, 1.0);
        // The quantity is the one input changed: 3 * 10 = 30, and 30 + 36 - 1 = 65 is shown.
        t.setValue(OrderLineField::Qty, 3.0);
        QVERIFY(t.post());
        QCOMPARE(t.valueAt(0, OrderLineField::NewPrice).toDouble(), 10.0);
        QCOMPARE(t.valueAt(0, OrderLineField::Amt).toDouble(), 30.0);
        QCOMPARE(shown.last(), QString("65.00"));

        // A delete recomputes with the discount as it now stands.
        discount = QStringLiteral("x");
        QVERIFY(t.moveTo(1));
        QVERIFY(t.deleteRecord());
        QCOMPARE(shown.last(), QString("30.00"));
        // Three posts and one delete; moving, editing and setting values did not report an amount.
        QCOMPARE(shown.size(), 4);
    }

    // A line posted without a discount is a line without discount: it is computed with 1 and
    // keeps the 1 it was computed with; a discount of its own, 0 included, stays.
    void emptyDiscountCountsAsNone_data()
    {
        QTest::addColumn<QVariant>("disc");
        QTest::addColumn<double>("kept");
        QTest::addColumn<double>("amt");
        QTest::newRow("none") << QVariant() << 1.0 << 24.0;
        QTest::newRow("empty text") << QVariant(QString()) << 1.0 << 24.0;
        QTest::newRow("own discount") << QVariant(0.5) << 0.5 << 12.0;
        QTest::newRow("free line") << QVariant(0.0) << 0.0 << 0.0;
    }
    void emptyDiscountCountsAsNone()
    {
        QFETCH(QVariant, disc);
        QFETCH(double, kept);
        QFETCH(double, amt);
        Apply(Settings());
        MemTable t;
        DefineLines(t);
        // Both functions are left empty: the hooks compute the line without a discount reader or a
        // receiver for the actual amount.
        InstallOrderLineHooks(t, {true, {}, {}});
        QVERIFY(t.append());
        t.setValue(OrderLineField::Qty, 2.0);
        t.setValue(OrderLineField::Price, 12.0);
        // Written even when null, because a new line otherwise takes the default discount 1 and
        // the empty case would not be tested.
        t.setValue(OrderLineField::Disc, disc);
        QVERIFY(t.post());
        QCOMPARE(t.valueAt(0, OrderLineField::Disc).toDouble(), kept);
        QVERIFY(!t.valueAt(0, OrderLineField::Disc).isNull());
        QCOMPARE(t.valueAt(0, OrderLineField::Amt).toDouble(), amt);
    }

    void theOutsourcingHooksWriteNoCostAndNoProfit()
    {
        Apply(Settings());
        MemTable t;
        DefineLines(t);
        QString shown;
        // The first value switches the cost off. AppendLine still fills in a cost price of 1, so
        // the null columns below come from this switch and not from a missing input.
        InstallOrderLineHooks(t, {false, [] { return QString(); }, [&](const QString &s) { shown = s; }});
        AppendLine(t, 0, 0, 2, 10);
        QCOMPARE(t.valueAt(0, OrderLineField::Amt).toDouble(), 20.0);
        QVERIFY(t.valueAt(0, OrderLineField::CostAmt).isNull());
        QVERIFY(t.valueAt(0, OrderLineField::Profit).isNull());
        QCOMPARE(shown, QString("20.00"));

        // A line table without cost columns at all computes the rest.
        MemTable bare;
        // Area, tax, formula and digit columns are missing too; 4 * 2.5 = 10 shows that neither
        // absent inputs nor absent outputs stop the post.
        for (const QString &f : {OrderLineField::Qty, OrderLineField::Price, OrderLineField::Disc,
                                 OrderLineField::Amt})
            bare.addField(f, MemFieldType::Double);
        bare.open();
        InstallOrderLineHooks(bare, {false, {}, {}});
        QVERIFY(bare.append());
        bare.setValue(OrderLineField::Qty, 4.0);
        bare.setValue(OrderLineField::Price, 2.5);
        bare.setValue(OrderLineField::Disc, 1.0);
        QVERIFY(bare.post());
        QCOMPARE(bare.valueAt(0, OrderLineField::Amt).toDouble(), 10.0);
    }

    // With negative amounts not allowed the hooks refuse a line whose typed value is below 0,
    // naming its row and the column by the caption the window gives (the shipped one when it
    // gives none), and leave the line in edit; a 金额 below 0 that a formula made is posted, for
    // the save to refuse. Allowed, every such line is posted. A line without a price stores 0.
    void hooksRefuseNegativeValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");   // the window's, empty for none
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("price") << u"price"_s << QString() << false << u"第2行单价不能为负数！"_s;
        QTest::newRow("price by its caption") << u"price"_s << u"单价(元)"_s << false << u"第2行单价(元)不能为负数！"_s;
        QTest::newRow("width") << u"d_width"_s << QString() << false << u"第2行宽不能为负数！"_s;
        QTest::newRow("cost price") << u"costprice"_s << QString() << false << u"第2行成本价不能为负数！"_s;
        // 2 * 10 - 100 = -80, yet no typed value is below 0, so the post goes through.
        QTest::newRow("amount by a formula") << u"by_calcformula"_s << QString() << false << QString();
        QTest::newRow("price allowed") << u"price"_s << QString() << true << QString();
    }
    void hooksRefuseNegativeValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(bool, allowed);
        QFETCH(QString, refusal);
        Apply(Settings{2, 2, QStringLiteral("¥")});
        AllowNegativeAmount = allowed;
        // A failed check returns early, so the reset hangs on the scope; cleanup does not touch
        // this flag.
        const auto restore = qScopeGuard([] { AllowNegativeAmount = false; });
        MemTable t;
        DefineLines(t);
        OrderLineHookSetup setup;
        setup.lineCaption = [caption](const QString &) { return caption; };
        InstallOrderLineHooks(t, setup);
        QVERIFY(t.append());
        QVERIFY(t.setValue(OrderLineField::Price, QVariant()));   // no price at all
        QVERIFY(t.post());
        // Compared as a QVariant, so a price left null would not pass for 0.
        QCOMPARE(t.valueAt(0, OrderLineField::Price), QVariant(0.0));
        QVERIFY(t.append());
        QVERIFY(t.setValue(OrderLineField::Qty, 2.0));
        QVERIFY(t.setValue(OrderLineField::Price, 10.0));
        if (field == OrderLineField::Formula)
            QVERIFY(t.setValue(field, u"数量*单价-100"_s));
        else
            QVERIFY(t.setValue(field, -5.0));
        QCOMPARE(t.post(), refusal.isEmpty());
        QCOMPARE(t.refusal(), refusal);
        QCOMPARE(t.isEditing(), !refusal.isEmpty());
        // A refused line stays in edit and is not counted yet, which leaves the one line posted
        // before it.
        QCOMPARE(t.recordCount(), refusal.isEmpty() ? 2 : 1);
    }

    // Every new line, appended or inserted, starts from the same defaults; a line holding
    // nothing but those, its keys, joined names and computed columns is blank, anything the
    // operator gave it keeps it.
    void blankLines_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("blank");
        QTest::newRow("as it came") << QString() << QVariant() << true;
        QTest::newRow("quantity 1 typed") << u"qty"_s << QVariant(1.0) << true;
        // 0 counts as blank just like the default 1, while 5 and -1 were given by someone.
        QTest::newRow("quantity 0") << u"qty"_s << QVariant(0.0) << true;
        QTest::newRow("quantity 5") << u"qty"_s << QVariant(5.0) << false;
        QTest::newRow("negative quantity") << u"qty"_s << QVariant(-1.0) << false;
        QTest::newRow("price") << u"price"_s << QVariant(7.0) << false;
        QTest::newRow("discount 0.9") << u"disc"_s << QVariant(0.9) << false;
        QTest::newRow("tax rate") << u"taxrate"_s << QVariant(0.13) << false;
        QTest::newRow("width") << u"d_width"_s << QVariant(1.5) << false;
        QTest::newRow("product code") << u"tablecode"_s << QVariant(u"P01"_s) << false;
        QTest::newRow("name") << u"name"_s << QVariant(u"展板"_s) << false;
        QTest::newRow("remark") << u"d_remark"_s << QVariant(u"见附件"_s) << false;
        // Text is judged after its blanks are dropped, and a text "0" is content although the
        // number 0 in the quantity is not.
        QTest::newRow("remark of blanks") << u"d_remark"_s << QVariant(u"  "_s) << true;
        QTest::newRow("text 0 is a text") << u"d_remark"_s << QVariant(u"0"_s) << false;
        QTest::newRow("unit") << u"unitid"_s << QVariant(3) << false;
        QTest::newRow("joined unit name alone") << u"by_goodsunit"_s << QVariant(u"张"_s) << true;
        QTest::newRow("made outside") << u"myprocessflag"_s << QVariant(true) << false;
        QTest::newRow("a stored line's key") << u"saledetailid"_s << QVariant(801) << true;
    }
    void blankLines()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, blank);
        Apply(Settings{2, 2, QStringLiteral("¥")});
        // A negative value is a value all the same; the hooks take it where negatives are allowed.
        AllowNegativeAmount = true;
        const auto restore = qScopeGuard([] { AllowNegativeAmount = false; });
        MemTable t;
        for (const auto &[name, type] : {std::pair{u"saledetailid"_s, MemFieldType::Integer},
                                         std::pair{u"saleid"_s, MemFieldType::Integer},
                                         std::pair{u"tablecode"_s, MemFieldType::Text},
                                         std::pair{u"name"_s, MemFieldType::Text},
                                         std::pair{u"d_remark"_s, MemFieldType::Text},
                                         std::pair{u"unitid"_s, MemFieldType::Integer},
                                         std::pair{u"by_goodsunit"_s, MemFieldType::Text},
                                         std::pair{u"myprocessflag"_s, MemFieldType::Boolean}})
            t.addField(name, type);
        DefineLines(t);
        InstallOrderLineHooks(t, {true, {}, {}});
        // The caller names the key columns; a value in one of them does not make a line count as
        // filled.
        const QStringList keys{u"saleid"_s, u"saledetailid"_s};

        // The defaults, at the end and before the current line alike.
        QVERIFY(t.append());
        QVERIFY(t.post());
        // The insert goes before the current line, so rows 0 and 1 show the defaults for both ways
        // of adding a line.
        QVERIFY(t.insert());
        QVERIFY(t.post());
        for (int row : {0, 1}) {
            QCOMPARE(t.valueAt(row, OrderLineField::Qty).toDouble(), 1.0);
            QCOMPARE(t.valueAt(row, OrderLineField::Price).toDouble(), 0.0);
            QCOMPARE(t.valueAt(row, OrderLineField::Disc).toDouble(), 1.0);
            QCOMPARE(t.valueAt(row, u"myprocessflag"_s).toBool(), false);
            QVERIFY(!t.valueAt(row, u"y1"_s).toString().isEmpty());   // computed all the same
        }

        // Only row 1 is changed and row 0 stays blank, which is why 0 is in both expected lists
        // below.
        QVERIFY(t.moveTo(1));
        if (!field.isEmpty()) {
            QVERIFY(t.edit());
            QVERIFY(t.setValue(field, value));
            QVERIFY(t.post());
        }
        QCOMPARE(IsBlankOrderLine(t, 1, keys), blank);
        QCOMPARE(BlankOrderLines(t, keys), blank ? (QList<int>{0, 1}) : QList<int>{0});
    }
};

// The Q_OBJECT class lives in this .cpp, so its moc output is included here, after the class is
// complete.
QTEST_MAIN(TestOrderLines)
#include "tst_orderlines.moc"
