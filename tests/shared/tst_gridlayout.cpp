/*
 * Tests how a grid's column layout is stored, loaded and turned into columns, captions and label
 * texts. AddSet() writes rows for the default layout or for one staff member; loading picks the
 * member's own set if it can be used and the defaults otherwise, and the result goes to the column
 * builder or to the labels of an editor. The global CurStaffId decides whose set is loaded, and
 * init() puts it back to 5 before each test. Tests that touch the database create a TestHome
 * first, as some of them drop or rewrite tables. The last tests check the captions in the sets
 * that the fixture installs.
 */
#include "TestSupport.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/GridLayout.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString SetName = QStringLiteral("测试主项");

// One column of a layout, in the short form the tests use. Width, order and shown flag are written
// to both the default (d_) and the current (m_) database column, so a fresh row differs from its
// default in the caption at most.
struct ColumnRow
{
    QString field;
    QString caption;          // default caption; the current one is the same unless given
    int colno = 0;
    bool shown = true;
    int width = 80;
    int kind = 0;
    bool footer = false;
    int footerKind = 4;
    int footerPos = 0;
    bool group = false;
    int groupKind = 4;
    int groupPos = 0;
    QString format;
    int decimals = 2;
    // Stored as s_bycolname, a second field that the select list fetches along with the column's
    // own.
    QString byField;
    QString current;          // m_colcaption when it differs
    bool readOnly = false;
};

// Rows into xt_gridcfg (staff < 0) or into aa_stafflvcfg for the staff member.
void AddSet(const QList<ColumnRow> &specs, int staff = -1, const QString &name = SetName)
{
    // The sign of staff picks the connection as well as the table: the default sets and the staff
    // members' sets are reached through different connections.
    DbConnection c(staff < 0 ? GridConnDefName : DataConnDefName);
    c.begin();
    for (const ColumnRow &s : specs) {
        const QString columns = QStringLiteral(
            "gridname,s_truecolname,s_bycolname,d_colcaption,m_colcaption,d_colwidth,m_colwidth,"
            "d_colno,m_colno,d_showflag,m_showflag,d_colproperties,d_readonly,d_decimalplaces,"
            "d_coldisplayformat,d_footer,d_totalfooterkind,d_totalfooterposition,d_groupfooter,"
            "d_groupfooterkind,d_groupfooterposition");
        // The first arg() call fills %1 to %5 together; each later call fills the lowest number
        // left, so the calls must keep this order: width is %6, colno %7, shown %8, up to groupPos
        // at %18. Numbers 6 to 8 appear twice because the default and the current column get the
        // same value.
        const QString values = QStringLiteral("%1,%2,%3,%4,%5,%6,%6,%7,%7,%8,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,%18")
                                   .arg(SqlQuoted(name), SqlQuoted(s.field), SqlQuoted(s.byField),
                                        SqlQuoted(s.caption),
                                        SqlQuoted(s.current.isEmpty() ? s.caption : s.current))
                                   .arg(s.width)
                                   .arg(s.colno)
                                   .arg(s.shown ? 1 : 0)
                                   .arg(s.kind)
                                   .arg(s.readOnly ? 1 : 0)
                                   .arg(s.decimals)
                                   .arg(SqlQuoted(s.format))
                                   .arg(s.footer ? 1 : 0)
                                   .arg(s.footerKind)
                                   .arg(s.footerPos)
                                   .arg(s.group ? 1 : 0)
                                   .arg(s.groupKind)
                                   .arg(s.groupPos);
        if (staff < 0)
            c.exec(QStringLiteral("insert into xt_gridcfg(%1) values(%2)").arg(columns, values));
        else
            c.exec(QStringLiteral("insert into aa_stafflvcfg(staffid,%1) values(%2,%3)")
                       .arg(columns)
                       .arg(staff)
                       .arg(values));
    }
    c.commit();
}

