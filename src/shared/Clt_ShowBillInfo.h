// The dialog that lists the rows a batch action failed on, and the batch runner that
// collects those rows.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrm_Clt_ShowBillInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_ShowBillInfo(QWidget *owner = nullptr);

    QLabel *Label3;       // "以下为"
    QLabel *Label1;       // "失败"
    QLabel *Label2;       // "的记录："
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn3; // "退出(&C)"

protected:
    void showEvent(QShowEvent *event) override;
};

// The ShowFailedRecords step of a list (window thread): the failure text in the dialog,
// shown modally with the list as owner, then freed.
void ShowFailedRecords(QWidget *list, const QString &failureText);

// The lines a batch writes: a refused row is rowPrefix + "<position+1>：<message>", an
// exception failurePrefix + "<message>！"; every line ends with "\r\n".
struct BatchLineTexts
{
    QString rowPrefix;
    QString failurePrefix;
};
// Deletes and state changes: "序号2：…", "操作失败：…！".
inline const BatchLineTexts BatchDeleteLines{QStringLiteral("序号"), QStringLiteral("操作失败：")};
// Batch updates: "序号：2：…", "更新失败：…！".
inline const BatchLineTexts BatchUpdateLines{QStringLiteral("序号："), QStringLiteral("更新失败：")};

// Runs a batch action over the ticked rows, last to first. rows: positions of the ticked
// rows in the grid view (0 = first row); action(row) answers "" (or "no") when the row went
// through, otherwise the message why it was refused. A refusal adds its line and the batch
// goes on; an exception adds its line (logged, unless it is the operator-message abort) and
// ends the batch. Returns the collected lines; empty when every row went through.
QString RunBatchOnRows(QList<int> rows, const std::function<QString(int row)> &action,
                       const BatchLineTexts &texts = BatchDeleteLines);
