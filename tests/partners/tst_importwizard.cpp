// The import wizard driven by the keyboard: its pages and buttons, the workbook and sheet
// choice with its messages, the mapping (pre-filled, emptied, rebuilt), a run with its result
// lists and files, the template link, and closing.
#include "partners/AA_InputData1.h"
#include "platform/Prompts.h"
#include "shared/KVZ63Clt.h"
#include "shared/WaitLoading1.h"

#include "platform/sheets/WorkbookReader.h"

#include "KeyboardKit.h"
#include "SheetFixtures.h"
#include "TestSupport.h"
#include "ZipFixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Write transactions committed on the business database by the connections opened while
// counted: how many batches an import committed, whatever the machine's speed made of them.
std::atomic<int> dataCommits{0};

int countCommit(void *)
{
    ++dataCommits;
    return 0;
}

int hookDataConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    const char *file = sqlite3_db_filename(db, "main");
    if (file && QByteArray(file).contains("TP_datacfg"))
        sqlite3_commit_hook(db, countCommit, nullptr);
    return SQLITE_OK;
}

struct CommitCount {
    CommitCount()
    {
        dataCommits = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(hookDataConnection));
    }
    ~CommitCount() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(hookDataConnection)); }
    int commits() const { return dataCommits; }
};

} // namespace

