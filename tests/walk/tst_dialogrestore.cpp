// Dialogs minimised and restored under a real X display with a window manager (the walk's
// desk): by their own minimise, or with the window that owns them. A dialog comes back with
// the caret and selection where the operator left them and what was typed into it, so the next
// key lands after the text typed before; only its first showing selects the box it opens on.
// The restore sends every widget of the window a Show of the window system's: none of them
// redoes its opening work then. Every window a ribbon command opens is tried so, with the
// dictionary's entry editor, the notice of failed records and the report preview.
// Keys go to the focused widget; every save is read back from the database.
#include "KeyboardKit.h"
#include "TestSupport.h"
#include "Walk.h"
#include "WalkDesk.h"

#include "MainWindowKit.h"
#include "ReportTestKit.h"

#include "app/WindowRegistry.h"
#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/Clt_TreeEdit1.h"
#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shell/Clt_MyCfg.h"
#include "shell/Clt_UpdateLog.h"
#include "shell/Clt_UserInfo.h"
#include "shell/Main.h"
#include "shell/MainCommands.h"
#include "shell/WindowOpeners.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// A box the operator types text into: a line box (those only picked from are read-only) or a
// text area, not a grid's cell.
bool TypesText(const QWidget *w)
{
    if (!w || GridOf(w))
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    return false;
}

// A spin or date box that takes keys.
QAbstractSpinBox *SpinBox(QWidget *w)
{
    auto *spin = qobject_cast<QAbstractSpinBox *>(w);
    return spin && !spin->isReadOnly() && !GridOf(spin) ? spin : nullptr;
}

// The line a box's text and caret stand in: the box itself, or a spin box's line.
QLineEdit *LineOf(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line;
    return SpinBox(w) ? w->findChild<QLineEdit *>() : nullptr;
}

QString BoxText(QWidget *w)
{
    if (QLineEdit *line = LineOf(w))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return text->toPlainText();
    return QString();
}

int Caret(QWidget *w)
{
    if (QLineEdit *line = LineOf(w))
        return line->cursorPosition();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->textCursor().position();
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return text->textCursor().position();
    return -1;
}

QString Selected(QWidget *w)
{
    if (QLineEdit *line = LineOf(w))
        return line->selectedText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->textCursor().selectedText();
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return text->textCursor().selectedText();
    return QString();
}

QString Describe(const QWidget *w)
{
    return w ? u"%1 %2"_s.arg(QString::fromLatin1(w->metaObject()->className()), w->objectName()) : u"nothing"_s;
}

// The window active, no worker of it running, and the focus at rest for a few turns of the
// event loop (a list's load ends by focusing its rows, a report's by its first row).
bool Settled(QWidget *w)
{
    QWidget *last = nullptr;
    int quiet = 0;
    return QTest::qWaitFor(
        [w, &last, &quiet] {
            if (!Idle(w) || QApplication::activeWindow() != w->window()) {
                quiet = 0;
                return false;
            }
            quiet = Focused() == last ? quiet + 1 : 0;
            last = Focused();
            return quiet >= 3;
        },
        TestWaitMs);
}

// A list or tree with a row below its current one.
bool RowBelow(QWidget *w)
{
    auto *view = qobject_cast<QAbstractItemView *>(w);
    if (!view || !view->model())
        return false;
    const QModelIndex current = view->currentIndex();
    return current.row() + 1 < view->model()->rowCount(current.parent());
}

