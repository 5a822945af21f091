/*
 * Shows the properties of what is current in a report design document and writes edits back to it.
 * A stacked widget holds three pages in a fixed order, page setup, band and object, and refresh()
 * picks and fills one whenever the document changes or its selection moves. An edit runs the other
 * way: the field's signal calls applyObject, applyBand or applyPage, which copies the current
 * item, changes one value in the copy and hands it to the document with a key naming the field.
 * Two flags keep these directions apart: m_filling stops setters from being taken for user edits,
 * and m_applying stops a refill while an object or band field is being edited. A small colour
 * field, made of a line edit and a dialog button, serves the object page, and the panel moves the
 * keyboard focus among its fields itself.
 */
#include "platform/report/ReportPropertyPanel.h"

#include "platform/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Suggestions for the font box, which is editable, so a template may name a family that is not
// listed here.
const QStringList FontFamilies = {QStringLiteral("宋体"),   QStringLiteral("黑体"),
                                  QStringLiteral("楷体"),   QStringLiteral("仿宋"),
                                  QStringLiteral("微软雅黑"), QStringLiteral("Arial"),
                                  QStringLiteral("Tahoma"), QStringLiteral("Times New Roman")};

// Names one field of one object, so repeated edits of the same field carry the same key and edits
// of another field or object a different one. Field "x" of object 5 in band 2 gives "x:2:5".
QString refKey(const QString &field, const ReportObjectRef &ref)
{
    return field + QLatin1Char(':') + QString::number(ref.band) + QLatin1Char(':')
           + QString::number(ref.object);
}

// The first item becomes current as the items are added. The callers connect their handlers later,
// so this does not reach the document as an edit. The box has no parent here; the layout it is put
// into gives it one.
QComboBox *comboOf(const QString &name, const QStringList &items)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

QCheckBox *checkOf(const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
}

// Packs several widgets into one form row. The zero margins keep them in line with single fields,
// and the stretch at the end holds them to the left at their own widths.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *c : widgets)
        l->addWidget(c);
    l->addStretch();
    return w;
}

} // namespace

// ---- colour field ---------------------------------------------------------------------------

ReportColorEdit::ReportColorEdit(bool allowNone, QWidget *parent)
    : QWidget(parent), m_allowNone(allowNone), m_edit(new QLineEdit), m_button(new QToolButton)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_edit);
    l->addWidget(m_button);
    m_button->setText(QStringLiteral("…"));
    // The button is no Tab stop, so the colour field counts as one stop, its line edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_edit->setPlaceholderText(allowNone ? QStringLiteral("无") : QString());
    // Focus given to the whole field lands in the line edit. ReportPropertyPanel::tabFields() also
    // relies on this: it skips widgets that have a focus proxy, so the field is not counted twice.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &ReportColorEdit::takeText);
    // The dialog opens on the held colour, or on black when there is none. Cancelling it returns
    // an invalid colour, which must be dropped here, as an invalid colour otherwise means "none".
    // Choosing the colour already held emits nothing.
    connect(m_button, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_color.isValid() ? m_color : QColor(Qt::black),
                                                this, QStringLiteral("选择颜色"));
        if (c.isValid() && c != m_color) {
            setColor(c);
            emit colorChanged(c);
        }
    });
}

// Sets the colour without emitting colorChanged; the two places that take user input emit it
// themselves after calling this. The panel can therefore fill the field without starting an edit.
// Red shows as "#ff0000", an invalid colour as an empty field.
void ReportColorEdit::setColor(const QColor &color)
{
    m_color = color;
    m_edit->setText(color.isValid() ? color.name(QColor::HexRgb) : QString());
}

void ReportColorEdit::takeText()
{
    const QString text = m_edit->text().trimmed();
    QColor c;
    if (!text.isEmpty())
        c = QColor::fromString(text);
    // An empty field is a valid answer only where "none" is allowed; it then passes on with c
    // invalid, which stands for no colour. With m_allowNone set, "" is taken and "abcx" is put
    // back; without it, both are put back.
    if ((!c.isValid() && (!text.isEmpty() || !m_allowNone))) {
        setColor(m_color); // not a colour: the field shows what holds
        return;
    }
    // Finishing an edit that leaves the colour as it was must not count as a change. Two default
    // invalid colours compare equal, so an empty field left empty is silent as well.
    if (c == m_color)
        return;
    setColor(c);
    emit colorChanged(c);
}

// ---- panel ----------------------------------------------------------------------------------

ReportPropertyPanel::ReportPropertyPanel(ReportDesignDocument *document,
                                         const ReportDesignSources &sources, QWidget *parent)
    : QStackedWidget(parent), m_doc(document)
{
    // The order sets the stack indexes, 0 for the page, 1 for a band and 2 for an object, which
    // refresh() and focusText() use as plain numbers. A new page must go at the end, or those
    // numbers must change with it.
    for (QWidget *page : {buildPagePage(), buildBandPage(sources), buildObjectPage()}) {
        // Each stack entry is the scroll area and not the built page, so currentWidget() returns a
        // QScrollArea; focusField() depends on that to bring a field into view.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // the fields take the focus, not their frame
        scroll->setWidget(page);
        addWidget(scroll);
    }
    // This has to come after the pages are added, since findChildren() sees only widgets already
    // inside the panel. It also reaches the inner line edits of spin boxes, editable combo boxes
    // and colour fields, so Enter is caught wherever the key press arrives.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) || w == m_text)
            w->installEventFilter(this);
    // Connected only after the pages exist, because refresh() writes to their fields. The direct
    // call below fills the panel for the state the document is already in.
    connect(m_doc, &ReportDesignDocument::changed, this, &ReportPropertyPanel::refresh);
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, &ReportPropertyPanel::refresh);
    refresh();
}

