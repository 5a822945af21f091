// The report designer: a modal window on one template file. The sheet shows the page, its
// margins and the bands as strips with their objects, drawn by the report painter; a tool bar
// inserts objects, the panel at the side edits the selected object, band or page, and the
// template is saved to the same file, whole or not at all.
#pragma once

#include "platform/report/ReportDesignDocument.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QComboBox;
class QStackedWidget;
class ReportPropertyPanel;
class ReportFieldTree;

// The design sheet. Mouse: a tool inserts its object where clicked; a click selects (Shift
// adds or takes away), a drag on empty band area selects by frame, a drag moves the selection
// or a handle resizes it, a drag at a band's lower edge sets its height; all to the 1 mm grid.
// Keys: the arrows move the selection 1 mm (Shift: 0.1 mm), Tab and Shift+Tab walk the objects
// of the band, Enter or F2 edits the selected object's text in the panel, Delete, Ctrl+C and
// Ctrl+V. F6 leaves the sheet (the window's pane keys).
class ReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    enum class Tool { Select, Text, Line, Rect, Picture, CheckBox, RichText, Barcode };

    explicit ReportDesignCanvas(ReportDesignDocument *document, QWidget *parent = nullptr);

    void setZoom(double zoom); // 1 is the sheet at 96 pixels to the inch
    double zoom() const { return m_zoom; }
    void setTool(Tool tool) { m_tool = tool; }
    Tool tool() const { return m_tool; }

    double pixelsPerMm() const;
    QPointF toPixel(const QPointF &sheetMm) const;
    QPointF toMm(const QPointF &pixel) const;
    // Where a point of a band, in the band's own millimetres, lies on the widget.
    QPoint bandPixel(int band, const QPointF &bandMm) const;

    QSize sizeHint() const override;

    static constexpr int Border = 16; // pixels of grey around the sheet
    static constexpr int HandleSize = 6;

signals:
    void toolDone(); // an object was inserted; the tool goes back to selecting
    void textRequested(); // the selected object was double-clicked, or Enter or F2 pressed

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // A field dropped from the field tree becomes a text object where it lands.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandEdge, Frame };
    QList<QRectF> handleRects(const ReportObjectRef &ref) const; // pixels
    int handleAt(const QPointF &pixel) const;
    void updateSize();
    void paintBand(QPainter &painter, int band);

    ReportDesignDocument *m_doc;
    double m_zoom = 1;
    Tool m_tool = Tool::Select;
    Drag m_drag = Drag::None;
    QPointF m_pressPixel;
    QList<ReportObjectRef> m_dragRefs;
    QList<ReportObject> m_dragStart;
    int m_handle = -1;
    int m_dragBand = -1;
    QString m_dragKey;
    int m_gestures = 0;
    QRectF m_frame; // pixels
    bool m_frameAdds = false;
    QList<ReportObjectRef> m_frameBase;
};

// Keys of the window: F6 and Shift+F6 go round its panes (the sheet, the property panel and the
// field list), Tab walks within a pane; Esc anywhere but on the sheet goes back to the sheet,
// Esc on the sheet closes the window.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString &path, const ReportDesignSources &sources,
                   QWidget *parent = nullptr);

    ReportDesignDocument *document() const { return m_doc; }
    ReportDesignCanvas *canvas() const { return m_canvas; }
    const ReportDesignSources &sources() const { return m_sources; }
    QString statusText() const;
    QString selectionText() const;

    // Saves to the file; a failure keeps the old file and is shown with its reason. References
    // the sources do not know are listed afterwards as a warning.
    bool save();
    // A reference from the field tree: into the selected text object at the caret, else as a
    // new text object in the current band.
    bool insertReference(const QString &reference);
    // The "Title" object; refused with a message when the template has one.
    bool addTitle();
    // The template as it stands, through the preview: with the data sets empty, or with one
    // row in which each field shows its own name.
    void preview(bool sampleData);

    // The focus into the next (or previous) pane.
    void focusNextPane(bool forward);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Asks whether to save unsaved changes; false when the window must stay open.
    bool confirmClose();
    void setStatus(const QString &text);

    ReportDesignSources m_sources;
    ReportDesignDocument *m_doc;
    ReportDesignCanvas *m_canvas;
    ReportPropertyPanel *m_panel;
    ReportFieldTree *m_fields;
    QLabel *m_status;
    QLabel *m_where; // the selected object's place and size
    bool m_closeConfirmed = false;
};

// Opens the designer modally on the template file.
void DesignReportTemplate(QWidget *parent, const QString &path,
                          const ReportDesignSources &sources = {});

inline const QString SaveTemplateQuestion = QStringLiteral("是否保存对模板的修改？");
