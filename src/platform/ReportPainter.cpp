/*
 * Draws a prepared report page, laid out in millimetres, on any QPainter. The short
 * PaintPreparedPage takes the resolution from the painter's device and calls the long one, which
 * builds a Scale from it and draws the items in list order, later ones over earlier ones. Each
 * item is drawn between its own save and restore, so clips, pens and fonts don't reach the next.
 */
#include "platform/ReportPainter.h"

#include "platform/ReportEngine.h"
#include "platform/ReportFonts.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

Qt::PenStyle penStyle(ReportDash dash)
{
    switch (dash) {
    case ReportDash::Solid: return Qt::SolidLine;
    case ReportDash::Dash: return Qt::DashLine;
    case ReportDash::Dot: return Qt::DotLine;
    case ReportDash::DashDot: return Qt::DashDotLine;
    case ReportDash::DashDotDot: return Qt::DashDotDotLine;
    }
    // Reached only by a value that matches no case; it is drawn solid.
    return Qt::SolidLine;
}

Qt::Alignment alignment(const PreparedItem &it)
{
    Qt::Alignment a;
    switch (it.hAlign) {
    case ReportHAlign::Left: a = Qt::AlignLeft; break;
    case ReportHAlign::Center: a = Qt::AlignHCenter; break;
    case ReportHAlign::Right: a = Qt::AlignRight; break;
    case ReportHAlign::Justify: a = Qt::AlignJustify; break;
    }
    // The horizontal flag was assigned, the vertical one is added to it: Qt reads both from one
    // value.
    switch (it.vAlign) {
    case ReportVAlign::Top: a |= Qt::AlignTop; break;
    case ReportVAlign::Center: a |= Qt::AlignVCenter; break;
    case ReportVAlign::Bottom: a |= Qt::AlignBottom; break;
    }
    return a;
}

// Converts millimetres to device pixels, with a factor for each axis because printers may differ
// in the two. At 300 dpi a factor is 300 / 25.4, about 11.81, so 10 mm become about 118 pixels.
struct Scale
{
    double x, y; // device pixels per mm
    QRectF rect(const QRectF &mm) const
    {
        return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y);
    }
    QPointF point(const QPointF &mm) const { return QPointF(mm.x() * x, mm.y() * y); }
    QPen pen(double widthMm, const QColor &color, ReportDash dash) const
    {
        QPen p(color.isValid() ? color : QColor(Qt::black));
        // A pen has one width for all directions, so the two factors are averaged: with 8 and 12
        // pixels per mm, 0.5 mm gives 5 pixels.
        p.setWidthF(widthMm * (x + y) / 2); // 0 gives a hairline
        p.setStyle(penStyle(dash));
        // Flat ends stop at the end point; Qt's default square cap would lengthen a line by half
        // its width at both ends.
        p.setCapStyle(Qt::FlatCap);
        return p;
    }
};

void drawBorders(QPainter &painter, const Scale &s, const PreparedItem &it)
{
    const QRectF r = s.rect(it.rect);
    // The order left, top, right, bottom is that of the item's borders array; both are read with
    // the same index.
    const QLineF sides[4] = {QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topLeft(), r.topRight()),
                             QLineF(r.topRight(), r.bottomRight()),
                             QLineF(r.bottomLeft(), r.bottomRight())};
    for (int i = 0; i < 4; ++i) {
        // Skipped here because a pen of width 0 would still draw a hairline.
        if (it.borders[i].width <= 0)
            continue;
        painter.setPen(s.pen(it.borders[i].width, it.borders[i].color, ReportDash::Solid));
        painter.drawLine(sides[i]);
    }
}

} // namespace

void PaintPreparedPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY)
{
    const Scale s{dpiX / 25.4, dpiY / 25.4};
    // Fonts are given in points, which the device turns into pixels at its own resolution.
    const QPaintDevice *device = painter.device();
    const double deviceDpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : dpiY;
    // Corrects fonts when the page is drawn at another resolution than the device reports: 144 dpi
    // on a 96 dpi device gives 1.5. At equal resolutions it is 1.
    const double fontScale = dpiY / deviceDpi;
    const double pad = ReportEngine::TextPadding;
    for (const PreparedItem &it : page.items) {
        painter.save();
        if (it.clipped)
            painter.setClipRect(s.rect(it.clip), Qt::IntersectClip);
        switch (it.kind) {
        case PreparedItem::Kind::Text: {
            const QRectF r = s.rect(it.rect);
            if (it.fill.isValid())
                painter.fillRect(r, it.fill);
            if (!it.text.isEmpty()) {
                // The clip to the cell holds for the text alone. It has to be gone before
                // drawBorders, whose lines are centred on the edge and would lose their outer
                // half.
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.setFont(ReportQFont(it.font, fontScale));
                painter.setPen(it.textColor.isValid() ? it.textColor : QColor(Qt::black));
                // The padding is in millimetres, so it is taken off before scaling.
                const QRectF inner = s.rect(it.rect.adjusted(pad, pad, -pad, -pad));
                int flags = int(alignment(it));
                if (it.wordWrap)
                    flags |= Qt::TextWordWrap;
                painter.drawText(inner, flags, it.text);
                painter.restore();
            }
            drawBorders(painter, s, it);
            break;
        }
        case PreparedItem::Kind::Line:
            painter.setPen(s.pen(it.lineWidth, it.lineColor, it.dash));
            painter.drawLine(s.point(it.p1), s.point(it.p2));
            break;
        case PreparedItem::Kind::Rect: {
            const QRectF r = s.rect(it.rect);
            if (it.fill.isValid())
                painter.fillRect(r, it.fill);
            // Width 0 means no outline here, while for a Line item it means a hairline.
            if (it.lineWidth > 0) {
                painter.setPen(s.pen(it.lineWidth, it.lineColor, it.dash));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        }
        painter.restore();
    }
}

void PaintPreparedPage(QPainter &painter, const PreparedPage &page)
{
    const QPaintDevice *device = painter.device();
    // 96 dpi stands in when the painter has no device.
    const double dpiX = device ? device->logicalDpiX() : 96;
    const double dpiY = device ? device->logicalDpiY() : 96;
    PaintPreparedPage(painter, page, dpiX, dpiY);
}