// The default set: code (first, no summary), name, a hidden remark, amt (sum) and a state.
QList<ColumnRow> DefaultSpecs()
{
    // Covers the cases the tests need: a first column without a summary, a hidden column in the
    // middle, and an amount summed by footer kind 5 with its own format.
    return {
        ColumnRow{.field = "tablecode", .caption = "编号", .colno = 0, .width = 70},
        ColumnRow{.field = "name", .caption = "名称", .colno = 1, .width = 150},
        ColumnRow{.field = "remark", .caption = "备注", .colno = 2, .shown = false},
        ColumnRow{.field = "amt", .caption = "金额", .colno = 3, .width = 90, .kind = 4,
             .footer = true, .footerKind = 5, .format = "#,##0.00", .decimals = 2},
        ColumnRow{.field = "billstate", .caption = "状态", .colno = 4, .kind = 3},
    };
}

// Keeps the order of the rows, so one comparison checks both which columns were loaded and how
// they were sorted.
QStringList Fields(const GridColumnSet &set)
{
    QStringList out;
    for (const GridCfgRow &r : set.rows)
        out << r.s_truecolname;
    return out;
}

// Counts the failed selects recorded in today's log. The count grows within a test, so a second
// logged failure is expected as 2, not as 1.
int SelectErrors()
{
    int n = 0;
    for (const QString &r : ReadErrorLogRecords(ErrorLogFilePath(Prompts::today())))
        n += r.contains(QStringLiteral("code：A_10000")) ? 1 : 0;
    return n;
}

void FillRows(MemTable &t)
{
    t.addField("tablecode", MemFieldType::Text);
    t.addField("name", MemFieldType::Text);
    t.addField("remark", MemFieldType::Text);
    t.addField("amt", MemFieldType::Currency);
    t.addField("billstate", MemFieldType::Integer);
    t.open();
    // The sum is 1234.50, which a format with a thousands separator shows as "1,234.50" and the
    // format "0.0" as "1234.5".
    const double amounts[] = {1000.25, 200, 34.25};
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.setValue("tablecode", QStringLiteral("C%1").arg(i));
        t.setValue("name", QStringLiteral("客户%1").arg(i));
        t.setValue("amt", amounts[i]);
        t.setValue("billstate", i);
        t.post();
    }
}

} // namespace

class TestGridLayout : public QObject
{
    Q_OBJECT
private slots:
    // Staff member 5 is the one for whom the tests store own rows; a test that needs another
    // member sets the number itself.
    void init() { CurStaffId = 5; }

    void defaultSetWhenTheOperatorHasNone()
    {
        TestHome home;
        AddSet(DefaultSpecs());
        // A second set under another name shows that loading filters by the grid's name.
        AddSet({ColumnRow{.field = "other", .caption = "别的"}}, -1, "别的主项");
        // With true, hidden columns are left out. The remark disappears, so amt moves from index 3
        // to index 2 in the checks below.
        const GridColumnSet visible = LoadGridColumns(SetName, true);
        QVERIFY(visible.loaded);
        QVERIFY(!visible.own);
        QCOMPARE(Fields(visible), QStringList({"tablecode", "name", "amt", "billstate"}));
        QCOMPARE(visible.rows.at(2).d_coldisplayformat, "#,##0.00");
        QVERIFY(visible.rows.at(2).d_footer);
        QCOMPARE(visible.rows.at(2).d_totalfooterkind, 5);
        QCOMPARE(visible.rows.at(1).m_colwidth, 150);
        // The column dialog also gets hidden columns, before the shown ones.
        const GridColumnSet all = LoadGridColumns(SetName, false);
        QCOMPARE(Fields(all), QStringList({"remark", "tablecode", "name", "amt", "billstate"}));
        QCOMPARE(Fields(LoadDefaultGridColumns(SetName, true)), Fields(visible));
        // Loaded on a worker, the set comes back as a value for the window thread. The worker's
        // pool is the test's own: its thread ends with the test, the connection that thread kept
        // closed while the program still stands (a thread of the global pool would end only as
        // the program goes, after Qt's list of connections).
        QThreadPool pool;
        QFuture<GridColumnSet> onWorker = QtConcurrent::run(&pool, [] { return LoadGridColumns(SetName, true); });
        // result() blocks until the worker has finished, so the pool is idle when it goes out of
        // scope.
        QCOMPARE(Fields(onWorker.result()), Fields(visible));
        // A name that matches no set loads an empty set; quotes in it are harmless.
        const GridColumnSet none = LoadGridColumns("x' or '1'='1", true);
        // Loaded but empty differs from not loaded: the select worked and found no row. A failed
        // select leaves loaded false, as failedSelects() shows.
        QVERIFY(none.loaded);
        QVERIFY(none.isEmpty());
        QCOMPARE(SelectErrors(), 0);
    }