namespace {

// products.xls (python3-xlwt): a sheet "产品" with two rows of one code, and an empty sheet.
QString writeWorkbook(const QString &path)
{
    return RunPythonFixture(QFileInfo(path).path(), uR"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('产品')
for r, row in enumerate([['产品编号', '产品名称', '单位'], ['CP1', '写真', '张'], ['CP1', '重复', '张']]):
    for c, v in enumerate(row):
        ws.write(r, c, v)
wb.add_sheet('空')
wb.save(sys.argv[1])
)"_s, {path});
}

// book.xlsx: a sheet "坏" whose part breaks off halfway, then a sound sheet "好".
bool writeDamagedWorkbook(const QString &path)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray cell = "<c r=\"A1\" t=\"inlineStr\"><is><t>产品编号</t></is></c>";
    return WriteZip(
        path,
        {{u"[Content_Types].xml"_s,
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
         {u"_rels/.rels"_s, "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"r1\" Type=\"" + rel
                                + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {u"xl/workbook.xml"_s, "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel
                                    + "\"><sheets><sheet name=\"坏\" sheetId=\"1\" r:id=\"s1\"/>"
                                      "<sheet name=\"好\" sheetId=\"2\" r:id=\"s2\"/></sheets></workbook>"},
         {u"xl/_rels/workbook.xml.rels"_s,
          "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"s1\" Type=\"" + rel
              + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"s2\" Type=\"" + rel
              + "/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>"},
         {u"xl/worksheets/sheet1.xml"_s, "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">" + cell},
         {u"xl/worksheets/sheet2.xml"_s,
          "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">" + cell + "</row></sheetData></worksheet>"}});
}

// The texts the shared wait window showed, each as it appeared.
class WaitTexts : public QObject
{
public:
    WaitTexts() { SharedWaitWindow()->installEventFilter(this); }
    ~WaitTexts() override { SharedWaitWindow()->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown << static_cast<TFrm_WaitLoading1 *>(watched)->LB_Content->text();
        return false;
    }
};

QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestImportWizard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // What the main window leaves for the windows it opens.
        WorkAreaWidth = 1200;
        WorkAreaHeight = 800;
    }
    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        WorkAreaWidth = WorkAreaHeight = 0;
    }

    void throughThePages()
    {
        TestHome home;
        ExecData({u"insert into aa_unit(unitid,name,useflag) values (1,'张',0)"_s});
        QStringList opened;
        Prompts::handlers().openUrl = [&opened](const QString &what) {
            opened << what;
            return true;
        };
        const QString book = home.file(u"products.xls"_s);
        const QString written = writeWorkbook(book);
        QVERIFY2(written.isEmpty(), qPrintable(written));

        QWidget main;   // the main window, which owns the wizard
        main.show();
        auto *w = new TFrm_AA_InputData1(&main);
        w->setProperty("ImportKind", u"0"_s);   // as the main window's command sets it
        QVERIFY(ShowAndSettle(w));
        QPointer<TFrm_AA_InputData1> alive(w);
        QCOMPARE(w->windowTitle(), u"导入产品资料"_s);
        QCOMPARE(w->Box_InputFlag->count(), 1);
        QCOMPARE(w->Box_InputFlag->currentText(), u"产品资料"_s);
        QVERIFY(w->PageControl1->tabBar()->isHidden());
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
        QVERIFY(!w->BitBtn1->isEnabled());
        QVERIFY(w->BitBtn2->isEnabled());
        QCOMPARE(w->LB_OfficialURL->text(), WebSiteText);
        QCOMPARE(w->size(), QSize(900, 600));   // three quarters of the work area
        w->resize(300, 200);
        QCOMPARE(w->size(), QSize(835, 500));

        // Page 1: the messages, then a workbook.
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QCOMPARE(home.infos, QStringList{u"请选择您要导入的文件！"_s});
        QCOMPARE(Focused(), w->Edit1);
        home.fileAnswer = home.file(u"none.xls"_s);
        w->SpeedButton1->click();
        QCOMPARE(home.infos.last(), u"您要导入的文件不存在，请重新选择！"_s);
        QFile bad(home.file(u"bad.xls"_s));
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("no workbook") > 0);
        bad.close();
        home.fileAnswer = bad.fileName();
        const qsizetype before = home.infos.size();
        w->SpeedButton1->click();
        QTRY_COMPARE(home.infos.size(), before + 1);
        QTRY_VERIFY(Idle(w));
        QVERIFY(home.infos.last().startsWith(u"您要导入的文件错误，请重新选择！详细信息："_s));
        QVERIFY(home.infos.last().size() > 25);
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QCOMPARE(home.infos.last(), u"请选择您要导入的工作表！"_s);
        home.fileAnswer = book;
        w->SpeedButton1->click();
        QCOMPARE(w->Edit1->text(), book);
        QTRY_COMPARE(w->Box_Sheet->count(), 2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->Box_Sheet->currentText(), u"产品"_s);
        QCOMPARE(Focused(), w->Box_Sheet);
        Screenshot(w, u"import-page1"_s);

        // Page 2, once the sheet is read behind the wait window: pre-filled; Delete empties the
        // name, which the required check stops at.
        WaitTexts wait;
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(wait.shown, QStringList{WaitTextLoading});
        QVERIFY(w->BitBtn1->isEnabled() && w->BitBtn2->isEnabled());
        QCOMPARE(w->ValueListEditor1->rowCount(), 26);
        QCOMPARE(w->CurrentMapping().mid(0, 4), (ImportMapping{0, 1, 2, -1}));
        QCOMPARE(Focused(), w->ValueListEditor1);
        Screenshot(w, u"import-page2"_s);
        Press(Qt::Key_Down);
        Press(Qt::Key_Delete);
        QCOMPARE(w->CurrentMapping().at(1), -1);
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QCOMPARE(home.infos.last(), u"带*号的为必选字段，请重新选择！"_s);
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        // Back and forward again: the mapping is built afresh.
        QVERIFY(PressMnemonic(w->BitBtn1, Qt::Key_P));
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
        QVERIFY(!w->BitBtn1->isEnabled());
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->CurrentMapping().at(1), 1);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Backspace);
        QCOMPARE(w->CurrentMapping().mid(0, 3), (ImportMapping{0, 1, -1}));

        // Page 3: the run, the window disabled while it posts its lines.
        const int infos = int(home.infos.size());
        QList<bool> enabledAtPost;
        connect(w->ListView3->model(), &QAbstractItemModel::rowsInserted, w,
                [&enabledAtPost, w] { enabledAtPost << w->isEnabled(); });
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet3);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(lines(w->ListView3), QStringList{u"导入成功！行(2)"_s});
        QCOMPARE(enabledAtPost, QList<bool>{false});
        QVERIFY(w->isEnabled());
        QCOMPARE(lines(w->ListView2), QStringList{u"导入失败！行(3)产品编号重复！"_s});
        QVERIFY(w->BitBtn1->isEnabled());
        QVERIFY(!w->BitBtn2->isEnabled());
        QVERIFY(!w->ProgressBar1->isVisible());
        QCOMPARE(home.infos.size(), infos);
        QCOMPARE(DataScalar(u"select unitid from aa_goods where tablecode='CP1'"_s).toInt(), 0);
        Screenshot(w, u"import-page3"_s);

