/*
 * Checks how a batch over list rows turns refusals and exceptions into message lines, and how
 * those lines reach the user. The table-driven test calls RunBatchOnRows directly with scripted
 * answers and compares the visiting order, the returned text and the error log. The two dialog
 * tests pass such text to ShowFailedRecords, which returns only after the dialog is closed, so a
 * zero-delay timer queued beforehand inspects the dialog and closes it from inside. The last test
 * runs that path from a worker, behind the wait window.
 */
#include "TestSupport.h"

#include "platform/Prompts.h"
#include "shared/Clt_ShowBillInfo.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/WaitLoading1.h"
#include "shared/Workers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestFailedRecords : public QObject
{
    Q_OBJECT
private slots:
    // answers[position]: "" the row goes through, "THROW" it raises, anything else refuses it.
    void batchLines_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QList<int>>("visited");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("update");   // the batch update's line texts

        // Rows are visited from the highest position down, so position 3 is reported before
        // position 1, and a line shows the position plus one: position 3 becomes 序号4.
        QTest::newRow("rows 2 and 4 refused")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"", "该单据已审核！", "", "该单据已作废！", ""}
            << QList<int>{4, 3, 2, 1, 0}
            << QStringLiteral("序号4：该单据已作废！\r\n序号2：该单据已审核！\r\n") << false << false;
        QTest::newRow("all go through")
            << QList<int>{0, 1, 2} << QStringList{"", "no", ""} << QList<int>{2, 1, 0} << QString() << false << false;
        // Position 4 is refused and 3 passes, then 2 raises. Positions 1 and 0 are not visited,
        // the line already gathered is kept and the exception's text is added as the last line.
        QTest::newRow("exception on the third row ends the batch")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"", "", "THROW", "", "已引用"}
            << QList<int>{4, 3, 2}
            << QStringLiteral("序号5：已引用\r\n操作失败：database is locked！\r\n") << true << false;
        // BatchUpdateLines words both kinds of line differently: 序号：4： in place of 序号4：, and 更新失败
        // in place of 操作失败.
        QTest::newRow("update: a refusal, then an exception")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"", "", "THROW", "保存失败！该资料不存在！", ""}
            << QList<int>{4, 3, 2}
            << QStringLiteral("序号：4：保存失败！该资料不存在！\r\n更新失败：database is locked！\r\n") << true << true;
        // Ticked 3, 0, 7 are visited as 7, 3, 0. The answers are looked up by row position, not by
        // place in the ticked list, so eight entries are needed to reach row 7.
        QTest::newRow("ticked rows given in any order")
            << QList<int>{3, 0, 7} << QStringList{"a", "", "", "", "", "", "", "b"}
            << QList<int>{7, 3, 0} << QStringLiteral("序号8：b\r\n序号1：a\r\n") << false << false;
        QTest::newRow("nothing ticked") << QList<int>{} << QStringList{} << QList<int>{} << QString() << false << false;
    }

    void batchLines()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, visited);
        QFETCH(QString, lines);
        QFETCH(bool, logged);
        QFETCH(bool, update);
        TestHome home(false);

        QList<int> seen;
        const QString result = RunBatchOnRows(ticked, [&](int row) {
            seen << row;
            if (answers.at(row) == QLatin1String("THROW"))
                throw std::runtime_error("database is locked");
            return answers.at(row);
        }, update ? BatchUpdateLines : BatchDeleteLines);
        QCOMPARE(seen, visited);
        QCOMPARE(result, lines);
        // Refusals are reported in the text only. The exception alone adds a record to today's
        // log, and it adds one however many lines were gathered.
        const QStringList records = ReadErrorLogRecords(ErrorLogFilePath(Prompts::today()));
        QCOMPARE(records.size(), logged ? 1 : 0);
    }

    void dialogShowsLinesAndEscCloses()
    {
        TestHome home(false);
        QWidget list;
        QStringList memoLines;
        QString caption, heading;
        bool readOnly = false, focusOnExit = false;
        // This has to be queued before ShowFailedRecords, which blocks. The values are copied out
        // to locals because the dialog no longer exists when the checks below run.
        QTimer::singleShot(0, &list, [&] {
            auto *dialog = list.findChild<TFrm_Clt_ShowBillInfo *>();
            QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
            caption = dialog->windowTitle();
            heading = dialog->Label3->text() + dialog->Label1->text() + dialog->Label2->text();
            memoLines = dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
            readOnly = dialog->Memo1->isReadOnly();
            focusOnExit = dialog->focusWidget() == dialog->BitBtn3;
            QCOMPARE(dialog->BitBtn3->text(), QStringLiteral("退出(&C)"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        ShowFailedRecords(&list, QStringLiteral("序号4：该单据已作废！\r\n序号2：该单据已审核！\r\n"));
        QCOMPARE(caption, QStringLiteral("提示"));
        QCOMPARE(heading, QStringLiteral("以下为失败的记录："));
        // The text ended in a line break, yet the memo holds exactly two lines, with no empty
        // third one.
        QCOMPARE(memoLines, (QStringList{"序号4：该单据已作废！", "序号2：该单据已审核！"}));
        QVERIFY(readOnly);
        QVERIFY(focusOnExit);
        QVERIFY(list.findChildren<TFrm_Clt_ShowBillInfo *>().isEmpty()); // freed after the run
    }

    // The order of a batch worker: the failed rows show once the list is usable again.
    void batchWorkerShowsFailuresAfterWait()
    {
        TestHome home(false);
        QWidget list;
        list.show();
        bool usableWhenShown = false;
        QString shownText;
        // The failed text is filled behind the wait window and read only after WorkBehindWait has
        // returned. Showing the dialog within that call would put it over a list that is still
        // disabled.
        RunWorker(&list, [&] {
            QString failed;
            WorkBehindWait(WaitTextDeleting, [&] {
                // Row 1 is refused and row 0 passes, so the text holds the single line for 序号2.
                failed = RunBatchOnRows({0, 1}, [](int row) {
                    return row == 1 ? QStringLiteral("该客户/外协已被业务单据引用，不能删除！") : QString();
                });
            });
            if (!failed.isEmpty())
                SyncStep([&] {
                    QTimer::singleShot(0, &list, [&] {
                        auto *dialog = list.findChild<TFrm_Clt_ShowBillInfo *>();
                        QVERIFY(dialog);
                        usableWhenShown = list.isEnabled() && !SharedWaitWindow()->isVisible();
                        shownText = dialog->Memo1->toPlainText();
                        dialog->BitBtn3->click();
                    });
                    ShowFailedRecords(&list, failed);
                });
        });
        // The worker's lambdas hold references to this function's locals, so the worker must have
        // ended before they are read or go out of scope.
        QVERIFY(WaitForAllWorkers(10000));
        QVERIFY(usableWhenShown);
        QCOMPARE(shownText, QStringLiteral("序号2：该客户/外协已被业务单据引用，不能删除！"));
    }
};

QTEST_MAIN(TestFailedRecords)
#include "tst_failedrecords.moc"