    void ownSetReplacesTheDefault()
    {
        TestHome home;
        AddSet(DefaultSpecs());
        // An own set replaces the default as a whole. The remark and the state are missing here
        // and are not filled in from the defaults.
        AddSet({ColumnRow{.field = "amt", .caption = "金额", .colno = 0, .width = 120, .current = "应收"},
                ColumnRow{.field = "name", .caption = "名称", .colno = 1, .shown = false},
                ColumnRow{.field = "tablecode", .caption = "编号", .colno = 2, .current = "客户编号"}},
               5);
        AddSet({ColumnRow{.field = "name", .caption = "名称", .shown = false}}, 6);   // all hidden

        const GridColumnSet own = LoadGridColumns(SetName, true);
        QVERIFY(own.own);
        QCOMPARE(Fields(own), QStringList({"amt", "tablecode"}));
        QCOMPARE(own.rows.at(0).m_colcaption, "应收");
        QCOMPARE(own.rows.at(0).m_colwidth, 120);
        QCOMPARE(own.rows.at(0).staffid, 5);
        // name has colno 1 and amt colno 0, yet name comes first, because hidden columns precede
        // the shown ones whatever their number.
        QCOMPARE(Fields(LoadGridColumns(SetName, false)), QStringList({"name", "amt", "tablecode"}));

        // Every own column hidden: the grid falls back to the defaults, the dialog keeps the rows.
        CurStaffId = 6;
        const GridColumnSet hidden = LoadGridColumns(SetName, true);
        QVERIFY(!hidden.own);
        QCOMPARE(Fields(hidden), QStringList({"tablecode", "name", "amt", "billstate"}));
        // When hidden columns count too, the single hidden row is enough to make this an own set.
        // The same rows therefore give own = false for the grid and own = true for the dialog.
        const GridColumnSet dialog = LoadGridColumns(SetName, false);
        QVERIFY(dialog.own);
        QCOMPARE(Fields(dialog), QStringList({"name"}));

        // Member 7 has no rows at all, so the defaults apply here as well.
        CurStaffId = 7;
        QVERIFY(!LoadGridColumns(SetName, true).own);
    }

    void failedSelects()
    {
        TestHome home;
        AddSet(DefaultSpecs());
        {
            DbConnection c(DataConnDefName);
            c.exec("drop table aa_stafflvcfg");
        }
        // The operator's select fails (and is logged): the defaults are used.
        const GridColumnSet set = LoadGridColumns(SetName, true);
        QVERIFY(set.loaded);
        QCOMPARE(set.rows.size(), 4);
        QCOMPARE(SelectErrors(), 1);
        // Without the defaults nothing loads, silently; labels then keep their texts.
        {
            DbConnection c(GridConnDefName);
            c.exec("drop table xt_gridcfg");
        }
        const GridColumnSet none = LoadGridColumns(SetName, true);
        QVERIFY(!none.loaded);
        QVERIFY(none.isEmpty());
        // Both tables are gone now, yet the count rises by just one, from 1 to 2: the operator's
        // select is logged, the failed select for the defaults is not.
        QCOMPARE(SelectErrors(), 2);
        QVERIFY(!LoadLabelConfig(SetName).loaded);
        QWidget panel;
        auto *label = new QLabel("名称：", &panel);
        // A set that did not load must leave the labels alone. Treated as a set with no matching
        // column, it would empty them.
        ApplyLabelCaptions(&panel, LoadLabelConfig(SetName));
        QCOMPARE(label->text(), "名称：");
        ResetDefaultGridColumns();   // a failed reset is ignored
    }