        // The result files, opened after writing; a file the desktop cannot open is named.
        w->N1->trigger();
        w->N2->trigger();
        QCOMPARE(opened, (QStringList{home.file(ImportSuccessFile), home.file(ImportErrorFile)}));
        QVERIFY(QFile::exists(home.file(ImportErrorFile)));
        QCOMPARE(home.infos.size(), infos);
        bool launches = false;
        Prompts::handlers().openUrl = [&](const QString &what) {
            opened << what;
            return launches;
        };
        w->N1->trigger();
        QCOMPARE(home.infos.last(), u"无法打开文件："_s + home.file(ImportSuccessFile));
        w->N2->trigger();
        QCOMPARE(home.infos.last(), u"无法打开文件："_s + home.file(ImportErrorFile));
        launches = true;

        // Back to the mapping and again: both rows are duplicates now.
        QVERIFY(PressMnemonic(w->BitBtn1, Qt::Key_P));
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QVERIFY(w->BitBtn2->isEnabled());
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_VERIFY(Idle(w));
        QCOMPARE(lines(w->ListView3), QStringList{});
        QCOMPARE(lines(w->ListView2).size(), 2);
        opened.clear();
        w->N1->trigger();   // an empty list writes and opens nothing
        QCOMPARE(opened, QStringList{});

        // The template link.
        w->BitBtn1->click();
        w->BitBtn1->click();
        QTest::mouseClick(w->Label5, Qt::LeftButton);
        QCOMPARE(home.infos.last(), u"导入模板不存在！"_s);
        QDir(home.path()).mkpath(u"Template"_s);
        QVERIFY(QFile::copy(QDir(QStringLiteral(TERVOLA_BUILD_HOME)).filePath(u"Template/产品资料导入模板.xls"_s),
                            ImportTemplatePath(0)));
        QTest::mouseClick(w->Label5, Qt::LeftButton);
        QCOMPARE(opened, QStringList{ImportTemplatePath(0)});
        const int beforeFailedTemplate = int(home.infos.size());
        launches = false;
        QTest::mouseClick(w->Label5, Qt::LeftButton);
        QCOMPARE(home.infos.size(), beforeFailedTemplate + 1);
        QCOMPARE(home.infos.last(), u"无法打开导入模板："_s + ImportTemplatePath(0));
        launches = true;
        QTest::mouseClick(w->LB_OfficialURL, Qt::LeftButton);
        QCOMPARE(opened.last(), WebSiteText);

