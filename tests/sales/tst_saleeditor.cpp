// The sales-order editor's opening: the defaults of a new order, the switches and locks of
// LoadBill, an existing order's header and lines, the copy of an order, the relabelling of
// the header, and the three opening workers whatever order they finish in.
#include "SalesFixture.h"

#include "platform/DateBox.h"
#include "platform/DropDownBox.h"
#include "platform/grid/GridView.h"
#include "sales/SS_SaleInfo1.h"
#include "shared/AA_TwoQuery.h"
#include "shared/DataAccess.h"
#include "shared/WaitLoading1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// An editor on its own, loaded for the members and settled (its workers ended).
TFrm_SS_SaleInfo1 *OpenEditor(int editMode, int billId = 0, int lockState = 0)
{
    // The mode, order id and lock go in before LoadBill, which works from them, and the window is
    // shown only afterwards. What comes back is ShowAndSettle's result, so callers check the
    // pointer before using it.
    auto *editor = new TFrm_SS_SaleInfo1;
    editor->EditMode = editMode;
    editor->BillId = billId;
    editor->LockState = lockState;
    editor->resize(1000, 600);
    editor->LoadBill();
    return ShowAndSettle(editor);
}

// The role is a parameter because the tests look at two of them: labels draw their text with
// WindowText, line edits with Text.
QColor TextColor(const QWidget *w, QPalette::ColorRole role)
{
    return w->palette().color(role);
}

// What an operator sees of an editor, for comparing two editors.
QStringList EditorState(TFrm_SS_SaleInfo1 *e)
{
    // Each entry is written as name=value, so when two lists differ the failing comparison also
    // tells which control differs.
    QStringList s;
    for (QLabel *l : e->findChildren<QLabel *>())
        s << l->objectName() + u'=' + l->text();
    // A braced list in a range-for needs one element type. The boxes are of several classes, so
    // those not already plain line edits are cast to QLineEdit pointers.
    for (QLineEdit *box : {static_cast<QLineEdit *>(e->Edit1), e->EditOP,
                           static_cast<QLineEdit *>(e->Box_Company), e->Edit5, e->Edit3, e->Edit4,
                           static_cast<QLineEdit *>(e->Box_Deliverytype),
                           static_cast<QLineEdit *>(e->Edit_D1), static_cast<QLineEdit *>(e->Box_YWY),
                           static_cast<QLineEdit *>(e->Box_Department),
                           static_cast<QLineEdit *>(e->Box_SJY), e->Edit8, e->Edit6, e->Edit7,
                           static_cast<QLineEdit *>(e->Box_SKFS)})
        s << box->objectName() + u'=' + box->text();
    // The company's tag is recorded beside its text, because two editors could show the same name
    // and still hold different customer ids.
    s << u"tag=%1"_s.arg(e->Box_Company->tag()) << u"remark="_s + e->Edit2->currentText();
    s << u"remarks=%1"_s.arg(e->Edit2->count());
    s << u"party=%1/%2/%3"_s.arg(e->Party.companyId).arg(e->Party.usePrice).arg(e->Party.disc);
    for (int i = 0; i < e->BoxPrintStyle->count(); ++i)
        s << u"style="_s + e->BoxPrintStyle->itemText(i);
    // Recorded apart from the style names: the same list with another entry selected is a
    // different state.
    s << u"styleIndex=%1"_s.arg(e->BoxPrintStyle->currentIndex());
    s << u"columns="_s + e->cxGDBTV_D1->shownFields().join(u',');
    // Rows go in by position, not sorted, so two editors holding the same lines in a different
    // order do not compare equal.
    for (int r = 0; r < e->FDM_Detail1.recordCount(); ++r) {
        QStringList row;
        for (int f = 0; f < e->FDM_Detail1.fieldCount(); ++f)
            row << e->FDM_Detail1.textAt(r, f);
        s << row.join(u'|');
    }
    s << u"locked=%1"_s.arg(e->isLocked());
    return s;
}

} // namespace