    void codeTables()
    {
        QCOMPARE(GridPropertiesClassName(0), "TcxTextEditProperties");
        QCOMPARE(GridPropertiesClassName(4), "TcxCurrencyEditProperties");
        QCOMPARE(GridPropertiesClassName(8), "TcxComboBoxProperties");
        // Codes run from 0 to 8; one step outside at either end gives an empty name.
        QCOMPARE(GridPropertiesClassName(9), QString());
        QCOMPARE(GridPropertiesClassName(-1), QString());
        QCOMPARE(GridSummaryKindOf(0), GridSummaryKind::Average);
        QCOMPARE(GridSummaryKindOf(5), GridSummaryKind::Sum);
        QCOMPARE(GridSummaryPositionOf(1), GridSummaryPosition::Group);
        // The first argument is the summary kind, the second its position. Kind 6 and position 2
        // each lie one past the last valid code, and one bad value is enough to reject the pair.
        QVERIFY(!IsGridSummaryCode(6, 0));
        QVERIFY(!IsGridSummaryCode(5, 2));
    }

    // The rule for the label under the first column: it gets 合计 in the footer, and 小计 in the group
    // rows if there are any, unless it has a summary of its own. In the third row its own sum
    // wins, and the group label is dropped too although groups are on.
    void buildingRule_data()
    {
        QTest::addColumn<bool>("footers");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("firstHasFooter");
        QTest::addColumn<QString>("firstFooter");   // "kind format", "" for none
        QTest::addColumn<QString>("firstGroup");
        QTest::newRow("footer grid, first column without summary")
            << true << false << false << "1 合计" << "";
        QTest::newRow("grouped grid, first column without summary")
            << true << true << false << "1 合计" << "1 小计";
        QTest::newRow("first column with its own summary")
            << true << true << true << "5 0.00" << "";
        QTest::newRow("grid without footers") << false << false << false << "" << "";
    }
    void buildingRule()
    {
        QFETCH(bool, footers);
        QFETCH(bool, groups);
        QFETCH(bool, firstHasFooter);
        QFETCH(QString, firstFooter);
        QFETCH(QString, firstGroup);
        GridColumnSet set;
        set.loaded = true;
        // The current caption is the default one in capitals, and the width is 50 plus the kind,
        // so the checks can tell which source a value came from: amt with kind 4 must give "AMT"
        // and 54.
        auto row = [](const QString &field, int kind) {
            GridCfgRow r;
            r.s_truecolname = field;
            r.m_colcaption = field.toUpper();
            r.d_colcaption = field;
            r.m_colwidth = 50 + kind;
            r.d_colproperties = kind;
            return r;
        };
        GridCfgRow first = row("code", 0);
        if (firstHasFooter) {
            first.d_footer = true;
            first.d_totalfooterkind = 5;
            first.d_coldisplayformat = "0.00";
        }
        GridCfgRow amt = row("amt", 4);
        amt.d_decimalplaces = 3;
        amt.d_coldisplayformat = "#,##0.000";
        amt.d_footer = true;
        amt.d_totalfooterkind = 5;
        amt.d_groupfooter = true;
        // Group kind 0 is the average while the footer kind is 5, the sum, so a mix-up of the two
        // summaries would show.
        amt.d_groupfooterkind = 0;
        amt.d_groupfooterposition = 1;
        GridCfgRow remark = row("remark", 8);
        remark.s_bycolname = "by_remark";
        remark.d_readonly = true;
        // Kind 9 is past the last editor code. The column is still built, with no editor kind.
        GridCfgRow odd = row("odd", 9);
        odd.d_footer = true;
        odd.d_totalfooterkind = 7;   // no such kind: no summary
        set.rows = {first, amt, remark, odd};

        GridBuildOptions options;
        options.footers = footers;
        options.groupSummaries = groups;
        options.readOnlyList = true;
        options.keyFields = "saleid,billtype";
        int customized = 0;
        // Runs once for each column, after which the change has to survive in the result: the
        // groupIndex set here is checked below.
        options.customize = [&](GridColumn &c, const GridCfgRow &r) {
            ++customized;
            if (r.s_truecolname == "amt")
                c.groupIndex = 0;
        };
        const QList<GridColumn> cols = GridColumnsFromSet(set, options);
        QCOMPARE(cols.size(), 4);
        QCOMPARE(customized, 4);
        // Folds a summary into the "kind format" text used in the data rows; a disabled summary
        // gives an empty string.
        auto summary = [](const GridSummary &s) {
            return s.enabled ? QStringLiteral("%1 %2").arg(int(s.kind)).arg(s.format) : QString();
        };
        QCOMPARE(summary(cols[0].footerSummary), firstFooter);
        QCOMPARE(summary(cols[0].groupSummary), firstGroup);
        // Captions, widths and kinds come from the current values and the codes.
        QCOMPARE(cols[1].caption, "AMT");
        QCOMPARE(cols[1].width, 54);
        QCOMPARE(cols[1].kind, GridEditorKind::Currency);
        QCOMPARE(cols[1].decimals, 3);
        QCOMPARE(cols[1].displayFormat, "#,##0.000");
        QCOMPARE(cols[1].groupIndex, 0);
        // Without footers in the grid, the column's own footer settings are ignored as well.
        QCOMPARE(summary(cols[1].footerSummary), footers ? "5 #,##0.000" : "");
        QCOMPARE(summary(cols[1].groupSummary), groups ? "0 #,##0.000" : "");
        if (groups)
            QCOMPARE(cols[1].groupSummary.position, GridSummaryPosition::Group);
        QCOMPARE(cols[2].kind, GridEditorKind::Text);   // combo shown as text in a read-only list
        QVERIFY(cols[2].readOnly);
        // amt takes its 3 decimals from the row, while this text column has -1, which means none
        // set.
        QCOMPARE(cols[2].decimals, -1);
        QCOMPARE(cols[3].kind, GridEditorKind::None);
        QVERIFY(!cols[3].footerSummary.enabled);
        // Key fields come first, then the columns in the order of the set. by_remark follows the
        // column it belongs to, and the column without an editor is still selected.
        QCOMPARE(GridSelectList(set, options.keyFields), "saleid,billtype,code,amt,remark,by_remark,odd");
        options.readOnlyList = false;
        // The same code 8 gives a combo box once the list can be edited.
        QCOMPARE(GridColumnsFromSet(set, options)[2].kind, GridEditorKind::Combo);
    }

