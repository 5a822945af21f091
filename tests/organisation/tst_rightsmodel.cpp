/*
 * Exercises the rights grid model from its seven-digit codes to the rows a save leaves in the
 * database. The helpers seed data, load one member's rights into a TRightsGridModel, and read back
 * either the JSON lines of a SaveRequest or the stored codes. Tests edit the grid by selecting and
 * pressing a cell or by the row, column and whole-grid commands, then compare ticks, pending marks
 * and rows. Edits take effect only after InitRightsGrid and ShowStaffRights have both run. Each
 * test that touches data creates its TestHome before its model.
 */
#include "TestSupport.h"

#include "organisation/RightsCatalogue.h"
#include "organisation/RightsGridModel.h"
#include "shared/KVZ63Clt.h"
#include "shared/SaveExecutor.h"
#include "shared/SaveRequest.h"
#include "shell/Clt_LoginUser.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Staff 5 holds three rights, staff 6 one; keys of the rights rows stay below the drawn ones.
void addStaffWithRights()
{
    // The aa_staff counter is updated, not inserted, so its row has to be there already. At 10 it
    // makes new members' keys start above 10, and 100 for the rights lets a test tell seeded rows
    // from saved ones by key alone.
    ExecData({"insert into aa_staff(staffid,tablecode,name,loginflag) values(5,'YG005','甲',1),(6,'YG006','乙',1)",
              "insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
              "(11,5,'0100102'),(12,5,'0100403'),(13,5,'0103611'),(14,6,'0100403')",
              "insert into xt_tablekey(tablename,maxkey) values('xt_authoritydetail',100)",
              "update xt_tablekey set maxkey=10 where tablename='aa_staff'"});
}

// Follows the order the model needs: the bare two-column layout first, then the member's rows,
// which add the operation columns and open the grid to edits. Staff 0 stands for a new member and
// yields no rows.
void load(TRightsGridModel &model, int staffId)
{
    model.InitRightsGrid();
    StaffRightsRows rows;
    QVERIFY(LoadStaffRights(staffId, &rows));
    model.ShowStaffRights(std::move(rows));
}

// Walks modules before operations, so the codes come out ascending and compare directly with lists
// sorted by tablecode. CellRights is indexed [module][operation], the reverse of Cells and
// StringGrid1SelectCell, which take the column (operation) first.
QStringList tickedCodes(const TRightsGridModel &model)
{
    QStringList codes;
    for (int m = 1; m <= RightsModuleCount; ++m)
        for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o)
            if (model.CellRights[m][o] == RightMark)
                codes << RightsCode(m, o);
    return codes;
}

// Adds both directions of change, so 0 means that no cell differs from its stored state, not
// merely that grants and revocations balance.
int markedCells(const TRightsGridModel &model)
{
    int granted = 0, revoked = 0;
    model.CountRightsGridChanges(&granted, &revoked);
    return granted + revoked;
}

// The texts of the line table's inserted codes and deleted keys.
struct SentRights {
    // An entry joins column and SQL literal, such as tablecode='0100102'; a deleted one is a key
    // condition such as authoritydetailid=12.
    QStringList inserted;
    QStringList deleted;
    // Expected to stay 0: a right is a row that is there or not, so a change is an insert or a
    // delete.
    int edits = 0;
};

// Unpacks the request by key name. The 0 that ends insertcnt0 is the line table, while the number
// after insertdata or deldata counts rows.
SentRights sent(const SaveRequest &request)
{
    const QJsonObject &o = request.json();
    SentRights s;
    // Counts are read as JSON strings. A missing key gives an empty string and so 0, which leaves
    // the lists empty for a request without rights.
    const int inserts = o.value("insertcnt0").toString().toInt();
    for (int i = 0; i < inserts; ++i) {
        const QJsonArray row = o.value("insertdata" + QString::number(i)).toArray();
        s.inserted << row.at(0).toString() + "=" + row.at(1).toString();
    }
    const int deletes = o.value("delcnt0").toString().toInt();
    for (int i = 0; i < deletes; ++i)
        s.deleted << o.value("deldata" + QString::number(i)).toArray().at(0).toString();
    s.edits = o.value("editcnt0").toString().toInt();
    return s;
}

