// Draws prepared pages. The one painter of report output: the preview, printing, PDF and
// image export and the designer all draw through it.
#pragma once

#include "platform/report/PreparedReport.h"

class QPainter;

// Draws the page with its top-left corner at the painter's origin, `dpiX` and `dpiY` device
// pixels to the inch (a preview passes its zoomed resolution). Texts are clipped to their
// rectangles.
void PaintPreparedPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY);
// The same at the resolution of the painter's device.
void PaintPreparedPage(QPainter &painter, const PreparedPage &page);
