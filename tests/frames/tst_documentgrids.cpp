/*
 * Checks how rows of column settings become the columns of a document grid. The helpers build a
 * settings set and an in-memory table; BuildDocumentGrid then fills a GridView according to the
 * chosen member, returns the select list and leaves the table closed, so a test that needs rows
 * opens it again. Two tests call GridColumnsFromSet directly, with no view or table, to look at
 * the editors' hooks alone. The fixture creates Clt_DM1 once for the whole run, because the image
 * columns take their pictures from it.
 */
#include "TestSupport.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "frames/DocumentGrids.h"
#include "shared/Clt_DM2.h"
#include "shared/KVZ63Clt.h"

#include <QLabel>
#include <QTest>

namespace {

// One settings row whose captions repeat the field name. The kind is the stored number that picks
// the editor: in the tests below 3 gives an image combo, 5 a popup, and 8 a combo or plain text
// depending on the member.
GridCfgRow Column(const QString &field, int kind = 0)
{
    GridCfgRow r;
    r.s_truecolname = field;
    r.m_colcaption = field;
    r.d_colcaption = field;
    r.d_colproperties = kind;
    return r;
}

// Asks for both a footer and a group footer. That is only a request: the member decides whether
// either is shown, which is what the tests compare. Summary kind 5 adds the values up.
GridCfgRow Summed(const QString &field)
{
    GridCfgRow r = Column(field, 4);
    r.d_decimalplaces = 2;
    r.d_coldisplayformat = QStringLiteral("0.00");
    r.d_footer = true;
    r.d_totalfooterkind = 5;
    r.d_groupfooter = true;
    r.d_groupfooterkind = 5;
    return r;
}

// Marks the set as loaded, unlike the default-built GridColumnSet that the empty-set test passes
// in.
GridColumnSet SetOf(const QList<GridCfgRow> &rows)
{
    GridColumnSet set;
    set.loaded = true;
    set.gridName = QStringLiteral("测试主项");
    set.rows = rows;
    return set;
}

// A table with every field the sets below name.
void DefineTable(MemTable &t)
{
    // The field list is rebuilt from nothing, so the table is closed first, and it is open and
    // without rows on return.
    t.close();
    t.clearFields();
    for (const char *f : {"billcode", "by_companyname", "billdate", "tablecode", "name",
                          "texture_name", "d_remark", "jskm_name", "skfs_name", "by_curdate",
                          "op_name", "ywy_name", "sjy_name"})
        t.addField(QString::fromLatin1(f), MemFieldType::Text);
    for (const char *f : {"billstate", "printqty", "billtype"})
        t.addField(QString::fromLatin1(f), MemFieldType::Integer);
    t.addField(QStringLiteral("amt"), MemFieldType::Double);
    t.open();
}

// Finds a member by its builder text, compared exactly; null when there is none.
const DocumentGridMember *MemberNamed(const QString &builder)
{
    for (const DocumentGridMember *m : DocumentGridMembers())
        if (m->builder == builder)
            return m;
    return nullptr;
}

} // namespace

// One home and one Clt_DM1 serve all the tests, while tables, views and hooks are local to each
// test, so the order of the tests does not matter.
class TestDocumentGrids : public QObject
{
    Q_OBJECT

    TestHome *m_home = nullptr;

private slots:
    void initTestCase()
    {
        // The home is made before Clt_DM1 and deleted after it, so Clt_DM1 has it for its whole
        // life.
        m_home = new TestHome;
        Clt_DM1 = new TClt_DM1;
    }

    void cleanupTestCase()
    {
        delete Clt_DM1;
        // Leaves no global pointer to the deleted object.
        Clt_DM1 = nullptr;
        delete m_home;
    }