// Gives Enter its meaning in the fields: it finishes the field and moves to the next one, as Tab
// does. Returning true keeps the key from going further, for instance to a default button of a
// dialog around the panel.
bool ReportPropertyPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The text box is handled first, as plain Enter belongs to its content. KeypadModifier is
        // masked out because Enter on the number pad carries it and would otherwise not match.
        if (watched == m_text) {
            // Enter is a new line of the text; Ctrl+Enter ends it.
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
                emit textDone();
                return true;
            }
            return QStackedWidget::eventFilter(watched, event);
        }
        // Enter together with Shift, Ctrl or Alt is left to the field itself.
        if (enter && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Leaving the field takes what was typed (line edits and spin boxes finish their
            // editing when they lose the focus).
            focusNextPrevChild(true);
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

// Collects the fields of the current page that Tab may stop at, in the window's focus order.
// Hidden groups and disabled fields drop out, so the list depends on the object shown and is built
// anew for each move. For a line object, for example, the fields of the text group are missing.
QList<QWidget *> ReportPropertyPanel::tabFields() const
{
    // As the window's own Tab order sees them: an inner box stands for the box it belongs to.
    QList<QWidget *> fields;
    const QWidget *page = currentWidget();
    QWidget *top = window();
    if (!page)
        return fields;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // window. isVisibleTo(top) asks whether a field would show once the window does, which also
    // works before the window is on screen.
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
        if (w != page && page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && !w->focusProxy() && w->isEnabled() && w->isVisibleTo(top))
            fields.append(w);
    return fields;
}

// Keeps Tab and Shift+Tab inside the current page, wrapping at both ends. Qt passes the request up
// from the focused child, and the Enter handling in eventFilter() calls it directly. With no field
// to go to it returns false, which tells Qt that the focus was not moved.
bool ReportPropertyPanel::focusNextPrevChild(bool next)
{
    const QList<QWidget *> fields = tabFields();
    if (fields.isEmpty())
        return false;
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = -1;
    // The focus may sit in a widget inside a field, so an ancestor counts as a match too. If the
    // focus is outside the list, at stays -1 and the move starts at the first field, or at the
    // last when going back.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (focused && (fields[i] == focused || fields[i]->isAncestorOf(focused)))
            at = i;
    // Going back adds n - 1 instead of subtracting 1, so the index stays at zero or above before
    // the remainder is taken. With 5 fields, back from 0 gives (0 + 4) % 5 = 4, and on from 4
    // gives 5 % 5 = 0.
    const qsizetype n = fields.size();
    QWidget *to = at < 0 ? (next ? fields.first() : fields.last()) : fields[(at + (next ? 1 : n - 1)) % n];
    focusField(to, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The Tab reason makes a line edit select its content on entry, so typing replaces the old value.
void ReportPropertyPanel::focusFirstField()
{
    const QList<QWidget *> fields = tabFields();
    if (!fields.isEmpty())
        focusField(fields.first(), Qt::TabFocusReason);
}

// The field must be on the current page, as only that page's scroll area is moved. Setting the
// focus does not scroll by itself, so without the second step a field below the edge could have
// the focus unseen.
void ReportPropertyPanel::focusField(QWidget *field, Qt::FocusReason reason)
{
    field->setFocus(reason);
    if (auto *scroll = qobject_cast<QScrollArea *>(currentWidget()))
        scroll->ensureWidgetVisible(field);
}

QDoubleSpinBox *ReportPropertyPanel::mmSpin(const QString &name, double min, double max)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(name);
    s->setRange(min, max);
    s->setDecimals(1);
    s->setSingleStep(1);
    s->setSuffix(QStringLiteral(" mm"));
    // Without keyboard tracking valueChanged comes when the entry is finished or stepped, not at
    // each digit. Typing 210 would otherwise set 2 and 21 on the way.
    s->setKeyboardTracking(false);
    return s;
}

// Builds the fields for all kinds of object at once; fillObject() shows the groups that fit the
// current kind. Fields are set up first and connected at the end, so their starting values cause
// no edits. The handlers hold no object: each edit looks up the current one in applyObject().
QWidget *ReportPropertyPanel::buildObjectPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    v->addLayout(form);
    m_kind = new QLabel;
    form->addRow(QStringLiteral("对象"), m_kind);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("objectName"));
    form->addRow(QStringLiteral("名称"), m_name);
    // These four boxes serve both shapes of geometry. For a line the last two hold the end point,
    // which may be negative, so their range goes below zero although a rectangle's width and
    // height may not.
    m_x = mmSpin(QStringLiteral("objectX"), -1000, 10000);
    m_y = mmSpin(QStringLiteral("objectY"), -1000, 10000);
    m_w = mmSpin(QStringLiteral("objectWidth"), -1000, 10000);
    m_h = mmSpin(QStringLiteral("objectHeight"), -1000, 10000);
    // Set up with the longest texts they show, so that the label column is wide enough.
    m_xLabel = new QLabel(QStringLiteral("起点 X"));
    m_yLabel = new QLabel(QStringLiteral("起点 Y"));
    m_wLabel = new QLabel(QStringLiteral("终点 X"));
    m_hLabel = new QLabel(QStringLiteral("终点 Y"));
    form->addRow(m_xLabel, m_x);
    form->addRow(m_yLabel, m_y);
    form->addRow(m_wLabel, m_w);
    form->addRow(m_hLabel, m_h);
    m_visible = checkOf(QStringLiteral("visible"), QStringLiteral("可见"));
    form->addRow(QString(), m_visible);

    // Text objects
    m_textGroup = new QWidget;
    auto *tf = new QFormLayout(m_textGroup);
    tf->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("objectText"));
    // Tab leaves the text box like any other field instead of typing a tab character.
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(80);
    tf->addRow(QStringLiteral("文本"), m_text);
    m_family = comboOf(QStringLiteral("fontFamily"), FontFamilies);
    m_family->setEditable(true);
    // A typed family is used for the object but not added to the list.
    m_family->setInsertPolicy(QComboBox::NoInsert);
    tf->addRow(QStringLiteral("字体"), m_family);
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(1, 400);
    m_fontSize->setDecimals(1);
    m_fontSize->setKeyboardTracking(false);
    m_bold = checkOf(QStringLiteral("fontBold"), QStringLiteral("粗体"));
    m_italic = checkOf(QStringLiteral("fontItalic"), QStringLiteral("斜体"));
    m_underline = checkOf(QStringLiteral("fontUnderline"), QStringLiteral("下划线"));
    tf->addRow(QStringLiteral("字号"), row({m_fontSize, m_bold, m_italic, m_underline}));
    // The flag tells whether the colour may be absent: text always has one, while a background may
    // be left empty.
    m_textColor = new ReportColorEdit(false);
    m_textColor->setObjectName(QStringLiteral("textColor"));
    tf->addRow(QStringLiteral("文字颜色"), m_textColor);
    m_fill = new ReportColorEdit(true);
    m_fill->setObjectName(QStringLiteral("fillColor"));
    tf->addRow(QStringLiteral("背景颜色"), m_fill);
    // Item positions are cast straight to enum values in the handlers and back to indexes in
    // fillObject(). The items of this and the other enum boxes must therefore keep the order of
    // their enums.
    m_hAlign = comboOf(QStringLiteral("hAlign"), {QStringLiteral("左对齐"), QStringLiteral("居中"),
                                                   QStringLiteral("右对齐"), QStringLiteral("两端对齐")});
    m_vAlign = comboOf(QStringLiteral("vAlign"), {QStringLiteral("顶端"), QStringLiteral("居中"),
                                                   QStringLiteral("底端")});
    tf->addRow(QStringLiteral("对齐"), row({m_hAlign, m_vAlign}));
    m_wordWrap = checkOf(QStringLiteral("wordWrap"), QStringLiteral("自动换行"));
    m_canGrow = checkOf(QStringLiteral("canGrow"), QStringLiteral("自动增高"));
    tf->addRow(QString(), row({m_wordWrap, m_canGrow}));
    const char *sideNames[4] = {"borderLeft", "borderTop", "borderRight", "borderBottom"};
    const QString sideTexts[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"),
                                  QStringLiteral("下")};
    // The index order left, top, right, bottom is also that of ReportObject::borders, which the
    // handlers and fillObject() address with the same i.
    for (int i = 0; i < 4; ++i)
        m_border[i] = checkOf(QLatin1String(sideNames[i]), sideTexts[i]);
    tf->addRow(QStringLiteral("边框"), row({m_border[0], m_border[1], m_border[2], m_border[3]}));
    m_borderWidth = mmSpin(QStringLiteral("borderWidth"), 0, 50);
    // Border and line widths are fractions of a millimetre, so one decimal would be too coarse:
    // 0.25 would show as 0.3.
    m_borderWidth->setDecimals(2);
    m_borderWidth->setSingleStep(0.1);
    tf->addRow(QStringLiteral("边框宽度"), m_borderWidth);
    m_borderColor = new ReportColorEdit(false);
    m_borderColor->setObjectName(QStringLiteral("borderColor"));
    tf->addRow(QStringLiteral("边框颜色"), m_borderColor);
    m_formatKind = comboOf(QStringLiteral("formatKind"), {QStringLiteral("无"), QStringLiteral("数字"),
                                                           QStringLiteral("日期")});
    m_formatPattern = new QLineEdit;
    m_formatPattern->setObjectName(QStringLiteral("formatPattern"));
    tf->addRow(QStringLiteral("显示格式"), row({m_formatKind, m_formatPattern}));
    m_hideZeros = checkOf(QStringLiteral("hideZeros"), QStringLiteral("零值不显示"));
    m_expressionsOff = checkOf(QStringLiteral("expressionsOff"), QStringLiteral("不计算表达式"));
    tf->addRow(QString(), row({m_hideZeros, m_expressionsOff}));
    v->addWidget(m_textGroup);

    // Lines and rectangles
    m_shapeGroup = new QWidget;
    auto *sf = new QFormLayout(m_shapeGroup);
    sf->setContentsMargins(0, 0, 0, 0);
    m_lineWidth = mmSpin(QStringLiteral("lineWidth"), 0, 50);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    sf->addRow(QStringLiteral("线宽"), m_lineWidth);
    m_lineColor = new ReportColorEdit(false);
    m_lineColor->setObjectName(QStringLiteral("lineColor"));
    sf->addRow(QStringLiteral("线条颜色"), m_lineColor);
    m_dash = comboOf(QStringLiteral("dash"), {QStringLiteral("实线"), QStringLiteral("虚线"),
                                               QStringLiteral("点线"), QStringLiteral("点划线"),
                                               QStringLiteral("双点划线")});
    sf->addRow(QStringLiteral("线型"), m_dash);
    m_fillShape = new ReportColorEdit(true);
    m_fillShape->setObjectName(QStringLiteral("shapeFill"));
    sf->addRow(QStringLiteral("填充颜色"), m_fillShape);
    v->addWidget(m_shapeGroup);

    // Pictures: the image is kept inside the template.
    m_pictureGroup = new QWidget;
    auto *pf = new QFormLayout(m_pictureGroup);
    pf->setContentsMargins(0, 0, 0, 0);
    auto *load = new QPushButton(QStringLiteral("载入图片..."));
    load->setObjectName(QStringLiteral("loadPicture"));
    m_pictureInfo = new QLabel;
    m_pictureInfo->setObjectName(QStringLiteral("pictureInfo"));
    pf->addRow(QStringLiteral("图片"), row({load, m_pictureInfo}));
    m_pictureFit = comboOf(QStringLiteral("pictureFit"), {QStringLiteral("拉伸"), QStringLiteral("按比例"),
                                                           QStringLiteral("居中")});
    pf->addRow(QStringLiteral("显示方式"), m_pictureFit);
    v->addWidget(m_pictureGroup);

    m_checkGroup = new QWidget;
    auto *cf = new QFormLayout(m_checkGroup);
    cf->setContentsMargins(0, 0, 0, 0);
    m_checkExpression = new QLineEdit;
    m_checkExpression->setObjectName(QStringLiteral("checkExpression"));
    m_checkExpression->setPlaceholderText(QStringLiteral("如 frxDBDataset1.\"金额\" > 0"));
    cf->addRow(QStringLiteral("勾选条件"), m_checkExpression);
    v->addWidget(m_checkGroup);

    m_barcodeGroup = new QWidget;
    auto *bf = new QFormLayout(m_barcodeGroup);
    bf->setContentsMargins(0, 0, 0, 0);
    m_barcodeKind = comboOf(QStringLiteral("barcodeKind"), {QStringLiteral("Code 128"), QStringLiteral("EAN-13"),
                                                             QStringLiteral("Code 39"), QStringLiteral("二维码")});
    bf->addRow(QStringLiteral("条码类型"), m_barcodeKind);
    m_barcodeData = new QLineEdit;
    m_barcodeData->setObjectName(QStringLiteral("barcodeData"));
    bf->addRow(QStringLiteral("条码数据"), m_barcodeData);
    m_barcodeText = checkOf(QStringLiteral("barcodeText"), QStringLiteral("显示文字"));
    bf->addRow(QString(), m_barcodeText);
    v->addWidget(m_barcodeGroup);
    // Takes up the space left by hidden groups, so the visible ones stay together at the top.
    v->addStretch();

    connect(load, &QPushButton::clicked, this, &ReportPropertyPanel::loadPicture);
    connect(m_pictureFit, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyObject(QStringLiteral("pictureFit"), [i](ReportObject &o) { o.pictureFit = ReportPictureFit(i); });
    });
    // textEdited comes from typing only, not from setText(). The text is captured by reference,
    // which holds because applyObject() runs the change before it returns.
    connect(m_checkExpression, &QLineEdit::textEdited, this, [this](const QString &text) {
        applyObject(QStringLiteral("check"), [&text](ReportObject &o) { o.text = text; });
    });
    connect(m_barcodeKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyObject(QStringLiteral("barcodeKind"), [i](ReportObject &o) { o.barcodeKind = ReportBarcodeKind(i); });
    });
    // The barcode's data, the check box's condition and the text box all write the same member,
    // o.text; what it means depends on the kind of object.
    connect(m_barcodeData, &QLineEdit::textEdited, this, [this](const QString &text) {
        applyObject(QStringLiteral("barcodeData"), [&text](ReportObject &o) { o.text = text; });
    });
    connect(m_barcodeText, &QCheckBox::toggled, this, [this](bool on) {
        applyObject(QStringLiteral("barcodeText"), [on](ReportObject &o) { o.barcodeText = on; });
    });

    // The name is taken when editing ends, not at each key, because half a name could be empty or
    // equal to one in use and be refused.
    connect(m_name, &QLineEdit::editingFinished, this, &ReportPropertyPanel::applyName);
    // Connects one geometry box; which is 0 to 3 for X, Y, width and height. For a line, 0 and 1
    // go to p1 and 2 and 3 to p2, with even numbers for x and odd for y, so 3 sets p2.y.
    auto geometry = [this](QDoubleSpinBox *spin, const QString &field, int which) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field, which](double v) {
            applyObject(field, [which, v](ReportObject &o) {
                if (o.kind == ReportObject::Kind::Line) {
                    QPointF &p = which < 2 ? o.p1 : o.p2;
                    (which % 2 == 0 ? p.rx() : p.ry()) = v;
                    return;
                }
                // moveLeft() and moveTop() shift the rectangle and keep its size, where setLeft()
                // and setTop() would stretch it. A negative width or height is held at 0.
                switch (which) {
                case 0: o.rect.moveLeft(v); break;
                case 1: o.rect.moveTop(v); break;
                case 2: o.rect.setWidth(std::max(0.0, v)); break;
                default: o.rect.setHeight(std::max(0.0, v)); break;
                }
            });
        });
    };
    geometry(m_x, QStringLiteral("x"), 0);
    geometry(m_y, QStringLiteral("y"), 1);
    geometry(m_w, QStringLiteral("w"), 2);
    geometry(m_h, QStringLiteral("h"), 3);
    connect(m_visible, &QCheckBox::toggled, this, [this](bool on) {
        applyObject(QStringLiteral("visible"), [on](ReportObject &o) { o.visible = on; });
    });
    // textChanged also fires when fillObject() loads another object's text; the m_filling test in
    // applyObject() keeps that from being written back.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        applyObject(QStringLiteral("text"), [&text](ReportObject &o) { o.text = text; });
    });
    // A font change gives the object a font of its own, starting from the template's.
    auto font = [this](const QString &field, const std::function<void(ReportFontSpec &)> &change) {
        // An object without a font of its own gets the full specification, not just the changed
        // part. If the template has 10 pt 宋体, ticking bold stores family, size and bold in the
        // object, so it no longer takes its font from the template.
        const ReportFontSpec base = m_doc->reportTemplate().font;
        applyObject(field, [&](ReportObject &o) {
            ReportFontSpec f = o.font.value_or(base);
            change(f);
            o.font = f;
        });
    };
    // The signal comes for a choice from the list and for each typed character. An empty box is
    // skipped, so clearing it to type a new name leaves the last family in place. The helper is
    // captured by copy, since the local one is gone once this method returns.
    connect(m_family, &QComboBox::currentTextChanged, this, [font](const QString &family) {
        if (!family.trimmed().isEmpty())
            font(QStringLiteral("family"), [&](ReportFontSpec &f) { f.family = family.trimmed(); });
    });
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [font](double size) {
        font(QStringLiteral("size"), [size](ReportFontSpec &f) { f.size = size; });
    });
    connect(m_bold, &QCheckBox::toggled, this, [font](bool on) {
        font(QStringLiteral("bold"), [on](ReportFontSpec &f) { f.bold = on; });
    });
    connect(m_italic, &QCheckBox::toggled, this, [font](bool on) {
        font(QStringLiteral("italic"), [on](ReportFontSpec &f) { f.italic = on; });
    });
    connect(m_underline, &QCheckBox::toggled, this, [font](bool on) {
        font(QStringLiteral("underline"), [on](ReportFontSpec &f) { f.underline = on; });
    });
    connect(m_textColor, &ReportColorEdit::colorChanged, this, [this](const QColor &c) {
        applyObject(QStringLiteral("textColor"), [&c](ReportObject &o) { o.textColor = c; });
    });
    connect(m_fill, &ReportColorEdit::colorChanged, this, [this](const QColor &c) {
        applyObject(QStringLiteral("fill"), [&c](ReportObject &o) { o.fill = c; });
    });
    // Both fill fields write o.fill under the same key. Text objects show the one in the text
    // group, and the others the one in the shape group.
    connect(m_fillShape, &ReportColorEdit::colorChanged, this, [this](const QColor &c) {
        applyObject(QStringLiteral("fill"), [&c](ReportObject &o) { o.fill = c; });
    });
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyObject(QStringLiteral("hAlign"), [i](ReportObject &o) { o.hAlign = ReportHAlign(i); });
    });
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyObject(QStringLiteral("vAlign"), [i](ReportObject &o) { o.vAlign = ReportVAlign(i); });
    });
    connect(m_wordWrap, &QCheckBox::toggled, this, [this](bool on) {
        applyObject(QStringLiteral("wordWrap"), [on](ReportObject &o) { o.wordWrap = on; });
    });
    connect(m_canGrow, &QCheckBox::toggled, this, [this](bool on) {
        applyObject(QStringLiteral("canGrow"), [on](ReportObject &o) { o.canGrow = on; });
    });
    // The sides share one width and one colour; a side ticked on takes them.
    auto borders = [this](const QString &field) {
        // A side counts as present when its width is above 0, which is how fillObject() reads it
        // back. A ticked side therefore needs a real width, and 0 in the box turns into 0.2.
        const double width = m_borderWidth->value() > 0 ? m_borderWidth->value() : 0.2;
        const QColor color = m_borderColor->color();
        bool on[4];
        for (int i = 0; i < 4; ++i)
            on[i] = m_border[i]->isChecked();
        // All four sides are rewritten from the boxes at each border edit. With left and top
        // ticked and a width of 0.5, sides 0 and 1 get 0.5 and the others become empty. Sides that
        // differed in width or colour before are made alike by this.
        applyObject(field, [&](ReportObject &o) {
            for (int i = 0; i < 4; ++i)
                o.borders[i] = on[i] ? ReportBorderSide{width, color} : ReportBorderSide{};
        });
    };
    // Each side has a key of its own, "border0" to "border3", so ticking two sides counts as edits
    // of two fields.
    for (int i = 0; i < 4; ++i)
        connect(m_border[i], &QCheckBox::toggled, this,
                [borders, i] { borders(QStringLiteral("border%1").arg(i)); });
    connect(m_borderWidth, &QDoubleSpinBox::valueChanged, this,
            [borders] { borders(QStringLiteral("borderWidth")); });
    connect(m_borderColor, &ReportColorEdit::colorChanged, this,
            [borders] { borders(QStringLiteral("borderColor")); });
    connect(m_formatKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyObject(QStringLiteral("formatKind"),
                    [i](ReportObject &o) { o.formatKind = ReportFormatKind(i); });
    });
    connect(m_formatPattern, &QLineEdit::textEdited, this, [this](const QString &text) {
        applyObject(QStringLiteral("format"), [&text](ReportObject &o) { o.format = text; });
    });
    connect(m_hideZeros, &QCheckBox::toggled, this, [this](bool on) {
        applyObject(QStringLiteral("hideZeros"), [on](ReportObject &o) { o.hideZeros = on; });
    });
    connect(m_expressionsOff, &QCheckBox::toggled, this, [this](bool on) {
        applyObject(QStringLiteral("expressionsOff"), [on](ReportObject &o) { o.expressionsOff = on; });
    });
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyObject(QStringLiteral("lineWidth"), [v](ReportObject &o) { o.lineWidth = v; });
    });
    connect(m_lineColor, &ReportColorEdit::colorChanged, this, [this](const QColor &c) {
        applyObject(QStringLiteral("lineColor"), [&c](ReportObject &o) { o.lineColor = c; });
    });
    connect(m_dash, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyObject(QStringLiteral("dash"), [i](ReportObject &o) { o.dash = ReportDash(i); });
    });
    return page;
}

