// Grid over a memory table of 100,000 rows: building the grid with its footer, sorting,
// grouping in two levels with group summaries, ticking every row and scrolling to the end.
// Prints the median of each step over several runs (goal for build + footer: under 300 ms).
// No database is involved, so there is no direct-SQL figure to compare with.
//
//   bench_gridview [--rows N] [--runs N]      (other arguments are ignored)
#include "BenchSupport.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Values are set by field position, from 0 for saleid to 9 for remark, so a field added in the
// middle shifts the numbers in the loop. Every value derives from i and rows, so equal row counts
// give equal tables.
void Fill(MemTable &t, int rows)
{
    static const QStringList names = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    t.addField("saleid", MemFieldType::Integer);
    t.addField("billcode", MemFieldType::Text);
    t.addField("billdate", MemFieldType::Date);
    t.addField("by_companyname", MemFieldType::Text);
    t.addField("ywy_name", MemFieldType::Text);
    t.addField("qty", MemFieldType::Double);
    t.addField("price", MemFieldType::Currency);
    t.addField("amt", MemFieldType::Currency);
    t.addField("billstate", MemFieldType::Integer);
    t.addField("remark", MemFieldType::Text);
    t.open();
    t.disableControls();
    for (int i = 0; i < rows; ++i) {
        t.append();
        t.setValue(0, i + 1);
        // Codes fall while saleid rises: with 100,000 rows the first row gets XS00100000 and the
        // last XS00000001.
        t.setValue(1, QStringLiteral("XS%1").arg(rows - i, 8, 10, QLatin1Char('0')));
        t.setValue(2, QDate(2024, 1, 1).addDays(i % 365));
        // The two remainders repeat together after 1,000 rows, so a larger table holds 1,000
        // different customer names and the text sort meets many equal values.
        t.setValue(3, names.at(i % names.size()) + QStringLiteral("公司%1").arg(i % 500));
        // A name stays for 7 rows and the cycle lasts 56. Against the 365 dates this gives 8 x 365
        // = 2,920 inner groups once the table has 20,440 rows.
        t.setValue(4, names.at((i / 7) % names.size()));
        t.setValue(5, double(i % 17 + 1));
        t.setValue(6, (i % 101) * 1.25);
        // Quantity times price, repeated from the two lines above: i = 20 gives 4 x 25.00 =
        // 100.00.
        t.setValue(7, (i % 17 + 1) * (i % 101) * 1.25);
        t.setValue(8, i % 3);
        t.setValue(9, QStringLiteral("备注%1").arg(i % 50));
        t.post();
    }
    t.enableControls();
    t.first();
}

// The table's saleid is not shown, so positions here are one lower than in Fill: amt is field 7
// there but column 6 here. The summaries below and the grouping step in main rely on these
// positions.
QList<GridColumn> Columns()
{
    auto col = [](const QString &field, const QString &caption, GridEditorKind kind, int width) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.kind = kind;
        c.width = width;
        return c;
    };
    QList<GridColumn> cols = {
        col("billcode", "单据编号", GridEditorKind::Text, 110),
        col("billdate", "开单日期", GridEditorKind::Date, 90),
        col("by_companyname", "客户名称", GridEditorKind::Text, 160),
        col("ywy_name", "业务员", GridEditorKind::Text, 70),
        col("qty", "数量", GridEditorKind::Calc, 60),
        col("price", "单价", GridEditorKind::Currency, 80),
        col("amt", "金额", GridEditorKind::Currency, 100),
        col("billstate", "状态", GridEditorKind::ImageCombo, 80),
        col("remark", "备注", GridEditorKind::Text, 150),
    };
    cols[0].footerSummary = GridSummary::of(GridSummaryKind::Count, "合计");
    cols[0].groupSummary = GridSummary::of(GridSummaryKind::Count, "小计");
    cols[4].footerSummary = GridSummary::of(GridSummaryKind::Sum, "0.00");
    cols[5].footerSummary = GridSummary::of(GridSummaryKind::Average, "0.00");
    cols[6].footerSummary = GridSummary::of(GridSummaryKind::Sum, "#,##0.00");
    cols[6].groupSummary = GridSummary::of(GridSummaryKind::Sum, "#,##0.00");
    cols[5].decimals = cols[6].decimals = 2;
    // The keys 0 to 2 match what Fill writes to billstate with i % 3.
    cols[7].imageItems = {GridImageItem{0, "待审核", -1}, GridImageItem{1, "已审核", -1},
                          GridImageItem{2, "已作废", -1}};
    for (int i = 0; i < cols.size(); ++i)
        cols[i].order = i;
    return cols;
}

