// Dialogs minimised and restored under a real X display with a window manager (the walk's
// desk): by their own minimise, or with the window that owns them. A dialog comes back with
// the caret and selection where the operator left them and what was typed into it, so the next
// key lands after the text typed before; only its first showing selects the box it opens on.
// Keys go to the focused widget; every save is read back from the database.
#include "KeyboardKit.h"
#include "TestSupport.h"
#include "Walk.h"
#include "WalkDesk.h"

#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Clt_TreeEdit1.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shell/Clt_MyCfg.h"
#include "shell/Clt_UserInfo.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

using namespace Qt::StringLiterals;

class TestDialogRestore : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    QWidget *owner = nullptr;
    QPointer<QDialog> dialog;
    MemTable host;

    // The dialog of the kind over the owner window, shown for the first time and settled.
    QDialog *open(const QString &kind)
    {
        QDialog *d = nullptr;
        if (kind == u"category"_s) {
            // As the category list opens it on its selected node.
            auto *e = new TFrm_Clt_TreeEdit1(owner);
            e->NodeMode = 2;
            e->NodeId = 1;
            e->ParentId = -1;
            e->TableName = u"aa_goodstype"_s;
            e->KeyFieldName = u"goodstypeid"_s;
            e->Edit1->setText(u"Paper"_s);
            e->Edit2->setText(u"01"_s);
            d = e;
        } else if (kind == u"department"_s) {
            LoadPagedData(&host, PagedMode::AllRowsCounted, u"aa_department"_s, u"*"_s, u"departmentid asc"_s,
                          false, u"departmentid"_s, 1, QString());
            host.moveTo(host.findRow({u"departmentid"_s}, {1}));
            auto *e = new TFrm_Clt_DepartmentEdit1(owner);
            e->OpenMode = 1;
            e->SetHost(nullptr, &host);
            d = e;
        } else if (kind == u"company information"_s) {
            // As from the menu, once the main window stands.
            CompanyDialogUnowned = false;
            d = new TFrm_Clt_UserInfo(owner);
        } else if (kind == u"my settings"_s) {
            d = new TFrm_Clt_MyCfg(owner);
        }
        d->setWindowModality(Qt::ApplicationModal);
        dialog = d;
        return ShowAndSettle(d);
    }

    // Left for another program, then minimised by its own minimise (the title bar's button asks
    // the window manager the same) or with its owner, restored and active again. The focus leaves
    // first: a modal dialog minimised while it holds the focus comes straight back, as the window
    // manager focuses its owner and the owner hands the activation on to the modal. The minimise
    // counts once the dialog got its Hide, however briefly it stays hidden. A wait that runs out
    // says which, and where the focus stood.
    bool minimiseAndRestore(QDialog *d, bool withOwner)
    {
        QWidget *minimised = withOwner ? owner : d;
        QWindow *window = d->windowHandle();
        const auto failed = [this, d, window](const char *step) {
            qWarning("%s: X focus on %s, active window %s; owner minimised %d exposed %d, dialog minimised %d "
                     "exposed %d",
                     step, qPrintable(WalkDesk::WindowName(WalkDesk::InputFocusWindow())),
                     QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName())
                                                  : "none",
                     int(owner->isMinimized()), int(owner->windowHandle()->isExposed()), int(d->isMinimized()),
                     int(window->isExposed()));
            return false;
        };
        // Just after the dialog opened, the X focus may come back to it once (an activation of
        // its opening still on its way): the other program takes it again until the two agree.
        if (!QTest::qWaitFor(
                [] {
                    if (!WalkDesk::AnotherProgramHoldsFocus()) {
                        WalkDesk::FocusAnotherProgram();
                        return false;
                    }
                    return !QApplication::activeWindow();
                },
                TestWaitMs))
            return failed("focus not given away");
        bool hidden = false;
        EventHook hide(d, QEvent::Hide, [&hidden] { hidden = true; });
        minimised->showMinimized();
        if (!QTest::qWaitFor([&hidden] { return hidden; }, TestWaitMs))
            return failed("not minimised");
        hide.stop();
        minimised->showNormal();
        if (!QTest::qWaitFor([d, window] { return window->isExposed() && d->isVisible() && !d->isMinimized(); },
                             TestWaitMs))
            return failed("not restored");
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d))
            return failed("not active again");
        return true;
    }