// Qt Test runs each private slot as a test, except init, which runs before every test and every
// data row, and the _data slots, which supply the rows for the test of the same name. The tests
// build their own orders and set the program-wide values they depend on before opening an editor.
class TestSaleEditor : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogInSeller(); }

    void newOrderDefaults()
    {
        TestHome home;
        // A second style of the sales kind with a lower number, and one of another kind.
        ExecData({u"INSERT INTO pr_printcfg (printcfgid, stylename, curno, flag, defaultstyle) VALUES "
                  "(9, '简易业务单', 0, 0, 0), (10, '外协简单', 0, 1, 0)"_s});
        // Values left over from some other customer. They differ from the neutral 1.0 and 0
        // checked further down, so those checks show that opening a new order resets them, not
        // merely that nobody had touched them.
        CurCustomerDisc = 0.5;
        CurCustomerUsePrice = 3;
        // Taken before the editor opens, and the editor must arrive at the same code. That holds
        // only while no order is stored in between and asking for a code does not use it up.
        const QString expectedCode = NewBillCode(4);
        QVERIFY(!expectedCode.isEmpty());

        auto *e = OpenEditor(0);
        QVERIFY(e);
        QCOMPARE(e->DateTimePicker1->date(), Prompts::today());
        QCOMPARE(e->EditOP->text(), u"王开单"_s);
        QVERIFY(e->Box_Company->isEnabled());
        QCOMPARE(e->Box_Company->tag(), 0);
        // Tag 0 and an empty text mean that no customer is chosen yet; the hint is only a
        // placeholder and must not turn up as the box's text.
        QCOMPARE(e->Box_Company->text(), QString());
        QCOMPARE(e->Box_Company->placeholderText(), u"下拉选择"_s);
        QVERIFY(!e->Box_Company->textEditable());
        QCOMPARE(e->Edit5->text(), QString());
        QCOMPARE(e->Edit3->text(), QString());
        QCOMPARE(e->Edit4->text(), QString());
        QCOMPARE(e->Box_Deliverytype->text(), u"送货上门"_s);
        // A null date, not today's: the delivery date stays open until somebody enters it, unlike
        // the order date above.
        QVERIFY(e->Edit_D1->date().isNull());
        QCOMPARE(e->Box_YWY->text(), u"王开单"_s);
        QCOMPARE(e->Box_Department->text(), u"门市部"_s);
        QCOMPARE(e->Box_SJY->text(), u"李设计"_s);
        QCOMPARE(e->Box_SKFS->text(), u"现金"_s);
        QCOMPARE(e->Edit8->text(), u"0"_s);
        QCOMPARE(e->Edit6->text(), u"0"_s);
        QCOMPARE(e->Edit7->text(), u"0"_s);
        QCOMPARE(e->Edit2->currentText(), QString());
        QCOMPARE(e->Edit1->text(), expectedCode);
        // The party and the program-wide values start afresh.
        QCOMPARE(e->Party.companyId, 0);
        QCOMPARE(e->Party.usePrice, 0);
        // The discount is a factor on the price, so 1.0 is the neutral value; 0 would make each
        // amount zero.
        QCOMPARE(e->Party.disc, 1.0);
        QCOMPARE(CurCustomerDisc, 1.0);
        QCOMPARE(CurCustomerUsePrice, 0);
        // The sales styles only, the default first although the other has a lower number.
        QCOMPARE(e->BoxPrintStyle->count(), 2);
        QCOMPARE(e->BoxPrintStyle->itemText(0), u"业务单"_s);
        QCOMPARE(e->BoxPrintStyle->itemText(1), u"简易业务单"_s);
        QCOMPARE(e->BoxPrintStyle->currentIndex(), 0);
        // Position 0 in the box stands for style id 1, so a mix-up of position and id would show
        // here. The added style 9 comes second, and style 10, being of the other kind, is missing
        // from both the box and the table behind it.
        QCOMPARE(e->SelectedPrintStyleId(), 1);
        QCOMPARE(e->BoxPrintStyle->maxVisibleItems(), 50);
        QCOMPARE(e->FDM_PrintFile.recordCount(), 2);
        // A new order: print box and new-order button shown, saving and lines open, no lines.
        QVERIFY(e->BitBtn4->isVisible() && e->BoxPrintStyle->isVisible() && e->CheckBox1->isVisible());
        QVERIFY(e->BitBtn1->isEnabled());
        QVERIFY(e->cxGDBTV_D1->isEditable());
        // An active table without rows is not the same as one never opened: the columns are there,
        // so the first line can be entered.
        QVERIFY(e->FDM_Detail1.isActive());
        QCOMPARE(e->FDM_Detail1.recordCount(), 0);
        QVERIFY(e->cxGDBTV_D1->shownFields().contains(u"tablecode"_s));
        QVERIFY(e->cxGDBTV_D1->isFooterVisible());
        QCOMPARE(e->cxGDBTV_D1->indicatorWidth(), 35);
        QVERIFY(!e->cxGDBTV_D1->isSortingEnabled());
        // Controls as shipped.
        QCOMPARE(e->Edit1->maxLength(), 50);
        QCOMPARE(e->Edit5->maxLength(), 50);
        QCOMPARE(e->Edit3->maxLength(), 100);
        QCOMPARE(e->Edit4->maxLength(), 100);
        QCOMPARE(e->Edit8->maxLength(), 50);
        // The remark is a combo box, so the limit is read from its inner line edit; that exists
        // only while the combo box is editable.
        QCOMPARE(e->Edit2->lineEdit()->maxLength(), 255);
        QVERIFY(e->EditOP->isReadOnly() && e->Edit6->isReadOnly());
        QCOMPARE(TextColor(e->Label1, QPalette::WindowText), QColor(Qt::red));
        e->close();
    }

    void loadBillSwitches_data()
    {
        // The first four rows cross the print right with the preview setting and, at the same
        // time, run through the four combinations of date and code permission, so no switch can
        // pass by following another. The last two repeat the code permission on an existing order.
        QTest::addColumn<int>("editMode");
        QTest::addColumn<bool>("printRight");
        QTest::addColumn<bool>("previewAfterSave");
        QTest::addColumn<bool>("allowDate");
        QTest::addColumn<bool>("allowCode");
        QTest::newRow("right, preview") << 0 << true << true << false << false;
        QTest::newRow("right, no preview") << 0 << true << false << true << true;
        QTest::newRow("no right, preview") << 0 << false << true << true << false;
        QTest::newRow("no right, no preview") << 0 << false << false << false << true;
        QTest::newRow("existing, code locked") << 1 << true << true << true << false;
        QTest::newRow("existing, code open") << 1 << true << true << false << true;
    }
    void loadBillSwitches()
    {
        QFETCH(int, editMode);
        QFETCH(bool, printRight);
        QFETCH(bool, previewAfterSave);
        QFETCH(bool, allowDate);
        QFETCH(bool, allowCode);
        TestHome home;
        AddFixtureOrder();
        // init has already logged the seller in; this second login gives the rights the row asks
        // for, the longer list only where printRight is set. It has to come before the editor
        // opens, as do the three settings below.
        LogInSeller(false, printRight ? u"0101402-0101407"_s : u"0101402"_s);
        PreviewAfterSave = previewAfterSave;
        AllowEditBillDate = allowDate;
        AllowEditBillCode = allowCode;
        auto *e = OpenEditor(editMode, editMode ? FixtureOrderId : 0);
        QVERIFY(e);
        QCOMPARE(e->CheckBox1->isEnabled(), printRight);
        // The setting alone does not tick the box. In the row "no right, preview" PreviewAfterSave
        // is true, yet the box must be both disabled and unticked.
        QCOMPARE(e->CheckBox1->isChecked(), printRight && previewAfterSave);
        const QColor grey(128, 128, 128);
        QCOMPARE(e->DateTimePicker1->isEnabled(), allowDate);
        // Comparing two booleans checks both directions: grey when the date is locked, and not
        // grey when it is open.
        QCOMPARE(TextColor(e->Label23, QPalette::WindowText) == grey, !allowDate);
        // The date box is disabled when locked, but the code box is only made read-only, so its
        // grey comes from its own palette and is checked there.
        QCOMPARE(e->Edit1->isReadOnly(), !allowCode);
        QCOMPARE(TextColor(e->Edit1, QPalette::Text) == grey, !allowCode);
        QCOMPARE(TextColor(e->Label30, QPalette::WindowText) == grey, !allowCode);
        // An existing order keeps its stored code, whether or not the code may be edited; it is
        // not given a fresh one.
        if (editMode)
            QCOMPARE(e->Edit1->text(), u"XS-OLD-1"_s);
        e->close();
    }

    void locks_data()
    {
        QTest::addColumn<int>("lockState");
        QTest::addColumn<int>("billstate");
        QTest::addColumn<bool>("open");
        // Two lock states by three bill states give six rows, and only LockState 0 with billstate
        // 0 is open. Either value on its own is enough to lock the order.
        for (int lock : {0, 1})
            for (int state : {0, 1, 2})
                QTest::addRow("LockState %d, billstate %d", lock, state) << lock << state
                                                                       << (lock == 0 && state == 0);
    }
    void locks()
    {
        QFETCH(int, lockState);
        QFETCH(int, billstate);
        QFETCH(bool, open);
        TestHome home;
        AddFixtureOrder(billstate);
        auto *e = OpenEditor(1, FixtureOrderId, lockState);
        QVERIFY(e);
        // The header is loaded in the locked rows too: a lock stops changes, not viewing.
        QCOMPARE(e->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(e->BitBtn1->isEnabled(), open);
        QCOMPARE(e->SpBtAdd->isEnabled(), open);
        QCOMPARE(e->SpBtDelete->isEnabled(), open);
        QCOMPARE(e->SpdBillCnt->isEnabled(), open);
        QCOMPARE(e->cxGDBTV_D1->isEditable(), open);
        QCOMPARE(e->cxGDBTV_D1->appendsRows(), open);
        // An existing order is neither printed from here nor followed by a new one.
        QVERIFY(e->BitBtn4->isHidden() && e->BoxPrintStyle->isHidden() && e->CheckBox1->isHidden()
                && e->Label29->isHidden());
        // Its boxes take typing only while it can be stored: reached by keys, they still show
        // what they hold.
        for (QLineEdit *box : {e->Edit5, e->Edit8}) {
            // The fixture holds 钱联系 and 5 in these two boxes, so typing a 7 alters the text
            // whether it replaces the content or is added to it. An unchanged text therefore means
            // that the key was refused.
            const QString was = box->text();
            box->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QTest::keyClicks(QApplication::focusWidget(), u"7"_s);
            QCOMPARE(box->text() != was, open);
            // A locked box is still enabled. A disabled one could not take the focus, and the wait
            // above would run out.
            QVERIFY(box->isEnabled());
        }
        e->close();
    }

    void existingOrder()
    {
        TestHome home;
        AddFixtureOrder();
        // A copy is left pending on purpose, of the very order being opened. Were the editor to
        // take it up, the three stored lines would be joined by three copied ones, making six.
        CopySourceHeaderId = FixtureOrderId;
        CopySourceLinesId = FixtureOrderId;
        auto *e = OpenEditor(1, FixtureOrderId);
        QVERIFY(e);
        // Date and operator come from the stored order. Today's date or 王开单, the seller logged in,
        // would mean that the defaults of a new order had overwritten it.
        QCOMPARE(e->DateTimePicker1->date(), QDate(2026, 1, 5));
        QCOMPARE(e->EditOP->text(), u"老开单"_s);
        QCOMPARE(e->Box_Company->tag(), FixtureCustomerId);
        QCOMPARE(e->Edit5->text(), u"钱联系"_s);
        QCOMPARE(e->Box_Deliverytype->text(), u"快递"_s);
        QCOMPARE(e->Edit_D1->date(), QDate(2026, 2, 1));
        QCOMPARE(e->Box_SKFS->text(), u"转账"_s);
        QCOMPARE(e->Edit2->currentText(), u"加急"_s);
        QCOMPARE(e->Edit8->text(), u"5"_s);
        QCOMPARE(e->Edit7->text(), u"10"_s);
        QCOMPARE(e->Party.companyId, FixtureCustomerId);
        QCOMPARE(e->Party.usePrice, 2);
        QCOMPARE(e->Party.disc, 0.8);
        // Lines by product code, not in the order they were entered; all writable.
        QCOMPARE(ColumnTexts(e->FDM_Detail1, u"tablecode"_s), (QStringList{u"A1"_s, u"B2"_s, u"C3"_s}));
        for (const MemField &f : e->FDM_Detail1.fields())
            QVERIFY2(!f.readOnly, qPrintable(f.name));
        // An editor on an existing order leaves a pending copy alone and appends nothing.
        QCOMPARE(CopySourceHeaderId, FixtureOrderId);
        QCOMPARE(CopySourceLinesId, FixtureOrderId);
        QCOMPARE(e->FDM_Detail1.recordCount(), 3);
        e->close();
    }

    void missingOrderStaysLocked()
    {
        TestHome home;
        // No order has this id. The editor still opens, but with nothing loaded there is nothing
        // to store, so saving and line editing must stay closed.
        auto *e = OpenEditor(1, 4242);
        QVERIFY(e);
        QVERIFY(!e->BitBtn1->isEnabled());
        QVERIFY(!e->cxGDBTV_D1->isEditable());
        e->close();
    }

    void copyOfAnOrder_data()
    {
        // The actual amount is the line total less the discount of 5. With two decimals the total
        // is 103.40: 49.5 for A1 and 53.90 for the other two lines, leaving 98.40. With none it is
        // 50 + 54 = 104, leaving 99.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("amountA1");
        QTest::addColumn<QString>("actual");
        // 55 × 0.9 = 49.5 is rounded before it is multiplied: 50 with no decimals.
        QTest::newRow("2 decimals") << 2 << u"49.5"_s << u"98.40"_s;
        QTest::newRow("no decimals") << 0 << u"50"_s << u"99"_s;
    }
    void copyOfAnOrder()
    {
        QFETCH(int, decimals);
        QFETCH(QString, amountA1);
        QFETCH(QString, actual);
        TestHome home;
        AmountDecimals = decimals;
        // The source has billstate 1, which locks its own editor, as the locks test shows; it can
        // be copied all the same.
        AddFixtureOrder(1);
        CopySourceHeaderId = FixtureOrderId;
        CopySourceLinesId = FixtureOrderId;
        const QString expectedCode = NewBillCode(4);
        auto *e = OpenEditor(0);
        QVERIFY(e);
        // The values are taken once.
        QCOMPARE(CopySourceHeaderId, 0);
        // Both ids are back to 0, so the next new order opens empty and does not repeat the copy.
        // BillId is 0 as well: the copy is a new order, not a second view of its source.
        QCOMPARE(CopySourceLinesId, 0);
        QCOMPARE(e->BillId, 0);
        // The header of the source, today's date, the new number and the operator.
        QCOMPARE(e->Box_Company->tag(), FixtureCustomerId);
        QCOMPARE(e->Box_Company->text(), u"甲广告公司"_s);
        QCOMPARE(e->Edit5->text(), u"钱联系"_s);
        QCOMPARE(e->Edit3->text(), u"139000"_s);
        QCOMPARE(e->Edit4->text(), u"南京路2号"_s);
        QCOMPARE(e->Box_Deliverytype->text(), u"快递"_s);
        QCOMPARE(e->Edit_D1->date(), QDate(2026, 2, 1));
        QCOMPARE(e->Box_YWY->text(), u"孙业务"_s);
        QCOMPARE(e->Box_Department->text(), u"外联部"_s);
        QCOMPARE(e->Box_SJY->text(), u"周设计"_s);
        QCOMPARE(e->Edit2->currentText(), u"加急"_s);
        QCOMPARE(e->Edit8->text(), u"5"_s);
        QCOMPARE(e->Edit7->text(), u"10"_s);
        QCOMPARE(e->Box_SKFS->text(), u"转账"_s);
        QCOMPARE(e->DateTimePicker1->date(), Prompts::today());
        QCOMPARE(e->Edit1->text(), expectedCode);
        QCOMPARE(e->EditOP->text(), u"王开单"_s);
        // The source customer's rule and discount, here and program-wide.
        QCOMPARE(e->Party.companyId, FixtureCustomerId);
        QCOMPARE(e->Party.usePrice, 2);
        QCOMPARE(e->Party.disc, 0.8);
        QCOMPARE(CurCustomerUsePrice, 2);
        QCOMPARE(CurCustomerDisc, 0.8);
        // The lines, by product code, new, not taken by any outsourcing order.
        const MemTable &lines = e->FDM_Detail1;
        QCOMPARE(ColumnTexts(lines, u"tablecode"_s), (QStringList{u"A1"_s, u"B2"_s, u"C3"_s}));
        QCOMPARE(ColumnTexts(lines, u"ot_flag"_s), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
        // The flag of the third line, C3, comes across with the copy, whereas ot_flag is 0 on all
        // three lines.
        QCOMPARE(lines.valueAt(2, u"myprocessflag"_s).toInt(), 1);
        QCOMPARE(lines.valueAt(0, u"disc"_s).toDouble(), 0.9);
        QCOMPARE(lines.valueAt(0, u"price"_s).toDouble(), 55.0);
        // Recomputed with the current decimals; 实际金额 follows the lines less 优惠金额.
        QCOMPARE(lines.textAt(0, lines.fieldIndex(u"amt"_s)), amountA1);
        QCOMPARE(e->Edit6->text(), actual);
        QCOMPARE(lines.valueAt(1, u"taxrate"_s).toDouble(), 0.13);
        // Without order and line ids the rows have no tie to the source's stored lines. All three
        // count as changes although nobody has typed in them, so they are pending like lines
        // entered by hand.
        QCOMPARE(ColumnTexts(lines, u"saleid"_s), (QStringList{QString(), QString(), QString()}));
        QCOMPARE(ColumnTexts(lines, u"saledetailid"_s), (QStringList{QString(), QString(), QString()}));
        QCOMPARE(lines.changeCount(), 3);
        // Three rows have been appended, yet the current row is the first and not the last one
        // added.
        QCOMPARE(lines.currentRow(), 0);
        // The focus waits in the customer box, after its text.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        QCOMPARE(e->Box_Company->cursorPosition(), e->Box_Company->text().size());
        e->close();
    }

    // A stored line the table refuses now (a negative price kept from when negatives were
    // allowed) is left out of the copy, and the operator is told so instead of finding it gone.
    void copyTellsARefusedLine()
    {
        TestHome home;
        AllowNegativeAmount = false;
        AddFixtureOrder(1);
        ExecData({u"UPDATE ss_saledetail SET price = -10, amt = -30 WHERE saledetailid = 803"_s});
        CopySourceHeaderId = FixtureOrderId;
        CopySourceLinesId = FixtureOrderId;
        auto *e = OpenEditor(0);
        QVERIFY(e);
        // The message may arrive after the editor has settled, hence the wait. Exactly one is
        // expected, it must give the reason for the refusal, and the lines around the refused one,
        // A1 and C3, are still copied.
        QTRY_COMPARE(home.infos.size(), 1);
        QVERIFY2(home.infos.first().contains(u"单价不能为负数"_s), qPrintable(home.infos.first()));
        QCOMPARE(ColumnTexts(e->FDM_Detail1, u"tablecode"_s), (QStringList{u"A1"_s, u"C3"_s}));
        // The message must not cost the customer box its focus: the copy ends there just as it
        // does without a refused line.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        e->close();
    }

    void missingCopySourceCopiesNothing()
    {
        TestHome home;
        CopySourceHeaderId = 4242;
        CopySourceLinesId = 4242;
        auto *e = OpenEditor(0);
        QVERIFY(e);
        // The ids are used up even though no such order was found; otherwise the next new order
        // would try the same copy again. What remains is an ordinary new order with its usual
        // defaults.
        QCOMPARE(CopySourceHeaderId, 0);
        QCOMPARE(CopySourceLinesId, 0);
        QCOMPARE(e->Box_Company->text(), QString());
        QCOMPARE(e->Box_Deliverytype->text(), u"送货上门"_s);
        QCOMPARE(e->Edit8->text(), u"0"_s);
        QCOMPARE(e->Party.disc, 1.0);
        QCOMPARE(e->Party.usePrice, 0);
        QCOMPARE(CurCustomerDisc, 1.0);
        QCOMPARE(e->FDM_Detail1.recordCount(), 0);
        e->close();
    }

    void renamedListColumnRenamesTheLabel()
    {
        TestHome home;
        // The columns are renamed before the editor opens, since it takes its captions from this
        // set while opening. The two fields belong to the customer label and the prepayment label.
        RenameDefaultColumn(home, u"业务查询主项"_s, u"by_companyname"_s, u"单位名称"_s);
        RenameDefaultColumn(home, u"业务查询主项"_s, u"payamt"_s, u"定金"_s);
        auto *e = OpenEditor(0);
        QVERIFY(e);
        // The label is the column's caption with a full-width colon added; the stored caption has
        // none.
        QCOMPARE(e->Label1->text(), u"单位名称："_s);
        QCOMPARE(e->Label13->text(), u"定金："_s);
        // Every other label keeps its caption: the set holds a row for each.
        QCOMPARE(e->Label23->text(), u"开单日期："_s);
        QCOMPARE(e->Label18->text(), u"业务部门："_s);
        QCOMPARE(e->Label8->text(), u"收款方式："_s);
        QCOMPARE(e->LB_BillTitle->text(), u"业务单"_s);
        e->close();
    }

    void partyAndAmounts()
    {
        TestHome home;
        auto *e = OpenEditor(0);
        QVERIFY(e);
        // A pick in the editor's own picker is the editor's party; lines are priced for it.
        emit e->Frm_AA_TwoQuery1->CompanyPicked(FixtureCustomerId, 0.7, 3);
        QCOMPARE(e->Party.companyId, FixtureCustomerId);
        QCOMPARE(e->Party.usePrice, 3);
        QCOMPARE(e->Party.disc, 0.7);
        // A pick in this editor also sets the program-wide discount, but the dependence does not
        // run the other way, as the next step shows.
        QCOMPARE(CurCustomerDisc, 0.7);
        // Another window's pick does not change this order's prices.
        CurCustomerDisc = 0.2;
        // Stand for a pick made in another window. The line customer must still carry 0.7 and 3
        // from this editor's party, not 0.2 and 5.
        CurCustomerUsePrice = 5;
        const PriceCustomer lineCustomer = e->Frm_AA_TwoQuery1->LineCustomer();
        QCOMPARE(lineCustomer.companyId, FixtureCustomerId);
        QCOMPARE(lineCustomer.usePrice, 3);
        QCOMPARE(lineCustomer.disc, 0.7);

        // 优惠金额 recomputes 实际金额; leaving it, or 预收金额, puts a non-number back to "0".
        e->Edit8->setFocus();
        // The typing below is meant for this box, so the test waits until the focus has really
        // arrived. Selecting all first makes the 5 replace the 0 already there.
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Edit8));
        e->Edit8->selectAll();
        Type(u"5"_s);
        // With no lines the total is 0, and 0 - 5 gives -5.00: the result is not held at zero. It
        // is there while the focus is still in the discount box, so it does not wait for the box
        // to be left.
        QCOMPARE(e->Edit6->text(), u"-5.00"_s);
        e->Edit8->selectAll();
        Type(u"abc"_s);
        // Moving the focus away is what triggers the correction, so each box is left for another
        // one before its text is checked.
        e->Edit7->setFocus();
        QTRY_COMPARE(e->Edit8->text(), u"0"_s);
        e->Edit7->selectAll();
        // Text that merely contains a digit is not a number either: x1 becomes 0, not 1.
        Type(u"x1"_s);
        e->Edit5->setFocus();
        QTRY_COMPARE(e->Edit7->text(), u"0"_s);
        e->close();
    }

    // The three workers' steps applied in each of the six orders give the same editor.
    void openingStepsInAnyOrder()
    {
        TestHome home;
        AddFixtureOrder();
        // Two remarks of different typeflag; only one of them may reach the remark list, which the
        // last check of this test counts.
        ExecData({u"INSERT INTO aa_remark (remarkid, name, typeflag) VALUES (1, '当天取', 0), (2, '覆膜', 1)"_s});
        const OrderEditorValues values = SalesEditorValues();
        const GridColumnSet labels = LoadLabelConfig(values.labelSet);
        // std::next_permutation goes on to the next larger order and returns false after the
        // largest, so starting from the sorted 0, 1, 2 is what makes the loop visit all six.
        // Starting elsewhere would skip some.
        QList<int> order{0, 1, 2};
        QStringList first;
        do {
            // LoadBill is not called here: the test loads the data itself and applies the three
            // steps by hand, so their order is fixed by the loop and not by the timing of the
            // workers.
            auto *e = new TFrm_SS_SaleInfo1;
            QVERIFY(ShowAndSettle(e));
            // Header and lines are loaded again for each editor, with the fixture order as copy
            // source, so no pass works on data that an earlier one has already applied. The labels
            // are loaded once and shared.
            NewBillLoad newBill = LoadNewBill(values, FixtureOrderId);
            BillLinesLoad lines = LoadBillLinesData(values, 0, FixtureOrderId);
            for (int step : order) {
                if (step == 0)
                    e->ApplyEditorLabels(labels);
                else if (step == 1)
                    e->ApplyNewBill(newBill);
                else
                    e->ApplyBillLines(lines, true);
            }
            const QStringList state = EditorState(e);
            // The first pass sets the reference and the other five are compared with it. An empty
            // list can mark "not set yet", because EditorState never returns one.
            if (first.isEmpty())
                first = state;
            else
                QCOMPARE(state, first);
            e->close();
        } while (std::next_permutation(order.begin(), order.end()));
        // Six equal editors could also be six empty ones, so the reference must hold the copied
        // customer and remark. 加急 is shown although the list has a single entry, one of the two
        // remarks added above: the order's own text need not be in the list.
        QVERIFY(first.contains(u"Box_Company=甲广告公司"_s));
        QVERIFY(first.contains(u"remark=加急"_s));
        QVERIFY(first.contains(u"remarks=1"_s));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSaleEditor)
#include "tst_saleeditor.moc"
