// Every editor's Enter chain enters each box as Tab does: walked Enter by Enter from the box
// the editor opens on, every box reached holds its text selected, and a value typed into the
// box sought replaces what it showed; saved by the editor's own key, the stored row holds the
// value typed (折扣 1 → 0.8, not 10.8; 单价1 0 → 25, not 025). The category editor opens on its
// name selected, replaced the same way ("Lightbox" → "LB"); the editors of a stored record and
// the settings dialogs open on the caret after the name instead, and go back there after a
// refused save: a key typed at once is stored after it.
#include "KeyboardKit.h"
#include "TestSupport.h"

#include "documents/PR_PrintCfgEdit1.h"
#include "organisation/AA_BaseEdit1.h"
#include "organisation/AA_StaffEdit1.h"
#include "organisation/AA_UnitEdit1.h"
#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Clt_TreeEdit1.h"
#include "partners/AA_CustomerEdit1.h"
#include "partners/AA_GoodsEdit1.h"
#include "partners/AA_ProviderEdit1.h"
#include "platform/FocusReturn.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shell/Clt_MyCfg.h"
#include "shell/Clt_UserInfo.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A customer and a supplier, a product, a staff member with a department, a unit, a dictionary
// entry and a category, the company's name and phone; the print styles are the shipped ones.
void MakeFixture()
{
    ExecData({u"insert into aa_company(companyid,tablecode,name,namecode,customerflag,providerflag) values"
              " (1,'KH0001','甲','J',1,0),(2,'WX0001','丙','B',0,1)"_s,
              u"insert into aa_goods(goodsid,tablecode,name,namecode,price,costprice) values"
              " (1,'CP0001','写真','XZ',10,5)"_s,
              u"insert into aa_department(departmentid,name,namecode,controller,billmark,useflag) values"
              " (1,'销售部','XSB','王','A',0)"_s,
              u"insert into aa_staff(staffid,tablecode,name,namecode,phone,department_name,loginflag) values"
              " (5,'YG005','乙','Y','139','销售部',1)"_s,
              u"insert into aa_unit(unitid,name,namecode,remark) values (1,'张','Z','按张')"_s,
              u"insert into aa_texture(textureid,name,namecode,defaultflag,useflag) values (1,'纸','Z',0,0)"_s,
              u"insert into aa_goodstype(goodstypeid,name,namecode,parentid,levelcode,tablecode) values"
              " (1,'Lightbox','L',-1,'01','01')"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_company',2),('aa_department',1),"
              "('aa_unit',1),('aa_texture',1),('aa_goodstype',1),('aa_goods',1)"_s,
              u"update xt_tablekey set maxkey=5 where tablename='aa_staff'"_s,
              u"update xt_userinfo set username='甲广告',phone='010-1'"_s});
}

} // namespace

