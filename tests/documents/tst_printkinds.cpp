// Print kinds: the file-naming rule, the shipped default styles and their laid-out templates,
// the samples (only their kind's aliases, a title, real output read back from a PDF) and the
// style lists of the choosing windows.
#include "BillFixture.h"
#include "PrintTemplates.h"
#include "ReportTestKit.h"
#include "TestSupport.h"

#include "documents/BillPrint.h"
#include "documents/PrintFields.h"
#include "documents/PrintKinds.h"
#include "platform/report/ReportOutput.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every "dataset.alias" a template names: in its texts and its group conditions.
QList<QPair<QString, QString>> NamedFields(const ReportTemplate &t)
{
    // An alias runs up to a closing bracket, a parenthesis, a comma or a space, so
    // "[frxDBDataset1.名称]" gives the pair frxDBDataset1 and 名称. Quotes around an alias would be
    // captured as part of it.
    static const QRegularExpression ref(QStringLiteral("(frxDBDataset[0-9]+)\\.([^\\]\\)\\s,]+)"));
    QList<QPair<QString, QString>> out;
    for (const ReportBand &b : t.bands) {
        // The condition goes in first so that a field used only for grouping is checked as well;
        // an empty one simply yields no match.
        QStringList texts{b.condition};
        for (const ReportObject &o : b.objects)
            texts.append(o.text);
        // One text can name several fields, and each occurrence adds a pair. Repeats are kept, so
        // the size of the result counts references, not distinct aliases.
        for (const QString &text : texts)
            for (auto it = ref.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out.append({m.captured(1), m.captured(2)});
            }
    }
    return out;
}

} // namespace

