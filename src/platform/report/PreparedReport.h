// Prepared pages: what a report looks like after preparation, independent of any device.
// Positions and sizes are millimetres from the sheet's top-left corner; texts are resolved and
// fonts already mapped to the families that output uses. The painter draws these pages on any
// device; preview, printing, PDF and images all start here.
#pragma once

#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportTemplate.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct PreparedItem
{
    enum class Kind { Text, Line, Rect, Picture, CheckBox, RichText, Barcode };
    Kind kind = Kind::Text;
    QString name;           // the template object's name
    QRectF rect;            // all but lines
    QPointF p1, p2;         // line
    bool clipped = false;   // the band did not fit: only `clip`, its part on the page, shows
    QRectF clip;
    // Text; rich text as resolved HTML; bar code: its data
    QString text;
    ReportFontSpec font;    // family as output uses it
    QColor textColor = Qt::black;
    QColor fill;
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    bool wordWrap = false;
    ReportBorderSide borders[4]; // left, top, right, bottom
    // Line and rectangle
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    ReportDash dash = ReportDash::Solid;
    // Picture
    QImage image;
    ReportPictureFit pictureFit = ReportPictureFit::Proportional;
    // Check box
    bool checked = false;
    // Bar code
    ReportBarcodeShapes barcode;
};

struct PreparedPage
{
    QSizeF size;            // the sheet in mm, orientation applied
    ReportPaper paper = ReportPaper::A4;
    bool landscape = false;
    int document = 0;       // which appended document the page belongs to, from 0
    QList<PreparedItem> items;
};

struct PreparedReport
{
    QList<PreparedPage> pages;
    int documentCount = 0;
};