class TestEnterChains : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    // The opener's rows, the current one the record opened.
    MemTable host;
    std::unique_ptr<GridView> hostView;

    // Rows of the table, the one with the key current.
    MemTable *hostRows(const QString &table, const QString &key, int id)
    {
        LoadPagedData(&host, PagedMode::AllRowsCounted, table, u"*"_s, key + u" asc"_s, false, key, 1,
                      QString());
        host.moveTo(host.findRow({key}, {id}));
        return &host;
    }

    // The editor of the kind, opened on its record (or on a new one), shown and settled.
    QDialog *open(const QString &editor)
    {
        QDialog *d = nullptr;
        if (editor == u"customer, new"_s || editor == u"customer"_s) {
            auto *e = new TFrm_AA_CustomerEdit1;
            const bool opened = editor == u"customer"_s;
            e->OpenMode = opened ? 1 : 0;
            if (opened)
                e->SetHost(nullptr, hostRows(u"aa_company"_s, u"companyid"_s, 1));
            d = e;
        } else if (editor == u"supplier"_s) {
            auto *e = new TFrm_AA_ProviderEdit1;
            e->OpenMode = 1;
            e->SetHost(nullptr, hostRows(u"aa_company"_s, u"companyid"_s, 2));
            d = e;
        } else if (editor == u"product, new"_s) {
            d = new TFrm_AA_GoodsEdit1;
        } else if (editor == u"product"_s) {
            auto *e = new TFrm_AA_GoodsEdit1;
            e->OpenMode = 1;
            e->SetHost(nullptr, hostRows(u"aa_goods"_s, u"goodsid"_s, 1));
            d = e;
        } else if (editor == u"staff"_s || editor == u"unit"_s || editor == u"department"_s
                   || editor == u"dictionary"_s) {
            TMasterDataEdit *e = nullptr;
            if (editor == u"staff"_s) {
                e = new TFrm_AA_StaffEdit1;
                e->SetHost(nullptr, hostRows(u"aa_staff"_s, u"staffid"_s, 5));
            } else if (editor == u"unit"_s) {
                e = new TFrm_AA_UnitEdit1;
                e->SetHost(nullptr, hostRows(u"aa_unit"_s, u"unitid"_s, 1));
            } else if (editor == u"department"_s) {
                e = new TFrm_Clt_DepartmentEdit1;
                e->SetHost(nullptr, hostRows(u"aa_department"_s, u"departmentid"_s, 1));
            } else {
                auto *dictionary = new TFrm_AA_BaseEdit1;
                dictionary->KindCaption = u"材料类型"_s;
                dictionary->FieldLabel = u"材料类型"_s;
                dictionary->TableName = u"aa_texture"_s;
                dictionary->KeyFieldName = u"textureid"_s;
                dictionary->SetHost(nullptr, hostRows(u"aa_texture"_s, u"textureid"_s, 1));
                e = dictionary;
            }
            e->OpenMode = 1;
            d = e;
        } else if (editor == u"category"_s) {
            // As the category list opens it on its selected node.
            auto *e = new TFrm_Clt_TreeEdit1;
            e->NodeMode = 2;
            e->NodeId = 1;
            e->ParentId = -1;
            e->TableName = u"aa_goodstype"_s;
            e->KeyFieldName = u"goodstypeid"_s;
            e->Edit1->setText(u"Lightbox"_s);
            e->Edit2->setText(u"01"_s);
            d = e;
        } else if (editor == u"print style"_s) {
            // 修改抬头 on the first sales style of the style manager's list.
            LoadPagedData(&host, PagedMode::AllRowsCounted, u"pr_printcfg"_s, u"*"_s, u"printcfgid asc"_s,
                          false, u"printcfgid"_s, 1, u"flag=0"_s);
            host.moveTo(host.findRow({u"printcfgid"_s}, {1}));
            hostView = std::make_unique<GridView>();
            hostView->setTable(&host);
            auto *e = new TFrm_PR_PrintCfgEdit1;
            e->OpenMode = 1;
            e->StyleKind = 0;
            e->ListView = hostView.get();
            d = e;
        } else if (editor == u"company information"_s) {
            d = new TFrm_Clt_UserInfo;
        } else if (editor == u"my settings"_s) {
            // The operator is the staff member 乙.
            CurOperatorName = u"乙"_s;
            CurStaffId = 5;
            IdleLockMinutes = 5;
            d = new TFrm_Clt_MyCfg;
        }
        return d ? ShowAndSettle(d) : nullptr;
    }

