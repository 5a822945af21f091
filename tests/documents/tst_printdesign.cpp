// Designing a print style's template: the lists the designer offers for each print kind, the
// reference check over the shipped samples, and PrintBill's design mode driven through the
// designer and then printed to PDF.
#include "BillFixture.h"
#include "KeyboardKit.h"
#include "ReportTestKit.h"
#include "TestSupport.h"

#include "documents/BillPrint.h"
#include "documents/PrintFields.h"
#include "documents/PrintKinds.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportFieldTree.h"
#include "platform/report/ReportOutput.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

QString SamplePath(int flag)
{
    return QDir(QStringLiteral(TERVOLA_SOURCE_DIR)).filePath("resources/Print_bak/" + PrintKindOf(flag).sample);
}

QStringList Children(const QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out.append(item->child(i)->text(0));
    return out;
}

// A style row of the kind over the template file in AppDir/Print.
int AddStyle(int kind, const QString &name, const QString &title, const ReportTemplate &t, const QString &file)
{
    QDir(AppDir).mkpath("Print");
    if (!t.saveFile(QDir(AppDir).filePath("Print/" + file)))
        qFatal("template not written");
    DbConnection c(DataConnDefName);
    const int id = NextTableKey("pr_printcfg", c);
    c.exec("insert into pr_printcfg(printcfgid,stylename,MydefineName,PrintFile,curno,flag) values(?,?,?,?,?,?)",
           {id, name, title, file, 1, kind});
    return id;
}

// Everything a design must leave as it was.
QString DatabaseState()
{
    QStringList parts;
    for (const char *sql : {"select count(*) from xt_log", "select coalesce(sum(printqty),0) from ss_sale",
                            "select group_concat(printcfgid||stylename||MydefineName||PrintFile||curno||flag) from pr_printcfg"})
        parts.append(DataScalar(QLatin1String(sql)).toString());
    return parts.join('|');
}

} // namespace

