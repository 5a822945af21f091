/*
 * Lays out markup with QTextDocument, measures its height in millimetres and paints it. Measuring
 * and painting both build their document through ReportRichDocument, so the same markup, font and
 * width break into the same lines in both. Layout happens in pixels of the engine's layout device,
 * and only painting converts to the output's resolution.
 */
#include "platform/report/ReportRichText.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

std::unique_ptr<QTextDocument> ReportRichDocument(const QString &html, const ReportFontSpec &font,
                                                  double widthMm)
{
    auto doc = std::make_unique<QTextDocument>();
    // The device is set before the markup, so font metrics come from the layout resolution and not
    // from the screen.
    doc->documentLayout()->setPaintDevice(&ReportEngine::layoutDevice());
    // QTextDocument has a margin of its own by default, which would add to TextPadding.
    doc->setDocumentMargin(0);
    doc->setDefaultFont(ReportQFont(font));
    doc->setHtml(html);
    const double pxPerMm = ReportEngine::LayoutDpi / 25.4;
    // The floor of 1 pixel matters for objects narrower than their padding: QTextDocument takes a
    // negative text width as no wrapping at all.
    doc->setTextWidth(std::max(1.0, (widthMm - 2 * ReportEngine::TextPadding) * pxPerMm));
    return doc;
}

double ReportRichTextHeight(const QString &html, const ReportFontSpec &font, double widthMm)
{
    const auto doc = ReportRichDocument(html, font, widthMm);
    const double pxPerMm = ReportEngine::LayoutDpi / 25.4;
    return doc->size().height() / pxPerMm + 2 * ReportEngine::TextPadding;
}

void PaintReportRichText(QPainter &painter, const QRectF &rectMm, const QString &html,
                         const ReportFontSpec &font, const QColor &color, double dpiX, double dpiY)
{
    const auto doc = ReportRichDocument(html, font, rectMm.width());
    const double pad = ReportEngine::TextPadding;
    const double layoutPxPerMm = ReportEngine::LayoutDpi / 25.4;
    painter.save();
    painter.setClipRect(QRectF(rectMm.x() * dpiX / 25.4, rectMm.y() * dpiY / 25.4,
                               rectMm.width() * dpiX / 25.4, rectMm.height() * dpiY / 25.4),
                        Qt::IntersectClip);
    painter.translate((rectMm.x() + pad) * dpiX / 25.4, (rectMm.y() + pad) * dpiY / 25.4);
    // The translation above is in device pixels, so it has to come before this scale. From here
    // on, coordinates are layout pixels, which is why the context's clip uses layoutPxPerMm.
    painter.scale(dpiX / ReportEngine::LayoutDpi, dpiY / ReportEngine::LayoutDpi);
    QAbstractTextDocumentLayout::PaintContext context;
    // This colours only text to which the markup gives no colour itself.
    context.palette.setColor(QPalette::Text, color.isValid() ? color : QColor(Qt::black));
    context.clip = QRectF(0, 0, (rectMm.width() - 2 * pad) * layoutPxPerMm,
                          (rectMm.height() - 2 * pad) * layoutPxPerMm);
    doc->documentLayout()->draw(&painter, context);
    painter.restore();
}