QWidget *ReportPropertyPanel::buildBandPage(const ReportDesignSources &sources)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    v->addLayout(form);
    v->addStretch();
    m_bandKind = new QLabel;
    form->addRow(QStringLiteral("栏"), m_bandKind);
    m_bandHeight = mmSpin(QStringLiteral("bandHeight"), 0, 10000);
    form->addRow(QStringLiteral("高度"), m_bandHeight);
    m_dataSet = new QComboBox;
    m_dataSet->setObjectName(QStringLiteral("bandDataSet"));
    // Editable, so that a data set named in the template can be shown and kept even if it is not
    // among the sources.
    m_dataSet->setEditable(true);
    m_dataSet->setInsertPolicy(QComboBox::NoInsert);
    // The empty first entry lets a band be set to no data set. The list is filled once, from the
    // sources given to the constructor.
    m_dataSet->addItem(QString());
    for (const ReportDesignDataSet &ds : sources.dataSets)
        m_dataSet->addItem(ds.name);
    form->addRow(QStringLiteral("数据集"), m_dataSet);
    m_condition = new QLineEdit;
    m_condition->setObjectName(QStringLiteral("bandCondition"));
    form->addRow(QStringLiteral("分组条件"), m_condition);
    m_repeat = checkOf(QStringLiteral("bandRepeat"), QStringLiteral("换页时重复"));
    form->addRow(QString(), m_repeat);

    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double h) {
        applyBand(QStringLiteral("height"), [h](ReportBand &b) { b.height = h; });
    });
    // Runs for a choice and for typing alike. Spaces around the name are dropped in the band but
    // stay in the box while it is being edited.
    connect(m_dataSet, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        applyBand(QStringLiteral("dataSet"), [&name](ReportBand &b) { b.dataSet = name.trimmed(); });
    });
    connect(m_condition, &QLineEdit::textEdited, this, [this](const QString &text) {
        applyBand(QStringLiteral("condition"), [&text](ReportBand &b) { b.condition = text; });
    });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        applyBand(QStringLiteral("repeat"), [on](ReportBand &b) { b.repeatOnNewPage = on; });
    });
    return page;
}

