// The designer's property panel: the selected object's, the current band's or the page's
// settings, each change one step of the document's undo.
#pragma once

#include "platform/report/ReportDesignDocument.h"

#include <QStackedWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// A colour as "#rrggbb" text with a button for the colour dialog; empty for none where allowed.
class ReportColorEdit : public QWidget
{
    Q_OBJECT
public:
    explicit ReportColorEdit(bool allowNone, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void colorChanged(const QColor &color);

private:
    void takeText();
    bool m_allowNone;
    QColor m_color;
    QLineEdit *m_edit;
    QToolButton *m_button;
};

class ReportPropertyPanel : public QStackedWidget
{
    Q_OBJECT
public:
    ReportPropertyPanel(ReportDesignDocument *document, const ReportDesignSources &sources,
                        QWidget *parent = nullptr);

    // Fills the fields from the document, unless the change came from a field of this panel.
    void refresh();
    // Puts the cursor into the selected object's text (a text's, the data of a bar code, a
    // check box's expression), all of it selected; nothing for an object without a text.
    void focusText();
    // The first field of the shown page takes the focus.
    void focusFirstField();
    // Types `text` into the selected text object at the caret; false when no single text
    // object is selected.
    bool insertAtCaret(const QString &text);

signals:
    void refused(const QString &text);
    // Ctrl+Enter in the text: the text is done with.
    void textDone();

protected:
    // Enter in a one-line field takes its value and moves on to the next field; Ctrl+Enter in
    // the text ends it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab go round the fields of the shown page and never leave the panel.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *buildObjectPage();
    QWidget *buildBandPage(const ReportDesignSources &sources);
    QWidget *buildPagePage();
    void fillObject(const ReportObject &obj);
    void fillBand(const ReportBand &band);
    void fillPage(const ReportPage &page);
    void applyObject(const QString &field, const std::function<void(ReportObject &)> &change);
    void applyBand(const QString &field, const std::function<void(ReportBand &)> &change);
    void applyPage(const QString &field, const std::function<void(ReportPage &)> &change);
    void applyName();
    void loadPicture();
    QDoubleSpinBox *mmSpin(const QString &name, double min, double max);
    // The fields of the shown page that Tab stops at, in the window's Tab order.
    QList<QWidget *> tabFields() const;
    // Focuses a field of the shown page and scrolls it into view.
    void focusField(QWidget *field, Qt::FocusReason reason);

    ReportDesignDocument *m_doc;
    bool m_applying = false;
    bool m_filling = false;

    // Object
    QLabel *m_kind;
    QLineEdit *m_name;
    QLabel *m_xLabel, *m_yLabel, *m_wLabel, *m_hLabel;
    QDoubleSpinBox *m_x, *m_y, *m_w, *m_h;
    QWidget *m_textGroup, *m_shapeGroup;
    QPlainTextEdit *m_text;
    QComboBox *m_family;
    QDoubleSpinBox *m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    ReportColorEdit *m_textColor, *m_fill, *m_borderColor, *m_lineColor;
    QComboBox *m_hAlign, *m_vAlign;
    QCheckBox *m_wordWrap, *m_canGrow;
    QCheckBox *m_border[4];
    QDoubleSpinBox *m_borderWidth, *m_lineWidth;
    QCheckBox *m_visible;
    QComboBox *m_formatKind;
    QLineEdit *m_formatPattern;
    QCheckBox *m_hideZeros, *m_expressionsOff;
    QComboBox *m_dash;
    QWidget *m_pictureGroup, *m_checkGroup, *m_barcodeGroup;
    QLabel *m_pictureInfo;
    QComboBox *m_pictureFit, *m_barcodeKind;
    QLineEdit *m_checkExpression, *m_barcodeData;
    QCheckBox *m_barcodeText;
    // Band
    QLabel *m_bandKind;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_dataSet;
    QLineEdit *m_condition;
    QCheckBox *m_repeat;
    // Page
    QComboBox *m_paper, *m_orientation;
    QDoubleSpinBox *m_pageWidth, *m_pageHeight;
    QDoubleSpinBox *m_margins[4];
    ReportColorEdit *m_fillShape;
};
