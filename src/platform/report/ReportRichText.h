// Rich texts of report templates: Qt's rich-text subset laid out by QTextDocument at the
// object's width, on the same layout device as plain texts, so pages break alike on every
// output.
#pragma once

#include "platform/report/ReportTemplate.h"

#include <QString>
#include <memory>

class QPainter;
class QRectF;
class QTextDocument;

// The markup laid out at the width (mm, padding taken off), the font as the default.
std::unique_ptr<QTextDocument> ReportRichDocument(const QString &html, const ReportFontSpec &font,
                                                  double widthMm);
// Height in mm the markup needs at the width, padding included.
double ReportRichTextHeight(const QString &html, const ReportFontSpec &font, double widthMm);
// Draws the markup in the rectangle given in mm, at `dpiX` by `dpiY` device pixels per inch,
// clipped to the rectangle.
void PaintReportRichText(QPainter &painter, const QRectF &rectMm, const QString &html,
                         const ReportFontSpec &font, const QColor &color, double dpiX, double dpiY);