QWidget *ReportPropertyPanel::buildPagePage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    v->addLayout(form);
    v->addStretch();
    form->addRow(QStringLiteral("页面设置"), new QLabel);
    // The position is cast to ReportPaper, so the items must follow the order of that enum.
    m_paper = comboOf(QStringLiteral("paper"), {QStringLiteral("A4"), QStringLiteral("A5"),
                                                 QStringLiteral("B5"), QStringLiteral("Letter"),
                                                 QStringLiteral("自定义")});
    form->addRow(QStringLiteral("纸张"), m_paper);
    m_pageWidth = mmSpin(QStringLiteral("pageWidth"), 10, 10000);
    m_pageHeight = mmSpin(QStringLiteral("pageHeight"), 10, 10000);
    form->addRow(QStringLiteral("宽度"), m_pageWidth);
    form->addRow(QStringLiteral("高度"), m_pageHeight);
    m_orientation = comboOf(QStringLiteral("orientation"),
                            {QStringLiteral("纵向"), QStringLiteral("横向")});
    form->addRow(QStringLiteral("方向"), m_orientation);
    const char *names[4] = {"marginLeft", "marginTop", "marginRight", "marginBottom"};
    const QString texts[4] = {QStringLiteral("左边距"), QStringLiteral("上边距"),
                              QStringLiteral("右边距"), QStringLiteral("下边距")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmSpin(QLatin1String(names[i]), 0, 1000);
        form->addRow(texts[i], m_margins[i]);
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            // The table of pointers maps i to the member in the same order as the names above, so
            // i = 2 sets marginRight under the key "margin2".
            applyPage(QStringLiteral("margin%1").arg(i), [i, v](ReportPage &p) {
                double *m[4] = {&p.marginLeft, &p.marginTop, &p.marginRight, &p.marginBottom};
                *m[i] = v;
            });
        });
    }
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyPage(QStringLiteral("paper"), [i](ReportPage &p) {
            p.paper = ReportPaper(i);
            // A paper without a fixed size yields an empty one here; the sheet then keeps the
            // width and height it has, so choosing the custom entry starts from the current size.
            const QSizeF size = ReportTemplate::paperSize(p.paper);
            if (!size.isEmpty()) {
                p.width = size.width();
                p.height = size.height();
            }
        });
    });
    // A size typed in makes the sheet a custom one.
    connect(m_pageWidth, &QDoubleSpinBox::valueChanged, this, [this](double w) {
        applyPage(QStringLiteral("width"), [w](ReportPage &p) {
            p.paper = ReportPaper::Custom;
            p.width = w;
        });
    });
    connect(m_pageHeight, &QDoubleSpinBox::valueChanged, this, [this](double h) {
        applyPage(QStringLiteral("height"), [h](ReportPage &p) {
            p.paper = ReportPaper::Custom;
            p.height = h;
        });
    });
    // Only the flag changes; the stored width and height are left as they are and not swapped.
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyPage(QStringLiteral("orientation"), [i](ReportPage &p) { p.landscape = i == 1; });
    });
    return page;
}