    // The Part's table of members, written out here independently of the constants.
    void eachMemberGivesItsSummariesAndItems_data()
    {
        // The flags say what the member lets through: footer sums, group sums, kind 8 shown as
        // text instead of a combo, and ready-made items for billstate and printqty.
        QTest::addColumn<QString>("builder");
        QTest::addColumn<bool>("footers");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("comboAsText");
        QTest::addColumn<bool>("stateItems");
        // The builder also names the data row, so a failure says at once which member broke.
        auto row = [](const char *builder, bool footers, bool groups, bool comboAsText, bool items) {
            QTest::newRow(builder) << QString::fromLatin1(builder) << footers << groups << comboAsText << items;
        };
        row("TFrm_SS_SaleInfo1::BuildBillLineColumns", true, false, false, false);
        row("TFrm_OT_OutInfo1::BuildBillLineColumns", true, false, false, false);
        row("BuildPendingLineColumns", true, false, false, false);
        row("TFrm_SS_SaleQuery1::BuildListGridColumns", false, false, true, true);
        row("TFrm_OT_OutQuery1::BuildListGridColumns", false, false, true, true);
        row("BuildChargeQuery1Columns", true, false, false, false);
        row("BuildChargeQuery2Columns", true, false, false, true);
        row("BuildStatementColumns", true, true, false, true);
        row("BuildStaffStatsColumns", true, true, false, true);
        row("BuildCompanyTotalsColumns", true, false, false, false);
        row("BuildChargeDetailColumns", true, true, false, true);
        // The only member here with group sums but no state items, so the two flags cannot be
        // derived from each other.
        row("BuildMonthTotalColumns", true, true, false, false);
    }
    void eachMemberGivesItsSummariesAndItems()
    {
        QFETCH(QString, builder);
        QFETCH(bool, footers);
        QFETCH(bool, groups);
        QFETCH(bool, comboAsText);
        QFETCH(bool, stateItems);
        // Ties the list to the twelve rows above: a new member fails here until it gets a row of
        // its own.
        QCOMPARE(DocumentGridMembers().size(), 12);
        const DocumentGridMember *member = MemberNamed(builder);
        QVERIFY(member);

        MemTable t;
        DefineTable(t);
        GridView view;
        view.setTable(&t);
        // The same five columns go to each member, so a difference in the result can come only
        // from the member.
        const GridColumnSet set = SetOf({Column("billcode"), Summed("amt"), Column("billstate", 3),
                                         Column("printqty", 3), Column("d_remark", 8)});
        // The select list starts with the key, which is no column of the set, and goes on in the
        // order of the set.
        const QString select = BuildDocumentGrid(&view, &t, set, *member, 0, QStringLiteral("saleid"));
        QCOMPARE(select, QString("saleid,billcode,amt,billstate,printqty,d_remark"));
        // The build closes the table that DefineTable had opened; rows can be added only after
        // another open.
        QVERIFY(!t.isActive());
        QCOMPARE(view.columns().size(), 5);
        QCOMPARE(view.isFooterVisible(), footers);

        // billcode asks for no summary, yet as the first column it carries the label of the
        // summary row, 合计 for the footer and 小计 for a group, where the member has them.
        const GridColumn *first = view.column("billcode");
        QCOMPARE(first->footerSummary.enabled, footers);
        QCOMPARE(first->footerSummary.format, footers ? QString("合计") : QString());
        QCOMPARE(first->groupSummary.enabled, groups);
        QCOMPARE(first->groupSummary.format, groups ? QString("小计") : QString());
        const GridColumn *amt = view.column("amt");
        // The row asks for both summaries for every member, so a member without footers or groups
        // must switch them off.
        QCOMPARE(amt->footerSummary.enabled, footers);
        QCOMPARE(amt->groupSummary.enabled, groups);
        QCOMPARE(amt->decimals, 2);

        QCOMPARE(view.column("d_remark")->kind, comboAsText ? GridEditorKind::Text : GridEditorKind::Combo);

        const GridColumn *state = view.column("billstate");
        const GridColumn *printed = view.column("printqty");
        // The column stays an image combo even for members that give it no items.
        QCOMPARE(state->kind, GridEditorKind::ImageCombo);
        if (stateItems) {
            QCOMPARE(state->imageItems.size(), 3);
            QCOMPARE(state->imageItems.at(0).description, QString("待审核"));
            QCOMPARE(state->imageItems.at(1).description, QString("已审核"));
            QCOMPARE(state->imageItems.at(2).description, QString("已作废"));
            QCOMPARE(state->imageItems.at(2).value.toInt(), 2);
            QCOMPARE(state->imageItems.at(2).imageIndex, 2);
            QCOMPARE(state->images, Clt_DM1->cxImgs_BillStatus);
            QVERIFY(state->showDescriptions);
            // Only the count 0 has an item. Any other count finds none and shows an empty cell, as
            // the last test checks with 3.
            QCOMPARE(printed->imageItems.size(), 1);
            QCOMPARE(printed->imageItems.at(0).value.toInt(), 0);
            QCOMPARE(printed->imageItems.at(0).description, QString("待打印"));
            QCOMPARE(printed->images, Clt_DM1->cxImgs_PrintStatus);
        } else {
            QVERIFY(state->imageItems.isEmpty());
            QVERIFY(state->images.isEmpty());
            QVERIFY(printed->imageItems.isEmpty());
        }
    }

