/*
 * Draws a report template on a millimetre sheet and turns mouse, keyboard and drag-and-drop input
 * into edits, inside a modal window with a tool bar, a field tree and a property panel. The sheet
 * widget, the panel and the window share one ReportDesignDocument: input handlers call its edit
 * and selection methods, and its changed and selectionChanged signals bring back the repaint, the
 * button states and the status texts. A drag starts in mousePressEvent, which records the mode and
 * copies of the objects; the move handler recomputes the result from those copies, and the release
 * handler finishes it. Closing runs through confirmClose, whether it begins with Esc or with the
 * window's close button.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/grid/MemTable.h"
#include "platform/Prompts.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFieldTree.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPropertyPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHash>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Screen pixels per inch at zoom 1, so a millimetre is 96 / 25.4, about 3.78 pixels.
constexpr double ScreenDpi = 96;
// Kept in pixels and divided by pixelsPerMm() at each use, so the grab distance feels the same at
// every zoom: about 1.06 mm at 100 %, about 0.26 mm at 400 %.
constexpr double HitTolerancePx = 4;

// How the painter draws an object on the sheet: its source text as written, the font as
// output maps it.
PreparedItem designItem(const ReportObject &o, const ReportFontSpec &defaultFont,
                        const QPointF &origin)
{
    // Objects store positions relative to their band; adding the band's origin gives sheet
    // millimetres. The fields copied here are common to the kinds, and the branches below add to
    // them or reset them.
    PreparedItem it;
    it.name = o.name;
    it.rect = o.rect.translated(origin);
    it.p1 = o.p1 + origin;
    it.p2 = o.p2 + origin;
    it.lineWidth = o.lineWidth;
    it.lineColor = o.lineColor;
    it.dash = o.dash;
    it.fill = o.fill;
    if (o.kind == ReportObject::Kind::Line) {
        it.kind = PreparedItem::Kind::Line;
    } else if (o.kind == ReportObject::Kind::Rect) {
        it.kind = PreparedItem::Kind::Rect;
    } else if (o.kind == ReportObject::Kind::Picture) {
        it.kind = PreparedItem::Kind::Picture;
        // The image is decoded again on each repaint, because paintBand builds a new item every
        // time. Bytes that cannot be decoded give a null image.
        it.image = QImage::fromData(o.imageData);
        it.pictureFit = o.pictureFit;
        // Drops the fill copied above: a default QColor is invalid, so the item carries no
        // background colour.
        it.fill = QColor();
        for (int i = 0; i < 4; ++i)
            it.borders[i] = o.borders[i];
    } else if (o.kind == ReportObject::Kind::CheckBox) {
        it.kind = PreparedItem::Kind::CheckBox;
    } else if (o.kind == ReportObject::Kind::Barcode) {
        // An expression's value is known only when printing: a sample stands in for it.
        it.kind = PreparedItem::Kind::Barcode;
        // One '[' anywhere in the text is enough to count as an expression. An empty text gets the
        // sample too, so a new barcode has something to show.
        it.text = o.text.contains(QLatin1Char('[')) || o.text.isEmpty()
                      ? QStringLiteral("1234567890128")
                      : o.text;
        it.font = o.font.value_or(defaultFont);
        it.font.family = ReportOutputFamily(it.font.family);
        it.fill = QColor();
        it.barcode = EncodeReportBarcode(o.barcodeKind, it.text, o.barcodeText);
    } else {
        // Takes every kind not tested above. paintBand filters out the objects that are not
        // editable before calling here, so they do not end up drawn as text.
        it.kind = o.kind == ReportObject::Kind::RichText ? PreparedItem::Kind::RichText
                                                          : PreparedItem::Kind::Text;
        it.text = o.text;
        // An object without a font of its own follows the template's font, so changing that font
        // shows at once in such objects.
        it.font = o.font.value_or(defaultFont);
        it.font.family = ReportOutputFamily(it.font.family);
        it.textColor = o.textColor;
        it.hAlign = o.hAlign;
        it.vAlign = o.vAlign;
        it.wordWrap = o.wordWrap;
        for (int i = 0; i < 4; ++i)
            it.borders[i] = o.borders[i];
    }
    return it;
}

// The band menu is filled from this list, so the order here is the order the operator sees.
const QList<ReportBandKind> BandKinds = {
    ReportBandKind::ReportTitle, ReportBandKind::PageHeader, ReportBandKind::ColumnHeader,
    ReportBandKind::MasterData,  ReportBandKind::DetailData, ReportBandKind::GroupHeader,
    ReportBandKind::GroupFooter, ReportBandKind::Summary,    ReportBandKind::PageFooter,
};

} // namespace

// ---- sheet ----------------------------------------------------------------------------------

ReportDesignCanvas::ReportDesignCanvas(ReportDesignDocument *document, QWidget *parent)
    : QWidget(parent), m_doc(document)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and the cursor could not
    // change when hovering over a handle or band edge.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt then skips erasing the background, so paintEvent must cover the whole widget itself; its
    // first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An edit can change the sheet's height or the paper, so the widget is resized before the
    // repaint. A selection change needs the repaint alone.
    connect(m_doc, &ReportDesignDocument::changed, this, [this] {
        updateSize();
        update();
    });
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    updateSize();
}

double ReportDesignCanvas::pixelsPerMm() const
{
    // At zoom 1 this is about 3.78, so a sheet 210 mm wide takes about 794 pixels.
    return m_zoom * ScreenDpi / 25.4;
}

QPointF ReportDesignCanvas::toPixel(const QPointF &mm) const
{
    // Border is a fixed number of pixels around the sheet and does not grow with the zoom, so it
    // is added after scaling.
    return mm * pixelsPerMm() + QPointF(Border, Border);
}

QPointF ReportDesignCanvas::toMm(const QPointF &pixel) const
{
    // The inverse of toPixel. Points in the border left of or above the sheet come out negative.
    return (pixel - QPointF(Border, Border)) / pixelsPerMm();
}

QPoint ReportDesignCanvas::bandPixel(int band, const QPointF &bandMm) const
{
    // Rounded to whole pixels, so converting the result back with toMm can differ by up to half a
    // pixel.
    return toPixel(m_doc->bandOrigin(band) + bandMm).toPoint();
}

void ReportDesignCanvas::setZoom(double zoom)
{
    // Both the zoom box and Ctrl+wheel come through here, so the range from 25 % to 400 % holds
    // for either.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    updateSize();
    update();
}

QSize ReportDesignCanvas::sizeHint() const
{
    const ReportPage &p = m_doc->reportTemplate().page;
    // Rounded up so that the last part of a pixel of the sheet is not cut off; the border counts
    // on both sides.
    return QSize(int(std::ceil(p.sheetWidth() * pixelsPerMm())) + 2 * Border,
                 int(std::ceil(m_doc->sheetHeight() * pixelsPerMm())) + 2 * Border);
}

void ReportDesignCanvas::updateSize()
{
    // A QScrollArea leaves its widget's size alone unless told otherwise, so the sheet has to set
    // its own size after each zoom or edit; the scroll bars follow from it.
    resize(sizeHint());
}

QList<QRectF> ReportDesignCanvas::handleRects(const ReportObjectRef &ref) const
{
    const ReportObject *obj = m_doc->object(ref);
    if (!obj)
        return {};
    const QPointF o = m_doc->bandOrigin(ref.band);
    // The position in this list is the handle's number, and the cursor table and the resize code
    // in mouseMoveEvent depend on it. A line has 0 for p1 and 1 for p2; other objects have 0 to 7,
    // with even numbers at the corners and odd ones at the middles of the sides.
    QList<QPointF> points;
    if (obj->kind == ReportObject::Kind::Line) {
        points = {toPixel(o + obj->p1), toPixel(o + obj->p2)};
    } else {
        const QRectF r(toPixel(o + obj->rect.topLeft()), toPixel(o + obj->rect.bottomRight()));
        const QPointF c = r.center();
        // Clockwise from the top-left corner.
        points = {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),
                  QPointF(r.right(), c.y()), r.bottomRight(), QPointF(c.x(), r.bottom()),
                  r.bottomLeft(),  QPointF(r.left(), c.y())};
    }
    QList<QRectF> out;
    // Handles have a fixed size in pixels, centred on their point, so they stay easy to grab at a
    // small zoom.
    for (const QPointF &p : points)
        out.append(QRectF(p - QPointF(HandleSize / 2.0, HandleSize / 2.0),
                          QSizeF(HandleSize, HandleSize)));
    return out;
}

int ReportDesignCanvas::handleAt(const QPointF &pixel) const
{
    // Matches paintEvent, which draws handles for a single selected object only; with several
    // selected there is nothing to resize.
    if (m_doc->selection().size() != 1)
        return -1;
    const QList<QRectF> handles = handleRects(m_doc->current());
    // Each handle reaches one pixel further than it is drawn. On a tiny object where handles
    // overlap, the lowest number wins.
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(pixel))
            return i;
    return -1;
}

void ReportDesignCanvas::paintBand(QPainter &painter, int band)
{
    // The index must be that of an existing band, since the pointer is not tested; paintEvent
    // passes indexes from shownBands().
    const ReportBand &b = *m_doc->band(band);
    const QRectF area(toPixel(m_doc->bandRect(band).topLeft()),
                      toPixel(m_doc->bandRect(band).bottomRight()));
    const QRectF caption(toPixel(m_doc->captionRect(band).topLeft()),
                         toPixel(m_doc->captionRect(band).bottomRight()));
    // The current band is also set while one of its objects is selected, so the highlight
    // additionally asks for an empty object selection: it marks the band itself as the thing being
    // edited.
    const bool current = m_doc->currentBand() == band && m_doc->selection().isEmpty();
    painter.fillRect(caption, current ? QColor(0xb8, 0xd0, 0xf0) : QColor(0xe4, 0xe8, 0xee));
    painter.setPen(QColor(0x40, 0x48, 0x58));
    QFont f = font();
    // The text follows the strip's height but stays readable. At 100 % the strip is 18.9 pixels
    // high and the font 13; at 25 % the result would be 3, so 8 is used.
    f.setPixelSize(std::max(8, int(caption.height() * 0.7)));
    painter.setFont(f);
    QString label = ReportDesignDocument::bandCaption(b.kind);
    if (!b.dataSet.isEmpty())
        label += QStringLiteral("：") + b.dataSet;
    if (b.kind == ReportBandKind::GroupHeader && !b.condition.isEmpty())
        label += QStringLiteral("：") + b.condition;
    painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, label);

    // The grid: every millimetre where that is wide enough to see, else every five.
    const double px = pixelsPerMm();
    // At 100 % a millimetre is 3.78 pixels, below the limit, so lines stand every 5 mm; at 150 %
    // it is 5.67 and every millimetre gets one.
    const double step = px >= 4 ? 1 : 5;
    painter.save();
    painter.setClipRect(area);
    for (double x = 0; x * px <= area.width(); x += step) {
        // Comparing with zero is exact here: x grows in whole steps of 1 or 5, which a double
        // holds without rounding, and both steps meet every multiple of 10.
        const bool major = std::fmod(x, 10) == 0;
        painter.setPen(major ? QColor(0xd8, 0xdc, 0xe4) : QColor(0xee, 0xf0, 0xf4));
        painter.drawLine(QPointF(area.left() + x * px, area.top()),
                         QPointF(area.left() + x * px, area.bottom()));
    }
    for (double y = 0; y * px <= area.height(); y += step) {
        const bool major = std::fmod(y, 10) == 0;
        painter.setPen(major ? QColor(0xd8, 0xdc, 0xe4) : QColor(0xee, 0xf0, 0xf4));
        painter.drawLine(QPointF(area.left(), area.top() + y * px),
                         QPointF(area.right(), area.top() + y * px));
    }
    // Ends the clipping to the band before the objects are drawn, so an object reaching past its
    // band is still seen whole.
    painter.restore();
    // This line marks the lower edge that can be dragged to change the band's height.
    painter.setPen(QPen(QColor(0x80, 0x88, 0x98), 1));
    painter.drawLine(area.bottomLeft(), area.bottomRight());

    const QPointF origin = m_doc->bandOrigin(band);
    const ReportFontSpec &defaultFont = m_doc->reportTemplate().font;
    // The zoom expressed as a resolution, 96 times the zoom factor, so that the painter's output
    // matches toPixel in scale.
    const double dpi = px * 25.4;
    for (const ReportObject &obj : b.objects) {
        if (!ReportDesignDocument::editable(obj)) {
            // Kept for the file, not edited here: a frame with its name where it has a place.
            if (obj.rect.isEmpty())
                continue;
            const QRectF r(toPixel(origin + obj.rect.topLeft()), toPixel(origin + obj.rect.bottomRight()));
            painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashDotLine));
            painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
            painter.drawRect(r);
            painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, obj.name);
            painter.setBrush(Qt::NoBrush);
            continue;
        }
        // Each object becomes a page of its own, so that opacity and the dotted outline can be set
        // for it alone.
        PreparedPage page;
        page.items.append(designItem(obj, defaultFont, origin));
        painter.save();
        // The item is in millimetres from the sheet's corner and the painter scales it by dpi,
        // which leaves out the border that toPixel adds. Shifting the painter makes up for it, and
        // that is why the outline below multiplies by px instead of calling toPixel.
        painter.translate(Border, Border);
        // Hidden objects are drawn faintly rather than left out, so they can still be found and
        // selected.
        if (!obj.visible)
            painter.setOpacity(0.35);
        // A text without borders still shows where it is.
        if (obj.kind == ReportObject::Kind::Text) {
            // Width 0 is a cosmetic pen, one pixel at any scale. The outline is drawn before the
            // item, so the object's own borders and text lie over it.
            painter.setPen(QPen(QColor(0xa0, 0xa8, 0xb8), 0, Qt::DotLine));
            painter.drawRect(QRectF(obj.rect.translated(origin).topLeft() * px,
                                    obj.rect.size() * px));
        }
        PaintPreparedPage(painter, page, dpi, dpi);
        painter.restore();
    }
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Covers every pixel, as WA_OpaquePaintEvent requires. What follows is painted from back to
    // front: paper, margins, bands, selection, handles and the selection frame.
    painter.fillRect(rect(), QColor(0x9a, 0xa0, 0xa8));
    const ReportPage &p = m_doc->reportTemplate().page;
    const QRectF sheet(toPixel({0, 0}), toPixel({p.sheetWidth(), m_doc->sheetHeight()}));
    painter.fillRect(sheet, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
    painter.drawRect(QRectF(toPixel({p.marginLeft, p.marginTop}),
                            toPixel({p.sheetWidth() - p.marginRight,
                                     m_doc->sheetHeight() - p.marginBottom})));
    for (int band : m_doc->shownBands())
        paintBand(painter, band);

    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ReportObjectRef &ref : m_doc->selection()) {
        const QRectF r(toPixel(m_doc->objectSheetRect(ref).topLeft()),
                       toPixel(m_doc->objectSheetRect(ref).bottomRight()));
        painter.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // One pixel outside the object, so the dashes do not hide its own border.
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
    }
    if (m_doc->selection().size() == 1) {
        painter.setPen(QColor(0x20, 0x60, 0xd0));
        painter.setBrush(Qt::white);
        for (const QRectF &h : handleRects(m_doc->current()))
            painter.drawRect(h);
    }
    if (m_drag == Drag::Frame) {
        painter.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DotLine));
        painter.setBrush(QColor(0x20, 0x60, 0xd0, 30));
        // The frame's second corner may lie left of or above the first, hence the normalising.
        painter.drawRect(m_frame.normalized());
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    const QPointF mm = toMm(pos);
    const double tolerance = HitTolerancePx / pixelsPerMm();
    m_pressPixel = pos;
    // A new key for each press: the edits of one drag share it and merge into one undo step, while
    // the next drag ("drag2" after "drag1") starts another.
    m_dragKey = QStringLiteral("drag%1").arg(++m_gestures);
    const int band = m_doc->bandAt(mm);

    if (m_tool != Tool::Select) {
        // A press outside every band inserts nothing and leaves the tool active for another try.
        if (band >= 0) {
            static const QHash<Tool, ReportObject::Kind> kinds = {
                {Tool::Text, ReportObject::Kind::Text},
                {Tool::Line, ReportObject::Kind::Line},
                {Tool::Rect, ReportObject::Kind::Rect},
                {Tool::Picture, ReportObject::Kind::Picture},
                {Tool::CheckBox, ReportObject::Kind::CheckBox},
                {Tool::RichText, ReportObject::Kind::RichText},
                {Tool::Barcode, ReportObject::Kind::Barcode}};
            const ReportObject::Kind kind = kinds.value(m_tool, ReportObject::Kind::Text);
            const QPointF local = mm - m_doc->bandOrigin(band);
            // A click on the caption also counts as the band but lies above its printable area. A
            // point 3 mm above gives a local y of -3, which becomes 0, so the object starts at the
            // band's top.
            m_doc->insertObject(band, kind, QPointF(std::max(0.0, local.x()), std::max(0.0, local.y())));
            // A tool inserts one object and then gives way to selecting; toolDone lets the tool
            // bar show the change.
            m_tool = Tool::Select;
            emit toolDone();
        }
        return;
    }
    // The order of the tests decides what an ambiguous press means: a handle first, since it
    // sticks out over its neighbours, then a band edge, then an object, and last the empty area of
    // a band.
    m_handle = handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        m_dragRefs = {m_doc->current()};
        // A copy of the object before the drag. Each move works from it and not from the result of
        // the previous move.
        m_dragStart = {*m_doc->object(m_doc->current())};
        return;
    }
    // Tested before the objects, so a press near the lower edge drags the edge even when an object
    // touches it.
    const int edge = m_doc->bandEdgeAt(mm, tolerance);
    if (edge >= 0) {
        m_drag = Drag::BandEdge;
        m_dragBand = edge;
        m_doc->selectBand(edge);
        return;
    }
    const ReportObjectRef hit = m_doc->objectAt(mm, tolerance);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (hit.isValid()) {
        // Shift+click only adds or removes the object; no drag begins.
        if (shift) {
            m_doc->toggle(hit);
            return;
        }
        if (!m_doc->selection().contains(hit))
            m_doc->select({hit});
        else if (m_doc->current() != hit) {
            // The clicked one becomes the one the panel shows, the others stay selected.
            QList<ReportObjectRef> refs = m_doc->selection();
            // The current object is the first in the selection, so moving the clicked one to the
            // front makes it current. It also becomes the one that the move aligns to the grid.
            refs.removeOne(hit);
            refs.prepend(hit);
            m_doc->select(refs);
        }
        m_drag = Drag::Move;
        // Read after the selection is settled. m_dragRefs and m_dragStart run in parallel: the
        // copy at an index belongs to the reference at the same index.
        m_dragRefs = m_doc->selection();
        m_dragStart.clear();
        for (const ReportObjectRef &r : m_dragRefs)
            m_dragStart.append(*m_doc->object(r));
        return;
    }
    if (band >= 0) {
        // With Shift the objects selected so far are remembered and the frame adds to them.
        // Without it selectBand clears them, so a simple click on empty space selects the band.
        m_frameAdds = shift;
        m_frameBase = shift ? m_doc->selection() : QList<ReportObjectRef>();
        if (!shift)
            m_doc->selectBand(band);
        m_drag = Drag::Frame;
        m_frame = QRectF(pos, pos);
        return;
    }
    m_doc->selectBand(-1); // the page
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QPointF mm = toMm(pos);
    switch (m_drag) {
    case Drag::None: {
        const double tolerance = HitTolerancePx / pixelsPerMm();
        const int h = handleAt(pos);
        if (h >= 0) {
            // A line's end point can go in any direction, so it gets a cross. The eight shapes
            // follow the handle numbers, with opposite handles sharing one: 0 and 4 lie on the
            // same diagonal.
            const bool line = m_doc->object(m_doc->current())->kind == ReportObject::Kind::Line;
            static const Qt::CursorShape shapes[8] = {
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            setCursor(line ? Qt::CrossCursor : shapes[h]);
        } else if (m_doc->bandEdgeAt(mm, tolerance) >= 0) {
            setCursor(Qt::SizeVerCursor);
        } else if (m_tool != Tool::Select) {
            setCursor(Qt::CrossCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    case Drag::Move: {
        // Measured from the press and applied to the copies made then, so rounding to the grid
        // does not add up over many small moves.
        const QPointF d = (pos - m_pressPixel) / pixelsPerMm();
        // The first object lands on the grid; the others keep their distance to it.
        const ReportObject &first = m_dragStart.first();
        const QPointF anchor = first.kind == ReportObject::Kind::Line ? first.p1 : first.rect.topLeft();
        // For an object at x = 12.3 dragged by 4.4 mm, 16.7 snaps to 17 and the shift becomes 4.7.
        // Every selected object moves by that 4.7, so those off the grid stay off it by the same
        // amount.
        const QPointF snapped(ReportDesignDocument::snap(anchor.x() + d.x()) - anchor.x(),
                              ReportDesignDocument::snap(anchor.y() + d.y()) - anchor.y());
        QList<ReportObject> moved = m_dragStart;
        for (ReportObject &o : moved)
            ReportDesignDocument::moveObject(o, snapped);
        m_doc->setObjects(m_dragRefs, moved, m_dragKey);
        return;
    }
    case Drag::Resize: {
        ReportObject o = m_dragStart.first();
        const QPointF local = mm - m_doc->bandOrigin(m_dragRefs.first().band);
        // The pointer itself is snapped, so the dragged side or end point lands on a whole
        // millimetre while the other sides keep their place.
        const QPointF p(ReportDesignDocument::snap(local.x()), ReportDesignDocument::snap(local.y()));
        if (o.kind == ReportObject::Kind::Line) {
            (m_handle == 0 ? o.p1 : o.p2) = p;
        } else {
            QRectF r = o.rect;
            // Handles 0, 6 and 7 lie on the left side, 2 to 4 on the right, 0 to 2 on top and 4 to
            // 6 at the bottom. A corner meets two of the tests: handle 0 moves left and top,
            // handle 3 only the right side.
            if (m_handle == 0 || m_handle == 6 || m_handle == 7)
                r.setLeft(p.x());
            if (m_handle >= 2 && m_handle <= 4)
                r.setRight(p.x());
            if (m_handle <= 2)
                r.setTop(p.y());
            if (m_handle >= 4 && m_handle <= 6)
                r.setBottom(p.y());
            // Dragging a side past the opposite one would give a negative size, so the rectangle
            // is turned round. The next move starts again from the untouched copy, so the handle
            // number keeps its meaning.
            o.rect = r.normalized();
        }
        m_doc->setObjects(m_dragRefs, {o}, m_dragKey);
        return;
    }
    case Drag::BandEdge: {
        // Starts from the band as it is now and replaces the height alone, so its objects and
        // other settings are passed back unchanged.
        ReportBand b = *m_doc->band(m_dragBand);
        // With the band's top at 30 mm and the pointer at 52.4, the height becomes 22. Dragging
        // above the top stops at 0.
        b.height = std::max(0.0, ReportDesignDocument::snap(mm.y() - m_doc->bandRect(m_dragBand).top()));
        m_doc->setBand(m_dragBand, b, m_dragKey);
        return;
    }
    case Drag::Frame:
        // The frame is kept in widget pixels and is not part of the template, so it needs its own
        // repaint; the other drags get theirs through the document's signals.
        m_frame.setBottomRight(pos);
        update();
        return;
    }
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drag == Drag::Frame) {
        m_frame.setBottomRight(event->position());
        const QRectF f(toMm(m_frame.normalized().topLeft()), toMm(m_frame.normalized().bottomRight()));
        // A click without a drag only selects the band.
        if (f.width() > 0.5 || f.height() > 0.5) {
            // The earlier selection stays in front, so its first object remains the current one;
            // objects already in it are not added twice.
            QList<ReportObjectRef> refs = m_frameBase;
            for (const ReportObjectRef &r : m_doc->objectsIn(f))
                if (!refs.contains(r))
                    refs.append(r);
            // An empty frame without Shift leaves the band selected, as the press made it.
            if (!refs.isEmpty() || m_frameAdds)
                m_doc->select(refs);
        }
    }
    if (m_drag == Drag::Move) {
        // Dropped over another band, the selection moves into it.
        const QPointF centre = m_doc->objectSheetRect(m_dragRefs.first()).center();
        // The centre of the first object decides for the whole selection. bandAt also counts
        // captions, so the test against bandRect makes sure the centre is inside the printable
        // area.
        const int band = m_doc->bandAt(centre);
        if (band >= 0 && band != m_dragRefs.first().band
            && m_doc->bandRect(band).contains(centre))
            m_doc->moveToBand(m_dragRefs, band, m_dragKey);
    }
    // The copies and references are of use only during the drag; dropping them keeps later events
    // from working with outdated indexes.
    m_drag = Drag::None;
    m_dragRefs.clear();
    m_dragStart.clear();
    update();
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair has already made the object current, so only a double click that
    // hits the current object asks for its text. The second press starts no drag, because this
    // handler does not pass it to mousePressEvent.
    if (event->button() == Qt::LeftButton && m_doc->object(m_doc->current())
        && m_doc->objectAt(toMm(event->position()), HitTolerancePx / pixelsPerMm()) == m_doc->current())
        emit textRequested();
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Arrow keys move by a whole millimetre, or with Shift by a tenth for placing between grid
    // lines.
    const double step = shift ? 0.1 : 1;
    // Copy and paste are handled here and have no shortcut on the tool bar, so the keys keep their
    // usual meaning in the panel's text fields.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_C) {
            m_doc->copySelection();
            return;
        }
        if (event->key() == Qt::Key_V) {
            m_doc->paste();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // The panel decides which of the object's fields holds its text.
        if (m_doc->selection().size() == 1) {
            emit textRequested();
            return;
        }
        break;
    case Qt::Key_Left: m_doc->nudgeSelection(-step, 0); return;
    case Qt::Key_Right: m_doc->nudgeSelection(step, 0); return;
    case Qt::Key_Up: m_doc->nudgeSelection(0, -step); return;
    case Qt::Key_Down: m_doc->nudgeSelection(0, step); return;
    case Qt::Key_Delete: m_doc->deleteSelection(); return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void ReportDesignCanvas::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore(); // the scroll area scrolls
        return;
    }
    // The two factors cancel each other, 1.25 * 0.8 = 1, so a step in and a step out return to the
    // same zoom, unless a limit was hit between them.
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
}

bool ReportDesignCanvas::focusNextPrevChild(bool next)
{
    // Tab walks the objects of the band instead of leaving the sheet.
    m_doc->selectNextInBand(!next);
    // True tells Qt that the focus change has been dealt with, so the focus stays on the sheet. F6
    // and Shift+F6 lead to the other panes (see focusNextPane).
    return true;
}

void ReportDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // On entry only the data's type is checked; whether the pointer is over a band is decided on
    // each move.
    if (event->mimeData()->hasFormat(ReportReferenceMimeType))
        event->acceptProposedAction();
}

void ReportDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(ReportReferenceMimeType)
        && m_doc->bandAt(toMm(event->position())) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignCanvas::dropEvent(QDropEvent *event)
{
    const QPointF mm = toMm(event->position());
    const int band = m_doc->bandAt(mm);
    const QString reference =
        QString::fromUtf8(event->mimeData()->data(ReportReferenceMimeType));
    // Data without this format reads as empty, so it is refused here in the same way as a drop
    // outside the bands.
    if (band < 0 || reference.isEmpty()) {
        event->ignore();
        return;
    }
    const QPointF at = mm - m_doc->bandOrigin(band);
    m_doc->insertObject(band, ReportObject::Kind::Text, QPointF(std::max(0.0, at.x()), std::max(0.0, at.y())),
                        reference);
    event->acceptProposedAction();
    // Takes the focus from the field tree, so that the keys typed next act on the sheet.
    setFocus();
}

// ---- window ---------------------------------------------------------------------------------

ReportDesigner::ReportDesigner(const QString &path, const ReportDesignSources &sources,
                               QWidget *parent)
    : QDialog(parent), m_sources(sources), m_doc(new ReportDesignDocument(this))
{
    setWindowTitle(QStringLiteral("报表设计"));
    // Must come before the views are made: the sheet takes its size from the template in its
    // constructor. The result is kept for the status line at the end.
    const bool loaded = m_doc->open(path);
    m_canvas = new ReportDesignCanvas(m_doc);
    m_canvas->setObjectName(QStringLiteral("sheet"));
    m_panel = new ReportPropertyPanel(m_doc, sources);
    m_panel->setObjectName(QStringLiteral("properties"));
    m_fields = new ReportFieldTree(sources);
    m_fields->setObjectName(QStringLiteral("fields"));
    connect(m_fields, &ReportFieldTree::referenceChosen, this, &ReportDesigner::insertReference);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));

    auto *toolbar = new QToolBar;
    auto *saveAct = toolbar->addAction(QStringLiteral("保存"), this, &ReportDesigner::save);
    saveAct->setShortcut(QKeySequence::Save);
    saveAct->setObjectName(QStringLiteral("save"));
    auto *undoAct = toolbar->addAction(QStringLiteral("撤销"), m_doc, &ReportDesignDocument::undo);
    undoAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto *redoAct = toolbar->addAction(QStringLiteral("重做"), m_doc, &ReportDesignDocument::redo);
    redoAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    toolbar->addSeparator();
    // An action group is exclusive by default, so exactly one tool button shows as checked at a
    // time.
    auto *tools = new QActionGroup(this);
    const QList<QPair<QString, ReportDesignCanvas::Tool>> toolList = {
        {QStringLiteral("选择"), ReportDesignCanvas::Tool::Select},
        {QStringLiteral("文本"), ReportDesignCanvas::Tool::Text},
        {QStringLiteral("线条"), ReportDesignCanvas::Tool::Line},
        {QStringLiteral("矩形"), ReportDesignCanvas::Tool::Rect},
        {QStringLiteral("图片"), ReportDesignCanvas::Tool::Picture},
        {QStringLiteral("复选框"), ReportDesignCanvas::Tool::CheckBox},
        {QStringLiteral("富文本"), ReportDesignCanvas::Tool::RichText},
        {QStringLiteral("条码"), ReportDesignCanvas::Tool::Barcode}};
    // Matched to toolList by position. A new tool needs an entry in both lists at the same place,
    // or the loop reads the wrong name or runs past the end.
    const char *toolNames[] = {"toolSelect", "toolText",     "toolLine",     "toolRect",
                               "toolPicture", "toolCheckBox", "toolRichText", "toolBarcode"};
    QList<QAction *> toolActions;
    for (int i = 0; i < toolList.size(); ++i) {
        const ReportDesignCanvas::Tool tool = toolList[i].second;
        QAction *a = toolbar->addAction(toolList[i].first, this, [this, tool] {
            m_canvas->setTool(tool);
            m_canvas->setFocus();
        });
        a->setObjectName(QLatin1String(toolNames[i]));
        a->setCheckable(true);
        tools->addAction(a);
        toolActions.append(a);
    }
    toolActions.first()->setChecked(true);
    // The sheet has already gone back to selecting, so only the button needs to follow. setChecked
    // does not emit triggered, so the tool's own handler does not run.
    connect(m_canvas, &ReportDesignCanvas::toolDone, this,
            [toolActions] { toolActions.first()->setChecked(true); });
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("复制"), m_doc, &ReportDesignDocument::copySelection);
    toolbar->addAction(QStringLiteral("粘贴"), m_doc, &ReportDesignDocument::paste);
    toolbar->addAction(QStringLiteral("删除"), m_doc, &ReportDesignDocument::deleteSelection);
    toolbar->addSeparator();
    auto *bandMenu = new QMenu(this);
    for (ReportBandKind kind : BandKinds) {
        QAction *a = bandMenu->addAction(ReportDesignDocument::bandCaption(kind), this,
                                         [this, kind] { m_doc->addBand(kind); });
        // The kind travels with the action, so that the handler below can tell which band each
        // entry stands for.
        a->setData(int(kind));
    }
    // Checked each time the menu opens rather than after every edit, since the answer matters only
    // while the menu is shown.
    connect(bandMenu, &QMenu::aboutToShow, this, [this, bandMenu] {
        for (QAction *a : bandMenu->actions())
            a->setEnabled(m_doc->canAddBand(ReportBandKind(a->data().toInt())));
    });
    auto *addBand = new QToolButton;
    addBand->setText(QStringLiteral("添加栏"));
    addBand->setMenu(bandMenu);
    addBand->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(addBand);
    // With the page selected there is no current band and nothing happens. The question is asked
    // only if objects would go with the band; an empty one is removed at once.
    auto *removeBand = toolbar->addAction(QStringLiteral("删除栏"), this, [this] {
        const ReportBand *b = m_doc->band(m_doc->currentBand());
        if (!b)
            return;
        if (!b->objects.isEmpty()
            && !Prompts::question(this, QStringLiteral("删除“%1”栏及其中的对象？")
                                            .arg(ReportDesignDocument::bandCaption(b->kind))))
            return;
        m_doc->removeBand(m_doc->currentBand());
    });
    removeBand->setObjectName(QStringLiteral("removeBand"));
    toolbar->addAction(QStringLiteral("页面设置"), this, [this] { m_doc->selectBand(-1); });
    toolbar->addAction(QStringLiteral("标题对象"), this, &ReportDesigner::addTitle)
        ->setObjectName(QStringLiteral("addTitle"));
    auto *fieldsAct = toolbar->addAction(QStringLiteral("字段"), this, [this] { m_fields->setFocus(); });
    fieldsAct->setObjectName(QStringLiteral("focusFields"));
    fieldsAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    fieldsAct->setToolTip(QStringLiteral("字段、变量和函数 (Ctrl+D)"));
    toolbar->addSeparator();
    auto *previewAct =
        toolbar->addAction(QStringLiteral("预览"), this, [this] { preview(false); });
    previewAct->setObjectName(QStringLiteral("preview"));
    previewAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    toolbar->addAction(QStringLiteral("样例预览"), this, [this] { preview(true); })
        ->setObjectName(QStringLiteral("previewSample"));
    toolbar->addSeparator();
    auto *zoom = new QComboBox;
    zoom->setObjectName(QStringLiteral("zoom"));
    zoom->setFocusPolicy(Qt::ClickFocus);
    for (int percent : {50, 75, 100, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 100 %. It is set before the signal is connected, so it does not call setZoom
    // while the window is being built.
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom](int i) { m_canvas->setZoom(zoom->itemData(i).toDouble()); });
    toolbar->addWidget(zoom);

    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the sheet, which was created without a parent.
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setFocusPolicy(Qt::NoFocus); // the sheet takes the keys, not its frame
    auto *splitter = new QSplitter;
    // The current entry whole (declarations are long) with its description under the tree.
    auto *fieldInfo = new QLabel;
    fieldInfo->setObjectName(QStringLiteral("fieldInfo"));
    fieldInfo->setWordWrap(true);
    fieldInfo->setMinimumHeight(48);
    fieldInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The item is null when the tree has no current entry, and the text is then cleared. The
    // second column holds the description and is left out when empty.
    connect(m_fields, &QTreeWidget::currentItemChanged, fieldInfo, [fieldInfo](QTreeWidgetItem *item) {
        fieldInfo->setText(!item ? QString()
                                 : item->text(1).isEmpty() ? item->text(0)
                                                           : item->text(0) + QLatin1Char('\n') + item->text(1));
    });
    auto *fieldSide = new QWidget;
    auto *fieldLayout = new QVBoxLayout(fieldSide);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(m_fields, 1);
    fieldLayout->addWidget(fieldInfo);
    splitter->addWidget(fieldSide);
    splitter->addWidget(scroll);
    splitter->addWidget(m_panel);
    // Extra width goes to the sheet in the middle; the side panes keep theirs when the window
    // grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 540, 300});
    m_panel->setMinimumWidth(300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    m_where = new QLabel;
    auto *statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(6, 3, 6, 3);
    statusLine->addWidget(m_status, 1);
    statusLine->addWidget(m_where);
    layout->addLayout(statusLine);

    // The action pointers are captured by value because the lambda stays connected long after the
    // constructor's local variables are gone.
    auto updateActions = [this, undoAct, redoAct, removeBand] {
        undoAct->setEnabled(m_doc->canUndo());
        redoAct->setEnabled(m_doc->canRedo());
        // Also false for the page, whose band index is -1.
        removeBand->setEnabled(m_doc->band(m_doc->currentBand()) != nullptr);
        setWindowTitle(QStringLiteral("报表设计 - ") + m_doc->path()
                       + (m_doc->isModified() ? QStringLiteral(" *") : QString()));
    };
    auto updateWhere = [this] {
        const ReportObject *obj = m_doc->object(m_doc->current());
        QString text;
        // Shows the current object if it can be edited, otherwise the current band's height, and
        // nothing for the page. Object positions are relative to the band, not to the sheet.
        if (obj && ReportDesignDocument::editable(*obj)) {
            const auto n = [](double v) { return QString::number(v, 'f', 1); };
            text = obj->kind == ReportObject::Kind::Line
                       ? QStringLiteral("%1：(%2, %3) - (%4, %5) mm")
                             .arg(obj->name, n(obj->p1.x()), n(obj->p1.y()), n(obj->p2.x()), n(obj->p2.y()))
                       : QStringLiteral("%1：左 %2 上 %3 宽 %4 高 %5 mm")
                             .arg(obj->name, n(obj->rect.x()), n(obj->rect.y()), n(obj->rect.width()),
                                  n(obj->rect.height()));
            if (m_doc->selection().size() > 1)
                text += QStringLiteral("（共选中 %1 个）").arg(m_doc->selection().size());
        } else if (const ReportBand *b = m_doc->band(m_doc->currentBand())) {
            text = QStringLiteral("%1：高 %2 mm")
                       .arg(ReportDesignDocument::bandCaption(b->kind), QString::number(b->height, 'f', 1));
        }
        m_where->setText(text);
    };
    connect(m_doc, &ReportDesignDocument::changed, this, updateWhere);
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, updateWhere);
    connect(m_doc, &ReportDesignDocument::changed, this, updateActions);
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, updateActions);
    // Opening the file happened before the connections were made, so the buttons and title need
    // this first call.
    updateActions();
    // The way into the text and back: a double click, Enter or F2 on the sheet moves the focus to
    // the panel's text, and textDone returns it to the sheet.
    connect(m_canvas, &ReportDesignCanvas::textRequested, m_panel, &ReportPropertyPanel::focusText);
    connect(m_panel, &ReportPropertyPanel::textDone, this, [this] { m_canvas->setFocus(Qt::OtherFocusReason); });
    auto *nextPane = new QAction(this);
    nextPane->setShortcut(QKeySequence(Qt::Key_F6));
    connect(nextPane, &QAction::triggered, this, [this] { focusNextPane(true); });
    auto *previousPane = new QAction(this);
    previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(previousPane, &QAction::triggered, this, [this] { focusNextPane(false); });
    // These actions have no button or menu entry. Their shortcuts work only because they are added
    // to the window, and then from any pane.
    addActions({nextPane, previousPane});
    connect(m_panel, &ReportPropertyPanel::refused, this, [this](const QString &text) {
        setStatus(text);
        Prompts::info(this, text);
    });

    // A template that could not be read does not stop the window from opening; the status line
    // gives the reason and says that a new one is being edited.
    setStatus(loaded ? QStringLiteral("模板：") + path
                     : QStringLiteral("模板未能读取，已按新模板打开（%1）").arg(m_doc->loadError()));
    resize(1280, 800);
    m_canvas->setFocus();
}

QString ReportDesigner::statusText() const
{
    return m_status->text();
}

QString ReportDesigner::selectionText() const
{
    return m_where->text();
}

void ReportDesigner::setStatus(const QString &text)
{
    m_status->setText(text);
}

bool ReportDesigner::save()
{
    QString error;
    // False here also keeps the window open when the save was started by closing (see
    // confirmClose).
    if (!m_doc->save(&error)) {
        const QString text = QStringLiteral("模板保存失败，原文件未改动。\n原因：") + error;
        setStatus(text);
        Prompts::info(this, text);
        return false;
    }
    setStatus(QStringLiteral("模板已保存：") + m_doc->path());
    // Only a warning: a template taken from another kind prints such fields empty.
    const QStringList unknown = UnknownReportReferences(m_doc->reportTemplate(), m_sources);
    if (!unknown.isEmpty()) {
        setStatus(QStringLiteral("模板已保存，但有 %1 处引用无法识别").arg(unknown.size()));
        Prompts::info(this, QStringLiteral("模板已保存。以下引用无法识别，打印时为空：\n")
                                + unknown.join(QLatin1Char('\n')));
    }
    return true;
}

bool ReportDesigner::insertReference(const QString &reference)
{
    if (reference.isEmpty())
        return false;
    // The caret in the panel comes first: if the panel takes the reference, it goes into the text
    // being edited and no new object is made.
    if (m_panel->insertAtCaret(reference))
        return true;
    // Otherwise the current band gets it. With the page selected there is no band to put it in, so
    // the operator is asked to choose one.
    const int band = m_doc->currentBand();
    if (band < 0 || !m_doc->band(band)) {
        setStatus(QStringLiteral("请先选择文本对象或栏，再插入字段。"));
        return false;
    }
    // An object other than a text selected: the field gets an object of its own.
    return m_doc->insertTextInBand(band, reference).isValid();
}

bool ReportDesigner::addTitle()
{
    if (m_doc->addTitleObject()) {
        setStatus(QStringLiteral("已添加标题对象 Title。"));
        return true;
    }
    const QString text = QStringLiteral("模板中已有名为“Title”的对象！");
    setStatus(text);
    Prompts::info(this, text);
    return false;
}

void ReportDesigner::preview(bool sampleData)
{
    // The engine is given plain pointers. Each table is a separate allocation, so its address
    // stays valid while the vector grows.
    std::vector<std::unique_ptr<MemTable>> tables; // outlive the engine that reads them
    ReportEngine engine;
    // Taken from the document and not from the file, so the preview includes changes that are not
    // saved yet.
    engine.setTemplate(m_doc->reportTemplate());
    for (const ReportFunction &f : m_sources.functions)
        engine.addFunction(f);
    for (const ReportDesignDataSet &ds : m_sources.dataSets) {
        auto table = std::make_unique<MemTable>();
        for (const QString &field : ds.fields)
            table->addField(field, MemFieldType::Text);
        table->open();
        // The sample is a single row in which each field holds its own name, so a field called
        // "Amount" prints as "Amount". Without sample data the tables are open but have no rows.
        if (sampleData && table->append()) {
            for (const QString &field : ds.fields)
                table->setValue(field, field);
            // A row that cannot be posted is given up, so the table is not left in the middle of
            // an insert when the engine reads it.
            if (!table->post())
                table->cancel();
        }
        engine.setDataSet(ds.name, table.get());
        tables.push_back(std::move(table));
    }
    engine.prepare();
    PreviewReport(engine.prepared(), QStringLiteral("预览 - ") + m_doc->path(), this);
}

void ReportDesigner::focusNextPane(bool forward)
{
    const QList<QWidget *> panes = {m_canvas, m_panel, m_fields};
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = -1;
    // The focus is often on a field inside a pane rather than on the pane, so its ancestors count
    // as well.
    for (qsizetype i = 0; i < panes.size(); ++i)
        if (focused && (focused == panes[i] || panes[i]->isAncestorOf(focused)))
            at = i;
    // From outside every pane (the tool bar) the way in is the sheet.
    const qsizetype n = panes.size();
    // Adding n - 1 steps back without going negative. With three panes, backwards from 0 gives (0
    // + 2) % 3 = 2, and forwards from 2 gives 3 % 3 = 0.
    const qsizetype to = at < 0 ? 0 : (at + (forward ? 1 : n - 1)) % n;
    // The panel is a container, so it chooses the field that takes the focus.
    if (panes[to] == m_panel)
        m_panel->focusFirstField();
    else
        panes[to]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void ReportDesigner::keyPressEvent(QKeyEvent *event)
{
    // Esc ends the work in a pane first; only on the sheet does it close the window.
    QWidget *focused = QApplication::focusWidget();
    // QDialog would treat Esc as reject() and start closing, so the key is used up here while the
    // focus is in another part of the window.
    if (event->key() == Qt::Key_Escape && !event->modifiers() && focused && focused != m_canvas
        && isAncestorOf(focused)) {
        m_canvas->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ReportDesigner::confirmClose()
{
    // True means that the window may close. Answering no to the question also gives true and drops
    // the changes; a save that fails gives false, so the work stays open.
    if (!m_doc->isModified())
        return true;
    if (!Prompts::question(this, SaveTemplateQuestion))
        return true;
    return save();
}

void ReportDesigner::reject()
{
    // Esc on the sheet arrives here directly and asks. When closeEvent has already asked, the flag
    // keeps the question from coming twice.
    if (!m_closeConfirmed && !confirmClose())
        return;
    m_closeConfirmed = false;
    QDialog::reject();
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open after a failed save.
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    m_closeConfirmed = true; // the base closes through reject()
    QDialog::closeEvent(event);
    // Cleared here as well, in case the base class did not pass through reject(); a flag left set
    // would let a later close skip the question.
    m_closeConfirmed = false;
}

void DesignReportTemplate(QWidget *parent, const QString &path, const ReportDesignSources &sources)
{
    // exec() returns only when the window is closed, so the designer and its document can live on
    // the stack, and the sources need to last only for this call.
    ReportDesigner designer(path, sources, parent);
    designer.exec();
}