// ---- filling --------------------------------------------------------------------------------

void ReportPropertyPanel::refresh()
{
    // The signal was caused by a field that already shows its new value. Refilling now would
    // rewrite the box the user is typing in and could move its caret.
    if (m_applying)
        return;
    // The setters below emit valueChanged, toggled and similar signals just as user input does.
    // The flag makes the apply methods ignore them, so it has to cover all the filling and be
    // cleared on the way out; an early return in between would leave the panel unable to edit.
    m_filling = true;
    const ReportObject *obj = m_doc->object(m_doc->current());
    const ReportBand *band = m_doc->band(m_doc->currentBand());
    // An object that is not editable is passed over, and the panel shows its surroundings instead:
    // the current band if there is one, otherwise the page.
    if (obj && ReportDesignDocument::editable(*obj)) {
        setCurrentIndex(2);
        fillObject(*obj);
    } else if (band) {
        setCurrentIndex(1);
        fillBand(*band);
    } else {
        setCurrentIndex(0);
        fillPage(m_doc->reportTemplate().page);
    }
    m_filling = false;
}

// Puts the focus in the field that holds the object's main text and selects it all, ready for
// replacing. Text objects use the text box, barcodes their data and check boxes their condition;
// for other kinds nothing happens.
void ReportPropertyPanel::focusText()
{
    const ReportObject *o = m_doc->object(m_doc->current());
    // A current object is not enough: one that is not editable leaves the panel on another page,
    // where these fields are out of view.
    if (currentIndex() != 2 || !o)
        return;
    if (m_textGroup->isVisibleTo(this)) {
        focusField(m_text, Qt::OtherFocusReason);
        m_text->selectAll();
        return;
    }
    QLineEdit *edit = o->kind == ReportObject::Kind::Barcode    ? m_barcodeData
                      : o->kind == ReportObject::Kind::CheckBox ? m_checkExpression
                                                                : nullptr;
    if (!edit || !edit->isVisibleTo(this))
        return;
    focusField(edit, Qt::OtherFocusReason);
    edit->selectAll();
}

