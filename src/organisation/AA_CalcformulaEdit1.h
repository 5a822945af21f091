// "金额计算公式": the amount formula of a unit of measure over 宽, 高, 数量 and 单价, typed or
// put together with the insert buttons. The check on confirming looks at the characters only;
// bracket pairing and operator order are the evaluator's when the formula is used.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

inline const QString DefaultCalcFormula = QStringLiteral("数量*单价");
inline constexpr int CalcFormulaMaxLength = 500;

// The confirm check of the trimmed formula against the one the dialog was opened with: an
// empty answer accepts it, otherwise the message to show. An unchanged formula is accepted
// unchecked.
QString CheckCalcFormula(const QString &trimmed, const QString &originalFormula);

class TFrm_AA_CalcformulaEdit1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AA_CalcformulaEdit1(QWidget *owner = nullptr);

    bool Accepted = false;        // true only when "确定(&O)" closed the dialog
    QString OriginalFormula;      // the formula as it stood when shown

    QPlainTextEdit *RichEdit1;
    QToolButton *SpeedButton19;   // 宽
    QToolButton *SpeedButton20;   // a second 宽, hidden
    QToolButton *SpeedButton35;   // 高
    QToolButton *SpeedButton21;   // 数量
    QToolButton *SpeedButton9;    // 单价
    QLabel *Label1;
    QPushButton *BitBtn1;         // "确定(&O)"
    QPushButton *BitBtn2;         // "取消(&C)"

    // The formula text (what the opener sets and takes back).
    QString formula() const;
    void setFormula(const QString &text);
    // Inserts the text at the caret, replacing a selection.
    void InsertText(const QString &text);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