    void gridBuiltFromDefaultAndOwnSets()
    {
        TestHome home;
        AddSet(DefaultSpecs());
        MemTable table;
        FillRows(table);
        GridView grid;
        grid.setTable(&table);
        GridBuildOptions options;
        options.keyFields = "companyid";

        // Default set: shown columns in order, "合计" under the first, the sum under the amount.
        QString select = BuildGridColumns(&grid, &table, LoadGridColumns(SetName, true), options);
        QCOMPARE(select, "companyid,tablecode,name,amt,billstate");
        QVERIFY(!table.isActive());   // the step closes the table; the page load refills it
        MemTable rows;
        FillRows(rows);
        // The rows are moved into the same table object, so the pointer held by the grid stays
        // valid. The footer texts below need these rows.
        table.assign(std::move(rows));
        QCOMPARE(grid.shownFields(), QStringList({"tablecode", "name", "amt", "billstate"}));
        QCOMPARE(grid.header()->sectionSize(1), 150);
        QCOMPARE(grid.gridModel()->headerData(2, Qt::Horizontal).toString(), "金额");
        QVERIFY(grid.isFooterVisible());
        QCOMPARE(grid.footerText("tablecode"), "合计");
        // 1000.25 + 200 + 34.25 = 1234.50, shown in the column's format.
        QCOMPARE(grid.footerText("amt"), "1,234.50");
        QCOMPARE(grid.footerText("name"), QString());

        // The operator's set: own captions, widths and order, hidden columns left out.
        AddSet({ColumnRow{.field = "amt", .caption = "金额", .colno = 0, .width = 120, .kind = 4,
                     .footer = true, .footerKind = 5, .format = "0.0", .current = "应收"},
                ColumnRow{.field = "name", .caption = "名称", .colno = 1, .width = 200},
                ColumnRow{.field = "tablecode", .caption = "编号", .colno = 2, .shown = false}},
               5);
        select = BuildGridColumns(&grid, &table, LoadGridColumns(SetName, true), options);
        // The hidden tablecode is not fetched either: the select list follows the shown columns.
        QCOMPARE(select, "companyid,amt,name");
        MemTable again;
        FillRows(again);
        table.assign(std::move(again));
        QCOMPARE(grid.shownFields(), QStringList({"amt", "name"}));
        QCOMPARE(grid.gridModel()->headerData(0, Qt::Horizontal).toString(), "应收");
        QCOMPARE(grid.header()->sectionSize(0), 120);
        QCOMPARE(grid.header()->sectionSize(1), 200);
        QCOMPARE(grid.footerText("amt"), "1234.5");   // its own summary: no "合计"
        QCOMPARE(grid.gridModel()->column(1).footerSummary.enabled, false);

        // An own set with every column hidden gives the default layout again.
        {
            // Hides the operator's remaining columns, amt and name; tablecode was hidden already.
            // No own column is shown after that.
            DbConnection c(DataConnDefName);
            c.exec("update aa_stafflvcfg set m_showflag=0");
        }
        // The table may be null; the step then has only the grid to rebuild.
        BuildGridColumns(&grid, nullptr, LoadGridColumns(SetName, true), options);
        QCOMPARE(grid.shownFields(), QStringList({"tablecode", "name", "amt", "billstate"}));
        QCOMPARE(grid.footerText("tablecode"), "合计");
    }