// Slots ending in _data feed rows to the slot of the same name, which then runs once per row.
// Tests that write rows make their own TestHome, so none relies on what another one stored.
class TestPrintKinds : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. The hooks and globals set
    // here outlive a test, and a printer hook left behind would still point at a PDF path in a
    // deleted temporary folder.
    void init()
    {
        ReportOutput::resetHooks();
        PreviewBeforePrint = false;
        CompanyName = QStringLiteral("长城广告");
    }

    void kindsAndFileNames()
    {
        const QStringList captions = {"业务单", "外协单", "收款单", "付款单", "收入单", "开支单", "业务对账单", "外协对账单"};
        QCOMPARE(PrintKinds().size(), PrintKindCount);
        // The flag doubles as the position in the kinds table, so reordering the table breaks the
        // lookup by flag.
        for (int flag = 0; flag < PrintKindCount; ++flag) {
            QCOMPARE(PrintKindOf(flag).flag, flag);
            QCOMPARE(PrintKindOf(flag).caption, captions[flag]);
        }
        // A flag outside 0 to 7 yields an entry whose own flag is -1, which is how callers can
        // tell that the kind is unknown.
        QCOMPARE(PrintKindOf(8).flag, -1);
        QCOMPARE(PrintKindOf(-1).flag, -1);

        QCOMPARE(PrintStyleFileName(0, NextPrintStyleNumber(0)), QStringLiteral("ss_sale1.fr3"));
        QCOMPARE(PrintStyleFileName(2, 1), QStringLiteral("ac_chargein1.fr3"));
        QCOMPARE(PrintStyleFileName(0, 4), QStringLiteral("ss_sale4.fr3"));
        QCOMPARE(PrintStyleFileName(7, 12), QStringLiteral("ot_account12.fr3"));
        QCOMPARE(PrintStyleFileName(8, 1), QString());
        QCOMPARE(NextPrintStyleNumber(5), 6); // numbers 1, 2 and 5
        QCOMPARE(PrintSamplePath(6).endsWith("/Print_bak/Sample_Accountin.fr3"), true);

        TestHome home(false);
        // Asking for a template path creates the Print folder as a side effect, so its absence has
        // to be checked before the call below.
        QVERIFY(!QDir(AppDir).exists(PrintFolderName));
        QCOMPARE(PrintTemplatePath("x.fr3"), QDir(AppDir).filePath("Print/x.fr3"));
        QVERIFY(QDir(AppDir).exists(PrintFolderName));
    }

    void shippedDefaultStylesAndTheirTemplates()
    {
        TestHome home;
        DbConnection c(DataConnDefName);
        // Sorting by flag lets the row counter stand for the expected kind: the first row must be
        // kind 0, the next kind 1, and so on.
        QSqlQuery q = c.select("select printcfgid,stylename,DefaultName,MydefineName,PrintFile,curno,flag,defaultstyle "
                               "from pr_printcfg order by flag");
        // Declared outside the loop because its final value, the number of rows read, is checked
        // afterwards.
        int flag = 0;
        for (; q.next(); ++flag) {
            const PrintKind k = PrintKindOf(flag);
            QCOMPARE(q.value(6).toInt(), flag);
            QCOMPARE(q.value(1).toString(), k.caption);
            QCOMPARE(q.value(2).toString(), k.caption);
            QCOMPARE(q.value(3).toString(), k.caption);
            QCOMPARE(q.value(4).toString(), PrintStyleFileName(flag, 1));
            QCOMPARE(q.value(5).toInt(), 1);
            QCOMPARE(q.value(7).toInt(), 1);
            // The build lays each default template, a copy of the kind's sample.
            QFile installed(QDir(QStringLiteral(TERVOLA_BUILD_HOME)).filePath("Print/" + q.value(4).toString()));
            QFile sample(SourceSample(flag));
            QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
            QVERIFY(sample.open(QIODevice::ReadOnly));
            QCOMPARE(installed.readAll(), sample.readAll());
        }
        // Without this count an empty table would skip the loop and pass.
        QCOMPARE(flag, PrintKindCount);
        // Keys go on after the shipped rows.
        QCOMPARE(NextTableKey("pr_printcfg", c), 9);
    }

    void samplesNameOnlyTheirKindsAliases()
    {
        for (const PrintKind &k : PrintKinds()) {
            const ReportTemplate t = ReportTemplate::loadFile(SourceSample(k.flag));
            QVERIFY2(t.loaded(), qPrintable(k.sample + ": " + t.loadError()));
            QVERIFY2(t.findObject("Title"), qPrintable(k.sample));
            // An empty line list marks a kind without line fields; the band check below relies on
            // that to reject frxDBDataset2 there.
            const QStringList master = PrintFieldAliases(k.flag, 0), lines = PrintFieldAliases(k.flag, 1);
            const auto fields = NamedFields(t);
            // Guards against a pass with nothing checked, as would happen if the pattern stopped
            // matching the samples' references.
            QVERIFY(fields.size() > 5);
            for (const auto &[set, alias] : fields) {
                // A data set with any other name gets an empty list, so its aliases all fail. The
                // last branch makes the whole expression a temporary copy, which the const
                // reference keeps alive for the loop body.
                const QStringList &known = set == "frxDBDataset1" ? master : set == "frxDBDataset2" ? lines : QStringList();
                QVERIFY2(known.contains(alias), qPrintable(k.sample + ": " + set + "." + alias));
            }
            for (const ReportBand &b : t.bands)
                QVERIFY2(b.dataSet.isEmpty() || b.dataSet == "frxDBDataset1"
                             || (b.dataSet == "frxDBDataset2" && !lines.isEmpty()),
                         qPrintable(k.sample + ": " + b.dataSet));
        }
    }

    void samplesPrintTheDocumentToPdf_data()
    {
        QTest::addColumn<int>("flag");
        QTest::newRow("sales order") << 0;
        QTest::newRow("outsourcing order") << 1;
        QTest::newRow("receipt") << 2;
        QTest::newRow("payment") << 3;
        QTest::newRow("income voucher") << 4;
        QTest::newRow("expense voucher") << 5;
        QTest::newRow("sales statement") << 6;
        QTest::newRow("outsourcing statement") << 7;
    }
    void samplesPrintTheDocumentToPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        QFETCH(int, flag);
        TestHome home;
        LayOutSamples();
        DbConnection c(DataConnDefName);
        c.begin();
        // Chooses which side the companies and orders belong to. The vouchers, 4 and 5, fall on
        // the outsourcing side, but their charge is stored with neither order nor company.
        const bool sale = flag == 0 || flag == 2 || flag == 6;
        const int company = fixture::addCompany(c, sale, !sale, "红星印务");
        // A second company gives the statements two groups, so that both subtotals can be looked
        // for.
        const int other = fixture::addCompany(c, sale, !sale, "蓝天传媒");
        const int order = fixture::addOrder(c, sale, company, 1234.5, 100, sale ? "XS-0001" : "WX-0001");
        const int second = fixture::addOrder(c, sale, other, 20, 0, sale ? "XS-0002" : "WX-0002");
        for (int id : {order, second})
            sale ? fixture::addSaleLine(c, id) : fixture::addOutLine(c, id, 0);
        // Receipt gives 2, payment 3, income voucher 0 and everything else 1. Orders and
        // statements thus get a charge of type 1 too, although only kinds 2 to 5 print by its key.
        const int referType = flag == 2 ? 2 : flag == 3 ? 3 : flag == 4 ? 0 : 1;
        const int charge = fixture::addCharge(c, referType, flag < 4 ? order : 0, flag < 4 ? company : 0, 1234.5);
        // The capitals and digit columns are filled by hand: for 1234.5 the hundreds b1 is 2, the
        // tens s1 is 3, the yuan y1 is 4 and the jiao j1 is 5.
        c.exec("update ss_sale set cnamt='壹仟贰佰叁拾肆元伍角', b1=2, s1=3, y1=4, j1=5 where saleid=?", {order});
        c.exec("update ot_out set cnamt='壹仟贰佰叁拾肆元伍角', b1=2, s1=3, y1=4, j1=5 where outid=?", {order});
        c.exec("update ac_charge set cnamt='壹仟贰佰叁拾肆元伍角', b1=2, s1=3, y1=4, j1=5 where chargeid=?", {charge});
        c.commit();

        QTemporaryDir dir;
        const QString pdf = dir.filePath("out.pdf");
        ReportOutput::hooks().printer = PdfPrinter(pdf);
        // Statements always preview: the preview goes to the printer as well.
        ReportOutput::hooks().output = [](const ReportOutputRequest &r) {
            // Requests other than a preview are declined, so the hook replaces nothing but the
            // preview window.
            if (r.kind != ReportOutputKind::Preview)
                return false;
            PrintReport(*r.report, r.title, nullptr);
            return true;
        };
        const int style = flag + 1; // the shipped default style of the kind
        // Orders print by order id and kinds 2 to 5 by charge id. Statements have no single
        // document: their key is 0 and the condition selects the rows.
        const int key = flag <= 1 ? order : flag <= 5 ? charge : 0;
        const QString condition = flag >= 6 ? QStringLiteral("1=1") : QString();
        const PrintOutcome outcome = PrintBill(0, key, condition, nullptr, 0, style);
        QCOMPARE(outcome, flag >= 6 ? PrintOutcome::Output : PrintOutcome::Counted);
        const QString text = PdfPageText(pdf, 1);
        const QString title = "长城广告" + PrintKindOf(flag).caption;
        if (flag <= 5) {
            // The fixture chooses the charge's bill code, so it is read back; this works because
            // the test stores just one charge.
            const QString code = flag <= 1 ? (sale ? "XS-0001" : "WX-0001") : DataScalar("select billcode from ac_charge").toString();
            QVERIFY2(InOrder(text, {title, code, "壹仟贰佰叁拾肆元伍角"}), qPrintable(text));
            QVERIFY2(text.contains("1234.5"), qPrintable(text));
        } else {
            // Grouped by company with subtotals, the total and the page number.
            QVERIFY2(InOrder(text, {title, "红星印务", sale ? "XS-0001" : "WX-0001", "小计", "蓝天传媒",
                                     sale ? "XS-0002" : "WX-0002", "小计", "合计", "第1页 共1页"}),
                     qPrintable(text));
        }
        if (flag <= 1)
            QVERIFY2(text.contains("写真"), qPrintable(text));
    }

    // The order samples print one total: the actual amount in figures, in capitals and in the
    // digit boxes, money with two decimals, and the discount only when there is one.
    void orderSamplesPrintOneTotal_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<double>("discount");
        QTest::newRow("sales order less 20") << true << 20.0;
        QTest::newRow("outsourcing order less 20") << false << 20.0;
        QTest::newRow("sales order, no discount") << true << 0.0;
        QTest::newRow("outsourcing order, no discount") << false << 0.0;
    }
    void orderSamplesPrintOneTotal()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        QFETCH(bool, sale);
        QFETCH(double, discount);
        TestHome home;
        LayOutSamples();
        // With a discount of 20 the total is 520.3 against an actual 500.3; with none the two are
        // equal.
        const double actual = 500.3, total = actual + discount;
        {
            DbConnection c(DataConnDefName);
            c.begin();
            const int company = fixture::addCompany(c, sale, !sale, "红星印务");
            const int order = fixture::addOrder(c, sale, company, actual, 100, sale ? "XS-0001" : "WX-0001");
            sale ? fixture::addSaleLine(c, order) : fixture::addOutLine(c, order, 0);
            // As the order's save stores them: the capitals and digits of the actual amount.
            QVariantList values{total, discount, AmountToChineseCapital(actual)};
            // Slot 0 is the fen and each further slot one place higher, in the same order as the
            // columns f1 to qy1 in the update. Three amounts, fourteen slots and the key make the
            // eighteen bound values.
            for (int slot = 0; slot < 14; ++slot)
                values << AmountDigitSlot(slot, actual);
            values << order;
            // Only the table and key column names are put into the text; the values are bound by
            // position, so the column list and the value list must change together.
            c.exec(QString("update %1 set totalamt=?,discamt=?,cnamt=?,f1=?,j1=?,y1=?,s1=?,b1=?,q1=?,w1=?,sw1=?,"
                           "bw1=?,qw1=?,yy1=?,sy1=?,by1=?,qy1=? where %2=?")
                       .arg(sale ? "ss_sale" : "ot_out", sale ? "saleid" : "outid"),
                   values);
            c.commit();
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath("order.pdf");
        ReportOutput::hooks().printer = PdfPrinter(pdf);
        // The order's id went out of scope with the block above, and the table holds a single
        // order, so its key can be read without a condition.
        const int key = DataScalar(sale ? "select saleid from ss_sale" : "select outid from ot_out").toInt();
        QCOMPARE(PrintBill(0, key, QString(), nullptr, 0, sale ? 1 : 2), PrintOutcome::Counted);
        const QString text = PdfPageText(pdf, 1);
        QVERIFY2(InOrder(text, {"合计金额：", "500.30", "大写：", "伍佰元叁角"}), qPrintable(text));
        // "520.3" must not appear when there is a discount. Without one the total equals the
        // actual amount, which is rightly printed, so the check is waived.
        QVERIFY2(!text.contains(QString::number(total)) || discount == 0, qPrintable(text));
        // Prepaid 100 and the balance as saved, with two decimals.
        QVERIFY2(InOrder(text, {"100.00", "余款：", "500.30"}), qPrintable(text));
        QCOMPARE(text.contains("优惠金额："), discount != 0);
        if (discount != 0)
            QVERIFY2(InOrder(text, {"优惠金额：", "20.00"}), qPrintable(text));
        // The digit boxes: the first line under their heads.
        const QStringList lines = text.split('\n');
        // A list search by regular expression has to match the entire line, hence the leading and
        // trailing wildcards around the heads.
        qsizetype row = lines.indexOf(QRegularExpression(".*千万.*分.*"));
        QVERIFY2(row >= 0, qPrintable(text));
        // Steps past the heads and any blank lines after them. If the text ends first, the lookup
        // below gives an empty string and the comparison fails cleanly.
        while (++row < lines.size() && lines[row].trimmed().isEmpty()) {
        }
        QString digits;
        for (int slot = 9; slot >= 0; --slot) // 千万 … 分
            digits += AmountDigitSlot(slot, actual);
        // The same helper filled the columns and builds the expected digits, so this fixed ending
        // for 500.30 checks the helper itself.
        QVERIFY(digits.endsWith("50030"));
        // The PDF text spaces the boxes apart, so the spaces are removed before comparing.
        QCOMPARE(lines.value(row).simplified().remove(' '), digits);
        // The line's amount prints with two decimals too.
        QVERIFY2(text.contains("10.00"), qPrintable(text));
    }

    void choosingListsPutDefaultsFirst()
    {
        // Several kinds are wrapped in parentheses, which keeps the "or" together when the
        // condition is joined to another with "and".
        QCOMPARE(PrintStyleChoiceCondition({0}), QStringLiteral("flag=0"));
        QCOMPARE(PrintStyleChoiceCondition(ChargePrintKinds), QStringLiteral("(flag=2 or flag=3 or flag=4 or flag=5)"));
        TestHome home;
        // The rows set the sort keys against each other: A has the lowest curno of kind 2 but is
        // no default, D is a default with a high curno, and E belongs to a kind outside the charge
        // list.
        ExecData({"delete from pr_printcfg",
                  "insert into pr_printcfg(printcfgid,stylename,curno,flag,defaultstyle) values"
                  "(1,'A',1,2,0),(2,'B',2,2,1),(3,'C',1,3,1),(4,'D',5,2,1),(5,'E',1,0,1),(6,'F''s',3,4,0)"});
        MemTable t;
        QVERIFY(LoadPrintStyleChoices(&t, ChargePrintKinds));
        QStringList names;
        for (int r = 0; r < t.recordCount(); ++r)
            names.append(t.valueAt(r, "stylename").toString());
        // Defaults come first, then the kind decides, then the order within it: C has curno 1 yet
        // follows D with 5, because kind 2 precedes kind 3.
        QCOMPARE(names, (QStringList{"B", "D", "C", "A", "F's"}));
        QCOMPARE(t.fieldCount(), 2);
        // Loading into the same table replaces its rows: only E is left, not added to the five
        // before.
        QVERIFY(LoadPrintStyleChoices(&t, {0}));
        QCOMPARE(t.recordCount(), 1);
    }
};

QTEST_MAIN(TestPrintKinds)
#include "tst_printkinds.moc"