// Sorts its own copy, so the caller's run order stays. An even count gives the mean of the two
// middle values: 1, 2, 3, 10 gives 2.5. v must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Report(const char *what, const std::vector<double> &ms)
{
    std::printf("%-44s median %8.1f ms  (min %.1f, max %.1f, %zu runs)\n", what, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                ms.size());
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the default must be set
    // before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least one row and one run: the grouping step asks for a first group, and Median needs a
    // value.
    const int rows = std::max(1, BenchOption("--rows", 100000));
    const int runs = std::max(1, BenchOption("--runs", 9));

    // Filling is timed once and printed by itself. All runs share this table, so its cost is in
    // none of the medians.
    QElapsedTimer fill;
    fill.start();
    MemTable table;
    Fill(table, rows);
    std::printf("grid over %d rows; table filled in %lld ms\n", rows, fill.elapsed());
    const QList<GridColumn> columns = Columns();

    std::vector<double> build, paint, sortText, sortNumber, unsort, group, tick, scroll;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        auto *grid = new GridView;
        grid->resize(1200, 700);
        grid->setColumns(columns);
        grid->setFooterVisible(true);
        grid->setTable(&table);
        // Reading the footers inside the timed stretch counts their sums in the build, even if
        // they are worked out on demand.
        QString footer = grid->footerText("amt") + grid->footerText("billcode");
        build.push_back(t.nsecsElapsed() / 1e6);
        if (footer.isEmpty())
            return 1;

        t.restart();
        grid->show();
        grid->grab();   // first layout and paint of the visible rows
        paint.push_back(t.nsecsElapsed() / 1e6);

        // grab() renders the widget at once instead of waiting for the event loop, so this figure
        // and the later ones include the paint.
        t.restart();
        grid->sortByField("by_companyname", Qt::AscendingOrder);
        grid->grab();
        sortText.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        grid->sortByField("amt", Qt::DescendingOrder);
        grid->grab();
        sortNumber.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        grid->clearSortOrder();
        grid->grab();
        unsort.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        grid->selectAllRows();
        // Reading the ticked rows back is part of the figure, and the count proves that the step
        // reached every row; otherwise the program ends with 2.
        const int ticked = grid->selectedSourceRows().size();
        grid->grab();
        tick.push_back(t.nsecsElapsed() / 1e6);
        if (ticked != rows)
            return 2;
        // Untimed, since the restart below discards it. Scrolling and grouping then start without
        // ticked rows.
        grid->clearRowSelection();

        t.restart();
        QScrollBar *bar = grid->treeView()->verticalScrollBar();
        for (int step = 1; step <= 20; ++step) {
            // Multiplying before dividing makes step 20 land exactly on the maximum: a maximum of
            // 1,000 gives 50, 100 and so on up to 1,000.
            bar->setValue(bar->maximum() * step / 20);
            grid->grab();
        }
        scroll.push_back(t.nsecsElapsed() / 1e6 / 20);

        t.restart();
        // A copy is changed and handed back through updateColumn. Index 0 makes ywy_name the outer
        // level and index 1 nests billdate inside it; both updates are in the figure.
        GridColumn customer = *grid->column("ywy_name");
        customer.groupIndex = 0;
        grid->updateColumn(customer);
        GridColumn date = *grid->column("billdate");
        date.groupIndex = 1;
        grid->updateColumn(date);   // regroups, opens every group
        const QModelIndex first = grid->gridModel()->index(0, 0);
        // 6 is the position of amt in Columns(), which has a group summary. The text is not used
        // afterwards; asking for it brings the sums into the timing.
        footer = grid->gridModel()->groupSummaryText(first, 6) + grid->footerText("amt");
        grid->grab();
        group.push_back(t.nsecsElapsed() / 1e6);

        delete grid;
        // Handles events still pending after the grid is gone, so that they do not fall into the
        // next run's build time.
        QCoreApplication::processEvents();
    }
    Report("build grid + footer (goal < 300 ms)", build);
    Report("first paint", paint);
    Report("sort by a text column + paint", sortText);
    Report("sort by a number column + paint", sortNumber);
    Report("back to table order + paint", unsort);
    Report("tick all rows + read them + paint", tick);
    Report("scroll one step + paint", scroll);
    Report("group in two levels, expand all, sums", group);
    return 0;
}
