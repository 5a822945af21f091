// The batch-update value picker over its modes: the fixed choices with their values and
// preselection, the dictionaries' entries in use by name after the empty entry, and what the
// dialog returns by the keyboard.
#include "organisation/AA_PatchEdit1.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The texts come in index order, so a position found here with indexOf() also selects the matching
// entry of Values() for the same box.
QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// toInt() turns missing item data into 0, so an entry without data and one that stores 0 read
// alike here.
QList<int> Values(const QComboBox *box)
{
    QList<int> values;
    for (int i = 0; i < box->count(); ++i)
        values << box->itemData(i).toInt();
    return values;
}

} // namespace

class TestPatchEdit : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // Null between tests: cleanup() deletes and resets it, so a test calls open() at most once, as
    // a second call would overwrite the pointer to the first dialog.
    TFrm_AA_PatchEdit1 *dialog = nullptr;

    // Shown without a modal loop so that the test drives it; freed by cleanup.
    void open(int mode)
    {
        dialog = new TFrm_AA_PatchEdit1;
        // The mode has to be in place before show(), so that the dialog never appears without one.
        dialog->PatchMode = mode;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Tests compare the entries straight after open(), so the wait for the dialog to become
        // idle belongs here and not in each of them.
        QTRY_VERIFY(Idle(dialog));
    }