// More than a look at the request: for an update the call also applies the ticks, so the marks are
// gone afterwards. The table's change log stays, and a later save sends the same changes again.
SentRights sentFor(TRightsGridModel &model, bool insert)
{
    SaveRequest request;
    if (!model.AddRightsToSaveRequest(request, insert))
        qWarning("rights not applied");
    return sent(request);
}

// DataScalar yields one value, so the codes are fetched one by one with a growing offset. The
// order by is what makes the offsets step through the rows in a fixed sequence; duplicate codes
// would appear twice.
QStringList storedCodes(int staffId)
{
    QStringList codes;
    const int n = DataScalar("select count(*) from xt_authoritydetail where staffid=" + QString::number(staffId)).toInt();
    for (int i = 0; i < n; ++i)
        codes << DataScalar("select tablecode from xt_authoritydetail where staffid=" + QString::number(staffId)
                            + " order by tablecode limit 1 offset " + QString::number(i)).toString();
    return codes;
}

// For an insert, fields is a column list and content the matching values; for an update, fields is
// empty and content holds the assignments, as in name='甲'.
SaveMaster staffMaster(int updateFlag, int key, const QString &code, const QString &fields,
                       const QString &content)
{
    SaveMaster m;
    m.modalFlag = SaveModal::Record;
    m.billFlag = SaveBillFlag::Staff;
    m.updateFlag = updateFlag;
    m.table = "aa_staff";
    m.fields = fields;
    m.content = content;
    m.keyColumn = "staffid";
    m.key = key;
    m.billCode = code;
    m.rule = 3;
    // An insert is checked against its own code, so 'YG006' collides with seeded member 6. For an
    // update staffid<0 matches none of the seeded members, and the check lets it pass.
    m.checkCondition = updateFlag == SaveUpdate::Insert ? "tablecode='" + code + "'" : "staffid<0";
    return m;
}

// Saves the grid as the staff editor does: the master part, then the rights as line table 0.
SaveReply save(TRightsGridModel &model, const SaveMaster &master)
{
    SaveRequest request(master);
    // The flag has to agree with the master part: an insert sends every ticked cell for the new
    // key, an update only the differences from the stored rows.
    if (!model.AddRightsToSaveRequest(request, master.updateFlag == SaveUpdate::Insert))
        return {};
    return ExecuteSaveRequest(request);
}

} // namespace