private slots:
    void init()
    {
        home = new TestHome;
        CurRole = AdminRoleText;
        CurOperatorName = u"王五"_s;
        MakeFixture();
    }
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        if (hostView)
            hostView->setTable(nullptr);
        hostView.reset();
        host.close();
        delete home;
        home = nullptr;
        CurRole.clear();
        CurOperatorName.clear();
        CurStaffId = 0;
        IdleLockMinutes = 0;
    }

    void typedValuesReplaceWhatTheBoxShowed_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("first");    // typed into the box the editor opens on
        QTest::addColumn<QString>("box");      // the box sought by Enter
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("save");     // the save button, by its mnemonic
        QTest::addColumn<QString>("stored");   // the value stored, read back
        QTest::addColumn<QString>("expected");

        QTest::newRow("customer, 折扣") << u"customer, new"_s << u"丙公司"_s << u"Edit12"_s << u"0.8"_s
                                       << u"BitBtn2"_s
                                       << u"select disc from aa_company where name='丙公司'"_s << u"0.8"_s;
        QTest::newRow("product, 单价1") << u"product, new"_s << u"灯箱"_s << u"Edit10"_s << u"25"_s
                                       << u"BitBtn2"_s << u"select price from aa_goods where name='灯箱'"_s
                                       << u"25"_s;
        QTest::newRow("product, 成本价") << u"product, new"_s << u"灯箱"_s << u"Edit14"_s << u"25"_s
                                        << u"BitBtn2"_s
                                        << u"select costprice from aa_goods where name='灯箱'"_s << u"25"_s;
        QTest::newRow("staff, phone") << u"staff"_s << QString() << u"Edit4"_s << u"138"_s << u"BitBtn2"_s
                                      << u"select phone from aa_staff where staffid=5"_s << u"138"_s;
        QTest::newRow("unit, remark") << u"unit"_s << QString() << u"Edit3"_s << u"按米"_s << u"BitBtn2"_s
                                      << u"select remark from aa_unit where unitid=1"_s << u"按米"_s;
        QTest::newRow("department, 单据代号") << u"department"_s << QString() << u"Edit4"_s << u"B"_s
                                          << u"BitBtn2"_s
                                          << u"select billmark from aa_department where departmentid=1"_s
                                          << u"B"_s;
        QTest::newRow("dictionary, 助记码") << u"dictionary"_s << QString() << u"Edit2"_s << u"ZH"_s
                                          << u"BitBtn2"_s
                                          << u"select namecode from aa_texture where textureid=1"_s << u"ZH"_s;
        QTest::newRow("category, its name") << u"category"_s << QString() << u"Edit1"_s << u"LB"_s
                                           << u"BitBtn2"_s
                                           << u"select name from aa_goodstype where goodstypeid=1"_s << u"LB"_s;
        QTest::newRow("category, code") << u"category"_s << QString() << u"Edit2"_s << u"09"_s << u"BitBtn2"_s
                                       << u"select tablecode from aa_goodstype where goodstypeid=1"_s
                                       << u"09"_s;
        QTest::newRow("print style, 自定义抬头") << u"print style"_s << QString() << u"Edit2"_s << u"新抬头"_s
                                               << u"BitBtn2"_s
                                               << u"select MydefineName from pr_printcfg where printcfgid=1"_s
                                               << u"新抬头"_s;
        QTest::newRow("company information, phone")
            << u"company information"_s << QString() << u"Edit2"_s << u"010-9"_s << u"BitBtn2"_s
            << u"select phone from xt_userinfo"_s << u"010-9"_s;
    }
    void typedValuesReplaceWhatTheBoxShowed()
    {
        QFETCH(QString, editor);
        QFETCH(QString, first);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, save);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QPointer<QDialog> d = open(editor);
        QVERIFY(d);
        if (!first.isEmpty())
            Type(first);

        // Enter by Enter to the box sought: each box reached has its whole text selected.
        QStringList walked{Focused()->objectName()};
        for (int presses = 0; Focused()->objectName() != box; ++presses) {
            QVERIFY2(presses < 40, qPrintable(walked.join(u' ')));
            QVERIFY2(d->isAncestorOf(Focused()), qPrintable(walked.join(u' ')));
            Press(Qt::Key_Return);
            walked << Focused()->objectName();
            const QLineEdit *line = LineBoxOf(Focused());
            if (line && !line->isReadOnly() && line->inputMask().isEmpty())
                QVERIFY2(line->selectedText() == line->text(), qPrintable(walked.join(u' ')));
        }
        const QLineEdit *line = LineBoxOf(Focused());
        QVERIFY(line);
        QCOMPARE(line->selectedText(), line->text());
        QVERIFY2(!line->text().isEmpty(), "the box sought shows a value to be replaced");
        Type(typed);
        QCOMPARE(line->text(), typed);

        auto *button = d->findChild<QPushButton *>(save);
        QVERIFY(button);
        const int mnemonic = QKeySequence::mnemonic(button->text())[0].key();
        QVERIFY(PressMnemonic(button, Qt::Key(mnemonic)));
        QTRY_VERIFY_CLOSED(d);
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(DataScalar(stored).toString(), expected);
    }

    // Opened on a stored record, the editor rests on the caret after the name: a key typed at
    // once goes after it. A key typed inside the name (Home, Right), a save the database refuses,
    // told in the real box and closed by Enter: the caret is back after the name, not where it
    // stood, and the next key goes after the text; the second save stores both.
    void opensOnTheCaretAfterTheName_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("table");    // refused by a trigger while it stands
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");     // as the editor opens on it; none: as stored
        QTest::addColumn<QString>("typed");    // two keys, one before the refused save and one after
        QTest::newRow("customer") << u"customer"_s << u"Edit1"_s << u"aa_company"_s << u"BitBtn2"_s
                                  << u"select name from aa_company where companyid=1"_s << u"甲"_s << u"XY"_s;
        QTest::newRow("supplier") << u"supplier"_s << u"Edit1"_s << u"aa_company"_s << u"BitBtn2"_s
                                  << u"select name from aa_company where companyid=2"_s << u"丙"_s << u"XY"_s;
        QTest::newRow("product") << u"product"_s << u"Edit1"_s << u"aa_goods"_s << u"BitBtn2"_s
                                 << u"select name from aa_goods where goodsid=1"_s << u"写真"_s << u"XY"_s;
        QTest::newRow("staff") << u"staff"_s << u"Edit1"_s << u"aa_staff"_s << u"BitBtn2"_s
                               << u"select name from aa_staff where staffid=5"_s << u"乙"_s << u"XY"_s;
        QTest::newRow("dictionary") << u"dictionary"_s << u"Edit1"_s << u"aa_texture"_s << u"BitBtn2"_s
                                    << u"select name from aa_texture where textureid=1"_s << u"纸"_s << u"XY"_s;
        QTest::newRow("print style") << u"print style"_s << u"Edit1"_s << u"pr_printcfg"_s << u"BitBtn2"_s
                                     << u"select stylename from pr_printcfg where printcfgid=1"_s
                                     << QString() << u"XY"_s;
        QTest::newRow("company information") << u"company information"_s << u"Edit3"_s << u"xt_userinfo"_s
                                             << u"BitBtn2"_s << u"select username from xt_userinfo"_s
                                             << u"甲广告"_s << u"XY"_s;
        QTest::newRow("my settings") << u"my settings"_s << u"Edit1"_s << u"aa_staff"_s << u"BitBtn1"_s
                                     << u"select idlemin from aa_staff where staffid=5"_s << u"5"_s << u"12"_s;
    }
    void opensOnTheCaretAfterTheName()
    {
        QFETCH(QString, editor);
        QFETCH(QString, box);
        QFETCH(QString, table);
        QFETCH(QString, save);
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        const QString before = DataScalar(stored).toString();
        if (name.isEmpty())
            name = before;
        // The refusal in the real box: its focus return is what could put the caret back.
        const auto answerInfo = std::exchange(Prompts::handlers().info, nullptr);
        QPointer<QDialog> d = open(editor);
        QVERIFY(d);
        auto *line = d->findChild<QLineEdit *>(box);
        QVERIFY(line);
        const auto caretAfterTheText = [&](const QString &text) {
            QTRY_COMPARE(Focused(), static_cast<QWidget *>(line));
            QCOMPARE(line->text(), text);
            QCOMPARE(line->selectedText(), QString());
            QCOMPARE(line->cursorPosition(), int(text.size()));
        };
        caretAfterTheText(name);
        if (QTest::currentTestFailed())
            return;

        // The first key inside the name: after its first character (before a name of one).
        Press(Qt::Key_Home);
        const int inside = name.size() > 1 ? 1 : 0;
        if (inside)
            Press(Qt::Key_Right);
        Type(typed.left(1));
        const QString refused = QString(name).insert(inside, typed.left(1));
        QCOMPARE(line->text(), refused);
        QCOMPARE(line->cursorPosition(), inside + 1);

        auto *button = d->findChild<QPushButton *>(save);
        QVERIFY(button);
        const int mnemonic = QKeySequence::mnemonic(button->text())[0].key();
        ExecData({u"create trigger refused before update on %1 begin select raise(abort, 'refused'); end"_s.arg(table)});
        QString shown;
        CloseNextBox(this, Qt::Key_Return, &shown);
        QVERIFY(PressMnemonic(button, Qt::Key(mnemonic)));
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_VERIFY(Idle(d));
        QVERIFY(d->isVisible());
        // Back in the editor once the window system has handed it back, and what that posts
        // has run, as it has before the operator's next key comes.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(d));
        QCoreApplication::processEvents();
        caretAfterTheText(refused);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(DataScalar(stored).toString(), before);
        ExecData({u"drop trigger refused"_s});
        Prompts::handlers().info = answerInfo;

        Type(typed.mid(1));
        QCOMPARE(line->text(), refused + typed.mid(1));
        QVERIFY(PressMnemonic(button, Qt::Key(mnemonic)));
        QTRY_VERIFY_CLOSED(d);
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(DataScalar(stored).toString(), refused + typed.mid(1));
    }
};

QTEST_MAIN(TestEnterChains)
#include "tst_enterchains.moc"
