/*
 * Turns bar code data into device-independent shapes and draws them. EncodeReportBarcode checks
 * the input, runs libzint and copies its vector result into ReportBarcodeShapes, so nothing of the
 * encoder outlives the call. PaintReportBarcode later scales those shapes into a rectangle; it
 * relies on the valid flag, which guarantees a size it can divide by.
 */
#include "platform/report/ReportBarcode.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <memory>
#include <zint.h>

namespace {

int symbology(ReportBarcodeKind kind)
{
    switch (kind) {
    case ReportBarcodeKind::Code128: return BARCODE_CODE128;
    case ReportBarcodeKind::Ean13: return BARCODE_EANX;
    case ReportBarcodeKind::Code39: return BARCODE_CODE39;
    case ReportBarcodeKind::QrCode: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

} // namespace

ReportBarcodeShapes EncodeReportBarcode(ReportBarcodeKind kind, const QString &data, bool showText)
{
    ReportBarcodeShapes out;
    out.twoDimensional = kind == ReportBarcodeKind::QrCode;
    if (data.isEmpty()) {
        out.error = QStringLiteral("no data");
        return out;
    }
    // The encoder would also make EAN-8 or add-on symbols of shorter digit strings.
    if (kind == ReportBarcodeKind::Ean13) {
        // The comparison with '0' to '9' also turns away digits of other scripts. With 12 digits
        // the encoder adds the check digit.
        bool digits = data.size() == 12 || data.size() == 13;
        for (const QChar c : data)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits) {
            out.error = QStringLiteral("EAN-13 takes 12 or 13 digits");
            return out;
        }
    }
    // Frees the symbol and the vector data it owns on each return below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    symbol->symbology = symbology(kind);
    // Tells libzint that the bytes are UTF-8, matching the conversion below.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = showText && !out.twoDimensional ? 1 : 0;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings: the symbol was still made and is used.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    const zint_vector &v = *symbol->vector;
    out.size = QSizeF(v.width, v.height);
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) // foreground or black; white is the background
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_string *s = v.strings; s; s = s->next) {
        ReportBarcodeShapes::Text t;
        t.anchor = QPointF(s->x, s->y);
        t.size = s->fsize;
        // libzint's halign is 0 for centred, 1 for left and 2 for right.
        t.align = s->halign == 1 ? Qt::AlignLeft : s->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        t.text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        out.texts.append(t);
    }
    // Set last, so each early return above leaves the result invalid with its reason in error.
    out.valid = out.size.width() > 0 && out.size.height() > 0;
    return out;
}

void PaintReportBarcode(QPainter &painter, const QRectF &target, const ReportBarcodeShapes &shapes,
                        const QString &family)
{
    if (!shapes.valid || target.isEmpty())
        return;
    // Linear codes stretch separately in each direction, so their bars fill the rectangle.
    double sx = target.width() / shapes.size.width();
    double sy = target.height() / shapes.size.height();
    QPointF origin = target.topLeft();
    if (shapes.twoDimensional) {
        // The smaller scale keeps the modules square. A 50 x 50 symbol in a 100 x 60 target gets
        // min(2, 1.2) = 1.2, is drawn 60 x 60 and starts 20 in from the left.
        sx = sy = std::min(sx, sy);
        origin += QPointF((target.width() - shapes.size.width() * sx) / 2,
                          (target.height() - shapes.size.height() * sy) / 2);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // One path of all bars: a PDF gets one filled shape instead of hundreds of objects.
    QPainterPath path;
    // With the default odd-even rule, an area covered by two overlapping bars would come out as a
    // hole.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF &r : shapes.bars)
        path.addRect(QRectF(origin.x() + r.x() * sx, origin.y() + r.y() * sy, r.width() * sx,
                            r.height() * sy));
    painter.drawPath(path);
    if (!shapes.texts.isEmpty()) {
        painter.setPen(Qt::black);
        // The text takes the smaller scale, so a code stretched wide does not blow up its digits.
        const double scale = std::min(sx, sy);
        for (const ReportBarcodeShapes::Text &t : shapes.texts) {
            QFont font(family);
            // QFont needs a pixel size above zero, which a tiny target could otherwise round down
            // to.
            font.setPixelSize(std::max(1, qRound(t.size * scale)));
            font.setHintingPreference(QFont::PreferNoHinting);
            painter.setFont(font);
            const QPointF base(origin.x() + t.anchor.x() * sx, origin.y() + t.anchor.y() * sy);
            const double width = painter.fontMetrics().horizontalAdvance(t.text);
            // Centred unless told otherwise: a text 40 wide at anchor 100 starts at 80,
            // left-aligned at 100, right-aligned at 60.
            double x = base.x() - width / 2;
            if (t.align == Qt::AlignLeft)
                x = base.x();
            else if (t.align == Qt::AlignRight)
                x = base.x() - width;
            painter.drawText(QPointF(x, base.y()), t.text);
        }
    }
    painter.restore();
}