// Tabs from where the window opened to the first box it types text into, or else to its first
// spin or date box; where it has neither, the list it opened on, or one control on from it.
// Answers the widget with the focus.
QWidget *TabToBox()
{
    QWidget *start = Focused();
    QWidget *spin = nullptr;
    int rounds = 0;
    // Twice round the chain at most (a date box takes a Tab a section).
    for (int presses = 0; presses < 80 && rounds < 2; ++presses) {
        if (TypesText(Focused()))
            return Focused();
        if (!spin && SpinBox(Focused()))
            spin = Focused();
        QWidget *before = Focused();
        Press(Qt::Key_Tab);
        if (Focused() == start && before != start)
            ++rounds;
    }
    if (spin) {
        for (int presses = 0; presses < 80 && Focused() != spin; ++presses)
            Press(Qt::Key_Tab);
        return Focused();
    }
    if (!RowBelow(Focused()))
        Press(Qt::Key_Tab);
    return Focused();
}

} // namespace

class TestDialogRestore : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    QWidget *owner = nullptr;
    QPointer<QDialog> dialog;
    MemTable host;
    QPointer<TFrm_Main> main;

    // The dialog of the kind over the owner window, shown for the first time and settled.
    QDialog *open(const QString &kind)
    {
        owner = new QWidget;
        owner->setWindowTitle(u"owner"_s);
        owner->resize(640, 480);
        owner->show();
        if (!QTest::qWaitForWindowActive(owner))
            return nullptr;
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
        return minimiseAndRestore(static_cast<QWidget *>(d), withOwner ? owner : d);
    }
    // The same of any window: a dialog, or a child window in the main window, minimised by itself
    // or with the window given (its owner, the main window). A wait that runs out says which,
    // and where the focus stood.
    static bool minimiseAndRestore(QWidget *shown, QWidget *minimised)
    {
        QString why;
        const bool done = WalkDesk::MinimiseAndRestore(shown->window(), minimised, TestWaitMs, &why);
        if (!done)
            qWarning("%s", qPrintable(why));
        return done;
    }

    // Runs act on the next modal window of the class once it is active and settled, from a
    // timer of its own loop. One that never comes fails the row, and the modal window standing
    // then is closed, so the command's loop ends.
    void whenDialog(const QString &className, std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer(this);
        QElapsedTimer clock;
        clock.start();
        connect(timer, &QTimer::timeout, this, [timer, clock, className, act] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->inherits(qPrintable(className)) && w->isVisible() && Idle(w)
                && QApplication::activeWindow() == w) {
                timer->stop();
                timer->deleteLater();
                if (!Settled(w))
                    QTest::qFail(qPrintable(u"%1 never settled"_s.arg(className)), __FILE__, __LINE__);
                else
                    act(w);
                return;
            }
            if (clock.elapsed() < TestWaitMs)
                return;
            timer->stop();
            timer->deleteLater();
            QTest::qFail(qPrintable(u"%1 never became active; %2 stands"_s.arg(className, Describe(w))), __FILE__,
                         __LINE__);
            if (auto *d = qobject_cast<QDialog *>(w))
                d->hide();
        });
        timer->start(10);
    }

    // Closed by Esc as the operator closes it (a question over typed work answered 是); a dialog
    // that stays is hidden, so that its loop ends, and fails the row.
    static void closeDialog(QWidget *d)
    {
        const QPointer<QWidget> guard(d);
        // Active again first where a window over it just closed.
        d->activateWindow();
        if (QTest::qWaitForWindowActive(d))
            Press(Qt::Key_Escape);
        if (!QTest::qWaitFor([&guard] { return !guard || !guard->isVisible(); }, TestWaitMs)) {
            QTest::qFail(qPrintable(u"%1 stayed after Esc"_s.arg(Describe(guard))), __FILE__, __LINE__);
            guard->hide();
        }
    }

    // The caret put inside the text of the first box the window's Tab chain reaches (a few
    // letters typed first where it is empty) and a key typed there; the window minimised (by
    // itself or with the window given) and restored, and another key typed: both stand at the
    // caret, one after the other. A spin or date box keeps its caret, and Backspace takes the
    // character before it. A window without such boxes keeps its list's current row, or the
    // focus on the control Tab reached.
    void keysLandAtTheCaret(QWidget *w, QWidget *minimised)
    {
        QWidget *box = TabToBox();
        QVERIFY2(!box || box->window() == w->window(), qPrintable(Describe(box)));
        if (box && TypesText(box)) {
            QLineEdit *line = LineOf(box);
            bool number = false;
            BoxText(box).toDouble(&number);
            const bool digits = line && (line->validator() || number);
            if (BoxText(box).isEmpty())
                Type(digits ? u"123"_s : u"abc"_s);
            QVERIFY2(!BoxText(box).isEmpty(), qPrintable(Describe(box) + u" took no typing"_s));
            Press(Qt::Key_End, line ? Qt::NoModifier : Qt::ControlModifier);
            Press(Qt::Key_Left);
            Press(Qt::Key_Left);
            QString text = BoxText(box);
            const int at = Caret(box);
            const QString first = digits ? u"1"_s : u"X"_s, second = digits ? u"2"_s : u"Y"_s;
            Type(first);
            text.insert(at, first);
            QCOMPARE(BoxText(box), text);

            QVERIFY(minimiseAndRestore(w, minimised));
            QTRY_COMPARE(Describe(Focused()), Describe(box));
            QCOMPARE(BoxText(box), text);
            QCOMPARE(Caret(box), at + 1);
            QCOMPARE(Selected(box), QString());
            Type(second);
            QCOMPARE(BoxText(box), text.insert(at + 1, second));
        } else if (QAbstractSpinBox *spin = SpinBox(box)) {
            Press(Qt::Key_End);
            Press(Qt::Key_Left);
            // A single digit keeps the caret after it.
            if (Caret(spin) == 0)
                Press(Qt::Key_End);
            QString text = BoxText(spin);
            const int at = Caret(spin);
            const QString selected = Selected(spin);
            QVERIFY(minimiseAndRestore(w, minimised));
            QTRY_COMPARE(Describe(Focused()), Describe(box));
            QCOMPARE(BoxText(spin), text);
            QCOMPARE(Caret(spin), at);
            QCOMPARE(Selected(spin), selected);
            Press(Qt::Key_Backspace);
            QCOMPARE(BoxText(spin), text.remove(at - 1, 1));
        } else if (RowBelow(box)) {
            // The next row, which the list makes its current one (a kind list loads its entries).
            Press(Qt::Key_Down);
            QVERIFY(Settled(w));
            box = Focused();
            auto *view = qobject_cast<QAbstractItemView *>(box);
            QVERIFY2(view, qPrintable(Describe(box)));
            const int row = view->currentIndex().row();
            const QString text = view->currentIndex().data().toString();
            QVERIFY(minimiseAndRestore(w, minimised));
            QTRY_COMPARE(Describe(Focused()), Describe(box));
            QCOMPARE(view->currentIndex().row(), row);
            QCOMPARE(view->currentIndex().data().toString(), text);
        } else {
            QVERIFY(minimiseAndRestore(w, minimised));
            QTRY_COMPARE(Describe(Focused()), Describe(box));
        }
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
    }
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        // A dialog a failed row left open would block the next one.
        delete dialog;
        delete owner;
        owner = nullptr;
        if (main) {
            delete main;
            [] { QTRY_COMPARE(RunningWorkerCount(), 0); }();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ClearWindowOpeners();
            ReportOutput::resetHooks();
            TFrm_Main::SetLoginRunner({});
            TFrm_Main::SetProgramTerminator({});
        }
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

    // Every window a ribbon command opens, each as the command opens it (a dialog minimised by
    // itself and with the main window, a child window with the main window); the dictionary's
    // entry editor its list opens on a stored entry by Enter, saved after; the notice of failed
    // records and the report preview as the lists and reports open them.
    void aRestoredWindowKeepsTheCaret_data()
    {
        QTest::addColumn<QString>("opens");      // a command's handler, or one of the windows after
        QTest::addColumn<bool>("withMain");      // a dialog minimised with the main window, not by itself
        QTest::addColumn<QString>("stored");     // read back after the save, where the row saves
        QTest::addColumn<QString>("expected");
        const auto rows = [](const QString &name, const QString &opens, bool dialog, const QString &stored = {},
                             const QString &expected = {}) {
            if (!dialog) {
                QTest::newRow(qPrintable(name)) << opens << true << stored << expected;
                return;
            }
            QTest::addRow("%s, itself", qPrintable(name)) << opens << false << stored << expected;
            QTest::addRow("%s, with the main window", qPrintable(name)) << opens << true << stored << expected;
        };
        for (const MainCommand &c : MainCommands()) {
            if (c.openAs == OpenAs::Modal && c.applicationOwned)   // owned by no window
                QTest::newRow(qPrintable(c.caption.toString())) << c.handler.toString() << false << QString() << QString();
            else if (c.openAs != OpenAs::Action)
                rows(c.caption.toString(), c.handler.toString(), c.openAs == OpenAs::Modal);
        }
        rows(u"系统字典's entry editor"_s, u"entry editor"_s, true, u"select name from aa_texture where textureid=1"_s,
             u"PapXYer"_s);
        rows(u"failed records"_s, u"failed records"_s, true);
        rows(u"report preview"_s, u"preview"_s, true);
    }
    void aRestoredWindowKeepsTheCaret()
    {
        QFETCH(QString, opens);
        QFETCH(bool, withMain);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        ExecData({u"insert into aa_texture (textureid,name,namecode) values (1,'Paper','P')"_s,
                  u"insert into xt_tablekey (tablename,maxkey) values ('aa_texture',1)"_s});
        // Printing is caught; the preview shows.
        ReportOutput::hooks().output = [](const ReportOutputRequest &r) { return r.kind != ReportOutputKind::Preview; };
        TFrm_Main::SetLoginRunner([](int) { return true; });
        TFrm_Main::SetProgramTerminator([] {});
        RegisterWindowOpeners();
        // The log 升级日志 shows, as the installation ships it.
        QFile::copy(QStringLiteral(TERVOLA_BUILD_HOME "/") + QFileInfo(UpdateLogFilePath()).fileName(),
                    UpdateLogFilePath());
        main = new TFrm_Main;
        QVERIFY(ShowMain(*main));
        main->ResetChildTabs();

        bool checked = false;
        const auto check = [&checked, withMain, this](QWidget *w, QWidget *itself) {
            keysLandAtTheCaret(w, withMain ? main.data() : itself);
            checked = !QTest::currentTestFailed();
        };
        if (opens == u"entry editor"_s) {
            // Enter on the list's row edits it; the editor runs its loop within the key.
            whenDialog(u"TFrm_AA_BaseList"_s, [&](QWidget *list) {
                whenDialog(u"TFrm_AA_BaseEdit1"_s, [&](QWidget *editor) {
                    check(editor, editor);
                    if (!checked) {
                        closeDialog(editor);
                        return;
                    }
                    // 保存退出 by its key; a save that leaves the editor standing fails the row.
                    auto *save = editor->findChild<QPushButton *>(u"BitBtn2"_s);
                    const QPointer<QWidget> open(editor);
                    if (!save || !PressMnemonic(save, Qt::Key_A)
                        || !QTest::qWaitFor([&open] { return !open || !open->isVisible(); }, TestWaitMs)) {
                        QTest::qFail("保存退出 left the editor open", __FILE__, __LINE__);
                        closeDialog(editor);
                    }
                });
                Press(Qt::Key_Enter);
                closeDialog(list);
            });
            main->RunCommand(u"B_B_BaseListClick"_s);
        } else if (opens == u"failed records"_s) {
            whenDialog(u"TFrm_Clt_ShowBillInfo"_s, [&](QWidget *d) {
                check(d, d);
                closeDialog(d);
            });
            ShowFailedRecords(main, u"序号1：Paper已被使用！\r\n序号2：Card已被使用！\r\n"_s);
        } else if (opens == u"preview"_s) {
            ReportEngine report;
            ReportTemplate t = SheetTemplate(148, 100);
            t.bands = {Band(ReportBandKind::PageHeader, 10, {TextObject(u"P"_s, {0, 0, 60, 8}, u"第[Page]页"_s)})};
            report.setTemplate(t);
            for (int i = 0; i < 3; ++i)
                report.prepare(i > 0);
            whenDialog(u"ReportPreviewWindow"_s, [&](QWidget *d) {
                check(d, d);
                closeDialog(d);
            });
            PreviewReport(report.prepared(), u"三页"_s, main);
        } else {
            const MainCommand *command = FindMainCommand(opens);
            QVERIFY(command);
            if (command->openAs == OpenAs::Modal) {
                whenDialog(command->window.toString(), [&](QWidget *d) {
                    check(d, d);
                    closeDialog(d);
                });
                main->RunCommand(opens);
            } else {
                const QList<QMdiSubWindow *> before = main->MdiArea->subWindowList();
                main->RunCommand(opens);
                QWidget *child = nullptr;
                for (QMdiSubWindow *sub : main->MdiArea->subWindowList()) {
                    if (!before.contains(sub))
                        child = sub->widget();
                }
                QVERIFY2(child, "no child window opened");
                QVERIFY(child->inherits(qPrintable(command->window.toString())));
                QVERIFY(Settled(child));
                check(child, main);
            }
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(checked);
        if (!stored.isEmpty()) {
            QVERIFY(WaitForAllWorkers(5000));
            QCOMPARE(DataScalar(stored).toString(), expected);
        }
    }

    // A line cell of 业务开单 or 外协开单 being typed in, the main window minimised and restored,
    // or another program given the focus and the program taken back: the cell is still in edit
    // with the caret after what was typed, the next keys land there, and the order stores both.
    void aLineCellKeepsItsEditThroughAMinimise_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("minimise");   // else another program has the focus meanwhile
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        for (const int kind : {0, 1}) {
            const char *name = kind == 0 ? "业务开单" : "外协开单";
            QTest::addRow("%s, 数量, minimised", name) << kind << true << u"qty"_s << u"25 250"_s;
            QTest::addRow("%s, 数量, another program", name) << kind << false << u"qty"_s << u"25 250"_s;
            QTest::addRow("%s, 制作内容, minimised", name) << kind << true << u"workcontent"_s << u"ABCD"_s;
        }
    }
    void aLineCellKeepsItsEditThroughAMinimise()
    {
        QFETCH(int, kind);
        QFETCH(bool, minimise);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        AddSuppliersAndProducts();
        RegisterWindowOpeners();
        main = new TFrm_Main;
        TOrderEditor *e = OpenHosted(*main, kind);
        QVERIFY(e);
        const QString first = field == u"qty"_s ? u"2"_s : u"AB"_s;
        const QString next = field == u"qty"_s ? u"5"_s : u"CD"_s;
        const QPointer<QLineEdit> cell = TypeOverFirstCell(e, field, first);
        QVERIFY(cell);

        if (minimise) {
            QVERIFY(minimiseAndRestore(main.data(), main.data()));
        } else {
            QVERIFY(QTest::qWaitFor(
                [] {
                    if (!WalkDesk::AnotherProgramHoldsFocus())
                        WalkDesk::FocusAnotherProgram();
                    return WalkDesk::AnotherProgramHoldsFocus() && !QApplication::activeWindow();
                },
                TestWaitMs));
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
        }
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(cell.data()));
        QCOMPARE(cell->text(), first);
        QCOMPARE(cell->cursorPosition(), int(first.size()));
        Type(next);
        Press(Qt::Key_Tab);
        QCOMPARE(SavedLineField(*home, e, kind, field), stored);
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