    // Labels are matched by the column's default caption and get its current one. The labels
    // created here cover what must change, what must be emptied and what must be left as it is.
    void labelRelabelling()
    {
        TestHome home;
        AddSet({ColumnRow{.field = "tablecode", .caption = "客户编号", .current = "会员号"},
                ColumnRow{.field = "name", .caption = "客户名称", .colno = 1},
                ColumnRow{.field = "phone", .caption = "电话", .colno = 2, .shown = false, .current = "手机"}});
        QWidget panel;
        auto *code = new QLabel("客户编号：", &panel);
        auto *name = new QLabel("客户名称：", &panel);
        auto *phone = new QLabel("电话：", &panel);
        auto *fixed = new QLabel("客户编号：", &panel);
        // Has the same text as a label that does change, so the object name alone must protect it.
        fixed->setObjectName("LB_Fixed3");
        auto *title = new QLabel("业务单", &panel);
        title->setObjectName("LB_BillTitle");
        auto *stray = new QLabel("无此列：", &panel);
        auto *hidden = new QLabel("客户编号：", &panel);
        // The panel is never shown, so no label is visible on screen; what sets this one apart is
        // the explicit hide().
        hidden->hide();
        auto *inner = new QWidget(&panel);
        // A grandchild of the panel. Its text must survive, as only the panel's direct children
        // are relabelled.
        auto *nested = new QLabel("客户编号：", inner);
        // Has no Q_OBJECT, so its meta-object still says QLabel. Its unchanged text shows that the
        // object's actual C++ type counts.
        class OwnLabel : public QLabel
        {
        public:
            using QLabel::QLabel;
        };
        auto *derived = new OwnLabel("客户编号：", &panel);

        // Without an own set the default rows, hidden ones too, relabel the editor.
        const GridColumnSet defaults = LoadLabelConfig(SetName);
        QVERIFY(!defaults.own);
        QCOMPARE(defaults.rows.size(), 3);
        QCOMPARE(CustomLabelCaption(defaults, "客户编号："), "会员号：");
        // The full-width colon marks a field label. Without it there is no match, even if the rest
        // equals a caption.
        QCOMPARE(CustomLabelCaption(defaults, "客户编号"), QString());
        // A label's key stays with the new caption.
        QCOMPARE(CustomLabelCaption(defaults, "客户编号(&B)："), "会员号(&B)：");
        QCOMPARE(CustomLabelCaption(defaults, "客户编号(&B)"), QString());
        ApplyLabelCaptions(&panel, defaults);
        QCOMPARE(code->text(), "会员号：");
        QCOMPARE(name->text(), "客户名称：");
        // Hidden default columns still give their captions to labels: the phone column is not
        // shown, yet its label changes.
        QCOMPARE(phone->text(), "手机：");
        QCOMPARE(fixed->text(), "客户编号：");
        QCOMPARE(title->text(), "业务单");
        QCOMPARE(stray->text(), QString());   // no matching column: emptied
        QCOMPARE(hidden->text(), "客户编号：");
        QCOMPARE(nested->text(), "客户编号：");
        QCOMPARE(derived->text(), "客户编号：");

        // The operator's own set holds shown rows only: hiding a column empties its label.
        AddSet({ColumnRow{.field = "tablecode", .caption = "客户编号", .current = "卡号"},
                ColumnRow{.field = "name", .caption = "客户名称", .colno = 1, .shown = false}},
               5);
        const GridColumnSet own = LoadLabelConfig(SetName);
        QVERIFY(own.own);
        // The texts have to be put back first. The code label now reads 会员号, which is no default
        // caption, so a second pass would empty it instead of giving 卡号.
        code->setText("客户编号：");
        name->setText("客户名称：");
        ApplyLabelCaptions(&panel, own);
        QCOMPARE(code->text(), "卡号：");
        QCOMPARE(name->text(), QString());

        // A set without rows changes nothing.
        code->setText("客户编号：");
        GridColumnSet empty;
        empty.loaded = true;
        // Loaded without rows is treated like not loaded. Otherwise this label would be emptied,
        // as the stray one was.
        ApplyLabelCaptions(&panel, empty);
        QCOMPARE(code->text(), "客户编号：");
    }

