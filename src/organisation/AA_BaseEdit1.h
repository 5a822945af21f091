// The dictionary item editor: one entry of one kind, added or changed. The opener sets the
// kind's members, the open mode and the host grid before showing it modally.
#pragma once

#include "organisation/MasterDataForms.h"

// Module 001: the rights of the list's commands and of the editor's buttons.
inline const MasterRights DictionaryRights{QStringLiteral("001"), QStringLiteral("系统字典")};

class TFrm_AA_BaseEdit1 : public TMasterDataEdit
{
    Q_OBJECT
public:
    explicit TFrm_AA_BaseEdit1(QWidget *owner = nullptr);

    QString KindCaption;     // decides the type flag and the text limit
    QString FieldLabel;      // caption, name label and message prefix
    QString NameFieldName = QStringLiteral("name");

    QLabel *Label4;
    QLineEdit *Edit1;        // name
    QLineEdit *Edit2;        // code
    QCheckBox *CheckBox2;    // "默认标志"
    QCheckBox *CheckBox1;    // "停用标志"

    void StartDictionarySave() { StartSave(); }
    void LoadDictionaryRecord() { LoadRecord(); }
    void CopySavedDictionaryToGrid() { CopySavedToHost(); }
    void FillDictionaryEditor(int mode);

protected:
    void FillEditor(int mode) override { FillDictionaryEditor(mode); }
    MasterRecord CollectRecord() const override;
    QString EmptyNameText() const override;
    void showEvent(QShowEvent *event) override;
};

// Runs the editor modally for a picker's add button, for the kind named by its caption and
// table, and frees it.
void OpenDictionaryEditor(const EditorRequest &request, const QString &kindCaption,
                          const QString &table, const QString &key, const QString &label);
