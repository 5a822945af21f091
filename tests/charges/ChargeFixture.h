// What the charge editors' tests share: the operator and the defaults a charge editor reads,
// and the report output captured instead of printed.
#pragma once

#include "KeyboardKit.h"
#include "platform/report/ReportOutput.h"
#include "shared/KVZ63Clt.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>

// An administrator, the default method, staff and invoice kind, the currency mark, no
// negative amounts, the number and date boxes locked, printing without a preview.
inline void SetChargeDefaults()
{
    using namespace Qt::StringLiterals;
    CurOperatorName = u"王开单"_s;
    CurRole = AdminRoleText;
    CurRights.clear();
    DefaultChargeType = u"现金"_s;
    DefaultReceiver = u"张收款"_s;
    DefaultPayer = u"李付款"_s;
    DefaultInvoiceType = u"普通发票"_s;
    AmountUnit = u"¥"_s;
    AllowNegativeAmount = false;
    AllowEditBillCode = false;
    AllowEditBillDate = false;
    PreviewBeforePrint = false;
}

// The kinds of report output asked for while it lives.
struct CapturedOutputs
{
    QList<ReportOutputKind> kinds;
    CapturedOutputs()
    {
        ReportOutput::hooks().output = [this](const ReportOutputRequest &r) {
            kinds.append(r.kind);
            return true;
        };
    }
    ~CapturedOutputs() { ReportOutput::resetHooks(); }
};

// How the operator comes into the amount box: where the window puts the focus when it opens,
// by Tab from the box before it, by Shift+Tab from the box after it, by Enter from the box
// before it.
enum class AmountEntry { Opening, Tab, Backtab, Enter };
Q_DECLARE_METATYPE(AmountEntry)

// Comes into the amount box that way; before and after are the boxes around it.
inline void EnterAmountBox(QLineEdit *amount, QWidget *before, QWidget *after, AmountEntry entry)
{
    if (entry != AmountEntry::Opening) {
        QWidget *from = entry == AmountEntry::Backtab ? after : before;
        from->setFocus();
        QTRY_COMPARE(Focused(), from);
        if (entry == AmountEntry::Tab)
            Press(Qt::Key_Tab);
        else if (entry == AmountEntry::Backtab)
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
        else
            Press(Qt::Key_Return);
    }
    QTRY_COMPARE(Focused(), static_cast<QWidget *>(amount));
}

// The cases of EnterAmountBox as test rows: name and entry.
inline const QList<std::pair<const char *, AmountEntry>> &AmountEntries()
{
    static const QList<std::pair<const char *, AmountEntry>> entries = {
        {"at opening", AmountEntry::Opening}, {"by Tab", AmountEntry::Tab},
        {"by Shift+Tab", AmountEntry::Backtab}, {"by Enter", AmountEntry::Enter}};
    return entries;
}

// What a box shows, as one text.
inline QString BoxText(const QWidget *box)
{
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->text();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(box))
        return text->toPlainText();
    return QString();
}

// Reaches each box in turn by Tab, as the operator does, and presses 5, F4 and Up in it;
// answers the object names of the boxes that took a key (their text changed or a drop-down
// opened, which Esc then closes), and of any box Tab never reached.
inline QStringList BoxesTakingKeys(const QList<QWidget *> &boxes)
{
    QStringList taking;
    if (boxes.isEmpty())
        return taking;
    boxes.first()->setFocus(Qt::TabFocusReason);
    for (QWidget *box : boxes) {
        for (int i = 0; i < 20 && Focused() != box; ++i)
            Press(Qt::Key_Tab);
        if (Focused() != box) {
            taking << box->objectName() + QStringLiteral(" (not reached)");
            continue;
        }
        const QString before = BoxText(box);
        bool took = false;
        for (const Qt::Key key : {Qt::Key_5, Qt::Key_F4, Qt::Key_Up}) {
            if (key == Qt::Key_5)
                Type(QStringLiteral("5"));
            else
                Press(key);
            if (QApplication::activePopupWidget()) {
                took = true;
                Press(Qt::Key_Escape);
                [] { QTRY_VERIFY(!QApplication::activePopupWidget()); }();
                box->setFocus(Qt::TabFocusReason);
            }
            took = took || BoxText(box) != before;
        }
        if (took)
            taking << box->objectName();
    }
    return taking;
}
