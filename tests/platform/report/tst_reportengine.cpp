// Report preparation: bands and pagination, sums per group and page, growing texts, bands
// taller than a page, the title object, appended documents.
#include "ReportTestKit.h"

#include <QTest>

namespace {

// Data sets are found by this name: it must match the data set of the band, the name inside the
// bracketed expressions and the key given to setDataSet. If one of them differs, the data band has
// no rows.
const QString Set1 = QStringLiteral("frxDBDataset1");

// 100 x 100 mm with 10 mm margins: 80 mm to print on.
ReportTemplate ListTemplate()
{
    // The list order is not the print order. The summary stands first and the report title last,
    // yet the tests expect RT, PH, CH, the rows, Sum, Cnt and then PF, so bands are placed by
    // kind. Keep the summary at index 0, because titleIsSetLiterally adds its object to bands[0].
    ReportTemplate t = SheetTemplate(100, 100);
    t.bands = {
        Band(ReportBandKind::Summary, 40,
             {TextObject("Sum", {0, 0, 40, 10}, "[SUM(frxDBDataset1.金额)]"),
              TextObject("Cnt", {40, 0, 40, 10}, "[COUNT()]")}),
        Band(ReportBandKind::PageFooter, 10,
             {TextObject("PF", {0, 0, 80, 10}, "第[Page]页 共[Pages]页")}),
        Band(ReportBandKind::MasterData, 10,
             {TextObject("Row", {0, 0, 40, 10}, "[frxDBDataset1.名称]"),
              TextObject("Line", {40, 0, 10, 10}, "[Line]")},
             Set1),
        Band(ReportBandKind::ColumnHeader, 10, {TextObject("CH", {0, 0, 80, 10}, "名称")}),
        Band(ReportBandKind::PageHeader, 10, {TextObject("PH", {0, 0, 80, 10}, "页眉")}),
        Band(ReportBandKind::ReportTitle, 5, {TextObject("RT", {0, 0, 80, 5}, "标题")}),
    };
    return t;
}

// Row i gets the name "Ri" and the amount i, so n rows add up to n(n+1)/2; 12 rows give 78. With 0
// rows the loop adds nothing and the table has its two columns but no data. A second call on the
// same table has to replace the rows, which the test of appended documents relies on.
void FillRows(MemTable &t, int rows)
{
    QList<QVariantList> data;
    for (int i = 1; i <= rows; ++i)
        data.append({QStringLiteral("R%1").arg(i), double(i)});
    FillTable(t, {{"名称", MemFieldType::Text}, {"金额", MemFieldType::Double}}, data);
}

// Statement rows: company, number, amount.
void FillStatement(MemTable &t)
{
    // Rows of one company lie next to each other, in runs of 3, 2 and 4, which gives three groups.
    // The amounts are multiples of 0.25, so their sums are exact in a double: 13.75, 100.75 and
    // 18.5, together 133.
    FillTable(t,
              {{"客户名称", MemFieldType::Text}, {"单据编号", MemFieldType::Text},
               {"金额", MemFieldType::Currency}},
              {{"甲公司", "S1", 1.5}, {"甲公司", "S2", 2.25}, {"甲公司", "S3", 10.0},
               {"乙公司", "S4", 100.0}, {"乙公司", "S5", 0.75},
               {"丙公司", "S6", 3.0}, {"丙公司", "S7", 4.0}, {"丙公司", "S8", 5.0},
               {"丙公司", "S9", 6.5}});
}

// The same SUM expression stands in the group footer, the page footer and the summary. Its range
// comes from the band it is in: the rows of the group, the rows on the page, or all rows. The
// sheet height is a parameter so that the same bands can fit on one page or be split over several.
ReportTemplate StatementTemplate(double sheetHeight)
{
    ReportTemplate t = SheetTemplate(100, sheetHeight);
    ReportBand group = Band(ReportBandKind::GroupHeader, 10,
                            {TextObject("GH", {0, 0, 80, 10}, "[frxDBDataset1.客户名称]")});
    // The condition is a bare expression, without the brackets that mark expressions inside a
    // text. A change in its value from one row to the next ends the group and starts another.
    group.condition = QStringLiteral("frxDBDataset1.客户名称");
    // Needed for the header to print again on a page that continues a group; the test over several
    // pages looks for it there.
    group.repeatOnNewPage = true;
    t.bands = {
        Band(ReportBandKind::PageHeader, 10, {TextObject("PH", {0, 0, 80, 10}, "对账单")}),
        Band(ReportBandKind::ColumnHeader, 10, {TextObject("CH", {0, 0, 80, 10}, "单号 金额")}),
        group,
        Band(ReportBandKind::MasterData, 10,
             {TextObject("Row", {0, 0, 40, 10}, "[frxDBDataset1.客户名称]:[frxDBDataset1.单据编号]"),
              TextObject("Amt", {40, 0, 40, 10}, "[frxDBDataset1.金额]")},
             Set1),
        Band(ReportBandKind::GroupFooter, 10,
             {TextObject("GF", {0, 0, 40, 10}, "[SUM(frxDBDataset1.金额)]"),
              TextObject("GC", {40, 0, 40, 10}, "[COUNT()]")}),
        Band(ReportBandKind::PageFooter, 10,
             {TextObject("PS", {0, 0, 80, 10}, "[SUM(frxDBDataset1.金额)]")}),
        Band(ReportBandKind::Summary, 10,
             {TextObject("Total", {0, 0, 80, 10}, "[SUM(frxDBDataset1.金额)]")}),
    };
    return t;
}

double Sum(const QStringList &texts)
{
    double s = 0;
    for (const QString &t : texts)
        s += t.toDouble();
    return s;
}

} // namespace