// Holds no state of its own. Every test builds its own model, so the tests can be run singly and
// in a different order; a slot ending in _data supplies the rows for the test of the same name.
class TestRightsModel : public QObject
{
    Q_OBJECT
private slots:
    void catalogue()
    {
        QCOMPARE(RightsModuleNames().size(), 36);
        QCOMPARE(RightsOperationNames().size(), 10);
        QCOMPARE(RightsModuleNames().at(0), QStringLiteral("系统字典"));
        // The name lists count from 0 but modules from 1, so index 13 is module 14, the name that
        // layoutBeforeAndAfterLoad finds in grid row 14.
        QCOMPARE(RightsModuleNames().at(13), QStringLiteral("业务开单"));
        QCOMPARE(RightsModuleNames().at(18), QStringLiteral("业务付款"));
        QCOMPARE(RightsModuleNames().at(35), QStringLiteral("权限设置"));
        QCOMPARE(RightsOperationNames().first(), QStringLiteral("浏览"));
        QCOMPARE(RightsOperationNames().at(6), QStringLiteral("审核"));
        QCOMPARE(RightsOperationNames().last(), QStringLiteral("反作废"));
        // Built once: the same list every time.
        QCOMPARE(&RightsModuleNames(), &RightsModuleNames());

        // Every cell's code reads back to the cell, and no two cells share one.
        QSet<QString> codes;
        for (int m = 1; m <= RightsModuleCount; ++m)
            for (int o = FirstRightsOperation; o <= LastRightsOperation; ++o) {
                // Two digits of group, three of module, two of operation: module 4 with operation
                // 3 gives 0100403. Operations run from 2 to 11 because they are also the grid's
                // column numbers.
                const QString code = RightsCode(m, o);
                int module = 0, operation = 0;
                QVERIFY2(ParseRightsCode(code, &module, &operation), qPrintable(code));
                QCOMPARE(module, m);
                QCOMPARE(operation, o);
                codes.insert(code);
            }
        // 36 modules times 10 operations. Two cells sharing a code would make the set smaller.
        QCOMPARE(codes.size(), 360);
    }

    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("module");     // 0: names no cell
        QTest::addColumn<int>("operation");
        QTest::newRow("first cell") << "0100102" << 1 << 2;
        QTest::newRow("staff list, add") << "0100403" << 4 << 3;
        QTest::newRow("last cell") << "0103611" << 36 << 11;
        QTest::newRow("other group") << "0200102" << 0 << 0;
        // These four rows stand one step outside the limits on either side: modules 0 and 37,
        // operations 1 and 12.
        QTest::newRow("module 000") << "0100002" << 0 << 0;
        QTest::newRow("module 037") << "0103702" << 0 << 0;
        QTest::newRow("operation 01") << "0100101" << 0 << 0;
        QTest::newRow("operation 12") << "0100112" << 0 << 0;
        QTest::newRow("six digits") << "010010" << 0 << 0;
        QTest::newRow("eight digits") << "01001020" << 0 << 0;
        QTest::newRow("letter") << "01a0102" << 0 << 0;
        // The blank, the sign and the full-width digit all keep the length at seven, so a length
        // check does not stop them. QString::toInt would accept "+01" as 1, and QChar::isDigit
        // accepts a full-width digit.
        QTest::newRow("blank in front") << " 010010" << 0 << 0;
        QTest::newRow("sign") << "01+0102" << 0 << 0;
        QTest::newRow("full-width digit") << QStringLiteral("010010２") << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }

    void codes()
    {
        QFETCH(QString, code);
        QFETCH(int, module);
        QFETCH(int, operation);
        // No cell has the number -1, so a refused code that still wrote to its outputs would show.
        int m = -1, o = -1;
        QCOMPARE(ParseRightsCode(code, &m, &o), module != 0);
        if (module != 0) {
            QCOMPARE(m, module);
            QCOMPARE(o, operation);
            QCOMPARE(RightsCode(m, o), code);
        } else {
            QCOMPARE(m, -1);   // left alone
        }
    }

    // The reverse direction at the same four edges: a cell outside the grid gives an empty code
    // instead of a well-formed one that names nothing.
    void codesOutOfRange()
    {
        QCOMPARE(RightsCode(0, 2), QString());
        QCOMPARE(RightsCode(37, 2), QString());
        QCOMPARE(RightsCode(1, 1), QString());
        QCOMPARE(RightsCode(1, 12), QString());
    }

    void layoutBeforeAndAfterLoad()
    {
        TestHome home;
        TRightsGridModel model;
        model.InitRightsGrid();
        // RowCount includes the title row 0, while Qt's rowCount, checked below, gives the 36
        // module rows only.
        QCOMPARE(model.RowCount(), 37);
        QCOMPARE(model.ColCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.Cells(0, 0), QStringLiteral("序"));
        QCOMPARE(model.Cells(1, 0), QStringLiteral("模块名称"));
        QCOMPARE(model.Cells(0, 36), QStringLiteral("36"));
        QCOMPARE(model.Cells(1, 14), QStringLiteral("业务开单"));
        QCOMPARE(model.Cells(2, 0), QString());
        // Column 1 becomes fixed only once the rights are shown; the same check is repeated after
        // the load with the opposite result.
        QVERIFY(!model.IsFixedCol(1));

        StaffRightsRows rows;
        QVERIFY(LoadStaffRights(0, &rows));
        model.ShowStaffRights(std::move(rows));
        // The two leading columns plus ten operations, so the last operation sits in column 11.
        QCOMPARE(model.ColCount(), 12);
        QCOMPARE(model.rowCount(), 36);
        QCOMPARE(model.Cells(2, 0), QStringLiteral("浏览"));
        QCOMPARE(model.Cells(11, 0), QStringLiteral("反作废"));
        QCOMPARE(model.headerData(11, Qt::Horizontal).toString(), QStringLiteral("反作废"));
        QVERIFY(model.IsFixedCol(1));
        QCOMPARE(QList<int>({model.ColWidth(0), model.ColWidth(1), model.ColWidth(2), model.ColWidth(11)}),
                 QList<int>({25, 160, 65, 65}));
        // A new member's select still gives the table its columns.
        QVERIFY(model.FDM_Right.isActive());
        QVERIFY(model.FDM_Right.hasField("tablecode"));
        QCOMPARE(model.FDM_Right.recordCount(), 0);
    }

    // A member who exists but holds no rights must look like an empty grid and send nothing,
    // whether saved as an update or as a copy.
    void memberWithoutRows()
    {
        TestHome home;
        addStaffWithRights();
        ExecData({"insert into aa_staff(staffid,tablecode,name) values(7,'YG007','丙')"});
        TRightsGridModel model;
        load(model, 7);
        int empty = 0;
        for (int m = 1; m <= 36; ++m)
            for (int o = 2; o <= 11; ++o)
                empty += model.Cells(o, m).isEmpty() ? 1 : 0;
        QCOMPARE(empty, 360);
        QVERIFY(!model.CountRightsGridChanges());
        for (bool insert : {false, true}) {
            const SentRights s = sentFor(model, insert);
            QVERIFY(s.inserted.isEmpty());
            QVERIFY(s.deleted.isEmpty());
        }
    }

    void changesThatCancelOut()
    {
        TestHome home;
        addStaffWithRights();
        TRightsGridModel model;
        load(model, 5);
        QCOMPARE(tickedCodes(model), QStringList({"0100102", "0100403", "0103611"}));

        // A cell pressed twice.
        model.StringGrid1SelectCell(5, 7);
        QVERIFY(model.StringGrid1MouseDown());
        QCOMPARE(model.Cells(5, 7), RightMark);
        // The indexes swap here: Cells(5, 7) is column 5, row 7, which is RightChanged[7][5].
        QVERIFY(model.RightChanged[7][5]);
        QVERIFY(model.StringGrid1MouseDown());
        QCOMPARE(model.Cells(5, 7), QString());
        QVERIFY(!model.CountRightsGridChanges());

        // A stored right cleared and ticked again.
        model.StringGrid1SelectCell(3, 4);
        model.StringGrid1MouseDown();
        QCOMPARE(model.Cells(3, 4), QString());
        QVERIFY(model.RightChanged[4][3]);
        model.StringGrid1MouseDown();
        // The flag tells whether the cell differs from its stored state, not whether it was
        // touched, so ticking a cleared right again takes it back.
        QVERIFY(!model.RightChanged[4][3]);

        // Everything added, then everything cleared, on a member without rows.
        TRightsGridModel fresh;
        load(fresh, 0);
        fresh.SetAllRights(RightMark);
        QCOMPARE(markedCells(fresh), 360);
        fresh.SetAllRights(QString());
        QCOMPARE(markedCells(fresh), 0);

        for (TRightsGridModel *m : {&model, &fresh}) {
            const SentRights s = sentFor(*m, false);
            QVERIFY(s.inserted.isEmpty());
            QVERIFY(s.deleted.isEmpty());
        }
        // Presses that cancel out must not reach the table either, since the change log is what a
        // save sends.
        QCOMPARE(model.FDM_Right.changeCount(), 0);
    }

    void clearedRightDeletesItsRow()
    {
        TestHome home;
        addStaffWithRights();
        TRightsGridModel model;
        load(model, 5);
        model.StringGrid1SelectCell(3, 4);   // 0100403, key 12
        model.StringGrid1MouseDown();
        // Starting at -1 shows that both counts are written, the zero one included.
        int granted = -1, revoked = -1;
        QVERIFY(model.CountRightsGridChanges(&granted, &revoked));
        QCOMPARE(granted, 0);
        QCOMPARE(revoked, 1);

        const SentRights s = sentFor(model, false);
        // Deletes go by the row's own key, not by staff and code, so the request names exactly the
        // rows that were loaded.
        QCOMPARE(s.deleted, QStringList({"authoritydetailid=12"}));
        QVERIFY(s.inserted.isEmpty());
        QCOMPARE(s.edits, 0);
        // Applied: both sides equal, the mark gone, the row out of the table.
        QCOMPARE(model.StoredRights[4][3], QString());
        QVERIFY(!model.CountRightsGridChanges());
        QCOMPARE(model.FDM_Right.findRow({"tablecode"}, {"0100403"}), -1);
        QCOMPARE(model.FDM_Right.recordCount(), 2);
    }

    void clearedRightDeletesEveryRowOfItsCode()
    {
        TestHome home;
        addStaffWithRights();
        // The same code stored twice, as another program may have left it.
        ExecData({"insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values(15,5,'0100403')"});
        TRightsGridModel model;
        load(model, 5);
        model.StringGrid1SelectCell(3, 4);
        model.StringGrid1MouseDown();
        // Both rows have to go. If only the first were deleted, key 15 would keep the right stored
        // although its cell was cleared.
        QCOMPARE(sentFor(model, false).deleted, QStringList({"authoritydetailid=12", "authoritydetailid=15"}));
    }

    void tickedCodeAppendsOnce()
    {
        TestHome home;
        addStaffWithRights();
        TRightsGridModel model;
        load(model, 5);
        model.StringGrid1SelectCell(2, 14);   // 0101402
        model.StringGrid1MouseDown();
        QVERIFY(model.ApplyRightsGridChanges());
        QCOMPARE(model.StoredRights[14][2], RightMark);
        QVERIFY(!model.RightChanged[14][2]);
        const int row = model.FDM_Right.findRow({"tablecode"}, {"0101402"});
        QVERIFY(row >= 0);
        // An appended row carries its code alone. Neither its key nor a new member's number is
        // known before the save, and without them the same rows can serve several copies.
        QVERIFY(model.FDM_Right.valueAt(row, "authoritydetailid").isNull());
        QVERIFY(model.FDM_Right.valueAt(row, "staffid").isNull());

        // Cleared and ticked again after the apply: still one row for the code.
        model.StringGrid1MouseDown();
        model.StringGrid1MouseDown();
        QVERIFY(!model.CountRightsGridChanges());
        model.SetAllRights(RightMark);
        QVERIFY(model.ApplyRightsGridChanges());
        // Three loaded rows, one from the first apply and 356 from this one. A second row for
        // 0101402 would make it 361.
        QCOMPARE(model.FDM_Right.recordCount(), 360);
        // Cleared before any save: the append leaves the change log, nothing is sent for it.
        model.SetAllRights(QString());
        const SentRights s = sentFor(model, false);
        QVERIFY(s.inserted.isEmpty());
        // Of the 360 rows cleared, 357 were never saved and simply vanish; only the three with
        // keys need a delete.
        QCOMPARE(s.deleted, QStringList({"authoritydetailid=11", "authoritydetailid=12", "authoritydetailid=13"}));
    }

    void rowAndColumnCommands_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("rowCodes");
        QTest::addColumn<int>("columnCells");
        QTest::newRow("nothing selected") << 0 << 0 << QStringList() << 0;
        // Row 5 is a real module, yet the row command is expected to do nothing, because the
        // selected column is not an operation.
        QTest::newRow("number column") << 0 << 5 << QStringList() << 0;
        QTest::newRow("name column") << 1 << 0 << QStringList() << 0;
        QTest::newRow("operation cell") << 5 << 7
            << QStringList({"0100702", "0100703", "0100704", "0100705", "0100706", "0100707",
                            "0100708", "0100709", "0100710", "0100711"}) << 36;
    }

    void rowAndColumnCommands()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QStringList, rowCodes);
        QFETCH(int, columnCells);
        TestHome home;
        TRightsGridModel model;
        load(model, 0);
        model.StringGrid1SelectCell(col, row);
        // A press on a fixed selection changes nothing either.
        QCOMPARE(model.StringGrid1MouseDown(), col > 1);
        // This second press undoes the first, so the commands below start from an unmarked grid.
        model.StringGrid1MouseDown();

        model.SetRowRights(RightMark);
        QCOMPARE(tickedCodes(model), rowCodes);
        model.SetRowRights(QString());
        QCOMPARE(markedCells(model), 0);

        model.SetColumnRights(RightMark);
        QCOMPARE(markedCells(model), columnCells);
        for (int m = 1; m <= 36 && columnCells; ++m)
            QCOMPARE(model.Cells(col, m), RightMark);
        model.SetColumnRights(QString());
        QCOMPARE(markedCells(model), 0);
    }

    // Until ShowStaffRights has run, the stored side is unknown. Ticks taken now could later be
    // sent as changes against rights nobody has seen, so each way of editing is refused.
    void nothingChangesBeforeTheRightsAreShown()
    {
        TestHome home;
        TRightsGridModel model;
        model.InitRightsGrid();   // as after a failed load
        model.StringGrid1SelectCell(5, 7);
        QVERIFY(!model.StringGrid1MouseDown());
        model.SetAllRights(RightMark);
        model.SetRowRights(RightMark);
        model.SetColumnRights(RightMark);
        QCOMPARE(markedCells(model), 0);
        QVERIFY(tickedCodes(model).isEmpty());
        for (bool insert : {false, true})
            QVERIFY(sentFor(model, insert).inserted.isEmpty());
    }

    void addAllForNewAndExistingMember()
    {
        TestHome home;
        addStaffWithRights();

        // A new member: 360 inserts under the new key.
        TRightsGridModel fresh;
        load(fresh, 0);
        fresh.SetAllRights(RightMark);
        const SaveReply added = save(fresh, staffMaster(SaveUpdate::Insert, 0, "YG100", "name,loginflag", "'丁',1"));
        QVERIFY2(added.ok(), qPrintable(added.msg));
        QVERIFY(added.key > 10);
        QCOMPARE(storedCodes(added.key).size(), 360);
        // Each code takes seven characters and a dash, except that the last has no dash: 360 * 8 -
        // 1 = 2879.
        QCOMPARE(LoadOperatorRights(added.key).size(), 360 * 8 - 1);

        // An existing member: only the codes without a row.
        TRightsGridModel model;
        load(model, 5);
        model.SetAllRights(RightMark);
        QCOMPARE(markedCells(model), 357);
        const SaveReply updated = save(model, staffMaster(SaveUpdate::Update, 5, "YG005", "", "name='甲'"));
        QVERIFY2(updated.ok(), qPrintable(updated.msg));
        QCOMPARE(storedCodes(5).size(), 360);
        // The rows already stored keep their keys, which shows that an update adds the 357 missing
        // codes rather than rewriting all 360.
        QCOMPARE(DataScalar("select count(*) from xt_authoritydetail where staffid=5 and authoritydetailid in (11,12,13)").toInt(), 3);
        QCOMPARE(storedCodes(6), QStringList({"0100403"}));
    }

    void badStoredCodesAreSkipped()
    {
        TestHome home;
        addStaffWithRights();
        // In code order the bad ones come before, between and after the good ones.
        ExecData({"insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
                  "(21,5,'01001'),(22,5,'0100001'),(23,5,'0100112'),(24,5,'0103702'),(25,5,'0200102'),"
                  "(26,5,'01a0102'),(27,5,'abc'),(28,5,''),(29,5,'0104405')"});
        StaffRightsRows rows;
        QVERIFY(LoadStaffRights(5, &rows));
        // Skipped rows still count in the table: three good ones and nine bad. Only the grid
        // leaves them out, as a bad code has no cell.
        QCOMPARE(rows.rows.recordCount(), 12);
        QCOMPARE(rows.skipped, 9);

        TRightsGridModel model;
        load(model, 5);
        QCOMPARE(tickedCodes(model), QStringList({"0100102", "0100403", "0103611"}));

        // Every cell cleared and saved: the bad rows stay in the table.
        model.SetAllRights(QString());
        const SentRights s = sentFor(model, false);
        QCOMPARE(s.deleted.size(), 3);
        model.StringGrid1SelectCell(2, 1);
        model.StringGrid1MouseDown();
        // sentFor has already applied the three deletes, and the change log still holds them. The
        // save therefore removes keys 11 to 13 and adds one new row for 0100102, the cell ticked
        // since.
        const SaveReply reply = save(model, staffMaster(SaveUpdate::Update, 5, "YG005", "", "name='甲'"));
        QVERIFY2(reply.ok(), qPrintable(reply.msg));
        QCOMPARE(storedCodes(5), QStringList({"", "0100001", "01001", "0100102", "0100112", "0103702",
                                             "0104405", "01a0102", "0200102", "abc"}));
    }

    void insertSendsTheTickedCellsOnly()
    {
        TestHome home;
        addStaffWithRights();
        TRightsGridModel model;
        load(model, 5);   // an editor opened on member 5
        model.StringGrid1SelectCell(3, 4);   // 0100403 cleared
        model.StringGrid1MouseDown();
        model.StringGrid1SelectCell(2, 14);  // 0101402 ticked
        model.StringGrid1MouseDown();

        // As an insert the request ignores what member 5 has stored: three ticks minus 0100403
        // plus 0101402 give three inserts, and the cleared right causes no delete.
        const SentRights s = sentFor(model, true);
        QCOMPARE(s.inserted, QStringList({"tablecode='0100102'", "tablecode='0101402'", "tablecode='0103611'"}));
        QVERIFY(s.deleted.isEmpty());
        QCOMPARE(s.edits, 0);

        // Saved as copies twice, as "保存新增(&S)" does: each copy gets the ticks, member 5
        // keeps its rows.
        for (const QString &code : {QStringLiteral("YG101"), QStringLiteral("YG102")}) {
            const SaveReply reply = save(model, staffMaster(SaveUpdate::Insert, 0, code, "name", "'复制'"));
            QVERIFY2(reply.ok(), qPrintable(reply.msg));
            QCOMPARE(LoadOperatorRights(reply.key), QStringLiteral("0100102-0101402-0103611"));
        }
        QCOMPARE(LoadOperatorRights(5), QStringLiteral("0100102-0100403-0103611"));
        // The change log is kept by a save.
        QVERIFY(model.FDM_Right.hasChanges());
    }

    void updateThenLogin()
    {
        TestHome home;
        addStaffWithRights();
        TRightsGridModel model;
        load(model, 5);
        model.StringGrid1SelectCell(2, 1);    // 0100102 cleared
        model.StringGrid1MouseDown();
        model.StringGrid1SelectCell(4, 14);   // 0101404 ticked
        model.StringGrid1MouseDown();
        model.StringGrid1SelectCell(7, 36);   // 0103607 ticked
        model.StringGrid1MouseDown();
        // Taken before the save, so that the stored rights and the reloaded grid are compared with
        // what was on screen.
        const QStringList ticked = tickedCodes(model);

        const SaveReply reply = save(model, staffMaster(SaveUpdate::Update, 5, "YG005", "",
                                                        "name='甲''s',updateop='admin'"));
        QVERIFY2(reply.ok(), qPrintable(reply.msg));
        QCOMPARE(reply.key, 5);
        QCOMPARE(DataScalar("select name from aa_staff where staffid=5").toString(), QStringLiteral("甲's"));
        // Keys 12 and 13 remain from the seeded rows; the two new ticks got keys above 100.
        QCOMPARE(DataScalar("select count(*) from xt_authoritydetail where staffid=5 and authoritydetailid<=100").toInt(), 2);
        QCOMPARE(LoadOperatorRights(5), ticked.join('-'));
        QCOMPARE(LoadOperatorRights(5), QStringLiteral("0100403-0101404-0103607-0103611"));
        QCOMPARE(LoadOperatorRights(6), QStringLiteral("0100403"));

        // The same grid loaded again shows what was saved.
        TRightsGridModel again;
        load(again, 5);
        QCOMPARE(tickedCodes(again), ticked);
    }

    void failedSaveWritesNoRights()
    {
        TestHome home;
        addStaffWithRights();
        TRightsGridModel model;
        load(model, 0);
        model.SetAllRights(RightMark);
        // The staff code of member 6: refused, neither record nor rights written.
        const SaveReply reply = save(model, staffMaster(SaveUpdate::Insert, 0, "YG006", "name", "'戊'"));
        QCOMPARE(reply.msg, StaffCodeTakenText);
        // Still the four seeded rows, so none of the 360 ticks was written ahead of the refusal.
        QCOMPARE(DataScalar("select count(*) from xt_authoritydetail").toInt(), 4);
        // Tried again with another code, the same ticks go out.
        const SaveReply retry = save(model, staffMaster(SaveUpdate::Insert, 0, "YG200", "name", "'戊'"));
        QVERIFY2(retry.ok(), qPrintable(retry.msg));
        QCOMPARE(storedCodes(retry.key).size(), 360);
    }
};

QTEST_MAIN(TestRightsModel)
#include "tst_rightsmodel.moc"