void ReportPropertyPanel::loadPicture()
{
    const QString path = Prompts::openFileName(
        this, QStringLiteral("选择图片"), QString(),
        QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which do not decode either, so one test
    // below covers both a read failure and a file that is no picture.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (QImage::fromData(bytes).isNull()) {
        emit refused(QStringLiteral("图片文件无法读取：") + path);
        return;
    }
    // The decoded image served only as a test; what the object keeps is the file's own bytes.
    applyObject(QStringLiteral("picture"), [&bytes](ReportObject &o) { o.imageData = bytes; });
    // Refreshing is suppressed while applyObject() runs, so the picture's size beside the button
    // has to be updated by this call.
    refresh();
}

// Inserts text at the caret of the text box and reports whether it could. Exactly one object must
// be selected, and it must hold text. The document needs no call here: the insertion fires
// textChanged, whose handler writes the new text to the object.
bool ReportPropertyPanel::insertAtCaret(const QString &text)
{
    const ReportObject *o = m_doc->object(m_doc->current());
    if (!o || m_doc->selection().size() != 1
        || (o->kind != ReportObject::Kind::Text && o->kind != ReportObject::Kind::RichText))
        return false;
    // textCursor() returns a copy. Inserting through it replaces any selected text, and setting it
    // back leaves the caret behind what was inserted, so several insertions follow one another.
    QTextCursor cursor = m_text->textCursor();
    cursor.insertText(text);
    m_text->setTextCursor(cursor);
    return true;
}

