// The small editor "分类资料" of one category of a category tree: its name and its code. The
// tree manager opens it to add a category beside or under the selected one or to edit the
// selected one, and reloads its tree when the editor saved.
#pragma once

#include "organisation/CategoryNodes.h"
#include "shared/UnsavedWork.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

inline const QString CategoryChangedQuestionText = QStringLiteral("当前数据已更改，是否保存？");

class TFrm_Clt_TreeEdit1 : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
public:
    explicit TFrm_Clt_TreeEdit1(QWidget *owner = nullptr);

    int NodeMode = 0;    // 0 beside the selected category, 1 under it, 2 edit it
    int NodeId = 0;      // the edited category (mode 2)
    int ParentId = -1;   // the parent, -1 at the top
    QString TableName;
    QString KeyFieldName;
    int Saved = 0;       // 1 once an insert or update succeeded
    int SavedId = -1;    // the category saved last, -1 before any

    // The boxes as they stood when shown or last saved, to find unsaved changes.
    QString OriginalName;
    QString OriginalCode;
    int Cancelled = 0;   // set by "取消退出(&C)"

    QLineEdit *Edit1;      // name
    QLineEdit *Edit2;      // code
    QLabel *Label1;        // "名称："
    QLabel *Label2;        // "编号："
    QLabel *Label3;        // the note beside the code
    QPushButton *BitBtn1;  // "保存新增(&S)"
    QPushButton *BitBtn2;  // "保存退出(&A)"
    QPushButton *BitBtn3;  // "取消退出(&C)"

    // Validates and saves the boxes: an insert in modes 0 and 1, an update in mode 2. True on
    // success and when an edit changed nothing; a refusal has been shown.
    bool SaveCategoryNode();
    // Typed work that is not saved: a box differs from what it held when shown or last
    // saved, while the save button of the mode could store it, and 取消退出 was not pressed.
    bool HoldsUnsavedWork() const override;
    // Whether the editor may close: typed work asks CategoryChangedQuestionText (是 saves and
    // closes when the save succeeded, 否 closes, 取消 keeps the editor).
    bool QueryCloseEditor();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Esc, the close box and every other way of closing pass the close check; 取消退出 passes
    // it without the question.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusFirstEnabledButton();
    bool m_shown = false;
};
