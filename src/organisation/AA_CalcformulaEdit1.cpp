/*
 * Lets the operator edit one amount formula and closes with it only when its characters pass a
 * check. The opener calls setFormula, shows the dialog, then reads Accepted and formula().
 * showEvent remembers the opening text, and BitBtn1Click passes it with the trimmed current text
 * to CheckCalcFormula, whose message, if there is one, keeps the dialog open. The insert buttons
 * and the keyboard both write into the same text box.
 */
#include "organisation/AA_CalcformulaEdit1.h"

#include "shared/TextHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

QString CheckCalcFormula(const QString &trimmed, const QString &originalFormula)
{
    // The empty test comes before the unchanged test, so an empty formula is refused even when the
    // dialog was opened with none.
    if (trimmed.isEmpty())
        return QStringLiteral("金额计算公式不能为空！");
    if (trimmed == originalFormula)
        return {};
    // Each name becomes a number, which leaves digits, operators and brackets: "数量*单价" turns into
    // "0.1*0.1" and passes, while "宽+x" turns into "0.1+x" and is refused for the x.
    QString probe = trimmed;
    for (const char *name : {"宽", "高", "数量", "单价"})
        probe.replace(QString::fromUtf8(name), QStringLiteral("0.1"));
    // A character outside the basic plane takes two QChars. This pass runs over the whole text
    // first so that the message can show both halves together; the loop below sees one QChar at a
    // time and would split it.
    for (int i = 0; i < probe.size(); ++i) {
        if (probe.at(i).isHighSurrogate() && i + 1 < probe.size() && probe.at(i + 1).isLowSurrogate())
            return QStringLiteral("您输入的计算公式含有非法字符【") + probe.mid(i, 2)
                   + QStringLiteral("】，请重新输入！");
    }
    // A blank is not in the set. The caller has trimmed the outer ones, but "宽 * 高" is refused for
    // the blanks inside.
    static const QString allowed = QStringLiteral("0123456789()*+-./[]{}");
    for (const QChar c : probe) {
        if (c.isSurrogate())   // a half pair on its own: no character to name
            return QStringLiteral("您输入的计算公式有误，请重新输入！");
        if (!allowed.contains(c))
            return QStringLiteral("您输入的计算公式含有非法运算符【") + c
                   + QStringLiteral("】，请重新输入！");
    }
    return {};
}

TFrm_AA_CalcformulaEdit1::TFrm_AA_CalcformulaEdit1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_AA_CalcformulaEdit1"));
    setWindowTitle(QStringLiteral("金额计算公式"));
    setFixedSize(412, 231);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);

    // The insert buttons: names 80 wide, operators and brackets 30, all 26 high, in two rows.
    auto insert = [this](const char *name, const QString &caption, int x, int y, int w) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setGeometry(x, y, w, 26);
        b->setFocusPolicy(Qt::NoFocus);   // the caret and the selection stay in the formula
        connect(b, &QToolButton::clicked, this, [this, b] { InsertText(b->text()); });
        return b;
    };
    SpeedButton19 = insert("SpeedButton19", QStringLiteral("宽"), 8, 12, 80);
    SpeedButton35 = insert("SpeedButton35", QStringLiteral("高"), 92, 12, 80);
    SpeedButton21 = insert("SpeedButton21", QStringLiteral("数量"), 176, 12, 80);
    SpeedButton9 = insert("SpeedButton9", QStringLiteral("单价"), 260, 12, 80);
    SpeedButton20 = insert("SpeedButton20", QStringLiteral("宽"), 344, 12, 50);
    SpeedButton20->hide();
    int x = 8;
    for (const auto &[name, caption] :
         {std::pair{"SpeedButton22", "+"}, {"SpeedButton23", "-"}, {"SpeedButton24", "*"},
          {"SpeedButton25", "/"}, {"SpeedButton26", "("}, {"SpeedButton27", ")"},
          {"SpeedButton29", "["}, {"SpeedButton30", "]"}, {"SpeedButton31", "{"},
          {"SpeedButton32", "}"}}) {
        insert(name, QLatin1String(caption), x, 48, 30);
        x += 34;
    }

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(0, 86, 412, 231 - 86 - 60);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->installEventFilter(this);
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, [this] {
        // At most 500 characters, as typed or pasted.
        const QString text = RichEdit1->toPlainText();
        if (text.size() <= CalcFormulaMaxLength)
            return;
        // The cut takes the end of the whole text, wherever the typing was: 510 plain characters
        // lose their last 10. The removal raises textChanged again, and that nested call finds 500
        // and returns.
        QTextCursor c = RichEdit1->textCursor();
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, CalcFormulaMaxLength);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        RichEdit1->setTextCursor(c);
    });

    Label1 = new QLabel(QStringLiteral("提示：\n面积=宽*高\n周长=(宽+高)*2"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 231 - 60 + 4, 160, 52);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(412 - 2 * 100 - 16, 231 - 45, 100, 30);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(412 - 100 - 8, 231 - 45, 100, 30);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_AA_CalcformulaEdit1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_AA_CalcformulaEdit1::BitBtn2Click);
}

QString TFrm_AA_CalcformulaEdit1::formula() const
{
    return RichEdit1->toPlainText();
}

void TFrm_AA_CalcformulaEdit1::setFormula(const QString &text)
{
    RichEdit1->setPlainText(text);
}

void TFrm_AA_CalcformulaEdit1::InsertText(const QString &text)
{
    // textCursor() is a copy, but it edits the same document and the box's own caret moves on
    // behind the new text: clicking "*" and then "高" after "宽" gives "宽*高".
    RichEdit1->textCursor().insertText(text);
    RichEdit1->setFocus();
}

void TFrm_AA_CalcformulaEdit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored after a minimise: the formula and its caret stay as the operator left them.
    if (event->spontaneous())
        return;
    // Every real show starts afresh, so setFormula has to come before it: the text found here is
    // the one the check lets through unchanged.
    Accepted = false;
    OriginalFormula = formula();
    RichEdit1->setFocus();
    RichEdit1->moveCursor(QTextCursor::End);
}

bool TFrm_AA_CalcformulaEdit1::eventFilter(QObject *watched, QEvent *event)
{
    // The formula is one line: Enter confirms, as the default button.
    if (watched == RichEdit1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The text box would otherwise take Enter as a line break, and the default button
            // would not get it.
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_AA_CalcformulaEdit1::BitBtn1Click()
{
    // Only the check gets the trimmed text. The box is not changed, so formula() still returns any
    // outer blanks.
    const QString message = CheckCalcFormula(formula().trimmed(), OriginalFormula);
    if (!message.isEmpty()) {
        ShowInfoBox(message, this, RichEdit1);
        return;
    }
    Accepted = true;
    accept();
}

void TFrm_AA_CalcformulaEdit1::BitBtn2Click()
{
    // Closing by the title bar does not come through here; it relies on showEvent having cleared
    // Accepted.
    Accepted = false;
    reject();
}