class TestPrintDesign : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ReportOutput::resetHooks();
        PrintDesigner() = nullptr;
        CompanyName = QStringLiteral("长城广告");
        CurOperatorName = QStringLiteral("张三");
    }

    // Each kind: the master set with exactly its aliases, the line set for kinds 0 and 1 only,
    // the values, and the three report functions with their declarations, categories and
    // descriptions.
    void fieldTreeOfEachKind()
    {
        for (int kind = 0; kind < PrintKindCount; ++kind) {
            const ReportDesignSources sources = PrintDesignSources(kind);
            ReportFieldTree tree(sources);
            const int sets = kind <= 1 ? 2 : 1;
            QCOMPARE(tree.topLevelItem(0)->text(0), QString("frxDBDataset1"));
            QCOMPARE(Children(tree.topLevelItem(0)), PrintFieldAliases(kind, 0));
            QVERIFY(!PrintFieldAliases(kind, 0).isEmpty());
            if (kind <= 1) {
                QCOMPARE(tree.topLevelItem(1)->text(0), QString("frxDBDataset2"));
                QCOMPARE(Children(tree.topLevelItem(1)), PrintFieldAliases(kind, 1));
            }
            QCOMPARE(tree.topLevelItem(sets)->text(0), QString("系统变量"));
            QCOMPARE(Children(tree.topLevelItem(sets)), (QStringList{"Page", "Pages", "Line", "Date", "Time"}));
            QCOMPARE(tree.topLevelItemCount(), sets + 2);
            const QTreeWidgetItem *functions = tree.topLevelItem(sets + 1);
            QCOMPARE(Children(functions), (QStringList{"小写金额转大写", "数字转大写", "金额转数字", "统计", "逻辑"}));
            const QList<QStringList> expected = {
                {"function AmtToCN(dAmt: Double): String;", "小写金额转大写的函数", "[AmtToCN()]"},
                {"function NumToCN(sTmp: String): String;", "数字转大写的函数", "[NumToCN()]"},
                {"function AmtToNum(iFlag: Integer,dMoney: Double): String;", "金额转数字的函数", "[AmtToNum()]"}};
            for (int i = 0; i < expected.size(); ++i) {
                const QTreeWidgetItem *f = functions->child(i)->child(0);
                QCOMPARE(f->text(0), expected[i][0]);
                QCOMPARE(f->text(1), expected[i][1]);
                QCOMPARE(f->data(0, ReportFieldTree::ReferenceRole).toString(), expected[i][2]);
            }
        }
        QVERIFY(PrintDesignSources(8).dataSets.isEmpty());
    }

    // Every shipped sample passes the check against its kind; a misspelt alias, a line field
    // in a receipt and an unknown function do not.
    void samplesPassTheReferenceCheck()
    {
        for (int kind = 0; kind < PrintKindCount; ++kind) {
            const ReportTemplate t = ReportTemplate::loadFile(SamplePath(kind));
            QVERIFY2(t.loaded(), qPrintable(SamplePath(kind)));
            const QStringList unknown = UnknownReportReferences(t, PrintDesignSources(kind));
            QVERIFY2(unknown.isEmpty(), qPrintable(PrintKindOf(kind).sample + ": " + unknown.join(", ")));
        }
        ReportTemplate t = ReportTemplate::loadFile(SamplePath(2));
        t.bands.last().objects.append(TextObject("Bad", {0, 0, 30, 5},
                                                 "[frxDBDataset1.收款单好][frxDBDataset2.名称][AmtToCn(1)][AmtToCNY(1)]"));
        QCOMPARE(UnknownReportReferences(t, PrintDesignSources(2)),
                 (QStringList{"未知字段：frxDBDataset1.收款单好", "未知数据集：frxDBDataset2", "未知函数：AmtToCNY"}));
    }

    // Design mode on a style: the designer on the style's file with the order kind's lists;
    // "单据编号" chosen from the tree into the number text and "Title" added, saved into the
    // file with the database untouched; the order then prints its number and the title.
    void designModeEditsTheStyleFileThenPrints()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        TestHome home;
        DbConnection c(DataConnDefName);
        c.begin();
        const int company = fixture::addCompany(c, true, false, "长城广告");
        const int order = fixture::addOrder(c, true, company, 100, 0, "XS20240305");
        fixture::addSaleLine(c, order);
        c.commit();
        ReportTemplate t = SheetTemplate(150, 100);
        t.bands = {Band(ReportBandKind::MasterData, 8, {TextObject("Number", {0, 0, 80, 6}, "单号：")},
                        "frxDBDataset1")};
        const int style = AddStyle(0, "标准", "销售单", t, "Sale1.fr3");
        const QString path = QDir(AppDir).filePath("Print/Sale1.fr3");
        const QString before = DatabaseState();

        bool designed = false;
        OnModal<ReportDesigner>(this, [&](ReportDesigner *d) {
            designed = true;
            QCOMPARE(d->document()->path(), path);
            QCOMPARE(d->sources().dataSets.size(), 2);
            d->document()->select({{0, 0}});
            Press(Qt::Key_D, Qt::ControlModifier);
            auto *tree = d->findChild<ReportFieldTree *>("fields");
            QCOMPARE(Focused(), tree);
            for (int i = 0; i < 10 && tree->currentReference() != "[frxDBDataset1.\"单据编号\"]"; ++i)
                Press(Qt::Key_Down);
            Press(Qt::Key_Return);
            d->findChild<QAction *>("addTitle")->trigger();
            Press(Qt::Key_S, Qt::ControlModifier);
            Press(Qt::Key_Escape); // from the field list back to the sheet
            Press(Qt::Key_Escape);
        });
        QCOMPARE(PrintBill(1, 0, "1<0", nullptr, 0, style), PrintOutcome::Designed);
        QVERIFY(designed);
        QVERIFY(home.infos.isEmpty());
        const ReportTemplate saved = ReportTemplate::loadFile(path);
        QCOMPARE(saved.findObject("Number")->text, QString("单号：[frxDBDataset1.\"单据编号\"]"));
        QCOMPARE(saved.findObject("Title")->text, QString("标题"));
        QCOMPARE(DatabaseState(), before);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("order.pdf");
        ReportOutput::hooks().printer = PdfPrinter(pdf);
        PreviewBeforePrint = false;
        QCOMPARE(PrintBill(0, order, QString(), nullptr, 0, style), PrintOutcome::Counted);
        const QString text = PdfPageText(pdf, 1);
        QVERIFY2(InOrder(text, {"长城广告销售单", "单号：XS20240305"}), qPrintable(text));
    }

    // The designer on the receipt sample with the receipt kind's lists: saved as a picture
    // when TERVOLA_SCREENSHOTS names a folder (run under Xvfb).
    void screenshotOfTheReceiptSample()
    {
        if (qEnvironmentVariableIsEmpty("TERVOLA_SCREENSHOTS"))
            QSKIP("TERVOLA_SCREENSHOTS not set");
        TestHome home(false);
        const QString path = home.file("receipt.fr3");
        QVERIFY(QFile::copy(SamplePath(2), path));
        ReportDesigner designer(path, PrintDesignSources(2));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.document()->select({{0, 0}});
        auto *tree = designer.findChild<ReportFieldTree *>("fields");
        tree->setFocus();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QCoreApplication::processEvents();
        Screenshot(&designer, "designer_receipt");
        // The functions at the tree's end, with their descriptions.
        const auto found = tree->findItems("function AmtToCN(dAmt: Double): String;", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found[0]);
        tree->scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(designer.findChild<QLabel *>("fieldInfo")->text(),
                 QString("function AmtToCN(dAmt: Double): String;\n小写金额转大写的函数"));
        Screenshot(tree->parentWidget(), "designer_receipt_functions");
    }
};

QTEST_MAIN(TestPrintDesign)
#include "tst_printdesign.moc"