    // A receipt or payment: billtype 0 "收款" with image 9, 1 "付款" with image 10, in the grids
    // of receipts and payments only (an order's billtype means something else).
    void billtypeItems_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<bool>("items");
        QTest::newRow("receipts and payments list") << "BuildChargeQuery2Columns" << true;
        QTest::newRow("income and expense details") << "BuildChargeDetailColumns" << true;
        QTest::newRow("sales-order list") << "TFrm_SS_SaleQuery1::BuildListGridColumns" << false;
        QTest::newRow("staff statistics") << "BuildStaffStatsColumns" << false;
    }
    void billtypeItems()
    {
        QFETCH(QString, builder);
        QFETCH(bool, items);
        MemTable t;
        DefineTable(t);
        GridView view;
        view.setTable(&t);
        BuildDocumentGrid(&view, &t, SetOf({Column("billcode"), Column("billtype", 3)}), *MemberNamed(builder), 0);
        const GridColumn *type = view.column("billtype");
        QCOMPARE(type->kind, GridEditorKind::ImageCombo);
        // Leaves before the checks below, which read items 0 and 1 of a list that is empty here.
        if (!items) {
            QVERIFY(type->imageItems.isEmpty());
            return;
        }
        QCOMPARE(type->imageItems.size(), 2);
        QCOMPARE(type->imageItems.at(0).value.toInt(), 0);
        QCOMPARE(type->imageItems.at(0).description, QString("收款"));
        QCOMPARE(type->imageItems.at(0).imageIndex, 9);
        QCOMPARE(type->imageItems.at(1).value.toInt(), 1);
        QCOMPARE(type->imageItems.at(1).description, QString("付款"));
        QCOMPARE(type->imageItems.at(1).imageIndex, 10);
        // The pictures come from the same list as those of the bill states, which use its places 0
        // to 2, so 9 and 10 do not clash with them.
        QCOMPARE(type->images, Clt_DM1->cxImgs_BillStatus);
        QVERIFY(type->showDescriptions);
    }

    // Summaries belong to the columns, so a second build replaces them instead of adding.
    void aReportRebuiltTwiceHasNoDoubledSummaries()
    {
        MemTable t;
        DefineTable(t);
        GridView view;
        view.setTable(&t);
        const GridColumnSet set = SetOf({Column("billcode"), Summed("amt"), Column("by_companyname")});
        // The second pass builds into the same view. Each build closes the table, so it is opened
        // again for the next pass and for the rows added below.
        for (int pass = 0; pass < 2; ++pass) {
            BuildDocumentGrid(&view, &t, set, StatementGrid, 0);
            t.open();
        }
        QCOMPARE(view.columns().size(), 3);
        int footers = 0, groups = 0;
        for (const GridColumn &c : view.columns()) {
            footers += c.footerSummary.enabled ? 1 : 0;
            groups += c.groupSummary.enabled ? 1 : 0;
        }
        // Two columns have a footer, billcode with the label and amt with its sum; by_companyname
        // has none. The group sums count up to two in the same way.
        QCOMPARE(footers, 2);
        QCOMPARE(groups, 2);
        // The level must not be doubled by the second build either.
        QCOMPARE(view.groupFields(), QStringList{"by_companyname"});

        t.append();
        t.setValue("billcode", "XS1");
        t.setValue("amt", 12.5);
        t.setValue("by_companyname", "甲");
        t.post();
        t.append();
        t.setValue("billcode", "XS2");
        t.setValue("amt", 7.25);
        t.setValue("by_companyname", "甲");
        t.post();
        QCOMPARE(view.footerText("billcode"), QString("合计"));
        // 12.5 + 7.25 = 19.75, written with the two decimals of the format 0.00.
        QCOMPARE(view.footerText("amt"), QString("19.75"));
    }

    void popupColumnsGetThePanelOfTheirFlagAndTheWindowsHandler_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("handler");
        // Flag 1 picks the two-column panel and flag 0 the one-column panel. The panel follows
        // from the flag and the handler from the field name, so a row can have one without the
        // other.
        QTest::newRow("product, two-column") << "tablecode" << 1 << "two" << true;
        QTest::newRow("material, one-column") << "texture_name" << 0 << "one" << true;
        QTest::newRow("flag 2: no panel") << "texture_name" << 2 << "" << true;
        // No handler is registered for this field, yet the flag still gives it a panel.
        QTest::newRow("field not in the table") << "name" << 0 << "one" << false;
        // The handler is registered as tablecode, so this row needs a lookup that ignores case.
        QTest::newRow("field in another case") << "TableCode" << 1 << "two" << true;
    }
    void popupColumnsGetThePanelOfTheirFlagAndTheWindowsHandler()
    {
        QFETCH(QString, field);
        QFETCH(int, flag);
        QFETCH(QString, panel);
        QFETCH(bool, handler);
        // Plain labels serve as panels because only their addresses are compared.
        QLabel one, two;
        QString ran;
        OrderLineColumnHooks hooks;
        hooks.oneQueryPanel = &one;
        hooks.twoQueryPanel = &two;
        // The handlers write to the local variable by reference, so they must not be called after
        // this test function returns; the columns are local to it too.
        hooks.popupHandlers.insert("tablecode", [&](const GridPopupRequest &) { ran = "goods"; });
        hooks.popupHandlers.insert("texture_name", [&](const GridPopupRequest &) { ran = "texture"; });
        GridCfgRow row = Column(field, 5);
        row.d_popupcontrolflag = flag;
        const QList<GridColumn> columns =
            GridColumnsFromSet(SetOf({row}), DocumentGridOptions(SaleLineGrid, {}, OrderLineColumnsStep(hooks)));
        QCOMPARE(columns.size(), 1);
        const GridColumn &c = columns.first();
        QCOMPARE(c.kind, GridEditorKind::Popup);
        // "one" and "two" stand for the labels above, and an empty text means that no panel is
        // expected.
        QWidget *expected = panel == "one" ? static_cast<QWidget *>(&one)
                            : panel == "two" ? static_cast<QWidget *>(&two)
                                             : nullptr;
        QCOMPARE(c.popupPanel.data(), expected);
        QCOMPARE(bool(c.onPopup), handler);
        if (handler) {
            // Running the handler shows that it is the one for this field; that some handler is
            // set would not prove it.
            c.onPopup(GridPopupRequest());
            QCOMPARE(ran, field.compare("tablecode", Qt::CaseInsensitive) == 0 ? QString("goods")
                                                                                : QString("texture"));
        }
    }

    void comboColumnsGetTheItemsOfTheirFieldOnly()
    {
        OrderLineColumnHooks hooks;
        // Only d_remark has an entry. goodsmodal is a combo as well but stays without items, and
        // texture_name is no combo at all.
        hooks.comboItems.insert("d_remark", {"加急", "送货"});
        const QList<GridColumn> columns = GridColumnsFromSet(
            SetOf({Column("d_remark", 8), Column("goodsmodal", 8), Column("texture_name", 0)}),
            DocumentGridOptions(SaleLineGrid, {}, OrderLineColumnsStep(hooks)));
        QCOMPARE(columns.at(0).comboItems, QStringList({"加急", "送货"}));
        QVERIFY(columns.at(1).comboItems.isEmpty());
        QVERIFY(columns.at(2).comboItems.isEmpty());
        // The editors' step touches no popup or image column of a list.
        QVERIFY(!columns.at(2).onPopup);
    }

    void groupLevelsFollowTheChoiceAndSkipMissingColumns_data()
    {
        // choice is the grouping the operator picked, shown the fields in the set, and groups the
        // expected levels from the outermost inwards.
        QTest::addColumn<QString>("builder");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("groups");
        const QString detail = "BuildChargeDetailColumns";
        // The set names billdate first, yet billtype is the outer level: the order comes from the
        // member, not from the columns.
        QTest::newRow("details: type, then date") << detail << 0 << QStringList{"billdate", "billtype", "amt"}
                                                  << QStringList{"billtype", "billdate"};
        // billtype is not among the columns, so its level drops out and the chosen skfs_name
        // becomes the only one.
        QTest::newRow("details: type hidden") << detail << 2 << QStringList{"skfs_name", "amt"}
                                              << QStringList{"skfs_name"};
        // The reverse case: the field of choice 3 is not shown, and the fixed level billtype
        // stays.
        QTest::newRow("details: choice hidden") << detail << 3 << QStringList{"billtype", "amt"}
                                                << QStringList{"billtype"};
        QTest::newRow("statement: company") << "BuildStatementColumns" << 0
                                            << QStringList{"billcode", "by_companyname"}
                                            << QStringList{"by_companyname"};
        QTest::newRow("statement: material hidden") << "BuildStatementColumns" << 5
                                                    << QStringList{"billcode", "by_companyname"}
                                                    << QStringList{};
        QTest::newRow("staff: designer") << "BuildStaffStatsColumns" << 2
                                         << QStringList{"op_name", "ywy_name", "sjy_name"}
                                         << QStringList{"sjy_name"};
        QTest::newRow("months: per customer") << "BuildMonthTotalColumns" << 1
                                              << QStringList{"by_curdate", "by_companyname"}
                                              << QStringList{"by_curdate"};
        // by_curdate is shown but not grouped for choice 0, since each month is a single row
        // there; choice 1 above does group by it.
        QTest::newRow("months: orders, one row each") << "BuildMonthTotalColumns" << 0
                                                      << QStringList{"by_curdate", "amt"} << QStringList{};
        QTest::newRow("company totals: none") << "BuildCompanyTotalsColumns" << 0
                                              << QStringList{"by_companyname", "amt"} << QStringList{};
        // A choice past the end gives no level, even though by_companyname is there to group by.
        QTest::newRow("choice out of range") << "BuildStatementColumns" << 9
                                             << QStringList{"billcode", "by_companyname"} << QStringList{};
    }
    void groupLevelsFollowTheChoiceAndSkipMissingColumns()
    {
        QFETCH(QString, builder);
        QFETCH(int, choice);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, groups);
        const DocumentGridMember *member = MemberNamed(builder);
        QVERIFY(member);
        QList<GridCfgRow> rows;
        for (const QString &f : shown)
            rows << Column(f);
        MemTable t;
        DefineTable(t);
        GridView view;
        view.setTable(&t);
        BuildDocumentGrid(&view, &t, SetOf(rows), *member, choice);
        // The build left the table closed; the levels are read after it is open again, the state
        // in which a window shows them.
        t.open();
        QCOMPARE(view.groupFields(), groups);
    }

    void anEmptySetGivesNoColumns()
    {
        MemTable t;
        DefineTable(t);
        GridView view;
        view.setTable(&t);
        // Fills the view first, because an empty result proves something only if there were
        // columns to remove.
        BuildDocumentGrid(&view, &t, SetOf({Column("billcode"), Column("billtype")}), ChargeDetailGrid, 0);
        QCOMPARE(view.columns().size(), 2);
        // With no columns the select list is the key alone, with no comma after it.
        QCOMPARE(BuildDocumentGrid(&view, &t, GridColumnSet(), ChargeDetailGrid, 0, "chargeid"),
                 QString("chargeid"));
        QVERIFY(view.columns().isEmpty());
        QVERIFY(view.groupFields().isEmpty());
        QVERIFY(!t.isActive());
    }

    void aBuiltListShowsTheAuditedStateWithItsImage()
    {
        MemTable t;
        DefineTable(t);
        GridView view;
        view.setTable(&t);
        BuildDocumentGrid(&view, &t, SetOf({Column("billcode"), Column("billstate", 3), Column("printqty", 3)}),
                          SaleListGrid, 0, "saleid");
        t.open();
        // The audited order goes in first, so source row 0 has state 1 and source row 1 has state
        // 0; the lookups below rely on that order.
        for (int state : {1, 0}) {
            t.append();
            t.setValue("billcode", QStringLiteral("XS%1").arg(state));
            t.setValue("billstate", state);
            t.setValue("printqty", 3);
            t.post();
        }
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Arguments are the source row and the column; 1 is billstate and 2 is printqty, in the
        // order of the set.
        const QModelIndex audited = view.gridModel()->indexOfSourceRow(0, 1);
        QCOMPARE(audited.data().toString(), QString("已审核"));
        // QImage compares by content, so this holds for a copy of the picture as well.
        QCOMPARE(audited.data(Qt::DecorationRole).value<QImage>(), Clt_DM1->cxImgs_BillStatus.at(1));
        QCOMPARE(view.gridModel()->indexOfSourceRow(1, 1).data().toString(), QString("待审核"));
        // A printed order has no item of its count.
        const QModelIndex printed = view.gridModel()->indexOfSourceRow(0, 2);
        // The cell is empty and does not fall back to the number 3.
        QCOMPARE(printed.data().toString(), QString());
        QVERIFY(printed.data(Qt::DecorationRole).isNull());
    }
};

QTEST_MAIN(TestDocumentGrids)
#include "tst_documentgrids.moc"