private slots:
    void init()
    {
        // The home is made before the first ExecData() and deleted last in cleanup(), which gives
        // each test its own rows.
        home = new TestHome;
        // Ids, letter case and flags are mixed on purpose: id order would give blue before Amber,
        // a case-sensitive sort would put Cobalt before blue, and cyan with useflag 1 must not
        // appear.
        ExecData({u"insert into aa_brand (brandid,name,namecode,useflag) values"
                  " (1,'blue','B',0),(2,'Amber','A',0),(3,'cyan','C',1),(4,'Cobalt','C',0)"_s});
    }

    void cleanup()
    {
        // Background work has to end before the dialog and the home are deleted, since a worker
        // may still depend on them.
        QVERIFY(WaitForAllWorkers(5000));
        delete dialog;
        dialog = nullptr;
        delete home;
        home = nullptr;
    }

    void fixedModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("preselected");
        const QStringList flags{u"启用"_s, u"停用"_s};
        QTest::newRow("product stopped flag") << -10 << "更新产品停用标志为：" << flags << QList<int>{0, 1} << "停用";
        QTest::newRow("customer stopped flag") << -11 << "更新客户停用标志为：" << flags << QList<int>{0, 1} << "停用";
        QTest::newRow("price rule")
            << -12 << "更新客户使用价格为："
            << QStringList{u"单价1"_s, u"单价2"_s, u"单价3"_s, u"单价4"_s, u"单价5"_s, u"单价6"_s,
                           u"最新历史价"_s, u"客户产品价格"_s, u"客户最新历史价"_s}
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << "单价1";
        // The two texts stand the other way round than for -10 and -11: here 停用 is 0 and 启用 is 1,
        // there 停用 is 1. A value therefore cannot be told from its text without the mode.
        QTest::newRow("outsourcing flag") << -13 << "更新产品外协标志为：" << QStringList{u"停用"_s, u"启用"_s}
                                          << QList<int>{0, 1} << "启用";
    }
    void fixedModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, prompt);
        QFETCH(QStringList, items);
        QFETCH(QList<int>, values);
        QFETCH(QString, preselected);
        open(mode);
        QCOMPARE(dialog->windowTitle(), u"批量更新"_s);
        QCOMPARE(dialog->Label4->text(), prompt);
        QCOMPARE(Items(dialog->BoxGoodsFlag), items);
        QCOMPARE(Values(dialog->BoxGoodsFlag), values);
        QCOMPARE(dialog->BoxGoodsFlag->currentText(), preselected);
        // Only the dictionary modes name a table and a column; in a fixed mode the caller gets
        // just the picked id and text.
        QVERIFY(dialog->TableName.isEmpty() && dialog->PatchColumn.isEmpty());
        // Enter in the list moves to 确定, Enter there picks the preselected value.
        QCOMPARE(Focused(), dialog->BoxGoodsFlag);
        Press(Qt::Key_Return);
        QCOMPARE(Focused(), dialog->BitBtn2);
        Press(Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->Picked);
        QCOMPARE(dialog->PickedText, preselected);
        // The expected id is found through the text's position: for -13, 启用 is at index 1 and
        // values.at(1) is 1; for -12, 单价1 is at index 0 and gives 0.
        QCOMPARE(dialog->PickedId, values.at(items.indexOf(preselected)));
    }

    void dictionaryModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("0") << 0 << "aa_texture" << "textureid" << "texture_name" << "更新材料类型为：";
        QTest::newRow("1") << 1 << "aa_parea" << "pareaid" << "parea_name" << "更新产品产地为：";
        // The column does not follow from the table's name: the unit goes to by_goodsunit, while
        // the other rows use a column ending in _name.
        QTest::newRow("2") << 2 << "aa_unit" << "unitid" << "by_goodsunit" << "更新产品单位为：";
        QTest::newRow("3") << 3 << "aa_brand" << "brandid" << "brand_name" << "更新产品品牌为：";
        QTest::newRow("4") << 4 << "aa_color" << "colorid" << "color_name" << "更新产品颜色为：";
        QTest::newRow("5") << 5 << "aa_craftwork" << "craftworkid" << "craftwork_name" << "更新工艺要求为：";
        QTest::newRow("6") << 6 << "aa_bind" << "bindid" << "bind_name" << "更新装订要求为：";
        QTest::newRow("8") << 8 << "aa_carea" << "careaid" << "carea_name" << "更新客户区域为：";
    }
    void dictionaryModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, prompt);
        // 'aa stopped' would show up near the top if the flag were ignored, and 'zz in use' brings
        // a known id, 901, to look for in the item data.
        ExecData({u"insert into %1 (%2,name,useflag) values (901,'zz in use',0),(902,'aa stopped',1)"_s
                      .arg(table, key)});
        open(mode);
        QCOMPARE(dialog->TableName, table);
        QCOMPARE(dialog->KeyFieldName, key);
        QCOMPARE(dialog->PatchColumn, column);
        QCOMPARE(dialog->Label4->text(), prompt);
        const QStringList items = Items(dialog->BoxGoodsFlag);
        QCOMPARE(dialog->BoxGoodsFlag->currentIndex(), 0);
        // Expected names are read from the table itself, because it can hold other rows than the
        // two added here; aa_brand already has those of init(). The row 901 guarantees at least
        // one name in use, and the split relies on no name containing '|'. The empty entry is put
        // in front by hand.
        const QStringList expected = QStringList{QString()}
            + DataScalar(u"select group_concat(name,'|') from (select name from %1 where useflag=0 order by name)"_s
                             .arg(table)).toString().split(u'|');
        QCOMPARE(items, expected);
        QVERIFY(!items.contains(u"aa stopped"_s));
        QCOMPARE(Values(dialog->BoxGoodsFlag).at(items.indexOf(u"zz in use"_s)), 901);
        QCOMPARE(Focused(), dialog->BoxGoodsFlag);
    }

    void entriesInUseByName()
    {
        open(3);
        QCOMPARE(Items(dialog->BoxGoodsFlag), QStringList({QString(), u"Amber"_s, u"blue"_s, u"Cobalt"_s}));
        // Ids travel with their names and not with the positions: 2 for Amber, 1 for blue, 4 for
        // Cobalt, and 0 for the empty entry.
        QCOMPARE(Values(dialog->BoxGoodsFlag), QList<int>({0, 2, 1, 4}));
        // Down to "blue", Enter to 确定, Enter.
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        QVERIFY(dialog->Picked);
        // 1 is the database id of blue; its index in the list is 2, so returning the index would
        // fail here.
        QCOMPARE(dialog->PickedId, 1);
        QCOMPARE(dialog->PickedText, u"blue"_s);
        QCOMPARE(dialog->PatchColumn, u"brand_name"_s);
    }

    void theEmptyEntryClearsTheColumn()
    {
        open(3);
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        // Picked is what separates a confirmed empty entry, with id 0 and no text, from a
        // cancelled dialog.
        QVERIFY(dialog->Picked);
        QCOMPARE(dialog->PickedId, 0);
        QCOMPARE(dialog->PickedText, QString());
    }

    void escAndCancelPickNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("dictionary, Esc") << 3 << true;
        QTest::newRow("dictionary, 取消") << 3 << false;
        QTest::newRow("fixed, Esc") << -12 << true;
        QTest::newRow("fixed, 取消") << -12 << false;
    }
    void escAndCancelPickNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, byEsc);
        open(mode);
        // The selection is moved off the initial entry first, so that there is a changed choice to
        // be discarded.
        Press(Qt::Key_Down);
        if (byEsc)
            Press(Qt::Key_Escape);
        else
            QVERIFY(PressMnemonic(dialog->BitBtn3, Qt::Key_C));
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->Picked);
        // Rejected is also the result a QDialog starts with, so the visibility check above is what
        // shows that the dialog was closed.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void aFailedLoadOffersNothing()
    {
        // The table has to go before open(), because the entries are loaded on opening.
        ExecData({u"drop table aa_brand"_s});
        open(3);
        // After a failure even the empty entry is absent; otherwise 确定 could return it as a choice
        // to clear the column.
        QCOMPARE(dialog->BoxGoodsFlag->count(), 0);
        QVERIFY(dialog->isEnabled());
        // With no entry to take, 确定 still closes the dialog but leaves Picked false, so the caller
        // has nothing to apply.
        QVERIFY(PressMnemonic(dialog->BitBtn2, Qt::Key_O));
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->Picked);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestPatchEdit)
#include "tst_patchedit.moc"
