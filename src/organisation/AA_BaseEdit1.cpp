/*
 * One editor window for the entries of many dictionaries, told apart by four texts: the kind, the
 * table, its key column and the label. OpenDictionaryEditor sets them after construction and
 * before the request is applied. From then on showEvent takes the limits and captions from them,
 * and CollectRecord puts them into the record beside what the boxes hold.
 */
#include "organisation/AA_BaseEdit1.h"

#include "organisation/Dictionaries.h"
#include "platform/EnterChain.h"

#include "shared/EditorOpeners.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFrm_AA_BaseEdit1::TFrm_AA_BaseEdit1(QWidget *owner)
    : TMasterDataEdit(DictionaryRights, owner)
{
    setObjectName(QStringLiteral("Frm_AA_BaseEdit1"));
    // The operator goes on after the stored name.
    OpenOnCaret(this);
    setFixedSize(347, 163);
    // The label stays empty here because FieldLabel is not known until the constructor has
    // returned; showEvent fills it in.
    Edit1 = MakeEditorBox(this, "Edit1", QString(), 92, 16, 230, 50, &Label4);
    Label4->setObjectName(QStringLiteral("Label4"));
    Edit2 = MakeEditorBox(this, "Edit2", QStringLiteral("助记码："), 92, 48, 230, 50);
    CheckBox2 = MakeEditorCheckBox(this, "CheckBox2", QStringLiteral("默认标志"), 92, 80);
    CheckBox1 = MakeEditorCheckBox(this, "CheckBox1", QStringLiteral("停用标志"), 200, 80);
    PlaceButtons(120);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, CheckBox2);
    setTabOrder(CheckBox2, CheckBox1);
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    SetEntryChain({Edit1, Edit2}, Edit1, Edit2);
}

void TFrm_AA_BaseEdit1::showEvent(QShowEvent *event)
{
    // Not again when restored after a minimise: a length limit sets a box's text anew, which
    // would take its caret, selection and undo.
    if (!event->spontaneous()) {
        // The limit depends on the kind of dictionary. A text already in a box that is longer gets
        // cut to it by setMaxLength.
        const int limit = DictionaryTextLimit(KindCaption);
        Edit1->setMaxLength(limit);
        Edit2->setMaxLength(limit);
        Label4->setText(FieldLabel + QStringLiteral("："));
        setWindowTitle(FieldLabel);
    }
    TMasterDataEdit::showEvent(event);
}

void TFrm_AA_BaseEdit1::FillDictionaryEditor(int mode)
{
    // Only mode 1 with a current row loads an entry; otherwise both boxes are emptied and both
    // flags cleared. The && in the lines below also keeps the flags from being read without a row.
    const bool fill = mode == 1 && FDM_Edit1.currentRow() >= 0;
    Edit1->setText(fill ? FDM_Edit1.asString(QStringLiteral("name")) : QString());
    Edit2->setText(fill ? FDM_Edit1.asString(QStringLiteral("namecode")) : QString());
    CheckBox2->setChecked(fill && FDM_Edit1.asInt(QStringLiteral("defaultflag")) == 1);
    CheckBox1->setChecked(fill && FDM_Edit1.asInt(QStringLiteral("useflag")) == 1);
}

MasterRecord TFrm_AA_BaseEdit1::CollectRecord() const
{
    DictionaryEntry e;
    e.kindCaption = KindCaption;
    e.table = TableName;
    e.key = KeyFieldName;
    e.label = FieldLabel;
    e.nameField = NameFieldName;
    e.name = Edit1->text();
    e.code = Edit2->text();
    e.isDefault = CheckBox2->isChecked();
    e.stopped = CheckBox1->isChecked();
    return DictionaryRecord(e);
}

QString TFrm_AA_BaseEdit1::EmptyNameText() const
{
    return FieldLabel + QStringLiteral("不能为空，请重新输入！");
}

void OpenDictionaryEditor(const EditorRequest &request, const QString &kindCaption,
                          const QString &table, const QString &key, const QString &label)
{
    // The four texts must be in place before ApplyRequest and exec, which work on the finished
    // editor. exec returns once the window is closed, and the delete then frees it at once instead
    // of leaving it to its parent.
    auto *editor = new TFrm_AA_BaseEdit1(request.parent);
    editor->KindCaption = kindCaption;
    editor->TableName = table;
    editor->KeyFieldName = key;
    editor->FieldLabel = label;
    editor->ApplyRequest(request);
    editor->exec();
    delete editor;
}
