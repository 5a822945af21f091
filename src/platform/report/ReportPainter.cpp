/*
 * Draws the items of a prepared page in list order, so later items cover earlier ones. Items are
 * measured in millimetres; Scale turns them into device pixels, and fonts get their own factor
 * because the device converts points by its own resolution. Each item is drawn between a save and
 * a restore, so its clip, pen and brush do not reach the next one. The shorter overload takes the
 * resolution from the device and calls the longer one.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportRichText.h"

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
    // Reached only by a value outside the enumeration.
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
    switch (it.vAlign) {
    case ReportVAlign::Top: a |= Qt::AlignTop; break;
    case ReportVAlign::Center: a |= Qt::AlignVCenter; break;
    case ReportVAlign::Bottom: a |= Qt::AlignBottom; break;
    }
    return a;
}

// Millimetres to device pixels, with a factor for each axis since a device may have different
// resolutions; 600 dpi gives 600 / 25.4 = 23.6 pixels per mm.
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
        // One pen width has to serve both axes, so their mean is used: 0.25 mm at 600 dpi is about
        // 5.9 pixels.
        p.setWidthF(widthMm * (x + y) / 2); // 0 gives a hairline
        p.setStyle(penStyle(dash));
        // Qt's default square cap would lengthen each line by half its width at both ends.
        p.setCapStyle(Qt::FlatCap);
        return p;
    }
};

void drawBorders(QPainter &painter, const Scale &s, const PreparedItem &it)
{
    const QRectF r = s.rect(it.rect);
    // The order left, top, right, bottom is the order of it.borders; a change here must follow
    // there.
    const QLineF sides[4] = {QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topLeft(), r.topRight()),
                             QLineF(r.topRight(), r.bottomRight()),
                             QLineF(r.bottomLeft(), r.bottomRight())};
    for (int i = 0; i < 4; ++i) {
        // Zero means no side here; passed on to the pen it would become a hairline.
        if (it.borders[i].width <= 0)
            continue;
        painter.setPen(s.pen(it.borders[i].width, it.borders[i].color, ReportDash::Solid));
        painter.drawLine(sides[i]);
    }
}

void drawPicture(QPainter &painter, const QRectF &r, const PreparedItem &it, const Scale &s)
{
    if (it.image.isNull() || r.isEmpty())
        return;
    // Without a matching fit the image is stretched over the whole rectangle.
    QRectF target = r;
    const QSizeF natural = it.image.size();
    if (it.pictureFit == ReportPictureFit::Proportional) {
        // Only the ratio of the pixel size counts: 200 x 100 in a square of 100 gives 100 x 50,
        // centred.
        const QSizeF fitted = natural.scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    } else if (it.pictureFit == ReportPictureFit::Center) {
        // The image at its own size: its resolution, or 96 dpi when it names none.
        const double dpmX = it.image.dotsPerMeterX() > 0 ? it.image.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = it.image.dotsPerMeterY() > 0 ? it.image.dotsPerMeterY() : 96 / 0.0254;
        // Pixels over dots per metre, times 1000, is the size in mm: 96 pixels at 96 dpi give
        // 25.4.
        const QSizeF mm(natural.width() / dpmX * 1000, natural.height() / dpmY * 1000);
        const QSizeF size(mm.width() * s.x, mm.height() * s.y);
        target = QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
        // An image larger than its rectangle would otherwise run over its neighbours.
        painter.setClipRect(r, Qt::IntersectClip);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, it.image);
}

void drawCheckBox(QPainter &painter, const QRectF &r, const PreparedItem &it, const Scale &s)
{
    const double side = std::min(r.width(), r.height());
    if (side <= 0)
        return;
    const QRectF box(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(s.pen(it.lineWidth, it.lineColor, ReportDash::Solid));
    painter.drawRect(box);
    if (!it.checked)
        return;
    // Width 0 is only a placeholder; the next line makes the tick 12 % of the box side, so it
    // grows with the box.
    QPen tick = s.pen(0, it.lineColor, ReportDash::Solid);
    tick.setWidthF(side * 0.12);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    const auto at = [&box](double fx, double fy) {
        return QPointF(box.x() + box.width() * fx, box.y() + box.height() * fy);
    };
    const QPointF points[3] = {at(0.2, 0.52), at(0.42, 0.74), at(0.8, 0.26)};
    painter.drawPolyline(points, 3);
}

} // namespace

void PaintPreparedPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY)
{
    const Scale s{dpiX / 25.4, dpiY / 25.4};
    // Fonts are given in points, which the device turns into pixels at its own resolution.
    const QPaintDevice *device = painter.device();
    const double deviceDpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : dpiY;
    // At 192 dpi asked for on a 96 dpi device the factor is 2, so a 10 pt font is set as 20 pt.
    // When both resolutions agree it is 1.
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
                // This inner save ends the text clip before the borders are drawn, as they
                // straddle the edge and would lose their outer half.
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.setFont(ReportQFont(it.font, fontScale));
                painter.setPen(it.textColor.isValid() ? it.textColor : QColor(Qt::black));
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
            // A width of 0 leaves the outline out, though for a line item it draws a hairline.
            if (it.lineWidth > 0) {
                painter.setPen(s.pen(it.lineWidth, it.lineColor, it.dash));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case PreparedItem::Kind::Picture:
            drawPicture(painter, s.rect(it.rect), it, s);
            drawBorders(painter, s, it);
            break;
        case PreparedItem::Kind::CheckBox:
            drawCheckBox(painter, s.rect(it.rect), it, s);
            break;
        case PreparedItem::Kind::RichText:
            if (it.fill.isValid())
                painter.fillRect(s.rect(it.rect), it.fill);
            // Gets the rectangle in mm and the resolution, not scaled pixels like the other
            // drawing calls.
            if (!it.text.isEmpty())
                PaintReportRichText(painter, it.rect, it.text, it.font, it.textColor, dpiX, dpiY);
            drawBorders(painter, s, it);
            break;
        case PreparedItem::Kind::Barcode:
            // Data the kind cannot encode leaves the rectangle empty; the print goes on.
            PaintReportBarcode(painter, s.rect(it.rect), it.barcode, it.font.family);
            break;
        }
        painter.restore();
    }
}

void PaintPreparedPage(QPainter &painter, const PreparedPage &page)
{
    const QPaintDevice *device = painter.device();
    // A painter without a device counts as 96 dpi.
    const double dpiX = device ? device->logicalDpiX() : 96;
    const double dpiY = device ? device->logicalDpiY() : 96;
    PaintPreparedPage(painter, page, dpiX, dpiY);
}