private slots:
    void init()
    {
        home = new TestHome;
        CurRole = AdminRoleText;
        CurOperatorName = u"乙"_s;
        CurStaffId = 5;
        IdleLockMinutes = 5;
        ExecData({u"insert into aa_goodstype(goodstypeid,name,namecode,parentid,levelcode,tablecode) values"
                  " (1,'Paper','P',-1,'01','01')"_s,
                  u"insert into aa_department(departmentid,name,namecode,useflag) values (1,'Sales','S',0)"_s,
                  u"insert into aa_staff(staffid,tablecode,name,loginflag,idlemin) values (5,'YG005','乙',1,5)"_s,
                  u"insert into xt_tablekey(tablename,maxkey) values ('aa_goodstype',1),('aa_department',1)"_s,
                  u"update xt_tablekey set maxkey=5 where tablename='aa_staff'"_s,
                  u"update xt_userinfo set username='Acme'"_s});
        owner = new QWidget;
        owner->setWindowTitle(u"owner"_s);
        owner->resize(640, 480);
        owner->show();
        QVERIFY(QTest::qWaitForWindowActive(owner));
    }
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        // A dialog a failed row left open would block the next one.
        delete dialog;
        delete owner;
        owner = nullptr;
        host.close();
        delete home;
        home = nullptr;
        CurRole.clear();
        CurOperatorName.clear();
        CurStaffId = 0;
        IdleLockMinutes = 0;
    }

    // X typed where the dialog opens (after End where it opens selected), the dialog minimised
    // and restored, then Y: both are saved, Y after X.
    void aRestoredDialogKeepsTheCaret_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withOwner");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("opensSelected");
        QTest::addColumn<QString>("typed");      // one key before the minimise, one after
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        for (const bool withOwner : {false, true}) {
            const char *how = withOwner ? "with its owner" : "itself";
            QTest::addRow("category editor, %s", how)
                << u"category"_s << withOwner << u"Edit1"_s << true << u"XY"_s
                << u"select name from aa_goodstype where goodstypeid=1"_s << u"PaperXY"_s;
            QTest::addRow("department editor, %s", how)
                << u"department"_s << withOwner << u"Edit1"_s << true << u"XY"_s
                << u"select name from aa_department where departmentid=1"_s << u"SalesXY"_s;
            QTest::addRow("公司信息, %s", how)
                << u"company information"_s << withOwner << u"Edit3"_s << false << u"XY"_s
                << u"select username from xt_userinfo"_s << u"AcmeXY"_s;
            QTest::addRow("我的设置, %s", how)
                << u"my settings"_s << withOwner << u"Edit1"_s << false << u"23"_s
                << u"select idlemin from aa_staff where staffid=5"_s << u"523"_s;
        }
    }
    void aRestoredDialogKeepsTheCaret()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withOwner);
        QFETCH(QString, box);
        QFETCH(bool, opensSelected);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QPointer<QDialog> d = open(kind);
        QVERIFY(d);
        auto *line = d->findChild<QLineEdit *>(box);
        QVERIFY(line);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(line));
        // Its first showing: selected, or the caret after the text where the dialog says so.
        const QString opened = line->text();
        QVERIFY(!opened.isEmpty());
        QCOMPARE(line->selectedText(), opensSelected ? opened : QString());
        if (opensSelected)
            Press(Qt::Key_End);
        Type(typed.left(1));
        QCOMPARE(line->text(), opened + typed.left(1));

        QVERIFY(minimiseAndRestore(d, withOwner));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(line));
        QCOMPARE(line->text(), opened + typed.left(1));
        QCOMPARE(line->selectedText(), QString());
        QCOMPARE(line->cursorPosition(), int(line->text().size()));
        Type(typed.mid(1));
        QCOMPARE(line->text(), opened + typed);

        // Saved by its own key: Alt+A (保存退出) in the editors, Alt+S (保存) in the settings.
        auto *save = d->findChild<QPushButton *>(opensSelected ? u"BitBtn2"_s
                                                               : kind == u"my settings"_s ? u"BitBtn1"_s
                                                                                          : u"BitBtn2"_s);
        QVERIFY(save);
        const int mnemonic = QKeySequence::mnemonic(save->text())[0].key();
        QVERIFY(PressMnemonic(save, Qt::Key(mnemonic)));
        QTRY_VERIFY_CLOSED(d);
        QVERIFY(WaitForAllWorkers(5000));
        QCOMPARE(DataScalar(stored).toString(), expected);
    }

    // A part of the text selected before the minimise is the part selected after it: the next
    // key replaces only that part.
    void aRestoredDialogKeepsThePartSelected()
    {
        QPointer<QDialog> d = open(u"category"_s);
        QVERIFY(d);
        auto *line = d->findChild<QLineEdit *>(u"Edit1"_s);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(line));
        Press(Qt::Key_End);
        Press(Qt::Key_Left, Qt::ShiftModifier);
        Press(Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(line->selectedText(), u"er"_s);
        QVERIFY(minimiseAndRestore(d, false));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(line));
        QCOMPARE(line->selectedText(), u"er"_s);
        Type(u"ck"_s);
        QVERIFY(PressMnemonic(qobject_cast<TFrm_Clt_TreeEdit1 *>(d.data())->BitBtn2, Qt::Key_A));
        QTRY_VERIFY_CLOSED(d);
        QCOMPARE(DataScalar(u"select name from aa_goodstype where goodstypeid=1"_s).toString(), u"Papck"_s);
    }
};

WALK_MAIN(TestDialogRestore)
#include "tst_dialogrestore.moc"