// Loads one object into the object page. It expects m_filling to be set by refresh(), since nearly
// every setter here would otherwise come back as an edit.
void ReportPropertyPanel::fillObject(const ReportObject &o)
{
    using K = ReportObject::Kind;
    const bool line = o.kind == K::Line;
    const bool text = o.kind == K::Text || o.kind == K::RichText;
    static const QHash<K, QString> kindNames = {
        {K::Text, QStringLiteral("文本")},     {K::Line, QStringLiteral("线条")},
        {K::Rect, QStringLiteral("矩形")},     {K::Picture, QStringLiteral("图片")},
        {K::CheckBox, QStringLiteral("复选框")}, {K::RichText, QStringLiteral("富文本")},
        {K::Barcode, QStringLiteral("条码")}};
    m_kind->setText(kindNames.value(o.kind));
    m_name->setText(o.name);
    // The labels change with the meaning of the boxes: start and end point for a line, position
    // and size for everything else.
    m_xLabel->setText(line ? QStringLiteral("起点 X") : QStringLiteral("左"));
    m_yLabel->setText(line ? QStringLiteral("起点 Y") : QStringLiteral("上"));
    m_wLabel->setText(line ? QStringLiteral("终点 X") : QStringLiteral("宽度"));
    m_hLabel->setText(line ? QStringLiteral("终点 Y") : QStringLiteral("高度"));
    m_x->setValue(line ? o.p1.x() : o.rect.x());
    m_y->setValue(line ? o.p1.y() : o.rect.y());
    m_w->setValue(line ? o.p2.x() : o.rect.width());
    m_h->setValue(line ? o.p2.y() : o.rect.height());
    m_visible->setChecked(o.visible);
    m_textGroup->setVisible(text);
    // A check box uses the shape group as well, for its line width and colour; the fields that do
    // not apply to it are disabled further down.
    m_shapeGroup->setVisible(line || o.kind == K::Rect || o.kind == K::CheckBox);
    m_pictureGroup->setVisible(o.kind == K::Picture);
    m_checkGroup->setVisible(o.kind == K::CheckBox);
    m_barcodeGroup->setVisible(o.kind == K::Barcode);
    if (o.kind == K::Picture) {
        const QImage image = QImage::fromData(o.imageData);
        m_pictureInfo->setText(image.isNull() ? QStringLiteral("无")
                                              : QStringLiteral("%1 × %2 像素").arg(image.width()).arg(image.height()));
        m_pictureFit->setCurrentIndex(int(o.pictureFit));
    } else if (o.kind == K::CheckBox) {
        // The text is set only if it differs, since setText() moves the caret to the end even when
        // the content stays the same.
        if (m_checkExpression->text() != o.text)
            m_checkExpression->setText(o.text);
    } else if (o.kind == K::Barcode) {
        m_barcodeKind->setCurrentIndex(int(o.barcodeKind));
        if (m_barcodeData->text() != o.text)
            m_barcodeData->setText(o.text);
        m_barcodeText->setChecked(o.barcodeText);
    }
    if (text) {
        // Replacing the whole text would reset the caret and the undo steps of the box, so an
        // unchanged text is left alone.
        if (m_text->toPlainText() != o.text) {
            m_text->setPlainText(o.text);
            m_text->moveCursor(QTextCursor::End); // where a chosen field goes
        }
        // Shows the font in effect, the template's when the object has none. Showing it does not
        // give the object a font of its own; that takes an edit.
        const ReportFontSpec f = o.font.value_or(m_doc->reportTemplate().font);
        m_family->setCurrentText(f.family);
        m_fontSize->setValue(f.size);
        m_bold->setChecked(f.bold);
        m_italic->setChecked(f.italic);
        m_underline->setChecked(f.underline);
        m_textColor->setColor(o.textColor);
        m_fill->setColor(o.fill);
        m_hAlign->setCurrentIndex(int(o.hAlign));
        m_vAlign->setCurrentIndex(int(o.vAlign));
        m_wordWrap->setChecked(o.wordWrap);
        m_canGrow->setChecked(o.canGrow);
        // One width and one colour stand for all four sides, and the last side present wins: with
        // 0.5 on the left and 1.0 at the bottom the box shows 1.0. With no side present it shows
        // 0.2 and black, which a newly ticked side then takes.
        ReportBorderSide shown{0.2, Qt::black};
        for (int i = 0; i < 4; ++i) {
            m_border[i]->setChecked(o.borders[i].width > 0);
            if (o.borders[i].width > 0)
                shown = o.borders[i];
        }
        m_borderWidth->setValue(shown.width);
        m_borderColor->setColor(shown.color);
        m_formatKind->setCurrentIndex(int(o.formatKind));
        if (m_formatPattern->text() != o.format)
            m_formatPattern->setText(o.format);
        m_hideZeros->setChecked(o.hideZeros);
        m_expressionsOff->setChecked(o.expressionsOff);
    } else {
        m_lineWidth->setValue(o.lineWidth);
        m_lineColor->setColor(o.lineColor);
        m_dash->setCurrentIndex(int(o.dash));
        m_fillShape->setColor(o.fill);
        // Within the shape group only a rectangle has a fill. Disabling a field also takes it out
        // of the Tab order, as tabFields() skips it.
        m_fillShape->setEnabled(o.kind == ReportObject::Kind::Rect);
        m_dash->setEnabled(o.kind != ReportObject::Kind::CheckBox);
    }
}

