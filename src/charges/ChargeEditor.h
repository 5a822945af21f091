// The modal editor of one charge row that the receipt or payment against an order and the
// voucher editor are made of: the boxes both have, their pickers, the Enter chain, the wait
// step, the save worker with the audit after it, the print box and Print. A derived editor
// adds its own boxes and layout, its load, its checks and the snapshot its builder reads.
//
// Openers find the editor in the modal opener registry and set OpenMode, ChargeId and the
// derived members as properties before the modal run, then read "Saved".
#pragma once

#include "charges/ChargeSave.h"
#include "documents/BillBoxes.h"
#include "platform/grid/MemTable.h"
#include "shared/UnsavedWork.h"
#include "platform/EnterChain.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDropDownBox;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;

inline const QString ChargePickerHint = QStringLiteral("下拉选择");

class TChargeEditor : public QDialog, public UnsavedWorkHolder
{
    Q_OBJECT
    Q_PROPERTY(int OpenMode MEMBER OpenMode)
    Q_PROPERTY(int ChargeId MEMBER ChargeId)
    Q_PROPERTY(bool Saved MEMBER Saved)
    Q_PROPERTY(int AuditAfterSave MEMBER AuditAfterSave)
public:
    explicit TChargeEditor(QWidget *parent = nullptr);
    ~TChargeEditor() override;

    int OpenMode = 0;        // 0 add, 1 modify the row ChargeId
    int ChargeId = 0;
    bool Saved = false;
    int AuditAfterSave = 0;  // 1 when the operator chose to audit at saving

    // ---- the boxes of every charge editor ----
    QLineEdit *Edit13 = nullptr;          // amount
    TDropDownBox *Box_SKR = nullptr;      // staff member (two-column picker)
    TDropDownBox *Box_SKFS = nullptr;     // payment method
    QDateEdit *DateTimePicker1 = nullptr;
    TDropDownBox *Box_Invoice = nullptr;  // invoice kind
    QLineEdit *Edit14 = nullptr;          // invoice number
    QPlainTextEdit *cxRichEdit1 = nullptr; // remark, at most 255 characters
    QLabel *Label35 = nullptr;            // "打印样式："
    QComboBox *BoxPrintStyle = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    QWidget *PL_OneQuery = nullptr;
    QWidget *PL_TwoQuery = nullptr;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1 = nullptr;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1 = nullptr;
    MemTable FDM_PrintFile;               // printcfgid and stylename of the print box

    // The staff picker's condition ("sk_flag=1" or "fk_flag=1").
    QString StaffCondition = QStringLiteral("sk_flag=1");

    // Shows or hides the wait window over this window; hiding with mode 1 then puts the focus
    // into the amount box with its text selected.
    void ShowWait(bool show, const QString &text, int mode);
    // The focus into the amount box with its text selected, unless the window is locked.
    void FocusAmountBox();
    void ShowSaveMessage(const QString &text);
    // After a save: Save off, Print on; the window stays open, its boxes read-only.
    void ShowSavedState();
    // The print box from the styles loaded (default styles first), the first one chosen.
    void FillPrintStyles(MemTable &styles);
    int SelectedPrintStyleId() const;
    // Prints the row with the chosen style; nothing without one.
    void PrintCharge();
    // The remark box's text, cut to its length.
    QString RemarkText() const;

    // The kind of document the editor holds: its captions, rights, rule and print kind.
    virtual ChargeOrderKind kind() const = 0;
    // Print (BitBtn2Click): the right, then the print of the row.
    void BitBtn2Click();

    // Typed work that is not saved: a box the operator types into differs from what the window
    // was filled with or last stored (also when the audit after it was refused; the amount by
    // its number), while Save could store it (not while loading or saving).
    bool HasUnsavedWork() const;
    bool HoldsUnsavedWork() const override { return HasUnsavedWork(); }
    // Esc, the close button and "退出(&C)": unsaved work asks DiscardUnsavedText first; the
    // default answer keeps the window.
    void reject() override;

protected:
    // A read-only picker box with the hint; Down opens it.
    static TDropDownBox *MakePickerBox(QWidget *owner, const char *name);
    // A caption, right-aligned before its box.
    QLabel *MakeCaption(const char *name, const QString &text);
    // A caption and its box in the grid of caption-and-box columns.
    static void AddCaptioned(QGridLayout *grid, QLabel *caption, QWidget *box, int row, int column, int span = 1);
    // The boxes over the bottom bar: print style, Save, Print, Exit.
    void LayOutEditor(QGridLayout *boxes);
    // Right "audit" held and the question answered yes: AuditAfterSave 1, else 0.
    void AskAuditAfterSave();
    // The Enter chain of the derived editor, as a table.
    virtual QList<EnterLink> EnterLinks() const = 0;
    // Installs the chain's filter; call when the derived boxes are made.
    void InstallEnterChain();
    // Asks about the audit, then runs the builder on the snapshot taken before the question
    // and the audit behind the wait window, then FinishChargeSave.
    void StartChargeSave(ChargeSaver saver, const ChargeSaveSnapshot &snapshot);
    // From the question of a save until its result shows: a second Save does nothing.
    bool SaveUnderWay() const { return m_saving; }
    void FinishChargeSave(const ChargeSaveOutcome &outcome, const ChargeSaveSnapshot &snapshot);
    // Every save's return, before its result shows (a new row is stored when the snapshot was
    // of add mode and the outcome has a key, also when the audit after it failed).
    virtual void ChargeSaveReturned(const ChargeSaveSnapshot &snapshot, const ChargeSaveOutcome &outcome);
    // What every snapshot holds of the common boxes.
    ChargeSaveSnapshot CommonSnapshot() const;
    // The texts of the boxes the operator types into; a derived editor adds its own.
    virtual QStringList TypedTexts() const;
    // Those boxes themselves. While Save is off they take no typing and drop no picker down:
    // nothing typed there could be stored (a stored or audited row, a void order, view only).
    virtual QList<QWidget *> TypedBoxes() const;
    // The boxes hold what was loaded or stored: the measure of unsaved work from now on.
    void TakeFilledTexts();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InstallPickers();
    // The typed boxes read-only exactly while Save is off (the wait's lock aside).
    void FollowSaveButton();
    bool m_saving = false;
    TypedBoxesLock m_boxesLock;
    std::optional<QStringList> m_filledTexts;   // none until the window is filled
};