        Press(Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    // Choosing the workbook by the keyboard: its sheets are listed behind the wait window, and
    // the focus lands where the operator goes on: on the sheet box, or after a file that is no
    // workbook on the button that chooses another.
    void choosingAFileByTheKeyboard()
    {
        TestHome home;
        const QString book = home.file(u"products.xls"_s);
        const QString written = writeWorkbook(book);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QFile bad(home.file(u"bad.xlsx"_s));
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("no workbook") > 0);
        bad.close();

        auto *w = new TFrm_AA_InputData1;
        QVERIFY(ShowAndSettle(w));
        QPointer<TFrm_AA_InputData1> alive(w);
        QCOMPARE(Focused(), w->SpeedButton1);
        WaitTexts wait;
        home.fileAnswer = bad.fileName();
        Press(Qt::Key_Space);
        QTRY_COMPARE(home.infos.size(), 1);
        QTRY_VERIFY(Idle(w));
        QVERIFY(home.infos.last().startsWith(u"您要导入的文件错误，请重新选择！详细信息："_s));
        QCOMPARE(wait.shown, QStringList{WaitTextLoading});
        QCOMPARE(w->Box_Sheet->count(), 0);
        QCOMPARE(Focused(), w->SpeedButton1);

        home.fileAnswer = book;
        Press(Qt::Key_Space);
        QTRY_COMPARE(w->Box_Sheet->count(), 2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(wait.shown, (QStringList{WaitTextLoading, WaitTextLoading}));
        QCOMPARE(w->Edit1->text(), book);
        QCOMPARE(Focused(), w->Box_Sheet);
        Press(Qt::Key_Down);
        QCOMPARE(w->Box_Sheet->currentText(), u"空"_s);
        Press(Qt::Key_Up);
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->CurrentMapping().mid(0, 3), (ImportMapping{0, 1, 2}));
        QCOMPARE(home.infos.size(), 1);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    // A sheet the reader refuses when the mapping is built: its text is shown and the wizard
    // stays on page 1 with the sheet box focused, from where another sheet goes on.
    void aRefusedSheetStaysOnPageOne()
    {
        TestHome home;
        const QString book = home.file(u"book.xlsx"_s);
        QVERIFY(writeDamagedWorkbook(book));
        WorkbookReader reader;
        SheetData sheet;
        QVERIFY(reader.open(book));
        QVERIFY(!reader.readSheet(u"坏"_s, &sheet));
        const QString refusal = reader.errorText();
        QVERIFY(!refusal.isEmpty());

        auto *w = new TFrm_AA_InputData1;
        QVERIFY(ShowAndSettle(w));
        QPointer<TFrm_AA_InputData1> alive(w);
        home.fileAnswer = book;
        w->SpeedButton1->click();
        QTRY_COMPARE(w->Box_Sheet->currentText(), u"坏"_s);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(Focused(), w->Box_Sheet);
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(home.infos, QStringList{refusal});
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
        QVERIFY(!w->BitBtn1->isEnabled());
        QCOMPARE(Focused(), w->Box_Sheet);
        Press(Qt::Key_Down);
        QCOMPARE(w->Box_Sheet->currentText(), u"好"_s);
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->CurrentMapping().mid(0, 2), (ImportMapping{0, -1}));
        QCOMPARE(home.infos.size(), 1);
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    // A workbook gone before the run: the run reports it and the window takes input again.
    void aFailedRunLeavesTheWindowUsable()
    {
        TestHome home;
        const QString book = home.file(u"products.xls"_s);
        const QString written = writeWorkbook(book);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        auto *w = new TFrm_AA_InputData1;
        w->ImportKind = 1;
        QVERIFY(ShowAndSettle(w));
        QPointer<TFrm_AA_InputData1> alive(w);
        QCOMPARE(w->windowTitle(), u"导入客户资料"_s);
        home.fileAnswer = book;
        w->SpeedButton1->click();
        QTRY_COMPARE(w->Box_Sheet->count(), 2);
        QTRY_VERIFY(Idle(w));
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QTRY_VERIFY(Idle(w));
        QCOMPARE(w->ValueListEditor1->rowCount(), 15);
        // The customer's captions are not in this sheet: the required rows are chosen from the
        // pick list (F2 opens it; its first entry is the empty one).
        QCOMPARE(w->CurrentMapping().mid(0, 2), (ImportMapping{-1, -1}));
        Press(Qt::Key_F2);
        QVERIFY(qobject_cast<QComboBox *>(Focused()));
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QTRY_COMPARE(Focused(), w->ValueListEditor1);
        Press(Qt::Key_Down);
        Press(Qt::Key_F2);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QTRY_COMPARE(Focused(), w->ValueListEditor1);
        QCOMPARE(w->CurrentMapping().mid(0, 3), (ImportMapping{0, 1, -1}));
        QCOMPARE(w->ValueListEditor1->item(1, 1)->text(), u"产品名称"_s);
        QVERIFY(QFile::remove(book));
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_VERIFY(Idle(w));
        QCOMPARE(home.infos.size(), 1);
        QVERIFY(w->isEnabled());
        QCOMPARE(lines(w->ListView3), QStringList{});
        QVERIFY(PressMnemonic(w->BitBtn4, Qt::Key_C));
        QTRY_VERIFY(!alive);
    }

    // A run of many rows: the bar moves in hundredths of the rows, and the lines of a batch
    // reach the lists in one window step (the window's event loop never runs between two of
    // them), so the lists do not lay out every line again at each line. A window step per row
    // made 3,000 rows take seconds.
    void aLargeRunPostsEachBatchAtOnce()
    {
        TestHome home;
        constexpr int rows = 3000;
        const QString book = home.file(u"many.xlsx"_s);
        const QString written = RunPythonFixture(home.path(), uR"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['产品编号', '产品名称'])
for r in range(int(sys.argv[2])):
    ws.append([None if r % 2 else 'C%d' % r, '产品%d' % r])
ws.append(['C0', '重复'])
wb.save(sys.argv[1])
)"_s, {book, QString::number(rows)});
        QVERIFY2(written.isEmpty(), qPrintable(written));
        auto *w = new TFrm_AA_InputData1;
        QVERIFY(ShowAndSettle(w));
        QPointer<TFrm_AA_InputData1> alive(w);
        home.fileAnswer = book;
        Press(Qt::Key_Space);
        QTRY_COMPARE(w->Box_Sheet->count(), 1);
        QTRY_VERIFY(Idle(w));
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_COMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QTRY_VERIFY(Idle(w));

        int loopPasses = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&loopPasses] { ++loopPasses; });
        ticker.start(0);
        QSet<int> postedAt;
        connect(w->ListView3->model(), &QAbstractItemModel::rowsInserted, w,
                [&] { postedAt.insert(loopPasses); });
        int barMoves = 0;
        connect(w->ProgressBar1, &QProgressBar::valueChanged, w, [&barMoves] { ++barMoves; });
        // The run opens its own connection, counted from here.
        const CommitCount batches;
        QVERIFY(PressMnemonic(w->BitBtn2, Qt::Key_N));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w) && !w->ProgressBar1->isVisible(), 60000);
        QCOMPARE(w->ListView3->count(), rows);
        QCOMPARE(lines(w->ListView2), QStringList{u"导入失败！行(%1)产品编号重复！"_s.arg(rows + 2)});
        QCOMPARE(w->ListView3->item(rows - 1)->text(), u"导入成功！行(%1)"_s.arg(rows + 1));
        // Batches end at 2,500 rows or half a second, so a slow machine makes more of them: the
        // lines reach the lists in no more window steps than the batches committed.
        QVERIFY2(batches.commits() >= 2, qPrintable(QString::number(batches.commits())));
        QVERIFY2(postedAt.size() <= batches.commits(),
                 qPrintable(u"%1 steps, %2 batches"_s.arg(postedAt.size()).arg(batches.commits())));
        QVERIFY2(barMoves <= 105, qPrintable(QString::number(barMoves)));
        QCOMPARE(DataScalar(u"select count(*) from aa_goods"_s).toInt(), rows);
        QVERIFY(PressMnemonic(w->BitBtn4, Qt::Key_C));
        QTRY_VERIFY(!alive);
    }
};

QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