    void resetCopiesTheDefaults()
    {
        TestHome home;
        AddSet(DefaultSpecs());
        {
            DbConnection c(GridConnDefName);
            // Changes every current value: widths grow by 7, the order is reversed (0 to 4 become
            // 10 to 6) and the shown flags are flipped, which leaves the remark as the only shown
            // column.
            c.exec("update xt_gridcfg set m_colcaption='改过',m_colwidth=m_colwidth+7,"
                   "m_colno=10-m_colno,m_showflag=1-m_showflag");
        }
        QCOMPARE(Fields(LoadDefaultGridColumns(SetName, true)), QStringList({"remark"}));
        ResetDefaultGridColumns();
        // Asks for hidden columns too, since after the reset the remark is hidden again and its
        // row must be checked as well.
        const GridColumnSet set = LoadDefaultGridColumns(SetName, false);
        QCOMPARE(set.rows.size(), 5);
        for (const GridCfgRow &r : set.rows) {
            QCOMPARE(r.m_colcaption, r.d_colcaption);
            QCOMPARE(r.m_colwidth, r.d_colwidth);
            QCOMPARE(r.m_colno, r.d_colno);
            QCOMPARE(r.m_showflag, r.d_showflag);
        }
        // The remark leads because it is hidden; the others are back in their default order.
        QCOMPARE(Fields(set), QStringList({"remark", "tablecode", "name", "amt", "billstate"}));
    }

