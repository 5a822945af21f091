/*
 * Runs an action over chosen rows of a list, collects a line of text for each refusal or
 * exception, and shows such text in a small modal dialog. RunBatchOnRows builds the text with CR
 * LF line ends; ShowFailedRecords turns them into plain line feeds for the memo. The two do not
 * call each other: the caller passes the text on.
 */
#include "shared/Clt_ShowBillInfo.h"

#include "shared/ErrorLog.h"
#include "shared/UserAbort.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

TFrm_Clt_ShowBillInfo::TFrm_Clt_ShowBillInfo(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm_Clt_ShowBillInfo"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(444, 288);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);

    auto label = [this](const char *name, const QString &text, int left, int top) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->move(left, top);
        return l;
    };
    Label3 = label("Label3", QStringLiteral("以下为"), 10, 9);
    Label1 = label("Label1", QStringLiteral("失败"), 47, 9);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);
    Label2 = label("Label2", QStringLiteral("的记录："), 74, 10);
    // No layout sizes these labels, so each is fitted to its text, after the bold font is set
    // because that widens Label1.
    for (QLabel *l : {Label3, Label1, Label2})
        l->adjustSize();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(10, 32, 425, 201);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    BitBtn3 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(335, 249, 100, 30);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // Esc closes it through QDialog's own key handling.
}

void TFrm_Clt_ShowBillInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored after a minimise: the focus stays where the operator left it.
    if (event->spontaneous())
        return;
    BitBtn3->setFocus();
}

void ShowFailedRecords(QWidget *list, const QString &failureText)
{
    // exec() runs an event loop in which the owner can be destroyed, and its child dialog with it.
    // The QPointer then turns null and the delete below does nothing.
    QPointer<TFrm_Clt_ShowBillInfo> dialog = new TFrm_Clt_ShowBillInfo(list);
    // Each line of the text ends with CR LF; the memo shows one line per line.
    QString text = failureText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    dialog->Memo1->setPlainText(text);
    dialog->exec();
    delete dialog.data(); // already gone when the list was freed meanwhile
}

// Rows are taken by value, so the sort leaves the caller's list alone. Positions 1, 4 and 2 run as
// 4, 2, 1, and the lines come out in that order; a refusal at position 1 is reported as row 2.
QString RunBatchOnRows(QList<int> rows, const std::function<QString(int row)> &action,
                       const BatchLineTexts &texts)
{
    // Last to first, so that rows the action removes do not move the rows still to come.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QString lines;
    auto failed = [&lines, &texts](const QString &message) {
        lines += texts.failurePrefix + message + QStringLiteral("！\r\n");
    };
    for (int row : rows) {
        try {
            const QString message = action(row);
            if (!message.isEmpty() && message != QLatin1String("no"))
                lines += texts.rowPrefix + QString::number(row + 1) + QStringLiteral("：")
                         + message + QStringLiteral("\r\n");
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            if (!IsUserAbort(e))
                WriteErrorLog(ErrorCode::Worker, message);
            failed(message);
            // Rows with lower positions are not tried any more; what the action did to the earlier
            // ones stays.
            break;
        } catch (...) {
            // Catches what is not derived from std::exception; it carries no readable message, so
            // a fixed text is logged and reported.
            WriteErrorLog(ErrorCode::Worker, QStringLiteral("未知异常"));
            failed(QStringLiteral("未知异常"));
            break;
        }
    }
    return lines;
}
