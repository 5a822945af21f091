// The free income voucher (BillType 0, "收入单") or expense voucher (BillType 1, "开支单"):
// money received or paid for an item of "aa_chargeitem", with no order and no customer. It
// proposes the next number of rule 7 or 8 when it opens, saves one "ac_charge" row through
// SaveChargeVoucher, audits it at once when chosen, and prints with a style of kind 4 or 5.
#pragma once

#include "charges/ChargeEditor.h"

#include <QVariant>

class QLabel;
class TActivityIndicator;

class TFrm_AC_ChargeEdit2 : public TChargeEditor
{
    Q_OBJECT
    Q_PROPERTY(int BillType MEMBER BillType)
    // Openers pass 0, false or their text forms.
    Q_PROPERTY(QVariant ViewOnly READ viewOnlyValue WRITE setViewOnlyValue)
public:
    explicit TFrm_AC_ChargeEdit2(QWidget *parent = nullptr);

    int BillType = 0;   // 0 income, 1 expense
    int ViewOnly = 0;   // not 0: a loaded voucher keeps Save disabled

    QLabel *Label23 = nullptr, *Label30 = nullptr, *Label3 = nullptr, *Label11 = nullptr,
           *Label27 = nullptr, *Label2 = nullptr, *Label28 = nullptr, *Label31 = nullptr,
           *Label32 = nullptr, *Label34 = nullptr;
    QLineEdit *Edit1 = nullptr;    // number
    QLineEdit *EditOP = nullptr;   // biller, read-only
    TDropDownBox *Box_JSKM = nullptr; // item
    TActivityIndicator *AID_Cmmon = nullptr;
    MemTable FDM_Master1;          // the voucher as loaded, or as stored by this window

    ChargeOrderKind kind() const override { return ChargeVoucherKindOf(BillType); }

    // The captions of the kind, the settings, then the opening worker of the mode.
    void FormShow();
    void ApplyChargeEdit2Settings();
    // Add mode: the next number of the rule and the defaults.
    void StartChargeEdit2NewNumber();
    void FillChargeEdit2NewVoucher(ChargeEdit2Load &load);
    // Modify mode: the row ChargeId.
    void StartChargeEdit2Load();
    void FillChargeEdit2Controls(ChargeEdit2Load &load);
    // Mode 2: the focus into the amount box, the caret after its text; others do nothing.
    void FocusAmount(int mode);
    // Save: the right, the method, the amount normalised, the audit question, the worker.
    void BitBtn1Click();
    ChargeSaveSnapshot TakeSaveSnapshot() const;

    QVariant viewOnlyValue() const { return ViewOnly; }
    void setViewOnlyValue(const QVariant &value) { ViewOnly = value.toBool() ? 1 : 0; }

protected:
    QList<EnterLink> EnterLinks() const override;
    QStringList TypedTexts() const override;
    QList<QWidget *> TypedBoxes() const override;
    void ChargeSaveReturned(const ChargeSaveSnapshot &snapshot, const ChargeSaveOutcome &outcome) override;
    void showEvent(QShowEvent *event) override;

private:
    void StartOpeningWorker(void (TFrm_AC_ChargeEdit2::*fill)(ChargeEdit2Load &));

    bool m_shown = false;
    QString m_shownCode; // the number proposed at opening
};