// Fields that do not apply to the kind of band are disabled but still filled, so they do not show
// values left from the band before. Data bands have a data set, and group headers a condition and
// the repeat option.
void ReportPropertyPanel::fillBand(const ReportBand &b)
{
    m_bandKind->setText(ReportDesignDocument::bandCaption(b.kind));
    m_bandHeight->setValue(b.height);
    const bool data = b.kind == ReportBandKind::MasterData || b.kind == ReportBandKind::DetailData;
    const bool group = b.kind == ReportBandKind::GroupHeader;
    m_dataSet->setEnabled(data);
    if (m_dataSet->currentText() != b.dataSet)
        m_dataSet->setCurrentText(b.dataSet);
    m_condition->setEnabled(group);
    if (m_condition->text() != b.condition)
        m_condition->setText(b.condition);
    m_repeat->setEnabled(group);
    m_repeat->setChecked(b.repeatOnNewPage);
}

void ReportPropertyPanel::fillPage(const ReportPage &p)
{
    // Setting the paper fires its handler, which would put in that paper's standard size;
    // m_filling blocks this, and the stored width and height follow.
    m_paper->setCurrentIndex(int(p.paper));
    m_pageWidth->setValue(p.width);
    m_pageHeight->setValue(p.height);
    m_orientation->setCurrentIndex(p.landscape ? 1 : 0);
    const double margins[4] = {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
}

// ---- applying -------------------------------------------------------------------------------

void ReportPropertyPanel::applyObject(const QString &field,
                                      const std::function<void(ReportObject &)> &change)
{
    const ReportObjectRef ref = m_doc->current();
    const ReportObject *obj = m_doc->object(ref);
    if (m_filling || !obj)
        return;
    // The change is made on a copy, and the object in the document is replaced through
    // setObject(). Only the current object is passed on, even when several are selected.
    ReportObject value = *obj;
    change(value);
    // A changed signal sent during the call finds the flag set, and refresh() leaves the fields
    // alone.
    m_applying = true;
    m_doc->setObject(ref, value, refKey(field, ref));
    m_applying = false;
}

void ReportPropertyPanel::applyBand(const QString &field,
                                   const std::function<void(ReportBand &)> &change)
{
    const int index = m_doc->currentBand();
    const ReportBand *band = m_doc->band(index);
    if (m_filling || !band)
        return;
    ReportBand value = *band;
    change(value);
    m_applying = true;
    // The key has the form field and band index, so the height of band 3 gives "height:3".
    m_doc->setBand(index, value, field + QLatin1Char(':') + QString::number(index));
    m_applying = false;
}

void ReportPropertyPanel::applyPage(const QString &field,
                                    const std::function<void(ReportPage &)> &change)
{
    if (m_filling)
        return;
    // Unlike the other two apply methods this one does not set m_applying, so the page fields are
    // refilled after the edit and show any value that was adjusted here.
    ReportPage value = m_doc->reportTemplate().page;
    change(value);
    // Margins leave at least a millimetre of sheet between them.
    value.marginLeft = std::min(value.marginLeft, value.sheetWidth() / 2 - 1);
    // Each margin is limited to half the sheet less 1 mm. On a sheet 210 mm wide that is 104,
    // leaving 2 mm between the two. The limits run at every page edit, so narrowing the sheet to
    // 100 mm brings a margin of 60 down to 49.
    value.marginRight = std::min(value.marginRight, value.sheetWidth() / 2 - 1);
    value.marginTop = std::min(value.marginTop, value.sheetHeight() / 2 - 1);
    value.marginBottom = std::min(value.marginBottom, value.sheetHeight() / 2 - 1);
    m_doc->setPage(value, QStringLiteral("page:") + field);
    // The page refills: a paper choice changes the size fields and back.
}

void ReportPropertyPanel::applyName()
{
    const ReportObjectRef ref = m_doc->current();
    const ReportObject *obj = m_doc->object(ref);
    if (m_filling || !obj)
        return;
    const QString name = m_name->text().trimmed();
    // Leaving the field without a change, or with only spaces added around the name, is no rename.
    if (name == obj->name)
        return;
    // The old name is copied before the call, because obj points into the document that
    // renameObject() is about to work on.
    const QString old = obj->name;
    // The document decides whether a name is accepted. On refusal the field goes back to the name
    // that still holds, and the message depends on whether the name was empty or already in use.
    // Setting the text does not fire editingFinished, so this does not run again.
    if (!m_doc->renameObject(ref, name)) {
        m_name->setText(old);
        emit refused(name.isEmpty() ? QStringLiteral("对象名称不能为空。")
                                    : QStringLiteral("对象名称“%1”已被使用，请换一个名称。").arg(name));
    }
}
