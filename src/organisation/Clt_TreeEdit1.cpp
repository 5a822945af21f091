/*
 * Edits the name and code of one category and writes them as an insert or an update. The opener
 * sets NodeMode, the ids, the table and the boxes first; the first showEvent then takes the
 * starting texts, against which HoldsUnsavedWork measures later changes. The save buttons go
 * through SaveCategoryNode, while closing goes through reject and QueryCloseEditor, which may call
 * the same save. Saved and SavedId tell the opener what was stored, whichever way the dialog was
 * closed.
 */
#include "organisation/Clt_TreeEdit1.h"

#include "platform/EnterChain.h"
#include "platform/Prompts.h"
#include "shared/DataAccess.h"
#include "shared/TextHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrm_Clt_TreeEdit1::TFrm_Clt_TreeEdit1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_Clt_TreeEdit1"));
    setWindowTitle(QStringLiteral("分类资料"));
    setFont(MasterWindowFont());
    setFixedSize(420, 150);

    Edit1 = MakeEditorBox(this, "Edit1", QStringLiteral("名称："), 100, 24, 290, 50, &Label1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    Edit2 = MakeEditorBox(this, "Edit2", QStringLiteral("编号："), 100, 56, 120, 50, &Label2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("(新增时留空，系统自动编号)"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: gray;"));
    Label3->setGeometry(226, 56, 190, 22);

    auto button = [this](const char *name, const QString &text, int x) {
        QPushButton *b = MakeEditorButton(this, name, text);
        b->setGeometry(x, 104, 100, 30);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("保存新增(&S)"), 84);
    BitBtn2 = button("BitBtn2", QStringLiteral("保存退出(&A)"), 192);
    BitBtn3 = button("BitBtn3", QStringLiteral("取消退出(&C)"), 300);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_TreeEdit1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Clt_TreeEdit1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_Clt_TreeEdit1::BitBtn3Click);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
}

void TFrm_Clt_TreeEdit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again gets another showEvent; taking the originals anew would make
    // text typed in an edit count as saved.
    if (m_shown)
        return;
    m_shown = true;
    const MasterRights rights = CategoryRights(TableName);
    BitBtn1->setEnabled(HasRight(rights.add()));
    BitBtn2->setEnabled(HasRight(rights.change()));
    // For a new category the originals are empty, so anything typed counts as unsaved; for an edit
    // they are the texts the opener put in.
    OriginalName = NodeMode == 2 ? Edit1->text() : QString();
    OriginalCode = NodeMode == 2 ? Edit2->text() : QString();
    Cancelled = 0;
    // The name, selected: what is typed replaces it.
    EnterAsTab(Edit1);
}

bool TFrm_Clt_TreeEdit1::eventFilter(QObject *watched, QEvent *event)
{
    // Enter walks from the name to the code and on to a button. Returning true uses the key up, so
    // the dialog does not also press its default button.
    if (IsPlainEnterKey(event)) {
        if (watched == Edit1) {
            EnterAsTab(Edit2);
            return true;
        }
        if (watched == Edit2) {
            FocusFirstEnabledButton();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Clt_TreeEdit1::FocusFirstEnabledButton()
{
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        if (b->isEnabled()) {
            b->setFocus();
            return;
        }
    }
}

bool TFrm_Clt_TreeEdit1::SaveCategoryNode()
{
    const QString name = Edit1->text(), code = Edit2->text();
    if (name.isEmpty()) {
        ShowInfoBox(CategoryNameEmptyText, this, Edit1);
        return false;
    }
    QString answer;
    int savedId = NodeId;
    // Modes 0 and 1 insert alike: the opener has already expressed the difference in ParentId.
    if (NodeMode != 2) {
        const CategoryInsert insert = BuildCategoryInsert(name, code, ParentId, KeyFieldName);
        answer = InsertCategoryNode(TableName, insert.values, insert.duplicateCondition,
                                    KeyFieldName, ParentId, insert.code, &savedId);
    } else {
        const CategoryUpdate update =
            BuildCategoryUpdate(name, code, OriginalName, OriginalCode, KeyFieldName, NodeId);
        // Nothing to write counts as success, so 保存退出 closes; Saved stays as it was, which gives
        // the opener no reason to reload.
        if (!update.changed)
            return true;
        const QString row = KeyFieldName + QLatin1Char('=') + QString::number(NodeId);
        answer = UpdateRecord(0, nullptr, TableName, update.setList, row,
                              update.duplicateCondition, row, QString(), KeyFieldName, QString());
    }
    // A code already in use, reported by either path, sends the keyboard to the code box, any
    // other refusal or failure to the name. The originals are left alone, so the text still counts
    // as unsaved.
    if (!answer.isEmpty()) {
        // Everything typed stays; the keyboard goes to the box to put right.
        ShowInfoBox(answer, this);
        (answer == CategoryCodeTakenText || answer == RecordExistsText ? Edit2 : Edit1)->setFocus();
        return false;
    }
    // With the originals moved along, the code left in its box is no unsaved work. If it was
    // empty, the next insert is numbered automatically again; a typed one such as A1 is refused as
    // a duplicate until it is changed.
    if (NodeMode != 2) {
        // Ready for the next category; the code stays for the operator to change.
        Edit1->clear();
        OriginalName.clear();
        OriginalCode = Edit2->text();
    } else {
        OriginalName = name;
        OriginalCode = code;
    }
    Edit1->setFocus();
    Saved = 1;
    SavedId = savedId;
    return true;
}

bool TFrm_Clt_TreeEdit1::HoldsUnsavedWork() const
{
    // A box changed while the button of the mode could store it: 保存新增 for a new category
    // beside the selected one, 保存退出 under it or for an edit.
    const QPushButton *save = NodeMode == 0 ? BitBtn1 : BitBtn2;
    return !Cancelled && (Edit1->text() != OriginalName || Edit2->text() != OriginalCode)
           && save->isEnabled();
}

bool TFrm_Clt_TreeEdit1::QueryCloseEditor()
{
    if (!HoldsUnsavedWork())
        return true;
    switch (Prompts::ask(this, CategoryChangedQuestionText, Prompts::QuestionButtons::YesNoCancel)) {
    case Prompts::Answer::Yes:
        // A refused save keeps the editor open: with only a code typed for a new category, 是 shows
        // the empty-name message and the dialog stays.
        return SaveCategoryNode();
    case Prompts::Answer::No:
        return true;
    case Prompts::Answer::Cancel:
        break;
    }
    return false;
}

void TFrm_Clt_TreeEdit1::reject()
{
    if (QueryCloseEditor())
        QDialog::reject();
}

void TFrm_Clt_TreeEdit1::BitBtn1Click()
{
    SaveCategoryNode();
}

void TFrm_Clt_TreeEdit1::BitBtn2Click()
{
    // accept() does not pass through reject(), so no question follows a save that has just
    // succeeded.
    if (SaveCategoryNode())
        QDialog::accept();
}

void TFrm_Clt_TreeEdit1::BitBtn3Click()
{
    // Given up on purpose: closes without the question.
    Cancelled = 1;
    reject();
}