    // payamt is the advance taken with the order, never what was received or paid since; the
    // balance is what the customer still owes (未收) or what is still owed to the supplier (未付).
    void shippedSetsCaptionTheAdvance_data()
    {
        // The rows name the set, the field and the caption. There are 8 single rows for the
        // advance plus 5 and 2 from the loops, and 4 plus 5 and 2 for the balance; the counting
        // tests below rely on these 15 and 11.
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        const QString received = QStringLiteral("预收金额");
        const QString paid = QStringLiteral("预付金额");
        QTest::newRow("业务查询主项") << "业务查询主项" << "payamt" << received;
        QTest::newRow("外协查询主项") << "外协查询主项" << "payamt" << paid;
        QTest::newRow("业务收款主项") << "业务收款主项" << "payamt" << received;
        QTest::newRow("外协付款主项") << "外协付款主项" << "payamt" << paid;
        QTest::newRow("员工业务统计") << "员工业务统计" << "payamt" << received;
        QTest::newRow("员工外协统计") << "员工外协统计" << "payamt" << paid;
        QTest::newRow("业务汇总统计") << "业务汇总统计" << "by_payamt" << received;
        QTest::newRow("外协汇总统计") << "外协汇总统计" << "by_payamt" << paid;
        for (const char *set : {"业务单月度汇总统计", "客户名称月度汇总统计", "开单人月度汇总统计", "业务员月度汇总统计",
                                "设计员月度汇总统计"})
            QTest::newRow(set) << QString::fromUtf8(set) << "by_payamt" << received;
        for (const char *set : {"外协单月度汇总统计", "外协名称月度汇总统计"})
            QTest::newRow(set) << QString::fromUtf8(set) << "by_payamt" << paid;

        const QString unreceived = QStringLiteral("未收金额");
        const QString unpaid = QStringLiteral("未付金额");
        QTest::newRow("员工业务统计 balance") << "员工业务统计" << "balance" << unreceived;
        QTest::newRow("员工外协统计 balance") << "员工外协统计" << "balance" << unpaid;
        QTest::newRow("业务汇总统计 balance") << "业务汇总统计" << "by_balance" << unreceived;
        QTest::newRow("外协汇总统计 balance") << "外协汇总统计" << "by_balance" << unpaid;
        for (const char *set : {"业务单月度汇总统计", "客户名称月度汇总统计", "开单人月度汇总统计", "业务员月度汇总统计",
                                "设计员月度汇总统计"})
            QTest::newRow(QByteArray(set).append(" balance").constData())
                << QString::fromUtf8(set) << "by_balance" << unreceived;
        for (const char *set : {"外协单月度汇总统计", "外协名称月度汇总统计"})
            QTest::newRow(QByteArray(set).append(" balance").constData())
                << QString::fromUtf8(set) << "by_balance" << unpaid;
    }

    // Reads the installed rows directly rather than through the loading functions, so both
    // captions are checked as stored, whatever the shown flag says.
    void shippedSetsCaptionTheAdvance()
    {
        QFETCH(QString, set);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        TestHome home;
        DbConnection c(GridConnDefName);
        QSqlQuery q = c.select("select d_colcaption,m_colcaption from xt_gridcfg where gridname=" + SqlQuoted(set)
                               + " and s_truecolname=" + SqlQuoted(field));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), caption);
        QCOMPARE(q.value(1).toString(), caption);
        // Exactly one row may match; a duplicate column in a set fails here.
        QVERIFY(!q.next());
    }

    // Every payamt column shipped is one of the rows above, so a new set cannot slip by.
    void noShippedSetCaptionsTheAdvanceAsReceived()
    {
        TestHome home;
        DbConnection c(GridConnDefName);
        const QString advance = QStringLiteral(" from xt_gridcfg where s_truecolname in ('payamt','by_payamt')");
        QCOMPARE(c.scalar("select count(*)" + advance + " and (d_colcaption in ('已收金额','已付金额')"
                          " or m_colcaption in ('已收金额','已付金额'))").toInt(), 0);
        // 15 = 8 + 5 + 2 rows in the data above. Adding a set with such a column means adding its
        // row there and raising this number.
        QCOMPARE(c.scalar("select count(*)" + advance).toInt(), 15);
    }

    // No supplier-side set (every one is named 外协...) calls anything 未收金额, and every
    // shipped 未收 / 未付 balance is one of the rows above.
    void noSupplierSetCaptionsABalanceAsUnreceived()
    {
        TestHome home;
        DbConnection c(GridConnDefName);
        QCOMPARE(c.scalar("select count(*) from xt_gridcfg where gridname like '%外协%'"
                          " and (d_colcaption='未收金额' or m_colcaption='未收金额')").toInt(), 0);
        // 11 = 4 + 5 + 2 balance rows above. A row counts if either its default or its current
        // caption matches, and counts once if both do.
        QCOMPARE(c.scalar("select count(*) from xt_gridcfg where d_colcaption in ('未收金额','未付金额')"
                          " or m_colcaption in ('未收金额','未付金额')").toInt(), 11);
    }
};

QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
