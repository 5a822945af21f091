// The dialog "批量更新" in which the operator picks the one value a batch update of the ticked
// rows of the customer, supplier or product list writes: a dictionary entry or one of the
// fixed choices (stopped flags, price rule, outsourcing flag). The list checks its own right,
// opens it, and runs the update itself:
//
//   TFrm_AA_PatchEdit1 dialog(this);
//   dialog.PatchMode = 3;   // brands
//   dialog.exec();
//   if (dialog.Picked) { dialog.PickedId, dialog.PickedText, dialog.PatchColumn ... }
#pragma once

#include "platform/grid/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QLabel;
class QPushButton;

// What one mode offers. Dictionary modes name the table, its key and the column of the
// updated table that takes the name; fixed modes list their items with their values.
struct PatchModeInfo {
    int mode = 0;
    QString prompt;
    QString table;        // dictionary modes
    QString key;
    QString column;
    QList<QPair<QString, int>> items;   // fixed modes, in list order
    int preselected = 0;                // fixed modes: position of the item selected first
    bool isDictionary() const { return !table.isEmpty(); }
};

// Modes 0 to 6 and 8 (dictionaries), -10 to -13 (fixed); null for any other.
const PatchModeInfo *FindPatchMode(int mode);

// The entries a dictionary mode offers: name and key of the rows in use, by name. Any thread;
// false when the select failed (it has been logged).
bool LoadPatchEntries(MemTable *target, const PatchModeInfo &info);

class TFrm_AA_PatchEdit1 : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int PatchMode MEMBER PatchMode)
public:
    explicit TFrm_AA_PatchEdit1(QWidget *owner = nullptr);

    int PatchMode = 0;      // set by the opener before it shows the dialog
    bool Picked = false;    // true when "确定(&O)" closed it with a value
    int PickedId = 0;       // the value of the chosen item (0 for the empty dictionary entry)
    QString PickedText;
    QString PatchColumn;    // dictionary modes: the column that takes the name
    QString TableName;      // dictionary modes: the dictionary and its key
    QString KeyFieldName;

    MemTable FDM_Master1{QStringLiteral("FDM_Master1")};
    QLabel *Label4;
    QComboBox *BoxGoodsFlag;
    QPushButton *BitBtn2;   // "确定(&O)"
    QPushButton *BitBtn3;   // "取消(&C)"

    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StartLoad(const PatchModeInfo &info);
    bool m_shown = false;
};