// Each slot builds its own tables, template and engine, so no state passes from one test to
// another. Template, data sets and title are set before prepare(), and the checks then read names,
// texts and rectangles from prepared().
class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void noRowsGivesOnePageWithTheLayout()
    {
        MemTable rows;
        // The engine is given the address of the table, so the table is declared first: locals are
        // destroyed in reverse order and it outlives the engine.
        FillRows(rows, 0);
        ReportEngine report;
        report.setTemplate(ListTemplate());
        report.setDataSet(Set1, &rows);
        report.prepare();
        QCOMPARE(report.prepared().pages.size(), 1);
        const PreparedPage &page = report.prepared().pages[0];
        // Headers and summary print even without rows. The column header ends at 35 and the 40 mm
        // summary at 75, above the footer at 80, so one page is enough.
        QCOMPARE(ItemNames(page), QStringList({"RT", "PH", "CH", "Sum", "Cnt", "PF"}));
        // A sum over no rows prints as "0", not as an empty text.
        QCOMPARE(TextsNamed(page, "Sum"), QStringList{"0"});
        QCOMPARE(TextsNamed(page, "PF"), QStringList{"第1页 共1页"});
        QCOMPARE(page.size, QSizeF(100, 100));

        // Nothing at all: still one page. A data set the report was not given has no rows.
        ReportEngine empty;
        empty.prepare();
        QCOMPARE(empty.prepared().pages.size(), 1);
        QVERIFY(empty.prepared().pages[0].items.isEmpty());
        ReportEngine unnamed;
        unnamed.setTemplate(ListTemplate());
        unnamed.prepare();
        QCOMPARE(unnamed.prepared().pages.size(), 1);
        QVERIFY(TextsNamed(unnamed.prepared().pages[0], "Row").isEmpty());
    }

    void overflowingRowsRepeatHeadersAndMoveTheSummary()
    {
        MemTable rows;
        FillRows(rows, 12);
        ReportEngine report;
        report.setTemplate(ListTemplate());
        report.setDataSet(Set1, &rows);
        report.prepare();
        const QList<PreparedPage> &pages = report.prepared().pages;
        // Page 1: title 10-15, header, column header, rows from 35 while they end by 80 (the
        // footer's top): 4 rows; then 5 rows a page; the 40 mm summary does not fit after
        // the last 3 rows and moves to a page of its own.
        QCOMPARE(pages.size(), 4);
        QStringList allRows;
        // The 0 is the page that holds only the summary. On page 3 the rows end at 60 and the
        // summary would reach 100, past the footer's top at 80.
        const QList<int> rowsPerPage = {4, 5, 3, 0};
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList names = ItemNames(pages[p]);
            QCOMPARE(names.count("RT"), p == 0 ? 1 : 0);
            // On page 1 the title prints above the page header, which makes the header the second
            // item there and the first on later pages.
            QCOMPARE(names.value(p == 0 ? 1 : 0), QStringLiteral("PH"));
            // The column header repeats only where rows follow, so the summary's own page has
            // none.
            QCOMPARE(names.count("CH"), p < 3 ? 1 : 0);
            QCOMPARE(TextsNamed(pages[p], "Row").size(), rowsPerPage[p]);
            allRows += TextsNamed(pages[p], "Row");
            const QList<PreparedItem> footer = ItemsNamed(pages[p], "PF");
            QCOMPARE(footer.size(), 1);
            // The total is right even on page 1, although it is known only once the last page has
            // been laid out.
            QCOMPARE(footer[0].text, QStringLiteral("第%1页 共4页").arg(p + 1));
            QCOMPARE(footer[0].rect.top(), 80.0); // on the bottom margin
            for (const PreparedItem &it : pages[p].items)
                if (it.name == "Row")
                    QVERIFY(it.rect.bottom() <= 80.0 + 1e-9);
        }
        QCOMPARE(allRows.size(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(allRows[i], QStringLiteral("R%1").arg(i + 1));
        // [Line] keeps counting across pages: page 1 held rows 1 to 4, so page 2 starts with 5.
        QCOMPARE(TextsNamed(pages[1], "Line").first(), QStringLiteral("5"));
        QCOMPARE(ItemNames(pages[3]), QStringList({"PH", "Sum", "Cnt", "PF"}));
        QCOMPARE(TextsNamed(pages[3], "Sum"), QStringList{"78"});
        QCOMPARE(TextsNamed(pages[3], "Cnt"), QStringList{"12"});
        // The page header takes 10 to 20 and there is no column header, so the summary starts at
        // 20.
        QCOMPARE(ItemsNamed(pages[3], "Sum")[0].rect.top(), 20.0);
        // The data set's own cursor was not moved.
        QCOMPARE(rows.currentRow(), 11);
    }

    void statementGroupsWithSumsPerCompany()
    {
        MemTable rows;
        FillStatement(rows);
        ReportEngine report;
        report.setTemplate(StatementTemplate(297));
        report.setDataSet(Set1, &rows);
        report.prepare();
        QCOMPARE(report.prepared().pages.size(), 1);
        const PreparedPage &page = report.prepared().pages[0];
        const QStringList names = ItemNames(page);
        QCOMPARE(names.mid(0, 5), QStringList({"PH", "CH", "GH", "Row", "Amt"}));
        QCOMPARE(TextsNamed(page, "GH"), QStringList({"甲公司", "乙公司", "丙公司"}));
        QCOMPARE(TextsNamed(page, "GF"), QStringList({"13.75", "100.75", "18.5"}));
        QCOMPARE(TextsNamed(page, "GC"), QStringList({"3", "2", "4"}));
        QCOMPARE(TextsNamed(page, "Total"), QStringList{"133"});
        QCOMPARE(TextsNamed(page, "PS"), QStringList{"133"});
        // Each group footer follows its group's last row.
        QCOMPARE(names.indexOf("GF"), names.indexOf("Row", 0) + 2 * 3);
    }

    void statementOverPagesSumsEachPageAndRepeatsTheGroup()
    {
        MemTable rows;
        FillStatement(rows);
        ReportEngine report;
        report.setTemplate(StatementTemplate(110)); // 70 mm between header and footer
        report.setDataSet(Set1, &rows);
        report.prepare();
        const QList<PreparedPage> &pages = report.prepared().pages;
        // The column header leaves 60 mm a page. Three group headers, nine rows, three group
        // footers and the summary need 160 mm even before a header repeats, so two pages cannot
        // hold them.
        QVERIFY(pages.size() >= 3);
        double total = 0;
        int continued = 0;
        QString lastCompany;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList amounts = TextsNamed(pages[p], "Amt");
            const QStringList footer = TextsNamed(pages[p], "PS");
            QCOMPARE(footer.size(), 1);
            // The page sum starts again on each page; a running total would differ from the second
            // page with rows on.
            QCOMPARE(footer[0].toDouble(), Sum(amounts));
            total += Sum(amounts);
            const QStringList names = ItemNames(pages[p]);
            const int firstRow = int(names.indexOf("Row"));
            // A page may hold only a group footer or the summary. It has no first row to read, and
            // lastCompany keeps the value of the last page that had rows.
            if (firstRow < 0)
                continue;
            // A row prints as "company:number", so the part before the colon is its company.
            const QString company = TextsNamed(pages[p], "Row").first().section(':', 0, 0);
            // A page that continues a group opens with its header again.
            if (p > 0 && company == lastCompany) {
                ++continued;
                QCOMPARE(names.mid(0, 3), QStringList({"PH", "CH", "GH"}));
                QCOMPARE(TextsNamed(pages[p], "GH").first(), company);
            }
            lastCompany = TextsNamed(pages[p], "Row").last().section(':', 0, 0);
        }
        // Makes sure that a group was really split, since otherwise the checks inside the loop
        // would never have run.
        QVERIFY(continued > 0);
        // Together with the check per page this shows that no amount was lost or printed twice at
        // a page break.
        QCOMPARE(total, 133.0);
        QCOMPARE(TextsNamed(pages.last(), "Total"), QStringList{"133"});
        QStringList groupSums;
        for (const PreparedPage &page : pages)
            groupSums += TextsNamed(page, "GF");
        // Each group footer prints once, with the sum of the whole group, even if its rows are
        // spread over two pages.
        QCOMPARE(groupSums, QStringList({"13.75", "100.75", "18.5"}));
    }

    void growingTextPushesTheNextBandDown()
    {
        MemTable rows;
        FillTable(rows, {{"说明", MemFieldType::Text}},
                  {{QString(60, QChar(0x5B57))}, {QStringLiteral("短")}});
        ReportTemplate t = SheetTemplate(100, 200);
        ReportObject memo = TextObject("Memo", {0, 0, 30, 10}, "[frxDBDataset1.说明]");
        memo.canGrow = true;
        memo.wordWrap = true;
        t.bands = {Band(ReportBandKind::MasterData, 10, {memo}, Set1),
                   Band(ReportBandKind::Summary, 10, {TextObject("Sum", {0, 0, 80, 10}, "完")})};
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet(Set1, &rows);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        const QList<PreparedItem> memos = ItemsNamed(page, "Memo");
        QCOMPARE(memos.size(), 2);
        const double grown = memos[0].rect.height();
        QVERIFY2(grown > 20, qPrintable(QString::number(grown)));
        // The expected height is measured with the font of the prepared item and the object's
        // width of 30 mm, so the check does not depend on the fonts installed.
        QCOMPARE(grown, ReportEngine::measureTextHeight(QString(60, QChar(0x5B57)),
                                                        memos[0].font, 30, true));
        QCOMPARE(memos[1].rect.top(), memos[0].rect.bottom());
        QCOMPARE(memos[1].rect.height(), 10.0); // a short text keeps its height
        QCOMPARE(ItemsNamed(page, "Sum")[0].rect.top(), memos[1].rect.bottom());
    }

    void bandTallerThanThePageGetsAPageOfItsOwn()
    {
        MemTable rows;
        FillTable(rows, {{"高", MemFieldType::Integer}}, {{0}, {1}, {0}});
        ReportTemplate t = SheetTemplate(100, 100);
        ReportObject big = TextObject("Big", {0, 10, 80, 140}, "[IIF(frxDBDataset1.高, '大', '')]");
        t.bands = {Band(ReportBandKind::PageHeader, 10, {TextObject("PH", {0, 0, 80, 10}, "页眉")}),
                   Band(ReportBandKind::MasterData, 10,
                        {TextObject("Row", {0, 0, 80, 10}, "[Line]")}, Set1)};
        // The middle row's band is 150 mm: a second data band is not used, so the one band
        // grows by a tall object shown only for it.
        big.canGrow = true;
        // The object starts just under the row's text and is almost flat, so a row with an empty
        // text needs about 10 mm. Only the text of the middle row makes it, and with it the band,
        // grow.
        big.rect = QRectF(0, 10, 80, 0.1);
        big.wordWrap = true;
        // IIF takes the long text where the column is not 0, which is row 2 alone.
        big.text = "[IIF(frxDBDataset1.高, '" + QString(1200, QChar(0x9AD8)) + "', '')]";
        t.bands[1].objects.append(big);
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet(Set1, &rows);
        report.prepare();
        const QList<PreparedPage> &pages = report.prepared().pages;
        // Row 2 does not fit below row 1 and moves to a new page, which it fills, so row 3 needs a
        // third.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(TextsNamed(pages[0], "Row"), QStringList{"1"});
        QCOMPARE(TextsNamed(pages[1], "Row"), QStringList{"2"});
        QCOMPARE(TextsNamed(pages[2], "Row"), QStringList{"3"});
        const QList<PreparedItem> tall = ItemsNamed(pages[1], "Big");
        QCOMPARE(tall.size(), 1);
        // The rectangle keeps its full height past the bottom margin; the clip limits what shows
        // to the space from the page header's end at 20 to the margin at 90.
        QVERIFY(tall[0].rect.bottom() > 90);
        QCOMPARE(tall[0].clip.top(), 20.0);
        QCOMPARE(tall[0].clip.bottom(), 90.0);
        QVERIFY(tall[0].clipped);
        QVERIFY(!ItemsNamed(pages[0], "Row")[0].clipped);
    }

    void masterWithDetailRows()
    {
        MemTable master, lines;
        FillTable(master, {{"单据编号", MemFieldType::Text}}, {{"XS-1"}});
        FillTable(lines, {{"金额", MemFieldType::Double}}, {{1.0}, {2.0}, {3.5}});
        ReportTemplate t = SheetTemplate(100, 200);
        t.bands = {
            Band(ReportBandKind::PageHeader, 10,
                 {TextObject("No", {0, 0, 80, 10}, "[frxDBDataset1.单据编号]")}),
            Band(ReportBandKind::MasterData, 10, {TextObject("M", {0, 0, 80, 10}, "主")}, Set1),
            Band(ReportBandKind::ColumnHeader, 10, {TextObject("CH", {0, 0, 80, 10}, "金额")}),
            Band(ReportBandKind::DetailData, 10,
                 {TextObject("D", {0, 0, 80, 10}, "[Line]:[frxDBDataset2.金额]")}, "frxDBDataset2"),
            Band(ReportBandKind::Summary, 10,
                 {TextObject("S", {0, 0, 80, 10},
                             "[SUM(frxDBDataset2.金额)]/[COUNT()]/[frxDBDataset2.金额]")}),
        };
        ReportEngine report;
        report.setTemplate(t);
        report.setDataSet(Set1, &master);
        report.setDataSet("frxDBDataset2", &lines);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        // The column header prints between the master row and the first detail row. In
        // ListTemplate, which has no detail band, it stands above the master rows.
        QCOMPARE(ItemNames(page), QStringList({"No", "M", "CH", "D", "D", "D", "S"}));
        QCOMPARE(TextsNamed(page, "D"), QStringList({"1:1", "2:2", "3:3.5"}));
        // After its band a data set reads its last row.
        QCOMPARE(TextsNamed(page, "S"), QStringList{"6.5/3/3.5"});
    }

    void titleIsSetLiterally()
    {
        ReportTemplate t = ListTemplate();
        ReportObject title = TextObject("Title", {0, 0, 80, 5}, "[frxDBDataset1.名称]");
        // The object starts hidden, yet its text is expected on the page: setTitle has to show it
        // as well as replace its text.
        title.visible = false;
        t.bands[0].objects.append(title);
        ReportEngine report;
        report.setTemplate(t);
        // Called after setTemplate, because it changes the Title object of the template already
        // set, and returns whether there is one. If the brackets were evaluated, [1+1] would print
        // as 2.
        QVERIFY(report.setTitle("某[公司] [1+1]销售单"));
        report.prepare();
        QCOMPARE(TextsNamed(report.prepared().pages.last(), "Title"),
                 QStringList{"某[公司] [1+1]销售单"});

        // Without a Title object nothing changes.
        ReportEngine plain;
        plain.setTemplate(ListTemplate());
        QVERIFY(!plain.setTitle("某公司"));
        QVERIFY(plain.reportTemplate() == ListTemplate());
    }

    void appendedDocumentsKeepOrderAndCountTheirOwnPages()
    {
        MemTable rows;
        ReportEngine report;
        report.setTemplate(ListTemplate());
        report.setDataSet(Set1, &rows);
        // The table is filled after setDataSet and refilled between the runs, so prepare() must
        // read the rows at the time it is called.
        FillRows(rows, 12);
        report.prepare();
        FillRows(rows, 2);
        report.prepare(true);
        const PreparedReport &r = report.prepared();
        QCOMPARE(r.documentCount, 2);
        // With 2 rows the rows end at 55 and the summary would reach 95, past 80, so the second
        // document also needs a page for its summary.
        QCOMPARE(r.pages.size(), 4 + 2);
        QStringList footers, firstRows;
        for (const PreparedPage &page : r.pages) {
            footers += TextsNamed(page, "PF");
            // value(0) gives an empty text where a page has no rows, as on the summary page of
            // each document; first() must not be called on an empty list.
            firstRows += TextsNamed(page, "Row").value(0);
        }
        QCOMPARE(footers, QStringList({"第1页 共4页", "第2页 共4页", "第3页 共4页", "第4页 共4页",
                                       "第1页 共2页", "第2页 共2页"}));
        QCOMPARE(firstRows, QStringList({"R1", "R5", "R10", "", "R1", ""}));
        QCOMPARE(r.pages[3].document, 0);
        QCOMPARE(r.pages[4].document, 1);
        QCOMPARE(TextsNamed(r.pages[4], "RT"), QStringList{"标题"}); // its own first page

        report.prepare(); // the first of a new run replaces
        QCOMPARE(report.prepared().documentCount, 1);
        QCOMPARE(report.prepared().pages.size(), 2);
    }

    void landscapeAndStandardSheets()
    {
        ReportTemplate t;
        t.page.paper = ReportPaper::A5;
        const QSizeF a5 = ReportTemplate::paperSize(ReportPaper::A5);
        // Width and height are copied as paperSize gives them, without swapping. Turning the sheet
        // is left to the landscape flag, and the prepared page has to be 210 wide and 148 high.
        t.page.width = a5.width();
        t.page.height = a5.height();
        t.page.landscape = true;
        t.bands = {Band(ReportBandKind::PageFooter, 10, {TextObject("PF", {0, 0, 80, 10}, "x")})};
        ReportEngine report;
        report.setTemplate(t);
        report.prepare();
        const PreparedPage &page = report.prepared().pages[0];
        QCOMPARE(page.size, QSizeF(210, 148));
        QVERIFY(page.landscape);
        // The footer's top is measured from the turned height: 148 less the bottom margin of 10,
        // which the template has by default, less the 10 mm band.
        QCOMPARE(ItemsNamed(page, "PF")[0].rect.top(), 148.0 - 10 - 10);
    }
};

// Creates the application object that Qt needs before fonts can be measured. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
