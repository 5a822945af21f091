// The receipt against one audited sales order (BillKind 0, "业务收款") or the payment against
// one audited outsourcing order (BillKind 1, "外协付款"): the order's figures read-only, its
// open balance proposed as the amount, one "ac_charge" row saved and, when chosen, audited at
// once, and printed with a style of kind 2 or 3.
#pragma once

#include "charges/ChargeEditor.h"

class QLabel;

class TFrm_AC_ChargeEdit1 : public TChargeEditor
{
    Q_OBJECT
    Q_PROPERTY(int BillId MEMBER BillId)
    Q_PROPERTY(int BillKind MEMBER BillKind)
public:
    explicit TFrm_AC_ChargeEdit1(QWidget *parent = nullptr);

    int BillId = 0;       // saleid or outid
    int BillKind = 0;     // 0 receipt, 1 payment
    int CompanyId = 0;    // the loaded order's
    QString ChargeItemName;

    QLabel *Label7 = nullptr, *Label9 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
           *Label13 = nullptr, *Label15 = nullptr, *Label19 = nullptr, *Label20 = nullptr,
           *Label21 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr,
           *Label27 = nullptr, *Label2 = nullptr, *Label28 = nullptr, *Label29 = nullptr,
           *Label31 = nullptr, *Label32 = nullptr, *Label34 = nullptr;
    QLineEdit *Edit8 = nullptr, *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr,
              *Edit6 = nullptr, *Edit7 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr,
              *Edit11 = nullptr, *Edit12 = nullptr;
    QPlainTextEdit *RichEdit1 = nullptr;
    MemTable FDM_Master1;  // the order
    MemTable FDM_Master2;  // modify mode: the row

    ChargeOrderKind kind() const override { return ChargeOrderKindOf(BillKind); }

    // The captions of the kind, then the load worker.
    void FormShow();
    void StartChargeEdit1Load();
    void FillChargeEdit1Controls(ChargeEdit1Load &load);
    // Save: the checks in their order, the audit question, the save worker.
    void BitBtn1Click();
    ChargeSaveSnapshot TakeSaveSnapshot() const;

protected:
    QList<EnterLink> EnterLinks() const override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

// Registers the modal openers "TFrm_AC_ChargeEdit1" and "TFrm_AC_ChargeEdit2".
void RegisterChargeOpeners();
