// Bar codes of report templates, encoded by libzint into its vector form: bars (and QR Code
// modules) as rectangles and the readable text as positioned strings, so every output draws
// them sharp at its own resolution.
#pragma once

#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

struct ReportBarcodeShapes
{
    bool valid = false;      // false: the data cannot be encoded in that kind; draws nothing
    QString error;           // libzint's reason
    QSizeF size;             // the whole symbol, in the encoder's units
    QList<QRectF> bars;      // in the same units, from the symbol's top-left corner
    struct Text
    {
        QPointF anchor;      // the baseline point the alignment refers to
        double size = 0;     // font height
        Qt::Alignment align = Qt::AlignHCenter;
        QString text;
    };
    QList<Text> texts;
    bool twoDimensional = false; // keeps its proportions in its rectangle
};

// Encodes the data (UTF-8); the readable text only under linear codes and when asked.
ReportBarcodeShapes EncodeReportBarcode(ReportBarcodeKind kind, const QString &data, bool showText);

// Draws the shapes into the rectangle (device units): linear codes fill it, two-dimensional
// ones keep their proportions and are centred. `family` is the readable text's font.
void PaintReportBarcode(QPainter &painter, const QRectF &target, const ReportBarcodeShapes &shapes,
                        const QString &family);
